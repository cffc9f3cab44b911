// The overhead camera alignment wizard as a user drives it: the start page
// by the lens, the target's scale, the target job on the window's job
// buttons with everything put back, the head moves, the capture (by hand
// and the card machine's automatic one), the four marks with their order
// check, and the result on Finish, refused when the marks give no usable
// perspective.

#include "alignmentrig.h"

#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"
#include "tests/CoreGui/laser/faelite/faelitecardrig.h"
#include "tests/support/gcodecontrollerrig.h"
#include "tests/support/waitfor.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "ui/docks/camera/defaultlens.h"
#include "ui/widgets/bitmapinteractionwidget.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <opencv2/core.hpp>

#include <cmath>

namespace {

class CameraAlignment : public AlignmentRig
{
protected:
    // A failed ASSERT here ends this helper, not the test calling it, so the tests check the page
    // or the result after the clicks that matter. It suits buttons that must be visible and
    // enabled; for others, press the button or call its slot directly.
    void click(QPushButton *button)
    {
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // A grey picture of w x h, as the camera sends it.
    static QImage frame(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
        return image;
    }
    // From the target page through Capture to the marks page.
    void captureToMarks(const QImage &picture)
    {
        // Assumes the wizard is on page 2 with a machine that captures by hand. Page 4 is the
        // automatic capture, which this way passes by.
        click(form().pbNext);
        ASSERT_EQ(page(), 3);
        click(form().pbCapture);
        // Capture merely asks for a picture; Next opens once a usable one has arrived, so the
        // frame has to come between the two clicks.
        deliver(picture);
        click(form().pbNext);
        ASSERT_EQ(page(), 5);
    }
    // A double-click where the content point p is, with the view zoomed in
    // about it (as the user pans and zooms to a mark).
    void mark(QPointF p)
    {
        // p is in the view's content space, where y runs up from the picture's top edge: a pixel
        // 100 rows down has y = -100.
        BitmapInteractionWidget *view = form().bmPreview;
        view->center = Point2(float(p.x()), float(p.y()));
        // At the largest zoom, rounding to a whole widget pixel moves the point least in content
        // pixels, which is what lets the tests ask for half a pixel.
        view->zoom = view->maxZoom;
        view->updateViewTransform();
        const QPointF at = view->viewTransform.map(p);
        QTest::mouseDClick(view, Qt::LeftButton, {}, at.toPoint());
        settle();
    }
    // The view's live list, so a loop condition on it sees each undo.
    QList<QPointF> &marks() { return form().bmPreview->markerPoints; }
    GroupShape *targetGroup() const
    {
        // Read from the program's state on each call, since framing replaces the document. Null
        // when there is no document, when it is empty, or when its first shape is no group.
        ProjectDocument *document = appState().document;
        Shape *first = document ? document->firstShape() : nullptr;
        return first && first->type() == ShapeType::Group ? static_cast<GroupShape *>(first) : nullptr;
    }
};

} // namespace

// Builds a fresh wizard per case, because the start page follows from the lens and the machine it
// opens with. Page 0 is the dead end without a lens; page 2 is the target page.
TEST_F(CameraAlignment, TheStartPageFollowsTheLensAndTheMachine)
{
    struct Case
    {
        const char *name;
        bool lens;
        const char *machine;
        int page;
    } cases[] = {
        {"a stored lens", true, "Recording", 2},
        {"the card machine's default lens", false, "Faelite 2 / Core", 2},
        {"no lens", false, "Recording", 0},
    };
    for (const Case &c : cases) {
        // Drops the lens a former case stored; without this the second and third cases would start
        // as if they had one.
        device.settings = QJsonObject();
        if (c.lens)
            storeLens();
        FollowingProtocol machine{QString::fromLatin1(c.machine)};
        machine.head = ToolPosition(0, 0);
        appState().protocol = &machine;
        open();
        EXPECT_EQ(wizard->windowTitle(), "Camera Alignment Wizard") << c.name;
        EXPECT_EQ(wizard->size(), QSize(1000, 700)) << c.name;
        EXPECT_EQ(page(), c.page) << c.name;
        EXPECT_TRUE(wizard->calibration.lensValid || c.page == 0) << c.name;
        if (!c.lens && c.page == 2) {
            ASSERT_EQ(wizard->calibration.cameraMatrix.rows, 3);
            EXPECT_EQ(wizard->calibration.cameraMatrix.at<double>(0, 0), kDefaultLensFx);
            EXPECT_EQ(wizard->calibration.cameraMatrix.at<double>(1, 2), kDefaultLensCy);
            EXPECT_EQ(wizard->calibration.distortionMatrix.rows, 8);
            EXPECT_EQ(wizard->calibration.distortionMatrix.at<double>(0), kDefaultLensDistortion[0]);
            EXPECT_TRUE(wizard->autoCaptureDevice);
            // The card machine's support stands 10 mm high.
            EXPECT_DOUBLE_EQ(form().sbSupportHeight->value(), 10.0);
            EXPECT_FALSE(form().sbSupportHeight->isHidden());
        }
        if (c.page == 0) {
            EXPECT_TRUE(form().pbNext->isHidden());
            EXPECT_TRUE(form().pbBack->isHidden());
            // The button is hidden, so click() would fail; the slot is called directly to show
            // that the page holds even then.
            wizard->on_pbNext_clicked();
            EXPECT_EQ(page(), 0);
        } else {
            EXPECT_FALSE(form().pbBack->isEnabled());
            EXPECT_TRUE(form().pbNext->isEnabled());
        }
        // machine lives in the loop body, so the wizard that points at it goes first, and the
        // program's pointer returns to the rig's protocol before the next turn.
        wizard.reset();
        appState().protocol = &protocol;
    }
    // Without a machine the speed boxes are the gantry's; a galvo's go faster.
    storeLens();
    // The flag is set before open() because each wizard takes its speed ranges from the machine it
    // opens with.
    protocol.galvo = true;
    open();
    EXPECT_DOUBLE_EQ(form().sbLineSpeed->maximum(), 5000.0);
    EXPECT_DOUBLE_EQ(form().sbFillSpeed->value(), 500.0);
    wizard.reset();
    protocol.galvo = false;
    open();
    EXPECT_DOUBLE_EQ(form().sbLineSpeed->maximum(), 500.0);
    EXPECT_DOUBLE_EQ(form().sbLineSpeed->value(), 50.0);
    EXPECT_DOUBLE_EQ(form().sbLinePower->value(), 60.0);
    EXPECT_EQ(form().sbLinePower->decimals(), 1);
    EXPECT_DOUBLE_EQ(form().sbSupportHeight->maximum(), 60.0);
    EXPECT_DOUBLE_EQ(form().sbMatThickness->maximum(), 300.0);
    // Only the card machine has a support to set.
    EXPECT_TRUE(form().sbSupportHeight->isHidden());
    EXPECT_TRUE(form().lblSupportHeight->isHidden());
}

// The scale is a static of the wizard, which is how it outlives the object. SetUp puts it back to
// 1 and clears the flag, so the first open in a test makes a fit.
TEST_F(CameraAlignment, TheFittedScaleIsSetOnceAndTheUsersScaleOutlivesTheWizard)
{
    storeLens();
    open();
    // round(400 / 220 x 100) / 100
    EXPECT_FLOAT_EQ(CameraAlignmentWizard::targetScale, 1.82f);
    EXPECT_EQ(form().sbScale->value(), 182);
    EXPECT_EQ(form().sbScale->minimum(), 1);
    EXPECT_EQ(form().sbScale->maximum(), 500);
    EXPECT_EQ(form().sbScale->singleStep(), 10);
    click(form().pbScale100);
    EXPECT_EQ(form().sbScale->value(), 100);
    EXPECT_FLOAT_EQ(CameraAlignmentWizard::targetScale, 1.0f);
    click(form().pbScaleFill);
    EXPECT_EQ(form().sbScale->value(), 182);
    // Selecting first makes the typed digits replace 182 instead of joining it.
    form().sbScale->selectAll();
    QTest::keyClicks(form().sbScale, "150");
    settle();
    EXPECT_FLOAT_EQ(CameraAlignmentWizard::targetScale, 1.5f);

    wizard.reset();
    device.width = 900; // a fit would now differ
    open();
    // 150 is a value the fit did not give, so finding it again shows that the second wizard kept
    // the static scale.
    EXPECT_EQ(form().sbScale->value(), 150);
}

// Checks three things about a frame: what the job sees while it runs, what is put back when it
// returns, and what stays on the target and its layers.
TEST_F(CameraAlignment, FramingLoadsTheTargetOnceAndAppliesOnlyTheLastScale)
{
    storeLens();
    prefs.setCutOrigin(0);
    road.cutSelected = true;
    open();
    form().sbScale->setValue(150);
    // Four different numbers, so a power taken for a speed, or a line value put on the fill layer,
    // would show below.
    form().sbLinePower->setValue(33.0);
    form().sbLineSpeed->setValue(40.0);
    form().sbFillPower->setValue(22.5);
    form().sbFillSpeed->setValue(120.0);
    form().cbAirAssist->setChecked(true);
    QStringList seenAtFrame;
    // Sampled inside the job call, because by the time click() returns the start mode and
    // cutSelected have been put back.
    host.onJob = [&](const QString &job) {
        seenAtFrame << job + QStringLiteral(" mode %1 cutSelected %2").arg(host.startFrom).arg(road.cutSelected);
    };
    click(form().pbFrame);
    EXPECT_TRUE(wizard->targetLoaded);
    ASSERT_NE(targetGroup(), nullptr);
    EXPECT_EQ(host.count("closeProject"), 1);
    EXPECT_TRUE(host.laserEvents.contains(ProjectReplaced));
    EXPECT_FALSE(appState().document->modified);
    Matrix2 t = targetGroup()->transform;
    EXPECT_FLOAT_EQ(t.a, 1.5f);
    EXPECT_FLOAT_EQ(t.d, 1.5f);
    // The group is built about the origin, so its translation is where the target's centre lies:
    // the middle of the 600 x 400 bed.
    EXPECT_FLOAT_EQ(t.e, 300.0f);
    EXPECT_FLOAT_EQ(t.f, 200.0f);
    EXPECT_EQ(seenAtFrame, QStringList{"Frame mode 2 cutSelected 0"});
    EXPECT_EQ(host.startFrom, 0);
    EXPECT_TRUE(road.cutSelected);
    EXPECT_TRUE(host.calls.contains("setStartFromMode 2 1"));
    // The target's two layers carry the wizard's speeds and powers.
    const CutSubLayer &line = defaultCutSettingForLayer(1, false)->subLayer(0);
    const CutSubLayer &fill = defaultCutSettingForLayer(0, false)->subLayer(0);
    EXPECT_FLOAT_EQ(line.minPower, 33.0f);
    EXPECT_FLOAT_EQ(line.maxPower, 33.0f);
    EXPECT_FLOAT_EQ(line.speed, 40.0f);
    EXPECT_FLOAT_EQ(fill.maxPower, 22.5f);
    EXPECT_FLOAT_EQ(fill.speed, 120.0f);
    EXPECT_TRUE(line.runBlower);
    EXPECT_TRUE(fill.runBlower);

    // A second frame at another scale replaces the first scale, on a
    // mirrored origin mirrored.
    prefs.mirrorX = true;
    form().sbScale->setValue(120);
    click(form().pbFrame);
    // Still one: the loaded target is reused. Its scale is set anew and not multiplied, or the
    // size would come to 1.5 x 1.2 = 1.8.
    EXPECT_EQ(host.count("closeProject"), 1);
    t = targetGroup()->transform;
    EXPECT_FLOAT_EQ(t.a, -1.2f);
    // Mirroring turns the sign of a alone; d and the translation stay, so the target remains
    // centred on the bed.
    EXPECT_FLOAT_EQ(t.d, 1.2f);
    EXPECT_FLOAT_EQ(t.e, 300.0f);

    // The target goes with the wizard.
    host.calls.clear();
    wizard.reset();
    // The list is exact, order included: the target is closed first, then an empty project is
    // opened in its place.
    EXPECT_EQ(host.calls, (QStringList{"closeProject", "newProject"}));
}

// Loading the target can fail at two points: the user refuses to close the open project, or the
// file cannot be read. Either way targetLoaded stays false, and the first case shows that Frame
// still runs.
TEST_F(CameraAlignment, WithoutTheTargetTheJobButtonsRunOnWhatIsOpen)
{
    storeLens();
    open();
    // The user keeps the open project.
    host.closeProjectResult = false;
    click(form().pbFrame);
    EXPECT_FALSE(wizard->targetLoaded);
    EXPECT_EQ(host.count("Frame"), 1);
    // An unreadable target leaves the project too.
    host.closeProjectResult = true;
    wizard->targetPath = QStringLiteral(":/res/misc/no-such-target.vtrn");
    click(form().pbFrame);
    EXPECT_FALSE(wizard->targetLoaded);
    host.calls.clear();
    wizard.reset();
    // A wizard that put no target in must not close the user's project when it goes. The calls
    // were cleared so that the attempts above do not count.
    EXPECT_FALSE(host.calls.contains("closeProject"));
}

// Start changes options in the preferences, the host, the job road and the document for the length
// of the job. The values set here differ from the job's, so that both the change and the return
// show.
TEST_F(CameraAlignment, StartAsksAboutRotaryAndPutsEveryOptionBack)
{
    storeLens();
    prefs.setCutOrigin(1);
    prefs.cutPriority = true;
    prefs.showLaserPosition = true;
    prefs.simpleMode = true;
    road.cutSelected = true;
    road.optimizeCuts = false;
    host.supportHeight = 7.5;
    open();
    // The target is what the job starts on; its document's values are
    // what the job changes and restores.
    click(form().pbFrame);
    // Taken after Frame, since loading the target replaced the document; a pointer from before
    // would miss what Start changes.
    ProjectDocument *document = appState().document;
    ASSERT_NE(document, nullptr);
    OptimizeSettings before = document->optimizeSettings;
    before.byLayer = 3;
    before.byGroup = 2;
    before.byPriority = 1;
    before.innerToOuter = false;
    before.reduceDirChanges = true;
    document->optimizeSettings = before;
    document->materialHeight = 4.0f;
    form().sbMatThickness->setValue(3.0);

    // Rotary on, and switching it off fails: no job.
    protocol.rotary = true;
    protocol.rotaryOn = true;
    protocol.rotaryAnswer = false;
    {
        AlertRecorder boxes(0); // Yes
        click(form().pbStart);
        EXPECT_EQ(boxes.titles, (QStringList{"Rotary mode enabled", "Rotary mode enabled"}));
        EXPECT_EQ(boxes.texts, (QStringList{"You have rotary mode enabled. Would you like me to disable it?",
                                            "Disabling of rotary mode did not work"}));
    }
    // A rotary that cannot be switched off stops the start before any job goes out.
    EXPECT_EQ(host.count("Start"), 0);

    // Switched off: the job starts with the alignment's options.
    protocol.rotaryAnswer = true;
    QString during;
    host.onJob = [&](const QString &job) {
        if (job != "Start")
            return;
        const OptimizeSettings &o = appState().document->optimizeSettings;
        // The closing digits are innerToOuter, reduceTravel, reduceDirChanges, optimalEntryPoint
        // and allowReverse, in that order, each printed as 0 or 1.
        during = QStringLiteral("prefs %1%2%3 mode %4 cut %5 optimize %6 support %7 material %8 order %9 %10 %11 "
                                "%12%13%14%15%16")
                     .arg(prefs.cutPriority)
                     .arg(prefs.showLaserPosition)
                     .arg(prefs.simpleMode)
                     .arg(host.startFrom)
                     .arg(road.cutSelected)
                     .arg(road.optimizeCuts)
                     .arg(host.supportHeight)
                     .arg(appState().document->materialHeight)
                     .arg(o.byLayer)
                     .arg(o.byGroup)
                     .arg(o.byPriority)
                     .arg(o.innerToOuter)
                     .arg(o.reduceTravel)
                     .arg(o.reduceDirChanges)
                     .arg(o.optimalEntryPoint)
                     .arg(o.allowReverse);
    };
    {
        AlertRecorder boxes(0);
        click(form().pbStart);
        EXPECT_EQ(boxes.titles, QStringList{"Rotary mode enabled"});
    }
    EXPECT_TRUE(protocol.calls.contains("setRotaryEnabled(off)"));
    // Material 3 is the thickness set in the form, not the document's 4, and 11011 means that of
    // the five flags reduceDirChanges alone is off.
    EXPECT_EQ(during, "prefs 000 mode 2 cut 0 optimize 1 support 0 material 3 order -1 -1 0 11011");
    // Everything as it was.
    EXPECT_TRUE(prefs.cutPriority);
    EXPECT_TRUE(prefs.showLaserPosition);
    EXPECT_TRUE(prefs.simpleMode);
    EXPECT_EQ(host.startFrom, 1);
    EXPECT_TRUE(road.cutSelected);
    EXPECT_FALSE(road.optimizeCuts);
    EXPECT_DOUBLE_EQ(host.supportHeight, 7.5);
    EXPECT_FLOAT_EQ(document->materialHeight, 4.0f);
    const OptimizeSettings &after = document->optimizeSettings;
    EXPECT_EQ(after.byLayer, 3);
    EXPECT_EQ(after.byGroup, 2);
    EXPECT_EQ(after.byPriority, 1);
    EXPECT_FALSE(after.innerToOuter);
    EXPECT_TRUE(after.reduceDirChanges);

    // No: the job starts with rotary on.
    protocol.take();
    {
        AlertRecorder boxes(1);
        click(form().pbStart);
    }
    // take() cleared the earlier switch-off from the list, which would otherwise fail this check.
    EXPECT_FALSE(protocol.calls.contains("setRotaryEnabled(off)"));
    // The Yes and the No run make two; the attempt that ended in the failed switch-off is not
    // among them.
    EXPECT_EQ(host.count("Start"), 2);
    click(form().pbStop);
    EXPECT_EQ(host.count("Stop"), 1);
}

// FollowingProtocol turns jogs into a head position, so the checks compare where the head ends up
// and not how the wizard sent it there.
TEST_F(CameraAlignment, ThePositionButtonsAndArrowsMoveTheHead)
{
    storeLens();
    open();
    struct Move
    {
        QPushButton *button;
        float x, y;
    };
    // Back is the bed's full depth of 400 and front is 0; the middle of the 600 mm width is 300.
    // Each move starts where the one before left the head.
    const Move moves[] = {{form().pbBL, 0, 400}, {form().pbBM, 300, 400}, {form().pbBR, 600, 400},
                          {form().pbML, 0, 200}, {form().pbMR, 600, 200}, {form().pbFL, 0, 0},
                          {form().pbFM, 300, 0},   {form().pbFR, 600, 0}};
    for (const Move &m : moves) {
        click(m.button);
        ASSERT_TRUE(protocol.head.has_value());
        EXPECT_FLOAT_EQ(protocol.head->x(), m.x) << m.button->objectName().toStdString();
        EXPECT_FLOAT_EQ(protocol.head->y(), m.y) << m.button->objectName().toStdString();
    }
    EXPECT_EQ(form().pbBL->toolTip(), "Back Left");
    EXPECT_EQ(form().pbFR->toolTip(), "Front Right");
    // A mirrored origin swaps the sides.
    prefs.mirrorX = true;
    click(form().pbML);
    // Middle left is x = 0 on a plain origin; with x counted from the other side the same physical
    // place reads 600.
    EXPECT_FLOAT_EQ(protocol.head->x(), 600.0f);
    prefs.mirrorX = false;

    // The arrows jog 20 mm.
    protocol.head = ToolPosition(100, 100);
    // Starting well inside the bed leaves room for 20 mm each way, and the opposite arrows must
    // bring the head back to 100.
    click(form().pb_XPos);
    click(form().pb_YPos);
    EXPECT_FLOAT_EQ(protocol.head->x(), 120.0f);
    EXPECT_FLOAT_EQ(protocol.head->y(), 120.0f);
    click(form().pb_XNeg);
    click(form().pb_YNeg);
    EXPECT_FLOAT_EQ(protocol.head->x(), 100.0f);
    EXPECT_FLOAT_EQ(protocol.head->y(), 100.0f);
}

// The capturing flag covers the time between asking for a picture and getting one. An empty
// picture clears it as well, but it takes a usable one to open Next.
TEST_F(CameraAlignment, OneCaptureAtATimeAndAnEmptyPictureEndsIt)
{
    storeLens();
    open();
    click(form().pbNext);
    ASSERT_EQ(page(), 3);
    EXPECT_FALSE(form().pbNext->isEnabled());
    EXPECT_TRUE(form().lblUndistortInstruction->isHidden());
    click(form().pbCapture);
    EXPECT_TRUE(wizard->capturing);
    // Pressed without click(), which insists on an enabled button; a second press during a capture
    // has to change nothing.
    QTest::mouseClick(form().pbCapture, Qt::LeftButton);
    EXPECT_TRUE(wizard->capturing);
    // The camera sends nothing usable: the capture is over, nothing to mark.
    emit cameraCap().processCapturedImage(0, QImage());
    EXPECT_FALSE(wizard->capturing);
    EXPECT_FALSE(form().pbNext->isEnabled());

    click(form().pbCapture);
    deliver(frame(2592, 1944));
    EXPECT_FALSE(wizard->capturing);
    EXPECT_EQ(wizard->capturedImage.size(), QSize(2592, 1944));
    // The resolution is tied to the width, 5800 dots per metre at 2592 pixels, so 1296 pixels give
    // 5800 x 1296 / 2592 = 2900 further down. The expected mapScale in the worked examples divides
    // by the same 5800.
    EXPECT_EQ(wizard->capturedImage.dotsPerMeterX(), 5800);
    EXPECT_TRUE(form().pbNext->isEnabled());
    EXPECT_FALSE(form().lblUndistortInstruction->isHidden());
    ASSERT_FALSE(form().lblCapView->pixmap().isNull());
    EXPECT_EQ(form().lblCapView->pixmap().size(), QSize(400, 300));
    // A half-size camera's dots per metre follow its width.
    click(form().pbCapture);
    deliver(frame(1296, 972));
    EXPECT_EQ(wizard->capturedImage.dotsPerMeterX(), 2900);
    click(form().pbNext);
    EXPECT_EQ(page(), 5);
    EXPECT_TRUE(form().wPreviewColumn->isHidden());
    EXPECT_FALSE(form().pbZoomIn->isHidden());
    click(form().pbBack);
    // Back goes from 5 to 3, the page the picture was taken on, stepping over the automatic page
    // 4.
    EXPECT_EQ(page(), 3);
    EXPECT_TRUE(form().pbZoomIn->isHidden());
}

// No lens is stored, so the machine's name has to bring the default one. Parking, the capture
// request and the move to the marks all follow from a single Next, and both an arrived and a stuck
// head must get there.
TEST_F(CameraAlignment, TheCardMachineParksItsHeadCapturesByItselfAndGoesOn)
{
    for (bool arrives : {true, false}) {
        FollowingProtocol card{QStringLiteral("Faelite 2 / Core")};
        // Parked already, or stuck where it is (the static reads give up).
        card.head = arrives ? ToolPosition(500, 100) : ToolPosition(20, 30);
        appState().protocol = &card;
        open();
        ASSERT_EQ(page(), 2);
        click(form().pbNext);
        // Page 4 parks, waits and captures.
        EXPECT_TRUE(wizard->headParked) << arrives;
        // G21 selects millimetres, and X500 Y100 is the very place the arrived head stands at, so
        // its first read ends the wait.
        EXPECT_TRUE(card.calls.contains("sendCommand(G21\nG0 X500 Y100 Z50 F3000, no wait)")) << arrives;
        // Stuck: one read after the settle wait, a first poll that only
        // notes the place, then five static ones.
        const int reads = int(card.calls.filter("position()").size());
        // 1 + 1 + 5 = 7 for the stuck head. The count depends on the head staying put: this fake
        // follows jogs, while parking goes out as a raw command.
        EXPECT_EQ(reads, arrives ? 1 : 7) << arrives;
        EXPECT_TRUE(wizard->capturing) << arrives;
        deliver(frame(2592, 1944));
        EXPECT_EQ(page(), 5) << arrives;
        click(form().pbBack);
        // Page 4 works without the user, so Back from the marks returns to the target page and not
        // into another capture.
        EXPECT_EQ(page(), 2) << arrives;
        wizard.reset();
        appState().protocol = &protocol;
    }
}

TEST_F(CameraAlignment, MarksAreClickedInOrderMovedWhenNearAndUndone)
{
    // The lens is stored for the same 1000 x 1000 size as the frame and has no distortion, so
    // undistorting leaves picture positions where they are.
    storeLens(1000, 1000);
    open();
    captureToMarks(frame(1000, 1000));
    EXPECT_FALSE(form().lblNextMarker->isHidden());
    EXPECT_TRUE(form().lblNextMarker->text().contains("font-size:28pt; font-weight:600;\">1<"));
    const QList<QPointF> corners{{100, -100}, {900, -100}, {900, -900}, {100, -900}};
    for (const QPointF &p : corners)
        mark(p);
    ASSERT_EQ(marks().size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(marks()[i].x(), corners[i].x(), 0.5);
        EXPECT_NEAR(marks()[i].y(), corners[i].y(), 0.5);
    }
    EXPECT_TRUE(form().pbNext->isEnabled());
    EXPECT_TRUE(form().bmPreview->connectPoints);
    EXPECT_TRUE(form().lblNextMarker->isHidden());

    // Undo Last: three marks, the prompt asks for 4.
    click(form().pbUndoLast);
    EXPECT_EQ(marks().size(), 3);
    EXPECT_FALSE(form().pbNext->isEnabled());
    EXPECT_TRUE(form().lblNextMarker->text().contains(">4<"));
    // Within 1000 / 32 pixels of mark 2 the mark moves.
    mark(QPointF(920, -110));
    // The click is about 22.4 pixels from mark 2 (20 across, 10 down), under the limit of 31.25,
    // so it moves that mark and the count stays 3.
    EXPECT_EQ(marks().size(), 3);
    EXPECT_NEAR(marks()[1].x(), 920, 0.5);
    EXPECT_TRUE(form().lblNextMarker->text().contains(">4<"));
    mark(QPointF(100, -900));
    EXPECT_EQ(marks().size(), 4);
    // With four, a click far from all adds nothing.
    mark(QPointF(500, -500));
    // The nearest mark is some 566 pixels off, far past that limit, and the list is full at four.
    EXPECT_EQ(marks().size(), 4);

    // A bow-tie (1, 3, 2, 4) is refused and cleared.
    while (!marks().isEmpty())
        click(form().pbUndoLast);
    EXPECT_FALSE(form().pbUndoLast->isEnabled());
    // Declared here and kept to the end of the test, so a box raised by the later, valid order
    // would be counted too.
    AlertRecorder boxes;
    for (int i : {0, 2, 1, 3})
        mark(corners[i]);
    // The order 1, 3, 2, 4 turns left twice and then right twice, where an uncrossed square turns
    // one way throughout. The check comes with the fourth mark and empties the list by itself.
    EXPECT_EQ(boxes.titles, QStringList{"Marker order incorrect?"});
    EXPECT_EQ(boxes.texts, QStringList{"It appears you have clicked the markers out of order.\nYou will need to redo "
                                       "this and click them in numbered order."});
    EXPECT_TRUE(marks().isEmpty());
    EXPECT_FALSE(form().pbNext->isEnabled());
    EXPECT_TRUE(form().lblNextMarker->text().contains(">1<"));
    // Counter-clockwise from another start passes too.
    for (int i : {2, 1, 0, 3})
        mark(corners[i]);
    // 3, 2, 1, 4 runs round the square the other way but turns the same way at each corner, so it
    // passes: the check looks at the outline, not at which corner came first.
    EXPECT_EQ(marks().size(), 4);
    EXPECT_EQ(boxes.titles.size(), 1);
    // The zoom buttons step the view.
    const float zoom = form().bmPreview->zoom = 2.0f;
    // mark() leaves the view at its largest zoom, so the step is measured from a zoom set to 2: 2
    // x 1.25 = 2.5.
    click(form().pbZoomIn);
    EXPECT_FLOAT_EQ(form().bmPreview->zoom, zoom * 1.25f);
}

// computeAlignment is static and takes its input as arguments, so this runs without the rig or a
// wizard. The square is centred on the picture, (796 + 1796) / 2 = 1296 and (472 + 1472) / 2 =
// 972, which keeps the expected corners easy to work out.
TEST(CameraAlignmentResult, TheWorkedExamples)
{
    // Four marks 1000 pixels apart on a 2592 x 1944 picture.
    const QList<QPointF> square{{796, -472}, {1796, -472}, {1796, -1472}, {796, -1472}};
    struct Case
    {
        const char *name;
        float bedW, bedH;
        bool card;
        float mmPerPixel, xs, ys, pixelsPerMm;
    } cases[] = {
        // 180 / 1000; 466.56 / 550 and 349.92 / 330; no correction.
        {"500 x 300 bed", 500, 300, false, 0.18f, 0.848291f, 1.060364f, 5.555556f},
        // The card machine's factor 1.14.
        {"the card machine", 500, 300, true, 0.2052f, 0.848291f, 1.060364f, 4.873294f},
        // Both fits above 1: the smaller (2.1207) divides.
        {"200 x 150 bed", 200, 150, false, 0.0848766f, 2.120727f, 2.120727f, 11.781842f},
    };
    // First row: the field is 2592 x 0.18 by 1944 x 0.18, and 550 and 330 are the bed with a tenth
    // added. xs is below 1 there, so mmPerPixel stays. In the last row 466.56 / 220 and 349.92 /
    // 165 both give 2.1207, and 0.18 / 2.1207 = 0.0849.
    for (const Case &c : cases) {
        const CameraAlignmentResult r =
            CameraAlignmentWizard::computeAlignment(square, QSize(2592, 1944), c.bedW, c.bedH, 1.0f, c.card);
        // The field is the same in each row, the card machine's included: the 1.14 enters
        // mmPerPixel without widening the field, 0.18 x 1.14 = 0.2052.
        EXPECT_NEAR(r.fieldWidth, 466.56f, 1e-3) << c.name;
        EXPECT_NEAR(r.fieldHeight, 349.92f, 1e-3) << c.name;
        EXPECT_NEAR(r.mmPerPixel, c.mmPerPixel, 1e-5) << c.name;
        EXPECT_NEAR(r.xs, c.xs, 1e-5) << c.name;
        EXPECT_NEAR(r.ys, c.ys, 1e-5) << c.name;
        // pixelsPerMm is the reciprocal, 1 / 0.18 = 5.5556; dpm is that times 1000, and mapScale
        // sets it against 5800: 5555.6 / 5800 = 0.958.
        EXPECT_NEAR(r.pixelsPerMm, c.pixelsPerMm, 1e-3) << c.name;
        EXPECT_NEAR(r.dpm, c.pixelsPerMm * 1000.0f, 1.0) << c.name;
        EXPECT_NEAR(r.mapScale, c.pixelsPerMm * 1000.0f / 5800.0f, 1e-4) << c.name;
        EXPECT_TRUE(r.valid) << c.name;
        // The marks land on the axis-aligned square about the centre.
        const float half = 90.0f * c.pixelsPerMm;
        // In picture pixels, rows running down. In the first row half the square is 90 x 5.5556 =
        // 500, so the corners are (796, 472) to (1796, 1472), the marks themselves, and the
        // perspective is close to the identity.
        const cv::Point2f expected[4] = {{1296 - half, 972 - half}, {1296 + half, 972 - half},
                                         {1296 + half, 972 + half}, {1296 - half, 972 + half}};
        // The marks carry negative y while the perspective works on picture rows, so y is negated
        // before the transform.
        std::vector<cv::Point2f> in, out;
        for (const QPointF &p : square)
            in.emplace_back(float(p.x()), float(-p.y()));
        cv::perspectiveTransform(in, out, r.perspective);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(out[size_t(i)].x, expected[i].x, 0.05) << c.name << i;
            EXPECT_NEAR(out[size_t(i)].y, expected[i].y, 0.05) << c.name << i;
        }
    }
    // 0.958 for the first example.
    EXPECT_NEAR(CameraAlignmentWizard::computeAlignment(square, QSize(2592, 1944), 500, 300, 1.0f, false).mapScale,
                0.958, 5e-4);
    // At twice the scale the marks are twice as far apart for the same field.
    const QList<QPointF> doubled{{296, -472}, {2296, -472}, {2296, -2472}, {296, -2472}};
    // The target is now 360 mm wide and spans 2000 pixels, again 0.18 mm each. The lower marks lie
    // beyond the picture's 1944 rows, which this figure does not depend on.
    EXPECT_NEAR(CameraAlignmentWizard::computeAlignment(doubled, QSize(2592, 1944), 500, 300, 2.0f, false).mmPerPixel,
                0.18f, 1e-5);
}

