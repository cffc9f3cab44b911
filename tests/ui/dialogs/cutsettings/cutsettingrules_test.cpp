// The rules that tie the layer editor's controls together, and the galvo
// editor's timing page.

#include "support/localeguard.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include "tests/fakes/recordingprotocol.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"

#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Selects whatever the box holds, so the typed text replaces the old value instead of being added
// to it. The focus stays in the box afterwards, so a check made straight after this sees how the
// dialog reacts to typing alone. Use typeAndLeave when the field has to be finished.
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// A click on a check box's indicator, wherever its direction puts it (a
// box without text answers nowhere else).
void clickBox(QAbstractButton *box)
{
    // The option carries the box's own rectangle, state and layout direction, which lets the style
    // return a mirrored indicator for a right-to-left box.
    QStyleOptionButton option;
    option.initFrom(box);
    // initFrom knows only the widget, not its caption, so the text is added by hand before the
    // style measures.
    option.text = box->text();
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// Typing and then leaving the field, as Tab does.
void typeAndLeave(QAbstractSpinBox *box, const QString &text)
{
    typeInto(box, text);
    // Losing the focus makes a spin box report that editing is finished. The 8 in "80" is then
    // only a step on the way, and the checks see the whole number.
    QTest::keyClick(box, Qt::Key_Tab);
}

// Points the global app state at preferences and a device owned by the fixture, and puts the old
// ones back afterwards. Google Test builds a new fixture for each test, so settings and layer
// values changed in one test do not reach the next.
class CutSettingRules : public ::testing::Test
{
protected:
    LocaleGuard localeGuard; // SetUp sets the default locale
    void SetUp() override
    {
        // Typed numbers such as "0.3" need a decimal point. Widgets pick up the default locale
        // when they are created, so this has to run before a test constructs a dialog.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppState &s = appState();
        savedPrefs = s.prefs;
        savedDevice = s.device;
        savedMode = s.uiUnits.mode;
        s.prefs = &prefs;
        s.device = &device;
        // Every test starts in unit mode 0. A test may switch modes freely, since TearDown
        // restores the saved one.
        s.uiUnits.setMode(0);
        device.setSettingBool("EnableZ", true);
    }
    // Runs even when a test body stops at a fatal failure. Without it the app state would keep
    // pointers to prefs and device after the fixture that holds them is destroyed.
    void TearDown() override
    {
        AppState &s = appState();
        s.prefs = savedPrefs;
        s.device = savedDevice;
        s.uiUnits.setMode(savedMode);
    }

    // The caller owns the result, but its device pointer borrows the fixture's device. Tests set
    // the capability flags before open and declare the protocol ahead of the dialog, so that it is
    // destroyed after the dialog.
    std::unique_ptr<RecordingProtocol> machine(const QString &name)
    {
        auto p = std::make_unique<RecordingProtocol>(name);
        p->device = &device;
        return p;
    }

    // Loads the fixture's layer into the dialog, so layer values must be set before this call. The
    // protocol may be left out. A failed ASSERT returns from this helper only; the test itself
    // carries on.
    template <class Dialog>
    void open(Dialog &d, Protocol *p = nullptr)
    {
        d.SetCutSetting(&layer, p);
        d.show();
        // Keyboard focus needs an active window, and typeInto and the Tab key depend on that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }

    // Presses OK and reads the first sub-layer of the dialog's own copies. The reference points
    // into the dialog, so it must not be used once the dialog is gone. Checks made before OK read
    // workingCopy instead.
    template <class Dialog>
    const CutSubLayer &stored(Dialog &d)
    {
        QTest::mouseClick(d.form->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return d.layerCopies.at(0).subLayer(0);
    }

    AppPrefs prefs;
    LaserDevice device;
    CutSetting layer;
    // Borrowed pointers, kept only to be handed back in TearDown.
    AppPrefs *savedPrefs = nullptr;
    LaserDevice *savedDevice = nullptr;
    int savedMode = 0;
};

TEST_F(CutSettingRules, APowerPassingItsPartnerTakesThePartnerAlong)
{
    auto dual = machine("Ruida");
    dual->minPower = true;
    dual->lasers = 2;
    dual->laserMask = 2;
    // Both lasers start at 30 to 60, so each number typed below either crosses its partner or
    // clearly does not.
    layer.subLayer(0).minPower = layer.subLayer(0).minPower2 = 30.0f;
    layer.subLayer(0).maxPower = layer.subLayer(0).maxPower2 = 60.0f;
    {
        CutSettingEdit d;
        open(d, dual.get());
        // 10 is below the minimum of 30, so the minimum must come down to 10.
        typeAndLeave(d.form->sbMaxPower, "10");
        EXPECT_DOUBLE_EQ(d.form->sbMinPower->value(), 10.0);
        EXPECT_FLOAT_EQ(d.workingCopy.subLayer(0).minPower, 10.0f);
        // The same rule upwards on the second laser: 80 is above its maximum of 60. The first
        // laser's pair has to stay at 10.
        typeAndLeave(d.form->sbMinPower_L2, "80");
        EXPECT_DOUBLE_EQ(d.form->sbMaxPower_L2->value(), 80.0);
        const CutSubLayer &s = stored(d);
        EXPECT_FLOAT_EQ(s.minPower, 10.0f);
        EXPECT_FLOAT_EQ(s.maxPower, 10.0f);
        EXPECT_FLOAT_EQ(s.minPower2, 80.0f);
        EXPECT_FLOAT_EQ(s.maxPower2, 80.0f);
    }
    {
        // A change that passes nothing leaves the partner alone.
        CutSettingEditGalvo g;
        // Expecting a maximum of 60 here also shows that OK in the first dialog left the fixture's
        // layer alone: with 10 loaded, typing 50 would have raised the maximum to 50.
        open(g, dual.get());
        typeAndLeave(g.form->sbMinPower, "50");
        EXPECT_DOUBLE_EQ(g.form->sbMaxPower->value(), 60.0);
        typeAndLeave(g.form->sbMinPower, "75");
        EXPECT_DOUBLE_EQ(g.form->sbMaxPower->value(), 75.0);
        EXPECT_FLOAT_EQ(g.workingCopy.subLayer(0).maxPower, 75.0f);
    }
}

// Interval and resolution are reciprocals: 25.4 / 254 gives 0.1 in mode 0, and 1 / 254 gives
// 0.003937 in mode 2, where the interval is in inches. Resolutions come out whole: 25.4 / 0.3 is
// 84.67 and shows as 85. Mode 4 expects the same millimetre figures as mode 0.
TEST_F(CutSettingRules, ResolutionAndIntervalFollowEachOther)
{
    struct Case
    {
        int unitMode;
        bool image;
        bool typeInterval; // else the resolution (lines per inch for fills)
        const char *typed;
        double partner;
    } cases[] = {{0, true, false, "254", 0.1},   {0, true, true, "0.3", 85},    {2, true, false, "254", 0.003937},
                 {2, true, true, "0.0118", 85},  {0, false, false, "100", 0.254}, {0, false, true, "0.2", 127},
                 {4, false, true, "0.2", 127},   {4, true, false, "127", 0.2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.unitMode << " typed " << c.typed);
        appState().uiUnits.setMode(c.unitMode);
        layer.subLayer(0).type = c.image ? CutType_Image : CutType_Fill;
        // A spin box signals nothing when set to the value it already has, so a matching start
        // could leave the partner untouched.
        layer.dpi = 300.0f; // away from every value typed
        CutSettingEdit d;
        open(d);
        Ui::CutSettingEdit *f = d.form;
        // The casts give both arms of each choice one common type, whatever spin box class the
        // form uses.
        QAbstractSpinBox *typed = c.image ? (c.typeInterval ? static_cast<QAbstractSpinBox *>(f->sbImgInterval)
                                                            : static_cast<QAbstractSpinBox *>(f->sbImgDPI))
                                          : (c.typeInterval ? static_cast<QAbstractSpinBox *>(f->sbInterval)
                                                            : static_cast<QAbstractSpinBox *>(f->sbLinesPerInch));
        // No Tab follows, so the partner has to keep up while the user is still typing.
        typeInto(typed, c.typed);
        double partner = 0;
        if (c.image)
            partner = c.typeInterval ? f->sbImgDPI->value() : f->sbImgInterval->value();
        else
            partner = c.typeInterval ? f->sbLinesPerInch->value() : f->sbInterval->value();
        // The tolerance is tighter than the rounding: 1 / 254 is 0.00393700787, which misses
        // 0.003937 by about 8e-9. The partner must therefore hold the value rounded to its shown
        // decimals.
        EXPECT_NEAR(partner, c.partner, 1e-9);
    }
}

// The sign alone picks the word. A positive kerf is "Outward" while a positive Z value is "In",
// and zero has its own text for each.
TEST_F(CutSettingRules, OffsetLabelsNameTheDirection)
{
    CutSettingEdit d;
    open(d);
    CutSettingEditGalvo g;
    open(g);
    struct Case
    {
        double value;
        const char *kerf, *z;
    } cases[] = {{-0.1, "Inward", "Out"}, {0.0, "(off)", "(none)"}, {0.25, "Outward", "In"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        d.form->sbKerf->setValue(c.value);
        g.form->sbKerf->setValue(c.value);
        EXPECT_EQ(d.form->lblKerfDir->text(), c.kerf);
        EXPECT_EQ(g.form->lblKerfDir->text(), c.kerf);
        for (auto [box, label] : {std::pair{d.form->sbZOffset, d.form->lblZOffsetDir},
                                  std::pair{d.form->sbZOffset_Scan, d.form->lblScanZOffsetDir},
                                  std::pair{d.form->sbZOffset_Img, d.form->lblImgZOffsetDir},
                                  std::pair{d.form->sbZPassStep, d.form->lblZStepDir},
                                  std::pair{d.form->sbZPassStep_Scan, d.form->lblScanZStepDir}}) {
            // Forces a change signal even if the box already holds the value: -0.1 is preceded by
            // -0.4, 0.25 by 1.0, and 0, which four times itself would not change, by 1.0.
            box->setValue(c.value * 4.0 + (c.value == 0.0 ? 1.0 : 0.0)); // a change, then the value
            box->setValue(c.value);
            EXPECT_EQ(label->text(), c.z) << box->objectName().toStdString();
        }
    }
    // Loading shows the direction of the layer's own kerf.
    layer.subLayer(0).kerf = -0.2f;
    // A new dialog is used because the label must be right from loading alone, with no edit to
    // trigger it.
    CutSettingEdit loaded;
    open(loaded);
    EXPECT_EQ(loaded.form->lblKerfDir->text(), "Inward");
}

// The expected angles match adding 45, dividing by 90 with the fraction dropped towards zero, and
// multiplying back. 135 gives 180 / 90 = 2, so 180; -100 gives -55 / 90, so 0; -135 gives -90 / 90
// = -1, so -90. Negative angles are therefore not the mirror of positive ones.
TEST_F(CutSettingRules, PassThroughEngravesAtThresholdAlongAnAxis)
{
    layer.subLayer(0).type = CutType_Image;
    struct Case
    {
        int angle, becomes;
    } cases[] = {{100, 90}, {135, 180}, {-100, 0}, {90, 90}, {-135, -90}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        layer.subLayer(0).angle = float(c.angle);
        CutSettingEdit d;
        open(d);
        Ui::CutSettingEdit *f = d.form;
        // Starts from a mode other than 0, so that the later check for index 0 proves pass-through
        // moved it.
        f->cbImgMode->setCurrentIndex(4);
        clickBox(f->cbPassThrough);
        EXPECT_EQ(f->sbImgAngle->value(), c.becomes);
        EXPECT_EQ(f->cbImgMode->currentIndex(), 0);
        // The "or" inside EXPECT_FALSE requires all three controls to be disabled; the "and" after
        // the second click requires all three to be back.
        EXPECT_FALSE(f->cbImgMode->isEnabled() || f->sbImgDPI->isEnabled() || f->rbMergeAll_Image->isEnabled());
        clickBox(f->cbPassThrough);
        EXPECT_TRUE(f->cbImgMode->isEnabled() && f->sbImgDPI->isEnabled() && f->rbMergeAll_Image->isEnabled());
        EXPECT_TRUE(f->sbRampLength_Image->isEnabled()); // threshold
    }
}

// In the laser editor, switching one mode on must clear the other and also disable the cleared
// mode's fields. The galvo part only checks that perforation opens and closes its own fields.
TEST_F(CutSettingRules, DotModeAndPerforationExcludeEachOtherOnlyInTheLaserEditor)
{
    auto ruida = machine("Ruida");
    ruida->dotMode = true;
    CutSettingEdit d;
    open(d, ruida.get());
    Ui::CutSettingEdit *f = d.form;
    clickBox(f->cbPerforationMode);
    EXPECT_TRUE(f->sbPerfCut->isEnabled());
    // click() toggles the button without a mouse event, so it does not depend on where the box
    // lies or whether its page is showing.
    f->cbDotMode->click();
    EXPECT_TRUE(f->cbDotMode->isChecked());
    EXPECT_FALSE(f->cbPerforationMode->isChecked());
    EXPECT_FALSE(f->sbPerfCut->isEnabled());
    EXPECT_TRUE(f->sbDotTime->isEnabled());
    clickBox(f->cbPerforationMode);
    EXPECT_FALSE(f->cbDotMode->isChecked());
    EXPECT_FALSE(f->sbDotTime->isEnabled());
    const CutSubLayer &s = stored(d);
    EXPECT_TRUE(s.perforate);
    EXPECT_FALSE(s.dotMode);

    CutSettingEditGalvo g;
    open(g);
    clickBox(g.form->cbPerforationMode);
    EXPECT_TRUE(g.form->sbPerfCut->isEnabled() && g.form->sbPerfSkip->isEnabled());
    clickBox(g.form->cbPerforationMode);
    EXPECT_FALSE(g.form->sbPerfCut->isEnabled());
}

// The two buttons act as independent switches when both lasers may run, and as an exclusive pair
// when only one may. The laser 1 button is expected to be on when the dialog opens.
TEST_F(CutSettingRules, TwoLasersTogetherOnlyWhereTheMachineAllowsIt)
{
    auto dual = machine("Ruida");
    dual->lasers = 2;
    dual->laserMask = 2;
    // A profile without the setting lets both run together.
    struct Case
    {
        bool set, onlyOne;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const auto [set, onlyOne] : cases) {
        SCOPED_TRACE(testing::Message() << "set " << set << " only one " << onlyOne);
        // All cases share one device, so each writes or removes the setting itself before its
        // dialog loads.
        if (set)
            device.setSettingBool("Laser2_OnlyOneAtOnce", onlyOne);
        else
            device.removeSetting("Laser2_OnlyOneAtOnce");
        CutSettingEdit d;
        open(d, dual.get());
        clickBox(d.form->rbLaser2);
        EXPECT_TRUE(d.form->rbLaser2->isChecked());
        EXPECT_EQ(d.form->rbLaser1->isChecked(), !onlyOne);
        // Clicking laser 1 takes the check back from laser 2, which is why laser 1 is stored as
        // enabled in every case below.
        if (onlyOne) {
            clickBox(d.form->rbLaser1);
            EXPECT_TRUE(d.form->rbLaser1->isChecked());
            EXPECT_FALSE(d.form->rbLaser2->isChecked());
        }
        const CutSubLayer &s = stored(d);
        EXPECT_TRUE(s.enableLaser1);
        EXPECT_EQ(s.enableLaser2, !onlyOne);
    }
}

// Each switch and the fields it governs, as the user clicks it on and off.
TEST_F(CutSettingRules, SwitchesEnableTheFieldsTheyGovern)
{
    auto ruida = machine("Ruida");
    ruida->frequencyOverride = ruida->defaultSpeed = ruida->defaultPower = ruida->cutThrough = true;
    ruida->startPause = false;
    ruida->lasers = 2;
    ruida->laserMask = 2;
    ruida->airAssistPower = true;
    CutSettingEdit d;
    layer.subLayer(0).runBlower = false;
    open(d, ruida.get());
    Ui::CutSettingEdit *f = d.form;
    struct Case
    {
        QAbstractButton *button;
        QList<QWidget *> fields;
        bool enabledWhenOn;
    } cases[] = {{f->cbLeadIn, {f->sbLeadAngle, f->sbLeadLength, f->rbLeadLine, f->rbLeadArc}, true},
                 {f->cbLeadOut, {f->sbLeadLength}, true},
                 {f->cbOverrideFrequency, {f->sbFrequency}, true},
                 {f->cbOverrideFrequency_Scan, {f->sbFrequency_Scan}, true},
                 {f->cbOverrideFrequency_Img, {f->sbFrequency_Img}, true},
                 {f->cbDotSizeCorrection_Img, {f->sbDotSize_Img}, true},
                 {f->cbDefaultSpeed, {f->sbSpeed}, false},
                 {f->cbDefaultPower, {f->sbMinPower, f->sbMaxPower}, false},
                 {f->cbDefaultPower_L2, {f->sbMinPower_L2, f->sbMaxPower_L2}, false},
                 {f->cbAirAssist, {f->cbAutoAirAssist, f->cbAirAssistPowerOverride}, true},
                 {f->cbFloodFill, {f->rbIndependent, f->rbMergeGroups, f->rbMergeAll}, false},
                 {f->cbCutThroughStart, {f->sbThroughPower, f->sbStartPause}, true},
                 {f->cbCutThroughEnd, {f->label_throughPower, f->sbEndPause}, true}};
    // Each case ends with its button off, and later ones build on that. The lead length is listed
    // under both lead switches: lead-in is already off when lead-out is tried, so lead-out alone
    // must enable the field.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        for (const bool on : {true, false}) {
            // Clicks only when the state differs, so a button's state after loading does not
            // matter.
            if (c.button->isChecked() != on)
                c.button->click();
            for (QWidget *w : c.fields)
                EXPECT_EQ(w->isEnabled(), on == c.enabledWhenOn) << w->objectName().toStdString() << " " << on;
        }
    }
    // The air-assist power follows its own switch while air assist is on.
    f->cbAirAssist->click();
    f->cbAirAssistPowerOverride->click();
    // Compared with the switch rather than a fixed value, so the check holds whichever way the
    // click turned it.
    EXPECT_EQ(f->sbAirAssistPower->isEnabled(), f->cbAirAssistPowerOverride->isChecked());
    // Flood fill explains why grouping is off, and gives the tips back.
    f->cbFloodFill->click();
    EXPECT_EQ(f->rbMergeAll->toolTip(), "To change fill grouping, disable Flood Fill in the Advanced tab");
    f->cbFloodFill->click();
    EXPECT_EQ(f->rbMergeAll->toolTip(), d.tipMergeAll);
    // A ramp of 0 has no outer side.
    f->sbRampLength->setValue(0.5);
    EXPECT_TRUE(f->cbRampOuter->isEnabled());
    f->sbRampLength->setValue(0.0);
    EXPECT_FALSE(f->cbRampOuter->isEnabled());

    CutSettingEditGalvo g;
    open(g);
    // Either wobble switch governs the step and size fields of both pages, so all four are checked
    // for each.
    for (QAbstractButton *wobble : {static_cast<QAbstractButton *>(g.form->cbWobble),
                                    static_cast<QAbstractButton *>(g.form->cbWobble_Scan)}) {
        for (const bool on : {true, false}) {
            if (wobble->isChecked() != on)
                wobble->click();
            for (QWidget *w : {g.form->sbWobbleStep, g.form->sbWobbleSize, g.form->sbWobbleStep_Scan,
                               g.form->sbWobbleSize_Scan})
                EXPECT_EQ(w->isEnabled(), on) << w->objectName().toStdString();
        }
    }
}

TEST_F(CutSettingRules, TimingOverrideKeepsTheSubLayersOwnValues)
{
    // The machine's values differ from everything the sub-layer holds or is given, so each number
    // shown reveals its source.
    device.setSettingInt("Default_LaserOn_TC", 111);
    device.setSettingInt("Default_MaxJumpDelay", 222);
    device.setSettingFloat("Default_MaxJumpDistance", 33.5f);
    auto galvo = machine("JCZ");
    galvo->galvo = true;
    layer.subLayer(0).OverrideGalvoTimings = true;
    layer.subLayer(0).LaserOn_TC = 50;
    CutSettingEditGalvo g;
    open(g, galvo.get());
    Ui::CutSettingEditGalvo *f = g.form;

    QTest::mouseClick(f->pbEditTiming, Qt::LeftButton);
    EXPECT_EQ(f->swTypePane->currentWidget(), f->pgTiming);
    EXPECT_EQ(f->pbEditTiming->text(), "Hide Timings");
    // Edited while the override is on, so 70 and 95 belong to the sub-layer and must survive the
    // switch being turned off and on.
    typeInto(f->sbLaserOnTC, "70");
    typeInto(f->sbMaxJumpDelay, "95");
    clickBox(f->cbOverrideTiming);
    EXPECT_EQ(f->sbLaserOnTC->value(), 111);
    EXPECT_EQ(f->sbMaxJumpDelay->value(), 222);
    EXPECT_DOUBLE_EQ(f->sbJumpDistLimit->value(), 33.5);
    EXPECT_FALSE(f->sbLaserOnTC->isEnabled());
    // The box shows the machine's 111 at this point, but the working copy must still hold 70.
    EXPECT_EQ(g.workingCopy.subLayer(0).LaserOn_TC, 70);
    clickBox(f->cbOverrideTiming);
    EXPECT_EQ(f->sbLaserOnTC->value(), 70);
    EXPECT_EQ(f->sbMaxJumpDelay->value(), 95);
    EXPECT_TRUE(f->sbLaserOnTC->isEnabled());
    const CutSubLayer &s = stored(g);
    EXPECT_TRUE(s.OverrideGalvoTimings);
    EXPECT_EQ(s.LaserOn_TC, 70);
    EXPECT_EQ(s.MaxJumpDelay, 95);

    // OK with the override off: the machine's values shown never reach the
    // sub-layer.
    layer.subLayer(0).LaserOn_TC = 60;
    // The layer still has its override on from the start of the test, so the click below turns it
    // off. OK must then store 60, not the 111 on display.
    CutSettingEditGalvo off;
    open(off, galvo.get());
    clickBox(off.form->cbOverrideTiming);
    EXPECT_EQ(off.form->sbLaserOnTC->value(), 111);
    const CutSubLayer &kept = stored(off);
    EXPECT_FALSE(kept.OverrideGalvoTimings);
    EXPECT_EQ(kept.LaserOn_TC, 60);

    // Show Timings twice: back on the type's page.
    layer.subLayer(0).type = CutType_Fill;
    // A fill layer's own page has index 1, so the second click must return there rather than to
    // the first page.
    CutSettingEditGalvo fill;
    open(fill, galvo.get());
    QTest::mouseClick(fill.form->pbEditTiming, Qt::LeftButton);
    QTest::mouseClick(fill.form->pbEditTiming, Qt::LeftButton);
    EXPECT_EQ(fill.form->swTypePane->currentIndex(), 1);
    EXPECT_EQ(fill.form->pbEditTiming->text(), "Show Timings");
}

} // namespace
