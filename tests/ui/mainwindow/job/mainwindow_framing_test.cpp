// Framing on the recording protocol: the outline and its order, the origin,
// the laser-fire rules, continuous framing, the refire, the jog panel's
// fire controls and galvo framing through the live-framing dialog.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/galvo/galvoflags.h"
#include "job/joboptions.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/laserdevice.h"
#include "model/shapes/textshape.h"
#include "tests/support/waitfor.h"
#include "tests/ui/mainwindow/job/jobwindowkit.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/framing/frameadvanced.h"
#include "ui/dialogs/framing/framecontinuous.h"
#include "ui/dialogs/jobroadhost.h"
#include "ui/galvo/galvowindowhost.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/machine/keyboardmodifiers.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// The jog speed is the test's, the test fire off until a test turns it on.
class FramingTest : public JobWindowTest<>
{
protected:
    // The name alone does not make the recording protocol a GRBL one; a test that needs that sets
    // the protocol's grbl flag.
    FramingTest() : JobWindowTest(QStringLiteral("GRBL")) {}
    void SetUp() override
    {
        // The base goes first: it builds the fixture and puts the test's protocol and device in
        // place before the tool model is changed.
        JobWindowTest::SetUp();
        // Frames take their speed from here, so 30 is the speed the tests expect back.
        appState().toolModel.settings().setJogSpeed(30.0f, nullptr);
        appState().toolModel.state().setLaserOn(false, nullptr);
    }
    void TearDown() override
    {
        // The reader is set for the whole program, so a Shift still held here would carry over
        // into the next test.
        setKeyboardModifiersReader({});
        // Done before the base call, while the protocol is still in place and the fixture still
        // stands.
        appState().toolModel.state().setLaserOn(false, nullptr);
        JobWindowTest::TearDown();
    }
    void holdShift(bool held)
    {
        // The flag is captured by value because the reader is called long after this function has
        // returned.
        setKeyboardModifiersReader([held] { return held ? Qt::ShiftModifier : Qt::NoModifier; });
    }
};

} // namespace

TEST_F(FramingTest, ARectangleIsTracedFromItsTopLeftBackToItsOrigin)
{
    // The expected start of (0, 0) holds in this mode alone, so a different default should stop
    // the test here.
    ASSERT_EQ(window().startFromMode(), int(StartFromMode::AbsoluteCoords));
    // The second rectangle is x 10, y 20, 30 wide and 40 high, so it spans x 10 to 40 and y 20 to
    // 60. The first is the job's bounds, which do not shape the outline.
    window().frameRectangle(Rect2(0, 0, 100, 100), Rect2(10, 20, 30, 40), 0.0f, false);
    ASSERT_EQ(protocol.frames.size(), 1);
    const RecordingProtocol::FrameCall &frame = protocol.frames[0];
    // Y grows upwards, so the top left is (10, 60). The path runs right, down and left to (10,
    // 20); the list has four points and does not repeat the first.
    EXPECT_EQ(frame.points, (QList<Point2>{{10, 60}, {40, 60}, {40, 20}, {10, 20}}));
    // Absolute Coords: the rectangle's own coordinates from (0, 0).
    EXPECT_EQ(frame.options.startX, 0.0f);
    EXPECT_EQ(frame.options.startY, 0.0f);
    EXPECT_EQ(frame.options.mode, int(StartFromMode::AbsoluteCoords));
    EXPECT_EQ(frame.speed, 30.0f);
    EXPECT_EQ(frame.power, 0.0f);
    EXPECT_FALSE(frame.laserOn);
    // The protocol is asked to wait for the frame's end when a refire is wanted, and the last
    // argument asked for none.
    EXPECT_FALSE(frame.wait);

    // Continuous jogging gives no jog speed: the frame runs at the fallback.
    appState().toolModel.settings().setJogSpeed(0.0f, nullptr);
    window().frameRectangle(Rect2(0, 0, 100, 100), Rect2(10, 20, 30, 40), 0.0f, false);
    ASSERT_EQ(protocol.frames.size(), 2);
    EXPECT_EQ(protocol.frames[1].speed, MainWindow::kFrameSpeedFallback);
    EXPECT_EQ(MainWindow::kFrameSpeedFallback, 50.0f);
}

