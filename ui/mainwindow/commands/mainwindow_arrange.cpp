// The arrange slots: align, distribute, same size, move together, the moves
// to the page and the laser, flip, rotate, mirror, group, drawing order and
// break apart, each one call of the commands over the selection; and the
// tool-bar pop-ups that gather them.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "ui/commands/arrange.h"

#include "ui_mainwindow.h"

#include <QCursor>
#include <QMenu>

namespace {

bool mirroredX()
{
    return appState().prefs->mirrorX;
}

bool mirroredY()
{
    return appState().prefs->mirrorY;
}

} // namespace

// ---- the pop-ups ----

QMenu *MainWindow::arrangePopupMenu(QAction *opener)
{
    QList<QAction *> entries; // null: a separator
    Ui::MainWindow &f = *ui;
    if (opener == f.actionAlign_Horizontally)
        entries = {f.actionAlign_Top, f.actionAlign_Horizontal_Centers, f.actionAlign_Bottom};
    else if (opener == f.actionAlign_Vertically)
        entries = {f.actionAlign_Left, f.actionAlign_Vertical_Centers, f.actionAlign_Right};
    else if (opener == f.actionDistribute_Horizontally)
        entries = {f.actionDistribute_Horizontal_Spaced, f.actionDistribute_Horizontal_Centered};
    else if (opener == f.actionDistribute_Vertically)
        entries = {f.actionDistribute_Vertical_Spaced, f.actionDistribute_Vertical_Centered};
    else if (opener == f.actionMove_Selection)
        entries = {f.actionMove_to_Page_Center,
                   f.actionMove_to_Upper_Left,
                   f.actionMove_to_Upper_Right,
                   f.actionMove_to_Lower_Left,
                   f.actionMove_to_Lower_Right,
                   f.actionMove_to_Laser_Position,
                   f.actionMove_to_Left,
                   f.actionMove_to_Right,
                   f.actionMove_to_Top,
                   f.actionMove_to_Bottom,
                   nullptr,
                   f.actionMove_Laser_to_Selection_Center,
                   f.actionMove_Laser_to_Upper_Left_of_Selection,
                   f.actionMove_Laser_to_Upper_Right_of_Selection,
                   f.actionMove_Laser_to_Lower_Left_of_Selection,
                   f.actionMove_Laser_to_Lower_Right_of_Selection,
                   f.actionMove_Laser_to_Top_of_Selection,
                   f.actionMove_Laser_to_Bottom_of_Selection,
                   f.actionMove_Laser_to_Left_of_Selection,
                   f.actionMove_Laser_to_Right_of_Selection};
    else
        return nullptr;
    auto *menu = new QMenu(this);
    for (QAction *entry : std::as_const(entries)) {
        if (entry)
            menu->addAction(entry);
        else
            menu->addSeparator();
    }
    return menu;
}

void MainWindow::runArrangePopup(QAction *opener)
{
    QMenu *menu = arrangePopupMenu(opener);
    if (!menu)
        return;
    menu->exec(QCursor::pos());
    delete menu;
}

void MainWindow::on_actionAlign_Horizontally_triggered() { runArrangePopup(ui->actionAlign_Horizontally); }
void MainWindow::on_actionAlign_Vertically_triggered() { runArrangePopup(ui->actionAlign_Vertically); }
void MainWindow::on_actionDistribute_Horizontally_triggered() { runArrangePopup(ui->actionDistribute_Horizontally); }
void MainWindow::on_actionDistribute_Vertically_triggered() { runArrangePopup(ui->actionDistribute_Vertically); }
void MainWindow::on_actionMove_Selection_triggered() { runArrangePopup(ui->actionMove_Selection); }

// ---- align, distribute, same size, move together ----
// Every command that changes shapes asks editCommandsAllowed first: the warp
// and deform tools hold their preview copies as the selection.
// On a mirrored axis the view shows left and right (or top and bottom)
// swapped, so the edges swap too.

void MainWindow::on_actionAlign_Left_triggered()
{
    if (editCommandsAllowed())
        alignHorizontal(m_selection.shapes, mirroredX() ? 2 : 0, QStringLiteral("lefts"));
}

