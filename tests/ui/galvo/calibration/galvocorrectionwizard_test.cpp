// The galvo correction wizard offscreen, driven through its pages, buttons
// and boxes, on a recording galvo protocol and a recording window host.

#include "ui/galvo/calibration/galvocorrectionwizard.h"

#include "app/core/appstate.h"
#include "app/core/rect2.h"
#include "fakes/recordinggalvoprotocol.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shapetestsupport.h" // DebugCapture
#include "support/alertrecorder.h"
#include "support/goldenimage.h"
#include "support/testfiles.h"
#include "support/waitfor.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/framing/frameadvanced.h"
#include "ui/galvo/galvowindowhost.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// What the wizard asked of the window, with the state the window saw.
struct CalibrationWindowHost : GalvoWindowHost
{
    // Snapshot taken while runJob is on the stack. The wizard puts the workspace size and the
    // preferences back once the call returns, so values read afterwards would not show what the
    // job ran under.
    struct Run
    {
        int shapes = 0;
        Rect2 bounds;
        int mode = -1;
        CutPlan *plan = nullptr;
        QWidget *previewParent = nullptr;
        Point2 area;
        bool simpleMode = true, optimizeCuts = true;
    };
    void runJob(QList<Shape *> &shapes, const Rect2 &b, int mode, CutPlan *plan, QWidget *previewParent) override
    {
        const AppPrefs *prefs = appState().prefs;
        // Aggregate initialisation: the values must stay in the order of Run's fields. The shapes
        // are reduced to a count, so no Shape pointer outlives the call through this record, while
        // plan and previewParent are kept as plain pointers to compare with null.
        runs.append({int(shapes.size()), b, mode, plan, previewParent, appState().workspace.activeSize,
                     prefs->simpleMode, prefs->optimizeCuts});
        calls << QStringLiteral("runJob");
    }
    // Hands back the previous state, as swapOptimizeCuts does, because the caller needs it to undo
    // its override. The bool is logged as a digit: switching off gives "setCutSelected(0)" and the
    // undo "setCutSelected(1)".
    bool setCutSelected(bool on) override
    {
        calls << QStringLiteral("setCutSelected(%1)").arg(on);
        return std::exchange(cutSelected, on);
    }
    bool swapOptimizeCuts(bool on) override
    {
        calls << QStringLiteral("swapOptimizeCuts(%1)").arg(on);
        return std::exchange(optimizeCuts, on);
    }
    QList<Run> runs;
    QStringList calls;
    // Both start true, so an override to false is a real change and the restoring call has to
    // carry a 1.
    bool cutSelected = true, optimizeCuts = true;
};

// The worked case: W = H = 256 at field 300 and box 260.
struct Measures
{
    double h[6], v[6];
};
constexpr Measures kWorked = {{128, 129, 131, 132, 127, 128}, {129, 131, 129, 127, 129, 127}};
// Its results, worked out by hand in single precision.
constexpr float kBulgeX = 1.0364029f, kBulgeY = 1.0208017f, kTrapX = 1.0033863f, kTrapY = 1.0f,
                kScaleX = 1.0142651f, kScaleY = 1.0148505f;

