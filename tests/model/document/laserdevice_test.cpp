/*
 * Exercises LaserDevice as a plain record: fresh defaults, clamping of jog targets, a name-keyed
 * settings map behind typed getters and setters, and an icon decoded from one setting. The getters
 * return success and write through a reference, so the tests preload that variable to see whether
 * a failed read touched it. Later tests follow the values outwards, into tabPulseWidth() by way of
 * appState().device and into ToolSettings through loadFromDevice and storeToDevice.
 */
#include "app/core/appstate.h"
#include "app/core/toolmodel.h"
#include "model/document/laserdevice.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

TEST(LaserDeviceRecord, FreshRecordDefaults)
{
    const LaserDevice d;
    EXPECT_EQ(d.displayName, QStringLiteral("unnamed"));
    EXPECT_TRUE(d.homeOnStartup);
    EXPECT_FLOAT_EQ(d.jogSpeed, 100.0f);
    EXPECT_FLOAT_EQ(d.jogZSpeed, 10.0f);
    EXPECT_FLOAT_EQ(d.jogDistance, 10.0f);
    EXPECT_FLOAT_EQ(d.jogZDistance, 10.0f);
    EXPECT_TRUE(d.jogFromOrigin);
    EXPECT_TRUE(d.positionTimerEnable);
    EXPECT_FALSE(d.jogContinuous);
    EXPECT_EQ(d.connectionTypeId, 0);
    EXPECT_TRUE(d.settings.isEmpty());
}

