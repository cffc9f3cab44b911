// Loading a layer into the layer editor and storing it back: units, ranges,
// the machine's capabilities, Beginner Mode, the link lock, and OK giving
// back exactly what was loaded unless the user changed it.

#include "support/boxrange.h"
#include "support/localeguard.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include "tests/fakes/recordingprotocol.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutlibrary.h"
#include "model/layers/cutsetting.h"
#include "model/layers/cutsetting_fields.h"
#include "ui/dialogs/cutsettings/cutsettingfields.h"

#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <functional>
#include <cmath>
#include <memory>

namespace {

// The keys (with their paths) in which two JSON forms differ.
void jsonDiff(const QJsonValue &a, const QJsonValue &b, const QString &path, QStringList &out)
{
    // A change deep inside is reported as its own path, such as /a/0/b, because objects and arrays
    // are descended into and only values that can't be split further reach the comparison at the
    // end.
    if (a.isObject() && b.isObject()) {
        const QJsonObject oa = a.toObject(), ob = b.toObject();
        // The union of both key sets is walked, so a key that only one side has is visited too.
        // value() gives Undefined for the missing side, which differs from whatever the other side
        // holds, even null, and so the added or dropped key is listed.
        QStringList keys = oa.keys();
        for (const QString &k : ob.keys())
            if (!keys.contains(k))
                keys << k;
        for (const QString &k : keys)
            jsonDiff(oa.value(k), ob.value(k), path + '/' + k, out);
    } else if (a.isArray() && b.isArray() && a.toArray().size() == b.toArray().size()) {
        // Arrays are matched by position and only when their lengths agree. With unequal lengths
        // they fall to the last branch and are reported once as a whole, with empty text on both
        // sides of the arrow since a list has no string form.
        for (qsizetype i = 0; i < a.toArray().size(); ++i)
            jsonDiff(a.toArray().at(i), b.toArray().at(i), path + '/' + QString::number(i), out);
    } else if (a != b) {
        // The three-argument arg() fills all places in one pass, so a value that itself contains
        // %1 or %2 is printed as it is.
        out << QStringLiteral("%1: %2 -> %3")
                   .arg(path, a.toVariant().toString(), b.toVariant().toString());
    }
}

// Compares two layers in two independent ways: by their JSON forms, which gives readable paths,
// and by the layer's own diffFields, which gives field ids. An empty list means that neither found
// a difference; otherwise the failure message names what changed.
QStringList differences(const CutSetting &was, const CutSetting &now)
{
    QJsonObject a, b;
    was.toJson(a, true);
    now.toJson(b, true);
    QStringList out;
    jsonDiff(a, b, QString(), out);
    for (qint32 id : now.diffFields(was))
        out << QStringLiteral("field %1").arg(id);
    return out;
}

// Replaces a box's content as a user would: focus, select all with Ctrl+A, then one key click per
// character, so the dialog sees the same edits and passes through the same intermediate values.
// Callers show the dialog first, and the text uses a decimal point to suit the locale chosen in
// SetUp.
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// Clicks the real OK button, so accepting runs through the dialog's own path. There is no exec()
// and no nested event loop: the click is handled before this returns, and callers can read
// result() and layerCopies at once. Showing a dialog that is already open changes nothing.
void pressOk(QDialog &dialog, QDialogButtonBox *box)
{
    dialog.show();
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// A machine as the editor sees it: its protocol's answers and its device's
// settings.
struct Machine
{
    const char *label;
    std::unique_ptr<RecordingProtocol> protocol; // null: no protocol
    // Copied to prefs.simpleMode by the test loop; Beginner Mode is a preference of the program,
    // not an answer of the protocol.
    bool beginner = false;
    bool dualLaser = false; // the layer chooses laser 1 and 2 itself
};

// Swaps the program's global preferences, device and library finder for ones a test controls, and
// puts the preferences, device and unit mode back afterwards, so that no test depends on what ran
// before it. Machines are fake protocols whose capability flags a test turns on one by one.
class CutSettingStore : public ::testing::Test
{
protected:
    LocaleGuard localeGuard; // SetUp sets the default locale
    void SetUp() override
    {
        // Typed texts such as "0.08" and the expected labels are in US English. In a locale with a
        // decimal comma the spin boxes would read the same keystrokes differently.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppState &s = appState();
        savedPrefs = s.prefs;
        savedDevice = s.device;
        savedMode = s.uiUnits.mode;
        s.prefs = &prefs;
        // With no global device, settings reach the editor through the protocol's device. The one
        // case that wants a device without a protocol sets this pointer itself.
        s.device = nullptr;
    }
    void TearDown() override
    {
        AppState &s = appState();
        s.prefs = savedPrefs;
        s.device = savedDevice;
        s.uiUnits.setMode(savedMode);
        // Drops the finder that the linked-layer test installs; otherwise its library path would
        // go on resolving in later tests.
        setCutLibraryFinder(nullptr);
    }

    static void setUnits(int mode) { appState().uiUnits.setMode(mode); }

    // Each fake machine points to the fixture's one device, so a setting changed halfway through a
    // test is seen by machines created earlier as well. The device is a fixture member and
    // outlives the protocols, which are locals of the test bodies.
    std::unique_ptr<RecordingProtocol> machine(const QString &name)
    {
        auto p = std::make_unique<RecordingProtocol>(name);
        p->device = &device;
        return p;
    }

    // The laser families the editor tells apart.
    std::vector<Machine> laserMachines()
    {
        std::vector<Machine> out;
        // A null protocol is a case of its own: the editor has nobody to ask about capabilities
        // and must still load and store the layer.
        out.push_back({"no protocol", nullptr});
        auto grbl = machine("GRBL");
        grbl->zAxis = grbl->overscan = grbl->constantPower = grbl->cutThrough = true;
        grbl->startPause = true;
        out.push_back({"GRBL", std::move(grbl)});
        auto ruida = machine("Ruida");
        ruida->minPower = ruida->dotMode = ruida->defaultSpeed = ruida->defaultPower = true;
        ruida->frequencyOverride = ruida->cutThrough = ruida->zAxis = ruida->uAxis = true;
        ruida->lasers = 2;
        ruida->laserMask = 2;
        ruida->modelNumber = 6;
        // The last initialiser is dualLaser. This is the one entry for which the round trip
        // expects enableLaser2 to come back as loaded.
        out.push_back({"Ruida", std::move(ruida), false, true});
        auto trocen = machine("Trocen");
        trocen->ppi = trocen->minPower = trocen->cutThrough = true;
        trocen->startPause = false;
        trocen->lasers = 2;
        // Two lasers here as well, but laserMask stays at its default and dualLaser is false, so
        // laser 2 is expected to be cleared on OK.
        out.push_back({"Trocen", std::move(trocen)});
        auto faelite = machine("Faelite Pro");
        faelite->airAssistPower = faelite->autoAirAssist = true;
        out.push_back({"Faelite Pro", std::move(faelite)});
        // Same protocol name as the earlier entry; what sets it apart is the trailing true, which
        // turns on Beginner Mode, along with fewer capabilities.
        auto beginner = machine("GRBL");
        beginner->zAxis = beginner->overscan = true;
        out.push_back({"GRBL in Beginner Mode", std::move(beginner), true});
        return out;
    }

    // A layer of the type with every field away from its default, in values
    // the boxes can show; the fields the store derives for the type (an
    // image's interval from its resolution, no Z step or outer ramp) set as
    // the store derives them.
    static CutSetting richLayer(qint32 type, bool dotMode)
    {
        CutSetting layer;
        layer.name = "Layer A";
        layer.doOutput = false;
        layer.globalRepeat = 2;
        layer.negative = true;
        layer.ditherMode = 5;
        layer.dpi = 254.0f;
        layer.cellsPerInch = 60.0f;
        layer.halftoneAngle = 45.0f;
        layer.manualTabs = false;
        layer.tabSize = 1.5f;
        layer.tabsUseSpacing = true;
        layer.tabSpacing = 40.0f;
        layer.tabCount = 3;
        layer.tabCountMax = 6;
        layer.limitMaxTabs = true;
        layer.skipInnerTabs = true;
        layer.tabCutPower = 10.0f;
        CutSubLayer &s = layer.subLayer(0);
        s.type = type;
        s.subname = "Outline";
        s.speed = 123.5f;
        s.defaultSpeed = true;
        s.minPower = 12.5f;
        s.maxPower = 55.25f;
        s.defaultPower1 = true;
        s.minPower2 = 15.0f;
        s.maxPower2 = 45.0f;
        s.kerf = 0.125f;
        s.zOffset = 2.5f;
        // An image is stored with a Z step of 0 whatever it had, so 0.5 here would show up as a
        // difference after OK.
        s.zPerPass = type == CutType_Image ? 0.0f : 0.5f;
        s.uOffset = 5.0f;
        s.overcut = 0.5f;
        s.numPasses = 3;
        s.enableLaser2 = true;
        // Perforation and dot mode exclude each other: exactly one of them is on, chosen by
        // whether the machine supports dot mode. The lengths and times of both are filled in
        // either way, to check that the unused ones survive.
        s.perforate = !dotMode;
        s.perfLen = 2.5f;
        s.perfSkip = 1.5f;
        s.dotMode = dotMode;
        s.dotTime = 5.0f;
        s.dotSpacing = 0.2f;
        s.frequency = 30000;
        s.overrideFrequency = true;
        s.PPI = 300;
        // On for the three line and fill types only. The expected layer is a copy of this one, so
        // each field here has to hold what OK would store for the type.
        s.enablePPI = type != CutType_Image && type != CutType_Tool;
        s.QPulseWidth = 150.0f;
        s.runBlower = false;
        s.autoBlower = true;
        s.blowerSpeedOverride = true;
        s.blowerSpeedPercent = 60.0f;
        s.forceConstantPower = true;
        s.dccValue = 80.0f;
        s.enableCutThroughStart = true;
        s.startDelay = 1.5f;
        s.endDelay = 0.25f;
        s.throughPower = 40.0f;
        s.crossHatch = true;
        s.bidir = false;
        s.rampLength = 0.5f;
        s.rampOuter = type != CutType_Image;
        s.leadIn = true;
        s.leadAngle = 30.0f;
        s.leadLength = 1.5f;
        s.leadStyle = 0;
        s.scanOpt = 1;
        s.overscanPercent = 5.0f;
        s.floodFill = true;
        // For an image, 25.4 mm per inch over the 254 dpi set above gives 0.1 mm. It is computed
        // in floats from the same numbers rather than written as 0.1f, because the layers are
        // compared exactly.
        s.interval = type == CutType_Image ? 25.4f / 254.0f : 0.08f;
        s.angle = 45.0f;
        s.dotWidth = 0.05f;
        s.useDotCorrection = true;
        s.tabsEnabled = true;
        layer.updateTabsFlag();
        return layer;
    }

    // googletest builds a new fixture for each test, so the preferences and device settings start
    // from their defaults each time and need no clearing.
    AppPrefs prefs;
    LaserDevice device;
    // Borrowed pointers to the program's own objects, held from SetUp to TearDown; the fixture
    // doesn't own or delete them.
    AppPrefs *savedPrefs = nullptr;
    LaserDevice *savedDevice = nullptr;
    int savedMode = 0;
};

// Opening a layer and pressing OK changes nothing, for every type, unit mode
// and machine, hidden fields included; a single-laser machine only clears
// laser 2. A new layer's own values (tab count -1, dot time 0) survive too.
TEST_F(CutSettingStore, OkGivesBackTheLoadedLayerInEveryUnitModeOnEveryMachine)
{
    // Without this setting the Z boxes are disabled even on a machine with a Z axis.
    device.setSettingBool("EnableZ", true);
    for (Machine &m : laserMachines()) {
        prefs.simpleMode = m.beginner;
        for (int mode = 0; mode <= 5; ++mode) {
            setUnits(mode);
            // One dialog takes all ten layers of a machine and unit mode, five types times rich
            // and new. Anything a load leaves behind, such as a hidden pane or a remembered edit,
            // would therefore surface in the next layer. Six machines in six modes make 360 round
            // trips.
            CutSettingEdit dialog;
            for (qint32 type : {CutType_Line, CutType_Fill, CutType_OffsetFill, CutType_Image, CutType_Tool}) {
                for (const bool rich : {true, false}) {
                    SCOPED_TRACE(testing::Message() << m.label << ", unit mode " << mode << ", type " << type
                                                    << (rich ? "" : ", new layer"));
                    // Picks the dot mode or the perforated variant of the rich layer to suit the
                    // machine; no protocol counts as no dot mode.
                    const bool dot = m.protocol && m.protocol->supportsDotMode();
                    CutSetting layer = rich ? richLayer(type, dot) : CutSetting();
                    layer.subLayer(0).type = type;
                    // Copied before the dialog receives a pointer to the layer, so the expectation
                    // can't shift if the original were changed through that pointer.
                    CutSetting expected = layer;
                    if (!m.dualLaser)
                        expected.subLayer(0).enableLaser2 = false;
                    dialog.SetCutSetting(&layer, m.protocol.get());
                    pressOk(dialog, dialog.form->buttonBox);
                    // An ASSERT leaves the whole test, loops included, since there is no stored
                    // layer worth comparing when the dialog wasn't accepted.
                    ASSERT_EQ(dialog.result(), QDialog::Accepted);
                    EXPECT_EQ(differences(expected, dialog.layerCopies.at(0)), QStringList());
                }
            }
        }
    }
}

// The same round trip for the galvo editor, again 360 times: four machines, six unit modes, five
// types and three variants. Variant 0 is a rich layer with its own timings, variant 1 a rich layer
// whose timings are present but not in force, and variant 2 a new layer.
TEST_F(CutSettingStore, GalvoOkGivesBackTheLoadedLayer)
{
    // The two sources differ in pulse resolution, and the coarse one also has no power field. That
    // decides which pulse width the layer gets further down.
    auto fine = machine("JCZ");
    fine->galvo = fine->frequencyOverride = fine->qPulse = fine->finePulse = true;
    fine->laser2Port = fine->laser2Fitted = true;
    auto coarse = machine("TVK");
    coarse->galvo = coarse->frequencyOverride = coarse->qPulse = true;
    coarse->powerField = false;
    struct Case
    {
        const char *label;
        // Not owned. The unique_ptrs above live to the end of the test, and the fine pulse machine
        // serves two cases, once plainly and once in Beginner Mode.
        RecordingProtocol *protocol;
        bool beginner;
    } machines[] = {{"no protocol", nullptr, false}, {"fine pulse", fine.get(), false},
                    {"coarse pulse", coarse.get(), false}, {"Beginner Mode", fine.get(), true}};
    for (const Case &m : machines) {
        prefs.simpleMode = m.beginner;
        for (int mode = 0; mode <= 5; ++mode) {
            setUnits(mode);
            CutSettingEditGalvo dialog;
            for (qint32 type : {CutType_Line, CutType_Fill, CutType_OffsetFill, CutType_Image, CutType_Tool}) {
                for (const int variant : {0, 1, 2}) {
                    SCOPED_TRACE(testing::Message() << m.label << ", unit mode " << mode << ", type " << type
                                                    << ", variant " << variant);
                    CutSetting layer = variant == 2 ? CutSetting() : richLayer(type, false);
                    CutSubLayer &s = layer.subLayer(0);
                    s.type = type;
                    if (variant != 2) {
                        // Each width suits its source's box: 2.25 needs the two decimals that a
                        // fine pulse source offers, while 150 is a whole number for the coarse
                        // source and for no protocol.
                        s.QPulseWidth = m.protocol == fine.get() ? 2.25f : 150.0f;
                        s.useAltSource = true;
                        // In variant 1 the timings below are set while the override is off. The
                        // boxes then show the machine's timings, and OK still has to return the
                        // layer's own.
                        s.OverrideGalvoTimings = variant == 0;
                        s.LaserOn_TC = -50;
                        s.LaserOff_TC = 120;
                        s.End_TC = 130;
                        s.Polygon_TC = 140;
                        s.JumpSpeed = 3000.0f;
                        s.MinJumpDelay = 20;
                        s.MaxJumpDelay = 90;
                        s.JumpDistLimit = 12.5f;
                        s.wobbleEnable = true;
                        s.wobbleStep = 0.1f;
                        s.wobbleSize = 0.2f;
                        s.autoRotate = true;
                        s.anglePerPass = 15.0f;
                        s.startDelay = 50.0f;
                        s.endDelay = 60.0f;
                        // An image keeps its turn per pass only when sliced.
                        if (type == CutType_Image && variant == 1)
                            layer.ditherMode = 10;
                        else if (type == CutType_Image)
                            s.anglePerPass = 0.0f;
                    }
                    // Nothing is adjusted here, unlike in the laser editor's round trip: the rich
                    // layer's enableLaser2 must come back set on every one of these machines.
                    const CutSetting expected = layer;
                    dialog.SetCutSetting(&layer, m.protocol);
                    pressOk(dialog, dialog.form->buttonBox);
                    ASSERT_EQ(dialog.result(), QDialog::Accepted);
                    EXPECT_EQ(differences(expected, dialog.layerCopies.at(0)), QStringList());
                }
            }
        }
    }
}

// Follows one fill layer of 0.1 mm interval and 100 mm/s through three unit modes, then checks the
// ranges, steps and decimals of the boxes in millimetres.
TEST_F(CutSettingStore, FieldsShowInTheInterfaceUnits)
{
    CutSetting fill;
    fill.subLayer(0).type = CutType_Fill;
    fill.subLayer(0).interval = 0.1f;
    fill.subLayer(0).speed = 100.0f;

    setUnits(4); // inch lengths, mm/s speeds
    CutSettingEdit inchLengths;
    // Read before the layer is loaded, so it holds the label as designed in the form. The
    // comparison below shows that the interval label stays as it is in this mode, while the tab
    // size label changes to inches.
    const QString formText = inchLengths.form->lblLineInterval->text();
    inchLengths.SetCutSetting(&fill, nullptr);
    // The interval stays at 0.1 although lengths are in inches: in this mode it goes with the
    // millimetre speeds.
    EXPECT_DOUBLE_EQ(inchLengths.form->sbInterval->value(), 0.1);
    EXPECT_EQ(inchLengths.form->lblLineInterval->text(), formText);
    // 25.4 mm per inch divided by the 0.1 mm interval gives 254 lines.
    EXPECT_DOUBLE_EQ(inchLengths.form->sbLinesPerInch->value(), 254.0);
    EXPECT_EQ(inchLengths.form->lblTabSize->text(), "Tab Size (in)");

    setUnits(3); // inches, in/min
    CutSettingEdit inches;
    inches.SetCutSetting(&fill, nullptr);
    EXPECT_EQ(inches.form->sbSpeed->decimals(), 2);
    // 100 mm/s times 60 over 25.4 is 236.2205 in/min, cut to the box's two decimals.
    EXPECT_DOUBLE_EQ(inches.form->sbSpeed->value(), 236.22);
    EXPECT_EQ(inches.form->lblSpeed->text(), "Speed (in/min)");
    EXPECT_EQ(inches.form->lblLineInterval->text(), "Line Interval (in)");
    EXPECT_EQ(inches.form->sbInterval->decimals(), 6); // 4 millimetre decimals, in inches
    // 0.1 / 25.4 is 0.00393701, which six decimals show as 0.003937. With the four decimals used
    // for millimetres only 0.0039 would be left.
    EXPECT_DOUBLE_EQ(inches.form->sbInterval->value(), 0.003937);

    setUnits(0);
    CutSettingEdit mm;
    mm.SetCutSetting(&fill, nullptr);
    // The rows below are positional: box, minimum, maximum, step, decimals.
    struct Range
    {
        QDoubleSpinBox *box;
        double min, max, step;
        int decimals;
    };
    const Range ranges[] = {{mm.form->sbSpeed, 0.02, 15000, 5, 2},     {mm.form->sbInterval, 0.01, 100, 0.01, 4},
                            {mm.form->sbImgInterval, 0.01, 100, 0.01, 4}, {mm.form->sbZOffset_Img, -100, 100, 1, 2},
                            {mm.form->sbZPassStep_Scan, -10, 10, 0.5, 2}, {mm.form->sbUOffset, -500, 500, 1, 2},
                            {mm.form->sbKerf, -5, 5, 0.025, 3},        {mm.form->sbOvercut, 0, 50, 0.05, 2},
                            {mm.form->sbPerfSkip, 0.01, 1000, 0.1, 2},  {mm.form->sbDotSpacing, 0.01, 1000, 0.05, 2},
                            {mm.form->sbTabSize, 0.1, 100, 0.1, 2},     {mm.form->sbLeadLength, 0, 50, 0.1, 1},
                            {mm.form->sbRampLength_Image, 0, 10, 0.25, 2}, {mm.form->sbTabSpacing, 1.5, 2000, 1, 2}};
    for (const Range &r : ranges) {
        // Names the box in a failure message, since all rows go through the same four checks.
        SCOPED_TRACE(r.box->objectName().toStdString());
        EXPECT_DOUBLE_EQ(r.box->minimum(), r.min);
        EXPECT_DOUBLE_EQ(r.box->maximum(), r.max);
        EXPECT_DOUBLE_EQ(r.box->singleStep(), r.step);
        EXPECT_EQ(r.box->decimals(), r.decimals);
    }
    EXPECT_EQ(mm.form->lblOvercut->text(), "Overcut (mm)");
    EXPECT_EQ(mm.form->lblZPassStep->text(), "Z step per pass (mm)");
    EXPECT_EQ(mm.form->lblKerf->text(), "Kerf offset (mm)");
}

// Runs the conversion the other way: what the user types in the interface units has to land in the
// layer in millimetres, mm/s and Hz.
TEST_F(CutSettingStore, TypedValuesAreStoredInMillimetres)
{
    struct Case
    {
        int mode;
        const char *typed;
        // Mode 5 shows the interval in millimetres, so 0.08 is stored unchanged; mode 2 shows
        // inches, and 0.004 times 25.4 gives 0.1016.
        float stored;
    } cases[] = {{5, "0.08", 0.08f}, {2, "0.004", 0.1016f}, {0, "0.25", 0.25f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        setUnits(c.mode);
        CutSetting fill;
        // The interval box belongs to fills, so the layer has to be one for OK to store what is
        // typed there.
        fill.subLayer(0).type = CutType_Fill;
        CutSettingEdit dialog;
        dialog.SetCutSetting(&fill, nullptr);
        dialog.show();
        typeInto(dialog.form->sbInterval, c.typed);
        pressOk(dialog, dialog.form->buttonBox);
        EXPECT_NEAR(dialog.layerCopies.at(0).subLayer(0).interval, c.stored, 1e-6f);
    }
    // A speed typed in in/min and a frequency in kHz.
    setUnits(3);
    auto ruida = machine("Ruida");
    // The frequency is taken from its box only if the machine allows an override and the layer has
    // it switched on, so the test sets both.
    ruida->frequencyOverride = true;
    CutSetting line;
    line.subLayer(0).overrideFrequency = true;
    CutSettingEdit dialog;
    dialog.SetCutSetting(&line, ruida.get());
    dialog.show();
    typeInto(dialog.form->sbSpeed, "120");
    typeInto(dialog.form->sbFrequency, "25.5");
    pressOk(dialog, dialog.form->buttonBox);
    // 120 in/min is 120 * 25.4 / 60 = 50.8 mm/s. The tolerance leaves room for the stored value
    // being a float.
    EXPECT_NEAR(dialog.layerCopies.at(0).subLayer(0).speed, 120.0 * 25.4 / 60.0, 1e-3);
    // 25.5 kHz in the box is 25500 Hz in the layer.
    EXPECT_EQ(dialog.layerCopies.at(0).subLayer(0).frequency, 25500);
}

// Opens the same fill on several machines, each in a new dialog, and checks which controls are
// offered. As the layer doesn't change, the differences come from the protocol's answers and the
// device's settings.
TEST_F(CutSettingStore, TheMachinesCapabilitiesDecideWhatIsShown)
{
    device.setSettingBool("EnableZ", true);
    auto grbl = machine("GRBL");
    grbl->zAxis = grbl->overscan = grbl->constantPower = true;
    auto ruida = machine("Ruida");
    ruida->minPower = ruida->dotMode = ruida->defaultSpeed = ruida->defaultPower = true;
    ruida->modelNumber = 6;
    // Same protocol name as the newer machine, so the name alone can't account for the "High Air"
    // label expected on one and not on the other.
    auto ruidaOld = machine("Ruida");
    ruidaOld->modelNumber = 1;
    auto trocen = machine("Trocen");
    trocen->ppi = true;

    CutSetting fill;
    fill.subLayer(0).type = CutType_Fill;
    const auto open = [&fill](CutSettingEdit &d, Protocol *p) { d.SetCutSetting(&fill, p); };
    // These dialogs are not shown, and isVisible() would be false for everything in them.
    // isHidden() is true only for a widget that was itself hidden, which is the editor's decision
    // being checked.
    const auto shown = [](const QWidget *w) { return !w->isHidden(); };

    CutSettingEdit onGrbl;
    open(onGrbl, grbl.get());
    Ui::CutSettingEdit *g = onGrbl.form;
    EXPECT_TRUE(shown(g->cbOverscan) && shown(g->sbOverscan) && shown(g->cbConstantPower));
    // Two separate conditions: the machine's Z axis makes the box appear, and the "EnableZ"
    // setting makes it usable.
    EXPECT_TRUE(shown(g->sbZOffset_Scan) && g->sbZOffset_Scan->isEnabled());
    EXPECT_FALSE(shown(g->sbMinPower) || shown(g->lblMinPower));
    EXPECT_FALSE(shown(g->cbDotMode) || shown(g->cbDefaultSpeed) || shown(g->cbDefaultPower));
    EXPECT_FALSE(shown(g->cbEnablePPI) || shown(g->sbPPI_Scan));
    EXPECT_FALSE(shown(g->sbFrequency_Scan) || shown(g->sbUOffset_Scan) || shown(g->rbLaser2));
    // The stacked widget shows one page at a time; this machine gets page 0, and the one with
    // minimum and default power below gets page 1.
    EXPECT_EQ(g->swPowerMode->currentIndex(), 0);

    CutSettingEdit onRuida;
    open(onRuida, ruida.get());
    Ui::CutSettingEdit *r = onRuida.form;
    EXPECT_TRUE(shown(r->sbMinPower) && shown(r->cbDotMode) && shown(r->cbDefaultSpeed));
    EXPECT_EQ(r->swPowerMode->currentIndex(), 1);
    EXPECT_FALSE(shown(r->cbOverscan) || shown(r->cbConstantPower));
    EXPECT_EQ(r->cbAirAssist->text(), "High Air");
    EXPECT_EQ(r->cbAirAssist->toolTip(), "Choose between high or low air assist output");
    CutSettingEdit onOldRuida;
    open(onOldRuida, ruidaOld.get());
    EXPECT_NE(onOldRuida.form->cbAirAssist->text(), "High Air");

    // PPI: offered by Trocen, not by GRBL, and left visible without a
    // protocol to ask.
    CutSettingEdit onTrocen, bare;
    open(onTrocen, trocen.get());
    open(bare, nullptr);
    EXPECT_TRUE(shown(onTrocen.form->cbEnablePPI) && shown(onTrocen.form->sbPPI_Scan));
    EXPECT_TRUE(shown(bare.form->cbEnablePPI) && shown(bare.form->sbPPI_Scan));

    // Without "EnableZ" the Z boxes stay but cannot be used.
    device.removeSetting("EnableZ");
    // The GRBL protocol created earlier still reports a Z axis, and it sees the removal because it
    // shares the fixture's device. A new dialog is opened so that the setting is read again.
    CutSettingEdit noZ;
    open(noZ, grbl.get());
    EXPECT_TRUE(shown(noZ.form->sbZOffset));
    EXPECT_FALSE(noZ.form->sbZOffset->isEnabled());

    // Faelite Pro: the high-power switch and DCC value in place of constant
    // power, the minimum power label kept empty for the layout.
    auto faelite = machine("Faelite Pro");
    // No capability flag is set on this machine; the controls expected here have to follow from
    // its name and the fake protocol's defaults.
    CutSettingEdit onFaelite;
    open(onFaelite, faelite.get());
    EXPECT_TRUE(shown(onFaelite.form->cbHighPower) && shown(onFaelite.form->sbDCCValue));
    EXPECT_FALSE(shown(onFaelite.form->cbConstantPower));
    EXPECT_TRUE(shown(onFaelite.form->lblMinPower));
    EXPECT_TRUE(onFaelite.form->lblMinPower->text().isEmpty());
}

// Beginner Mode must only take controls away from view. Their boxes are still loaded, and leaving
// the mode brings the controls back in the same dialog.
TEST_F(CutSettingStore, BeginnerModeHidesTheAdvancedControlsButKeepsTheirValues)
{
    auto grbl = machine("GRBL");
    // Gives the air assist power box a reason to be shown, so that finding it hidden below is due
    // to Beginner Mode and not to the machine.
    grbl->airAssistPower = true;
    prefs.simpleMode = true;
    CutSetting line = richLayer(CutType_Line, false);
    CutSettingEdit dialog;
    dialog.SetCutSetting(&line, grbl.get());
    Ui::CutSettingEdit *f = dialog.form;
    // The advanced page is taken out of the tab widget, not just hidden. Removing a page doesn't
    // delete it, so the form's pointer stays valid and can be used for the lookup.
    EXPECT_EQ(f->twLine->indexOf(f->tab_LineAdvanced), -1);
    EXPECT_EQ(f->twFill->indexOf(f->tab_FillAdvanced), -1);
    for (QWidget *w : {static_cast<QWidget *>(f->sbKerf), static_cast<QWidget *>(f->cbPerforationMode),
                       static_cast<QWidget *>(f->grp_Tabs), static_cast<QWidget *>(f->sbAirAssistPower),
                       static_cast<QWidget *>(f->cbCrossHatch), static_cast<QWidget *>(f->rbMergeAll),
                       static_cast<QWidget *>(f->sbRampLength_Image)})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // The hidden box holds the layer's kerf, so a store that reads it gets the real value and not
    // a default.
    EXPECT_DOUBLE_EQ(f->sbKerf->value(), 0.125);

    prefs.simpleMode = false;
    // A second load into the same dialog applies the changed preference. The title is checked as
    // well, because a tab widget forgets a page's text once the page is removed and it has to be
    // given again.
    dialog.SetCutSetting(&line, grbl.get());
    EXPECT_EQ(f->twLine->indexOf(f->tab_LineAdvanced), 1);
    EXPECT_EQ(f->twLine->tabText(1), "Advanced");
}

// A spacing or count of 0 can't be used for tabs. Loading replaces it with a working value, and OK
// stores that value even though the user touched nothing.
TEST_F(CutSettingStore, TabsLoadUsableValuesAndTheWarningCountsCutSubLayers)
{
    CutSetting bySpacing;
    bySpacing.tabsUseSpacing = true;
    bySpacing.tabSpacing = 0.0f;
    // A second sub-layer that cuts is what brings up the warning; the layer with a single one,
    // loaded next into the same dialog, has to hide it again.
    bySpacing.subLayers.append(CutSubLayer());
    CutSetting byCount;
    byCount.tabsUseSpacing = false;
    byCount.tabCount = 0;

    CutSettingEdit dialog;
    dialog.SetCutSetting(&bySpacing, nullptr);
    EXPECT_FALSE(dialog.form->lblTabWarning->isHidden());
    EXPECT_DOUBLE_EQ(dialog.form->sbTabSpacing->value(), 50.0);
    pressOk(dialog, dialog.form->buttonBox);
    // The replacement is stored, not the 0 that was loaded. This differs from a value that is
    // merely out of a box's range, which comes back as it was.
    EXPECT_FLOAT_EQ(dialog.layerCopies.at(0).tabSpacing, 50.0f);

    dialog.SetCutSetting(&byCount, nullptr);
    EXPECT_TRUE(dialog.form->lblTabWarning->isHidden());
    EXPECT_EQ(dialog.form->sbTabCount->value(), 1);
    pressOk(dialog, dialog.form->buttonBox);
    EXPECT_EQ(dialog.layerCopies.at(0).tabCount, 1);
}

// Covers controls that are locked by the layer's content: the ramp by the image mode, the type
// combo by the layer being an image, and the output switch by how many sub-layers are still on.
TEST_F(CutSettingStore, ImageRampAndLastSubLayerSwitch)
{
    CutSetting image;
    image.subLayer(0).type = CutType_Image;
    for (const int mode : {0, 4}) {
        image.ditherMode = mode;
        CutSettingEdit dialog;
        dialog.SetCutSetting(&image, nullptr);
        // Of the two modes tried, the ramp can be used in mode 0 and not in mode 4.
        EXPECT_EQ(dialog.form->sbRampLength_Image->isEnabled(), mode == 0) << mode;
        EXPECT_FALSE(dialog.form->cbCutMode->isEnabled());
        EXPECT_EQ(dialog.form->cbCutMode->itemText(0), "Image");
        EXPECT_TRUE(dialog.form->tabCuts->isHidden());
    }

    CutSetting two;
    two.subLayers.append(CutSubLayer());
    // With the second sub-layer off, the first is the last one still giving output. Its switch is
    // locked, so the layer can't end up with none.
    two.subLayer(1).suboutput = false;
    CutSettingEdit dialog;
    dialog.SetCutSetting(&two, nullptr);
    EXPECT_FALSE(dialog.form->cbSubOutput->isEnabled());
    EXPECT_EQ(dialog.form->cbSubOutput->toolTip(), "You cannot disable the last or only sub-layer");
    // Once both are on, either may be turned off, and reloading the layer into the same dialog has
    // to lift the lock and change the tooltip.
    two.subLayer(1).suboutput = true;
    dialog.SetCutSetting(&two, nullptr);
    EXPECT_TRUE(dialog.form->cbSubOutput->isEnabled());
    EXPECT_EQ(dialog.form->cbSubOutput->toolTip(), "Enable or disable this sublayer");
    // Asserted before the second tab's text is read, since that text means nothing if the tab is
    // missing.
    ASSERT_EQ(dialog.form->tabCuts->count(), 2);
    EXPECT_EQ(dialog.form->tabCuts->tabText(1), "Line 2");
}

TEST_F(CutSettingStore, ATabIndexBeyondTheNextLayersSubLayersShowsItsFirst)
{
    CutSetting three, one;
    // Three sub-layers against one, so that a tab index valid for the first layer lies beyond the
    // end of the second.
    three.subLayers = {CutSubLayer(), CutSubLayer(), CutSubLayer()};
    one.subLayer(0).speed = 42.0f;
    CutSettingEdit dialog;
    dialog.SetCutSettingList({&three, &one}, 0, nullptr);
    // The order matters: tab 2 is chosen while the first layer is shown, and only then does the
    // palette move to the layer with one sub-layer. Index 2 would point past its list, so the
    // editor has to fall back to 0.
    dialog.form->tabCuts->setCurrentIndex(2);
    dialog.form->lwPalette->setCurrentRow(1);
    EXPECT_EQ(dialog.currentSubLayer, 0);
    // Shows that the boxes were really loaded from the second layer, not only that the index was
    // reset.
    EXPECT_DOUBLE_EQ(dialog.form->sbSpeed->value(), 42.0);
}

// What OK stores from the widgets the user sees.
TEST_F(CutSettingStore, OkStoresThePaneTheUserSaw)
{
    auto ruida = machine("Ruida");
    ruida->frequencyOverride = true;

    // Line to Fill without switching panes: the Line pane's values, as Fill.
    device.setSettingBool("EnableZ", true);
    appState().device = &device; // the program's machine, with no protocol asked
    CutSetting line;
    line.subLayer(0).numPasses = 2;
    CutSettingEdit toFill;
    toFill.SetCutSetting(&line, nullptr);
    toFill.show();
    typeInto(toFill.form->sbNumPasses, "4");
    typeInto(toFill.form->sbZOffset, "7");
    // Decoys in the Fill pane. If OK chose the pane by the new type instead of the one on screen,
    // it would store 9 for both values rather than the typed 4 and 7.
    toFill.form->sbNumPasses_Scan->setValue(9);
    toFill.form->sbZOffset_Scan->setValue(9);
    {
        // The combo alone, without its mode change: the Line pane stays.
        const QSignalBlocker quiet(toFill.form->cbCutMode);
        // The combo's rows are in the order of the type values, so the constant serves as an
        // index. The signal blocker ends with this block, before OK is clicked.
        toFill.form->cbCutMode->setCurrentIndex(CutType_Fill);
    }
    pressOk(toFill, toFill.form->buttonBox);
    // A reference into the dialog's own list, valid while the dialog lives and the list isn't
    // changed.
    const CutSubLayer &asFill = toFill.layerCopies.at(0).subLayer(0);
    EXPECT_EQ(asFill.type, CutType_Fill);
    EXPECT_EQ(asFill.numPasses, 4);
    EXPECT_FLOAT_EQ(asFill.zOffset, 7.0f);

    // Perforation lengths are stored only while perforation is on.
    CutSetting perf;
    perf.subLayer(0).perfLen = 2.0f;
    CutSettingEdit off;
    off.SetCutSetting(&perf, nullptr);
    // Puts 3 in the box while perforation is off. The layer's 2 must come back, which shows that
    // the box is ignored then.
    off.form->sbPerfCut->setValue(3.0);
    pressOk(off, off.form->buttonBox);
    EXPECT_FLOAT_EQ(off.layerCopies.at(0).subLayer(0).perfLen, 2.0f);
    CutSettingEdit on;
    on.SetCutSetting(&perf, nullptr);
    on.show();
    // Switching perforation on comes before typing the length, as a user would do it; the box only
    // counts once the switch is on.
    QTest::mouseClick(on.form->cbPerforationMode, Qt::LeftButton);
    typeInto(on.form->sbPerfCut, "3");
    pressOk(on, on.form->buttonBox);
    EXPECT_TRUE(on.layerCopies.at(0).subLayer(0).perforate);
    EXPECT_FLOAT_EQ(on.layerCopies.at(0).subLayer(0).perfLen, 3.0f);

    // An offset fill stores the Fill pane's frequency.
    CutSetting offset;
    offset.subLayer(0).type = CutType_OffsetFill;
    offset.subLayer(0).overrideFrequency = true;
    CutSettingEdit freq;
    freq.SetCutSetting(&offset, ruida.get());
    freq.show();
    // The Line pane gets 40 kHz as a decoy, while the 35 typed in the Fill pane has to be stored,
    // as 35000 Hz.
    freq.form->sbFrequency->setValue(40.0);
    typeInto(freq.form->sbFrequency_Scan, "35");
    pressOk(freq, freq.form->buttonBox);
    EXPECT_EQ(freq.layerCopies.at(0).subLayer(0).frequency, 35000);

    // An image keeps no Z step and no outer ramp, whatever the line pane holds.
    CutSetting image;
    image.subLayer(0).type = CutType_Image;
    image.subLayer(0).zPerPass = 1.0f;
    image.subLayer(0).rampOuter = true;
    CutSettingEdit img;
    img.SetCutSetting(&image, nullptr);
    // Sets the Line pane's switch explicitly, so the false expected after OK comes from the type
    // being an image and not from an unchecked box.
    img.form->cbRampOuter->setChecked(true);
    pressOk(img, img.form->buttonBox);
    EXPECT_FLOAT_EQ(img.layerCopies.at(0).subLayer(0).zPerPass, 0.0f);
    EXPECT_FALSE(img.layerCopies.at(0).subLayer(0).rampOuter);

    // With "EnableQPulse" the pulse-frequency box wins.
    device.setSettingBool("EnableQPulse", true);
    CutSetting pulsed;
    pulsed.subLayer(0).overrideFrequency = true;
    CutSettingEdit q;
    q.SetCutSetting(&pulsed, ruida.get());
    EXPECT_FALSE(q.form->sbPulseFrequency->isHidden());
    q.show();
    // The two frequency boxes get different values to tell which one is stored: 45 kHz from the
    // pulse box gives 45000 Hz, where the ordinary box would have given 40000.
    typeInto(q.form->sbFrequency, "40");
    typeInto(q.form->sbPulseFrequency, "45");
    typeInto(q.form->sbQPulseWidth, "300");
    pressOk(q, q.form->buttonBox);
    EXPECT_EQ(q.layerCopies.at(0).subLayer(0).frequency, 45000);
    EXPECT_FLOAT_EQ(q.layerCopies.at(0).subLayer(0).QPulseWidth, 300.0f);
}

// A hidden control can mean two things on OK. The U offset is returned as loaded, while laser 2 is
// switched off because a single-laser machine has nothing to fire it with.
TEST_F(CutSettingStore, HiddenAndSingleLaserFieldsOnOk)
{
    // No U axis: the offset is hidden but kept.
    auto grbl = machine("GRBL");
    CutSetting line;
    line.subLayer(0).uOffset = 5.0f;
    line.subLayer(0).enableLaser2 = true;
    CutSettingEdit dialog;
    dialog.SetCutSetting(&line, grbl.get());
    EXPECT_TRUE(dialog.form->sbUOffset->isHidden());
    EXPECT_TRUE(dialog.form->rbLaser2->isHidden());
    pressOk(dialog, dialog.form->buttonBox);
    const CutSubLayer &s = dialog.layerCopies.at(0).subLayer(0);
    EXPECT_FLOAT_EQ(s.uOffset, 5.0f);
    // Laser 1 has to be on once laser 2 is cleared, or the layer would be left without a laser.
    EXPECT_TRUE(s.enableLaser1);
    EXPECT_FALSE(s.enableLaser2);

    // Two lasers that may not fire together: laser 2 is shown off.
    auto dual = machine("Ruida");
    dual->lasers = 2;
    dual->laserMask = 2;
    // The machine offers both lasers, but this device setting allows one at a time, so loading has
    // to settle on one. Only the radio buttons are checked here; OK isn't pressed.
    device.setSettingBool("Laser2_OnlyOneAtOnce", true);
    CutSettingEdit both;
    both.SetCutSetting(&line, dual.get());
    EXPECT_TRUE(both.form->rbLaser1->isChecked());
    EXPECT_FALSE(both.form->rbLaser2->isChecked());
}

// A value beyond a box's range is shown at the nearest end but not lost: it is stored back as
// loaded unless the box is changed. The limits themselves come from the device's settings.
TEST_F(CutSettingStore, GalvoSpeedShowsAtTheHeadsMaximumAndStaysUntilChanged)
{
    auto galvo = machine("JCZ");
    galvo->galvo = true;
    CutSetting line;
    // Above the 7000 mm/s that the head is given when the device has no "MaxSpeed" of its own.
    line.subLayer(0).speed = 9000.0f;
    CutSettingEditGalvo dialog;
    dialog.SetCutSetting(&line, galvo.get());
    EXPECT_DOUBLE_EQ(dialog.form->sbSpeed->value(), 7000.0);
    EXPECT_DOUBLE_EQ(dialog.form->sbSpeed->maximum(), 7000.0);
    // Shown as the limit, kept until the user changes the box.
    pressOk(dialog, dialog.form->buttonBox);
    EXPECT_FLOAT_EQ(dialog.layerCopies.at(0).subLayer(0).speed, 9000.0f);
    CutSettingEditGalvo changed;
    changed.SetCutSetting(&line, galvo.get());
    // Moving the box away from 7000 counts as a change, so its 6000 replaces the layer's 9000.
    changed.form->sbSpeed->setValue(6000.0);
    pressOk(changed, changed.form->buttonBox);
    EXPECT_FLOAT_EQ(changed.layerCopies.at(0).subLayer(0).speed, 6000.0f);

    device.setSettingFloat("MaxSpeed", 10000.0f);
    CutSettingEditGalvo faster;
    faster.SetCutSetting(&line, galvo.get());
    // With the limit raised to 10000 the same 9000 fits and is shown as it is.
    EXPECT_DOUBLE_EQ(faster.form->sbSpeed->value(), 9000.0);

    // The frequency range is the source's, in kHz; the pulse width follows
    // the source's resolution.
    galvo->frequencyOverride = galvo->qPulse = galvo->finePulse = true;
    device.setSettingFloat("Laser_MinFreq", 30.0f);
    // 20000 Hz is 20 kHz, below the 30 kHz minimum just set, so the box shows 30. The maximum of
    // 80 applies because "Laser_MaxFreq" isn't set.
    line.subLayer(0).frequency = 20000;
    CutSettingEditGalvo pulsed;
    pulsed.SetCutSetting(&line, galvo.get());
    EXPECT_DOUBLE_EQ(pulsed.form->sbFrequency->minimum(), 30.0);
    EXPECT_DOUBLE_EQ(pulsed.form->sbFrequency->maximum(), 80.0);
    EXPECT_DOUBLE_EQ(pulsed.form->sbFrequency->value(), 30.0);
    EXPECT_EQ(pulsed.form->sbQPulseWidth->decimals(), 2);
    EXPECT_DOUBLE_EQ(pulsed.form->sbQPulseWidth->singleStep(), 0.05);
    EXPECT_DOUBLE_EQ(pulsed.form->sbLinesPerInch->maximum(), 25399.998); // 25.4 / 0.001 in floats, 3 decimals
}

// Lines per inch typed into a fill's box come back as typed after the
// layer went through a project file and into the editor again: the interval
// is taken from them, not from the interval box's four decimals, and the
// file keeps it to the digits it needs. Before, 1234.567 came back as
// 1233.010.
TEST_F(CutSettingStore, TypedLinesPerInchComeBackAsTypedThroughTheFile)
{
    setUnits(0);
    for (const bool galvo : {false, true}) {
        SCOPED_TRACE(galvo ? "galvo" : "laser");
        auto m = machine(galvo ? "JCZ" : "Ruida");
        m->galvo = galvo;
        CutSetting fill;
        fill.subLayer(0).type = CutType_Fill;
        // As many decimals as each editor's box shows, three for galvo and two for laser, so the
        // final text can match digit for digit.
        const QString typed = galvo ? QStringLiteral("1234.567") : QStringLiteral("1234.57");
        // Held as the common base class because the two editors are separate types. What the test
        // needs from the concrete one, its layer copies and its box, is handed out by the function
        // below.
        std::unique_ptr<QDialog> dialog;
        QList<CutSetting> *copies = nullptr;
        // Opens a layer in a new editor of the current kind. The reset destroys the previous
        // dialog, so the earlier box pointer and copies list are dead after each call and are
        // replaced together. The cast is needed because SetCutSetting takes a pointer to a
        // non-const layer.
        const auto open = [&](const CutSetting &layer) -> QDoubleSpinBox * {
            if (galvo) {
                auto *d = new CutSettingEditGalvo;
                dialog.reset(d);
                d->SetCutSetting(const_cast<CutSetting *>(&layer), m.get());
                copies = &d->layerCopies;
                return d->form->sbLinesPerInch;
            }
            auto *d = new CutSettingEdit;
            dialog.reset(d);
            d->SetCutSetting(const_cast<CutSetting *>(&layer), m.get());
            copies = &d->layerCopies;
            return d->form->sbLinesPerInch;
        };
        QDoubleSpinBox *perInch = open(fill);
        pressOk(*dialog, dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")));
        // Compared exactly: opening and accepting must not recompute the interval from the rounded
        // lines per inch.
        EXPECT_EQ(copies->at(0).subLayer(0).interval, fill.subLayer(0).interval) << "untouched";
        perInch = open(fill);
        typeInto(perInch, typed);
        pressOk(*dialog, dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")));
        // A copy, not a reference, since the list belongs to a dialog that is destroyed when the
        // layer is opened again below.
        const CutSetting stored = copies->at(0);
        // For 1234.57 the interval is about 0.020574 mm. Rounded to 0.0206 it would read back as
        // 1233.01, so the full float is required.
        EXPECT_EQ(stored.subLayer(0).interval, float(25.4 / typed.toDouble()));

        QString xml;
        QXmlStreamWriter writer(&xml);
        // The test writes the surrounding element itself, and the reader is moved onto that start
        // element before fromXml takes over.
        writer.writeStartElement(QStringLiteral("CutSetting"));
        stored.toXml(writer);
        writer.writeEndElement();
        QXmlStreamReader reader(xml);
        reader.readNextStartElement();
        CutSetting back;
        CutSetting::fromXml(reader, &back);
        perInch = open(back);
        EXPECT_EQ(perInch->text(), typed);
    }
}

// While the override is off, the boxes show the device's timings but OK keeps the layer's own, so
// turning the override on later finds them intact.
TEST_F(CutSettingStore, GalvoTimingsShowTheMachinesWhileNotOverridden)
{
    device.setSettingInt("Default_LaserOn_TC", 111);
    device.setSettingFloat("Default_JumpSpeed", 2500.7f);
    CutSetting line;
    line.subLayer(0).LaserOn_TC = 77;
    line.subLayer(0).JumpSpeed = 1234.0f;
    auto galvo = machine("JCZ");
    galvo->galvo = true;
    CutSettingEditGalvo dialog;
    dialog.SetCutSetting(&line, galvo.get());
    EXPECT_EQ(dialog.form->sbLaserOnTC->value(), 111);
    // The box holds whole numbers, and 2500.7 is cut down to 2500, not rounded up to 2501.
    EXPECT_EQ(dialog.form->sbJumpSpeed->value(), 2500);
    EXPECT_FALSE(dialog.form->sbLaserOnTC->isEnabled());
    pressOk(dialog, dialog.form->buttonBox);
    // The 111 on screen must not leak into the layer.
    EXPECT_EQ(dialog.layerCopies.at(0).subLayer(0).LaserOn_TC, 77);
    EXPECT_FLOAT_EQ(dialog.layerCopies.at(0).subLayer(0).JumpSpeed, 1234.0f);

    line.subLayer(0).OverrideGalvoTimings = true;
    CutSettingEditGalvo overridden;
    overridden.SetCutSetting(&line, galvo.get());
    EXPECT_EQ(overridden.form->sbLaserOnTC->value(), 77);
    EXPECT_TRUE(overridden.form->sbLaserOnTC->isEnabled());
}

// A layer following a library entry is read-only until Unlink; its tab
// switch survives the lock.
TEST_F(CutSettingStore, ALinkedLayerIsReadOnlyUntilUnlinked)
{
    // Static so that the finder, which captures nothing, can reach it and hand out pointers that
    // outlive the test body. The fields are assigned here each time because the object would keep
    // its values if the test ran again in the same process.
    static CutLibraryEntry entry;
    entry.material = "Birch";
    entry.thickness = 3.0f;
    entry.description = "Cut";
    entry.settings = CutSetting();
    entry.settings.subLayer(0).speed = 15.0f;
    entry.settings.subLayer(0).tabsEnabled = true;
    setCutLibraryFinder([](const QString &path) {
        CutLibraryHit hit;
        // The path is material, thickness and description, with 3.0 written as "3". For other
        // paths the hit is returned as constructed.
        if (path == "Birch/3/Cut") {
            hit.entry = &entry;
            hit.setting = &entry.settings;
        }
        return hit;
    });
    CutSetting layer;
    layer.linkPath = "Birch/3/Cut";
    CutSetting other;
    CutSettingEdit dialog;
    // Opened as a list of layers, which is the form that resolves links; the single-layer form at
    // the end leaves them alone.
    dialog.SetCutSettingList({&layer, &other}, 0, nullptr);
    Ui::CutSettingEdit *f = dialog.form;
    EXPECT_FALSE(f->lblLinkPath->isHidden());
    EXPECT_EQ(f->lblLinkPath->text(), "Linked to: " + entry.displayPath());
    EXPECT_FALSE(f->pbUnlink->isHidden());
    EXPECT_FALSE(f->sbSpeed->isEnabled());
    // A group box that isn't checkable reports isChecked() as false, so the tab switch can't
    // simply be read from it on OK. The tabsEnabled check below guards that case.
    EXPECT_FALSE(f->grp_Tabs->isCheckable());
    // The entry's speed is shown, not the linked layer's own.
    EXPECT_DOUBLE_EQ(f->sbSpeed->value(), 15.0);
    pressOk(dialog, f->buttonBox);
    EXPECT_EQ(dialog.layerCopies.at(0).linkPath, "Birch/3/Cut");
    EXPECT_TRUE(dialog.layerCopies.at(0).subLayer(0).tabsEnabled);

    CutSettingEdit unlinking;
    unlinking.SetCutSettingList({&layer, &other}, 0, nullptr);
    unlinking.show();
    QTest::mouseClick(unlinking.form->pbUnlink, Qt::LeftButton);
    EXPECT_TRUE(unlinking.form->lblLinkPath->isHidden());
    EXPECT_TRUE(unlinking.form->lblLinkPath->text().isEmpty());
    EXPECT_TRUE(unlinking.form->sbSpeed->isEnabled());
    // Typing works only after Unlink has enabled the box; the new speed and the emptied link path
    // must then be stored together.
    typeInto(unlinking.form->sbSpeed, "30");
    pressOk(unlinking, unlinking.form->buttonBox);
    EXPECT_TRUE(unlinking.layerCopies.at(0).linkPath.isEmpty());
    EXPECT_FLOAT_EQ(unlinking.layerCopies.at(0).subLayer(0).speed, 30.0f);

    // Opened on the entry itself, nothing is resolved or locked.
    CutSettingEdit single;
    // The layer still has its link path, yet nothing is locked, so the lock depends on how the
    // editor was opened and not on the path alone.
    single.SetCutSetting(&layer, nullptr);
    EXPECT_TRUE(single.form->lblLinkPath->isHidden());
    EXPECT_TRUE(single.form->sbSpeed->isEnabled());
}

// The combo boxes show nothing for an image mode their editor does not
// offer; OK keeps the layer's mode rather than storing "none".
TEST_F(CutSettingStore, AnImageModeTheEditorDoesNotOfferIsKept)
{
    CutSetting image;
    image.subLayer(0).type = CutType_Image;
    for (const int mode : {10, 11, 12}) {
        SCOPED_TRACE(mode);
        image.ditherMode = mode;
        CutSettingEdit laser;
        laser.SetCutSetting(&image, nullptr);
        // -1 is the combo box's index for no selection. Storing it would replace the mode, so OK
        // has to fall back to what was loaded.
        EXPECT_EQ(laser.form->cbImgMode->currentIndex(), -1);
        pressOk(laser, laser.form->buttonBox);
        EXPECT_EQ(laser.layerCopies.at(0).ditherMode, mode);
    }
    // The galvo editor is tried with 12 only; its round trip above already takes a sliced image in
    // mode 10.
    image.ditherMode = 12;
    CutSettingEditGalvo galvo;
    galvo.SetCutSetting(&image, nullptr);
    pressOk(galvo, galvo.form->buttonBox);
    EXPECT_EQ(galvo.layerCopies.at(0).ditherMode, 12);
}

} // namespace

// Every spin box of both editors finds its row in the layer box table and
// shows the row's range (units in mm and mm/s). The galvo editor is shown on a
// device whose Max Speed and Min and Max Freq are at the ends their own boxes
// take, so its device-bound boxes reach the row's ends too; the tab spacing
// follows the least tab size. Before, the laser editor's dot time, tab cut
// power, angles, tab sizes, cells per inch and more had no row, and the
// galvo editor's Fill and Image passes stopped at the laser's 1000.
TEST_F(CutSettingStore, EveryBoxOfBothEditorsTakesItsRangeFromTheTable)
{
    setUnits(0);
    device.setSettingBool("EnableZ", true);
    device.setSettingBool("EnableQPulse", true);
    device.setSettingFloat("MaxSpeed", 20000.0f);
    device.setSettingFloat("Laser_MinFreq", 0.01f);
    device.setSettingFloat("Laser_MaxFreq", 5000.0f);
    CutSetting layer;
    // The low end of the tab size box. The tab spacing's minimum depends on the tab size, so a
    // larger one would keep that box above its row's low end.
    layer.tabSize = 0.1f;
    // Checks the boxes of one editor against that editor's rows. An ASSERT in here leaves only
    // this function, so a failure in the laser editor still lets the galvo editor be walked.
    const auto walk = [](QDialog &dialog, quint8 editor) {
        const QList<QAbstractSpinBox *> boxes = dialog.findChildren<QAbstractSpinBox *>();
        // Guards against passing with nothing checked, should the search come back empty. Hidden
        // boxes are found as well, being children like the others.
        EXPECT_GT(boxes.size(), 40);
        for (QAbstractSpinBox *box : boxes) {
            SCOPED_TRACE(box->objectName().toStdString());
            const CutFieldBox *row = findCutFieldBox(editor, box->objectName());
            ASSERT_NE(row, nullptr) << "a box without a row";
            // Empty when the box is neither a whole-number nor a decimal spin box. Each range
            // brings its own tolerance for comparing with the row.
            const std::optional<BoxRange> range = boxRange(box);
            ASSERT_TRUE(range) << "neither kind of spin box";
            EXPECT_NEAR(range->low, row->low, range->tolerance);
            EXPECT_NEAR(range->high, row->high, range->tolerance);
        }
    };
    auto ruida = machine("Ruida");
    // Turns on the capabilities with boxes of their own, so their ranges are set as on a machine
    // that offers them.
    ruida->minPower = ruida->dotMode = ruida->frequencyOverride = ruida->cutThrough = true;
    ruida->zAxis = ruida->uAxis = ruida->ppi = ruida->overscan = ruida->airAssistPower = true;
    CutSettingEdit laser;
    laser.SetCutSetting(&layer, ruida.get());
    walk(laser, CutEditor_Laser);

    auto galvo = machine("JCZ");
    galvo->galvo = galvo->frequencyOverride = galvo->qPulse = true;
    CutSettingEditGalvo marker;
    marker.SetCutSetting(&layer, galvo.get());
    walk(marker, CutEditor_Galvo);
}

// A value the galvo editor took (a fiber layer's 2000 passes, 500 kHz) shows
// in the laser editor at the laser box's end, and OK gives it back as it was:
// the file keeps it, the laser job holds its own copy.
TEST_F(CutSettingStore, AGalvoValueShownInTheLaserEditorComesBackUntouched)
{
    setUnits(0);
    auto ruida = machine("Ruida");
    ruida->frequencyOverride = true;
    CutSetting fiber;
    fiber.subLayer(0).numPasses = 2000;
    fiber.subLayer(0).frequency = 500000;
    fiber.subLayer(0).overrideFrequency = true;
    CutSettingEdit dialog;
    dialog.SetCutSetting(&fiber, ruida.get());
    // 2000 passes are shown as the laser box's limit of 1000, and 500000 Hz as 200 kHz. Since
    // neither box is edited, OK must return the loaded numbers and not these.
    EXPECT_EQ(dialog.form->sbNumPasses->value(), 1000);
    EXPECT_DOUBLE_EQ(dialog.form->sbFrequency->value(), 200.0);
    pressOk(dialog, dialog.form->buttonBox);
    EXPECT_EQ(dialog.layerCopies.at(0).subLayer(0).numPasses, 2000);
    EXPECT_EQ(dialog.layerCopies.at(0).subLayer(0).frequency, 500000);
}
