/*
 * Drives the window's arrange commands through their menu actions, slots and canvas keys, then
 * checks where shapes land, what the undo history holds and which jogs the protocol received. Each
 * test builds its own fixture, selects squares through it and reads the results back from the
 * shared application state. Tests that move the laser first swap in a recording protocol and a
 * device of known size. Because mirror flags, the modifier reader and the protocol and device
 * pointers outlive a single window, the fixture's destructor puts them back.
 */
#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"
#include "fakes/recordingprotocol.h"

#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/undo/undotransformcommands.h"
#include "tests/support/modalhands.h"
#include "ui/canvas/editwindow.h"
#include "ui/machine/keyboardmodifiers.h"

#include "ui_mainwindow.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The window over an empty history, with a recording protocol and a
// 300 x 200 device once the test asks for the machine; mirror flags,
// modifiers and machine state go back afterwards.
struct ArrangeWindow : ActionsFixture
{
    // The reader captures this fixture and looks at `held` each time it is asked, so a test
    // changes the modifiers just by assigning the field. The fixture must stay at one address
    // while the reader is installed.
    ArrangeWindow()
    {
        setKeyboardModifiersReader([this] { return held; });
    }
    ~ArrangeWindow()
    {
        // An empty reader replaces the lambda here, since the lambda would otherwise refer to a
        // destroyed fixture.
        setKeyboardModifiersReader({});
        appState().prefs->mirrorX = false;
        appState().prefs->mirrorY = false;
        // A non-null protocol doubles as the sign that attachMachine ran; without it the saved
        // pointers are still null and must not be written back. The restore has to happen in the
        // destructor's body, because the members that own the recording protocol and the device
        // are freed right after it, while the base part of the fixture is still alive.
        if (protocol) {
            appState().protocol = savedProtocol;
            appState().device = savedDevice;
        }
        appState().toolModel.state().forgetPositions(nullptr);
    }
    // Call this at most once per fixture. A second call would save the fixture's own protocol and
    // device as the ones to restore, then free them by assigning new ones. The head position is
    // the machine's starting point in the tests' expected jogs.
    void attachMachine(float headX, float headY)
    {
        savedProtocol = appState().protocol;
        savedDevice = appState().device;
        protocol = std::make_unique<RecordingProtocol>();
        protocol->head = ToolPosition(headX, headY, 0, 0);
        device = std::make_unique<LaserDevice>();
        device->width = 300.0f;
        device->height = 200.0f;
        appState().protocol = protocol.get();
        appState().device = device.get();
        appState().toolModel.state().setWorkOffset(ToolPosition(0, 0, 0, 0), nullptr);
    }
    // The laser moves the protocol was asked for, as "x, y".
    QStringList jogs() const
    {
        QStringList out;
        for (const QString &call : std::as_const(protocol->calls)) {
            // The prefix is six characters long, so mid(6) starts at the first argument, and
            // section keeps fields 0 and 1. A call recorded as "JogXY(120, 80, ..." thus becomes
            // "120, 80". Other recorded calls are skipped, and the order of the jogs is kept.
            if (call.startsWith(QStringLiteral("JogXY(")))
                out << call.mid(6).section(QStringLiteral(", "), 0, 1);
        }
        return out;
    }
    // Adds the squares one by one and selects them in the order given. It returns the first, which
    // is the shape the tests usually measure, so the list must not be empty.
    PathShape *select(std::initializer_list<PathShape *> shapes)
    {
        QList<Shape *> list;
        for (PathShape *s : shapes) {
            addToDocument({s});
            list << s;
        }
        window.setSelectionAndNotify(list);
        return *shapes.begin();
    }

    Qt::KeyboardModifiers held = Qt::NoModifier;
    std::unique_ptr<RecordingProtocol> protocol;
    std::unique_ptr<LaserDevice> device;
    Protocol *savedProtocol = nullptr;
    LaserDevice *savedDevice = nullptr;
};

// The laser actions are enabled only while a machine communicates; their
// slots are what the actions run.
void slot(MainWindow &window, const char *name)
{
    // invokeMethod returns false when no slot of that name can be called, which catches a misspelt
    // name. The assertion leaves only this helper; the calling test runs on after a failure.
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, name, Qt::DirectConnection));
}

// Separators have no useful name, so they become "-" and their place in the menu is compared along
// with the entries.
QStringList entryNames(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

} // namespace

