// The job preview offscreen, driven through its own controls: the time line
// and the speed slider by their keys, Play, the check boxes, Ok, the
// "Start here" menu clicked where its actions are, Save Image answered
// through the file dialog's handler; the play clock is the test's.

#include "ui/dialogs/preview/previewdialog.h"

#include "app/core/appstate.h"
#include "fakes/recordingprotocol.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "support/linepath.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/preview/simulationwidget.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/theme/core_theme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Puts test-owned preferences, theme and protocol into the global state, with no device, and puts
// the former ones back afterwards. Tests set up prefs, protocol or plan first and then call
// open(), because the dialog reads them while it is built.
class Preview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPrefs = std::exchange(appState().prefs, &prefs);
        savedTheme = std::exchange(appState().theme, &theme);
        savedDevice = std::exchange(appState().device, nullptr);
        savedProtocol = std::exchange(appState().protocol, &protocol);
        savedUnits = appState().uiUnits.mode;
        prefs.antialiasing = false;
        cuts.subLayers[0].type = CutType_Line;
        cuts.subLayers[0].speed = 100.0f;
    }
    void TearDown() override
    {
        // The dialog goes first, while the global state still points to the test's objects, so its
        // destructor never meets the restored ones.
        dialog.reset();
        appState().prefs = savedPrefs;
        appState().theme = savedTheme;
        appState().device = savedDevice;
        appState().protocol = savedProtocol;
        appState().uiUnits.setMode(savedUnits);
        setKeyboardModifiersReader({});
        // A test's handler may capture its local variables by reference; left installed, it would
        // refer to variables that no longer exist.
        setFileDialogHandler({});
    }
    // A 1000 mm cut from the origin at 100 mm/s: about 10 s, 2000 ticks.
    PreviewDialog &open(bool show = true)
    {
        // Only an empty plan gets the default cut. A test that appended its own items keeps them,
        // and a second open() uses the same plan again.
        if (plan.items.isEmpty())
            plan.items.append(linePath(&cuts, {{0, 0}, {1000, 0}}, false));
        // The new dialog is built before the old one is deleted by the assignment. References from
        // an earlier open() are dead after this line.
        dialog = std::make_unique<PreviewDialog>(nullptr, &plan, Point2());
        if (show) {
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        }
        return *dialog;
    }
    // Delivers one step of the play timer by hand, so no test waits for real time. How far the
    // step goes depends on playClock alone.
    void tick()
    {
        QTimerEvent event(dialog->playTimerId());
        QApplication::sendEvent(dialog.get(), &event);
    }
    // The pop-up menu "Start here" opened, or null.
    QMenu *openStartHere()
    {
        // The click has to return with the menu still open, so this works only while the menu is
        // popped up without blocking.
        QTest::mouseClick(dialog->pbRunFromHere, Qt::LeftButton);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }
    // Clicks at the centre of the action's rectangle, in the menu's own coordinates. Unlike
    // trigger(), this goes through the menu's mouse handling.
    void clickIn(QMenu *menu, QAction *action)
    {
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    }
    void keys(QWidget *target, Qt::Key key, int times)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(target, key);
    }

    // The order of declaration matters: the dialog comes last and is destroyed first, before the
    // plan it was given and the cut setting the plan's paths were built with.
    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    Core_Theme theme;
    Core_Theme *savedTheme = nullptr;
    LaserDevice *savedDevice = nullptr;
    RecordingProtocol protocol;
    Protocol *savedProtocol = nullptr;
    int savedUnits = 0;
    CutSetting cuts;
    CutPlan plan;
    std::unique_ptr<PreviewDialog> dialog;
};

