// The material test dialog offscreen, driven through its own controls, with
// the machine's answers from the recording protocol and the window's job road
// from the recording host: which parameters a machine offers, the axis
// choices, the run buttons and what the road is handed, framing, and the
// template editors answered through the dialog factory.

#include "ui/dialogs/testpatterns/materialtest.h"

#include "app/core/appstate.h"
#include "fakes/recordingcanvashost.h"
#include "fakes/recordinggalvoprotocol.h"
#include "fakes/recordingjobroadhost.h"
#include "fakes/recordingprotocol.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/cutsetting_fields.h"
#include "support/boxrange.h"
#include "model/shapes/groupshape.h"
#include "model/undo/undomanager.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui/dialogs/dialogfactory.h"
#include "tests/ui/mainwindow/actionskit.h"
#include "ui_cutsettingedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace {

class MaterialTestDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPrefs = std::exchange(appState().prefs, &prefs);
        savedDocument = std::exchange(appState().document, &document);
        savedUndo = std::exchange(appState().undoManager, &undo);
        savedUnits = appState().uiUnits.mode;
        appState().uiUnits.setMode(0);
        setJobRoadHost(&host);
        for (auto *layer : {&material, &text, &border})
            templates << layer;
        protocol.gcodeDialect = true;
        protocol.fileType = QStringLiteral("GCode");
    }
    void TearDown() override
    {
        dialog.reset();
        setJobRoadHost(nullptr);
        appState().prefs = savedPrefs;
        appState().document = savedDocument;
        appState().undoManager = savedUndo;
        appState().uiUnits.setMode(savedUnits);
        dialogFactory().setScripted(false);
        setAlertHandler({});
    }
    MaterialTest &open(Protocol *p)
    {
        dialog = std::make_unique<MaterialTest>(nullptr, p, templates, &canvas);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }
    static QList<int> ids(const QComboBox *box)
    {
        QList<int> out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemData(i).toInt();
        return out;
    }

    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    ProjectDocument document;
    ProjectDocument *savedDocument = nullptr;
    UndoManager undo;
    UndoManager *savedUndo = nullptr;
    int savedUnits = 0;
    RecordingJobRoadHost host;
    RecordingCanvasHost canvas;
    RecordingProtocol protocol;
    CutSetting material, text, border;
    QList<CutSetting *> templates;
    std::unique_ptr<MaterialTest> dialog;
};

} // namespace