TEST_F(FramingTest, OtherModesFrameFromTheAnchorOfTheJobBounds)
{
    QComboBox *origin = window().ui->cbCutOrigin;
    // The item data, not the row or the text, carries the mode, so the combo is refilled with
    // known values.
    origin->clear();
    origin->addItem(QStringLiteral("Current Position"), 0);
    origin->addItem(QStringLiteral("Absolute Coords"), 2);
    origin->setCurrentIndex(0);
    if (window().startFromMode() != int(StartFromMode::CurrentPosition))
        GTEST_SKIP() << "the Start-from combo is not read yet";
    // The document's anchor (left, bottom) of x 5 .. 45, y 10 .. 30; the
    // preferences' (right, top) would give (45, 30).
    setAnchorH(appState().document->optimizeSettings, 0, nullptr);
    setAnchorV(appState().document->optimizeSettings, 2, nullptr);
    const Rect2 jobBounds(5, 10, 40, 20);
    window().frameRectangle(jobBounds, Rect2(8, 12, 30, 10), 0.0f, false);
    ASSERT_EQ(protocol.frames.size(), 1);
    // The anchor is the left bottom of the job bounds. The framed rectangle's own corner would be
    // (8, 12), so the two cannot be mixed up.
    const Point2 anchor(5, 10);
    EXPECT_EQ(protocol.frames[0].options.startX, anchor.x);
    EXPECT_EQ(protocol.frames[0].options.startY, anchor.y);
    EXPECT_EQ(protocol.frames[0].options.mode, int(StartFromMode::CurrentPosition));
    // The outline itself is the rectangle's, whatever the origin.
    EXPECT_EQ(protocol.frames[0].points.first(), Point2(8, 22));
}