void MainWindow::on_actionAlign_Right_triggered()
{
    if (editCommandsAllowed())
        alignHorizontal(m_selection.shapes, mirroredX() ? 0 : 2, QStringLiteral("rights"));
}

void MainWindow::on_actionAlign_Vertical_Centers_triggered()
{
    if (editCommandsAllowed())
        alignHorizontal(m_selection.shapes, 1, QStringLiteral("vertical centers"));
}

void MainWindow::on_actionAlign_Bottom_triggered()
{
    if (editCommandsAllowed())
        alignVertical(m_selection.shapes, mirroredY() ? 2 : 0, QStringLiteral("bottoms"));
}

void MainWindow::on_actionAlign_Top_triggered()
{
    if (editCommandsAllowed())
        alignVertical(m_selection.shapes, mirroredY() ? 0 : 2, QStringLiteral("tops"));
}

void MainWindow::on_actionAlign_Horizontal_Centers_triggered()
{
    if (editCommandsAllowed())
        alignVertical(m_selection.shapes, 1, QStringLiteral("horizontal centers"));
}

void MainWindow::on_actionAlign_Centers_triggered()
{
    if (editCommandsAllowed())
        alignCentres(m_selection.shapes);
}

void MainWindow::on_actionDistribute_Horizontal_Centered_triggered()
{
    if (editCommandsAllowed())
        distributeShapes(0, m_selection.shapes, QStringLiteral("horizontal centers"), 0);
}

void MainWindow::on_actionDistribute_Horizontal_Spaced_triggered()
{
    if (editCommandsAllowed())
        distributeShapes(1, m_selection.shapes, QStringLiteral("horizontal spaced"), 0);
}

void MainWindow::on_actionDistribute_Vertical_Centered_triggered()
{
    if (editCommandsAllowed())
        distributeShapes(0, m_selection.shapes, QStringLiteral("vertical centers"), 1);
}

void MainWindow::on_actionDistribute_Vertical_Spaced_triggered()
{
    if (editCommandsAllowed())
        distributeShapes(1, m_selection.shapes, QStringLiteral("vertical spaced"), 1);
}

void MainWindow::on_actionMake_same_width_triggered()
{
    if (editCommandsAllowed())
        makeSameWidth(m_selection.shapes);
}

void MainWindow::on_actionMake_same_height_triggered()
{
    if (editCommandsAllowed())
        makeSameHeight(m_selection.shapes);
}

void MainWindow::on_actionMove_H_Together_triggered()
{
    if (editCommandsAllowed())
        moveTogether(m_selection.shapes, 'h');
}

void MainWindow::on_actionMove_V_Together_triggered()
{
    if (editCommandsAllowed())
        moveTogether(m_selection.shapes, 'v');
}

// ---- the page and the laser head ----

void MainWindow::on_actionMove_to_Upper_Left_triggered()
{
    if (editCommandsAllowed())
        moveToPagePosition(*this, m_selection.shapes, -1, 1, false);
}

void MainWindow::on_actionMove_to_Upper_Right_triggered()
{
    if (editCommandsAllowed())
        moveToPagePosition(*this, m_selection.shapes, 1, 1, false);
}

void MainWindow::on_actionMove_to_Lower_Left_triggered()
{
    if (editCommandsAllowed())
        moveToPagePosition(*this, m_selection.shapes, -1, -1, false);
}

void MainWindow::on_actionMove_to_Lower_Right_triggered()
{
    if (editCommandsAllowed())
        moveToPagePosition(*this, m_selection.shapes, 1, -1, false);
}

void MainWindow::on_actionMove_to_Page_Center_triggered()
{
    if (editCommandsAllowed())
        moveToPagePosition(*this, m_selection.shapes, 0, 0, false);
}

void MainWindow::on_actionMove_to_Left_triggered()
{
    if (editCommandsAllowed())
        moveToPageEdge(*this, m_selection.shapes, -1, 0, false);
}

void MainWindow::on_actionMove_to_Right_triggered()
{
    if (editCommandsAllowed())
        moveToPageEdge(*this, m_selection.shapes, 1, 0, false);
}

void MainWindow::on_actionMove_to_Top_triggered()
{
    if (editCommandsAllowed())
        moveToPageEdge(*this, m_selection.shapes, 0, 1, false);
}

