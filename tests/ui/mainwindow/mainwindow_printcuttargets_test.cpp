// Print and cut from the window: the two targets with their refusals and
// the failure texts in their order, the two alignment choices, the reset,
// and the wizard and centre finder as modeless dialogs.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "app/core/laserevent.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/document/appprefs.h"
#include "tests/fakes/recordingprotocol.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "model/document/laserdevice.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/helpers/centerfinderdialog.h"
#include "ui/dialogs/job/pncdialog.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the LaserEvents of one type reaching the window.
struct PrintCutEventCounter : QObject
{
    // Installs itself as a filter on the target, so it sees events before the target does. Qt
    // drops the filter when the counter is destroyed, which lets a test count over just part of
    // its body.
    PrintCutEventCounter(QObject *target, int type) : type(type) { target->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (int(event->type()) == type)
            ++count;
        // Returning false passes the event on, so the window still handles what is being counted.
        return false;
    }
    int type;
    int count = 0;
};

// Gives each test a window with two squares, a and b, whose centres lie 40 apart, nothing
// selected, and a recording protocol in place of a controller. Tests set the design side with
// select() and the machine side with headAt(), then run a command and read both the registration
// and the action marks.
class MainWindowPrintCutTargets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setPrintCutRegistration(&registration);
        appState().protocol = &protocol;
        // As the device activation leaves them for a communicating
        // controller: the Move dock and the centre finder enabled.
        window.applySimpleMode(false);
        a = squareAt(0, 0);
        b = squareAt(40, 0);
        addToDocument({a, b});
        select({});
    }
    // The global state holds addresses of members of this fixture, so both are cleared before the
    // members are destroyed.
    void TearDown() override
    {
        appState().protocol = nullptr;
        setPrintCutRegistration(nullptr);
    }
    void select(std::initializer_list<Shape *> shapes) { window.setSelectionAndNotify(QList<Shape *>(shapes)); }
    void headAt(float x, float y) { protocol.head = ToolPosition(x, y); }
    QAction *first() { return window.ui->actionSet_First_Target_Position; }
    QAction *second() { return window.ui->actionSet_Second_Target_Position; }
    QAction *aligned() { return window.ui->actionAlign_Output_to_Targets; }
    QAction *alignedUnscaled() { return window.ui->actionAlign_Output_to_Targets_no_scaling; }
    // Registers a at machine (100, 100) and b at (140, 100). The head moves 40, the same as the
    // distance between the squares, so both separations are ample. The assertion returns only from
    // this helper, not from the calling test.
    void setBothTargets()
    {
        select({a});
        headAt(100, 100);
        first()->trigger();
        select({b});
        headAt(140, 100);
        second()->trigger();
        ASSERT_TRUE(registration.firstValid && registration.secondValid);
    }

    // Declaration order matters: the registration and the protocol come before the window fixture,
    // so they are built earlier and destroyed later than the window that uses them. The reference
    // must follow the fixture it binds to.
    PrintCutRegistration registration;
    RecordingProtocol protocol;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    PathShape *a = nullptr;
    PathShape *b = nullptr;
};

} // namespace

TEST_F(MainWindowPrintCutTargets, FirstTargetRefusesAndItsMarkFollowsTheValidFlag)
{
    // What the action and the wizard's Set First button both run; the action
    // itself is enabled only for one selected shape.
    AlertRecorder boxes;
    // An empty selection is refused silently, unlike two shapes, which bring up a box.
    window.setFirstTargetPosition(); // nothing selected
    EXPECT_TRUE(boxes.titles.isEmpty());
    EXPECT_EQ(registration.firstShape, nullptr);

    select({a, b});
    window.setFirstTargetPosition();
    EXPECT_EQ(boxes.titles, QStringList{"Print and Cut"});
    EXPECT_EQ(boxes.texts,
              QStringList{"Must only have one shape selected. Please group multiple shapes to use as a target"});
    EXPECT_EQ(registration.firstShape, nullptr);

    select({a});
    headAt(10, 10);
    window.setFirstTargetPosition();
    EXPECT_TRUE(registration.firstValid);
    EXPECT_TRUE(first()->isChecked());
    // Still the one box from the refusal with two shapes: setting a target successfully adds none.
    EXPECT_EQ(boxes.titles.size(), 1);

    // The head no longer answers: the target goes invalid and so does its mark.
    protocol.head.reset();
    window.setFirstTargetPosition();
    EXPECT_FALSE(registration.firstValid);
    EXPECT_FALSE(first()->isChecked());
    EXPECT_EQ(boxes.titles.last(), "Communication failed");
    EXPECT_EQ(boxes.texts.last(), "Unable to query the current position of the laser");
}