// Points the global application state at the fixture's own device, protocol, preferences and host
// for one test, then puts the earlier pointers back. A wizard that is local to a test body is
// destroyed before TearDown, so its destructor still finds the recording protocol in place.
class GalvoWizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppState &state = appState();
        // Has to come before the assignments below, which overwrite these same four values. The
        // order is that of Saved's fields.
        saved = {state.protocol, state.device, state.prefs, state.workspace.activeSize};
        // The 300 mm field is the base of the numbers in the tests: it gives a box of 260, so an
        // ideal mark lies 130 from the centre.
        device.width = device.height = 300.0f;
        protocol.setDevice(&device);
        state.protocol = &protocol;
        state.device = &device;
        state.prefs = &prefs;
        state.workspace.activeSize = Point2(300.0f, 300.0f);
        setGalvoWindowHost(&host);
    }
    void TearDown() override
    {
        // The host is a member of the fixture and dies with it, so the global pointer must be
        // dropped here.
        setGalvoWindowHost(nullptr);
        AppState &state = appState();
        state.protocol = saved.protocol;
        state.device = saved.device;
        state.prefs = saved.prefs;
        state.workspace.activeSize = saved.area;
    }

    // Walks forward page by page, so that each page on the way is entered as it would be for a
    // user. It cannot go back: with an id below the current one the loop does not run and the
    // assertion fails. That assertion leaves this helper but not the calling test.
    static void goTo(GalvoCorrectionWizard &w, int id)
    {
        // QWizard has no current page until it is first shown; currentId() is -1 up to then.
        if (!w.isVisible())
            w.show();
        while (w.currentId() < id)
            w.next();
        ASSERT_EQ(w.currentId(), id);
    }
    // Use it after the settings page has been entered, because by then the wizard has set every
    // measurement to half the box and earlier values would be gone. Moving on from the orientation
    // page to the results keeps what is entered here.
    static void enter(GalvoCorrectionWizard &w, const Measures &m)
    {
        for (int i = 0; i < 6; ++i) {
            w.sb_HPoint[i]->setValue(m.h[i]);
            w.sb_VPoint[i]->setValue(m.v[i]);
        }
    }
    // Clicks the real button, so the wizard's own accept path runs. The tests call it on the
    // results page, where a QWizard offers Finish.
    static void finish(GalvoCorrectionWizard &w) { w.button(QWizard::FinishButton)->click(); }
    // Reads a float the wizard should have written. An absent key fails by name here, and the
    // start value of -99 matches no value that a test expects.
    float setting(const char *key)
    {
        float v = -99.0f;
        EXPECT_TRUE(device.getSettingFloat(key, v)) << key;
        return v;
    }
    // False is a valid answer, for codes 4 and 5 below, so the lookup itself is checked too;
    // otherwise an absent key would pass for a swapped pair of axes.
    bool galvo1IsX()
    {
        bool v = false;
        EXPECT_TRUE(device.getSettingBool("Galvo_1_is_X", v));
        return v;
    }

    struct Saved
    {
        Protocol *protocol;
        LaserDevice *device;
        AppPrefs *prefs;
        Point2 area;
    } saved{};
    AppPrefs prefs;
    // Declared before protocol, which is handed this object's address: members are destroyed in
    // reverse order, so the device outlives it.
    LaserDevice device;
    RecordingGalvoProtocol protocol;
    CalibrationWindowHost host;
};

} // namespace

TEST_F(GalvoWizardTest, OpensOnTheDevicesFieldWithTheProtocolNeutral)
{
    {
        // The inner scope ends the wizard's life before the next take(), which makes the
        // destructor's call visible on its own.
        GalvoCorrectionWizard w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Galvo Lens Calibration"));
        EXPECT_EQ(w.wizardStyle(), QWizard::MacStyle);
        EXPECT_EQ(w.buttonText(QWizard::NextButton), QStringLiteral("Next"));
        EXPECT_EQ(w.sbFieldSize->value(), 300);
        EXPECT_EQ(w.sbBoxSize->value(), 260);
        EXPECT_EQ(w.lblBoxPercent->text(), QStringLiteral("86.7% of field.  (About 85% to 90% is ideal)"));
        // take() hands over the calls recorded since the previous take, so each comparison covers
        // just the steps in between.
        EXPECT_EQ(protocol.take(), QStringList{"ResetFieldCorrection()"});
        for (QPushButton *b : {w.pbFrame, w.pbStart, w.pbStop})
            EXPECT_TRUE(b->isEnabled());
        // Page ids and object names follow the form.
        const char *names[] = {"Pg1_Size", "Pg2_Settings", "Pg3_Orientation", "Pg4_Horizontal", "Pg5_Vertical",
                               "Pg6_Complete"};
        for (int id = 0; id < 6; ++id)
            EXPECT_EQ(w.page(id)->objectName(), QString::fromLatin1(names[id]));
        EXPECT_TRUE(w.orientButtons[0]->isChecked());
        // The name carries the button's index in binary: 5 is 101. Tests can therefore use the
        // orientation code directly as the index.
        EXPECT_EQ(w.orientButtons[5]->objectName(), QStringLiteral("pb_Orient_101"));

        // A field of 10 gives a box of 10.
        w.sbFieldSize->setValue(10);
        EXPECT_EQ(w.sbBoxSize->value(), 10);
    }
    // Destruction gives the protocol its own correction back.
    EXPECT_EQ(protocol.take(), QStringList{"loadDeviceSettings()"});

    // Without a device behind the protocol it opens with 300 all the same.
    protocol.setDevice(nullptr);
    GalvoCorrectionWizard w;
    EXPECT_EQ(w.sbFieldSize->value(), 300);
    EXPECT_EQ(w.sbBoxSize->value(), 260);
}

