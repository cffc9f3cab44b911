/*
 * Checks two inputs of the main window: messages posted from other threads, and values entered in
 * the edit bar. The message test lets several threads post while the test thread drains the queue,
 * then verifies that nothing was lost and that each sender's order was kept. The edit-bar tests
 * work on one selected rectangle and feed values through the window's change handlers or simulated
 * typing. Each accepted value is expected to push one undo step, so the step count tells an
 * ignored value from an applied one, and undoing restores the rectangle between cases.
 */
#include "ui/mainwindow/mainwindow.h"

#include "tests/ui/mainwindow/windowfixture.h"
#include "tests/support/linepath.h"
#include "tests/ui/canvas/refusingtool.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"
#include "ui/canvas/editwindow.h"
#include "ui/widgets/originwidget.h"
#include "ui/widgets/qnumedit.h"
#include "ui/widgets/qnumentry.h"
#include "ui/widgets/qxycontrol.h"

#include "ui_mainwindow.h"
#include "support/waitfor.h"

#include <QAction>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Posts count numbered messages with its id as the kind, as a protocol
// thread does.
class MessageSender : public QThread
{
public:
    // The receiver is only borrowed and has to outlive the thread.
    MessageSender(ProtocolMsgCallback *receiver, int id, int count) : receiver(receiver), id(id), count(count) {}
    // For id 2 the eighteenth message is "2:17 \n" with kind 2. The trailing blanks give the
    // receiver something to trim, and the id in both places lets the test detect a text paired
    // with the wrong kind.
    void run() override
    {
        for (int i = 0; i < count; ++i)
            receiver->postMessage(QStringLiteral("%1:%2 \n").arg(id).arg(i), id);
    }
    ProtocolMsgCallback *receiver;
    int id;
    int count;
};

} // namespace

class MainWindowMessages : public WindowTest
{
};

TEST_F(MainWindowMessages, ArriveTrimmedAndInEachSendersOrder)
{
    MainWindow &w = window();
    // Discards whatever the window queued while it was being built, so the size check below counts
    // just the test's own message.
    w.takeProtocolMessages();
    ProtocolMsgCallback *receiver = &w; // as the protocols hold it
    receiver->postMessage(QStringLiteral("Homing done \n\t"), -1);
    auto first = w.takeProtocolMessages();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first().first, "Homing done");
    EXPECT_EQ(first.first().second, -1);

    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::unique_ptr<MessageSender>> senders;
    for (int id = 0; id < kThreads; ++id)
        senders.push_back(std::make_unique<MessageSender>(receiver, id, kEach));
    for (auto &s : senders)
        s->start();
    // The GUI thread drains while the senders still post, as the tick does.
    QList<QPair<QString, int>> all;
    // The loop can end with messages still queued, because a sender may post its last ones after
    // the final drain and before it is seen as finished. The drain after the waits collects those.
    while (std::any_of(senders.begin(), senders.end(), [](auto &s) { return s->isRunning(); })) {
        all += w.takeProtocolMessages();
        QThread::yieldCurrentThread();
    }
    // The time limit turns a stuck sender into a failed test instead of an endless wait.
    for (auto &s : senders)
        ASSERT_TRUE(s->wait(kHangMs));
    all += w.takeProtocolMessages();

    ASSERT_EQ(all.size(), kThreads * kEach);
    // Holds the next number expected from each sender. Messages from different senders may
    // interleave freely: 0:0, 1:0, 0:1 passes, while 0:1 before 0:0 fails.
    std::vector<int> next(kThreads, 0);
    for (const auto &[text, kind] : all) {
        const QStringList parts = text.split(':');
        ASSERT_EQ(parts.size(), 2) << text.toStdString();
        const int id = parts[0].toInt();
        ASSERT_EQ(id, kind);
        EXPECT_EQ(parts[1].toInt(), next[id]++) << "out of order from sender " << id;
    }
}