TEST_F(MainWindowPrintCutTargets, SecondTargetFailuresAreToldInTheirOrder)
{
    // Centres 0.5 apart in the design, the head well apart.
    PathShape *near = squareAt(0.5f, 0);
    addToDocument({near});
    select({a});
    headAt(100, 100);
    first()->trigger();
    ASSERT_TRUE(registration.firstValid);

    // Created after the first target is set, so the counts below cover only attempts at the
    // second.
    AlertRecorder boxes;
    // Each attempt removes one cause of refusal to expose the next. The first has the same shape
    // and the same head position, the second only the same head position, and the third moves the
    // head 50 but picks a shape whose centre is 0.5 away.
    second()->trigger(); // the first target's shape again, head unmoved: the shape is told first
    select({b});
    second()->trigger(); // another shape, the head where it was
    select({near});
    headAt(150, 100);
    second()->trigger();
    EXPECT_EQ(boxes.titles, QStringList(3, "Target Set Failed"));
    EXPECT_EQ(boxes.texts, (QStringList{"You need to select a different target for the second position",
                                        "You must move the laser to the location of the second target",
                                        "Insufficient separation between targets"}));
    EXPECT_FALSE(second()->isChecked());

    // The machine distance counts as well: 0.5 on the machine is too close.
    select({b});
    // Here the design distance is fine at 40, and only the head, at 100.5 against 100, is too near
    // the first target.
    headAt(100.5f, 100);
    second()->trigger();
    EXPECT_EQ(boxes.texts.last(), "Insufficient separation between targets");

    headAt(140, 100);
    second()->trigger();
    EXPECT_TRUE(registration.secondValid);
    EXPECT_TRUE(second()->isChecked());
    // Three refusals in order plus the one for the machine distance; the successful attempt adds
    // no box.
    EXPECT_EQ(boxes.titles.size(), 4);
}

TEST_F(MainWindowPrintCutTargets, AlignmentNeedsBothTargetsAndResetClearsEverything)
{
    select({a});
    headAt(100, 100);
    first()->trigger();
    // With one target the two choices are not offered at all.
    for (QAction *action : {aligned(), alignedUnscaled()}) {
        EXPECT_FALSE(action->isEnabled());
        // Triggered although disabled: neither mark may change, and the registration's two flags
        // are checked after the loop.
        action->trigger();
        EXPECT_FALSE(aligned()->isChecked());
        EXPECT_FALSE(alignedUnscaled()->isChecked());
    }
    EXPECT_FALSE(registration.alignScaled || registration.alignUnscaled);

    setBothTargets();
    EXPECT_TRUE(aligned()->isEnabled() && alignedUnscaled()->isEnabled());
    aligned()->trigger();
    EXPECT_TRUE(aligned()->isChecked());
    EXPECT_FALSE(alignedUnscaled()->isChecked());
    EXPECT_TRUE(registration.alignScaled);
    // The two choices exclude each other, so picking this one must also take the mark off the
    // scaled one.
    alignedUnscaled()->trigger();
    EXPECT_FALSE(aligned()->isChecked());
    EXPECT_TRUE(alignedUnscaled()->isChecked());
    EXPECT_TRUE(registration.alignUnscaled);

    // Installed only now, so repaints from setting targets and choosing alignments are not counted
    // and the reset must account for exactly one.
    PrintCutEventCounter repaints(&window, RepaintCanvas);
    window.ui->actionReset_Print_Cut->trigger();
    EXPECT_EQ(repaints.count, 1);
    EXPECT_FALSE(first()->isChecked() || second()->isChecked());
    EXPECT_FALSE(aligned()->isChecked() || alignedUnscaled()->isChecked());
    EXPECT_FALSE(aligned()->isEnabled() || alignedUnscaled()->isEnabled());
    EXPECT_FALSE(registration.firstValid || registration.secondValid);
    EXPECT_FALSE(registration.alignScaled || registration.alignUnscaled);
    EXPECT_EQ(registration.firstShape, nullptr);
}

