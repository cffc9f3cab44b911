// The window's own edit commands on the selection, the closing callbacks of
// the text and barcode editors, and the choice of the canvas tool.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shapeiterator.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undogroupshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undoshapepropertycommands.h"
#include "model/undo/undotextcommands.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/commands/pathcommands.h"
#include "ui/text/edittextdialog.h"
#include "ui/layerlistpanel.h"
#include "ui/dialogs/properties/barcodewidget.h"
#include "ui/dialogs/properties/measuretooldialog.h"
#include "ui/text/qtextoptions.h"
#include "ui/tools/measure/measuretool.h"
#include "ui/widgets/qnumentry.h"

#include <QDialog>

namespace {

constexpr int kLockedProperty = 2; // the shape's "Locked" integer property

void unlockShape(Shape *shape, UndoManager &undo)
{
    if (shape->type() == ShapeType::Group) {
        undo.push(new UndoChangeShapeProperties(shape, kLockedProperty, ShapePropertyValue::ofInt(1, 0), true));
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->firstChild(); child; child = GroupShape::nextSibling(child))
            unlockShape(child, undo);
    } else if (shape->isLocked()) {
        undo.push(new UndoChangeShapeProperties(shape, kLockedProperty, ShapePropertyValue::ofInt(1, 0), true));
    }
}

} // namespace

bool MainWindow::booleanShapes(int operation)
{
    // The three actions need exactly two shapes; the dialog may ask anyway.
    if (m_selection.shapes.size() != 2 || !editCommandsAllowed())
        return false;
    m_booleanBusy = true;
    const bool made = combineTwoShapes(m_selection.shapes, operation);
    m_booleanBusy = false;
    return made;
}

void MainWindow::deleteSelection(bool cut)
{
    if (m_selection.shapes.isEmpty() || !editCommandsAllowed())
        return;
    // Read before the command: the deleted shapes leave the selection.
    bool anyLocked = false;
    for (const Shape *s : std::as_const(m_selection.shapes))
        anyLocked = anyLocked || s->isLocked();
    const QList<Shape *> shapes = m_selection.shapes;
    appState().undoManager->push(new UndoDeleteShapes(shapes, cut, true));

    AppPrefs *prefs = appState().prefs;
    if (anyLocked && prefs && prefs->showLockedShapesWarning) {
        showAlertInformation(tr("Locked shapes"),
                             tr("Some shapes in your selection are locked.\nTo delete, select the shapes, "
                                "right-click, choose 'Unlock Selected Shapes'\nThen you can delete them as usual."),
                             false, false, this);
        prefs->showLockedShapesWarning = false;
    }
}

void MainWindow::selectOpenShapes(bool onlyScanLayers)
{
    ProjectDocument *document = appState().document;
    if (!document || !editCommandsAllowed())
        return;
    QList<Shape *> found;
    QList<Shape *> inGroups;
    ShapeIterator it(document->firstShape());
    for (Shape *s = it.current(); s; s = it.next(true) ? it.current() : nullptr) {
        if (onlyScanLayers && s->layer && (s->layer->hasLine() || s->layer->isImage()))
            continue;
        PathShape *path = s->toPath();
        if (!path || path->isClosed())
            continue;
        found.append(s);
        if (s->parent)
            inGroups.append(s);
    }
    if (found.isEmpty())
        return;
    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    undo.setGroupName(tr("Select open shapes"));
    if (!inGroups.isEmpty())
        undo.push(new UndoUngroupSingleShapes(inGroups));
    undo.push(new UndoChangeSelection(found));
    undo.endGroup();
}

void MainWindow::unlockShapes(const QList<Shape *> &shapes, bool asUndoGroup)
{
    if (!editCommandsAllowed())
        return;
    UndoManager &undo = *appState().undoManager;
    if (asUndoGroup) {
        undo.beginGroup();
        undo.setGroupName(tr("Unlock Shapes"));
    }
    for (Shape *s : shapes)
        unlockShape(s, undo);
    if (asUndoGroup)
        undo.endGroup();
}