// Bed, scale and marks are those of the first worked example, so the stored numbers can be checked
// against it.
TEST_F(CameraAlignment, FinishStoresThePerspectiveAndTheMapScale)
{
    storeLens();
    device.width = 500;
    device.height = 300;
    CameraAlignmentWizard::targetScale = 1.0f;
    // With the flag set the wizard keeps the 1.0 above instead of fitting the target to this bed,
    // which would change the distance the marks stand for.
    CameraAlignmentWizard::targetScaleInitialised = true;
    open();
    captureToMarks(frame(2592, 1944));
    for (const QPointF &p : QList<QPointF>{{796, -472}, {1796, -472}, {1796, -1472}, {796, -1472}})
        mark(p);
    click(form().pbNext);
    ASSERT_EQ(page(), 6);
    EXPECT_EQ(form().pbNext->text(), "Finish");
    // Emptied just before Finish, so the events found below come from storing and not from opening
    // the wizard.
    host.laserEvents.clear();
    click(form().pbNext);
    EXPECT_EQ(wizard->result(), int(QDialog::Accepted));
    const QJsonArray stored = device.settings.value("inversePerspective").toArray();
    ASSERT_EQ(stored.size(), 9);
    // Column order: element (0, 0) first, (0, 2) at 6; a pure scale about
    // the centre by 5.5556 / 5.5556 px per mm and 1000 px per 180 mm.
    const double k = 5.555556 * 180.0 / 1000.0;
    // k comes to 1, since 5.5556 x 180 / 1000 = 1, so the stored matrix is nearly the identity.
    EXPECT_NEAR(stored[0].toDouble(), k, 1e-3);
    EXPECT_NEAR(stored[4].toDouble(), k, 1e-3);
    EXPECT_NEAR(stored[1].toDouble(), 0.0, 1e-6);
    // Index 6 is where the x shift sits in column order; row order would have it at 2. With k at 1
    // the shift is about 0.
    EXPECT_NEAR(stored[6].toDouble(), 1296 - 1296 * k, 0.5);
    EXPECT_NEAR(device.settings.value("mapScale").toDouble(), 0.958, 5e-4);
    // Compared with an explicit false: a missing key would give an undefined value and fail.
    EXPECT_EQ(device.settings.value("isHeadCamera"), QJsonValue(false));
    EXPECT_TRUE(host.laserEvents.contains(DeviceChanged));
    EXPECT_TRUE(host.laserEvents.contains(CameraDefaultsChanged));
}