TEST_F(MainWindowPrintCutTargets, TheWizardKeepsCanvasAndMoveDockAndRestoresOnClose)
{
    ScriptedDialogs dialogs;
    // A running timer and a tool other than selection are set up first; otherwise the stop and the
    // restore checked below could pass without anything having changed.
    appState().prefs->autoSaveSeconds = 60;
    window.startAutoSaveTimer();
    window.selectTool(ToolRect);
    window.ui->actionPnCWizard->trigger();

    auto *wizard = qobject_cast<PnCDialog *>(window.openModelessDialog());
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->parent(), &window);
    EXPECT_EQ(window.currentToolId(), int(ToolSelection));
    // The canvas stays enabled so shapes can be picked as targets, but its tool is made
    // non-interactive and the view is locked. The menu bar is disabled, while the Move dock stays
    // usable for driving the head.
    EXPECT_FALSE(window.canvas()->tool->interactive);
    EXPECT_TRUE(window.canvas()->viewLocked);
    EXPECT_EQ(window.autoSaveTimerId(), 0);
    EXPECT_TRUE(window.moveDock()->isEnabled());
    EXPECT_FALSE(window.moveDock()->isHidden());
    EXPECT_TRUE(window.centralWidget()->isEnabled());
    EXPECT_FALSE(window.menuBar()->isEnabled());

    // Its buttons are the window's commands.
    select({a});
    headAt(100, 100);
    QTest::mouseClick(wizard->pbSetFirst, Qt::LeftButton);
    EXPECT_TRUE(first()->isChecked());
    QTest::mouseClick(wizard->pbReset, Qt::LeftButton);
    EXPECT_FALSE(first()->isChecked());
    EXPECT_EQ(registration.firstShape, nullptr);
    // The reset has just cleared the first target, so it has to be set again before the second can
    // be paired with it.
    QTest::mouseClick(wizard->pbSetFirst, Qt::LeftButton);
    select({b});
    headAt(140, 100);
    QTest::mouseClick(wizard->pbSetSecond, Qt::LeftButton);
    EXPECT_TRUE(second()->isChecked());
    QTest::mouseClick(wizard->pbAlignOutputNoSC, Qt::LeftButton); // aligns and closes

    EXPECT_TRUE(alignedUnscaled()->isChecked());
    EXPECT_FALSE(window.modelessDialogOpen());
    // Closing must bring back the rectangle tool chosen before the wizard opened, not the
    // selection tool it switched to, along with the view, the timer and the menu bar.
    EXPECT_EQ(window.currentToolId(), int(ToolRect));
    EXPECT_FALSE(window.canvas()->viewLocked);
    EXPECT_NE(window.autoSaveTimerId(), 0);
    EXPECT_TRUE(window.menuBar()->isEnabled());
}