TEST(GalvoWizardBox, TheBoxRuleRoundsHalvesAwayFromZero)
{
    // The five pairs agree with 0.85 of the field plus 5, rounded to tens. Two of them land on a
    // half: 2000 gives 1705 and must become 1710, where rounding halves to even would give 1700,
    // and 200 gives 175 and must become 180, where rounding halves down would give 170.
    const std::pair<float, float> cases[] = {{300, 260}, {110, 100}, {10, 10}, {2000, 1710}, {200, 180}};
    for (const auto &[field, box] : cases)
        EXPECT_EQ(GalvoCorrectionWizard::boxSizeFor(field), box) << field;
}

TEST_F(GalvoWizardTest, FinishingWithIdealMarksWritesANeutralCorrection)
{
    GalvoCorrectionWizard w;
    goTo(w, GalvoCorrectionWizard::SettingsPage);
    // Nothing is typed in this test: half of the 260 box is already the ideal mark, and the
    // neutral result below depends on these defaults.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w.sb_HPoint[i]->value(), 130.0);
        EXPECT_EQ(w.sb_VPoint[i]->value(), 130.0);
    }
    goTo(w, GalvoCorrectionWizard::ResultsPage);
    // Drops the calls made since the wizard opened, so that the list checked after Done holds the
    // reload alone. The wizard is still alive at that check, so the reload comes from Done and not
    // from the destructor.
    protocol.take();
    finish(w);
    EXPECT_TRUE(galvo1IsX());
    for (const char *key : {"Galvo_1_Sign", "Galvo_2_Sign", "Galvo_1_Scale", "Galvo_1_Bulge", "Galvo_1_Trapezoid",
                            "Galvo_2_Scale", "Galvo_2_Bulge", "Galvo_2_Trapezoid"})
        EXPECT_EQ(setting(key), 1.0f) << key;
    float skew = 0.0f;
    // The skew is not written at all, unlike the other corrections, which are stored even when
    // they are 1.
    EXPECT_FALSE(device.getSettingFloat("Galvo_1_Skew", skew));
    EXPECT_EQ(device.width, 300.0f);
    EXPECT_EQ(device.height, 300.0f);
    EXPECT_EQ(protocol.take(), QStringList{"loadDeviceSettings()"});
    EXPECT_EQ(w.lblRecommended->text(), QStringLiteral("300"));
}