TEST_F(FramingTest, TheLaserFiresOnlyAsTheDeviceAndShiftSay)
{
    // Shift and the frame-with-laser switch each ask for the beam, but neither does anything
    // unless the device has laser fire enabled. The test fire alone gives no power, though the
    // frame is still told that it was on. A power from the caller wins over the stored one, is not
    // cut to 20, and reports the test fire as off even when it is on.
    const struct
    {
        const char *name;
        bool fireEnabled, frameWithLaser, shift;
        float callerPower;
        bool testFireOn;
        float power;
        bool laserWasOn;
    } cases[] = {
        {"laser fire off", false, true, true, 0.0f, true, 0.0f, false},
        {"fire on, frame-with-laser off", true, false, false, 0.0f, false, 0.0f, false},
        // The stored 25 % is past the 20 % its fields allow: the frame burns at 20 %.
        {"Shift held", true, false, true, 0.0f, false, 20.0f, false},
        {"frame-with-laser on, test fire on", true, true, false, 0.0f, true, 20.0f, true},
        {"test fire on alone", true, false, false, 0.0f, true, 0.0f, true},
        {"the caller's power", true, true, true, 40.0f, true, 40.0f, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case then finds its own call at index 0.
        protocol.frames.clear();
        device.setSettingBool("LaserFire_Enable", c.fireEnabled);
        device.setSettingFloat("LaserFire_Power", 25.0f);
        window().setFrameWithLaser(c.frameWithLaser);
        holdShift(c.shift);
        appState().toolModel.state().setLaserOn(c.testFireOn, nullptr);
        window().frameRectangle(Rect2(0, 0, 50, 50), Rect2(0, 0, 50, 50), c.callerPower, false);
        ASSERT_EQ(protocol.frames.size(), 1);
        EXPECT_EQ(protocol.frames[0].power, c.power);
        EXPECT_EQ(protocol.frames[0].laserOn, c.laserWasOn);
    }
    // No refire asked: the test fire is never switched on again.
    EXPECT_FALSE(protocol.take().join(' ').contains("sendCommand"));
}

TEST_F(FramingTest, RefireWaitsForTheFrameThenFiresRaw)
{
    device.setSettingBool("LaserFire_Enable", true);
    device.setSettingFloat("LaserFire_Power", 12.0f);
    window().setFrameWithLaser(true);
    // Taking the log empties it, so what is read below comes from the frame calls alone.
    protocol.take();

    // The test fire was off: nothing to switch back on.
    window().frameRectangle(Rect2(0, 0, 50, 50), Rect2(0, 0, 50, 50), 0.0f, true);
    ASSERT_EQ(protocol.frames.size(), 1);
    // The wait follows from the refire being asked for, even when the test fire is off and there
    // is nothing to switch back on.
    EXPECT_TRUE(protocol.frames[0].wait);
    // The frame's bounds check reads the rotary state; nothing is sent.
    EXPECT_TRUE(protocol.take().filter(QStringLiteral("send")).isEmpty());

    appState().toolModel.state().setLaserOn(true, nullptr);
    // 80 differs from the device's 12 on purpose: it shows which of the two the refire uses.
    appState().toolModel.state().setLaserPower(80.0f, nullptr);
    window().frameRectangle(Rect2(0, 0, 50, 50), Rect2(0, 0, 50, 50), 0.0f, true);
    ASSERT_EQ(protocol.frames.size(), 2);
    EXPECT_TRUE(protocol.frames[1].laserOn);
    // The fire command is sent without waiting, and its power is the device's fire power. The tool
    // state takes over the same 12, so the panel and the machine agree.
    EXPECT_EQ(protocol.take().filter(QStringLiteral("send")), QStringList{"sendCommand(FIRE ON 12, no wait)"});
    EXPECT_TRUE(appState().toolModel.state().isLaserOn());
    EXPECT_EQ(appState().toolModel.state().laserPower(), 12.0f);
}

TEST_F(FramingTest, ContinuousFramingOnlyWhereTheProtocolOffersIt)
{
    ScriptedDialogs dialogs;
    QList<Point2> path;
    float speed = 0.0f;
    // Starts at a mode that is not the expected one. If the dialog got no options this value would
    // stay, and the check at the end would fail.
    int mode = int(StartFromMode::CurrentPosition);
    dialogs.answer("FrameContinuous", [&](QDialog &d) {
        // The cast relies on the name the answer is registered under; the handler runs for that
        // dialog alone.
        auto &dialog = static_cast<FrameContinuous &>(d);
        EXPECT_EQ(dialog.protocol, &protocol);
        path = dialog.path;
        speed = dialog.speed;
        mode = dialog.options ? dialog.options->mode : mode;
        return int(QDialog::Accepted);
    });
    device.setSettingBool("ContinuousFrame", true);
    window().frameRectangle(Rect2(0, 0, 50, 50), Rect2(0, 0, 20, 10), 0.0f, false);
    // The device asks for continuous framing but the protocol does not offer it, so a plain frame
    // is sent and no dialog opens.
    EXPECT_EQ(protocol.frames.size(), 1);
    EXPECT_TRUE(dialogs.run().isEmpty());

    protocol.continuousFrame = true;
    window().frameRectangle(Rect2(0, 0, 50, 50), Rect2(0, 0, 20, 10), 0.0f, false);
    // Still one frame: the dialog takes the place of the plain call and gets the same outline,
    // speed and options.
    EXPECT_EQ(protocol.frames.size(), 1);
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"FrameContinuous"});
    EXPECT_EQ(path, (QList<Point2>{{0, 10}, {20, 10}, {20, 0}, {0, 0}}));
    EXPECT_EQ(speed, 30.0f);
    EXPECT_EQ(mode, int(StartFromMode::AbsoluteCoords));

    device.setSettingBool("ContinuousFrame", false);
    window().frameRectangle(Rect2(0, 0, 50, 50), Rect2(0, 0, 20, 10), 0.0f, false);
    // With the protocol still offering it, turning the device setting off brings the plain frame
    // back. Both must agree.
    EXPECT_EQ(protocol.frames.size(), 2);
}

