// The Laser dock's job buttons and the laser menu's forms of them, clicked
// as a user clicks them, with the recording protocol behind the window and
// the message boxes answered.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"
#include "fakes/recordingprotocol.h"
#include "geometry/hull/convexhull.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/shapes/textshape.h"
#include "tests/support/waitfor.h"
#include "tests/ui/mainwindow/windowprobes.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/laserfileswidget.h"

#include "ui_laserfileswidget.h"
#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The controller's worker applies a pause or resume a moment after the
// request, as a real protocol's thread does; the frame records its outline.
class JobButtonsProtocol : public RecordingProtocol
{
public:
    using RecordingProtocol::RecordingProtocol;
    ~JobButtonsProtocol() override
    {
        if (worker.joinable())
            worker.join();
    }
    bool isPaused() const override { return pausedNow; }
    bool pause() override { return request("pause", true); }
    bool resume() override { return request("resume", false); }
    bool stop() override
    {
        captionAtStop = window ? window->ui->pbPause->text() : QString();
        return RecordingProtocol::stop();
    }
    bool frame(const QList<Point2> &points, const FrameOptions &, float, float, bool, bool) override
    {
        framed.append(points);
        return frameAnswer;
    }

    std::atomic<bool> pausedNow{false};
    std::atomic<bool> applied{false};
    bool applies = true; // false: the controller never confirms
    bool frameAnswer = true; // false: the controller refuses every frame
    bool takes = true;   // false: the request does not go out at all
    MainWindow *window = nullptr;
    QString captionAtStop;
    QList<QList<Point2>> framed;

private:
    bool request(const char *name, bool to)
    {
        calls << QString::fromLatin1(name) + QStringLiteral("()");
        if (!takes)
            return false;
        if (worker.joinable())
            worker.join();
        applied = false;
        if (applies) {
            worker = std::thread([this, to] {
                pausedNow = to;
                applied = true;
            });
        }
        return true;
    }
    std::thread worker;
};

// The window with the protocol and a device active; both go before the
// window does.
struct JobRig
{
    JobRig()
    {
        protocol.window = &window;
        device.connectionTypeId = 0;
        // The buttons wait for a design; the tests click them with or without.
        for (QPushButton *b : {form.pbStart, form.pbFrame, form.pbOFrame, form.pbSendFile, form.pbSaveToUFile,
                               form.pbRunFile, form.pbPause, form.pbStop})
            b->setEnabled(true);
        appState().protocol = &protocol;
        appState().device = &device;
    }
    ~JobRig()
    {
        appState().protocol = nullptr;
        appState().device = nullptr;
    }
    void dropProtocol() { appState().protocol = nullptr; }

    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    Ui::MainWindow &form = *window.ui;
    JobButtonsProtocol protocol;
    LaserDevice device;
};

// A checklist the Start road asks about: its box shows that the road was
// reached; answered No, nothing else happens.
void giveChecklist(LaserDevice &device)
{
    device.setSettingBool("Checklist", true);
    device.checklist = QStringLiteral("Lid closed, air on");
}

} // namespace