void MainWindow::selectTool(int id)
{
    // A dialog already closing asks for the Select tool itself: only an open
    // one is closed here.
    if (m_toolId == ToolMeasure && m_measureDialog && m_measureDialog->isVisible())
        m_measureDialog->reject();
    m_toolId = id;
    toolTimeoutMs = id == ToolPositionLaser ? s_positionLaserTimeoutMs : 0;
    toolTimer.start();
    m_canvas->setTool(id);
    syncToolActions();
    updateActionStates();
    if (id == ToolNodeEdit || id == ToolLine)
        m_canvas->setFocus();
    if (id == ToolMeasure) {
        auto *dialog = new MeasureToolDialog(this, this);
        // The tool gets the dialog only once the window took it (a refused
        // one is the window's to delete), and lets go of it when it closes,
        // also when the user closes it while the tool stays current.
        const bool shown = showModelessDialog(dialog, centralWidget(), [this](int) {
            if (auto *tool = dynamic_cast<MeasureTool *>(m_canvas->tool.get()))
                tool->setDialog(nullptr);
        });
        if (shown) {
            m_measureDialog = dialog;
            if (auto *tool = dynamic_cast<MeasureTool *>(m_canvas->tool.get()))
                tool->setDialog(dialog);
        }
    }
}

void MainWindow::toolPressEnded()
{
    updateActionStates();
}

MeasureToolDialog *MainWindow::measureDialog() const
{
    return m_measureDialog.data();
}

void MainWindow::setSelectionAndNotify(const QList<Shape *> &shapes)
{
    m_selection.setShapes(shapes);
    LaserEvent::send(TextOrLayerEdited);
}

void MainWindow::letGoOfShapesThatLeft()
{
    const ProjectDocument *doc = appState().document;
    if (!m_selection.shapes.isEmpty()) {
        const QList<Shape *> held = doc ? doc->shapesHeld(m_selection.shapes) : QList<Shape *>();
        // The panels and the text bar follow the selection's notice.
        if (held.size() != m_selection.shapes.size())
            setSelectionAndNotify(held);
    }
    // Under the text tool the bar keeps what it was given: it lets go
    // itself, and stays enabled for the next text.
    bool went = false;
    if (m_textOptions && !m_textOptions->textShapes.isEmpty()) {
        const QList<Shape *> loaded(m_textOptions->textShapes.cbegin(), m_textOptions->textShapes.cend());
        const QList<Shape *> held = doc ? doc->shapesHeld(loaded) : QList<Shape *>();
        went = m_textOptions->letGoOfTexts([&held](const TextShape *t) { return held.contains(t); });
    }
    if (went && m_canvas && m_canvas->toolId == ToolText)
        m_textOptions->setEnabled(true);
    // The measure dialog reads the shape the tool last pointed at.
    if (MeasureToolDialog *measure = m_measureDialog.data();
        measure && measure->shape && !(doc && doc->holdsShape(measure->shape))) {
        measure->lastShape = nullptr;
        measure->setShape(nullptr);
    }
}

float MainWindow::filletRadius() const
{
    return m_radiusEntry ? m_radiusEntry->valueInUnits(0, false) : 0.0f;
}

void MainWindow::recountLayerUse()
{
    if (m_layerList)
        m_layerList->recountLayerUse();
}

void MainWindow::setTextToolFlag(bool on)
{
    m_canvas->setTextEditing(on);
}

void MainWindow::Edit_Text_closed_callback(int result)
{
    selectTool(toolToRestore);
    m_canvas->viewLocked = false;
    // The callback runs while the editor is still the registered dialog.
    auto *dialog = qobject_cast<EditTextDialog *>(modelessDialog.data());
    if (!dialog)
        return;
    TextShape *text = dialog->textShape();
    TextShape *backup = dialog->shapeBackup(); // the window's to free
    if (text && backup) {
        if (result != QDialog::Accepted) {
            text->copyFrom(*backup);
            LaserEvent::send(TextOrLayerEdited);
            LaserEvent::send(RepaintCanvas);
        } else {
            // The editor changed the shape in place: the step takes the edited
            // state from a copy and starts from the state before.
            TextShape edited;
            edited.copyFrom(*text);
            text->copyFrom(*backup);
            appState().undoManager->push(new UndoEditTextShape(text, edited));
        }
    }
    delete backup;
}

void MainWindow::EditBarCode_CallBack(int result)
{
    auto *widget = qobject_cast<BarCodeWidget *>(modelessDialog.data());
    if (result != QDialog::Accepted || !widget || !widget->shape() || !widget->isModified())
        return;
    appState().undoManager->push(new UndoChangeBarCodeSettings(widget->shape(), widget->content, widget->variableMode,
                                                               widget->variableOffset, widget->settings));
    LaserEvent::send(ShapesTransformed);
}
