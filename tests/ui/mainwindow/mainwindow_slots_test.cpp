#include "tests/ui/mainwindow/windowfixture.h"

#include "ui/canvas/editwindow.h"

#include "ui_mainwindow.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

struct ToolRow
{
    const char *action;
    int tool;
};

} // namespace

using MainWindowSlots = WindowTest;

// Triggered as the user does, through the form's by-name connections.
TEST_F(MainWindowSlots, ToolActionsSelectTheirTools)
{
    const ToolRow rows[] = {
        {"actionDraw_Lines", 2}, {"actionRectangle", 3},   {"actionEllipse", 4},
        {"actionTriangle", 5},   {"actionPentagon", 6},    {"actionPolygon", 7},
        {"actionOctagon", 8},    {"actionStar", 9},        {"actionDualStar", 10},
        {"actionEditText", 11},  {"actionPosition_Laser", 12}, {"actionRound_Corners", 13},
        {"actionCreate_BarCode", 14}, {"actionPan_Drag_View", 15}, {"actionEditNodes", 16},
        {"actionStart_Points", 18}, {"actionTwo_Point_Rotate_Scale", 19}, {"actionWarp_Selection", 20},
        {"actionDeform_Selection", 21}, {"actionScissors", 23},
        {"actionAddTabs", 24},   {"actionPathTree_Debug", 27}, {"actionSelect", 1},
    };
    for (const ToolRow &row : rows) {
        auto *action = window().findChild<QAction *>(QString::fromLatin1(row.action));
        ASSERT_NE(action, nullptr) << row.action;
        action->trigger();
        EXPECT_EQ(window().currentToolId(), row.tool) << row.action;
    }
    // The shape maker's action stays disabled; its slot still selects it.
    ASSERT_TRUE(QMetaObject::invokeMethod(&window(), "on_actionShape_Maker_triggered"));
    EXPECT_EQ(window().currentToolId(), 22);
}