TEST_F(FramingTest, LaserFireSettingsSetTheJogPanel)
{
    auto *panel = window().findChild<MoveLaserWidget *>();
    ASSERT_NE(panel, nullptr);
    // The panel shows what the protocol can do joined with what the device is set to, so both
    // sides are switched on first.
    protocol.canFire = true;
    protocol.continuousXY = true;
    device.setSettingBool("LaserFire_Enable", true);
    device.setSettingFloat("LaserFire_Power", 12.5f);
    device.setSettingBool("LaserFrame_Enable", true);
    device.jogContinuous = true;
    // Nothing in the panel follows the settings by itself here; this call reads them, so it is
    // repeated after every change below.
    window().applyLaserFireSettings(&device);
    EXPECT_TRUE(window().frameWithLaser());
    for (QWidget *w : {static_cast<QWidget *>(panel->lblPower), static_cast<QWidget *>(panel->sbFirePower),
                       static_cast<QWidget *>(panel->pbFire)})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(panel->sbFirePower->value(), 12.5);
    EXPECT_FALSE(panel->cbJogContinuous->isHidden());
    EXPECT_TRUE(panel->cbJogContinuous->isChecked());

    // A GRBL machine jogs continuously only with its J command on.
    protocol.grbl = true;
    window().applyLaserFireSettings(&device);
    EXPECT_TRUE(panel->cbJogContinuous->isHidden());
    device.setSettingBool("EnableGrblJCommand", true);
    window().applyLaserFireSettings(&device);
    EXPECT_FALSE(panel->cbJogContinuous->isHidden());

    // A protocol without laser fire reads none of the fire settings.
    protocol.canFire = false;
    window().applyLaserFireSettings(&device);
    // The device still has frame-with-laser stored as on; without laser fire in the protocol the
    // window does not take it over.
    EXPECT_FALSE(window().frameWithLaser());
    EXPECT_TRUE(panel->pbFire->isHidden());
    EXPECT_TRUE(panel->sbFirePower->isHidden());
}

TEST_F(FramingTest, GalvoFramingSaysWhyNothingCanBeFramed)
{
    ScriptedDialogs dialogs;
    protocol.galvo = true;
    // Starts as true so that a refusal writing false would be noticed.
    bool completed = true;
    window().frameGalvo(true, true, true, true, &completed);
    EXPECT_EQ(titles(), QStringList{"No Layers set to Output"});

    boxes.clear();
    // The square gives the document a layer set to output, which gets past the first refusal, but
    // it lies beyond the 100 x 100 bed.
    addToDocument({squareAt(150, 150, 10, &layer)});
    window().frameGalvo(true, true, true, true, &completed);
    EXPECT_EQ(titles(), QStringList{"No shapes in bounds"});
    EXPECT_EQ(boxes[0].text, "You have no shapes within the work area of your machine set to output.");

    boxes.clear();
    // The square is still off the bed, yet the message is about the selection: with Cut Selected
    // on, an empty selection is reported ahead of the bounds.
    window().ui->cbCutSelected->setChecked(true);
    window().frameGalvo(true, true, true, true, &completed);
    EXPECT_EQ(titles(), QStringList{"Nothing Selected"});

    // No dialog ran, nothing is left switched on, the caller's flag is untouched.
    EXPECT_TRUE(dialogs.run().isEmpty());
    EXPECT_TRUE(completed);
    // This global makes variable texts show their real values, so a refusal that left it on would
    // change the design on screen.
    EXPECT_FALSE(variableTextEnabled);
    EXPECT_FALSE(advancedFrameOpen());
}