TEST_F(CameraAlignment, MarksThatFoldThePictureStoreNothing)
{
    storeLens(1000, 1000);
    // An earlier alignment is on the device, so the test can tell leaving it alone from
    // overwriting it.
    device.settings.insert("inversePerspective", QJsonArray{1, 0, 0, 0, 1, 0, 0, 0, 1});
    device.settings.insert("mapScale", 0.75);
    const QJsonObject before = device.settings;
    open();
    captureToMarks(frame(1000, 1000));
    // Three marks on one line pass the order check (their turn counts as
    // left), but no perspective maps them onto a square.
    for (const QPointF &p : QList<QPointF>{{100, -500}, {500, -500}, {900, -500}, {500, -100}})
        mark(p);
    // Four marks still there means the order check let them through, as a refusal would have
    // emptied the list. The turn in the middle of the line is zero; the other three go left.
    ASSERT_EQ(marks().size(), 4);
    click(form().pbNext);
    ASSERT_EQ(page(), 6);
    host.laserEvents.clear();
    AlertRecorder boxes;
    click(form().pbNext);
    EXPECT_EQ(boxes.titles, QStringList{"Alignment not stored"});
    // The dialog stays open and returns to the marks with an empty list, so the user can click
    // them anew.
    EXPECT_NE(wizard->result(), int(QDialog::Accepted));
    EXPECT_EQ(page(), 5);
    EXPECT_TRUE(marks().isEmpty());
    EXPECT_FALSE(form().pbNext->isEnabled());
    EXPECT_EQ(device.settings, before);
    EXPECT_FALSE(host.laserEvents.contains(DeviceChanged));

    // The solver's own refusals and infinities count the same.
    const QList<QPointF> same{{10, -10}, {10, -10}, {10, -10}, {10, -10}};
    // Marks on one spot are 0 pixels apart, which leaves no finite scale; the result reports that
    // through valid.
    EXPECT_FALSE(CameraAlignmentWizard::computeAlignment(same, QSize(100, 100), 100, 100, 1.0f, false).valid);
}

