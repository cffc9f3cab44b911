#include "tests/ui/mainwindow/actionskit.h"
#include "tests/ui/mainwindow/windowfixture.h"

#include "app/core/appstate.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/editwindow.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QMetaMethod>
#include <QSet>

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
        {"actionStart_Points", 18}, {"actionTwo_Point_Rotate_Scale", 19}, {"actionWarp_Selection", 20}, {"actionSelect", 1},
        {"actionDeform_Selection", 21}, {"actionScissors", 23},
        {"actionAddTabs", 24},   {"actionPathTree_Debug", 27}, {"actionSelect", 1},
    };
    // The transform tools are offered only for a selection and only while
    // the current tool allows edits (warp does not: back to Select first).
    PathShape *square = squareAt(10.0f, 10.0f);
    addToDocument({square});
    window().setSelectionAndNotify({square});
    // Position Laser is offered only for a communicating gantry machine:
    // without one its action is hidden and off, and triggering it keeps the
    // tool. Offer it as that machine's activation does.
    auto *positionLaser = window().findChild<QAction *>(QStringLiteral("actionPosition_Laser"));
    ASSERT_NE(positionLaser, nullptr);
    EXPECT_FALSE(positionLaser->isEnabled());
    positionLaser->trigger();
    EXPECT_EQ(window().currentToolId(), 1);
    positionLaser->setVisible(true);
    positionLaser->setEnabled(true);
    for (const ToolRow &row : rows) {
        window().setSelectionAndNotify({square});
        auto *action = window().findChild<QAction *>(QString::fromLatin1(row.action));
        ASSERT_NE(action, nullptr) << row.action;
        action->trigger();
        EXPECT_EQ(window().currentToolId(), row.tool) << row.action;
    }
    // The shape maker's action stays disabled; its slot still selects it.
    ASSERT_TRUE(QMetaObject::invokeMethod(&window(), "on_actionShape_Maker_triggered"));
    EXPECT_EQ(window().currentToolId(), 22);
}

namespace {

QStringList *capturedWarnings = nullptr;
QtMessageHandler previousHandler = nullptr;

void captureWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (capturedWarnings && text.contains(QLatin1String("No matching signal")))
        capturedWarnings->append(text);
    else if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

// A misspelt object name or signal in the form shows up here: every slot
// named on_<child>_<signal> finds its child and signal.
TEST(MainWindowSlotTable, EverySlotMeantToConnectByNameFindsItsSignal)
{
    QStringList warnings;
    capturedWarnings = &warnings;
    previousHandler = qInstallMessageHandler(captureWarning);
    {
        WindowFixture fixture;
    }
    qInstallMessageHandler(previousHandler);
    capturedWarnings = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST(MainWindowSlotTable, DeclaresTheSlotsInOrderTheFirstTwentyEightPublic)
{
    const QMetaObject &meta = MainWindow::staticMetaObject;
    EXPECT_STREQ(meta.className(), "MainWindow");
    int slotCount = 0;
    int publicSlots = 0;
    QList<QByteArray> names;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        EXPECT_EQ(method.methodType(), QMetaMethod::Slot) << method.methodSignature().constData();
        ++slotCount;
        if (method.access() == QMetaMethod::Public)
            ++publicSlots;
        names << method.name();
    }
    EXPECT_EQ(slotCount, 424);
    EXPECT_EQ(publicSlots, 28);
    EXPECT_EQ(names.value(0), "main_first_shown");
    EXPECT_EQ(names.value(27), "on_actionPrint_and_Cut_triggered");
    EXPECT_EQ(names.value(28), "CheckLinuxArch");
    EXPECT_EQ(names.value(423), "on_actionFlash_layer_shapes_triggered");
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
    EXPECT_GE(meta.indexOfSlot("nativeEvent(QByteArray,void*,qintptr*)"), 0);
    EXPECT_GE(meta.indexOfSlot("on_JobOriginChanged(ALIGN_H,ALIGN_V)"), 0);
}

// And every such slot has its child: a misspelt object name leaves the slot
// silently unconnected, which no warning shows.
TEST(MainWindowSlotTable, EverySlotMeantToConnectByNameHasItsChild)
{
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    // Connected explicitly or by timers, not by name.
    const QSet<QByteArray> notByName = {"on_JobOriginChanged", "on_EditOriginChanged", "on_quickCutTabMoved",
                                        "on_SerialExcludePort", "on_SerialIncludePort", "on_SerialShowExcluded",
                                        "on_SerialHideExcluded", "on_doWindowSizeCheck"};
    QStringList unmatched;
    const QMetaObject &meta = MainWindow::staticMetaObject;
    const QList<QObject *> children = window.findChildren<QObject *>();
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QByteArray name = meta.method(i).name();
        if (!name.startsWith("on_") || notByName.contains(name))
            continue;
        bool found = false;
        for (QObject *child : children) {
            const QByteArray object = child->objectName().toLatin1();
            if (object.isEmpty() || !name.startsWith("on_" + object + "_"))
                continue;
            const QByteArray signal = name.mid(3 + object.size() + 1);
            const QMetaObject *childMeta = child->metaObject();
            for (int m = 0; m < childMeta->methodCount() && !found; ++m)
                found = childMeta->method(m).methodType() == QMetaMethod::Signal && childMeta->method(m).name() == signal;
            if (found)
                break;
        }
        if (!found)
            unmatched << QString::fromLatin1(name);
    }
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char(' ')).toStdString();
}

// The form's widgets reach the layer classes through the window's slots
// only: a signal carried twice would make two undo steps.
TEST_F(MainWindowSlots, EachLayerListSignalRunsItsBodyOnce)
{
    UndoManager &undo = *appState().undoManager;
    undo.clear();
    window().ui->actionCut_3->trigger();
    EXPECT_EQ(appState().currentLayerIndex, 3);
    EXPECT_EQ(undo.undoList.count, 1);
    window().ui->actionToolCut_1->trigger();
    EXPECT_EQ(undo.undoList.count, 2);
    undo.clear();
}
