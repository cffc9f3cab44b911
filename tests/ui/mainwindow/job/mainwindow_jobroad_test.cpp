// The job road on the recording protocol with the real builder: which calls,
// boxes and files Start, Send, Save and Preview make.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/support/fakeprogressdialogs.h"
#include "tests/support/filesizelimit.h"
#include "tests/ui/mainwindow/actionskit.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/preview/previewdialog.h"
#include "ui/progressdialogs.h"
#include "support/waitfor.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kCurrentPosition = 0;
constexpr int kAbsoluteCoords = 2;

// A window on a 100 x 100 bed with the recording protocol, a device the
// test configures, an output layer, and every box recorded and answered
// from a queue (then with the box's default).
class JobRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture = std::make_unique<ActionsFixture>();
        appState().workspace.setBedSize(Point2(100.0f, 100.0f));
        appState().protocol = &protocol;
        appState().device = &device;
        savedName = appState().lastControllerFileName;
        setAlertHandler([this](const AlertBoxRequest &box) {
            boxes.append(box);
            if (!answers.isEmpty())
                return answers.takeFirst();
            return box.defaultIndex < 0 ? 0 : box.defaultIndex;
        });
    }
    void TearDown() override
    {
        // A Shift+click leaves the application's modifiers at Shift until
        // the next input event; let it go so later tests start unshifted.
        QTest::keyRelease(&window(), Qt::Key_Shift);
        setAlertHandler(nullptr);
        setFileDialogHandler(nullptr);
        MainWindow::setMachineFileWriter({});
        appState().lastControllerFileName = savedName;
        appState().protocol = nullptr;
        appState().device = nullptr;
        fixture.reset();
    }
    MainWindow &window() { return fixture->window; }
    AppPrefs &prefs() { return *appState().prefs; }
    QStringList titles() const
    {
        QStringList out;
        for (const AlertBoxRequest &b : boxes)
            out << b.title;
        return out;
    }
    // Every top-level shape of the document, in order.
    QList<Shape *> documentShapes()
    {
        QList<Shape *> out;
        for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s))
            out << s;
        return out;
    }
    Rect2 allBounds()
    {
        Rect2 b;
        bool out = false;
        window().checkOutputBounds(b, true, false, out);
        return b;
    }

    CutSetting layer;
    RecordingProtocol protocol{QStringLiteral("GRBL")};
    LaserDevice device;
    std::unique_ptr<ActionsFixture> fixture;
    QList<AlertBoxRequest> boxes;
    QList<int> answers;
    QByteArray savedName;
};

} // namespace

TEST_F(JobRoadTest, StartEncodesOnceAndRunsExactlyTheEncodedBytesWithTheFilledOptions)
{
    protocol.sendResult = 0;
    protocol.streamed = true;
    addToDocument({squareAt(10, 10, 20, &layer)});
    window().updateOutputButtons();
    device.setSettingFloat("rotaryDiameter", 80.0f);
    device.setSettingBool("rotaryMode", false);

    window().ui->pbStart->click();

    ASSERT_EQ(protocol.encodedOptions.size(), 1);
    ASSERT_EQ(protocol.sent.size(), 1);
    EXPECT_EQ(protocol.sent[0].data, protocol.encoded);
    EXPECT_FALSE(protocol.sent[0].flag);
    EXPECT_FALSE(protocol.sent[0].last);
    EXPECT_FALSE(protocol.encodedToFile[0]);
    // A streamed protocol gets the simulator's estimate before the run.
    ASSERT_EQ(protocol.timeEstimates.size(), 1);
    EXPECT_GT(protocol.timeEstimates[0], 0.0f);
    const JobOptions &o = protocol.encodedOptions[0];
    EXPECT_EQ(o.startFromMode, StartFromMode::AbsoluteCoords);
    EXPECT_EQ(o.rotaryMode, 0);
    EXPECT_EQ(o.rotaryAxis, 1);
    EXPECT_EQ(o.rotarySteps, 360.0f);
    EXPECT_EQ(o.rotaryDiameter, 80.0f);
    EXPECT_TRUE(boxes.isEmpty()) << titles().join(", ").toStdString();
    EXPECT_FALSE(window().isGenerating());
}

