// The whole preferences form: every key of the key table with its default,
// the reading rules with their fallbacks and migrations, the default layers
// the file carries, the assignment that makes a read record live, and the
// device list with its type-name migration, identifiers and imports.

#include "model/document/appprefs.h"

#include "app/core/settingsfolders.h"
#include "app/program/appstate_build.h"
#include "model/document/devicelayers.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "tests/model/document/devicelayerskit.h"
#include "tests/model/shapes/shapetestsupport.h"
#include "tests/support/settingsfolderguard.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs AppPrefs through its JSON form and back and compares both ends, so that a changed key,
// default or reading rule fails a check. Tests build a record, feed it through fromJson or
// loadFile, or write it with storedJson or save, then look at its fields. A record does not stand
// alone: the device units and the default cut and image settings live in the global appState,
// which reading changes, so the order of steps within a test matters. Each KeyDefault row pairs a
// key with the value a fresh record has for it; a newly stored key needs a row here or an entry in
// kStructuredKeys, or the first test rejects it.
struct KeyDefault {
    const char *key;
    QJsonValue value;
};

// The key table, row by row, with the defaults it gives.
const KeyDefault kKeyTable[] = {
    {"SimpleMode", QJsonValue(false)},
    {"ShowDockWindowHelp", QJsonValue(true)},
    {"NodeCursorSize", QJsonValue(0)},
    {"ToolButtonSize", QJsonValue(2)},
    {"ToolButtonSizeHDPI", QJsonValue(0)},
    {"DisplayFontHeight", QJsonValue(7.0)},
    {"DisplayFontOffsetHDPI", QJsonValue(0.0)},
    {"Antialiasing", QJsonValue(true)},
    {"FilledView", QJsonValue(false)},
    {"ReduceMotion", QJsonValue(false)},
    {"ShowFullSpanCursor", QJsonValue(false)},
    {"DarkBackground", QJsonValue(false)},
    {"ShowPaletteLabels", QJsonValue(true)},
    {"InvertMouseZoom", QJsonValue(false)},
    {"UseGestures", QJsonValue(false)},
    {"EnableRTL", QJsonValue(false)},
    {"AlwaysTextDlg", QJsonValue(false)},
    {"NoStartKeyboardFocus", QJsonValue(true)},
    {"ShowCenterCross", QJsonValue(false)},
    {"Language", QJsonValue(QString())},
    {"units", QJsonValue(0)},
    {"AlignH", QJsonValue(2)},
    {"AlignV", QJsonValue(0)},
    {"AnchorH", QJsonValue(1)},
    {"AnchorV", QJsonValue(1)},
    {"LockAspect", QJsonValue(true)},
    {"CutOrigin", QJsonValue(2)},
    {"SupportHeight", QJsonValue(10.0)},
    {"ShowRotaryOnMain", QJsonValue(false)},
    {"ShowCylinderCorrectionOnMain", QJsonValue(false)},
    {"ShowLaserPosition", QJsonValue(false)},
    {"ControlMoveIncrement", QJsonValue(1.0)},
    {"NormalMoveIncrement", QJsonValue(5.0)},
    {"ShiftMoveIncrement", QJsonValue(20.0)},
    {"GridShade", QJsonValue(224)},
    {"GridSpacing", QJsonValue(10.0)},
    {"GridSnap", QJsonValue(1.0)},
    {"ObjSnap", QJsonValue(10.0)},
    {"GridSnapEnabled", QJsonValue(true)},
    {"ObjSnapEnabled", QJsonValue(true)},
    {"DisplayTolerance", QJsonValue(1.0)},
    {"DragSelThreshold", QJsonValue(2.0)},
    {"ClickSelTolerance", QJsonValue(3.0)},
    {"OutputTolerance", QJsonValue(0.05)},
    {"UseDefaultCameraCapture", QJsonValue(false)},
    {"UseHighestCameraRes", QJsonValue(true)},
    {"ColorCameraView", QJsonValue(true)},
    {"CameraRotate90", QJsonValue(false)},
    {"CameraPreviewFps", QJsonValue(2.5)},
    {"CameraModeFps", QJsonValue(1.0)},
    {"UseSystemClipboard", QJsonValue(true)},
    {"BypassSystemDialogs", QJsonValue(false)},
    {"UseExternalFileDialog", QJsonValue(false)},
    {"LooseColorMatch", QJsonValue(true)},
    {"MatchToolLayerColors", QJsonValue(false)},
    {"LoadDefaultCutLayers", QJsonValue(true)},
    {"DiscardOutOfBoundsShapes", QJsonValue(true)},
    {"SaveDragHandleStates", QJsonValue(false)},
    {"ShowScaleHandles", QJsonValue(true)},
    {"ShowMoveHandles", QJsonValue(true)},
    {"ShowRotateHandles", QJsonValue(true)},
    {"ShowShearHandles", QJsonValue(true)},
    {"RevertToSelectModeAfterShape", QJsonValue(false)},
    {"DeleteAfterTrace", QJsonValue(false)},
    {"DockMoveAsGroup", QJsonValue(true)},
    {"DockLockInner", QJsonValue(true)},
    {"DockPadding", QJsonValue(0.0)},
    {"GroupImportedShapes", QJsonValue(false)},
    {"SelectImportedShapes", QJsonValue(true)},
    {"CenterImportedShapes", QJsonValue(false)},
    {"ImportHiddenAILayers", QJsonValue(false)},
    {"DXFUnits", QJsonValue(0)},
    {"DXFAutoDetectUnits", QJsonValue(true)},
    {"DXFAutoClose", QJsonValue(0.01)},
    {"DXFExportArcs", QJsonValue(true)},
    {"DxfIgnoreText", QJsonValue(false)},
    {"Svg96dpi", QJsonValue(true)},
    {"SvgAutoDpi", QJsonValue(true)},
    {"Hpgl_1000", QJsonValue(false)},
    {"DefaultFontName", QJsonValue(QStringLiteral("Arial"))},
    {"DefaultFontHeight", QJsonValue(25.0)},
    {"SHXPath", QJsonValue(QString())},
    {"Fonts_ShowTTF", QJsonValue(true)},
    {"Fonts_ShowSHX", QJsonValue(true)},
    {"OffsetDirection", QJsonValue(0)},
    {"OffsetCorners", QJsonValue(0)},
    {"OffsetDistance", QJsonValue(5.0)},
    {"OffsetOuterOnly", QJsonValue(false)},
    {"OffsetSelectOutput", QJsonValue(false)},
    {"OffsetDeleteOriginals", QJsonValue(false)},
    {"OffsetOptimizeOutput", QJsonValue(false)},
    {"GridArray_XSpace", QJsonValue(5.0)},
    {"GridArray_YSpace", QJsonValue(5.0)},
    {"GridArray_XReverse", QJsonValue(false)},
    {"GridArray_YReverse", QJsonValue(false)},
    {"GridArray_BetweenCentersX", QJsonValue(false)},
    {"GridArray_BetweenCentersY", QJsonValue(false)},
    {"GridArray_CreateVirtual", QJsonValue(false)},
    {"GridArray_XShiftByHalf", QJsonValue(false)},
    {"GridArray_YShiftByHalf", QJsonValue(false)},
    {"GridArray_RandomOrientation", QJsonValue(false)},
    {"GridArray_RandomSeed", QJsonValue(0)},
    {"GridArray_SelectResults", QJsonValue(true)},
    {"GridArray_GroupResults", QJsonValue(true)},
    {"RadialArral_Start", QJsonValue(0.0)},
    {"RadialArral_End", QJsonValue(360.0)},
    {"RadialArray_NumCopies", QJsonValue(8)},
    {"RadialArray_RotateCopies", QJsonValue(true)},
    {"RadialArray_UseLastAsCenter", QJsonValue(true)},
    {"RadialArray_SelectResults", QJsonValue(true)},
    {"RadialArray_GroupResults", QJsonValue(false)},
    {"PreviewShowTraversals", QJsonValue(true)},
    {"PreviewShadeByPower", QJsonValue(false)},
    {"PreviewInverted", QJsonValue(false)},
    {"PreviewRapidRate", QJsonValue(200.0)},
    {"PreviewPlaySpeed", QJsonValue(0)},
    {"Frame_Mode", QJsonValue(1)},
    {"Frame_Individually", QJsonValue(true)},
    {"Frame_OutsideOnly", QJsonValue(true)},
    {"Frame_ImageBounds", QJsonValue(false)},
    {"Frame_ToolsOnly", QJsonValue(false)},
    {"Optimize_ByLayer", QJsonValue(0)},
    {"Optimize_ByGroup", QJsonValue(-1)},
    {"Optimize_ByPriority", QJsonValue(1)},
    {"Optimize_WhichDirection", QJsonValue(0)},
    {"Optimize_OptimizeCuts", QJsonValue(true)},
    {"Optimize_InnerToOuter", QJsonValue(true)},
    {"Optimize_CutPriority", QJsonValue(true)},
    {"Optimize_ByDirection", QJsonValue(false)},
    {"Optimize_ReduceTravel", QJsonValue(true)},
    {"Optimize_HideBacklash", QJsonValue(false)},
    {"Optimize_ReduceDirChanges", QJsonValue(false)},
    {"Optimize_OptimalEntryPoint", QJsonValue(false)},
    {"Optimize_ChooseCorners", QJsonValue(false)},
    {"Optimize_AllowReverse", QJsonValue(true)},
    {"Optimize_RemoveOverlaps", QJsonValue(false)},
    {"Optimize_OverlapDist", QJsonValue(0.025)},
    {"Optimize_CutSelected", QJsonValue(false)},
    {"Optimize_UseSelectedOrigin", QJsonValue(false)},
    {"SaveSelectionPrefsToProject", QJsonValue(false)},
    {"SaveJobOriginPrefsToProject", QJsonValue(false)},
    {"ProjectSaveVersion", QJsonValue(1)},
    {"SimpleProjectSetting", QJsonValue(true)},
    {"AutoSaveSeconds", QJsonValue(120)},
    {"SaveJobLog", QJsonValue(false)},
    {"PlayFailedTransferSound", QJsonValue(true)},
    {"IgnoreStartIfMonitorOff", QJsonValue(false)},
    {"ShowAlarm2Helper", QJsonValue(true)},
    {"ShowConnectionLostHelper", QJsonValue(true)},
    {"DefaultDevice", QJsonValue(-1)},
    {"LastUpdateCheck", QJsonValue(0)},
    {"AutoCheckForUpdates", QJsonValue(true)},
    {"ShowWin32Warning", QJsonValue(true)},
    {"ShowLinuxEOLWarning", QJsonValue(true)},
    {"ShowLockedShapesWarning", QJsonValue(true)},
    {"LastAcceptedEULA", QJsonValue(QString())},
    {"CompatWarningHash", QJsonValue(QString())},
    {"LastProjectPath", QJsonValue(QString())},
    {"LastImportPath", QJsonValue(QString())},
    {"LastLibraryPath", QJsonValue(QString())},
    {"LastArtLibraryPath", QJsonValue(QString())},
    {"LastCSVPath", QJsonValue(QString())},
    {"LastExportPath", QJsonValue(QString())},
    {"LastExportType", QJsonValue(QString())},
    {"LastMachineSettingsPath", QJsonValue(QString())},
    {"WindowPosX", QJsonValue(-1.0)},
    {"WindowPosY", QJsonValue(-1.0)},
    {"WindowSizeX", QJsonValue(-1.0)},
    {"WindowSizeY", QJsonValue(-1.0)},
    {"WindowIsMaximized", QJsonValue(false)},
    {"PreviewPosX", QJsonValue(-1.0)},
    {"PreviewPosY", QJsonValue(-1.0)},
    {"PreviewSizeX", QJsonValue(-1.0)},
    {"PreviewSizeY", QJsonValue(-1.0)},
    {"AdjustImgPosX", QJsonValue(-1.0)},
    {"AdjustImgPosY", QJsonValue(-1.0)},
    {"AdjustImgSizeX", QJsonValue(-1.0)},
    {"AdjustImgSizeY", QJsonValue(-1.0)},
    {"MachineSettingsPosX", QJsonValue(-1.0)},
    {"MachineSettingsPosY", QJsonValue(-1.0)},
    {"MachineSettingsSizeX", QJsonValue(-1.0)},
    {"MachineSettingsSizeY", QJsonValue(-1.0)},
    {"BoolHelpPosX", QJsonValue(-1.0)},
    {"BoolHelpPosY", QJsonValue(-1.0)},
    {"MeasurePosX", QJsonValue(-1.0)},
    {"MeasurePosY", QJsonValue(-1.0)},
    {"LastBarCode_EvalType", QJsonValue(0)},
    {"LastBarCode_VarOffset", QJsonValue(0)},
    {"LastBarCode_CodeType", QJsonValue(58)},
    {"LastBarCode_ShowText", QJsonValue(true)},
    {"LastBarCode_Opt1", QJsonValue(-1)},
    {"LastBarCode_Opt2", QJsonValue(0)},
    {"LastBarCode_Opt3", QJsonValue(0)},
    {"LastBarCode_ProcessControlChars", QJsonValue(false)},
    {"LastBarCode_InputMode", QJsonValue(0)},
    {"ThemeName", QJsonValue(QStringLiteral("System Theme"))},
    {"ThemePath", QJsonValue(QStringLiteral("SYSTEM"))},
};