// The rig brings a protocol and a device of its own, so lens, bed size and wizard are set up by
// hand: storeLens() and open() would use the fixture's device.
TEST_F(CameraAlignment, AnOrvixKeepsTheAlignmentOnTheBoardToo)
{
    gcodetest::ControllerRig<Protocol_GRBL_Orvix> rig;
    ASSERT_TRUE(rig.start());
    Protocol_GRBL_Orvix &orvix = *rig.protocol;
    LaserDevice &machineDevice = rig.device;
    appState().protocol = &orvix;
    appState().device = &machineDevice;
    machineDevice.settings.insert("cameraMatrix", QJsonArray{1000.0, 0, 0, 0, 1000.0, 0, 1296.0, 972.0, 1.0});
    machineDevice.settings.insert("distortionMatrix", QJsonArray{0, 0, 0, 0, 0});
    machineDevice.width = 500;
    machineDevice.height = 300;
    CameraAlignmentWizard::targetScaleInitialised = true;
    wizard = std::make_unique<CameraAlignmentWizard>(nullptr, &machineDevice, &orvix, "cam");
    wizard->show();
    settle();
    captureToMarks(frame(2592, 1944));
    for (const QPointF &p : QList<QPointF>{{796, -472}, {1796, -472}, {1796, -1472}, {796, -1472}})
        mark(p);
    click(form().pbNext);
    click(form().pbNext);
    EXPECT_EQ(wizard->result(), int(QDialog::Accepted));
    // The line may reach the controller after the dialog has closed, so it is polled for.
    ASSERT_TRUE(pollUntil([&] { return !rig.controller.lines().isEmpty() &&
                                       rig.controller.lines().last().startsWith("SetCameraValue:"); },
                          kHangMs));
    // The last number is the map scale.
    const QByteArray line = rig.controller.lines().last();
    EXPECT_NEAR(line.mid(line.lastIndexOf(',') + 1).toDouble(), 0.958, 5e-4);
    ASSERT_TRUE(rig.idle());
    // rig ends with this test's body, before TearDown runs, so the wizard using it goes first and
    // the program's pointers return to the fixture's objects.
    wizard.reset();
    appState().protocol = &protocol;
    appState().device = &device;
}