// Absolute Coords places the job at the bed's origin; the other modes start
// the job's anchor at the head or the user origin: the document's anchor
// (left, bottom: the square's (10, 20)), not the preferences' (right, top).
TEST_F(JobRoadTest, TheJobOriginIsTheBedsInAbsoluteCoordsAndTheAnchorOtherwise)
{
    protocol.uploadResult = 0;
    protocol.head = ToolPosition(50.0f, 50.0f, 0.0f);
    addToDocument({squareAt(10, 20, 20, &layer)});
    setAnchorH(appState().document->optimizeSettings, 0, nullptr);
    setAnchorV(appState().document->optimizeSettings, 2, nullptr);
    ASSERT_EQ(prefs().anchorPoint(allBounds()), Point2(30, 40));
    QList<Shape *> shapes = documentShapes();
    const Rect2 bounds = allBounds();
    const Point2 anchor(10, 20);
    window().sendJob(shapes, bounds, MainWindow::JobSend, kAbsoluteCoords, nullptr, nullptr);
    window().sendJob(shapes, bounds, MainWindow::JobSend, kCurrentPosition, nullptr, nullptr);
    ASSERT_EQ(protocol.encodedOptions.size(), 2);
    EXPECT_EQ(protocol.encodedOptions[0].originX, 0.0f);
    EXPECT_EQ(protocol.encodedOptions[0].originY, 0.0f);
    EXPECT_EQ(protocol.encodedOptions[1].originX, anchor.x);
    EXPECT_EQ(protocol.encodedOptions[1].originY, anchor.y);
}

TEST_F(JobRoadTest, NoProtocolOrNoChecklistConfirmationOutputsNothing)
{
    addToDocument({squareAt(10, 10, 20, &layer)});
    device.setSettingBool("Checklist", true);
    device.checklist = QStringLiteral("Lid closed?");
    answers = {1}; // No
    window().startJob();
    EXPECT_EQ(titles(), QStringList{"Confirm Start"});
    EXPECT_EQ(boxes[0].defaultIndex, 1);
    EXPECT_TRUE(protocol.encodedOptions.isEmpty());

    boxes.clear();
    appState().protocol = nullptr;
    window().outputJob(MainWindow::JobSend, nullptr);
    EXPECT_EQ(titles(), QStringList{"No device selected"});
}