// Each orientation code against what the results page shows and Done writes.
TEST_F(GalvoWizardTest, TheOrientationAssignsAxesAndSigns)
{
    // One row per orientation code. Bit 4 swaps the axes, bit 1 reverses X and bit 2 reverses Y.
    // The sign columns go by axis and not by galvo: for code 5 galvo 2 is shown as the reversed X
    // axis, yet the -1 is expected under Galvo_1_Sign. Scale, bulge and trapezoid do change places
    // with the swap.
    struct Case
    {
        int code;
        const char *axis1, *axis2;
        bool galvo1IsX;
        float sign1, sign2;
    };
    const Case cases[] = {
        {0, "X axis", "Y axis", true, 1.0f, 1.0f},
        {4, "Y axis", "X axis", false, 1.0f, 1.0f},
        {3, "X axis (reversed)", "Y axis (reversed)", true, -1.0f, -1.0f},
        {2, "X axis", "Y axis (reversed)", true, 1.0f, -1.0f},
        {5, "Y axis", "X axis (reversed)", false, -1.0f, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Without this, keys written by the previous case would satisfy the lookups even if this
        // case wrote nothing.
        device.settings = {};
        GalvoCorrectionWizard w;
        goTo(w, GalvoCorrectionWizard::OrientationPage);
        w.orientButtons[c.code]->click();
        EXPECT_EQ(w.orientation(), c.code);
        // Uneven marks give X and Y different results, so a mix-up of the two galvos shows; with
        // ideal marks every factor would be 1 in either order.
        enter(w, kWorked);
        goTo(w, GalvoCorrectionWizard::ResultsPage);
        const bool swapped = c.code & 4;
        EXPECT_EQ(w.lblG1Axis->text(), QString::fromLatin1(c.axis1));
        EXPECT_EQ(w.lblG2Axis->text(), QString::fromLatin1(c.axis2));
        // The labels show four decimals of the same values that Done stores in full: 1.0208017
        // appears as 1.0208. When swapped, galvo 1 carries the Y figures and galvo 2 the X
        // figures.
        EXPECT_EQ(w.lblG1Bulge->text(), swapped ? "1.0208" : "1.0364");
        EXPECT_EQ(w.lblG2Trapezoid->text(), swapped ? "1.0034" : "1.0000");
        EXPECT_EQ(w.lblG1Skew->text(), "1.000");
        finish(w);
        EXPECT_EQ(galvo1IsX(), c.galvo1IsX);
        EXPECT_EQ(setting("Galvo_1_Sign"), c.sign1);
        EXPECT_EQ(setting("Galvo_2_Sign"), c.sign2);
        // The tolerance is about eight float steps near 1, enough for rounding but far below the
        // gap between the X and Y values.
        EXPECT_NEAR(setting("Galvo_1_Scale"), swapped ? kScaleY : kScaleX, 1e-6);
        EXPECT_NEAR(setting("Galvo_1_Bulge"), swapped ? kBulgeY : kBulgeX, 1e-6);
        EXPECT_NEAR(setting("Galvo_1_Trapezoid"), swapped ? kTrapY : kTrapX, 1e-6);
        EXPECT_NEAR(setting("Galvo_2_Scale"), swapped ? kScaleX : kScaleY, 1e-6);
        EXPECT_NEAR(setting("Galvo_2_Bulge"), swapped ? kBulgeX : kBulgeY, 1e-6);
        EXPECT_NEAR(setting("Galvo_2_Trapezoid"), swapped ? kTrapX : kTrapY, 1e-6);
    }
}

TEST_F(GalvoWizardTest, MaximizingGrowsTheFieldUntilOneGalvoIsFull)
{
    GalvoCorrectionWizard w;
    goTo(w, GalvoCorrectionWizard::ResultsPage);
    // The solver is set by hand after the results page has been entered, so the page's own
    // calculation from the measurements cannot replace these scales.
    w.solver.scaleX = 0.9f;
    w.solver.scaleY = 0.8f;
    // Writing to the solver does not touch the labels, so they are refreshed explicitly. Further
    // down, ticking the box does the refresh.
    w.updateFieldResults();
    EXPECT_EQ(w.lblMaxField->text(), QStringLiteral("300"));
    w.cbMaximizeArea->setChecked(true);
    // 300 / 0.9 = 333.3: the largest even field below it is 332.
    EXPECT_EQ(w.lblMaxField->text(), QStringLiteral("332"));
    EXPECT_EQ(w.lblRecommended->text(), QStringLiteral("300"));
    // Scales grow with the field: 0.9 * 332 / 300 = 0.996 and 0.8 * 332 / 300 = 0.88533, shown as
    // percentages. The next even field, 334, would take the first to 1.002, past full range.
    EXPECT_EQ(w.lblG1Scale->text(), QStringLiteral("99.6000"));
    EXPECT_EQ(w.lblG2Scale->text(), QStringLiteral("88.5333"));
    finish(w);
    EXPECT_EQ(device.width, 332.0f);
    EXPECT_EQ(device.height, 332.0f);
    EXPECT_NEAR(setting("Galvo_1_Scale"), 0.996f, 1e-6);
    EXPECT_NEAR(setting("Galvo_2_Scale"), 0.8853333f, 1e-6);

    // A scale of 1.0 or more already uses the full range: nothing changes.
    device.width = 300.0f;
    GalvoCorrectionWizard again;
    goTo(again, GalvoCorrectionWizard::ResultsPage);
    // The larger scale decides: Y at 0.95 still has room, but X is already above 1, so the field
    // must stay as it is.
    again.solver.scaleX = 1.01f;
    again.solver.scaleY = 0.95f;
    again.cbMaximizeArea->setChecked(true);
    EXPECT_EQ(again.lblMaxField->text(), QStringLiteral("300"));
    EXPECT_EQ(again.lblG1Scale->text(), QStringLiteral("101.0000"));
}

TEST_F(GalvoWizardTest, StartRunsTheFittedPatternWithTheOverridesRestored)
{
    // Both start true, the opposite of what the job needs, so that the override during the run and
    // the restoring after it can each be seen.
    prefs.simpleMode = true;
    prefs.optimizeCuts = true;
    GalvoCorrectionWizard w;
    goTo(w, GalvoCorrectionWizard::SettingsPage);
    w.pbStart->click();
    // An ASSERT, because first() on an empty list is not allowed. The reference taken next stays
    // good because nothing later in this test runs another job.
    ASSERT_EQ(host.runs.size(), 1);
    const CalibrationWindowHost::Run &run = host.runs.first();
    EXPECT_EQ(run.shapes, 6);
    EXPECT_NEAR(run.bounds.x, 0.0f, 1e-4);
    EXPECT_NEAR(run.bounds.y, 0.0f, 1e-4);
    EXPECT_NEAR(run.bounds.width, 100.0f, 1e-4);
    EXPECT_NEAR(run.bounds.height, 100.0f, 1e-4);
    EXPECT_EQ(run.mode, 1);
    EXPECT_EQ(run.plan, nullptr);
    EXPECT_EQ(run.previewParent, nullptr);
    // The job runs in a 100 x 100 workspace although the device's field is 300; the check after
    // the run shows that the 300 comes back.
    EXPECT_EQ(run.area, Point2(100.0f, 100.0f));
    EXPECT_FALSE(run.simpleMode);
    // This was read from the preferences, which the recording host's swapOptimizeCuts does not
    // change, so the wizard has to clear the preference as well as call the host.
    EXPECT_FALSE(run.optimizeCuts);
    // Both overrides must come before the job and be undone after it. The closing 1s are the
    // values that the host returned from the first two calls.
    EXPECT_EQ(host.calls, (QStringList{"setCutSelected(0)", "swapOptimizeCuts(0)", "runJob", "setCutSelected(1)",
                                       "swapOptimizeCuts(1)"}));
    EXPECT_EQ(appState().workspace.activeSize, Point2(300.0f, 300.0f));
    EXPECT_TRUE(prefs.simpleMode);
    EXPECT_TRUE(prefs.optimizeCuts);

    // The pattern fitted to 260 of 300: the sides at 50 -+ 50f, full length.
    const QList<Shape *> &shapes = w.testShapes();
    // f is 0.8667 and d is 6.667, so the sides lie at 6.667 and 93.333 while still running the
    // full 100 units.
    const float f = 260.0f / 300.0f, d = 50.0f - 50.0f * f;
    EXPECT_NEAR(shapes[2]->bounds().y, d, 1e-4);            // bottom
    EXPECT_NEAR(shapes[2]->bounds().width, 100.0f, 1e-4);
    EXPECT_NEAR(shapes[3]->bounds().x, d, 1e-4);            // left
    EXPECT_NEAR(shapes[4]->bounds().y, 100.0f - d, 1e-4);   // top
    EXPECT_NEAR(shapes[5]->bounds().x, 100.0f - d, 1e-4);   // right
    EXPECT_NEAR(shapes[5]->bounds().height, 100.0f, 1e-4);
    // The figure scaled about the design origin, still in the upper right.
    EXPECT_NEAR(shapes[1]->bounds().x, 80.0f * f, 1e-3);
    EXPECT_NEAR(shapes[1]->bounds().right(), 95.0f * f, 1e-3);
    EXPECT_GT(shapes[1]->bounds().y, 50.0f);

    // The wizard's own layer on every non-group shape.
    const CutSetting *layer = w.testLayer();
    ASSERT_NE(layer, nullptr);
    const CutSubLayer &sub = layer->subLayer(0);
    EXPECT_EQ(sub.type, 0);
    EXPECT_EQ(sub.speed, 100.0f); // 300 mm/s over 100 units across the 300 mm field
    EXPECT_EQ(sub.maxPower, 20.0f);
    EXPECT_EQ(sub.minPower, 20.0f);
    EXPECT_EQ(sub.frequency, 30000);
    EXPECT_EQ(sub.QPulseWidth, 200.0f);
    // A group is not checked for a layer itself; its direct children are, by following the sibling
    // chain until it gives null.
    for (Shape *s : shapes) {
        if (s->type() == ShapeType::Group) {
            for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = GroupShape::nextSibling(c))
                EXPECT_EQ(c->layer, layer);
        } else {
            EXPECT_EQ(s->layer, layer);
        }
    }

    // Stop reaches the protocol; one it did not take is said.
    protocol.take();
    w.pbStop->click();
    EXPECT_EQ(protocol.take(), QStringList{"stop()"});
    // Created after the successful stop, so it records the boxes of the refused stop that follows.
    AlertRecorder boxes;
    protocol.stopAnswer = false;
    w.pbStop->click();
    EXPECT_EQ(boxes.titles, QStringList{"Stop not confirmed"});
}