// These four have rows in the key table, yet they are written only while saveDragHandleStates is
// on. That flag is off by default, so the first test expects them to be absent from a fresh
// record.
const char *const kHandleKeys[] = {"ShowScaleHandles", "ShowMoveHandles", "ShowRotateHandles", "ShowShearHandles"};
// Keys whose values are lists, objects or encoded text, which a single default in the table would
// not describe. They serve only to widen the set of allowed keys; their contents are checked one
// by one in the tests that follow.
const char *const kStructuredKeys[] = {"RecentFiles", "MaterialLibraries", "ArtLibraries", "SerialPortExcludes",
                                       "WindowState", "DeviceList", "CutList", "ToolCutList", "DefaultCutSetting",
                                       "DefaultImgSetting", "FontFavorites", "FontRecents", "FontsHidden"};

bool isHandleKey(const QString &key)
{
    return std::any_of(std::begin(kHandleKeys), std::end(kHandleKeys), [&](const char *k) { return key == k; });
}

// Reals are single precision in the record.
bool sameValue(const QJsonValue &written, const QJsonValue &expected)
{
    // A real such as 0.05 changes when it goes through a float: widened again it is about
    // 0.0500000007, which is not equal to the double 0.05. Narrowing both sides to float first
    // makes the two compare equal. Whole numbers also arrive here, since JSON has a single number
    // type.
    if (expected.isDouble() && written.isDouble())
        return float(written.toDouble()) == float(expected.toDouble());
    // Other kinds must agree in type as well as in value, so a key written as the text "0" does
    // not pass for the number 0, nor false for 0.
    return written == expected;
}

