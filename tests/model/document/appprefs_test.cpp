/*
 * Checks the canvas, unit, camera, window and barcode preferences, and how some of them are shared
 * with the device that appState() points to. The canvas getters tested with a device ask its
 * settings first and keep a usable answer as the preference, and their setters write to both
 * places. Units behave differently: the device's value does not replace the default, and a device
 * without one is given it. The device pointer is global state, so tests that depend on it set it
 * through CurrentDevice, which puts the earlier pointer back at the end.
 */
#include "model/document/appprefs.h"

#include "app/core/appstate.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Makes device the current one for the test's lifetime.
struct CurrentDevice
{
    // The initialiser list stores the old pointer before the body overwrites it. The device is
    // only borrowed, and null is allowed to mean that there is no current device.
    explicit CurrentDevice(LaserDevice *device) : saved(appState().device) { appState().device = device; }
    // Runs on an early return from a failed ASSERT too, and restores the pointer even if the test
    // has changed it again meanwhile.
    ~CurrentDevice() { appState().device = saved; }
    LaserDevice *saved;
};

} // namespace

TEST(AppPrefs, DefaultsOfTheCanvasKeys)
{
    const AppPrefs p;
    EXPECT_EQ(p.alignH(), 2);
    EXPECT_EQ(p.alignV(), 0);
    EXPECT_EQ(p.cutOrigin(), 2);
    EXPECT_FLOAT_EQ(p.supportHeight(), 10.0f);
    EXPECT_EQ(p.gridShade(), 224);
    EXPECT_FLOAT_EQ(p.gridSpacing(), 10.0f);
    EXPECT_FLOAT_EQ(p.gridSnap(), 1.0f);
    EXPECT_TRUE(p.gridSnapEnabled());
    EXPECT_FLOAT_EQ(p.objSnap(), 10.0f);
    EXPECT_TRUE(p.objSnapEnabled());
    EXPECT_FLOAT_EQ(p.clickSelTolerance(), 3.0f);
    EXPECT_EQ(p.defaultUnits(), 0);
    const QJsonObject json = p.toJson();
    EXPECT_EQ(json.value("DisplayTolerance").toDouble(), 1.0);
    EXPECT_FALSE(json.contains("CurveTolerance"));
    EXPECT_EQ(json.value("DragSelThreshold").toDouble(), 2.0);
    EXPECT_EQ(json.value("ShiftMoveIncrement").toDouble(), 20.0);
    // Zero is the expected value, so the fallback is -1; with toInt()'s own fallback of 0 a
    // missing key would pass.
    EXPECT_EQ(json.value("NodeCursorSize").toInt(-1), 0);
    EXPECT_FALSE(json.contains("ShowShearHandles")); // only with "SaveDragHandleStates"
    EXPECT_EQ(json.value("units").toInt(-1), 0);
    EXPECT_EQ(json.value("ShowLaserPosition"), QJsonValue(false));
    EXPECT_EQ(json.value("DefaultDevice").toInt(0), -1); // written as -1: no default device
}

TEST(AppPrefs, WithoutADeviceOnlyThePreferenceChanges)
{
    CurrentDevice none(nullptr);
    AppPrefs p;
    p.setGridSnap(2.5f);
    p.setObjSnapEnabled(false);
    p.setAlignV(1);
    EXPECT_FLOAT_EQ(p.gridSnap(), 2.5f);
    EXPECT_FALSE(p.objSnapEnabled());
    EXPECT_EQ(p.alignV(), 1);
}