// Stores through the card's files where the Orvix test reads a command line. With the automatic
// capture, Next alone parks the head and asks for the picture.
TEST_F(CameraAlignment, AFaelite2KeepsTheAlignmentInItsCardsLensFile)
{
    faelitetest::CardRig<Protocol_Faelite2> rig;
    rig.protocol.settleSteps = 1;
    ASSERT_TRUE(rig.start());
    LaserDevice &machineDevice = rig.device;
    machineDevice.width = 500;
    machineDevice.height = 300;
    appState().protocol = &rig.protocol;
    appState().device = &machineDevice;
    CameraAlignmentWizard::targetScaleInitialised = true;
    wizard = std::make_unique<CameraAlignmentWizard>(nullptr, &machineDevice, &rig.protocol, "cam");
    wizard->show();
    settle();
    // No lens stored: the card machine's default lens, and the capture by itself.
    ASSERT_EQ(page(), 2);
    click(form().pbNext);
    ASSERT_TRUE(wizard->headParked);
    deliver(frame(2592, 1944));
    ASSERT_EQ(page(), 5);
    for (const QPointF &p : QList<QPointF>{{796, -472}, {1796, -472}, {1796, -1472}, {796, -1472}})
        mark(p);
    click(form().pbNext);
    click(form().pbNext);
    EXPECT_EQ(wizard->result(), int(QDialog::Accepted));
    EXPECT_TRUE(rig.idle());
    // A file that was not written reads as an empty array and then an empty object, so the checks
    // below fail plainly instead of the test breaking off.
    const QJsonObject written =
        QJsonDocument::fromJson(rig.card.file("/sd/lensdata.txt").value_or(QByteArray())).object();
    EXPECT_EQ(written.value("inversePerspective").toArray().size(), 9);
    // Held against the device's own value and not 0.958, because the card machine's factor of 1.14
    // enters its map scale.
    EXPECT_EQ(written.value("mapScale"), machineDevice.settings.value("mapScale"));
    EXPECT_EQ(written.value("isHeadCamera"), QJsonValue(false));
    wizard.reset();
    appState().protocol = &protocol;
    appState().device = &device;
}

// The wizard has to be open, since it is what removes the saved still; the signal is sent by hand
// in place of a camera saving one.
TEST_F(CameraAlignment, ASavedStillIsRemoved)
{
    storeLens();
    open();
    QTemporaryDir dir;
    const QString still = dir.filePath("still.png");
    ASSERT_TRUE(frame(8, 8).save(still));
    emit cameraCap().imageSaved(3, still);
    EXPECT_FALSE(QFile::exists(still));
    // A name of nothing there is left alone.
    emit cameraCap().imageSaved(4, dir.filePath("never.png"));
}