TEST_F(Preview, SimTimesReadAsMinutesOrHours)
{
    // Fractions are cut off, not rounded: 75.9 s is one minute and 15.9 s and reads 1:15. Hours
    // appear from 3600 s on, so 3599.9 still reads 59:59, while 3725 = 3600 + 2 × 60 + 5 reads
    // 1:02:05 with the minutes padded.
    const std::pair<float, const char *> cases[] = {
        {5400.0f, "1:30:00"}, {59.9f, "0:59"}, {75.9f, "1:15"}, {3725.0f, "1:02:05"}, {0.0f, "0:00"}, {3599.9f, "59:59"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(PreviewDialog::formatSimTime(seconds), QLatin1String(text)) << seconds;
}

TEST_F(Preview, TheStatisticsLineIsInTheInterfaceUnits)
{
    // The dialog is not shown, so the constructor alone must have filled the labels.
    PreviewDialog &d = open(false);
    const SimulationWidget &view = *d.widget;
    EXPECT_NEAR(view.cutDistance, 1000.0f, 0.01f);
    // The call with two arguments fills %1 and %2 together and leaves %3 in place. Each later
    // times.arg() puts the unit there, so one string serves both millimetres and inches.
    const QString times = QStringLiteral("(~%1)   Rapid moves: 0 %3 (~0:00)   Total time estimated: %2")
                              .arg(PreviewDialog::formatSimTime(view.cutTime), PreviewDialog::formatSimTime(view.totalTime));
    EXPECT_EQ(d.lblCutStats->text(), QStringLiteral("Cut distance: 1000 mm ") + times.arg(QStringLiteral("mm")));
    EXPECT_EQ(d.lblTime->text(), PreviewDialog::formatSimTime(view.totalTime)) << "the whole job shown";

    appState().uiUnits.setMode(2);
    // This replaces the first dialog, so d and view must not be used from here on; times is a
    // finished string and stays valid.
    PreviewDialog &inches = open(false);
    // 1000 / 25.4 = 39.37
    EXPECT_EQ(inches.lblCutStats->text(), QStringLiteral("Cut distance: 39 in ") + times.arg(QStringLiteral("in")));
}

TEST_F(Preview, MostlyNegativeImageLayersOpenInverted)
{
    // The guess goes by the majority of the layers: 3 of 4 negative images open inverted, 1 of 4
    // does not, and a plan without layers does not either.
    struct Case
    {
        int negativeImages, others;
        bool inverted;
    } cases[] = {{2, 0, true}, {3, 1, true}, {1, 0, true}, {1, 3, false}, {0, 1, false}, {0, 0, false}};
    for (const Case &c : cases) {
        CutPlan layered;
        for (int i = 0; i < c.negativeImages + c.others; ++i) {
            auto *layer = new CutSetting;
            if (i < c.negativeImages) {
                layer->subLayers[0].type = CutType_Image;
                layer->negative = true;
            }
            layered.layers.append(layer);
        }
        layered.layers.append(nullptr); // not counted
        // Declared after the plan, so it is destroyed before the layers it was given.
        PreviewDialog d(nullptr, &layered, Point2());
        EXPECT_EQ(d.cbInvert->isChecked(), c.inverted) << c.negativeImages << " of " << c.others;
        EXPECT_EQ(d.widget->inverted, c.inverted);
        EXPECT_FALSE(prefs.previewInverted) << "the guess is not stored";
        // The null entry was there for the dialog's count only and is taken out before the plan is
        // destroyed.
        layered.layers.removeAll(nullptr);
    }
}

TEST_F(Preview, TheSpeedSliderStepsThroughItsTable)
{
    PreviewDialog &d = open();
    // The text before the slider has moved; the table's own label for the same speed is "x 1", as
    // the loop below finds.
    EXPECT_EQ(d.lblPlaySpeed->text(), QStringLiteral("1.0x"));
    QTest::keyClick(d.hsPlaySpeed, Qt::Key_Home);
    const char *labels[] = {"/ 10", "/ 5", "/ 2", "x 1", "x 2", "x 5", "x 10", "x 20", "x 40"};
    const float factors[] = {0.1f, 0.2f, 0.5f, 1, 2, 5, 10, 20, 40};
    // The index is the slider's value plus 3: 0 is the value -3 and "/ 10", 3 is the value 0 and
    // "x 1", 8 is the value 5 and "x 40".
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(d.hsPlaySpeed->value(), i - 3);
        EXPECT_EQ(d.lblPlaySpeed->text(), QLatin1String(labels[i]));
        EXPECT_EQ(PreviewDialog::speedFactor(i - 3), factors[i]);
        QTest::keyClick(d.hsPlaySpeed, Qt::Key_PageUp);
    }
    // The ninth Page Up was pressed at the top of the range and must leave the slider there.
    EXPECT_EQ(d.hsPlaySpeed->value(), 5);
}

TEST_F(Preview, PlayRestartsAtTheEndAndMovesByRealTimeTimesTheSpeed)
{
    PreviewDialog &d = open();
    qint64 now = 1000;
    // The clock captures now by reference, so adding to now is all it takes to let time pass, in
    // milliseconds.
    d.playClock = [&] { return now; };
    const int total = d.hsProgress->maximum();
    // The steps below reach 400 and 401; a shorter job would stop at its end first and hide a
    // wrong step.
    ASSERT_GT(total, 1000);
    ASSERT_EQ(d.hsProgress->value(), total);
    QTest::keyClick(d.hsPlaySpeed, Qt::Key_End); // x 40

    QTest::mouseClick(d.pbPlay, Qt::LeftButton);
    EXPECT_TRUE(d.isPlaying());
    EXPECT_EQ(d.hsProgress->value(), 0) << "Play at the end starts again";
    EXPECT_EQ(d.pbPlay->text(), QStringLiteral("Pause"));
    now += 50;
    tick();
    // (int)(40 × 200 × 50 / 1000 + 0.5) = 400 ticks, 2 s of the job.
    EXPECT_EQ(d.hsProgress->value(), 400);
    EXPECT_EQ(d.lblTime->text(), QStringLiteral("0:02"));
    tick(); // no time passed
    EXPECT_EQ(d.hsProgress->value(), 400);

    // Pause holds it; Play goes on from there.
    QTest::mouseClick(d.pbPlay, Qt::LeftButton);
    EXPECT_FALSE(d.isPlaying());
    EXPECT_EQ(d.pbPlay->text(), QStringLiteral("Play"));
    // Half a second passes while paused. It must neither move the slider now nor be caught up
    // after the next Play, where at / 10 it would add 0.1 × 200 × 0.5 = 10 ticks to the single one
    // expected.
    now += 500;
    tick();
    EXPECT_EQ(d.hsProgress->value(), 400);
    QTest::keyClick(d.hsPlaySpeed, Qt::Key_Home); // / 10
    QTest::mouseClick(d.pbPlay, Qt::LeftButton);
    now += 50; // 0.1 × 200 × 0.05 = 1
    tick();
    EXPECT_EQ(d.hsProgress->value(), 401);

    // Past the end: the end, and stopped.
    now += 1000000;
    // A thousand seconds at / 10 would be 20000 ticks, far beyond the job, so the step has to be
    // limited to the maximum.
    tick();
    EXPECT_EQ(d.hsProgress->value(), total);
    EXPECT_FALSE(d.isPlaying());
    EXPECT_FALSE(d.pbPlay->isChecked());
    EXPECT_EQ(d.pbPlay->text(), QStringLiteral("Play"));
}

TEST_F(Preview, BackOneTickRedrawsFromTheStartForwardContinues)
{
    PreviewDialog &d = open();
    SimulationWidget &view = *d.widget;
    // Each grab() paints the widget once, and the drawing may need several paints to finish. The
    // limit of 100 keeps a drawing that never completes from hanging the test.
    for (int i = 0; i < 100 && !view.drawingComplete; ++i)
        view.grab();
    ASSERT_TRUE(view.drawingComplete);
    EXPECT_FALSE(d.pbRunFromHere->isEnabled()) << "at the end";

    // Taken as a base, because the paints above may have counted redraws already.
    const int redraws = view.fullRedraws();
    QTest::keyClick(d.hsProgress, Qt::Key_Left);
    EXPECT_TRUE(d.pbRunFromHere->isEnabled());
    view.grab();
    EXPECT_EQ(view.fullRedraws(), redraws + 1);
    // Read one tick before the end, to show below that stepping forward does not throw away what
    // the replay has taken up.
    const int consumed = view.simulator.consumedCount;

    QTest::keyClick(d.hsProgress, Qt::Key_Right);
    view.grab();
    EXPECT_EQ(view.fullRedraws(), redraws + 1) << "forward continues the picture";
    // Equal is allowed: the last tick may still lie in the segment already taken up.
    EXPECT_GE(view.simulator.consumedCount, consumed);
    EXPECT_FALSE(d.pbRunFromHere->isEnabled());

    // At the end a from-here action does nothing and the dialog stays.
    d.actionStartFromHere->trigger();
    // trigger() does not pass through the disabled button, so it is the action itself that must
    // refuse at the end.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.fromHere(), PreviewDialog::None);
}

// Item 0: 10 mm along y 0; item 1: 1000 mm along y 50. Three quarters
// into the job the head is inside item 1's only primitive.
TEST_F(Preview, AFromHereActionHandsBackTheSegmentTheTimeLineStandsAt)
{
    // Added before open(), which therefore leaves its default cut out.
    plan.items.append(linePath(&cuts, {{0, 0}, {10, 0}}, false));
    plan.items.append(linePath(&cuts, {{0, 50}, {1000, 50}}, false));
    // Each flag adds one action to the menu; the list of three expected below needs both.
    protocol.controllerFiles = true;
    protocol.machineFiles = true;
    PreviewDialog &d = open();
    QTest::keyClick(d.hsProgress, Qt::Key_Home);
    // 75 steps of one hundredth stand at about 75 %. Item 0 takes only 0.1 s of roughly 10 s, so
    // this point is deep inside item 1 and small changes in the timing do not matter.
    keys(d.hsProgress, Qt::Key_PageUp, 75); // pages of total / 100
    // No paint has caught the replay up yet: the action does.
    QMenu *menu = openStartHere();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions(), (QList<QAction *>{d.actionStartFromHere, d.actionSendFromHere, d.actionSaveFromHere}));
    clickIn(menu, d.actionSaveFromHere);
    // Choosing an action ends the dialog as accepted; fromHere() then tells which action it was
    // and resumePoint() where to go on.
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.fromHere(), PreviewDialog::Save);
    EXPECT_EQ(d.resumePoint(), (std::array<int32_t, 3>{1, 0, 0}));
}