TEST(AppPrefs, TheDeviceAnswersFirstAndIsKeptAsThePreference)
{
    LaserDevice device;
    // Declared after device and therefore destroyed before it, so the global pointer is restored
    // while the device still exists.
    CurrentDevice current(&device);
    AppPrefs p;

    device.setSettingInt("AlignH", 0);
    EXPECT_EQ(p.alignH(), 0);
    // Without a device the getter can only answer from the preference, whose default was 2. The 0
    // shows that the earlier read stored the device's value, although alignH() is callable on a
    // const record.
    appState().device = nullptr;
    EXPECT_EQ(p.alignH(), 0); // the device's value stayed behind
    appState().device = &device;

    // A value of the wrong JSON type is not consulted.
    device.settings.insert("GridSnap", "5");
    EXPECT_FLOAT_EQ(p.gridSnap(), 1.0f);
    device.settings.insert("GridSnapEnabled", 0);
    EXPECT_TRUE(p.gridSnapEnabled());
    device.settings.insert("GridShade", 200.9);
    EXPECT_EQ(p.gridShade(), 200); // integers are cut toward zero

    // Setters write both.
    p.setClickSelTolerance(6.0f);
    p.setObjSnapEnabled(false);
    // Both start at the opposite of what is expected, so a call that reports success without
    // filling them is caught.
    float f = 0;
    bool b = true;
    ASSERT_TRUE(device.getSettingFloat("ClickSelTolerance", f));
    EXPECT_FLOAT_EQ(f, 6.0f);
    ASSERT_TRUE(device.getSettingBool("ObjSnapEnabled", b));
    EXPECT_FALSE(b);
    p.setSupportHeight(12.5f);
    ASSERT_TRUE(device.getSettingFloat("SupportHeight", f));
    EXPECT_FLOAT_EQ(f, 12.5f);
}

TEST(AppPrefs, UnitsFollowTheDeviceAndFillAMissingOne)
{
    LaserDevice device;
    CurrentDevice current(&device);
    AppPrefs p;
    // The device has no "Units" yet. By the time units() has returned 1, the device holds that
    // value as well.
    p.setDefaultUnits(1);
    EXPECT_EQ(p.units(), 1);
    int32_t stored = -1;
    ASSERT_TRUE(device.getSettingInt("Units", stored));
    EXPECT_EQ(stored, 1);

    device.setSettingInt("Units", 3);
    EXPECT_EQ(p.units(), 3);
    // Unlike the alignment, units read from the device are not copied into the default, which
    // stays at 1.
    EXPECT_EQ(p.defaultUnits(), 1);
    // Changes the device's units but not the default, so the last check, made without a device,
    // gets 1 and not 2.
    p.setUnits(2);
    ASSERT_TRUE(device.getSettingInt("Units", stored));
    EXPECT_EQ(stored, 2);

    appState().device = nullptr;
    EXPECT_EQ(p.units(), 1);
}

TEST(AppPrefs, AnchorPointAndMirroredAnchors)
{
    CurrentDevice none(nullptr);
    AppPrefs p;
    // Position 10, 20 and size 40, 60, so the edges lie at x 10 and 50 and y 20 and 80. Horizontal
    // 2 picks x = 50, while vertical 0 picks the larger y, 80.
    const Rect2 r(10, 20, 40, 60);
    p.setAlignH(2);
    p.setAlignV(0);
    EXPECT_EQ(p.anchorPoint(r), Point2(50, 80));
    p.mirrorX = true;
    EXPECT_EQ(p.anchorPoint(r), Point2(10, 80));
    // Anchor 1 is the middle, 10 + 40 / 2 = 30 and 20 + 60 / 2 = 50, and mirroring does not move
    // it.
    p.setAlignH(1);
    p.setAlignV(1);
    EXPECT_EQ(p.anchorPoint(r), Point2(30, 50));
    p.mirrorY = true;
    // Vertical 2 would be y = 20, but mirrorY swaps it to 80. The horizontal anchor is still the
    // middle, so x stays 30.
    p.setAlignV(2);
    EXPECT_EQ(p.anchorPoint(r), Point2(30, 80));

    // Mirroring an axis swaps 0 and 2 on that axis alone and leaves 1 as it is; h2 and v2 are the
    // anchors expected afterwards.
    struct Case { bool mx, my; int h, v, h2, v2; };
    const Case cases[] = {
        {true, false, 0, 0, 2, 0}, {true, false, 1, 2, 1, 2},
        {false, true, 0, 2, 0, 0}, {true, true, 2, 1, 0, 1},
    };
    for (const Case &c : cases) {
        p.mirrorX = c.mx;
        p.mirrorY = c.my;
        // mirrorAnchors() changes its arguments in place, so it works on copies and the failure
        // message can still print the input.
        int32_t h = c.h, v = c.v;
        p.mirrorAnchors(h, v);
        EXPECT_EQ(h, c.h2) << c.h << "," << c.v;
        EXPECT_EQ(v, c.v2) << c.h << "," << c.v;
    }
}