// A 10 x 20 mm rectangle at the origin, selected, with the edit-origin
// chooser on a chosen corner.
class MainWindowEditBar : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        MainWindow &w = window();
        rect = linePath(nullptr, {{0, 0}, {10, 0}, {10, 20}, {0, 20}}, true);
        appState().document->addShape(rect, false);
        w.selection().add(rect);
        // Forgets anything recorded during setup, so that steps() counts from 0 in each test.
        undo().clear();
        // The preferences are reached through the shared application state, and mirroring changes
        // both the anchor and the sign of a rotation. Tests that need it switch it on themselves.
        prefs().mirrorX = false;
        prefs().mirrorY = false;
        w.ui->actionLock_Aspect->setChecked(true);
        w.editOrigin()->setOrigin(0, 2); // lower left: (0, 0)
    }
    // Empties the selection and the undo list while the window and the application state still
    // exist, then lets the base class take those down.
    void TearDown() override
    {
        window().selection().clear();
        undo().clear();
        WindowTest::TearDown();
    }
    static UndoManager &undo() { return *appState().undoManager; }
    static AppPrefs &prefs() { return *appState().prefs; }
    static int steps() { return undo().undoList.count; }
    // Gives the latest undo step as the requested command type, or null if the list is empty or
    // the step is of another type. Callers check for null before reading the command's fields.
    template <class T> static T *newest() { return dynamic_cast<T *>(static_cast<UndoNode *>(undo().undoList.head)); }
    Rect2 box() const { return rect->bounds(); }

    PathShape *rect = nullptr;
};