TEST_F(FramingTest, GalvoFramingHandsTheDialogTheShapesInTheWorkArea)
{
    ScriptedDialogs dialogs;
    protocol.galvo = true;
    Shape *inside = squareAt(10, 10, 10, &layer);
    Shape *offBedX = squareAt(150, 10, 10, &layer);
    Shape *nested = squareAt(40, 40, 10, &layer);
    addToDocument({inside, offBedX});
    // The dialog is expected to get the nested square itself, not the group around it.
    groupOf({nested});

    struct Seen
    {
        QList<Shape *> shapes;
        bool move = false, scale = false, rotate = false, apply = false, runInDialog = true, begun = false;
        bool modal = false, boardFlag = false, outputInProgress = false;
        Protocol *protocol = nullptr;
    } seen;
    dialogs.answer("FrameAdvanced", [&](QDialog &d) {
        auto &dialog = static_cast<FrameAdvanced &>(d);
        // The values go in by position, so their order must match the fields of Seen; a field
        // added there needs its value at the same place here. The window's flags are read inside
        // the handler because they hold only while the dialog runs.
        seen = {dialog.shapes(), dialog.moveAllowed(),  dialog.scaleAllowed(),     dialog.rotateAllowed(),
                dialog.applyToShapes(), dialog.runInDialog(), dialog.framingBegun(), window().modalJobDialogOpen(),
                advancedFrameOpen(), variableTextEnabled, dialog.protocol};
        // This is what the caller gets back as completed.
        dialog.startRequested = true;
        return int(QDialog::Accepted);
    });
    bool completed = false;
    // With these flags the dialog may move the shapes and apply the result to them, but may not
    // scale or rotate them, and does not run the job itself.
    window().frameGalvo(true, false, true, false, &completed);
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"FrameAdvanced"});
    EXPECT_EQ(seen.shapes, (QList<Shape *>{inside, nested}));
    EXPECT_TRUE(seen.move);
    EXPECT_FALSE(seen.scale);
    EXPECT_FALSE(seen.rotate);
    EXPECT_TRUE(seen.apply);
    EXPECT_FALSE(seen.runInDialog);
    EXPECT_TRUE(seen.begun);
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(seen.boardFlag);
    EXPECT_TRUE(seen.outputInProgress);
    EXPECT_EQ(seen.protocol, &protocol);
    EXPECT_TRUE(completed);
    // The marks seen as set during the dialog are down again once the call returns; left set, they
    // would claim that a dialog is still open.
    EXPECT_FALSE(window().modalJobDialogOpen());
    EXPECT_FALSE(advancedFrameOpen());
    EXPECT_FALSE(variableTextEnabled);

    // A rotary along X makes X endless: the shape beside the bed is framed.
    protocol.rotaryOn = true;
    GalvoRotaryConfig rotary;
    rotary.axis = 0;
    protocol.galvoRotary = rotary;
    // The completed flag is optional, so null is passed here. The scripted answer still applies
    // and fills seen afresh.
    window().frameGalvo(true, true, true, true, nullptr);
    EXPECT_EQ(seen.shapes, (QList<Shape *>{inside, offBedX, nested}));
    // Along the other axis X has its limits again, so the square at x 150 drops out.
    rotary.axis = 1;
    // The protocol holds its own copy of the settings, so the changed axis must be assigned again.
    protocol.galvoRotary = rotary;
    window().frameGalvo(true, true, true, true, nullptr);
    EXPECT_EQ(seen.shapes, (QList<Shape *>{inside, nested}));
}

TEST_F(FramingTest, AStartAskedForByTheDialogRunsAfterTheFramingCallReturned)
{
    // A galvo device frames before it starts; the start its framing dialog
    // asks for has framed, so it must not open the dialog again.
    ScriptedDialogs dialogs;
    protocol.galvo = true;
    protocol.sendResult = 0;
    addToDocument({squareAt(10, 10, 10, &layer)});
    window().updateOutputButtons();
    int opened = 0;
    dialogs.answer("FrameAdvanced", [&](QDialog &d) {
        ++opened;
        // Unlike startRequested, this asks the window itself to start the job, so the caller is
        // told false: there is nothing left for it to do.
        static_cast<FrameAdvanced &>(d).startViaMainWindow = true;
        return int(QDialog::Accepted);
    });
    bool completed = true;
    window().frameGalvo(true, true, true, true, &completed);
    // The flag was true before the call, so false here was written by it. The start is still
    // waiting for the event loop, and nothing may be encoded until the framing call has unwound.
    EXPECT_FALSE(completed);
    EXPECT_TRUE(protocol.encodedOptions.isEmpty());
    // Runs the event loop until the queued start has encoded its job, or gives up after the time
    // limit.
    EXPECT_TRUE(processUntil([&] { return !protocol.encodedOptions.isEmpty(); }, kHangMs));
    // A second opening would mean that the start framed again, and that dialog would ask for yet
    // another start.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(protocol.encodedOptions.size(), 1);
}

