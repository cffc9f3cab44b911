// The edit commands and the tools.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"
#include "app/core/appstate.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/properties/measuretooldialog.h"
#include "ui/dialogs/properties/qtextoptions.h"
#include "ui/tools/measure/measuretool.h"

// Carries out edit commands and tool changes on the canvas and the current selection.
// deleteSelection hands an undoable command to the undo manager. selectTool keeps m_toolId, the
// canvas tool and the measuring dialog in step, and measureDialog gives out that dialog.
bool MainWindow::booleanShapes(int operation)
{
    (void)operation;
    leastForm("booleanShapes");
    return false;
}

void MainWindow::deleteSelection(bool cut)
{
    UITool *tool = m_canvas->tool.get();
    // A busy tool, or one that refuses edit commands, blocks the deletion; having no tool at all
    // does not.
    if (m_selection.shapes.isEmpty() || (tool && (tool->isBusy() || !tool->allowsEditCommands())))
        return;
    appState().undoManager->push(new UndoDeleteShapes(m_selection.shapes, cut, true));
}

void MainWindow::selectOpenShapes(bool onlyScanLayers)
{
    (void)onlyScanLayers;
    leastForm("selectOpenShapes");
}

void MainWindow::unlockShapes(const QList<Shape *> &shapes, bool asUndoGroup)
{
    (void)shapes;
    (void)asUndoGroup;
    leastForm("unlockShapes");
}

void MainWindow::selectTool(int id)
{
    // Must run while m_toolId still holds the old tool. Choosing the measuring tool twice rejects
    // the first dialog and then creates a second.
    if (m_toolId == ToolMeasure && m_measureDialog)
        m_measureDialog->reject();
    m_toolId = id;
    // Comes before the dialog is made, because the cast below looks for the new tool in
    // m_canvas->tool.
    m_canvas->setTool(id);
    if (id == ToolMeasure) {
        auto *dialog = new MeasureToolDialog(this);
        // The tool gets the dialog only once the window took it.
        if (showModelessDialog(dialog, [](int) {})) {
            m_measureDialog = dialog;
            if (auto *tool = dynamic_cast<MeasureTool *>(m_canvas->tool.get()))
                tool->setDialog(dialog);
        } else {
            // The window refused the dialog, so it is freed here. The measuring tool stays
            // selected without one.
            delete dialog;
        }
    }
}

MeasureToolDialog *MainWindow::measureDialog() const
{
    return m_measureDialog.data();
}

void MainWindow::setSelectionAndNotify(const QList<Shape *> &shapes)
{
    (void)shapes;
    leastForm("setSelectionAndNotify");
}

float MainWindow::filletRadius() const
{
    leastForm("filletRadius");
    return 0.0f;
}

void MainWindow::setTextToolFlag(bool on)
{
    m_canvas->setTextEditing(on);
}

void MainWindow::Edit_Text_closed_callback(int)
{
    leastForm("Edit_Text_closed_callback");
}

void MainWindow::EditBarCode_CallBack(int)
{
    leastForm("EditBarCode_CallBack");
}