TEST_F(Preview, TheStartHereMenuOffersWhatTheMachineCanDo)
{
    // Start is offered in every row, and each ability adds one action. In the last row both flags
    // are set but there is no protocol, so only Start is left.
    struct Case
    {
        bool send, save, noProtocol;
        int actions;
    } cases[] = {{false, false, false, 1}, {true, false, false, 2}, {false, true, false, 2}, {true, true, true, 1}};
    for (const Case &c : cases) {
        protocol.controllerFiles = c.send;
        protocol.machineFiles = c.save;
        appState().protocol = c.noProtocol ? nullptr : &protocol;
        PreviewDialog &d = open();
        // The dialog opens at the end of the job, where the button is disabled, so the time line
        // has to be moved first.
        QTest::keyClick(d.hsProgress, Qt::Key_Home);
        QMenu *menu = openStartHere();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), c.actions) << c.send << c.save;
        EXPECT_EQ(menu->actions().first(), d.actionStartFromHere);
        EXPECT_EQ(menu->actions().contains(d.actionSendFromHere), c.send && !c.noProtocol);
        // Closed here because openStartHere() takes whatever popup is active, and the next pass
        // replaces the dialog.
        menu->close();
    }
    // Start from the beginning: the first segment, a primitive of item 0.
    PreviewDialog &d = open();
    // The last row left the protocol null, so this part also shows that Start works without one.
    QTest::keyClick(d.hsProgress, Qt::Key_Home);
    QMenu *menu = openStartHere();
    ASSERT_NE(menu, nullptr);
    clickIn(menu, d.actionStartFromHere);
    EXPECT_EQ(d.fromHere(), PreviewDialog::Start);
    EXPECT_EQ(d.resumePoint(), (std::array<int32_t, 3>{0, 0, 0}));
}