void MainWindow::on_actionMove_to_Bottom_triggered()
{
    if (editCommandsAllowed())
        moveToPageEdge(*this, m_selection.shapes, 0, -1, false);
}

void MainWindow::on_actionMove_Laser_to_Upper_Left_of_Selection_triggered()
{
    moveToPagePosition(*this, m_selection.shapes, -1, 1, true);
}

void MainWindow::on_actionMove_Laser_to_Upper_Right_of_Selection_triggered()
{
    moveToPagePosition(*this, m_selection.shapes, 1, 1, true);
}

void MainWindow::on_actionMove_Laser_to_Lower_Left_of_Selection_triggered()
{
    moveToPagePosition(*this, m_selection.shapes, -1, -1, true);
}

void MainWindow::on_actionMove_Laser_to_Lower_Right_of_Selection_triggered()
{
    moveToPagePosition(*this, m_selection.shapes, 1, -1, true);
}

void MainWindow::on_actionMove_Laser_to_Selection_Center_triggered()
{
    moveToPagePosition(*this, m_selection.shapes, 0, 0, true);
}

void MainWindow::on_actionMove_Laser_to_Left_of_Selection_triggered()
{
    moveToPageEdge(*this, m_selection.shapes, -1, 0, true);
}

void MainWindow::on_actionMove_Laser_to_Right_of_Selection_triggered()
{
    moveToPageEdge(*this, m_selection.shapes, 1, 0, true);
}

void MainWindow::on_actionMove_Laser_to_Top_of_Selection_triggered()
{
    moveToPageEdge(*this, m_selection.shapes, 0, 1, true);
}

void MainWindow::on_actionMove_Laser_to_Bottom_of_Selection_triggered()
{
    moveToPageEdge(*this, m_selection.shapes, 0, -1, true);
}

void MainWindow::on_actionMove_to_Laser_Position_triggered()
{
    if (editCommandsAllowed())
        moveToLaserPosition(*this, m_selection.shapes);
}

// ---- flip, rotate, mirror, group, order, break apart ----

void MainWindow::on_actionFlip_Horizontal_triggered()
{
    if (editCommandsAllowed())
        flipSelection(m_selection.shapes, -1.0f, 1.0f);
}

void MainWindow::on_actionFlip_Vertical_triggered()
{
    if (editCommandsAllowed())
        flipSelection(m_selection.shapes, 1.0f, -1.0f);
}

void MainWindow::rotateSelection(float radians) { ::rotateSelection(m_selection.shapes, radians); }

void MainWindow::on_actionRotate_90_Clockwise_triggered()
{
    if (editCommandsAllowed())
        rotateSelection(kQuarterTurn);
}

void MainWindow::on_actionRotate_90_Counter_Clockwise_triggered()
{
    if (editCommandsAllowed())
        rotateSelection(-kQuarterTurn);
}

void MainWindow::on_actionMirror_Across_Line_triggered()
{
    if (editCommandsAllowed())
        mirrorAcrossLine(m_selection.shapes);
}

void MainWindow::on_actionGroup_triggered()
{
    if (editCommandsAllowed())
        groupSelection(m_selection.shapes);
}

void MainWindow::on_actionUngroup_triggered()
{
    if (editCommandsAllowed())
        ungroupSelection(m_selection.shapes);
}

void MainWindow::on_actionPush_backward_in_draw_order_triggered()
{
    if (editCommandsAllowed())
        changeDrawOrder(m_selection.shapes, false, false);
}

void MainWindow::on_actionPush_forward_in_draw_order_triggered()
{
    if (editCommandsAllowed())
        changeDrawOrder(m_selection.shapes, true, false);
}

void MainWindow::on_actionPush_to_back_triggered()
{
    if (editCommandsAllowed())
        changeDrawOrder(m_selection.shapes, false, true);
}

void MainWindow::on_actionPush_to_front_triggered()
{
    if (editCommandsAllowed())
        changeDrawOrder(m_selection.shapes, true, true);
}

void MainWindow::on_actionBreak_apart_triggered()
{
    if (editCommandsAllowed())
        breakApartSelection(m_selection.shapes);
}