// Opening the wizard while the centre finder is open changes nothing, so
// the centre finder's close restores the tool the user had.
TEST_F(MainWindowPrintCutTargets, AWizardAskedForWhileTheCentreFinderIsOpenChangesNothing)
{
    ScriptedDialogs dialogs;
    appState().prefs->autoSaveSeconds = 60;
    window.startAutoSaveTimer();
    window.selectTool(ToolEllipse);
    window.ui->actionCenter_Finder->trigger();
    auto *finder = qobject_cast<CenterFinderDialog *>(window.openModelessDialog());
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(finder->protocol, &protocol);
    EXPECT_EQ(window.currentToolId(), int(ToolSelection));
    // Kept as a raw pointer for comparing identity only: the same object afterwards shows that the
    // canvas tool was not replaced by the further requests.
    UITool *tool = window.canvas()->tool.get();

    window.ui->actionPnCWizard->trigger();
    // Asking for the centre finder a second time is refused too; the list of dialogs made still
    // holds one entry.
    window.ui->actionCenter_Finder->trigger();
    EXPECT_EQ(window.openModelessDialog(), finder);
    EXPECT_EQ(dialogs.made(), QList<QByteArray>{"CenterFinderDialog"});
    EXPECT_EQ(window.canvas()->tool.get(), tool);
    EXPECT_EQ(window.autoSaveTimerId(), 0);

    // If the refused wizard had recorded the current tool as the one to restore, this would end on
    // the selection tool instead of the ellipse.
    finder->reject();
    EXPECT_EQ(window.currentToolId(), int(ToolEllipse));
    EXPECT_FALSE(window.canvas()->viewLocked);
    EXPECT_NE(window.autoSaveTimerId(), 0);
}

// The window's Center Finder reads the window's protocol, moves the head
// through the machine-control service and adds its circle to the design.
TEST_F(MainWindowPrintCutTargets, TheCentreFinderFindsJogsAndAddsItsCircleToTheDesign)
{
    ScriptedDialogs dialogs;
    const Point2 area = appState().workspace.activeSize;
    // The work area, like the device below, is global state. Both are saved here and put back
    // after the dialog closes, which matters most for the device, since it lives on this test's
    // stack.
    appState().workspace.activeSize = Point2(300, 200);
    LaserDevice device;
    LaserDevice *savedDevice = appState().device;
    appState().device = &device;
    window.ui->actionCenter_Finder->trigger();
    auto *finder = qobject_cast<CenterFinderDialog *>(window.openModelessDialog());
    ASSERT_NE(finder, nullptr);
    const struct
    {
        QPushButton *button;
        // Three points on a circle of radius 10 about (110, 110): its left, lowest and right
        // points. Each is 10 from the centre, which is the result the label must show.
        float x, y;
    } points[] = {{finder->pbSetFirst, 100, 110}, {finder->pbSetSecond, 110, 100}, {finder->pbSetThird, 120, 110}};
    for (const auto &p : points) {
        headAt(p.x, p.y);
        QTest::mouseClick(p.button, Qt::LeftButton);
    }
    EXPECT_EQ(finder->lb_coord->text(), QStringLiteral("X: 110.0, Y: 110.0"));
    // Throws away the calls recorded while the points were set, so that what is taken next comes
    // from the jog alone.
    protocol.take();
    QTest::mouseClick(finder->pbJogToCenter, Qt::LeftButton);
    QStringList moves;
    for (const QString &call : protocol.take())
        if (call.startsWith(QStringLiteral("JogXY")))
            moves << call;
    ASSERT_EQ(moves.size(), 1);
    // Only the target coordinates are compared; the prefix leaves the remaining arguments open.
    EXPECT_TRUE(moves.first().startsWith(QStringLiteral("JogXY(110, 110,"))) << moves.first().toStdString();

    // The circle is added on Ok with this box ticked, and must arrive as a single undo step.
    finder->checkBox->setChecked(true);
    QTest::mouseClick(finder->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    appState().workspace.activeSize = area;
    appState().device = savedDevice;
    EXPECT_FALSE(window.modelessDialogOpen());
    EXPECT_EQ(undoDepth(), 1);
    int ellipses = 0;
    // Walks the top-level shapes only. The fixture's two shapes are squares, so the one ellipse
    // found must be the finder's circle.
    for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s))
        ellipses += s->type() == ShapeType::Ellipse ? 1 : 0;
    EXPECT_EQ(ellipses, 1);
    appState().undoManager->undo();
}