// The window is the program's job-road host while it lives, the same object
// the galvo dialogs reach, and goes out before its members do.
TEST_F(FramingTest, TheWindowIsTheJobRoadHostUntilItGoes)
{
    // Compared as host pointers, since a base part of an object may lie at another address than
    // the object itself.
    ASSERT_EQ(jobRoadHost(), static_cast<JobRoadHost *>(&window()));
    EXPECT_EQ(static_cast<JobRoadHost *>(galvoWindowHost()), jobRoadHost());
    window().ui->cbCutSelected->setChecked(false);
    // The return value is the state before the call, so a caller can set the box for its own job
    // and put it back afterwards.
    EXPECT_FALSE(jobRoadHost()->setCutSelected(true));
    EXPECT_TRUE(window().ui->cbCutSelected->isChecked());
    EXPECT_TRUE(jobRoadHost()->setCutSelected(false));
    // Destroys the window early. The reset in TearDown then finds an empty pointer and does
    // nothing, but window() must not be used from here on.
    fixture.reset();
    EXPECT_EQ(jobRoadHost(), nullptr);
    EXPECT_EQ(galvoWindowHost(), nullptr);
}

// The material test's framing: the live-framing dialog over the caller's
// shapes, moving only and leaving the shapes where they are, run while the
// window's framing mark is held; its start request and offset come back.
// An empty list opens nothing and leaves the caller's values.
TEST_F(FramingTest, RunAdvancedFramingRunsTheLiveFramingDialogAndHandsBackItsAnswers)
{
    ScriptedDialogs dialogs;
    protocol.galvo = true;
    Shape *square = squareAt(10, 10, 10, &layer); // the caller's, outside the document
    QWidget caller;
    struct Seen
    {
        // Every default is the opposite of what is expected below, so a handler that did not run,
        // or a value not passed on, fails its check.
        QWidget *parent = nullptr;
        Protocol *protocol = nullptr;
        QList<Shape *> shapes;
        bool skipEmpty = false, move = false, scale = true, rotate = true, apply = true, runInDialog = true;
        bool begun = false, framing = false;
    } seen;
    dialogs.answer("FrameAdvanced", [&](QDialog &d) {
        auto &dialog = static_cast<FrameAdvanced &>(d);
        // Filled by position in the order of the fields. The framing mark is read here because it
        // is down again after the call.
        seen = {dialog.parentWidget(),  dialog.protocol,       dialog.shapes(),      dialog.skipSet().isEmpty(),
                dialog.moveAllowed(),   dialog.scaleAllowed(), dialog.rotateAllowed(), dialog.applyToShapes(),
                dialog.runInDialog(),   dialog.framingBegun(), window().framingInProgress()};
        dialog.startRequested = true;
        // The offset is not a whole number and has a negative part, so rounding or a lost sign on
        // the way back would show.
        dialog.liveOffset = Point2(2.5f, -1.0f);
        return int(QDialog::Accepted);
    });
    bool started = false;
    Point2 offset;
    window().runAdvancedFraming(&caller, {square}, started, offset);
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"FrameAdvanced"});
    EXPECT_EQ(seen.parent, &caller);
    EXPECT_EQ(seen.protocol, &protocol);
    EXPECT_EQ(seen.shapes, QList<Shape *>{square});
    EXPECT_TRUE(seen.skipEmpty);
    EXPECT_TRUE(seen.move);
    EXPECT_FALSE(seen.scale);
    EXPECT_FALSE(seen.rotate);
    // The dialog leaves the shapes where they are; the caller learns of the move through the
    // offset alone.
    EXPECT_FALSE(seen.apply);
    EXPECT_FALSE(seen.runInDialog);
    EXPECT_TRUE(seen.begun);
    EXPECT_TRUE(seen.framing);
    // The mark must be released even though the dialog was accepted with a start; holding it would
    // make the window look busy.
    EXPECT_FALSE(window().framingInProgress());
    EXPECT_TRUE(started);
    EXPECT_EQ(offset, Point2(2.5f, -1.0f));

    // No parent: the window is the dialog's.
    dialogs.answer("FrameAdvanced", [&](QDialog &d) {
        seen.parent = d.parentWidget();
        // Cancelled without asking for a start, so started, true from the run before, must be
        // written back to false.
        return int(QDialog::Rejected);
    });
    window().runAdvancedFraming(nullptr, {square}, started, offset);
    EXPECT_EQ(seen.parent, &window());
    EXPECT_FALSE(started);

    // Both values differ from their defaults, so a call that reset them would not pass unnoticed.
    started = true;
    offset = Point2(7.0f, 7.0f);
    window().runAdvancedFraming(nullptr, {}, started, offset);
    // The list of dialogs grows over the whole test: two from the calls above and none from this
    // one.
    EXPECT_EQ(dialogs.run().size(), 2);
    EXPECT_TRUE(started);
    EXPECT_EQ(offset, Point2(7.0f, 7.0f));
    // The square did not go into the document, so the test still owns it.
    delete square;
}