// The direction reader takes no arguments, so the answer it gives has to sit outside it. A test
// sets this before a read, and SetUp clears it so that one test's direction does not reach the
// next.
bool g_rightToLeft = false;
bool fakeDirection()
{
    return g_rightToLeft;
}

// Replaces the process-wide settings that reading a record depends on and puts fixed values back
// afterwards. GoogleTest builds a new fixture object for each test, so each one also starts with
// an empty temporary folder of its own.
class AppPrefsJson : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A static member, so the short delay applies to every AppPrefs a test makes, including
        // the temporaries.
        AppPrefs::openRetryDelayMs = 1;
        setInputDirectionReader(&fakeDirection);
        g_rightToLeft = false;
    }
    void TearDown() override
    {
        // Writes a fixed 500 and not a value remembered by SetUp, so this number has to be kept in
        // step by hand if the normal delay is changed.
        AppPrefs::openRetryDelayMs = 500;
        setInputDirectionReader(nullptr);
        // Reading a record also sets the mode of the global device units, as the units checks
        // below show. Without this line a test that ends in mode 3 would hand that mode to
        // whichever test runs next.
        appState().deviceUnits.setMode(0);
    }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    // Text that does not parse gives a null document, whose object() is empty. A typing mistake in
    // a test's JSON therefore behaves like "{}" and shows up as fallback values, not as a parse
    // error.
    static QJsonObject object(const char *json) { return QJsonDocument::fromJson(json).object(); }
    QTemporaryDir dir;
};

// Returns a bare pointer that the caller has to place: tests append it to a record's device list,
// while profileOf below wraps it in a unique_ptr because it needs the device only long enough to
// write it.
LaserDevice *deviceOf(const QString &type, const QString &displayName, const QString &guid = {})
{
    auto *d = new LaserDevice;
    d->name = type;
    d->displayName = displayName;
    d->guid = guid;
    return d;
}

// Builds the profile with the device's own writer and not by hand, so the object has the same
// shape as an entry of a written device list. Tests then insert or replace single keys to get the
// case they want.
QJsonObject profileOf(const QString &type, const QString &displayName, const QString &guid = {})
{
    std::unique_ptr<LaserDevice> d(deviceOf(type, displayName, guid));
    QJsonObject profile;
    d->writeJson(profile, false);
    return profile;
}

} // namespace

TEST_F(AppPrefsJson, AFreshRecordWritesEveryKeyWithItsDefault)
{
    const QJsonObject o = AppPrefs().storedJson();
    // Gathers every permitted key while the rows are checked. The loop over the rows finds keys
    // that are missing or hold a wrong value; the later loop over the written keys finds those
    // nobody listed.
    QSet<QString> expected;
    for (const KeyDefault &row : kKeyTable) {
        expected.insert(row.key);
        // The key was added to the expected set just above, so the reverse check would let it
        // through. Its absence has to be tested here, and the row's value is then skipped because
        // there is nothing to compare it with.
        if (isHandleKey(row.key)) {
            EXPECT_FALSE(o.contains(row.key)) << row.key;
            continue;
        }
        // Stops the test at the first missing key, because value() on an absent key gives an
        // undefined value and the comparison after it would only report the same problem in a less
        // clear way.
        ASSERT_TRUE(o.contains(row.key)) << row.key;
        EXPECT_TRUE(sameValue(o.value(row.key), row.value)) << row.key;
    }
    for (const char *k : kStructuredKeys)
        expected.insert(k);
    for (const QString &key : o.keys())
        EXPECT_TRUE(expected.contains(key)) << "not a key of the table: " << key.toStdString();
    EXPECT_FALSE(o.contains("UseImageCache"));
    // Lists written only when they hold something.
    for (const char *k : {"MaterialLibraries", "ArtLibraries", "SerialPortExcludes"})
        EXPECT_FALSE(o.contains(k)) << k;
    // Unlike the three lists above, these are written even when they hold nothing: the two lists
    // as empty arrays and the window state as an empty string.
    EXPECT_EQ(o.value("RecentFiles"), QJsonValue(QJsonArray()));
    EXPECT_EQ(o.value("FontsHidden"), QJsonValue(QJsonArray()));
    EXPECT_EQ(o.value("WindowState"), QJsonValue(QString()));
}

// Runs once with the handle states stored and once without, since that flag decides whether four
// of the fields reach the file at all. The fields set here differ from their defaults where it
// matters, so a key that was dropped on the way would read back as something else.
TEST_F(AppPrefsJson, AWrittenRecordReadsBackEqual)
{
    for (const bool handles : {false, true}) {
        SCOPED_TRACE(handles);
        AppPrefs p;
        p.saveDragHandleStates = handles;
        p.showMoveHandles = false;
        p.showShearHandles = false;
        p.reduceMotion = true;
        p.enableRTL = true;
        p.radialArrayEnd = 180.0f;
        p.gridArrayRandomSeed = 7;
        p.previewSizeY = 480.0f;
        p.lastExportType = QStringLiteral("svg");
        p.themeName = QStringLiteral("Dark");
        p.themePath = QStringLiteral(":/res/themes/dark.json");
        p.simpleProjectSetting = false;
        p.setDefaultUnits(2);
        p.materialLibraries = {QStringLiteral("/lib/a.clb"), QStringLiteral("/lib/b.clb")};
        p.recentFiles = {QStringLiteral("/p/one.vtrn2")};
        FontEntry hidden;
        hidden.family = QStringLiteral("Comic");
        hidden.flags = FontEntry::Shx;
        p.fontsHidden = {hidden};
        // Starts with a zero byte and holds 0xff, which plain JSON text could not carry unharmed.
        // The hex form brings such bytes through, and the check on the file's text below pins that
        // form.
        p.windowState = QByteArray::fromHex("00ff10");
        ASSERT_TRUE(p.save(path("prefs.ini")));

        AppPrefs back;
        ASSERT_EQ(back.loadFile(path("prefs.ini")), 0);
        // Compares all stored keys at once through the written form, so a field added to the key
        // table is covered without a new line here. Fields that are not written escape this check
        // and need one of their own.
        EXPECT_EQ(back.storedJson(), p.storedJson());
        // The record had false here, and the default is true. With handles on, the stored false
        // comes back; with handles off, nothing was stored and the new record keeps its true. Both
        // results equal !handles.
        EXPECT_EQ(back.showMoveHandles, !handles);
        EXPECT_EQ(back.defaultUnits(), 2);
        EXPECT_EQ(appState().deviceUnits.mode, 2);
        ASSERT_EQ(back.fontsHidden.size(), 1);
        EXPECT_TRUE(back.isFontHidden(hidden));
        // Reads the raw text, because comparing two records would not notice a spelling that the
        // writer and the reader had changed together. The patterns also rely on the single space
        // after the colon in Qt's indented output.
        const QByteArray text = readTestFile(path("prefs.ini"));
        EXPECT_TRUE(text.contains("\"WindowState\": \"00ff10\"")) << text.left(200).toStdString();
        EXPECT_EQ(text.contains("\"ShowMoveHandles\""), handles);
    }
}