TEST_F(GalvoWizardTest, FrameTracesThePatternsHullAndItsStartRunsTheJob)
{
    prefs.frameIndividually = false; // the whole job's hull
    ScriptedDialogs dialogs;
    // The checks on the dialog live in the callback, so if the dialog were never made they would
    // be skipped in silence. This flag turns that into a failure.
    bool answered = false;
    dialogs.answer("FrameAdvanced", [&](QDialog &d) {
        // The cast relies on the name the answer is registered under, since the callback receives
        // a plain QDialog.
        auto &frame = static_cast<FrameAdvanced &>(d);
        answered = true;
        EXPECT_EQ(frame.protocol, &protocol);
        EXPECT_EQ(frame.shapes().size(), 6);
        EXPECT_FALSE(frame.moveAllowed());
        EXPECT_TRUE(frame.scaleAllowed());
        EXPECT_TRUE(frame.rotateAllowed());
        EXPECT_TRUE(frame.applyToShapes());
        EXPECT_FALSE(frame.runInDialog());
        EXPECT_EQ(frame.frameMode(), 2);
        EXPECT_TRUE(frame.pbOFrame->isChecked());
        EXPECT_FALSE(frame.pbFrame->isChecked());
        EXPECT_FALSE(frame.pbCFrame->isChecked());
        EXPECT_TRUE(frame.cbIndividually->isEnabled());
        EXPECT_FALSE(frame.cbOutsideOnly->isEnabled());
        EXPECT_TRUE(frame.framingBegun());
        // Opening the dialog prepares the galvo but sends no path yet; that waits for the first
        // poll.
        EXPECT_EQ(protocol.take(), QStringList{"galvoPrepare()"});
        frame.poll();
        frame.poll();
        // The first poll sends the path and starts the loop, and the second starts it again
        // without sending the path a second time. The nine points are the eight corners and the
        // repeated first one.
        EXPECT_EQ(protocol.take(), (QStringList{"galvoSetParams(9 points, 0, 0)", "galvoStartFrameLoop()",
                                                "galvoStartFrameLoop()"}));
        frame.pbStart->click();
        return frame.result();
    });
    GalvoCorrectionWizard w;
    goTo(w, GalvoCorrectionWizard::SettingsPage);
    // Clears what opening the wizard recorded, so the callback's first take() sees the dialog's
    // own calls.
    protocol.take();
    w.pbFrame->click();
    ASSERT_TRUE(answered);

    // The hull of the fitted box with its full-length sides: eight corners,
    // counter-clockwise from the largest x, closed.
    const float d = 50.0f - 50.0f * (260.0f / 300.0f);
    // Each side reaches past the box to the edge of the field, so both of its ends are corners of
    // the hull: the bottom side at y = d gives (0, d) and (100, d), the left one at x = d gives
    // (d, 0) and (d, 100).
    const QList<Point2> hull = {{100, 100 - d}, {100 - d, 100}, {d, 100}, {0, 100 - d}, {0, d},
                                {d, 0},         {100 - d, 0},   {100, d}, {100, 100 - d}};
    ASSERT_EQ(protocol.framePaths.size(), 1);
    const QList<Point2> &sent = protocol.framePaths.first();
    ASSERT_EQ(sent.size(), hull.size());
    for (qsizetype i = 0; i < hull.size(); ++i) {
        EXPECT_NEAR(sent[i].x, hull[i].x, 1e-3) << i;
        EXPECT_NEAR(sent[i].y, hull[i].y, 1e-3) << i;
    }
    // Start in the framing dialog stopped the frame and handed the job back.
    const QStringList after = protocol.take();
    ASSERT_FALSE(after.isEmpty());
    // How many stops are sent is left open; what matters is that nothing else, such as another
    // start, follows the dialog.
    for (const QString &call : after)
        EXPECT_EQ(call, QStringLiteral("galvoStopFrameLoop()"));
    // The job is not run inside the click: it waits for the event loop, which processUntil turns
    // until the host has recorded it.
    EXPECT_TRUE(host.runs.isEmpty());
    EXPECT_TRUE(processUntil([&] { return host.runs.size() == 1; }, kHangMs));
    EXPECT_EQ(prefs.frameMode, 2);
}

