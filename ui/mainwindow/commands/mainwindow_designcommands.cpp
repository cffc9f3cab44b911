// The selection, lock, Auto Group, path, cut and clean-up commands of the
// form: each slot hands the window, as the commands' host, to its command,
// unless the current tool refuses edit commands (the warp and deform tools
// hold their preview copies as the selection).

#include "ui/mainwindow/mainwindow.h"

#include "ui/canvas/editwindow.h"
#include "ui/commands/autogroup.h"
#include "ui/commands/cleanup.h"
#include "ui/commands/cutcommands.h"
#include "ui/commands/pathcommands.h"
#include "ui/commands/selectioncommands.h"
#include "ui/layerlistpanel.h"

// Lets a command end what the current tool is doing by cancelling it; without a canvas there is no
// tool to end.
void MainWindow::finishToolAction()
{
    if (m_canvas)
        m_canvas->cancelTool();
}

void MainWindow::setCommandBusy(bool busy)
{
    // A counter rather than a flag, so that commands may nest: true, true, false still leaves it
    // one above its start. Each call with true needs a matching call with false, or the window
    // would stay marked as busy.
    m_generating += busy ? 1 : -1;
}

CutSetting *MainWindow::selectedCutSetting() const
{
    // Without a layer panel the answer is null, so commands that use the cut setting must be ready
    // for none.
    return m_layerList ? m_layerList->selectedCutSetting() : nullptr;
}

// ---- selection and lock ----

void MainWindow::on_actionSelect_All_triggered()
{
    // The window passes itself as the host, through which the command reaches the selection and
    // the helpers above. The tool is asked first in each slot below, because the commands would
    // otherwise take a tool's preview copies for the real selection.
    if (editCommandsAllowed())
        selectAllShapes(*this);
}

void MainWindow::on_actionInvert_Selection_triggered()
{
    if (editCommandsAllowed())
        invertSelection(*this);
}

void MainWindow::on_actionSelect_Contained_Shapes_triggered()
{
    if (editCommandsAllowed())
        selectContainedShapes(*this);
}

void MainWindow::on_actionSelect_layer_vectors_triggered()
{
    if (editCommandsAllowed())
        selectLayerShapes(*this);
}

void MainWindow::on_actionSelect_shapes_smaller_than_selected_triggered()
{
    if (editCommandsAllowed())
        selectSmallerShapes(*this);
}

// Lock and unlock are one command with opposite flags, so a change to setSelectionLocked() affects
// both slots.
void MainWindow::on_actionLock_Selected_Shapes_triggered()
{
    if (editCommandsAllowed())
        setSelectionLocked(*this, true);
}

void MainWindow::on_actionUnlock_Selected_Shapes_triggered()
{
    if (editCommandsAllowed())
        setSelectionLocked(*this, false);
}

void MainWindow::on_actionAuto_Group_triggered()
{
    if (editCommandsAllowed())
        autoGroupShapes(*this);
}

// ---- path editing ----

void MainWindow::on_actionClose_Path_triggered()
{
    if (editCommandsAllowed())
        closeSelectedPaths(*this);
}

void MainWindow::on_actionAuto_Join_selected_shapes_triggered()
{
    if (editCommandsAllowed())
        autoJoinSelectedShapes(*this);
}

void MainWindow::on_actionConvert_to_Path_triggered()
{
    if (editCommandsAllowed())
        convertSelectionToPaths(*this);
}

void MainWindow::on_actionApply_Path_to_Text_triggered()
{
    // Only the tool is checked here. That one text and one shape with a path are selected is
    // tested where the context menu is built, not in this slot.
    if (editCommandsAllowed())
        applyPathToText(*this);
}

void MainWindow::on_actionWeld_Shapes_triggered()
{
    if (editCommandsAllowed())
        weldSelectedShapes(*this);
}

void MainWindow::on_actionRubber_band_outline_from_selection_triggered()
{
    if (editCommandsAllowed())
        rubberBandOutline(*this);
}

// ---- cut and clean-up ----

void MainWindow::on_actionCut_Shapes_triggered()
{
    if (editCommandsAllowed())
        cutSelectedShapes(*this);
}

void MainWindow::on_actionConvert_to_cut_triggered()
{
    if (editCommandsAllowed())
        convertSelectionToCut(*this);
}

void MainWindow::on_actionDelete_Duplicate_Shapes_triggered()
{
    // Like the other slots, this one returns silently when the tool refuses: nothing is deleted
    // and no message appears.
    if (editCommandsAllowed())
        deleteDuplicateShapes(*this);
}

void MainWindow::on_actionDelete_Overlapping_Lines_triggered()
{
    if (editCommandsAllowed())
        deleteOverlappingLines(*this);
}