TEST(LaserDeviceRecord, ClampKeepsJogTargetsOnTheBed)
{
    LaserDevice d;
    d.width = 600.0f;
    d.height = 400.0f;
    // One input goes through both clamps. 500 fits the 600 width but not the 400 height, so X
    // keeps it and Y stops at 400, which would expose swapped limits.
    const struct
    {
        float in, x, y;
    } rows[] = {{-3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {250.5f, 250.5f, 250.5f},
                {400.0f, 400.0f, 400.0f}, {500.0f, 500.0f, 400.0f}, {900.0f, 600.0f, 400.0f}};
    for (const auto &r : rows) {
        EXPECT_FLOAT_EQ(d.clampX(r.in), r.x) << r.in;
        EXPECT_FLOAT_EQ(d.clampY(r.in), r.y) << r.in;
    }
    // A bed of no size (a device not yet read from its controller) pins to 0.
    EXPECT_FLOAT_EQ(LaserDevice().clampX(5.0f), 0.0f);
}

TEST(LaserDeviceRecord, TypedSettingsReadOnlyTheirKind)
{
    LaserDevice d;
    d.settings.insert(QStringLiteral("Up"), 2.9);
    d.settings.insert(QStringLiteral("Down"), -2.9);
    d.settings.insert(QStringLiteral("Text"), QStringLiteral("3"));
    d.settings.insert(QStringLiteral("Huge"), 1e30);
    d.settings.insert(QStringLiteral("Mixed"), QJsonArray{1, 2, QStringLiteral("x"), 4});

    // 77 stands for "not written": a failed read must leave it alone. Fractions are cut towards
    // zero, so 2.9 reads as 2 and -2.9 as -2, not -3.
    int32_t i = 77;
    EXPECT_TRUE(d.getSettingInt("Up", i));
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(d.getSettingInt("Down", i));
    EXPECT_EQ(i, -2);
    i = 77;
    EXPECT_FALSE(d.getSettingInt("Text", i));
    EXPECT_FALSE(d.getSettingInt("Missing", i));
    EXPECT_FALSE(d.getSettingInt("Huge", i)); // no undefined narrowing
    EXPECT_EQ(i, 77);

    bool b = true;
    EXPECT_FALSE(d.getSettingBool("Up", b));
    EXPECT_TRUE(b);
    QString s = QStringLiteral("keep");
    EXPECT_FALSE(d.getSettingString("Up", s));
    EXPECT_TRUE(d.getSettingString("Text", s));
    EXPECT_EQ(s, QStringLiteral("3"));

    // The preset 9 tells two failures apart. For a list with a wrong element the old content goes
    // and the numbers before it stay, giving {1, 2}; a setting that is no list leaves {9}
    // untouched.
    QList<double> list{9};
    EXPECT_FALSE(d.getSettingNumberList("Mixed", list));
    EXPECT_EQ(list, (QList<double>{1, 2}));
    list = {9};
    EXPECT_FALSE(d.getSettingNumberList("Up", list));
    EXPECT_EQ(list, QList<double>{9});

    d.setSettingFloat("F", 0.1f);
    float f = 0;
    EXPECT_TRUE(d.getSettingFloat("F", f));
    EXPECT_EQ(f, 0.1f);
    d.setSettingNumberList("L", {3, 4});
    EXPECT_TRUE(d.getSettingNumberList("L", list));
    EXPECT_EQ(list, (QList<double>{3, 4}));
    d.setSettingMap("M", QVariantMap{{QStringLiteral("k"), 5}});
    // The old key shows that a read replaces the map and does not merge into it: one entry is
    // left.
    QVariantMap map{{QStringLiteral("old"), 1}};
    EXPECT_TRUE(d.getSettingMap("M", map));
    EXPECT_EQ(map.size(), 1);
    EXPECT_EQ(map.value(QStringLiteral("k")).toInt(), 5);
    d.setSettingBool("B", true);
    EXPECT_TRUE(d.getSettingBool("B", b));
    d.removeSetting("B");
    EXPECT_FALSE(d.settings.contains(QStringLiteral("B")));
}

TEST(LaserDeviceRecord, DeviceIconFromSettingsOrNothing)
{
    LaserDevice d;
    d.name = QStringLiteral("GRBL");
    d.setSettingString("DeviceIcon", QStringLiteral("not an image"));
    EXPECT_TRUE(d.deviceIcon().isNull());

    // The accepted form is an image file as base64 text, so a small PNG is encoded in memory
    // first.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    d.setSettingString("DeviceIcon", QString::fromLatin1(png.toBase64()));
    EXPECT_FALSE(d.deviceIcon().isNull());
}

TEST(LaserDeviceTabs, PulseWidthComesFromTheDeviceWhenThereIsOne)
{
    // Stops the test if a device is already set, since the default below is only reached without
    // one.
    ASSERT_EQ(appState().device, nullptr);
    EXPECT_FLOAT_EQ(tabPulseWidth(), 0.05f);
    LaserDevice device;
    appState().device = &device;
    EXPECT_FLOAT_EQ(tabPulseWidth(), 0.05f) << "no setting: the default";
    device.setSettingFloat("TabPulseWidth", 0.2f);
    EXPECT_FLOAT_EQ(tabPulseWidth(), 0.2f);
    // The global must let go of the local record before it goes out of scope.
    appState().device = nullptr;
}

TEST(ToolSettings, DeviceJogFieldsRoundTripWithoutSignals)
{
    LaserDevice dev;
    dev.jogSpeed = 55;
    dev.jogZSpeed = 6;
    dev.jogDistance = 7;
    dev.jogZDistance = 8;
    dev.toolPower = 9;
    dev.jogFromOrigin = false;
    dev.jogContinuous = true;

    ToolSettings s;
    int updates = 0;
    QObject::connect(&s, &ToolSettings::updated, &s, [&updates](void *) { ++updates; });
    loadFromDevice(s, &dev);
    EXPECT_EQ(updates, 0);
    EXPECT_FLOAT_EQ(s.effectiveJogSpeed(), 55);
    EXPECT_FLOAT_EQ(s.effectiveJogZSpeed(), 6);
    EXPECT_FLOAT_EQ(s.jogDistance(), 7);
    EXPECT_FLOAT_EQ(s.jogZDistance(), 8);
    EXPECT_FLOAT_EQ(s.toolPower(), 9);
    EXPECT_FALSE(s.jogFromOrigin());
    EXPECT_TRUE(s.jogContinuous());

    // Changed after loading, so 60 in the stored record proves that storing reads the settings and
    // not the device's 55.
    s.setJogSpeed(60, nullptr);
    LaserDevice out;
    storeToDevice(s, &out);
    EXPECT_FLOAT_EQ(out.jogSpeed, 60);
    EXPECT_FLOAT_EQ(out.jogZDistance, 8);
    EXPECT_FALSE(out.jogFromOrigin);
    EXPECT_TRUE(out.jogContinuous);

    loadFromDevice(s, nullptr); // no device: nothing to copy
    storeToDevice(s, nullptr);
}