TEST(MainWindowArrange, ThePopUpsHoldTheirEntriesInOrder)
{
    ArrangeWindow f;
    Ui::MainWindow &ui = *f.window.ui;
    const struct
    {
        QAction *opener;
        QStringList entries;
    } cases[] = {
        {ui.actionAlign_Horizontally,
         {"actionAlign_Top", "actionAlign_Horizontal_Centers", "actionAlign_Bottom"}},
        {ui.actionAlign_Vertically, {"actionAlign_Left", "actionAlign_Vertical_Centers", "actionAlign_Right"}},
        {ui.actionDistribute_Horizontally,
         {"actionDistribute_Horizontal_Spaced", "actionDistribute_Horizontal_Centered"}},
        {ui.actionDistribute_Vertically, {"actionDistribute_Vertical_Spaced", "actionDistribute_Vertical_Centered"}},
        {ui.actionMove_Selection,
         {"actionMove_to_Page_Center",
          "actionMove_to_Upper_Left",
          "actionMove_to_Upper_Right",
          "actionMove_to_Lower_Left",
          "actionMove_to_Lower_Right",
          "actionMove_to_Laser_Position",
          "actionMove_to_Left",
          "actionMove_to_Right",
          "actionMove_to_Top",
          "actionMove_to_Bottom",
          "-",
          "actionMove_Laser_to_Selection_Center",
          "actionMove_Laser_to_Upper_Left_of_Selection",
          "actionMove_Laser_to_Upper_Right_of_Selection",
          "actionMove_Laser_to_Lower_Left_of_Selection",
          "actionMove_Laser_to_Lower_Right_of_Selection",
          "actionMove_Laser_to_Top_of_Selection",
          "actionMove_Laser_to_Bottom_of_Selection",
          "actionMove_Laser_to_Left_of_Selection",
          "actionMove_Laser_to_Right_of_Selection"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opener->objectName().toStdString());
        // The menu has the window as its parent, but the test deletes it at the end of each pass.
        // Qt then takes it off the parent's child list, so the window does not delete it again.
        std::unique_ptr<QMenu> menu(f.window.arrangePopupMenu(c.opener));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->parent(), &f.window);
        EXPECT_EQ(entryNames(menu.get()), c.entries);
    }
    // An action that opens no pop-up gets a null menu.
    EXPECT_EQ(f.window.arrangePopupMenu(ui.actionAlign_Left), nullptr);
}

TEST(MainWindowArrange, APopUpRunsAtTheCursorAndGoesWhenItCloses)
{
    ArrangeWindow f;
    PathShape *a = f.select({squareAt(0, 0), squareAt(30, 20, 20)});
    QAction *opener = f.window.ui->actionAlign_Vertically;
    ASSERT_TRUE(opener->isEnabled());
    // Only direct children are counted, so menus nested deeper in the window do not matter. An
    // equal count before and after shows that the pop-up was deleted and not merely hidden.
    const auto menus = [&f] { return f.window.findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly).size(); };
    const qsizetype before = menus();
    // The user picks the first entry, Align Left.
    ModalHands hands;
    // The answer must be set up before the trigger, which runs the menu and returns only once it
    // has closed.
    hands.answerMenu([](QMenu &popup) { popup.actions().first()->trigger(); });
    opener->trigger();
    EXPECT_TRUE(hands.answered());
    // The square selected last stays put and the first moves to its left edge, from 0 to 30.
    EXPECT_FLOAT_EQ(a->bounds().x, 30);
    EXPECT_EQ(appState().undoManager->undoName(), "Align lefts");
    EXPECT_EQ(menus(), before);
}

