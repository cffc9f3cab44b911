// What the window does with the program's change events, closing, and
// locale changes.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"

#include "app/core/laserevent.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/undo/undohooks.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/layerlistcommands.h"
#include "ui/layerlistpanel.h"
#include "ui/quicklayersettings.h"

#include <QAction>
#include <QCloseEvent>

// Distributes the program's custom events in a fixed order: first the canvas, then the
// print-and-cut registration, then the layer list. canvasEvent lets the canvas see an event before
// a request for the default tool replaces that tool. Events the layer list handles end in event();
// the rest go on to QMainWindow.
void MainWindow::canvasEvent(int type)
{
    m_canvas->laserEvent(type);
    if (type == SelectDefaultTool)
        selectTool(ToolSelection);
}

bool MainWindow::event(QEvent *event)
{
    // Both bounds are exclusive: with Qt's values 1000 and 65535, types 1001 to 65534 reach the
    // canvas.
    if (m_canvas && event->type() > QEvent::User && event->type() < QEvent::MaxUser)
        canvasEvent(int(event->type()));
    // A moved or deleted print-and-cut target invalidates its registration.
    switch (int(event->type())) {
    case ShapesTransformed:
    case ShapesAddedOrRemoved:
    case ShapesEdited:
    case UndoPerformed:
    case ProjectReplaced:
        // No registration means nothing to check. The event is not used up here: ProjectReplaced
        // goes on to rebuild the layer list below.
        if (PrintCutRegistration *registration = printCutRegistration())
            registration->validate();
        break;
    default:
        break;
    }
    // Before the layer list exists and while the window closes, the list
    // has nothing to show.
    if (!m_layerList)
        return QMainWindow::event(event);
    switch (int(event->type())) {
    case ProjectReplaced:
        m_layerList->rebuildLayerTree();
        m_layerList->selectFirstLayerRow();
        return true;
    case LayersChanged:
        m_layerList->rebuildLayerTree();
        return true;
    case LayerSettingsChanged:
        // While the quick settings commit an interval, the row is not refreshed, but the event
        // still counts as handled.
        if (!m_quickSettings || !m_quickSettings->intervalCommitting) {
            // An event of another class is passed over. The inner cast is unchecked, so arg must
            // point to a CutSetting.
            if (auto *e = dynamic_cast<LaserEvent_Arg *>(event))
                m_layerList->refreshLayerRow(static_cast<CutSetting *>(e->arg));
        }
        return true;
    case LayerSelectionChanged: {
        CutSetting *selected = m_layerList->selectedCutSetting();
        m_layerList->refreshLayerRow(selected);
        if (m_layerCommands) {
            // The pointer serves as a bool: with no layer selected, both actions are disabled.
            m_layerCommands->actionSelect_layer_vectors->setEnabled(selected);
            m_layerCommands->actionFlash_layer_shapes->setEnabled(selected);
        }
        return true;
    }
    case TextOrLayerEdited:
    case ShapePropertiesChanged:
        m_layerList->selectLayerOfSelection(currentSelection());
        return true;
    default:
        return QMainWindow::event(event);
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    QMainWindow::dragEnterEvent(event);
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QMainWindow::dropEvent(event);
}