TEST_F(MainWindowEditBar, ValuesThatChangeNothingPushNothing)
{
    MainWindow &w = window();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each row is a value the window has to ignore: one equal to the present state (width 10,
    // scale 100, anchor at 0), one that allows no usable scale (0, infinity, not a number), or one
    // from a control it doesn't know.
    struct Case
    {
        const char *what;
        QXYControl *control;
        bool isX;
        float value;
    } cases[] = {
        {"the current width", w.sizeControl(), true, 10.0f},
        {"the current height", w.sizeControl(), false, 20.0f},
        {"a width of 0", w.sizeControl(), true, 0.0f},
        {"a height of 0", w.sizeControl(), false, 0.0f},
        {"a non-finite width", w.sizeControl(), true, inf},
        {"a width that is not a number", w.sizeControl(), true, nan},
        {"a scale of 100", w.scaleControl(), true, 100.0f},
        {"a Y scale of 100", w.scaleControl(), false, 100.0f},
        {"a scale of 0", w.scaleControl(), true, 0.0f},
        {"a non-finite scale", w.scaleControl(), false, inf},
        {"the anchor's own X", w.positionControl(), true, 0.0f},
        {"the anchor's own Y", w.positionControl(), false, 0.0f},
        {"a position that is not a number", w.positionControl(), true, nan},
        {"an unknown control", nullptr, true, 50.0f},
    };
    // Nothing is undone between the rows, so the first value that wrongly pushes a step also makes
    // the later rows fail. Look at the first message.
    for (const Case &c : cases) {
        w.xyControlChanged(c.control, c.isX, c.value);
        EXPECT_EQ(steps(), 0) << c.what;
    }
    w.numEditChanged(w.rotateEdit(), 0.0f);
    w.numEditChanged(w.rotateEdit(), nan);
    EXPECT_EQ(steps(), 0) << "rotate by 0";
    // Also catches a change made to the shape without an undo step, which the counts alone would
    // miss.
    EXPECT_EQ(box(), Rect2(0, 0, 10, 20));
}

TEST_F(MainWindowEditBar, AWidthOnAShapeWithoutWidthPushesNothing)
{
    MainWindow &w = window();
    w.selection().clear();
    // A vertical line has width 0, so no factor can bring it to 20. Its height can go from 30 to
    // 60 with factor 2, and the locked aspect then doubles a width of 0, which stays 0.
    PathShape *line = linePath(nullptr, {{5, 0}, {5, 30}}, false);
    appState().document->addShape(line, false);
    w.selection().add(line);
    w.xyControlChanged(w.sizeControl(), true, 20.0f);
    EXPECT_EQ(steps(), 0);
    // Its height still scales, and with lock aspect the width stays 0.
    w.xyControlChanged(w.sizeControl(), false, 60.0f);
    EXPECT_EQ(steps(), 1);
    EXPECT_FLOAT_EQ(line->bounds().height, 60.0f);
    EXPECT_FLOAT_EQ(line->bounds().width, 0.0f);
}

TEST_F(MainWindowEditBar, SizesAndScalesAboutTheChosenAnchor)
{
    MainWindow &w = window();
    // The expected boxes follow from scaling about the anchor. For the upper right corner, height
    // 40 / 20 gives 2, so the left edge goes to 10 + (0 - 10) * 2 = -10 and the bottom to 20 + (0
    // - 20) * 2 = -20. For the free Y scale about the centre, the bottom goes to 10 + (0 - 10) * 3
    // = -20 and the height to 60.
    struct Case
    {
        const char *what;
        bool lock;
        // Row 0 is the top and row 2 the bottom, although y grows upwards in the expected boxes.
        int h, v; // chooser column and row
        bool size;
        bool isX;
        float value;
        Point2 scale;
        Rect2 after;
    } cases[] = {
        // Lower left stays put: doubled width, locked, doubles both.
        {"locked width", true, 0, 2, true, true, 20.0f, {2, 2}, Rect2(0, 0, 20, 40)},
        {"free width", false, 0, 2, true, true, 20.0f, {2, 1}, Rect2(0, 0, 20, 20)},
        {"free height", false, 0, 2, true, false, 10.0f, {1, 0.5f}, Rect2(0, 0, 10, 10)},
        // Upper right (10, 20) stays put.
        {"locked height, upper right", true, 2, 0, true, false, 40.0f, {2, 2}, Rect2(-10, -20, 20, 40)},
        // The centre (5, 10) stays put.
        {"locked scale X, centre", true, 1, 1, false, true, 50.0f, {0.5f, 0.5f}, Rect2(2.5f, 5, 5, 10)},
        {"free scale Y, centre", false, 1, 1, false, false, 300.0f, {1, 3}, Rect2(0, -20, 10, 60)},
    };
    for (const Case &c : cases) {
        // Lock and anchor are set before the value is sent, since the scale is worked out from
        // them when the change arrives.
        w.ui->actionLock_Aspect->setChecked(c.lock);
        w.editOrigin()->setOrigin(c.h, c.v);
        w.xyControlChanged(c.size ? w.sizeControl() : w.scaleControl(), c.isX, c.value);
        ASSERT_EQ(steps(), 1) << c.what;
        auto *scale = newest<UndoScaleShapes>();
        ASSERT_NE(scale, nullptr) << c.what;
        EXPECT_FLOAT_EQ(scale->scale.x, c.scale.x) << c.what;
        EXPECT_FLOAT_EQ(scale->scale.y, c.scale.y) << c.what;
        const Rect2 b = box();
        EXPECT_NEAR(b.x, c.after.x, 1e-4) << c.what;
        EXPECT_NEAR(b.y, c.after.y, 1e-4) << c.what;
        EXPECT_NEAR(b.width, c.after.width, 1e-4) << c.what;
        EXPECT_NEAR(b.height, c.after.height, 1e-4) << c.what;
        // Brings the rectangle back and then drops the redoable step, so the next row starts from
        // the same box and a count of 0. The assertion that follows also proves that undo restores
        // the box exactly.
        undo().undo();
        undo().clear();
        ASSERT_EQ(box(), Rect2(0, 0, 10, 20)) << c.what;
    }
}

TEST_F(MainWindowEditBar, PositionsMoveTheAnchorToTheTypedValue)
{
    MainWindow &w = window();
    // The centre (5, 10) to x 30: a move of 25.
    w.editOrigin()->setOrigin(1, 1);
    w.xyControlChanged(w.positionControl(), true, 30.0f);
    ASSERT_EQ(steps(), 1);
    // Only x moves, from 0 to 25; the typed x leaves y at 0.
    EXPECT_EQ(box(), Rect2(25, 0, 10, 20));
    undo().undo();
    undo().clear();
    // With the device origin mirrored in Y the upper row is the lower one:
    // the anchor is (0, 0), and y 5 moves by 5.
    prefs().mirrorY = true;
    w.editOrigin()->setOrigin(0, 0);
    w.xyControlChanged(w.positionControl(), false, 5.0f);
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(box(), Rect2(0, 5, 10, 20));
}

// One mirrored axis reverses the sense of rotation, and two cancel out, so the angle is negated
// for exactly one.
TEST_F(MainWindowEditBar, RotatesByTheTypedAngleNegatedForOneMirroredAxis)
{
    MainWindow &w = window();
    struct Case
    {
        bool mirrorX, mirrorY;
        float degrees;
    } cases[] = {{false, false, 90.0f}, {true, false, -90.0f}, {false, true, -90.0f}, {true, true, 90.0f}};
    for (const Case &c : cases) {
        prefs().mirrorX = c.mirrorX;
        prefs().mirrorY = c.mirrorY;
        // Upper left, mirrored as the device is.
        w.editOrigin()->setOrigin(0, 0);
        // The corner chosen as upper left is (0, 20) without mirroring. Mirroring X moves it to x
        // 10 and mirroring Y to y 0, so with both the pivot is (10, 0).
        const Point2 pivot(c.mirrorX ? 10.0f : 0.0f, c.mirrorY ? 0.0f : 20.0f);
        w.numEditChanged(w.rotateEdit(), 90.0f);
        ASSERT_EQ(steps(), 1);
        auto *rotate = newest<UndoRotateShapes>();
        ASSERT_NE(rotate, nullptr);
        // The factor is pi / 180: the command stores radians, and 90 degrees become about 1.5708.
        EXPECT_FLOAT_EQ(rotate->angle, c.degrees * 0.017453292f);
        EXPECT_EQ(rotate->centre, pivot);
        undo().undo();
        undo().clear();
    }
}

TEST_F(MainWindowEditBar, PushesNothingWhileTheToolRefusesEditCommands)
{
    MainWindow &w = window();
    EditWindow *canvas = w.canvas();
    // The assignment destroys the tool the canvas had and makes the refusing one current.
    canvas->tool = std::make_unique<RefusingTool>(canvas);
    w.xyControlChanged(w.sizeControl(), true, 20.0f);
    w.xyControlChanged(w.scaleControl(), true, 50.0f);
    w.xyControlChanged(w.positionControl(), true, 30.0f);
    w.numEditChanged(w.rotateEdit(), 45.0f);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(box(), Rect2(0, 0, 10, 20));
    // With the ordinary selection tool back, the same kind of rotation is accepted, so it was the
    // tool that blocked the earlier calls.
    w.selectTool(ToolSelection);
    w.numEditChanged(w.rotateEdit(), 45.0f);
    EXPECT_EQ(steps(), 1);
}

TEST_F(MainWindowEditBar, TypingAWidthIntoTheBarScalesTheSelection)
{
    MainWindow &w = window();
    // The action states enable the bar for a selection.
    w.sizeControl()->setEnabled(true);
    QNumEntry *width = w.sizeControl()->xEntry();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("25"));
    // Return completes the entry; the typed digits alone are not what the test counts on.
    QTest::keyClick(width, Qt::Key_Return);
    // 25 / 10 gives the factor 2.5. A single step also shows that the intermediate values 2 and 25
    // were not applied separately.
    ASSERT_EQ(steps(), 1);
    // Locked aspect about the lower left corner: 10 x 20 becomes 25 x 50.
    EXPECT_EQ(box(), Rect2(0, 0, 25, 50));
}