TEST_F(GalvoWizardTest, GoingBackChangesTheBoxAndThePageResetsTheMeasurements)
{
    GalvoCorrectionWizard w;
    goTo(w, GalvoCorrectionWizard::OrientationPage);
    EXPECT_EQ(w.sb_HPoint[0]->value(), 130.0);
    w.back();
    w.back();
    ASSERT_EQ(w.currentId(), 0);
    // A field of 200 gives a box of 180, so the ideal mark moves from 130 to 90. The settings
    // page, entered again by next(), must replace the old values.
    w.sbFieldSize->setValue(200);
    EXPECT_EQ(w.sbBoxSize->value(), 180);
    w.next();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w.sb_HPoint[i]->value(), 90.0);
        EXPECT_EQ(w.sb_VPoint[i]->value(), 90.0);
    }
}

TEST_F(GalvoWizardTest, CancellingWritesNothing)
{
    {
        GalvoCorrectionWizard w;
        goTo(w, GalvoCorrectionWizard::ResultsPage);
        protocol.take();
        w.reject();
        // reject() itself makes no protocol call; the reload seen after this scope comes from the
        // wizard's destruction.
        EXPECT_TRUE(protocol.take().isEmpty());
    }
    EXPECT_EQ(protocol.take(), QStringList{"loadDeviceSettings()"});
    EXPECT_TRUE(device.settings.isEmpty());
    EXPECT_EQ(device.width, 300.0f);
}