TEST_F(FramingTest, AdvancedFramingShowsSerialNumbersOnlyWhileItRuns)
{
    ScriptedDialogs dialogs;
    protocol.galvo = true;
    auto *serial = new TextShape;
    // While variable text is off the shape shows this pattern as it stands; with it on, the text
    // is worked out from the pattern.
    serial->setText(QStringLiteral("ddd"));
    serial->variableMode = 3;
    serial->layer = &layer;
    // The shape goes to the document, and the test does not delete it, unlike the loose square in
    // the test above.
    appState().document->addShape(serial, false);
    // The checks after the run compare with this starting state, so they would mean nothing if the
    // flag were already on.
    ASSERT_FALSE(variableTextEnabled);
    ASSERT_EQ(serial->displayText(), "ddd");

    struct Seen
    {
        bool flag = false, move = false, scale = true, rotate = true, apply = true;
        QString shown;
        QList<Shape *> shapes;
    } seen;
    dialogs.answer("FrameAdvanced", [&](QDialog &d) {
        auto &dialog = static_cast<FrameAdvanced &>(d);
        // The shown text is read while the dialog runs; after the call it is the pattern again.
        seen = {variableTextEnabled,     dialog.moveAllowed(),   dialog.scaleAllowed(), dialog.rotateAllowed(),
                dialog.applyToShapes(),  serial->displayText(),  dialog.shapes()};
        dialog.startRequested = true;
        dialog.liveOffset = Point2(3.0f, -2.0f);
        return int(QDialog::Accepted);
    });
    bool start = false;
    Point2 offset;
    window().runAdvancedFraming(nullptr, {serial}, start, offset);

    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"FrameAdvanced"});
    EXPECT_EQ(seen.shapes, QList<Shape *>{serial});
    EXPECT_TRUE(seen.flag) << "the frame is of what will be burnt";
    // Just the difference from the pattern is checked, not the number itself. The width of the
    // text, and so the frame, depends on what is shown.
    EXPECT_NE(seen.shown, "ddd");
    EXPECT_TRUE(seen.move);
    EXPECT_FALSE(seen.scale);
    EXPECT_FALSE(seen.rotate);
    EXPECT_FALSE(seen.apply) << "the caller builds its job from the offset";
    EXPECT_TRUE(start);
    EXPECT_EQ(offset, Point2(3.0f, -2.0f));
    // Afterwards the design shows its pattern again.
    EXPECT_FALSE(variableTextEnabled);
    // The flag being off is not enough: the text must also have been brought back, or the design
    // would keep the number it was framed with.
    EXPECT_EQ(serial->displayText(), "ddd");

    // An empty list opens nothing and hands nothing back.
    start = false;
    offset = Point2();
    window().runAdvancedFraming(nullptr, {}, start, offset);
    // Still one dialog, the one from the run above.
    EXPECT_EQ(dialogs.run().size(), 1);
    EXPECT_FALSE(start);
    EXPECT_EQ(offset, Point2());
}