TEST_F(AppPrefsJson, ReadingRulesAndFallbacks)
{
    {
        AppPrefs p;
        // With both keys present, a boolean in "LoadDefaultLayers" wins over
        // "LoadDefaultCutLayers". A null there counts as no answer, so the second case falls
        // through to the other key and gets its false.
        p.fromJson(object(R"({"LoadDefaultLayers": false, "LoadDefaultCutLayers": true})"));
        EXPECT_FALSE(p.loadDefaultCutLayers);
        AppPrefs q;
        q.fromJson(object(R"({"LoadDefaultLayers": null, "LoadDefaultCutLayers": false})"));
        EXPECT_FALSE(q.loadDefaultCutLayers);
        AppPrefs r;
        r.fromJson(object("{}"));
        EXPECT_TRUE(r.loadDefaultCutLayers);
    }
    // "EnableRTL" follows the input locale unless the file holds a boolean.
    for (const bool rtl : {false, true}) {
        g_rightToLeft = rtl;
        AppPrefs p;
        p.fromJson(object("{}"));
        EXPECT_EQ(p.enableRTL, rtl);
        // The text "true" is not a boolean, so the locale's direction is taken again. The pass
        // with rtl false proves it: had the text been converted, the field would be true. In the
        // other pass the real false below overrides a right-to-left locale.
        p.fromJson(object(R"({"EnableRTL": "true"})"));
        EXPECT_EQ(p.enableRTL, rtl);
        p.fromJson(object(R"({"EnableRTL": false})"));
        EXPECT_FALSE(p.enableRTL);
    }
    g_rightToLeft = false;
    {
        // Fixed values for a missing or unusable key.
        AppPrefs p;
        // Fields are moved off their defaults before the read, so that a fallback which writes a
        // value can be told apart from a key that is merely skipped.
        p.setDefaultUnits(4);
        p.lastBarCodeEvalType = 5;
        p.simpleProjectSetting = false;
        p.serialPortExcludes = {QStringLiteral("ttyS0")};
        p.materialLibraries = {QStringLiteral("/keep.clb")};
        // Set apart from both the old units and the expected ones, so the 0 found after the read
        // can only have been put there by fromJson.
        appState().deviceUnits.setMode(3);
        // Units given as text and a number in place of a boolean are both unusable, so the units
        // drop to 0 and the simple setting returns to true; the earlier 4 and false are not kept.
        // Missing keys differ among themselves: the bar code type goes to 0 and the port excludes
        // are emptied, while the material libraries stay as they were.
        p.fromJson(object(R"({"units": "2", "SimpleProjectSetting": 0})"));
        EXPECT_EQ(p.defaultUnits(), 0);
        EXPECT_EQ(appState().deviceUnits.mode, 0);
        EXPECT_EQ(p.lastBarCodeEvalType, 0);
        EXPECT_TRUE(p.simpleProjectSetting);
        EXPECT_TRUE(p.serialPortExcludes.isEmpty());
        EXPECT_EQ(p.materialLibraries, QStringList{QStringLiteral("/keep.clb")});
        p.fromJson(object(R"({"units": 3.9})"));
        EXPECT_EQ(p.defaultUnits(), 3);
        EXPECT_EQ(appState().deviceUnits.mode, 3);
    }
    {
        // Numbers cut toward zero; values of another type are left alone.
        AppPrefs p;
        // The negative number tells cutting from rounding: -2.9 becomes -2, where rounding to the
        // nearest or rounding down would both give -3.
        p.fromJson(object(R"({"ToolButtonSize": 2.9, "NodeCursorSize": -2.9, "AutoSaveSeconds": 90.9})"));
        EXPECT_EQ(p.toolButtonSize, 2);
        EXPECT_EQ(p.nodeCursorSize, -2);
        EXPECT_EQ(p.autoSaveSeconds, 90);
        // One value of a wrong type does not end the read, as ReduceMotion in the same object is
        // still taken. The stored spelling of the radial start and end keys differs from that of
        // the other radial keys and has to stay so, or existing files would lose these two values.
        p.fromJson(object(R"({"AutoSaveSeconds": "90", "ReduceMotion": true, "RadialArray_Start": 45})"));
        EXPECT_EQ(p.autoSaveSeconds, 90);
        EXPECT_TRUE(p.reduceMotion);
        EXPECT_EQ(p.radialArrayStart, 0.0f); // only "RadialArral_Start" is read
        p.fromJson(object(R"({"AutoSaveSeconds": -3.7, "RadialArral_Start": 45})"));
        EXPECT_EQ(p.autoSaveSeconds, -3);
        EXPECT_EQ(p.radialArrayStart, 45.0f);
    }
    {
        // Recent files: strings only, appended up to 24.
        QJsonArray thirty;
        // Makes "/f0" to "/f29" with the number 12 slipped in after "/f3", 31 entries in all. The
        // number is passed over without using up a place: index 4 still holds "/f4", and the 24th
        // entry is "/f23".
        for (int i = 0; i < 30; ++i) {
            thirty.append(QStringLiteral("/f%1").arg(i));
            if (i == 3)
                thirty.append(12);
        }
        AppPrefs p;
        p.fromJson(QJsonObject{{"RecentFiles", thirty}});
        ASSERT_EQ(p.recentFiles.size(), 24);
        EXPECT_EQ(p.recentFiles.at(4), "/f4");
        EXPECT_EQ(p.recentFiles.last(), "/f23");
        AppPrefs q;
        for (int i = 0; i < 20; ++i)
            q.recentFiles.append(QStringLiteral("/old%1").arg(i));
        // Reading adds to the entries already present and does not replace them. With 20 old ones
        // only 4 places remain, so "/f0" to "/f3" land at 20 to 23 and the rest are dropped.
        q.fromJson(QJsonObject{{"RecentFiles", thirty}});
        EXPECT_EQ(q.recentFiles.size(), 24);
        EXPECT_EQ(q.recentFiles.at(20), "/f0");
        QString out = QStringLiteral("untouched");
        // Valid positions run from 0 to 23 here. For one on either side of that range recentFile
        // returns false and leaves the caller's string as it was, so a caller has to look at the
        // result before using the text.
        EXPECT_FALSE(q.recentFile(-1, out));
        EXPECT_FALSE(q.recentFile(24, out));
        EXPECT_EQ(out, "untouched");
        EXPECT_TRUE(q.recentFile(23, out));
        EXPECT_EQ(out, "/f3");
    }
    {
        // The window state: hex text, a wrong type empties it, null keeps it.
        AppPrefs p;
        p.fromJson(object(R"({"WindowState": "0aff"})"));
        EXPECT_EQ(p.windowState, QByteArray::fromHex("0aff"));
        // The same record is used for all three reads on purpose: null must leave the bytes of the
        // first read in place, and the number after it must then clear them.
        p.fromJson(object(R"({"WindowState": null})"));
        EXPECT_EQ(p.windowState, QByteArray::fromHex("0aff"));
        p.fromJson(object(R"({"WindowState": 5})"));
        EXPECT_TRUE(p.windowState.isEmpty());
    }
    {
        // Font lists: one entry per equal pair, flags 0 when missing, the
        // favourites in family order.
        AppPrefs p;
        // Four entries leave two: the second Romans equals the first, and the bare 3 is not an
        // object. Arial comes after Romans in the text but before it in the list, which shows the
        // sorting.
        p.fromJson(object(R"({"FontFavorites": [{"flags": 2, "name": "Romans"}, {"flags": 2, "name": "Romans"},
                                                {"name": "Arial"}, 3],
                              "FontsHidden": [{"flags": 0, "name": "Arial"}]})"));
        ASSERT_EQ(p.fontFavorites.size(), 2);
        EXPECT_EQ(p.fontFavorites.at(0).family, "Arial");
        EXPECT_EQ(p.fontFavorites.at(0).flags, 0u);
        EXPECT_EQ(p.fontFavorites.at(1).family, "Romans");
        EXPECT_EQ(p.fontsHidden.size(), 1);
    }
}