TEST(MainWindowJobButtons, StartChecksPortFrameFirstAndDoorBeforeStarting)
{
    struct Case
    {
        const char *name;
        bool protocol;
        int connectionType;
        const char *portData; // the port combo's current item data
        bool busy, galvo, rotary;
        int requireFrame; // -1 no setting, else its value
        const char *box;  // the one box expected, or none
    };
    const Case cases[] = {
        {"no protocol, TCP device", false, 3, "(Choose)", false, false, false, -1, nullptr},
        {"no protocol, USB device", false, 5, "(Choose)", false, false, false, -1, nullptr},
        {"no protocol, serial on (Choose)", false, 0, "(Choose)", false, false, false, -1,
         "No communication port chosen"},
        {"no protocol, serial on a port", false, 0, "ttyUSB0", false, false, false, -1, nullptr},
        {"busy", true, 0, "ttyUSB0", true, false, false, -1, nullptr},
        // The door is open in the rest: its box shows Start went past framing.
        // Framing a galvo's empty design says so; the others frame it silently.
        {"galvo frames first", true, 0, "ttyUSB0", false, true, false, -1, "No Layers set to Output"},
        {"galvo told not to frame", true, 0, "ttyUSB0", false, true, false, 0, "Cannot start with door open"},
        {"galvo in rotary mode", true, 0, "ttyUSB0", false, true, true, -1, "Cannot start with door open"},
        {"another device told to frame", true, 0, "ttyUSB0", false, false, false, 1, nullptr},
        {"another device", true, 0, "ttyUSB0", false, false, false, -1, "Cannot start with door open"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JobRig rig;
        rig.device.connectionTypeId = c.connectionType;
        // The caption is translated; only the item data counts.
        rig.form.cbSerialPort->addItem(QStringLiteral("(Wählen)"), QString::fromLatin1(c.portData));
        rig.protocol.busy = c.busy;
        rig.protocol.galvo = c.galvo;
        rig.protocol.rotaryOn = c.rotary;
        rig.protocol.doorOpen = true;
        if (c.requireFrame >= 0)
            rig.device.setSettingBool("RequireFrameBeforeStart", c.requireFrame == 1);
        if (!c.protocol)
            rig.dropProtocol();

        AlertRecorder boxes;
        rig.form.pbStart->click();
        if (!c.box) {
            EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join(", ").toStdString();
            continue;
        }
        ASSERT_EQ(boxes.titles, QStringList{c.box});
        if (QString(c.box) == "No communication port chosen") {
            EXPECT_EQ(boxes.texts.first(), "Please choose a communication port to connect to\nin the drop down that "
                                           "says '(Choose)' in the Laser window.");
            EXPECT_EQ(boxes.icons.first(), AlertBoxIcon::Warning);
        } else if (QString(c.box) == "No Layers set to Output") {
            EXPECT_EQ(boxes.texts.first(), "You have no layers in your project set to output.");
            EXPECT_EQ(boxes.icons.first(), AlertBoxIcon::Warning);
        } else {
            EXPECT_EQ(boxes.texts.first(), "Please close door / check the door switch and try again");
            EXPECT_EQ(boxes.icons.first(), AlertBoxIcon::Critical);
        }
    }
}

// Needs the job road's startJob: its checklist question shows it was reached.
TEST(MainWindowJobButtons, StartWithTheDoorClosedGoesToTheJobRoad)
{
    JobRig rig;
    giveChecklist(rig.device);
    rig.form.cbSerialPort->addItem(QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB0"));
    AlertRecorder boxes(1); // No
    rig.form.pbStart->click();
    EXPECT_EQ(boxes.titles, QStringList{"Confirm Start"});
}

TEST(MainWindowJobButtons, WithTheMonitorOffStartPauseAndStopAreIgnored)
{
    JobRig rig;
    rig.protocol.doorOpen = true;
    rig.window.monitorOff = true;
    appState().prefs->ignoreStartIfMonitorOff = true;
    for (QPushButton *button : {rig.form.pbStart, rig.form.pbPause, rig.form.pbStop}) {
        SCOPED_TRACE(button->objectName().toStdString());
        DebugLines log;
        AlertRecorder boxes;
        button->click();
        EXPECT_TRUE(log.has("Ignoring start button - monitor is off"));
        EXPECT_TRUE(boxes.titles.isEmpty());
        EXPECT_TRUE(rig.protocol.take().isEmpty());
    }
    // The rule needs both: a display that is off alone changes nothing.
    appState().prefs->ignoreStartIfMonitorOff = false;
    AlertRecorder boxes;
    rig.form.pbStart->click();
    EXPECT_EQ(boxes.titles, QStringList{"Cannot start with door open"});
}

TEST(MainWindowJobButtons, PauseAndResumeReadTheStateBackBeforeTheCaptionChanges)
{
    JobRig rig;
    QPushButton *pause = rig.form.pbPause;
    {
        DebugLines log;
        pause->click();
        EXPECT_TRUE(log.has("Pause clicked"));
    }
    ASSERT_TRUE(pollUntil([&] { return rig.protocol.applied.load(); }, kHangMs));
    EXPECT_EQ(pause->text(), QStringLiteral("Resume"));
    EXPECT_FALSE(rig.window.pauseShowsPause());

    // Resume clears the message label and reads "Pause" again.
    rig.window.highlitLabel()->setText(QStringLiteral("Paused"));
    rig.form.actionPause_Laser->trigger();
    ASSERT_TRUE(pollUntil([&] { return rig.protocol.applied.load(); }, kHangMs));
    EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
    EXPECT_TRUE(rig.window.pauseShowsPause());
    EXPECT_TRUE(rig.window.highlitLabel()->text().isEmpty());
    EXPECT_EQ(rig.protocol.take(), (QStringList{"pause()", "resume()"}));

    // A controller that never confirms leaves the caption as it was.
    rig.protocol.applies = false;
    pause->click();
    EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
    EXPECT_TRUE(rig.window.pauseShowsPause());

    // A pause or resume that did not go out is said; the caption stays.
    rig.protocol.takes = false;
    {
        AlertRecorder boxes;
        pause->click();
        EXPECT_EQ(boxes.titles, QStringList{"Pause"});
        EXPECT_EQ(boxes.texts, QStringList{"The machine did not take the pause: a running job goes on."});
        EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
    }
    rig.protocol.pausedNow = true;
    {
        AlertRecorder boxes;
        rig.window.highlitLabel()->setText(QStringLiteral("Paused"));
        pause->click();
        EXPECT_EQ(boxes.titles, QStringList{"Resume"});
        EXPECT_EQ(boxes.texts, QStringList{"The machine did not take the resume: the job stays paused."});
    }
    rig.protocol.pausedNow = false;
    rig.protocol.takes = true;

    // Not ready: nothing is asked.
    rig.protocol.take();
    rig.protocol.ready = false;
    pause->click();
    EXPECT_TRUE(rig.protocol.take().isEmpty());
}

TEST(MainWindowJobButtons, AGalvoMarkerDoesNotResumeWithTheDoorOpen)
{
    JobRig rig;
    rig.protocol.galvo = true;
    rig.protocol.pausedNow = true;
    rig.protocol.doorOpen = true;
    AlertRecorder boxes;
    rig.form.pbPause->click();
    EXPECT_EQ(boxes.titles, QStringList{"Cannot resume with door open"});
    EXPECT_EQ(boxes.texts, QStringList{"Please close door / check the door switch and try again"});
    EXPECT_EQ(boxes.icons.first(), AlertBoxIcon::Critical);
    EXPECT_TRUE(rig.protocol.take().isEmpty());
}

// A Stop the machine did not confirm is said at once, and the paused job
// keeps its Resume; a confirmed one gives Pause back.
TEST(MainWindowJobButtons, AStopIsSaidWhenTheMachineDidNotConfirmIt)
{
    JobRig rig;
    rig.form.pbPause->click();
    ASSERT_TRUE(pollUntil([&] { return rig.protocol.applied.load(); }, kHangMs));
    ASSERT_EQ(rig.form.pbPause->text(), QStringLiteral("Resume"));
    rig.protocol.take();

    AlertRecorder boxes;
    rig.protocol.stopTakes = false;
    rig.form.actionStop_Laser->trigger();
    EXPECT_EQ(rig.protocol.take(), QStringList{"stop()"});
    ASSERT_EQ(boxes.titles, QStringList{"Stop not confirmed"});
    EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8("The machine did not confirm Stop — use its own stop button")});
    EXPECT_EQ(boxes.icons.first(), AlertBoxIcon::Critical);
    EXPECT_EQ(rig.form.pbPause->text(), QStringLiteral("Resume"));
    EXPECT_FALSE(rig.window.pauseShowsPause());

    boxes.titles.clear();
    rig.protocol.stopTakes = true;
    rig.form.pbStop->click();
    EXPECT_EQ(rig.protocol.take(), QStringList{"stop()"});
    EXPECT_TRUE(boxes.titles.isEmpty());
    EXPECT_EQ(rig.form.pbPause->text(), QStringLiteral("Pause"));
    EXPECT_TRUE(rig.window.pauseShowsPause());

    // A machine the last poll did not reach still gets the stop, and one
    // that does not take it is said.
    rig.protocol.ready = false;
    rig.form.pbStop->click();
    EXPECT_EQ(rig.protocol.take(), QStringList{"stop()"});
    EXPECT_TRUE(boxes.titles.isEmpty());
    rig.protocol.stopTakes = false;
    rig.form.pbStop->click();
    EXPECT_EQ(rig.protocol.take(), QStringList{"stop()"});
    EXPECT_EQ(boxes.titles, QStringList{"Stop not confirmed"});
}