// Align, flip, move and rotate as the actions run them, mirrored or not.
TEST(MainWindowArrange, ActionsSwapSidesOnMirroredAxes)
{
    struct Case
    {
        const char *name;
        bool mirrorX, mirrorY;
        // A pointer to member lets the table exist before any window does; each pass applies it to
        // its own fixture's ui.
        QAction *Ui::MainWindow::*action;
        // Y grows upwards here: Align Top lifts the first square to 40 - 10 = 30. With X mirrored,
        // Align Left uses the right edges, so x becomes 50 - 10 = 40. The height is given but not
        // compared.
        Rect2 moved; // the first square's bounds afterwards
    };
    // The squares: (0, 0) of side 10 and (30, 20) of side 20.
    const Case cases[] = {
        {"Align Left", false, false, &Ui::MainWindow::actionAlign_Left, {30, 0, 10, 10}},
        {"Align Left, mirror X", true, false, &Ui::MainWindow::actionAlign_Left, {40, 0, 10, 10}},
        {"Align Right, mirror X", true, false, &Ui::MainWindow::actionAlign_Right, {30, 0, 10, 10}},
        {"Align Top", false, false, &Ui::MainWindow::actionAlign_Top, {0, 30, 10, 10}},
        {"Align Top, mirror Y", false, true, &Ui::MainWindow::actionAlign_Top, {0, 20, 10, 10}},
        {"Align Bottom, mirror Y", false, true, &Ui::MainWindow::actionAlign_Bottom, {0, 30, 10, 10}},
        {"Align Centers", false, false, &Ui::MainWindow::actionAlign_Centers, {35, 25, 10, 10}},
        {"Flip Horizontal", false, false, &Ui::MainWindow::actionFlip_Horizontal, {40, 0, 10, 10}},
        {"Flip Vertical", false, false, &Ui::MainWindow::actionFlip_Vertical, {0, 30, 10, 10}},
                // The whole selection, (0, 0, 50, 40), goes to the corner.
        {"Move to Upper Left", false, false, &Ui::MainWindow::actionMove_to_Upper_Left, {0, 160, 10, 10}},
        {"Move to Upper Left, mirror X", true, false, &Ui::MainWindow::actionMove_to_Upper_Left, {250, 160, 10, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArrangeWindow f;
        // The corner moves depend on the bed: the selection is 50 x 40, so upper left means y =
        // 200 - 40 = 160, and with X mirrored x = 300 - 50 = 250.
        appState().workspace.setBedSize(Point2(300, 200));
        appState().prefs->mirrorX = c.mirrorX;
        appState().prefs->mirrorY = c.mirrorY;
        PathShape *a = f.select({squareAt(0, 0), squareAt(30, 20, 20)});
        QAction *action = f.window.ui->*c.action;
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        const Rect2 b = a->bounds();
        EXPECT_NEAR(b.x, c.moved.x, 0.001);
        EXPECT_NEAR(b.y, c.moved.y, 0.001);
        EXPECT_NEAR(b.width, c.moved.width, 0.001);
    }
}

TEST(MainWindowArrange, RotateActionsAndCanvasKeysReachTheCommands)
{
    ArrangeWindow f;
    PathShape *a = f.select({squareAt(0, 0), squareAt(30, 20, 20)});
    appState().prefs->mirrorY = true;
    f.window.ui->actionRotate_90_Clockwise->trigger();
    // The head of the undo list is the newest step. The dynamic_cast gives null if the action
    // pushed another kind of command.
    auto *turn = dynamic_cast<UndoRotateShapes *>(static_cast<UndoNode *>(appState().undoManager->undoList.head));
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->angle, -1.5707964f);
    appState().prefs->mirrorY = false;
    f.window.ui->actionRotate_90_Counter_Clockwise->trigger();
    turn = dynamic_cast<UndoRotateShapes *>(static_cast<UndoNode *>(appState().undoManager->undoList.head));
    ASSERT_NE(turn, nullptr);
    // Counter-clockwise without the mirror gives the same angle as clockwise with Y mirrored,
    // because one mirrored axis reverses the sense of a turn.
    EXPECT_EQ(turn->angle, -1.5707964f);
    // Both turns are undone so that the first square is back at x = 0; the 30 checked below can
    // then come only from the key.
    appState().undoManager->undo();
    appState().undoManager->undo();
    EXPECT_NEAR(a->bounds().x, 0, 0.001);

    // The selection tool's L aligns the lefts.
    ASSERT_EQ(f.window.currentToolId(), 1);
    QTest::keyClick(f.window.canvas(), Qt::Key_L);
    EXPECT_NEAR(a->bounds().x, 30, 0.001);
    EXPECT_EQ(appState().undoManager->undoName(), "Align lefts");
}

// The square spans 100 to 120 in x and 10 to 30 in y. Moving to its right side changes x alone and
// keeps the head's y, giving "120, 80"; the upper left corner sets both, "100, 30".
TEST(MainWindowArrange, LaserMovesReachTheProtocol)
{
    ArrangeWindow f;
    f.attachMachine(50, 80);
    PathShape *a = f.select({squareAt(100, 10, 20)});
    slot(f.window, "on_actionMove_Laser_to_Right_of_Selection_triggered");
    slot(f.window, "on_actionMove_Laser_to_Upper_Left_of_Selection_triggered");
    // Ctrl turns a shape move into the laser move.
    f.held = Qt::ControlModifier;
    // With Ctrl held the laser goes to the selection's centre, (110, 20). The unchanged x and the
    // empty undo history below confirm that no shape was moved.
    f.window.ui->actionMove_to_Page_Center->trigger();
    EXPECT_EQ(f.jogs(), (QStringList{"120, 80", "100, 30", "110, 20"}));
    EXPECT_NEAR(a->bounds().x, 100, 0.001);
    EXPECT_EQ(undoDepth(), 0);
}

TEST(MainWindowArrange, MoveToLaserPositionUsesTheEditOrigin)
{
    ArrangeWindow f;
    f.attachMachine(30, 40);
    PathShape *a = f.select({squareAt(100, 10, 20)});
    f.window.editOrigin()->rb_UL->click();
    // Starting from -1 makes sure that the zeros checked below were written by origin().
    int h = -1, v = -1;
    f.window.editOrigin()->origin(h, v);
    ASSERT_EQ(h, 0);
    ASSERT_EQ(v, 0);
    slot(f.window, "on_actionMove_to_Laser_Position_triggered");
    EXPECT_NEAR(a->bounds().x, 30, 0.001);
    EXPECT_NEAR(a->bounds().top(), 40, 0.001);
    // Undoing puts the square back at x = 100, so the mirrored move starts from the same place as
    // the first. Its right edge then lands on 30 instead of its left.
    appState().undoManager->undo();
    appState().prefs->mirrorX = true; // the top-right corner goes there
    slot(f.window, "on_actionMove_to_Laser_Position_triggered");
    EXPECT_NEAR(a->bounds().right(), 30, 0.001);
    EXPECT_NEAR(a->bounds().top(), 40, 0.001);
}

// Each slot passes its own mode, axis and label: the spaced and centred
// distributions land differently, and the grouped steps carry their names.
TEST(MainWindowArrange, EachActionRunsItsOwnCommand)
{
    struct Case
    {
        const char *name;
        QAction *Ui::MainWindow::*action;
        // Centred puts the middle centre halfway between 5 and 50, at 27.5, so the corner is 27.5
        // - 5 = 22.5. Spaced shares 60 - 40 = 20 between two gaps of 10, so the corner is 10 + 10
        // = 20. The other axis keeps its 12.
        Point2 middle; // the middle square's corner afterwards, or (-1, -1)
        // Null marks a distribution, which is checked by position and by the common undo name; a
        // set name means that only the undo name is checked.
        const char *undoName;
    };
    // Centres 5, 17 and 50 on both axes; extent 60, sizes 40.
    const Case cases[] = {
        {"centred along X", &Ui::MainWindow::actionDistribute_Horizontal_Centered, {22.5f, 12}, nullptr},
        {"spaced along X", &Ui::MainWindow::actionDistribute_Horizontal_Spaced, {20, 12}, nullptr},
        {"centred along Y", &Ui::MainWindow::actionDistribute_Vertical_Centered, {12, 22.5f}, nullptr},
        {"spaced along Y", &Ui::MainWindow::actionDistribute_Vertical_Spaced, {12, 20}, nullptr},
        {"same width", &Ui::MainWindow::actionMake_same_width, {-1, -1}, "Make same width"},
        {"same height", &Ui::MainWindow::actionMake_same_height, {-1, -1}, "Make same height"},
        {"together horizontally", &Ui::MainWindow::actionMove_H_Together, {-1, -1}, "Move together horizontally"},
        {"together vertically", &Ui::MainWindow::actionMove_V_Together, {-1, -1}, "Move together vertically"},
        {"group", &Ui::MainWindow::actionGroup, {-1, -1}, "Group shapes"},
        {"break apart", &Ui::MainWindow::actionBreak_apart, {-1, -1}, "Break apart"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArrangeWindow f;
        // Kept in its own variable because select returns the first square, while a distribution
        // is judged by the one between the two outer ones.
        PathShape *middle = squareAt(12, 12, 10);
        f.select({squareAt(0, 0, 10), middle, squareAt(40, 40, 20)});
        QAction *action = f.window.ui->*c.action;
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        if (c.undoName) {
            EXPECT_EQ(appState().undoManager->undoName(), c.undoName);
            continue;
        }
        EXPECT_NEAR(middle->bounds().x, c.middle.x, 0.001);
        EXPECT_NEAR(middle->bounds().y, c.middle.y, 0.001);
        EXPECT_EQ(appState().undoManager->undoName(), "Set selection positions");
    }
}