// Covers the move of one shared library path into each device. Devices without a path of their own
// receive it, a device that has one keeps it, and the paths in use are also added to the material
// libraries.
TEST_F(AppPrefsJson, TheOldLibraryPathMovesIntoTheDevices)
{
    AppPrefs p;
    QJsonObject o{{"LastLibraryPath", "A"}, {"MaterialLibraries", QJsonArray{"B"}}};
    QJsonObject first = profileOf("GRBL", "One", "id1");
    QJsonObject second = profileOf("GRBL", "Two", "id2");
    // Only the second profile gets a path of its own, so after the read the first device has "A"
    // and the second keeps "C". The libraries start with the file's "B", then gain "A" and "C" in
    // that order.
    second.insert("LastDevLibraryPath", "C");
    o.insert("DeviceList", QJsonArray{first, second});
    p.fromJson(o);
    EXPECT_EQ(p.materialLibraries, QStringList({"B", "A", "C"}));
    ASSERT_EQ(p.devices.size(), 2);
    EXPECT_EQ(p.devices.at(0)->lastDevLibraryPath, "A");
    EXPECT_EQ(p.devices.at(1)->lastDevLibraryPath, "C");
    // The shared path is cleared once it has been handed out and is written back as an empty
    // string, so a saved record no longer carries it.
    EXPECT_TRUE(p.lastLibraryPath.isEmpty());
    EXPECT_EQ(p.storedJson().value("LastLibraryPath"), QJsonValue(QString()));
}

TEST_F(AppPrefsJson, FilesThatDoNotReadLeaveTheRecordAlone)
{
    AppPrefs p;
    p.simpleMode = true;
    // A sensitive field for this test: reading an object without its key empties the list, as
    // checked earlier. Finding it intact shows that the record was not filled from an empty object
    // when the file could not be used.
    p.serialPortExcludes = {QStringLiteral("ttyS0")};
    // Three ways to hold no usable record: nothing at all, text cut off in the middle of a value,
    // and valid JSON whose top level is an array. Each gives 2, while a file that is not there
    // gives 1 and a good read gives 0.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("{ \"SimpleMode\": fal"), QByteArray("[1]")}) {
        writeTestFile(path("prefs.ini"), bytes);
        EXPECT_EQ(p.loadFile(path("prefs.ini")), 2) << bytes.constData();
    }
    EXPECT_EQ(p.loadFile(path("absent.ini")), 1);
    EXPECT_TRUE(p.simpleMode);
    EXPECT_EQ(p.serialPortExcludes, QStringList{QStringLiteral("ttyS0")});
}

// A save never depends on removing what stands beside the file: a folder or
// a damaged file at ".old" stays and keeps no generation, and a folder in
// the file's own place is kept aside once, after which every save works.
TEST_F(AppPrefsJson, WhatWasMovedAsideNeverStopsASave)
{
    const QString file = path("prefs.ini");
    writeTestFile(file, "{\"SimpleMode\": true}");
    // The folder has something in it, so it can be neither removed as an empty one nor replaced by
    // renaming a file onto its name.
    ASSERT_TRUE(QDir().mkpath(file + ".old/keep"));
    AppPrefs p;
    p.dxfUnits = 3;
    // Saves twice because the two meet different things: the first finds the hand-written file in
    // place, the second finds the file the first one wrote. The later read must give the 3, not
    // the old contents.
    ASSERT_TRUE(p.save(file));
    ASSERT_TRUE(p.save(file));
    AppPrefs back;
    ASSERT_EQ(back.loadFile(file), 0);
    EXPECT_EQ(back.dxfUnits, 3);
    EXPECT_TRUE(QFileInfo::exists(file + ".old/keep"));
    // Checks that no file of that name is left beside the preferences once the saves are done.
    EXPECT_FALSE(QFile::exists(file + ".new"));

    ASSERT_TRUE(QDir(file + ".old").removeRecursively());
    // Now the name is taken by a plain file that does not parse. The save has to succeed, and the
    // damaged bytes must still be there to be looked at.
    writeTestFile(file + ".old", "{ damaged");
    ASSERT_TRUE(p.save(file));
    EXPECT_EQ(readTestFile(file + ".old"), "{ damaged");

    // prefs.ini is a folder, as a user or another program may leave it.
    const QString other = path("other/prefs.ini");
    ASSERT_TRUE(QDir().mkpath(other + "/inside"));
    writeTestFile(other + "/inside/note.txt", "mine");
    // The first save has to clear the folder out of the way. The next two run while ".old" is
    // already a folder, so they show that its presence does not block them and that no numbered
    // second copy appears.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(p.save(other)) << i;
    ASSERT_EQ(back.loadFile(other), 0);
    EXPECT_EQ(readTestFile(other + ".old/inside/note.txt"), "mine");
    EXPECT_FALSE(QFileInfo::exists(other + ".old.2"));
}

TEST_F(AppPrefsJson, AssignmentMakesARecordLiveAndKeepsTheRunTimeFields)
{
    AppPrefs live;
    // These run-time fields get values that the source record does not have, so a plain copy of
    // all members would be seen at once in the checks after the assignment.
    live.highDpi = true;
    live.themeChanged = true;
    live.calibrationAxis = QStringLiteral("Y");
    live.useImageCache = false;
    live.showMoveHandles = false;
    live.devices.append(deviceOf("GRBL", "Old"));

    AppPrefs read;
    read.simpleMode = true;
    // This flag and the hidden fonts flag have no row in the key table, yet assignment takes them.
    // What assignment copies is therefore not the same set as what the file stores, and a new
    // field needs a decision on both.
    read.mirrorX = true;
    read.showHiddenFonts = true;
    read.setUnits(3);
    read.showMoveHandles = true; // not stored, so not taken
    read.materialLibraries = {QStringLiteral("/a.clb")};
    read.devices.append(deviceOf("GRBL", "New"));
    live = read;
    EXPECT_TRUE(live.simpleMode);
    EXPECT_TRUE(live.mirrorX);
    EXPECT_TRUE(live.showHiddenFonts);
    EXPECT_EQ(live.materialLibraries, read.materialLibraries);
    EXPECT_TRUE(live.highDpi);
    EXPECT_TRUE(live.themeChanged);
    EXPECT_EQ(live.calibrationAxis, "Y");
    EXPECT_FALSE(live.useImageCache);
    EXPECT_FALSE(live.showMoveHandles);
    // The device list is replaced, not extended: one device stood in each record, and only the new
    // one is left.
    ASSERT_EQ(live.devices.size(), 1);
    EXPECT_EQ(live.devices.at(0)->displayName, "New");
    // The devices are copied, not shared. With the same pointer in both lists, a change made
    // through one record would appear in the other, and neither could let go of a device on its
    // own.
    EXPECT_NE(live.devices.at(0), read.devices.at(0));

    // The same assignment again with one flag changed: now that the source record stores its
    // handle states, they are taken too, and live's false turns into true.
    read.saveDragHandleStates = true;
    live = read;
    EXPECT_TRUE(live.showMoveHandles);
}