// Without an active galvo protocol nothing reaches a machine or the device.
TEST_F(GalvoWizardTest, WithoutAGalvoProtocolItRunsNothingAndWritesNothing)
{
    // The fixture's protocol object lives on but is no longer the active one, so any call found in
    // its log would mean the wizard had kept or found another way to it.
    appState().protocol = nullptr;
    GalvoCorrectionWizard w;
    for (QPushButton *b : {w.pbFrame, w.pbStart, w.pbStop})
        EXPECT_FALSE(b->isEnabled());
    // A disabled button ignores click(), so the slots are called directly to test their own
    // guards.
    w.on_pbStart_clicked();
    w.on_pbFrame_clicked();
    w.on_pbStop_clicked();
    EXPECT_TRUE(host.calls.isEmpty());
    goTo(w, GalvoCorrectionWizard::ResultsPage);
    finish(w);
    EXPECT_TRUE(device.settings.isEmpty());
    EXPECT_TRUE(protocol.take().isEmpty());
}

// Start and Frame need the pattern's six shapes: a missing or short
// pattern runs and frames nothing.
TEST_F(GalvoWizardTest, WithoutItsSixShapesThePatternRunsNothing)
{
    QTemporaryDir dir;
    const QString shortPattern = dir.filePath(QStringLiteral("short.vtrn2"));
    // A well-formed project with a single rectangle: this case is about the count of shapes, where
    // the other path has no file at all.
    writeTestFile(shortPattern, "<?xml version=\"1.0\"?>\n<VantorProject FormatVersion=\"1\">\n"
                                "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"20\" H=\"10\"><XForm>1 0 0 1 10 5"
                                "</XForm></Shape>\n</VantorProject>\n");
    ScriptedDialogs dialogs;
    for (const QString &path : {dir.filePath(QStringLiteral("missing.vtrn2")), shortPattern}) {
        SCOPED_TRACE(path.toStdString());
        // A static path, set before the wizard is built and shared by every wizard in the process,
        // hence the reset after the loop.
        GalvoCorrectionWizard::testPatternPath = path;
        GalvoCorrectionWizard w;
        protocol.take();
        // A fresh capture for each path, so the message from the first cannot satisfy the second.
        // It starts after construction, so the message has to come from the button clicks.
        DebugCapture log;
        w.pbStart->click();
        w.pbFrame->click();
        EXPECT_TRUE(host.calls.isEmpty());
        EXPECT_TRUE(dialogs.made().isEmpty());
        EXPECT_TRUE(protocol.take().isEmpty());
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Galvo calibration: the built-in test pattern did not load")));
    }
    // The checks in the loop are EXPECTs, so a failed one still lets this line run and later tests
    // get the built-in pattern.
    GalvoCorrectionWizard::testPatternPath = QString::fromLatin1(GalvoCorrectionWizard::kTestPatternPath);
}