TEST_F(Preview, KeysZoomEscapeAcceptsAndTheRestAreSwallowed)
{
    PreviewDialog &d = open();
    const float zoom = d.widget->zoom();
    // Plus and Equal both zoom in by 1.25, and Minus takes one such step back: after two steps in
    // and one out, 1.25 is left.
    QTest::keyClick(&d, Qt::Key_Plus);
    EXPECT_NEAR(d.widget->zoom(), zoom * 1.25f, 1e-5f);
    QTest::keyClick(&d, Qt::Key_Equal);
    EXPECT_NEAR(d.widget->zoom(), zoom * 1.25f * 1.25f, 1e-5f);
    QTest::keyClick(&d, Qt::Key_Minus);
    EXPECT_NEAR(d.widget->zoom(), zoom * 1.25f, 1e-5f);
    // In a plain QDialog, Return would press a default button, and push buttons become candidates
    // for that by themselves.
    QTest::keyClick(&d, Qt::Key_Return);
    QTest::keyClick(&d, Qt::Key_A);
    EXPECT_TRUE(d.isVisible()) << "no default button, no other key";
    // A plain QDialog rejects on Escape. Here it accepts, which matters because some settings are
    // stored only then.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
}

TEST_F(Preview, CheckBoxesAreStoredAtOnceTheRestOnlyOnAccept)
{
    // The preference holds the slider's value, not the factor: 2 stands for "x 5".
    prefs.previewPlaySpeed = 2;
    PreviewDialog &d = open();
    EXPECT_EQ(d.lblPlaySpeed->text(), QStringLiteral("x 5")) << "the stored speed";
    QTest::mouseClick(d.cbShowTraversals, Qt::LeftButton);
    EXPECT_FALSE(prefs.previewShowTraversals);
    EXPECT_FALSE(d.widget->showTraversals);
    QTest::mouseClick(d.cbShadeByPower, Qt::LeftButton);
    EXPECT_TRUE(prefs.previewShadeByPower);
    EXPECT_TRUE(d.widget->shadeByPower);
    // The picture inverts at once, but the preference waits for an accept, unlike the two check
    // boxes above.
    QTest::mouseClick(d.cbInvert, Qt::LeftButton);
    EXPECT_TRUE(d.widget->inverted);
    QTest::keyClick(d.hsPlaySpeed, Qt::Key_End);
    d.move(120, 90);
    d.resize(700, 400); // wider than the form's least width

    d.close(); // the window's close button: rejected
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_FALSE(prefs.previewInverted);
    EXPECT_EQ(prefs.previewPlaySpeed, 2);
    // Position and size are stored even though the dialog was rejected.
    EXPECT_EQ(prefs.previewPosX, 120.0f);
    EXPECT_EQ(prefs.previewPosY, 90.0f);
    EXPECT_EQ(prefs.previewSizeX, 700.0f);
    EXPECT_EQ(prefs.previewSizeY, 400.0f);

    PreviewDialog &again = open();
    QTest::mouseClick(again.cbInvert, Qt::LeftButton);
    // End puts the slider at its highest value, 5, and that is the number stored below.
    QTest::keyClick(again.hsPlaySpeed, Qt::Key_End);
    QTest::mouseClick(again.pbOk, Qt::LeftButton);
    EXPECT_EQ(again.result(), int(QDialog::Accepted));
    EXPECT_TRUE(prefs.previewInverted);
    EXPECT_EQ(prefs.previewPlaySpeed, 5);
}