// Adds nothing to the device layer fixture. GoogleTest takes the suite name from the fixture
// class, so the type exists to group these tests under a name of their own.
class AppPrefsLayers : public DeviceLayersFixture
{
};

TEST_F(AppPrefsLayers, TheFileCarriesTheDefaultLayers)
{
    AppState &s = appState();
    ASSERT_NE(s.defaultCutSetting, nullptr);
    ASSERT_NE(s.defaultImgSetting, nullptr);
    // The layers changed here belong to the global state and not to the record. storedJson
    // collects them from there, and fromJson puts them back there, which is why a different record
    // can do the reading further down.
    vec(5)->subLayer(0).speed = 42.0f;
    vec(5)->priority = 3;
    img(2)->dpi = 600.0f;
    s.defaultCutSetting->subLayer(0).speed = 77.0f;
    const QJsonObject o = prefs.storedJson();
    const QJsonArray cuts = o.value("CutList").toArray();
    const QJsonArray tools = o.value("ToolCutList").toArray();
    // Every vector layer but the tool kind, then every image layer.
    qsizetype toolLayers = 0;
    // Adds 1 for each vector layer whose first sublayer is of the tool kind. Those layers go to a
    // list of their own, so they are taken off the expected length of the cut list.
    for (const CutSetting *layer : s.defaultVectorCuts)
        toolLayers += layer->subLayers.first().type == CutType_Tool;
    EXPECT_EQ(cuts.size(), s.defaultVectorCuts.size() - toolLayers + s.defaultImageCuts.size());
    for (const QJsonValue &t : tools)
        EXPECT_GE(t.toObject().value("index").toInt(), 30);
    EXPECT_EQ(tools.size(), 2);
    EXPECT_TRUE(o.value("DefaultCutSetting").isObject());

    // Moves the live values away from what was just written. Without this the checks after the
    // read would pass even if fromJson left the layers alone.
    vec(5)->subLayer(0).speed = 1.0f;
    img(2)->dpi = 100.0f;
    s.defaultCutSetting->subLayer(0).speed = 1.0f;
    QJsonObject image = o.value("DefaultImgSetting").toObject();
    image.insert("type", "Cut"); // the image setting stays an image one
    QJsonObject back = o;
    back.insert("DefaultImgSetting", image);
    AppPrefs reader;
    reader.fromJson(back);
    EXPECT_EQ(vec(5)->subLayer(0).speed, 42.0f);
    EXPECT_EQ(img(2)->dpi, 600.0f);
    EXPECT_EQ(s.defaultCutSetting->subLayer(0).speed, 77.0f);
    EXPECT_EQ(s.defaultImgSetting->subLayers.first().type, CutType_Image);
    // Layer 5 was given priority 3 before the write, yet after the read all layers hold -1, so a
    // priority set on a default layer does not survive a trip through the file.
    for (const CutSetting *layer : s.defaultVectorCuts)
        EXPECT_EQ(layer->priority, -1);
    for (const CutSetting *layer : s.defaultImageCuts)
        EXPECT_EQ(layer->priority, -1);
}

// The default layers of a fresh program record, written and read back, are
// what was written: the image default is an image layer from the start.
TEST_F(AppPrefsJson, AFreshProgramRecordsDefaultLayersReadBackAsWritten)
{
    // Builds a second state beside the global one, so the defaults under test are those made at
    // construction and not those that earlier tests may have changed.
    AppState fresh;
    AppStateObjects objects(fresh);
    // Remembers the two global pointers when it is created, so it has to stand before the
    // assignments that replace them. Being declared last, it is also destroyed first: the global
    // state gets its own settings back before objects and fresh go away, even if an exception ends
    // the test early.
    struct Swap
    {
        CutSetting *vector = appState().defaultCutSetting;
        CutSetting *image = appState().defaultImgSetting;
        ~Swap()
        {
            appState().defaultCutSetting = vector;
            appState().defaultImgSetting = image;
        }
    } swap;
    appState().defaultCutSetting = fresh.defaultCutSetting;
    appState().defaultImgSetting = fresh.defaultImgSetting;
    EXPECT_EQ(fresh.defaultImgSetting->subLayers.first().type, CutType_Image);

    const QJsonObject written = AppPrefs().storedJson();
    EXPECT_EQ(written.value("DefaultImgSetting").toObject().value("type"), QJsonValue("Image"));
    // Passes on only the two settings and leaves out the layer lists, so the global default layers
    // are not rewritten from the file form along the way.
    QJsonObject layers;
    for (const char *key : {"DefaultCutSetting", "DefaultImgSetting"})
        layers.insert(key, written.value(key));
    // The record is a temporary and is gone after this line. The settings it read stay, because
    // they went into the global state, and the next temporary writes them out from there.
    AppPrefs().fromJson(layers);
    const QJsonObject read = AppPrefs().storedJson();
    for (const char *key : {"DefaultCutSetting", "DefaultImgSetting"})
        EXPECT_EQ(read.value(key), written.value(key)) << key;
}

TEST_F(AppPrefsLayers, AMachineWithoutLayersOfItsOwnGetsThoseOfTheFile)
{
    QTemporaryDir folder;
    // Declared after the folder it points to, so the redirection ends before that folder is
    // deleted.
    ScopedSettingsFolder scoped(folder.path());
    vec(5)->subLayer(0).speed = 42.0f;
    vec(5)->name = QStringLiteral("Kept");
    ASSERT_TRUE(prefs.save(settingsFolder() + "/prefs.ini"));
    // Changes the layer in memory only, after the save. The file still holds 42 and "Kept", so
    // finding these again later means that they came from the file.
    vec(5)->subLayer(0).speed = 1.0f;
    vec(5)->name = QStringLiteral("Changed");
    // Even with this option off in the live record, the new device is expected to end up with the
    // layers of the file.
    prefs.loadDefaultCutLayers = false;
    makeCurrentDevice(QStringLiteral("GRBL"));
    applyDeviceDefaultLayers();
    EXPECT_EQ(vec(5)->subLayer(0).speed, 42.0f);
    EXPECT_EQ(vec(5)->name, "Kept");
}