// The guide pictures as the measurement pages show them.
TEST(GalvoWizardPictures, TheGuideIsOrientedAndCarriesItsSixArrows)
{
    const QPixmap plain(QString::fromLatin1(GalvoCorrectionWizard::kGuidePicturePath));
    // A picture that failed to load has size 0 x 0 and stops the test here. The pixel positions
    // below also hold just for this size.
    ASSERT_EQ(plain.size(), QSize(479, 479));
    const QPixmap figure(QString::fromLatin1(GalvoCorrectionWizard::kOrientationPicturePath));
    ASSERT_EQ(figure.size(), QSize(180, 180));
    // The eight orientations of the figure all differ.
    QList<QImage> seen;
    for (int code = 0; code < 8; ++code) {
        const QImage image =
            GalvoCorrectionWizard::orientedPixmap(figure, code & 4, code & 1, code & 2).toImage();
        // Each image is compared with those before it, which covers all 28 pairs. A figure with
        // any mirror symmetry would produce two equal ones.
        for (const QImage &other : std::as_const(seen))
            EXPECT_NE(image, other) << code;
        seen << image;
    }
    // The arrows stand where the arrow table puts them, in RGB (128, 0, 0)
    // 2 px wide: horizontal arrow 1 from (39, 35) to (234, 35), with its
    // start's heads to (47, 27) and (47, 43), arrow 6 along y 444; vertical
    // arrow 1 along x 34 from y 44 to 234, arrow 5 along x 239 from 244 to
    // 434. Inside the box the guide is white.
    const QColor arrow(128, 0, 0);
    const QString galvo = QStringLiteral("galvo");
    const QImage horizontal = GalvoCorrectionWizard::guidePicture(0, true).toImage();
    EXPECT_TRUE(matchesGoldenImage(horizontal, galvo, QStringLiteral("guide_code0_horizontal.png")));
    // The points sit halfway along the strokes: x 136 between 39 and 234 for the arrow's shaft,
    // and (43, 31) between (39, 35) and (47, 27) for its head.
    EXPECT_TRUE(goldenProbesHold(horizontal, {{{136, 35}, arrow, 40, "arrow 1"},
                                              {{43, 31}, arrow, 60, "arrow 1's upper head"},
                                              {{344, 444}, arrow, 40, "arrow 6"},
                                              {{136, 136}, Qt::white, 8, "inside the box"},
                                              {{136, 239 + 20}, Qt::white, 8, "below arrow 3"}}));
    EXPECT_TRUE(goldenCatchesBreaks(horizontal, galvo, QStringLiteral("guide_code0_horizontal.png"),
                                    QRect(45, 18, 185, 26))); // arrow 1 and its number

    // Code 5 combines the axis swap with the reversed X, so the vertical guide is tested on a
    // turned picture while the horizontal one above uses the plain orientation.
    const QImage vertical = GalvoCorrectionWizard::guidePicture(5, false).toImage();
    EXPECT_TRUE(matchesGoldenImage(vertical, galvo, QStringLiteral("guide_code5_vertical.png")));
    EXPECT_TRUE(goldenProbesHold(vertical, {{{34, 139}, arrow, 40, "arrow 1"},
                                            {{239, 339}, arrow, 40, "arrow 5"},
                                            {{136, 136}, Qt::white, 8, "inside the box"}}));
    EXPECT_TRUE(goldenCatchesBreaks(vertical, galvo, QStringLiteral("guide_code5_vertical.png"),
                                    QRect(20, 50, 34, 180))); // arrow 1 and its number
}