TEST_F(Preview, TheStoredGeometryIsRestoredUnlessShiftOrOffEveryScreen)
{
    prefs.previewPosX = 40.0f;
    prefs.previewPosY = 30.0f;
    prefs.previewSizeX = 720.0f;
    prefs.previewSizeY = 350.0f;
    PreviewDialog &d = open();
    EXPECT_EQ(d.pos(), QPoint(40, 30));
    EXPECT_EQ(d.size(), QSize(720, 350));

    // Shift held while the dialog opens makes it ignore the stored geometry and take the form's
    // 744 × 558.
    setKeyboardModifiersReader([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
    EXPECT_EQ(open().size(), QSize(744, 558));
    // With Shift still reported, the cases below would get the form's size for the wrong reason.
    setKeyboardModifiersReader({});

    prefs.previewPosX = -20000.0f;
    EXPECT_EQ(open().size(), QSize(744, 558));
    // The position is valid again, so the width of 0 alone must make the dialog drop the stored
    // size; the height of 350 is not used either.
    prefs.previewPosX = 40.0f;
    prefs.previewSizeX = 0.0f;
    EXPECT_EQ(open().size(), QSize(744, 558));
}

TEST_F(Preview, SaveImageIsTransparentWithShiftAloneAndRemembersTheFolder)
{
    PreviewDialog &d = open();
    d.widget->grab();
    QTemporaryDir dir;
    QString answer;
    FileDialogRequest asked;
    // Stands in for the file dialog: it keeps the request for the checks below and returns the
    // prepared answer. An empty list means the user cancelled.
    setFileDialogHandler([&](const FileDialogRequest &request, int &) {
        asked = request;
        return answer.isEmpty() ? QStringList() : QStringList{answer};
    });
    prefs.lastExportPath = QStringLiteral("/nowhere");

    // Cancelled: nothing saved, the folder kept.
    QTest::mouseClick(d.pbSaveImage, Qt::LeftButton);
    EXPECT_EQ(asked.caption, QStringLiteral("Save Image"));
    EXPECT_EQ(asked.filters, QStringList{QStringLiteral("Image files (*.png *.jpg)")});
    EXPECT_EQ(asked.startFolder, QStringLiteral("/nowhere"));
    EXPECT_EQ(asked.mode, int(FileDialogSaveFile));
    EXPECT_EQ(asked.defaultExtension, QStringLiteral("png"));
    EXPECT_EQ(prefs.lastExportPath, QStringLiteral("/nowhere"));

    // Shift alone gives a transparent background. With Ctrl held as well the image is opaque, so
    // the held keys must be exactly Shift. The names end in .png because JPEG stores no alpha.
    struct Case
    {
        const char *name;
        Qt::KeyboardModifiers held;
        int alpha;
    } cases[] = {{"shift.png", Qt::ShiftModifier, 0},
                 {"shiftctrl.png", Qt::ShiftModifier | Qt::ControlModifier, 255},
                 {"none.png", Qt::NoModifier, 255}};
    for (const Case &c : cases) {
        // held is copied into the reader, which stays installed after the loop variable is gone.
        setKeyboardModifiersReader([held = c.held] { return held; });
        answer = dir.filePath(QLatin1String(c.name));
        QTest::mouseClick(d.pbSaveImage, Qt::LeftButton);
        const QImage saved(answer);
        ASSERT_FALSE(saved.isNull()) << c.name;
        EXPECT_EQ(qAlpha(saved.pixel(5, 5)), c.alpha) << c.name;
    }
    // The folder of the chosen file is remembered, without the file's name.
    EXPECT_EQ(prefs.lastExportPath, dir.path());
}

TEST_F(Preview, TheLegendTakesTheThemesColoursAndShowsOnlyWhatIsAsked)
{
    PreviewDialog &d = open();
    // Classic Light: "PreviewCut" #000000, "PreviewBackground" #ECF0F1.
    EXPECT_TRUE(d.lblLegendCutText->isVisible());
    EXPECT_TRUE(d.lblLegendMoveImg->isVisible());
    EXPECT_FALSE(d.lblLegendBacklashLowText->isVisible());
    EXPECT_FALSE(d.lblLegendBacklashHighImg->isVisible());
    EXPECT_EQ(d.lblLegendCutText->styleSheet(), QStringLiteral("QLabel {color: #000000; }"));
    // Only the end is compared, because the label's sheet may have other rules before the colour.
    EXPECT_TRUE(d.lblLegendMoveImg->styleSheet().endsWith(QStringLiteral("QLabel {border-color: #000000; }")));
    // Filled with "PreviewMove" #AAFF6D6D.
    const QColor fill = d.lblLegendMoveImg->pixmap().toImage().pixelColor(3, 3);
    EXPECT_EQ(fill.red(), 255);
    // A pixmap with alpha usually stores its colours multiplied by it: 109 × 170 / 255 is rounded
    // to 73, and back again that gives about 109.5. Hence the tolerance; red at 255 comes back
    // exactly.
    EXPECT_NEAR(fill.green(), 0x6d, 2);
    EXPECT_NEAR(fill.alpha(), 0xaa, 1);
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(d.lblLegendCutText->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    // rgb() leaves the alpha out, so only the shadow's colour is compared.
    EXPECT_EQ(shadow->color().rgb(), QColor(0xec, 0xf0, 0xf1).rgb());
    EXPECT_EQ(shadow->blurRadius(), 20.0);
    EXPECT_EQ(shadow->offset(), QPointF(3, 3));

    // Inverted: text and shadow change places.
    QTest::mouseClick(d.cbInvert, Qt::LeftButton);
    EXPECT_EQ(d.lblLegendMoveText->styleSheet(), QStringLiteral("QLabel {color: #ecf0f1; }"));
    // The same pointer is read again, so the dialog must recolour this effect; setting a new one
    // on the label would delete it.
    EXPECT_EQ(shadow->color().rgb(), QColor(0, 0, 0).rgb());

    d.cbBacklash->setChecked(true);
    // setChecked() does not emit clicked(), so the slot has to be called by hand.
    d.on_cbBacklash_clicked(true);
    EXPECT_TRUE(SimulationWidget::backlashDisplay);
    EXPECT_TRUE(d.lblLegendBacklashHighText->isVisible());
    // backlashDisplay is static and outlives the dialog; left on, it would carry over into later
    // tests.
    d.on_cbBacklash_clicked(false);
    d.cbBacklash->setChecked(false);

    QTest::mouseClick(d.cbShowLegend, Qt::LeftButton);
    for (QLabel *label : {d.lblLegendCutText, d.lblLegendCutImg, d.lblLegendMoveText, d.lblLegendMoveImg})
        EXPECT_FALSE(label->isVisible()) << label->objectName().toStdString();
}

} // namespace