// What each machine offers: Q-Pulse only on a galvo that sets a pulse
// width, Frequency only where the machine sets it, no Power on a UV galvo,
// counts of 11 at most on controllers that are neither galvo nor G-code.
TEST_F(MaterialTestDialog, TheListsFollowTheMachine)
{
    struct Case
    {
        const char *name;
        bool galvo, gcode, frequency, pulse, uv;
        QList<int> ids;
        int maxCount;
        int rows, columns;
    } cases[] = {
        {"G-code laser", false, true, false, false, false, {0, 1, 2, 3}, 40, 0, 1},
        {"G-code laser with frequency", false, true, true, false, false, {0, 1, 2, 3, 4}, 40, 0, 1},
        {"DSP controller", false, false, true, false, false, {0, 1, 2, 3, 4}, 11, 0, 1},
        {"fibre galvo", true, false, true, false, false, {0, 1, 2, 3, 4}, 40, 0, 1},
        {"MOPA galvo", true, false, true, true, false, {0, 1, 2, 3, 4, 5}, 40, 0, 1},
        {"UV galvo", true, false, true, true, true, {0, 2, 3, 4, 5}, 40, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingProtocol p;
        p.galvo = c.galvo;
        p.gcodeDialect = c.gcode;
        p.frequencyOverride = c.frequency;
        p.qPulse = c.pulse;
        p.pulseWidthSource = c.uv;
        MaterialTest &d = open(&p);
        EXPECT_EQ(d.isGalvo(), c.galvo);
        EXPECT_EQ(ids(d.cbYParam), c.ids);
        EXPECT_EQ(ids(d.cbXParam), c.ids);
        EXPECT_EQ(d.sbYCount->maximum(), c.maxCount);
        EXPECT_EQ(d.sbXCount->maximum(), c.maxCount);
        EXPECT_EQ(MaterialTest::paramId(d.cbYParam), c.rows);
        EXPECT_EQ(MaterialTest::paramId(d.cbXParam), c.columns);
        ASSERT_TRUE(d.grid().group) << "built at the first show";
        EXPECT_EQ(d.grid().layers.size(), 10u * 10u + 2u);
        dialog.reset();
    }
}

// The two axes never vary the same thing: choosing the other axis' item
// moves it on by one, or back by one from the last item.
TEST_F(MaterialTestDialog, ChoosingTheOtherAxisItemMovesIt)
{
    MaterialTest &d = open(&protocol);
    ASSERT_EQ(d.cbXParam->count(), 4);
    d.cbYParam->setCurrentIndex(2);
    QTest::keyClick(d.cbXParam, Qt::Key_Down); // Power -> Interval, which the rows show
    EXPECT_EQ(MaterialTest::paramId(d.cbXParam), int(MaterialTestInterval));
    EXPECT_EQ(MaterialTest::paramId(d.cbYParam), int(MaterialTestPasses));
    d.cbXParam->setCurrentIndex(3); // Passes, the last item, shown by the rows
    EXPECT_EQ(MaterialTest::paramId(d.cbYParam), int(MaterialTestInterval));
    // The range boxes take the chosen row: Passes 1..100 from 1 to 10.
    EXPECT_EQ(d.sbXMin->minimum(), 1.0);
    EXPECT_EQ(d.sbXMax->maximum(), 100.0);
    EXPECT_EQ(d.sbXMin->value(), 1.0);
    EXPECT_EQ(d.sbXMax->value(), 10.0);
    EXPECT_EQ(d.sbXMin->suffix(), QString());
}

// Each parameter's minimum and maximum boxes take their row of the layer
// box table, on a laser with a frequency and on a MOPA galvo.
TEST_F(MaterialTestDialog, EveryParameterTakesItsRangeFromTheLayerBoxTable)
{
    for (const bool galvo : {false, true}) {
        SCOPED_TRACE(galvo);
        RecordingProtocol p;
        p.galvo = galvo;
        p.gcodeDialect = !galvo;
        p.frequencyOverride = true;
        p.qPulse = galvo;
        MaterialTest &d = open(&p);
        for (int i = 0; i < d.cbXParam->count(); ++i) {
            d.cbXParam->setCurrentIndex(i);
            const int param = MaterialTest::paramId(d.cbXParam);
            SCOPED_TRACE(param);
            const CutFieldBox *row =
                findCutFieldBox(galvo ? CutEditor_GalvoTest : CutEditor_LaserTest, QString(materialTestFieldKey(param)));
            ASSERT_NE(row, nullptr);
            for (const QDoubleSpinBox *box : {d.sbXMin, d.sbXMax}) {
                const std::optional<BoxRange> range = boxRange(box);
                EXPECT_NEAR(range->low, row->low, range->tolerance);
                EXPECT_NEAR(range->high, row->high, range->tolerance);
            }
        }
        dialog.reset();
    }
}

// In mm/min a speed row reads 60 times its mm/s values while Interval on a
// laser keeps its 0.05 .. 0.15 mm.
TEST_F(MaterialTestDialog, RangesAreShownInTheDisplayUnits)
{
    appState().uiUnits.setMode(1);
    MaterialTest &d = open(&protocol);
    EXPECT_DOUBLE_EQ(d.sbYMin->value(), 600.0);
    EXPECT_DOUBLE_EQ(d.sbYMax->value(), 18000.0);
    d.cbYParam->setCurrentIndex(d.cbYParam->findData(int(MaterialTestInterval)));
    EXPECT_NEAR(d.sbYMin->value(), 0.05, 1e-9);
    EXPECT_NEAR(d.sbYMax->value(), 0.15, 1e-9);
    EXPECT_EQ(d.sbYMin->suffix(), appState().uiUnits.lengthAbbrev);
    EXPECT_EQ(d.sbXMin->suffix(), "%");
}

// Outside Absolute Coords a laser job is placed by the machine: the centre
// boxes say why they are off, and the test stays on their values.
TEST_F(MaterialTestDialog, CentreBoxesNeedAbsoluteCoordsOnALaser)
{
    LaserDevice device;
    device.width = 400.0f;
    device.height = 300.0f;
    protocol.device = &device;
    canvas.startFrom = 0;
    MaterialTest &d = open(&protocol);
    EXPECT_FALSE(d.sbXCenter->isEnabled());
    EXPECT_FALSE(d.lblYCenter->isEnabled());
    EXPECT_EQ(d.sbYCenter->toolTip(), "Origin mode must be 'Absolute Coords' to enable this setting.");
    EXPECT_EQ(d.sbXCenter->value(), 200.0);
    EXPECT_EQ(d.sbYCenter->value(), 150.0);
    const Rect2 b = d.grid().group->bounds();
    EXPECT_NEAR(b.x + b.width / 2, 200.0f, 1e-3f);
    EXPECT_NEAR(b.y + b.height / 2, 150.0f, 1e-3f);
    dialog.reset();

    canvas.startFrom = 2;
    open(&protocol);
    EXPECT_TRUE(dialog->sbXCenter->isEnabled());
    dialog.reset();
    // A galvo centres on half its field width both ways, whatever the mode.
    protocol.galvo = true;
    canvas.startFrom = 0;
    open(&protocol);
    EXPECT_TRUE(dialog->sbXCenter->isEnabled());
    EXPECT_EQ(dialog->sbYCenter->value(), 200.0);
    protocol.device = nullptr;
}

// Save names the machine's file type, Send shows only where named files
// exist, the heights only on the two Faelite types.
TEST_F(MaterialTestDialog, SaveSendAndHeightsFollowTheDevice)
{
    protocol.machineFiles = true;
    protocol.controllerFiles = false;
    MaterialTest &d = open(&protocol);
    EXPECT_EQ(d.pbSave->text(), "Save GCode");
    EXPECT_TRUE(d.pbSave->isVisible());
    EXPECT_FALSE(d.pbSendFile->isVisible());
    EXPECT_FALSE(d.sbSupportHeight->isVisible());
    EXPECT_FALSE(d.lblMaterialHeight->isVisible());
    dialog.reset();

    RecordingProtocol faelite(QStringLiteral("Faelite Pro"));
    faelite.machineFiles = false;
    faelite.controllerFiles = true;
    prefs.setSupportHeight(12.5f);
    document.materialHeight = 3.0f;
    MaterialTest &f = open(&faelite);
    EXPECT_FALSE(f.pbSave->isVisible());
    EXPECT_FALSE(f.pbSave->isEnabled());
    EXPECT_TRUE(f.pbSendFile->isVisible());
    EXPECT_TRUE(f.sbSupportHeight->isVisible());
    EXPECT_DOUBLE_EQ(f.sbSupportHeight->value(), 12.5);
    EXPECT_DOUBLE_EQ(f.sbMaterialHeight->value(), 3.0);
    // A new thickness is one undo step; the same one is none.
    const int steps = undo.undoList.count;
    f.sbMaterialHeight->setValue(4.0);
    EXPECT_FLOAT_EQ(document.materialHeight, 4.0f);
    EXPECT_EQ(undo.undoList.count, steps + 1);
    f.sbSupportHeight->setValue(20.0);
    EXPECT_FLOAT_EQ(prefs.supportHeight(), 20.0f);
}

// Start hands the road the test group alone with its bounds, mode 1, no
// plan and the dialog as parent, with "Cut Selected Graphics", the cut
// optimisation, SimpleMode and the laser position off for the run and back
// afterwards; Preview, Send and Save use modes 4, 2 and 3.
TEST_F(MaterialTestDialog, RunsGoThroughTheJobRoadWithTheWindowOptionsOff)
{
    struct Host : RecordingJobRoadHost
    {
        bool prefsOff = false;
        AppPrefs *prefs = nullptr;
        void runJob(QList<Shape *> &list, const Rect2 &b, int mode, CutPlan *plan, QWidget *parent) override
        {
            prefsOff = !prefs->simpleMode && !prefs->optimizeCuts && !prefs->showLaserPosition;
            RecordingJobRoadHost::runJob(list, b, mode, plan, parent);
        }
    } road;
    road.prefs = &prefs;
    setJobRoadHost(&road);
    road.cutSelected = true;
    road.optimizeCuts = true;
    prefs.simpleMode = prefs.optimizeCuts = prefs.showLaserPosition = true;
    protocol.controllerFiles = true;
    MaterialTest &d = open(&protocol);
    QTest::mouseClick(d.pbStart, Qt::LeftButton);
    ASSERT_EQ(road.shapes.size(), 1);
    EXPECT_EQ(road.shapes[0], d.grid().group.get());
    const Rect2 b = d.grid().group->bounds();
    const QString bounds = QStringLiteral("%1 %2 %3 %4").arg(b.x).arg(b.y).arg(b.width).arg(b.height);
    EXPECT_EQ(road.calls, (QStringList{"setCutSelected(off)", "swapOptimizeCuts(off)",
                                       "runJob(1 shapes, " + bounds + ", 1, null, parent)", "swapOptimizeCuts(on)",
                                       "setCutSelected(on)"}));
    EXPECT_TRUE(road.prefsOff);
    EXPECT_TRUE(road.cutSelected && road.optimizeCuts);
    EXPECT_TRUE(prefs.simpleMode && prefs.optimizeCuts && prefs.showLaserPosition);
    for (auto [button, mode] : {std::pair{d.pbPreview, 4}, {d.pbSendFile, 2}, {d.pbSave, 3}}) {
        road.calls.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(road.calls.size(), 5);
        EXPECT_TRUE(road.calls[2].endsWith(QStringLiteral(", %1, null, parent)").arg(mode))) << road.calls[2].toStdString();
    }
    setJobRoadHost(&host);
}

// The material layer edited through its editor (restricted: no output
// switch, no default buttons) is one undo step and the next Start burns it;
// OK without a change adds none. The border stays a Cut layer.
TEST_F(MaterialTestDialog, EditedTemplatesAreUndoableAndUsedByTheNextRun)
{
    ScriptedDialogs dialogs;
    int passes = 0;
    bool restrictedShown = true;
    dialogs.answer("CutSettingEdit", [&](QDialog &dlg) {
        auto &editor = static_cast<CutSettingEdit &>(dlg);
        restrictedShown = !editor.form->cbOutput->isHidden();
        if (passes)
            editor.form->sbNumPasses->setValue(passes);
        editor.form->buttonBox->button(QDialogButtonBox::Ok)->click();
        return editor.result();
    });
    MaterialTest &d = open(&protocol);
    const int steps = undo.undoList.count;
    QTest::mouseClick(d.pbEditMat, Qt::LeftButton);
    EXPECT_FALSE(restrictedShown) << "the material editor hides the output switch";
    EXPECT_EQ(undo.undoList.count, steps) << "no change, no step";
    passes = 3;
    QTest::mouseClick(d.pbEditMat, Qt::LeftButton);
    EXPECT_EQ(undo.undoList.count, steps + 1);
    EXPECT_EQ(material.subLayer(0).numPasses, 3);
    QTest::mouseClick(d.pbStart, Qt::LeftButton);
    for (const auto &layer : d.grid().layers) {
        if (layer.get() == d.grid().layers[d.grid().layers.size() - 2].get())
            break;
        EXPECT_EQ(layer->subLayer(0).numPasses, 3);
    }
    undo.undo();
    EXPECT_EQ(material.subLayer(0).numPasses, 1);

    passes = 0;
    border.subLayer(0).type = CutType_Fill;
    QTest::mouseClick(d.pbEditBorderMat, Qt::LeftButton);
    EXPECT_TRUE(restrictedShown) << "the border editor is not restricted";
    EXPECT_EQ(border.subLayer(0).type, int(CutType_Line));
}

// On a galvo Frame opens live framing with the test group alone: a moved
// outline moves the centre boxes, a start request starts the test. A laser
// traces the test's bounding rectangle.
TEST_F(MaterialTestDialog, FrameRunsLiveFramingOnAGalvoAndTracesTheBoundsElsewhere)
{
    MaterialTest &laser = open(&protocol);
    QTest::mouseClick(laser.pbFrame, Qt::LeftButton);
    const Rect2 b = laser.grid().group->bounds();
    const QString r = QStringLiteral("%1 %2 %3 %4").arg(b.x).arg(b.y).arg(b.width).arg(b.height);
    EXPECT_EQ(host.calls, (QStringList{"frameRectangle(" + r + ", " + r + ", 0, once)"}));
    dialog.reset();

    protocol.galvo = true;
    host.calls.clear();
    host.offset = {10.0f, -5.0f};
    host.startRequested = true;
    MaterialTest &galvo = open(&protocol);
    const double x = galvo.sbXCenter->value(), y = galvo.sbYCenter->value();
    QTest::mouseClick(galvo.pbFrame, Qt::LeftButton);
    ASSERT_GE(host.calls.size(), 2);
    EXPECT_EQ(host.calls[0], "runAdvancedFraming(parent, 1 shapes)");
    EXPECT_TRUE(host.calls.filter("runJob(").value(0).contains(", 1, null, parent)"));
    EXPECT_EQ(galvo.sbXCenter->value(), x + 10.0);
    EXPECT_EQ(galvo.sbYCenter->value(), y - 5.0);
    const Rect2 moved = galvo.grid().group->bounds();
    EXPECT_NEAR(moved.x + moved.width / 2, float(x + 10.0), 1e-3f);
}

// With no machine the run buttons say so instead of doing nothing; pause
// and stop do nothing.
TEST_F(MaterialTestDialog, WithoutAMachineTheRunButtonsWarn)
{
    QStringList titles;
    setAlertHandler([&](const AlertBoxRequest &r) {
        titles << r.title;
        return 0;
    });
    MaterialTest &d = open(nullptr);
    EXPECT_TRUE(d.isGalvo()) << "the galvo table without a machine";
    for (QPushButton *b : {d.pbPreview, d.pbFrame, d.pbStart, d.pbSendFile, d.pbSave})
        QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseClick(d.pbPause, Qt::LeftButton);
    QTest::mouseClick(d.pbStop, Qt::LeftButton);
    EXPECT_EQ(titles, QStringList(5, "No device selected"));
    EXPECT_TRUE(host.calls.isEmpty());
}

// Pause reads the machine again before it names the button.
TEST_F(MaterialTestDialog, PauseAndResumeFollowTheMachine)
{
    MaterialTest &d = open(&protocol);
    QTest::mouseClick(d.pbPause, Qt::LeftButton);
    EXPECT_EQ(d.pbPause->text(), "Resume");
    QTest::mouseClick(d.pbPause, Qt::LeftButton);
    EXPECT_EQ(d.pbPause->text(), "Pause");
    protocol.pauseTakes = false;
    QTest::mouseClick(d.pbPause, Qt::LeftButton);
    EXPECT_EQ(d.pbPause->text(), "Pause") << "a machine that did not pause";
    QTest::mouseClick(d.pbStop, Qt::LeftButton);
    EXPECT_TRUE(protocol.calls.contains("stop()")) << protocol.calls.join('|').toStdString();
    // A stop the machine did not take is said.
    QStringList titles;
    setAlertHandler([&](const AlertBoxRequest &r) {
        titles << r.title;
        return 0;
    });
    protocol.stopTakes = false;
    QTest::mouseClick(d.pbStop, Qt::LeftButton);
    EXPECT_EQ(titles, QStringList{"Stop not confirmed"});
}

namespace {

// A stream that applies a pause or resume a moment after the request, as
// the G-code stream does once the hold reached the controller.
class LatePauseProtocol : public RecordingProtocol
{
public:
    ~LatePauseProtocol() override
    {
        if (worker.joinable())
            worker.join();
    }
    bool isPaused() const override { return pausedNow; }
    bool pause() override { return request("pause()", true); }
    bool resume() override { return request("resume()", false); }
    std::atomic<bool> pausedNow{false};

private:
    bool request(const char *name, bool to)
    {
        calls << QString::fromLatin1(name);
        if (worker.joinable())
            worker.join();
        worker = std::thread([this, to] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            pausedNow = to;
        });
        return true;
    }
    std::thread worker;
};

} // namespace