TEST(AppPrefs, SnapToGrid)
{
    CurrentDevice none(nullptr);
    AppPrefs p;
    p.setGridSnap(5.0f);
    // Both coordinates lie exactly between two grid lines: 7.5 / 5 = 1.5 goes to 2 and -2.5 / 5 =
    // -0.5 goes to -1. Halves are thus rounded away from zero on either side.
    Point2 q(7.5f, -2.5f);
    p.snapToGrid(q);
    EXPECT_EQ(q, Point2(10, -5));
    // A spacing of zero means no grid, and the point has to come back unchanged.
    p.setGridSnap(0.0f);
    q = Point2(7.5f, -2.5f);
    p.snapToGrid(q);
    EXPECT_EQ(q, Point2(7.5f, -2.5f));
    p.setGridSnap(5.0f);
    // The spacing is 5 again, so only the switch keeps the point where it is.
    p.setGridSnapEnabled(false);
    p.snapToGrid(q);
    EXPECT_EQ(q, Point2(7.5f, -2.5f));
}

TEST(AppPrefs, CameraPreferencesAreWrittenUnderTheirKeysWithTheirDefaults)
{
    AppPrefs prefs;
    QJsonObject o = prefs.toJson();
    EXPECT_EQ(o.value("CameraPreviewFps"), QJsonValue(2.5));
    EXPECT_EQ(o.value("CameraModeFps"), QJsonValue(1.0));
    EXPECT_EQ(o.value("UseDefaultCameraCapture"), QJsonValue(false));
    prefs.cameraPreviewFps = 5;
    // Zero is stored as it is and not replaced by the default of 1.0.
    prefs.cameraModeFps = 0;
    prefs.useDefaultCameraCapture = true;
    o = prefs.toJson();
    EXPECT_EQ(o.value("CameraPreviewFps"), QJsonValue(5.0));
    EXPECT_EQ(o.value("CameraModeFps"), QJsonValue(0.0));
    EXPECT_EQ(o.value("UseDefaultCameraCapture"), QJsonValue(true));
}

// The window's place: hex text and floats as the file holds them, written
// and read back; values of another type keep the field, and a state text that
// is not hex reads as no state.
TEST(AppPrefs, WindowKeysRoundTripAndBadValuesAreKept)
{
    const AppPrefs fresh;
    EXPECT_TRUE(fresh.windowState.isEmpty());
    EXPECT_EQ(fresh.windowPosX, -1.0f);
    EXPECT_EQ(fresh.windowSizeY, -1.0f);
    EXPECT_FALSE(fresh.windowIsMaximized);

    AppPrefs saved;
    // The length must be given because the first byte is zero; without it the text would end there
    // and the array would be empty.
    saved.windowState = QByteArray("\x00\xff\x1a", 3);
    saved.windowPosX = 12.5f;
    saved.windowPosY = -4.0f;
    saved.windowSizeX = 800.0f;
    saved.windowSizeY = 600.25f;
    saved.windowIsMaximized = true;
    const QJsonObject json = saved.toJson();
    EXPECT_EQ(json.value("WindowState").toString(), "00ff1a");
    EXPECT_EQ(json.value("WindowIsMaximized").toBool(), true);

    AppPrefs read;
    read.readWindowKeys(json);
    EXPECT_EQ(read.windowState, saved.windowState);
    EXPECT_EQ(read.windowPosX, 12.5f);
    EXPECT_EQ(read.windowPosY, -4.0f);
    EXPECT_EQ(read.windowSizeX, 800.0f);
    EXPECT_EQ(read.windowSizeY, 600.25f);
    EXPECT_TRUE(read.windowIsMaximized);

    // Text for a number, a bool for a number and a number for a bool are each passed over.
    // "WindowState" is absent, and that keeps the old state as well.
    read.readWindowKeys(QJsonObject{{"WindowPosX", "12"}, {"WindowSizeX", true}, {"WindowIsMaximized", 1}});
    EXPECT_EQ(read.windowPosX, 12.5f);
    EXPECT_EQ(read.windowSizeX, 800.0f);
    EXPECT_TRUE(read.windowIsMaximized);
    EXPECT_EQ(read.windowState, saved.windowState);

    // An odd number of digits, letters outside hex, a space between the bytes, and a character
    // outside ASCII.
    for (const char *bad : {"00f", "zz11", "00 ff", "\u00e900"}) {
        // Refilled on each pass, so an empty result comes from this text and not from the one
        // before.
        read.windowState = saved.windowState;
        read.readWindowKeys(QJsonObject{{"WindowState", QString::fromUtf8(bad)}});
        EXPECT_TRUE(read.windowState.isEmpty()) << bad;
    }
}