TEST(MainWindowJobButtons, SendAsksTheChecklistOnlyWhenThereIsOne)
{
    struct Case
    {
        const char *name;
        bool checklistOn;
        const char *text;
        int answer; // 0 Yes, 1 No
        QStringList titles;
    };
    // A machine that is neither ready nor present: its box shows that Send
    // went on past the question.
    const Case cases[] = {
        {"answered No", true, "Lid closed", 1, {"Confirm Start"}},
        {"answered Yes", true, "Lid closed", 0, {"Confirm Start", "No device found"}},
        {"an empty checklist asks nothing", true, "", 0, {"No device found"}},
        {"the checklist switched off", false, "Lid closed", 0, {"No device found"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JobRig rig;
        rig.protocol.ready = false;
        rig.device.setSettingBool("Checklist", c.checklistOn);
        rig.device.checklist = QString::fromLatin1(c.text);
        AlertRecorder boxes(c.answer);
        rig.form.pbSendFile->click();
        EXPECT_EQ(boxes.titles, c.titles);
        if (boxes.titles.first() == "Confirm Start") {
            EXPECT_EQ(boxes.texts.first(), "Lid closed");
            EXPECT_EQ(boxes.icons.first(), AlertBoxIcon::Information);
        }
    }
}

TEST(MainWindowJobButtons, AMachineThatDoesNotAnswerIsReportedByFrameSendAndRun)
{
    struct Case
    {
        QPushButton *Ui::MainWindow::*button;
        AlertBoxIcon icon;
    };
    const Case cases[] = {
        {&Ui::MainWindow::pbFrame, AlertBoxIcon::Critical},
        {&Ui::MainWindow::pbOFrame, AlertBoxIcon::Warning},
        {&Ui::MainWindow::pbSendFile, AlertBoxIcon::Critical},
        {&Ui::MainWindow::pbRunFile, AlertBoxIcon::Critical},
    };
    for (const Case &c : cases) {
        JobRig rig;
        QPushButton *button = rig.form.*c.button;
        SCOPED_TRACE(button->objectName().toStdString());
        addToDocument({squareAt(10, 10)});
        rig.protocol.ready = false; // and no connection: not present either
        AlertRecorder boxes;
        button->click();
        ASSERT_EQ(boxes.titles, QStringList{"No device found"});
        EXPECT_EQ(boxes.texts.first(), "The laser does not appear to be connected to your computer");
        EXPECT_EQ(boxes.icons.first(), c.icon);
    }
}

TEST(MainWindowJobButtons, AMenuFormRunsOnlyWhatItsButtonOffersNow)
{
    struct Case
    {
        QAction *Ui::MainWindow::*action;
        QPushButton *Ui::MainWindow::*button;
        bool hide; // else disabled
        bool runs;
    };
    // The machine does not answer, so every slot that runs shows a box
    // (Start its door box).
    const Case cases[] = {
        {&Ui::MainWindow::actionStartLaser, &Ui::MainWindow::pbStart, true, false},
        {&Ui::MainWindow::actionStartLaser, &Ui::MainWindow::pbStart, false, true},
        {&Ui::MainWindow::actionSend_to_Laser, &Ui::MainWindow::pbSendFile, true, false},
        {&Ui::MainWindow::actionSend_to_Laser, &Ui::MainWindow::pbSendFile, false, false},
        {&Ui::MainWindow::actionFrame_Laser, &Ui::MainWindow::pbFrame, false, false},
        {&Ui::MainWindow::actionRubber_Band_Frame_Laser, &Ui::MainWindow::pbOFrame, true, false},
    };
    for (const Case &c : cases) {
        JobRig rig;
        QAction *action = rig.form.*c.action;
        QPushButton *button = rig.form.*c.button;
        SCOPED_TRACE(action->objectName().toStdString() + (c.hide ? " hidden" : " disabled"));
        addToDocument({squareAt(10, 10)});
        rig.protocol.doorOpen = true;
        rig.protocol.ready = false;
        // Either hidden (and enabled) or shown and disabled.
        button->setHidden(c.hide);
        button->setEnabled(c.hide);
        AlertRecorder boxes;
        action->setEnabled(true);
        action->trigger();
        EXPECT_EQ(!boxes.titles.isEmpty(), c.runs) << boxes.titles.join(", ").toStdString();
        // Offered again, the same action runs.
        button->setHidden(false);
        button->setEnabled(true);
        AlertRecorder again;
        action->trigger();
        EXPECT_FALSE(again.titles.isEmpty());
    }
}

TEST(MainWindowJobButtons, FrameWarnsWhyNothingCanBeFramed)
{
    struct Case
    {
        const char *name;
        bool cutSelected;
        bool selectOutside; // a selection wholly off the bed
        bool layerOff;
        const char *title;
        const char *text;
    };
    const Case cases[] = {
        {"nothing selected", true, false, false, "Nothing Selected",
         "You have 'Cut Selected Graphics' enabled, but have not selected anything."},
        {"the selection off the bed", true, true, false, "Nothing Selected within bounds",
         "You have 'Cut Selected Graphics' enabled, but nothing in your\nselection is within the working area of "
         "the machine."},
        {"everything off the bed", false, true, false, "No Layers set to Output within bounds",
         "None of the shapes in the enabled layers\nare within the working area of the machine."},
        {"no layer outputs", false, false, true, "No Layers set to Output",
         "You have no layers in your project set to output."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutSetting layer;
        layer.doOutput = !c.layerOff;
        JobRig rig;
        appState().prefs->discardOutOfBoundsShapes = true;
        appState().workspace.setBedSize(Point2(100, 100));
        PathShape *shape = c.selectOutside ? squareAt(500, 500, 10, &layer) : squareAt(10, 10, 10, &layer);
        addToDocument({shape});
        if (c.selectOutside && c.cutSelected)
            rig.window.setSelectionAndNotify({shape});
        rig.form.cbCutSelected->setChecked(c.cutSelected);
        AlertRecorder boxes;
        rig.form.pbFrame->click();
        ASSERT_EQ(boxes.titles, QStringList{c.title});
        EXPECT_EQ(boxes.texts.first(), c.text);
        EXPECT_EQ(boxes.icons.first(), AlertBoxIcon::Warning);
        EXPECT_FALSE(variableTextEnabled);
    }
}

TEST(MainWindowJobButtons, FrameOnAnEmptyDocumentShowsNothing)
{
    for (QPushButton *Ui::MainWindow::*button : {&Ui::MainWindow::pbFrame, &Ui::MainWindow::pbOFrame}) {
        JobRig rig;
        AlertRecorder boxes;
        (rig.form.*button)->click();
        EXPECT_TRUE(boxes.titles.isEmpty());
        EXPECT_TRUE(rig.protocol.framed.isEmpty());
    }
}

TEST(MainWindowJobButtons, TheRubberBandTakesShapesByTheirLayersSwitches)
{
    struct Case
    {
        const char *name;
        bool hasLayer, tool, doOutput, frame;
        bool takesPart;
    };
    const Case cases[] = {
        {"no layer", false, false, false, false, true},
        {"output and frame", true, false, true, true, true},
        {"output without frame", true, false, true, false, false},
        {"frame without output", true, false, false, true, false},
        {"tool layer that frames", true, true, false, true, true},
        {"tool layer that does not", true, true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutSetting layer;
        layer.doOutput = c.doOutput;
        layer.frame = c.frame;
        if (c.tool)
            layer.subLayer(0).type = CutType_Tool;
        JobRig rig;
        // Inside a group: only its members count.
        groupOf({squareAt(10, 10, 10, c.hasLayer ? &layer : nullptr)});
        ConvexHull hull;
        QList<Shape *> temporaries;
        AlertRecorder boxes;
        EXPECT_EQ(rig.window.collectRubberBandHull(hull, false, temporaries), c.takesPart);
        EXPECT_EQ(hull.points.isEmpty(), !c.takesPart);
        EXPECT_EQ(boxes.titles, c.takesPart ? QStringList() : QStringList{"No Layers set to Output"});
        if (!c.takesPart) {
            EXPECT_EQ(boxes.texts.first(), "You have no layers in your project set to output.");
        }
        qDeleteAll(temporaries);
    }
}

TEST(MainWindowJobButtons, TheRubberBandClipsToTheBedAndSaysSo)
{
    JobRig rig;
    appState().workspace.bedSize = Point2(100, 100);
    addToDocument({squareAt(95, 10, 10)}); // crosses the right edge
    ConvexHull hull;
    QList<Shape *> temporaries;
    {
        AlertRecorder boxes;
        EXPECT_FALSE(rig.window.collectRubberBandHull(hull, true, temporaries));
        EXPECT_EQ(boxes.texts, QStringList{"You have no layers in your project set to output\nor all shapes are "
                                           "crossing or outside the workspace boundary."});
    }
    // Unclipped the same shape takes part.
    EXPECT_TRUE(rig.window.collectRubberBandHull(hull, false, temporaries));
    qDeleteAll(temporaries);
}

TEST(MainWindowJobButtons, TheRubberBandCountsAnArrayOnceHoweverManyOfItsSourcesAreSelected)
{
    JobRig rig;
    PathShape *a = squareAt(0, 0, 10);
    PathShape *b = squareAt(20, 0, 10);
    addToDocument({a, b});
    arrayOver({a, b});
    rig.form.cbCutSelected->setChecked(true);
    const auto pointsFor = [&](const QList<Shape *> &selected) {
        rig.window.setSelectionAndNotify(selected);
        ConvexHull hull;
        QList<Shape *> temporaries;
        EXPECT_TRUE(rig.window.collectRubberBandHull(hull, false, temporaries));
        qDeleteAll(temporaries);
        return hull.points.size();
    };
    ConvexHull one;
    one.addShape(a, 4.0f * appState().prefs->outputTolerance);
    const qsizetype square = one.points.size();
    ASSERT_GT(square, 0);
    // A second source adds its own outline, not the array's copies again.
    EXPECT_EQ(pointsFor({a, b}) - pointsFor({a}), square);

    rig.window.setSelectionAndNotify({});
    AlertRecorder boxes;
    ConvexHull hull;
    QList<Shape *> temporaries;
    EXPECT_FALSE(rig.window.collectRubberBandHull(hull, false, temporaries));
    EXPECT_EQ(boxes.titles, QStringList{"Nothing Selected"});
}

// A frame the controller refuses is said, on both frame buttons; one it
// takes shows nothing.
TEST(MainWindowJobButtons, ARefusedFrameIsSaid)
{
    CutSetting layer;
    for (const bool refused : {true, false}) {
        for (QPushButton *Ui::MainWindow::*button : {&Ui::MainWindow::pbFrame, &Ui::MainWindow::pbOFrame}) {
            JobRig rig;
            SCOPED_TRACE((rig.form.*button)->objectName().toStdString() + (refused ? " refused" : " taken"));
            appState().workspace.setBedSize(Point2(300, 300));
            addToDocument({squareAt(10, 10, 10, &layer)});
            rig.protocol.frameAnswer = !refused;
            AlertRecorder boxes;
            (rig.form.*button)->click();
            ASSERT_EQ(rig.protocol.framed.size(), 1);
            if (refused) {
                EXPECT_EQ(boxes.titles, QStringList{"Frame not run"});
                EXPECT_EQ(boxes.texts,
                          QStringList{"The laser did not take the frame. It may be busy, paused or not connected."});
            } else {
                EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join(", ").toStdString();
            }
        }
    }
}

// Through the job road's output bounds and frameJob to the protocol's frame.
TEST(MainWindowJobButtons, TheRubberBandFramesTheHullOfTheDesign)
{
    // A shape without a layer has no output bounds, so the design has one.
    CutSetting layer;
    JobRig rig;
    appState().workspace.setBedSize(Point2(300, 300));
    addToDocument({squareAt(10, 10, 10, &layer), squareAt(40, 30, 10, &layer)});
    rig.form.pbOFrame->click();
    ASSERT_EQ(rig.protocol.framed.size(), 1);
    // The hull's corners: two corners of each square are inside it.
    const QList<Point2> &outline = rig.protocol.framed.first();
    EXPECT_GE(outline.size(), 6);
    for (const Point2 &p : outline) {
        EXPECT_GE(p.x, 10.0f - 0.01f);
        EXPECT_LE(p.x, 50.0f + 0.01f);
    }
    EXPECT_FALSE(variableTextEnabled);
}

// The machine-file road's file question is how the run shows; it is
// answered Cancel, and the tool must be off by the time it is asked. The
// File List's Upload, which stores and starts the file, takes the same
// road; over a busy machine neither asks at all.
TEST(MainWindowJobButtons, RunStoredFileTurnsTheToolOffFirst)
{
    JobRig rig;
    auto *files = rig.window.findChild<LaserFilesWidget *>();
    ASSERT_NE(files, nullptr);
    files->setAvailable(true); // as for a controller that keeps files
    const struct
    {
        const char *name;
        QPushButton *button;
    } roads[] = {{"Run File", rig.form.pbRunFile}, {"File List's Upload", files->form()->pbUpload}};
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        rig.protocol.canFire = true;
        appState().toolModel.settings().setToolOn(true, nullptr);
        QList<bool> toolOnWhenAsked;
        setFileDialogHandler([&](const FileDialogRequest &, int &) {
            toolOnWhenAsked << appState().toolModel.settings().toolOn();
            return QStringList();
        });
        road.button->click();
        EXPECT_EQ(toolOnWhenAsked, QList<bool>{false});
        EXPECT_FALSE(appState().toolModel.settings().toolOn());
        EXPECT_TRUE(rig.protocol.take().contains("sendCommand(FIRE OFF, wait)"));

        rig.protocol.busy = true;
        toolOnWhenAsked.clear();
        road.button->click();
        EXPECT_TRUE(toolOnWhenAsked.isEmpty());
        rig.protocol.busy = false;
        setFileDialogHandler(nullptr);
    }
}