TEST_F(MainWindowEditBar, TypingAnAngleIntoTheRotateEntryRotatesTheSelection)
{
    MainWindow &w = window();
    QNumEdit *rotate = w.rotateEdit();
    ASSERT_NE(qobject_cast<VTSpinBox *>(rotate->sbValue), nullptr);
    rotate->setEnabled(true);
    rotate->sbValue->selectAll();
    QTest::keyClicks(rotate->sbValue, QStringLiteral("30"));
    QTest::keyClick(rotate->sbValue, Qt::Key_Return);
    ASSERT_EQ(steps(), 1);
    auto *command = newest<UndoRotateShapes>();
    ASSERT_NE(command, nullptr);
    // The sign stays positive because setup switched off both mirrors; 30 degrees are about 0.5236
    // radians.
    EXPECT_FLOAT_EQ(command->angle, 30.0f * 0.017453292f);
}

// The window does not reset the entry after turning the selection, so the
// loss of focus that follows Return finishes the same edit a second time.
TEST_F(MainWindowEditBar, ReturnAndThenLeavingTheRotateEntryTurnsTheSelectionOnce)
{
    MainWindow &w = window();
    // Focus changes reach widgets only in an active window, so this test has to show the window
    // and wait for it, unlike the typing tests above.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QNumEdit *rotate = w.rotateEdit();
    rotate->setEnabled(true);
    rotate->sbValue->setFocus();
    rotate->sbValue->selectAll();
    QTest::keyClicks(rotate->sbValue, QStringLiteral("30"));
    QTest::keyClick(rotate->sbValue, Qt::Key_Return);
    ASSERT_EQ(steps(), 1);
    w.canvas()->setFocus();
    // Makes sure that the entry really lost the focus; otherwise the unchanged count below would
    // prove nothing.
    ASSERT_FALSE(rotate->sbValue->hasFocus());
    EXPECT_EQ(steps(), 1);

    // A new angle is a new turn.
    rotate->sbValue->setFocus();
    rotate->sbValue->selectAll();
    QTest::keyClicks(rotate->sbValue, QStringLiteral("15"));
    // This time no Return is sent, so leaving the entry has to apply the value on its own.
    w.canvas()->setFocus();
    ASSERT_EQ(steps(), 2);
    auto *command = newest<UndoRotateShapes>();
    ASSERT_NE(command, nullptr);
    // The angle is 15 degrees, not the difference from the 30 entered before: each entry is a turn
    // of its own.
    EXPECT_FLOAT_EQ(command->angle, 15.0f * 0.017453292f);
}