// What Send hands each family: the data, from-file false, and the upload
// flag (run after storing) for Shift+Send and for every "Faelite Pro" Send.
TEST_F(JobRoadTest, SendFlagsByFamilyAndShift)
{
    struct Case
    {
        const char *family;
        bool shift;
        bool runAfter;
    };
    const Case cases[] = {
        {"Ruida", false, false},  {"Ruida", true, true},   {"Faelite Pro", false, true},
        {"Faelite Pro", true, true}, {"Tessaly", false, false}, {"Tessaly", true, true},
    };
    addToDocument({squareAt(10, 10, 20, &layer)});
    window().updateOutputButtons();
    window().show();
    for (const Case &c : cases) {
        RecordingProtocol family{QString::fromLatin1(c.family)};
        family.uploadResult = 0;
        appState().protocol = &family;
        window().ui->pbSendFile->show();
        QTest::mouseClick(window().ui->pbSendFile, Qt::LeftButton, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(family.uploaded.size(), 1) << c.family;
        EXPECT_EQ(family.uploaded[0].data, family.encoded);
        EXPECT_FALSE(family.uploaded[0].flag) << c.family;
        EXPECT_EQ(family.uploaded[0].last, c.runAfter) << c.family << " shift " << c.shift;
        EXPECT_TRUE(family.sent.isEmpty());
    }
    appState().protocol = &protocol;
}

TEST_F(JobRoadTest, SendAdvancesTheJobNameOnlyWithAutoIncrementAndAFailedTransferSaysSo)
{
    addToDocument({squareAt(10, 10, 20, &layer)});
    appState().lastControllerFileName = "Job07";
    device.setSettingBool("AutoIncrementFilename", true);
    protocol.uploadResult = 2;
    window().outputJob(MainWindow::JobSend, nullptr);
    EXPECT_EQ(appState().lastControllerFileName, QByteArray("Job08"));
    EXPECT_EQ(titles(), QStringList{"Transfer failed"});

    device.setSettingBool("AutoIncrementFilename", false);
    protocol.uploadResult = 0;
    boxes.clear();
    window().outputJob(MainWindow::JobSend, nullptr);
    EXPECT_EQ(appState().lastControllerFileName, QByteArray("Job08"));
    EXPECT_TRUE(boxes.isEmpty());
}

// The DSP controllers check a job's bounds themselves; every other protocol
// gets the window's check after the build.
TEST_F(JobRoadTest, PostBuildBoundsCheckRunsOnlyForControllersThatDoNotCheckThemselves)
{
    EXPECT_TRUE(Protocol_Ruida().supportsBoundsCheck());
    EXPECT_FALSE(Protocol_GRBL().supportsBoundsCheck());
    prefs().discardOutOfBoundsShapes = false;
    addToDocument({squareAt(90, 10, 20, &layer)}); // crosses the right edge
    struct Case
    {
        const char *family;
        bool checksItself;
        QStringList boxes;
        int runs;
    };
    const Case cases[] = {
        {"Ruida", true, {}, 1},
        {"GRBL", false, {"Cut out of bounds"}, 0}, // No is the default
    };
    for (const Case &c : cases) {
        RecordingProtocol family{QString::fromLatin1(c.family)};
        family.controllerChecksBounds = c.checksItself;
        family.sendResult = 0;
        appState().protocol = &family;
        boxes.clear();
        window().outputJob(MainWindow::JobStart, nullptr);
        EXPECT_EQ(titles(), c.boxes) << c.family;
        EXPECT_EQ(family.sent.size(), c.runs) << c.family;
        if (!c.boxes.isEmpty()) {
            EXPECT_EQ(boxes[0].text, QString("Cut might be out of bounds - Continue anyway?"));
        }
    }
    appState().protocol = &protocol;
}

TEST_F(JobRoadTest, BoundsCheckDueByModeAndAskedWhenThePositionCannotBeRead)
{
    protocol.sendResult = 0;
    protocol.uploadResult = 0;
    protocol.fileExtensions = {"nc"};
    prefs().discardOutOfBoundsShapes = false;
    addToDocument({squareAt(10, 10, 20, &layer)});
    QList<Shape *> shapes = documentShapes();
    const Rect2 bounds = allBounds();
    // Current Position without a position answer: asked, No stops.
    answers = {1};
    window().sendJob(shapes, bounds, MainWindow::JobStart, kCurrentPosition, nullptr, nullptr);
    EXPECT_EQ(titles(), QStringList{"Bounds not checked"});
    EXPECT_EQ(boxes[0].defaultIndex, 1);
    EXPECT_TRUE(protocol.sent.isEmpty());
    // Yes goes on.
    boxes.clear();
    answers = {0};
    window().sendJob(shapes, bounds, MainWindow::JobStart, kCurrentPosition, nullptr, nullptr);
    EXPECT_EQ(protocol.sent.size(), 1);
    // Send never checks; with the head known, Start places the job there.
    boxes.clear();
    window().sendJob(shapes, bounds, MainWindow::JobSend, kCurrentPosition, nullptr, nullptr);
    EXPECT_TRUE(boxes.isEmpty());
    protocol.head = ToolPosition(95.0f, 5.0f, 0.0f);
    window().sendJob(shapes, bounds, MainWindow::JobStart, kCurrentPosition, nullptr, nullptr);
    EXPECT_EQ(titles(), QStringList{"Cut out of bounds"});
}

TEST_F(JobRoadTest, DiscardingDropsOutsideShapesAndSplitsGroupsOnlyInAbsoluteCoords)
{
    PathShape *inside = squareAt(10, 10, 10, &layer);
    PathShape *onEdge = squareAt(90, 90, 10, &layer); // touches the corner: inside
    PathShape *crossing = squareAt(95, 10, 10, &layer);
    PathShape *far = squareAt(200, 200, 10, &layer);
    PathShape *childIn = squareAt(40, 40, 10, &layer);
    PathShape *childOut = squareAt(95, 40, 10, &layer);
    addToDocument({inside, onEdge, crossing, far});
    GroupShape *group = groupOf({childIn, childOut});
    const Rect2 bounds = allBounds();

    // Another Start-from mode: nothing dropped, nothing asked.
    QList<Shape *> shapes = documentShapes();
    CutPlan keep;
    window().sendJob(shapes, bounds, MainWindow::JobBuildOnly, kCurrentPosition, &keep, nullptr);
    EXPECT_EQ(shapes.size(), 5);
    EXPECT_FALSE(titles().contains("Shapes crossing machine bounds"));

    boxes.clear();
    shapes = documentShapes();
    CutPlan plan;
    window().sendJob(shapes, bounds, MainWindow::JobBuildOnly, kAbsoluteCoords, &plan, nullptr);
    // The group gives way to its inside child, after the other shapes.
    EXPECT_EQ(shapes, (QList<Shape *>{inside, onEdge, childIn}));
    EXPECT_EQ(titles().value(0), QString("Shapes crossing machine bounds"));
    EXPECT_EQ(boxes[0].defaultIndex, 0);
    (void)group;

    // Nothing inside: the warning, and no build.
    boxes.clear();
    QList<Shape *> outside{far};
    CutPlan none;
    window().sendJob(outside, bounds, MainWindow::JobBuildOnly, kAbsoluteCoords, &none, nullptr);
    EXPECT_EQ(titles(), QStringList{"No shapes in bounds"});
    EXPECT_TRUE(none.items.isEmpty());
}

TEST_F(JobRoadTest, OptionBitsFollowThePreferencesAndPreviewAddsItsOwn)
{
    addToDocument({squareAt(10, 10, 20, &layer)});
    QList<Shape *> shapes = documentShapes();
    const Rect2 bounds = allBounds();
    prefs().optimizeCuts = false;
    CutPlan plan;
    plan.options = CutPlanOption::OptimizeOrder | CutPlanOption::InnerToOuter | CutPlanOption::AllowReverse;
    window().sendJob(shapes, bounds, MainWindow::JobBuildOnly, kAbsoluteCoords, &plan, nullptr);
    EXPECT_FALSE(plan.hasOption(CutPlanOption::OptimizeOrder));
    EXPECT_TRUE(plan.hasOption(CutPlanOption::InnerToOuter));
    EXPECT_TRUE(plan.hasOption(CutPlanOption::AllowReverse));
    EXPECT_EQ(plan.anchor, prefs().anchorPoint(bounds));
    EXPECT_EQ(plan.jobBounds, bounds);

    // The preview gets the plan with bit 1024 and never asks for Z.
    device.setSettingBool("EnableZ", true);
    protocol.take();
    ScriptedDialogs dialogs;
    uint32_t seen = 0;
    dialogs.answer("PreviewDialog", [&](QDialog &d) {
        seen = static_cast<PreviewDialog &>(d).plan()->options;
        EXPECT_TRUE(window().isGenerating());
        return int(QDialog::Rejected);
    });
    window().outputJob(MainWindow::JobPreview, nullptr);
    EXPECT_TRUE(seen & CutPlanOption::ForPreview);
    EXPECT_FALSE(protocol.take().contains("position()"));
    EXPECT_TRUE(protocol.encodedOptions.isEmpty());
    EXPECT_FALSE(window().isGenerating());
}

TEST_F(JobRoadTest, PreviewFromHereReRunsWithTheResumePointAndLeavesNoOverride)
{
    protocol.uploadResult = 0;
    addToDocument({squareAt(10, 10, 20, &layer)});
    ScriptedDialogs dialogs;
    // Chosen while the preview plays: the dialog and its timers are gone
    // before the road clears the plan and runs the job again.
    std::array<int32_t, 3> chosen{-1, -1, -1};
    dialogs.answer("PreviewDialog", [&](QDialog &d) {
        auto &preview = static_cast<PreviewDialog &>(d);
        preview.hsProgress->setValue(preview.hsProgress->maximum() / 2);
        preview.pbPlay->click();
        EXPECT_TRUE(preview.isPlaying());
        preview.actionSendFromHere->trigger();
        EXPECT_EQ(preview.result(), int(QDialog::Accepted));
        chosen = preview.resumePoint();
        return preview.result();
    });
    window().outputJob(MainWindow::JobPreview, nullptr);
    ASSERT_EQ(protocol.uploaded.size(), 1);
    ASSERT_EQ(protocol.encodedOptions.size(), 1);
    const JobOptions &o = protocol.encodedOptions[0];
    EXPECT_TRUE(o.startFromHere);
    // One square: item 0, its only pass, one of its four sides.
    EXPECT_EQ(o.resumeItem, 0);
    EXPECT_EQ(o.resumePass, 0);
    EXPECT_EQ(o.resumeItem, chosen[0]);
    EXPECT_EQ(o.resumePass, chosen[1]);
    EXPECT_EQ(o.resumePrimitive, chosen[2]);

    window().outputJob(MainWindow::JobSend, nullptr);
    ASSERT_EQ(protocol.encodedOptions.size(), 2);
    EXPECT_FALSE(protocol.encodedOptions[1].startFromHere);
}

TEST_F(JobRoadTest, ZStartFromTheQueryTheHeightsAndTheOffset)
{
    protocol.sendResult = 0;
    addToDocument({squareAt(10, 10, 20, &layer)});
    QList<Shape *> shapes = documentShapes();
    const Rect2 bounds = allBounds();
    device.setSettingBool("EnableZ", true);
    device.setSettingBool("RelativeZOnly", true);
    device.setSettingFloat("CalibrationZOffset", 1.5f);
    // The query fails: asked (Yes the default), and the offset alone.
    window().sendJob(shapes, bounds, MainWindow::JobStart, kAbsoluteCoords, nullptr, nullptr);
    EXPECT_EQ(titles(), QStringList{"Could not connect to laser"});
    EXPECT_EQ(boxes[0].defaultIndex, 0);
    ASSERT_EQ(protocol.encodedOptions.size(), 1);
    EXPECT_FLOAT_EQ(protocol.encodedOptions[0].startZ, 1.5f);
    // A position without Z is no answer either.
    boxes.clear();
    protocol.head = ToolPosition(1.0f, 2.0f);
    window().sendJob(shapes, bounds, MainWindow::JobStart, kAbsoluteCoords, nullptr, nullptr);
    EXPECT_EQ(titles(), QStringList{"Could not connect to laser"});
    // The reported Z plus the offset.
    boxes.clear();
    protocol.head = ToolPosition(1.0f, 2.0f, 4.0f);
    window().sendJob(shapes, bounds, MainWindow::JobStart, kAbsoluteCoords, nullptr, nullptr);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FLOAT_EQ(protocol.encodedOptions.last().startZ, 5.5f);
}

TEST_F(JobRoadTest, GWeikeCloudNearZeroThicknessIsQuestioned)
{
    RecordingProtocol ruida{QStringLiteral("Ruida")};
    ruida.modelNumber = 14;
    ruida.controllerChecksBounds = true;
    appState().protocol = &ruida;
    addToDocument({squareAt(10, 10, 20, &layer)});
    answers = {1};
    window().outputJob(MainWindow::JobSend, nullptr);
    EXPECT_EQ(titles(), QStringList{"Material Thickness set near zero"});
    EXPECT_TRUE(ruida.encodedOptions.isEmpty());
    appState().protocol = &protocol;
}

TEST_F(JobRoadTest, FeederFromTheDeviceOrTheProjectAndOffWithoutDistance)
{
    protocol.feeder = true;
    device.setSettingBool("Feeder_Enable", true);
    device.setSettingInt("Feeder_DistanceType", 0);
    device.setSettingFloat("Feeder_DistanceAdjust", 2.0f);
    device.setSettingInt("Feeder_RepeatCount", 4);
    const Rect2 bounds(0, 0, 30, 40);
    JobOptions o = jobroad::freshJobOptions();
    window().jobOptionsFromDevice(o, Point2(1, 2), 0.5f, bounds);
    EXPECT_TRUE(o.feederEnabled);
    EXPECT_FLOAT_EQ(o.feedDistance, 42.0f);
    EXPECT_EQ(o.feedRepeatCount, 4);
    EXPECT_EQ(o.originX, 1.0f);
    EXPECT_EQ(o.startZ, 0.5f);

    // The project's own record, with the device's adjustment.
    FeederSettings &own = appState().document->feederSettings;
    own.enable = true;
    own.distanceType = 2;
    own.manualDistance = 10.0f;
    own.repeatCount = 2;
    own.feedDelay = true;
    o = jobroad::freshJobOptions();
    window().jobOptionsFromDevice(o, Point2(), 0.0f, bounds);
    EXPECT_FLOAT_EQ(o.feedDistance, 12.0f);
    EXPECT_EQ(o.feedRepeatCount, 2);
    EXPECT_EQ(o.feedDelay, 1.0f);

    // Nothing to advance: the feeder goes off.
    own.manualDistance = -2.0f;
    o = jobroad::freshJobOptions();
    window().jobOptionsFromDevice(o, Point2(), 0.0f, bounds);
    EXPECT_FALSE(o.feederEnabled);
    EXPECT_EQ(o.feedDistance, 0.0f);
    EXPECT_EQ(o.feedRepeatCount, 0);
    own = FeederSettings{};
}

TEST_F(JobRoadTest, SaveWritesTheEncodedBytesUnderTheCompletedNameAndRemembersTheFolder)
{
    QTemporaryDir dir;
    protocol.fileType = QStringLiteral("GCode");
    protocol.fileExtensions = {"gc", "nc"};
    protocol.encoded = QByteArray(600 * 1024, 'g');
    device.setSettingString("LastExportExt", "nc");
    addToDocument({squareAt(10, 10, 20, &layer)});
    FileDialogRequest asked;
    setFileDialogHandler([&](const FileDialogRequest &r, int &) {
        asked = r;
        return QStringList{dir.filePath("plate")};
    });
    FakeProgressDialogs progress;
    window().outputJob(MainWindow::JobSave, nullptr);

    EXPECT_EQ(asked.caption, QString("Save GCode"));
    EXPECT_EQ(asked.filters, QStringList{"GCode (*.nc *.gc)"});
    EXPECT_EQ(asked.mode, int(FileDialogSaveFile));
    ASSERT_EQ(protocol.encodedToFile.size(), 1);
    EXPECT_TRUE(protocol.encodedToFile[0]);
    QFile file(dir.filePath("plate.nc"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), protocol.encoded);
    QString folder;
    ASSERT_TRUE(device.getSettingString("LastMachineFilePath", folder));
    EXPECT_EQ(folder, dir.path());
    // The builder's own dialogs come first; the file's is the last.
    ASSERT_FALSE(progress.dialogs.empty());
    const FakeDialogRecord &d = progress.dialogs.back();
    EXPECT_EQ(d.label, "Writing ...");
    EXPECT_EQ(d.maximum, 2);
    EXPECT_EQ(d.minimumWidth, 300);
    EXPECT_EQ(d.minimumDurationMs, 200);
    EXPECT_FALSE(d.cancelButton);
    EXPECT_EQ(d.values, (std::vector<int>{0, 1, 2, 2, 2}));
    EXPECT_TRUE(protocol.sent.isEmpty() && protocol.uploaded.isEmpty());
}

TEST_F(JobRoadTest, AFailingMachineFileWriteKeepsTheOldFileAndSaysSaveFailed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plate.nc");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    protocol.fileType = QStringLiteral("GCode");
    protocol.fileExtensions = {"nc"};
    protocol.encoded = QByteArray(700 * 1024, 'g');
    addToDocument({squareAt(10, 10, 20, &layer)});
    setFileDialogHandler([&](const FileDialogRequest &, int &) { return QStringList{path}; });
    int chunk = 0;
    MainWindow::setMachineFileWriter([&](QIODevice &f, const char *data, qint64 size) -> qint64 {
        return ++chunk == 2 ? -1 : f.write(data, size);
    });
    window().outputJob(MainWindow::JobSave, nullptr);
    EXPECT_EQ(titles(), QStringList{"Save failed"});
    EXPECT_EQ(boxes[0].text, QString("Vantor was unable to write to '%1'").arg(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    EXPECT_FALSE(window().isGenerating());
}

// Save on the Laser dock with too little room: a job under the file's own
// buffer and one whose last chunk is, each one byte short and with a few
// hundred bytes left. The box says why; the old file stays whole.
TEST_F(JobRoadTest, AMachineFileWithTooLittleRoomSaysWhyAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plate.nc");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old job");
    }
    protocol.fileType = QStringLiteral("GCode");
    protocol.fileExtensions = {"nc"};
    addToDocument({squareAt(10, 10, 20, &layer)});
    setFileDialogHandler([&](const FileDialogRequest &, int &) { return QStringList{path}; });
    FakeProgressDialogs progress;
    window().updateOutputButtons();
    ASSERT_TRUE(window().ui->pbSaveToUFile->isEnabled());
    for (const qint64 size : {qint64(10 * 1024), 2 * jobroad::kMachineFileChunk + 1000}) {
        for (const qint64 cap : {size - 1, qint64(300)}) {
            SCOPED_TRACE(std::to_string(size) + " bytes under " + std::to_string(cap));
            protocol.encoded = QByteArray(size, 'g');
            boxes.clear();
            {
                FileSizeLimit limit{rlim_t(cap)};
                ASSERT_TRUE(limit.active());
                window().ui->pbSaveToUFile->click();
            }
            EXPECT_EQ(titles(), QStringList{"Save failed"});
            EXPECT_EQ(boxes.value(0).text, QString("Vantor was unable to write to '%1'\n\n%2")
                                               .arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("old job"));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plate.nc"});
            EXPECT_FALSE(window().isGenerating());
        }
    }
}

// Save on the Laser dock, where a folder stands at the chosen name: the
// error box is up with the "Writing ..." window closed for good, so the box
// is the one thing to answer, however long it stays up.
TEST_F(JobRoadTest, AFailedSaveShowsItsErrorWithTheProgressWindowGone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plate.nc");
    ASSERT_TRUE(QDir().mkpath(path)); // root writes anywhere: a folder refuses the file
    protocol.fileType = QStringLiteral("GCode");
    protocol.fileExtensions = {"nc"};
    protocol.encoded = QByteArray(1024, 'g');
    addToDocument({squareAt(10, 10, 20, &layer)});
    setFileDialogHandler([&](const FileDialogRequest &, int &) { return QStringList{path}; });
    installProgressDialogs();
    QStringList shownWithTheBox;
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes.append(box);
        // Longer than the progress window's 200 ms show delay.
        processUntil([] { return false; }, 400);
        for (const QProgressDialog *d : window().findChildren<QProgressDialog *>())
            if (d->isVisible())
                shownWithTheBox << d->labelText();
        return 0;
    });
    window().updateOutputButtons(); // the design changed behind the window's back
    ASSERT_TRUE(window().ui->pbSaveToUFile->isEnabled());
    window().ui->pbSaveToUFile->click();
    setProgressDialogFactory({});

    EXPECT_EQ(titles(), QStringList{"Save failed"});
    // With the system's reason below.
    EXPECT_TRUE(boxes.value(0).text.startsWith(QString("Vantor was unable to write to '%1'\n\n").arg(path)))
        << boxes.value(0).text.toStdString();
    EXPECT_TRUE(shownWithTheBox.isEmpty()) << shownWithTheBox.join(", ").toStdString();
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_FALSE(window().isGenerating());
}

// The process offset moves the whole job on the bed: a design well inside
// it goes out 90 mm to the right, past the edge, and the check says so.
TEST_F(JobRoadTest, TheBoundsCheckLooksAtTheJobWhereTheProcessOffsetPutsIt)
{
    prefs().discardOutOfBoundsShapes = false;
    addToDocument({squareAt(10, 10, 20, &layer)});
    RecordingProtocol family{QStringLiteral("GRBL")};
    family.controllerChecksBounds = false;
    family.sendResult = 0;
    appState().protocol = &family;
    LaserDevice *device = appState().device;
    ASSERT_NE(device, nullptr);
    for (const bool offsetOn : {false, true}) {
        SCOPED_TRACE(offsetOn);
        device->enableProcessOffset = offsetOn;
        device->processOffsetX = 90.0f;
        boxes.clear();
        window().outputJob(MainWindow::JobStart, nullptr);
        EXPECT_EQ(titles(), offsetOn ? QStringList{"Cut out of bounds"} : QStringList{});
    }
    device->enableProcessOffset = false;
    device->processOffsetX = 0.0f;
    appState().protocol = &protocol;
}