// The caption follows the machine once it applied the request: a pause that
// lands a moment later reads Resume, and the next press resumes (never a
// second pause); a pause the machine did not take is said.
TEST_F(MaterialTestDialog, PauseShowsWhatTheMachineDidOnceItApplied)
{
    LatePauseProtocol late;
    MaterialTest &d = open(&late);
    QTest::mouseClick(d.pbPause, Qt::LeftButton);
    EXPECT_EQ(d.pbPause->text(), "Resume");
    QTest::mouseClick(d.pbPause, Qt::LeftButton);
    EXPECT_EQ(d.pbPause->text(), "Pause");
    EXPECT_EQ(late.calls, (QStringList{"pause()", "resume()"}));

    QStringList titles;
    setAlertHandler([&](const AlertBoxRequest &r) {
        titles << r.title + QStringLiteral(" / ") + r.text;
        return 0;
    });
    struct Refuses : RecordingProtocol
    {
        bool pause() override { return false; }
    } none;
    MaterialTest &n = open(&none);
    QTest::mouseClick(n.pbPause, Qt::LeftButton);
    EXPECT_EQ(n.pbPause->text(), "Pause");
    EXPECT_EQ(titles, QStringList{"Pause / The machine did not take the pause: a running job goes on."});
    dialog.reset(); // before the protocols go
}