TEST_F(AppPrefsJson, DeviceListTypeNamesAndIdentifiers)
{
    // Pairs a stored type name with the one it must become. Some stored names begin with the whole
    // of another and have a different target, so the match has to be on the full name. The last
    // two rows are names that have to pass through unchanged.
    const struct {
        const char *stored;
        const char *now;
    } renames[] = {
        {"Smoothie", "Smoothieware"}, {"Cohesion3D (Smoothie)", "Smoothieware"}, {"Cohesion3D (GRBL)", "GRBL-LPC"},
        {"Gerbil (GRBL)", "GRBL"}, {"Gistroy (GRBL)", "GRBL"}, {"Due (GRBL)", "GRBL"}, {"LaserLine NX-01", "GRBL"},
        {"Kent Lasers Solo-SE", "Trocen-AWC"}, {"Marrowind - HP", "Trocen-AWC"}, {"LaserUp (Ruida)", "Ruida"},
        {"Marrowind", "Ruida"}, {"Faelite 2", "Faelite 2 / Core"}, {"Ruida", "Ruida"}, {"Other", "Other"},
    };
    QJsonArray list;
    for (const auto &r : renames) {
        // All the profiles share one identifier, which is of the accepted form. Only its
        // repetition can therefore be the reason for replacing it.
        QJsonObject profile = profileOf(r.stored, r.stored, QStringLiteral("Same000001"));
        profile.insert("HomeOnStartup", true);
        list.append(profile);
    }
    list.append(profileOf("GRBL", "No id"));
    // A connection type that is not known makes the whole entry drop out, and so does the bare
    // number after it. The profile without an identifier stays, which gives the one device beyond
    // the renamed ones.
    list.append(QJsonObject{{"Name", "GRBL"}, {"Type", "NoSuchConnection"}});
    list.append(3);
    AppPrefs p;
    // Already in the record before the read. The count that follows leaves no room for it, so a
    // device list from the file takes the place of the old one.
    p.devices.append(deviceOf("GRBL", "Before"));
    p.fromJson(QJsonObject{{"DeviceList", list}});
    ASSERT_EQ(p.devices.size(), qsizetype(std::size(renames)) + 1);
    QSet<QString> ids;
    static const QRegularExpression made(QStringLiteral("^[A-Za-z0-9]{10}$"));
    for (qsizetype i = 0; i < p.devices.size(); ++i) {
        const LaserDevice *d = p.devices.at(i);
        if (i < qsizetype(std::size(renames))) {
            EXPECT_EQ(d->name, renames[i].now) << renames[i].stored;
            // Homing was switched on in all the renamed profiles. The one type checked here loses
            // the setting as part of its migration, and the others must keep it.
            EXPECT_EQ(d->homeOnStartup, d->name != "Faelite 2 / Core") << renames[i].stored;
        }
        if (i == 0)
            EXPECT_EQ(d->guid, "Same000001"); // the first of equal ones keeps it
        else
            EXPECT_TRUE(made.match(d->guid).hasMatch()) << d->guid.toStdString();
        ids.insert(d->guid);
    }
    // The pattern alone would accept the shared identifier on every device. Comparing the size of
    // the set with that of the list shows that no two devices have the same one.
    EXPECT_EQ(ids.size(), p.devices.size());

    // Not an array: unchanged; an empty one empties the list.
    p.fromJson(object(R"({"DeviceList": {}})"));
    EXPECT_EQ(p.devices.size(), qsizetype(std::size(renames)) + 1);
    p.fromJson(object(R"({"DeviceList": []})"));
    EXPECT_TRUE(p.devices.isEmpty());
}

// Importing adds to the devices already there, unlike reading a preferences record, which replaces
// them. The newcomers have to give way where a name or identifier is taken, and the existing
// device stays untouched.
TEST_F(AppPrefsJson, ImportsRenameTakenNamesAndIdentifiers)
{
    AppPrefs p;
    p.devices.append(deviceOf("GRBL", "Laser", "Taken00001"));
    const QJsonObject file{{"DeviceList", QJsonArray{profileOf("GRBL", "Laser", "Taken00001"),
                                                     profileOf("GRBL", "Laser", "Fresh00001")}}};
    LaserDevice *last = p.importDevices(file);
    ASSERT_EQ(p.devices.size(), 3);
    EXPECT_EQ(last, p.devices.at(2));
    EXPECT_EQ(p.devices.at(0)->guid, "Taken00001");
    // The first import finds "Laser" taken and becomes "Laser (1)"; the second finds both taken
    // and becomes "Laser (2)". The number is therefore looked up against devices added in the same
    // import as well.
    EXPECT_EQ(p.devices.at(1)->displayName, "Laser (1)");
    EXPECT_EQ(p.devices.at(2)->displayName, "Laser (2)");
    EXPECT_EQ(p.devices.at(1)->nameBeforeImport, "Laser");
    EXPECT_NE(p.devices.at(1)->guid, "Taken00001");
    EXPECT_EQ(p.devices.at(2)->guid, "Fresh00001");

    // Nothing to add gives a null result in all three cases: no list, a single profile without the
    // list around it, and an empty list. A caller must test the pointer before it selects the
    // imported device.
    EXPECT_EQ(p.importDevices(QJsonObject{}), nullptr);
    EXPECT_EQ(p.importDevices(profileOf("GRBL", "Lone")), nullptr); // no "DeviceList"
    EXPECT_EQ(p.importDevices(QJsonObject{{"DeviceList", QJsonArray{}}}), nullptr);
    EXPECT_EQ(p.devices.size(), 3);

    writeTestFile(path("bad.vtdev"), "{\"DeviceList\": [");
    // Has to be created before the import, as the parse error is reported through the log and not
    // through the return value, which is null here just as it is for a readable file without
    // devices.
    DebugCapture log;
    EXPECT_EQ(p.importDevicesFromFile(path("bad.vtdev")), nullptr);
    // Stops here if nothing was logged, because first() on an empty list is not allowed.
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().first().startsWith("Device profile parse error:")) << log.lines().first().toStdString();
    writeTestFile(path("empty.vtdev"), "{}");
    EXPECT_EQ(p.importDevicesFromFile(path("empty.vtdev")), nullptr);
    EXPECT_EQ(p.devices.size(), 3);
}

