// The view commands: zooming and framing, the drawing styles and debug
// drawing, the laser-position marker, the handle switches and printing.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"
#include "ui/canvas/editwindow.h"
#include "ui/docks/shapepropertieswidget.h"

#include "ui_mainwindow.h"

namespace {

// The drawing styles of the View menu: antialiasing, filled.
void setViewStyle(bool antialiasing, bool filled)
{
    // All view-style slots end here. Both settings are stored before the single ViewChanged event,
    // so a redraw sees them together; without preferences nothing is stored or sent.
    AppPrefs *prefs = appState().prefs;
    if (!prefs)
        return;
    prefs->antialiasing = antialiasing;
    prefs->filledView = filled;
    LaserEvent::send(ViewChanged);
}

} // namespace

void MainWindow::on_actionZoom_In_triggered()
{
    if (m_canvas)
        m_canvas->zoomBy(kZoomInFactor);
}

void MainWindow::on_actionZoom_Out_triggered()
{
    if (m_canvas)
        m_canvas->zoomBy(kZoomOutFactor);
}

void MainWindow::on_actionZoom_to_Page_triggered()
{
    if (!m_canvas)
        return;
    const Point2 area = appState().workspace.activeSize;
    // zoomToPage() takes two opposite corners, here the origin and the size of the active work
    // area.
    m_canvas->zoomToPage(Point2(0.0f, 0.0f), area);
}

// Frames the first of three things that exists: the selected shapes, the whole document, or the
// empty page.
void MainWindow::on_actionFrame_Selection_triggered()
{
    if (!m_canvas)
        return;
    // A copy, because the shapes of the document may be appended below; the real selection must
    // not change when only the view moves.
    QList<Shape *> shapes = m_selection.shapes;
    if (shapes.isEmpty())
        if (const ProjectDocument *doc = appState().document)
            for (Shape *s = doc->firstShape(); s; s = GroupShape::nextSibling(s))
                shapes.append(s);
    if (shapes.isEmpty()) {
        on_actionZoom_to_Page_triggered();
        return;
    }
    // The list is not empty from here on, so the box is built from at least one shape.
    const Rect2 box = boundsOfShapes(shapes);
    m_canvas->zoomToPage(Point2(box.x, box.y), Point2(box.right(), box.top()));
}

void MainWindow::on_actionView_Wireframe_Coarse_triggered()
{
    setViewStyle(false, false);
}

void MainWindow::on_actionView_Wireframe_Smooth_triggered()
{
    setViewStyle(true, false);
}

void MainWindow::on_actionView_Filled_Coarse_triggered()
{
    setViewStyle(false, true);
}

void MainWindow::on_actionView_Filled_Smooth_triggered()
{
    setViewStyle(true, true);
}

void MainWindow::on_actionToggle_Wireframe_Filled_triggered()
{
    // Keeps the antialiasing and flips only the fill: a smooth wireframe (true, false) becomes
    // smooth filled (true, true), and a second call goes back.
    if (const AppPrefs *prefs = appState().prefs)
        setViewStyle(prefs->antialiasing, !prefs->filledView);
}

void MainWindow::on_actionDebug_Drawing_triggered(bool checked)
{
    // The canvas reads the flag from the action.
    ui->actionDebug_Drawing->setChecked(checked);
    // The three detail switches are offered only while debug drawing is on. Hiding them does not
    // clear their flags on the canvas, so an earlier choice is still there when they return.
    ui->actionDebug_BezierPoints->setVisible(checked);
    ui->actionDebug_BoundingBox->setVisible(checked);
    ui->actionDebug_ClosingPrim->setVisible(checked);
    if (m_canvas)
        m_canvas->update();
}

void MainWindow::on_actionDebug_BezierPoints_triggered(bool checked)
{
    // The flag lives on the canvas, not in the preferences, so without a canvas the click is not
    // remembered. The two slots below work the same way.
    if (m_canvas)
        m_canvas->debugBezierPoints = checked;
    update();
}

void MainWindow::on_actionDebug_BoundingBox_triggered(bool checked)
{
    if (m_canvas)
        m_canvas->debugBoundingBox = checked;
    update();
}

void MainWindow::on_actionDebug_ClosingPrim_triggered(bool checked)
{
    if (m_canvas)
        m_canvas->debugClosingPrim = checked;
    update();
}

void MainWindow::on_pbShowLaserPos_clicked(bool checked)
{
    if (!m_canvas)
        return;
    // Without a canvas the slot has already returned, so the stored preference changes only
    // together with the marker on the canvas.
    m_canvas->setShowLaserPosition(checked);
    if (AppPrefs *prefs = appState().prefs)
        prefs->showLaserPosition = checked;
}

void MainWindow::on_actionShow_Properties_triggered()
{
    if (!m_shapePropertiesDock)
        return;
    // Both calls are needed: show() opens a closed dock, and raise() brings it forward when it
    // sits behind others in a tab group.
    m_shapePropertiesDock->show();
    m_shapePropertiesDock->raise();
}

// The four handle switches follow one pattern: store the preference if there are any, then send
// ShapesTransformed in either case, though no shape has moved.
void MainWindow::ShowMove_Clicked(bool checked)
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->showMoveHandles = checked;
    LaserEvent::send(ShapesTransformed);
}

void MainWindow::ShowScale_Clicked(bool checked)
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->showScaleHandles = checked;
    LaserEvent::send(ShapesTransformed);
}

void MainWindow::ShowRotate_Clicked(bool checked)
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->showRotateHandles = checked;
    LaserEvent::send(ShapesTransformed);
}

void MainWindow::ShowShear_Clicked(bool checked)
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->showShearHandles = checked;
    LaserEvent::send(ShapesTransformed);
}

void MainWindow::on_actionPrint_triggered()
{
    // The flag is the only difference between the two print commands: false here, true for
    // printing in color.
    if (m_canvas)
        m_canvas->printDesign(false);
}

void MainWindow::on_actionPrint_Color_triggered()
{
    if (m_canvas)
        m_canvas->printDesign(true);
}