// The test's Start and Frame through the real window: a busy machine is
// refused as the window's own Start refuses it, and said; a galvo board that
// takes no job has the refusal said as well.
TEST(MaterialTestWindow, ABusyMachineIsRefusedAndARefusedGalvoJobIsSaid)
{
    ActionsFixture fixture;
    AlertRecorder boxes;
    LaserDevice device;
    device.width = device.height = 200.0f;
    appState().device = &device;
    appState().workspace.setBedSize(Point2(200.0f, 200.0f));
    CutSetting material, text, border;
    const QList<CutSetting *> templates{&material, &text, &border};
    {
        RecordingProtocol laser;
        laser.busy = true;
        laser.sendResult = 0;
        appState().protocol = &laser;
        MaterialTest d(nullptr, &laser, templates, nullptr);
        d.show();
        QTest::mouseClick(d.pbStart, Qt::LeftButton);
        QTest::mouseClick(d.pbFrame, Qt::LeftButton);
        EXPECT_TRUE(laser.sent.isEmpty());
        EXPECT_TRUE(laser.frames.isEmpty());
        EXPECT_EQ(boxes.titles, (QStringList{"Machine busy", "Machine busy"}));
        appState().protocol = nullptr;
    }
    {
        boxes.titles.clear();
        RecordingGalvoProtocol galvo;
        galvo.setDevice(&device);
        galvo.jobAnswer = false;
        appState().protocol = &galvo;
        MaterialTest d(nullptr, &galvo, templates, nullptr);
        d.show();
        QTest::mouseClick(d.pbStart, Qt::LeftButton);
        EXPECT_TRUE(galvo.take().contains(QStringLiteral("runGalvoJob()")));
        EXPECT_EQ(boxes.titles, QStringList{"Transfer failed"});
        appState().protocol = nullptr;
    }
    appState().device = nullptr;
}