// A device identifier names the device's backup folder, so one from a file
// is kept only in the form the program makes (ten letters and digits); any
// other is replaced, on every road a device list comes in by: the
// preferences file, a device file and a bundle's device.
TEST_F(AppPrefsJson, AnIdentifierOfAnotherFormIsReplacedOnEveryRoad)
{
    const QString kept = QStringLiteral("Ab3De6Gh9J");
    // Each entry breaks the form in one way: separators, an absolute path, a wrong length, or a
    // character outside ASCII letters and digits. The one with the zero character would be ten
    // plain letters if that character were skipped or cut out, so the check has to cover the whole
    // string.
    const QString replaced[] = {
        QStringLiteral("../x"),
        QStringLiteral("../../../outside"),
        QStringLiteral("a/b"),
        path("abs"),
        QStringLiteral("a") + QChar(0) + QStringLiteral("bcdefghij"),
        QStringLiteral("Ab3De6Gh\\J"),
        QString(300, u'a'),
        QStringLiteral("Ab3De6Gh9"),    // one short
        QStringLiteral("Ab3De6Gh9JK"),  // one long
        QStringLiteral("Ab3De6Gh9\u00e9"), // a letter outside ASCII
    };
    // The set is spelled out in ASCII ranges, so an accented letter does not match although
    // Unicode counts it as a letter.
    static const QRegularExpression made(QStringLiteral("^[A-Za-z0-9]{10}$"));
    QJsonArray list;
    list.append(profileOf("GRBL", "Kept", kept));
    for (const QString &id : replaced)
        list.append(profileOf("GRBL", id, id));
    const QJsonObject file{{"DeviceList", list}};
    // The same object goes to disk, so all three roads start from one list and can be held to the
    // same result.
    writeTestFile(path("devices.vtdev"), QJsonDocument(file).toJson());

    for (const char *road : {"preferences", "device file", "bundle"}) {
        SCOPED_TRACE(road);
        // A new record for each road. With a shared one, the second road would find the good
        // identifier already taken and would have to replace it.
        AppPrefs p;
        // Wraps one side in std::string so that the texts are compared and not the addresses of
        // the two literals.
        if (road == std::string("preferences"))
            p.fromJson(file);
        else if (road == std::string("device file"))
            ASSERT_NE(p.importDevicesFromFile(path("devices.vtdev")), nullptr);
        else
            ASSERT_NE(p.importDevices(file), nullptr);
        // A bad identifier costs a device only its identifier: all 11 entries, the good one and
        // the ten others, still arrive.
        ASSERT_EQ(p.devices.size(), qsizetype(std::size(replaced)) + 1);
        EXPECT_EQ(p.devices.at(0)->guid, kept);
        // Starts with the good identifier, so a made one that happened to equal it would also
        // leave the set smaller than the list.
        QSet<QString> ids{kept};
        for (qsizetype i = 1; i < p.devices.size(); ++i) {
            const QString guid = p.devices.at(i)->guid;
            EXPECT_TRUE(made.match(guid).hasMatch()) << p.devices.at(i)->displayName.toStdString();
            ids.insert(guid);
        }
        EXPECT_EQ(ids.size(), p.devices.size());
    }
}

TEST(AppPrefsFonts, FavouritesHiddenAndRecentLists)
{
    auto font = [](const char *family, uint32_t flags = 0) {
        FontEntry f;
        f.family = QString::fromLatin1(family);
        f.flags = flags;
        return f;
    };
    AppPrefs p;
    // Added out of order and with one repeat. Family and SHX kind together identify a font, so the
    // two kinds of Arial both stay, while the second plain one is refused.
    p.addFavoriteFont(font("zapf"));
    p.addFavoriteFont(font("Arial"));
    p.addFavoriteFont(font("Arial", FontEntry::Shx)); // another font of the family
    p.addFavoriteFont(font("Arial"));                 // already there
    ASSERT_EQ(p.fontFavorites.size(), 3);
    EXPECT_EQ(p.fontFavorites.at(0).family, "Arial");
    EXPECT_EQ(p.fontFavorites.at(0).flags, 0u); // stable: the first added stays first
    EXPECT_TRUE(p.fontFavorites.at(1).isShx());
    EXPECT_EQ(p.fontFavorites.at(2).family, "zapf");

    p.addHiddenFont(font("romans", FontEntry::Shx));
    // Differs from the next entry only in case. Both are kept, and the checks below find exactly
    // these two spellings but not "Arial", so case counts when fonts are matched even though it
    // does not decide their order.
    p.addHiddenFont(font("ARIAL"));
    p.addHiddenFont(font("arial"));
    p.addHiddenFont(font("Courier"));
    EXPECT_TRUE(p.isFontHidden(font("arial")));
    EXPECT_TRUE(p.isFontHidden(font("ARIAL")));
    EXPECT_FALSE(p.isFontHidden(font("Arial")));
    EXPECT_FALSE(p.isFontHidden(font("arial", FontEntry::Shx)));
    EXPECT_TRUE(p.isFontHidden(font("romans", FontEntry::Shx)));
    EXPECT_FALSE(p.isFontHidden(font("romans")));
    // Sorts after all the entries, so the search for its place ends past the last one and has to
    // report that nothing was found.
    EXPECT_FALSE(p.isFontHidden(font("Zzz")));

    // New fonts go to the front, which makes the list C, B, A. Adding B again changes nothing, and
    // D then pushes out A, since the list holds three at most: D, C, B remain.
    for (const char *f : {"A", "B", "C"})
        p.addRecentFont(font(f));
    p.addRecentFont(font("B"));
    EXPECT_EQ(p.fontRecents.at(0).family, "C"); // a listed one keeps its place
    p.addRecentFont(font("D"));
    ASSERT_EQ(p.fontRecents.size(), 3);
    EXPECT_EQ(p.fontRecents.at(0).family, "D");
    EXPECT_EQ(p.fontRecents.at(2).family, "B");
}

// A preferences file edited by hand lists its fonts in any order and may
// list one twice: read, the sorted lists are in the order the program keeps
// them, so every hidden font is found and the favourites show in order.
TEST(AppPrefsFonts, SortedListsReadFromAFileAreInOrder)
{
    const QJsonObject file = QJsonDocument::fromJson(R"({
        "FontsHidden": [{"flags": 0, "name": "Zapf"}, {"flags": 2, "name": "romans"}, {"flags": 0, "name": "arial"},
                        {"flags": 0, "name": "Courier"}, {"flags": 128, "name": "Zapf"}, {"flags": 0, "name": "Bodoni"},
                        {"flags": 0, "name": "ARIAL"}, {"flags": 0, "name": "Mono"}, {"flags": 0, "name": "Helvetica"}],
        "FontFavorites": [{"flags": 0, "name": "zapf"}, {"flags": 2, "name": "Arial"}, {"flags": 0, "name": "Arial"},
                          {"flags": 0, "name": "zapf"}]})").object();
    AppPrefs p;
    p.fromJson(file);
    // Turns a list into plain text so that the order can be compared in one step. It shows only
    // the family and the SHX kind, so the flags of the Zapf that was kept need the separate check
    // below.
    const auto families = [](const QList<FontEntry> &list) {
        QStringList out;
        for (const FontEntry &f : list)
            out << f.family + (f.isShx() ? "/shx" : "");
        return out;
    };
    // Zapf with flag 128 is the same font as Zapf without it: the first stays.
    EXPECT_EQ(families(p.fontsHidden),
              (QStringList{"arial", "ARIAL", "Bodoni", "Courier", "Helvetica", "Mono", "romans/shx", "Zapf"}));
    EXPECT_EQ(p.fontsHidden.last().flags, 0u);
    // Looks up each plain font by name, since a list can hold an entry that a search relying on
    // the order would miss if the list were out of order.
    for (const char *family : {"Zapf", "arial", "ARIAL", "Courier", "Bodoni", "Mono", "Helvetica"}) {
        FontEntry f;
        f.family = QString::fromLatin1(family);
        EXPECT_TRUE(p.isFontHidden(f)) << family;
    }
    FontEntry shx;
    shx.family = QStringLiteral("romans");
    shx.flags = FontEntry::Shx;
    EXPECT_TRUE(p.isFontHidden(shx));
    // The SHX font comes first here because it was first in the file; the kind has no say in the
    // order. In the test above the plain one was added first and so stood first.
    EXPECT_EQ(families(p.fontFavorites), (QStringList{"Arial/shx", "Arial", "zapf"}));

    // What is written reads back the same.
    AppPrefs back;
    back.fromJson(p.storedJson());
    EXPECT_EQ(families(back.fontsHidden), families(p.fontsHidden));
    EXPECT_EQ(families(back.fontFavorites), families(p.fontFavorites));
}