TEST(AppPrefs, LastBarcodeSettingsAreWrittenUnderTheirKeysWithTheirDefaults)
{
    // Expected values of 0 and false are compared as QJsonValues, so a key that is not written
    // gives Undefined and fails.
    const QJsonObject o = AppPrefs().toJson();
    EXPECT_EQ(o.value("LastBarCode_EvalType"), QJsonValue(0));
    EXPECT_EQ(o.value("LastBarCode_VarOffset"), QJsonValue(0));
    EXPECT_EQ(o.value("LastBarCode_CodeType"), QJsonValue(58));
    EXPECT_EQ(o.value("LastBarCode_ShowText"), QJsonValue(true));
    EXPECT_EQ(o.value("LastBarCode_Opt1"), QJsonValue(-1));
    EXPECT_EQ(o.value("LastBarCode_Opt2"), QJsonValue(0));
    EXPECT_EQ(o.value("LastBarCode_Opt3"), QJsonValue(0));
    EXPECT_EQ(o.value("LastBarCode_ProcessControlChars"), QJsonValue(false));
    EXPECT_EQ(o.value("LastBarCode_InputMode"), QJsonValue(0));
}

// The device-first accessors against a device, none, and values of the
// wrong type; each row starts from a fresh record and device.
TEST(AppPrefs, DeviceLinkedUnitsAndSupportHeight)
{
    const struct {
        const char *name;
        bool withDevice;
        QJsonObject settings;   // the device's before the calls
        int32_t setUnitsTo;     // -1: setUnits is not called
        int32_t units;          // units() afterwards
        int32_t current;        // currentUnits() afterwards
        // An empty {} is a null value and stands for a key the device must not have. Units and
        // height differ here: missing or wrongly typed units are replaced by the default 3, while
        // a missing height stays missing and the text "7" stays as it was.
        QJsonValue storedUnits; // the device's "Units" afterwards
        float supportHeight;
        QJsonValue storedHeight;
    } cases[] = {
        {"device without keys", true, {}, -1, 3, 3, 3, 10.0f, {}},
        {"device's own units", true, {{"Units", 1}, {"SupportHeight", 25.5}}, -1, 1, 1, 1, 25.5f, 25.5},
        {"wrong types", true, {{"Units", "2"}, {"SupportHeight", "7"}}, -1, 3, 3, 3, 10.0f, "7"},
        {"set on a device", true, {}, 5, 5, 5, 5, 10.0f, {}},
        {"no device", false, {}, 2, 3, 3, {}, 10.0f, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LaserDevice device;
        device.settings = c.settings;
        CurrentDevice current(c.withDevice ? &device : nullptr);
        AppPrefs p;
        p.setDefaultUnits(3);
        if (c.setUnitsTo >= 0) {
            // Without a device, 2 is current only until units() is called, which returns the
            // default 3 and makes that current. The check right after this call therefore has to
            // come before units().
            p.setUnits(c.setUnitsTo);
            EXPECT_EQ(p.currentUnits(), c.setUnitsTo);
        }
        EXPECT_EQ(p.units(), c.units);
        EXPECT_EQ(p.currentUnits(), c.current);
        EXPECT_EQ(p.defaultUnits(), 3);
        // value() returns Undefined for a missing key, which is not equal to null, so the table's
        // null is translated before comparing.
        EXPECT_EQ(device.settings.value("Units"), c.storedUnits.isNull() ? QJsonValue(QJsonValue::Undefined) : c.storedUnits);
        EXPECT_FLOAT_EQ(p.supportHeight(), c.supportHeight);
        // Taking the device away forces the second read to use the preference: 25.5 in the row
        // where the device had a height, the default 10 in the others.
        appState().device = nullptr;
        EXPECT_FLOAT_EQ(p.supportHeight(), c.supportHeight); // kept as the preference
        EXPECT_EQ(device.settings.value("SupportHeight"),
                  c.storedHeight.isNull() ? QJsonValue(QJsonValue::Undefined) : c.storedHeight);
    }
}
