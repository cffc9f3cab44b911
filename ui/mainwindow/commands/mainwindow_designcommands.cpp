// The selection, lock, Auto Group, path, cut and clean-up commands of the
// form: each slot hands the window, as the commands' host, to its command.

#include "ui/mainwindow/mainwindow.h"

#include "ui/canvas/editwindow.h"
#include "ui/commands/autogroup.h"
#include "ui/commands/cleanup.h"
#include "ui/commands/cutcommands.h"
#include "ui/commands/pathcommands.h"
#include "ui/commands/selectioncommands.h"
#include "ui/layerlistpanel.h"

void MainWindow::finishToolAction()
{
    if (m_canvas)
        m_canvas->cancelTool();
}

void MainWindow::setCommandBusy(bool busy)
{
    m_generating += busy ? 1 : -1;
}

CutSetting *MainWindow::selectedCutSetting() const
{
    return m_layerList ? m_layerList->selectedCutSetting() : nullptr;
}

// ---- selection and lock ----

void MainWindow::on_actionSelect_All_triggered()
{
    selectAllShapes(*this);
}

void MainWindow::on_actionInvert_Selection_triggered()
{
    invertSelection(*this);
}

void MainWindow::on_actionSelect_Contained_Shapes_triggered()
{
    selectContainedShapes(*this);
}

void MainWindow::on_actionSelect_layer_vectors_triggered()
{
    selectLayerShapes(*this);
}

void MainWindow::on_actionSelect_shapes_smaller_than_selected_triggered()
{
    selectSmallerShapes(*this);
}

void MainWindow::on_actionLock_Selected_Shapes_triggered()
{
    setSelectionLocked(*this, true);
}

void MainWindow::on_actionUnlock_Selected_Shapes_triggered()
{
    setSelectionLocked(*this, false);
}

void MainWindow::on_actionAuto_Group_triggered()
{
    autoGroupShapes(*this);
}

// ---- path editing ----

void MainWindow::on_actionClose_Path_triggered()
{
    closeSelectedPaths(*this);
}

void MainWindow::on_actionAuto_Join_selected_shapes_triggered()
{
    autoJoinSelectedShapes(*this);
}

void MainWindow::on_actionConvert_to_Path_triggered()
{
    convertSelectionToPaths(*this);
}

void MainWindow::on_actionApply_Path_to_Text_triggered()
{
    applyPathToText(*this);
}

void MainWindow::on_actionWeld_Shapes_triggered()
{
    weldSelectedShapes(*this);
}

void MainWindow::on_actionRubber_band_outline_from_selection_triggered()
{
    rubberBandOutline(*this);
}

// ---- cut and clean-up ----

void MainWindow::on_actionCut_Shapes_triggered()
{
    cutSelectedShapes(*this);
}

void MainWindow::on_actionConvert_to_cut_triggered()
{
    convertSelectionToCut(*this);
}

void MainWindow::on_actionDelete_Duplicate_Shapes_triggered()
{
    deleteDuplicateShapes(*this);
}

void MainWindow::on_actionDelete_Overlapping_Lines_triggered()
{
    deleteOverlappingLines(*this);
}
