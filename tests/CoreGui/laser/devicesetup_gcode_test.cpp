// The custom G-code options of the new-device record: the key list, the
// defaults rule over the built-in profiles, reading stored values of any
// JSON type and storing them back.

#include "CoreGui/laser/devicesetup_gcode.h"

#include <QJsonArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QStringList keysOf(const QJsonObject &o)
{
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

QStringList optionKeys()
{
    QStringList keys;
    for (const char *k : kGCodeOptionKeys)
        keys << QString::fromLatin1(k);
    return keys;
}

TEST(DeviceSetupGCode, TheThirteenKeysInTheirStoringOrder)
{
    EXPECT_EQ(optionKeys(), (QStringList{"GCodeFlavor", "DwellIsMilliseconds", "S_Scale", "VariableLaserPower",
                                         "ToolStateIsAutomatic", "UseHardwareFlow", "EnableDTR", "IsTextBased",
                                         "BaudRate", "TransferMode", "TargetBufferSize", "NetworkPort",
                                         "AllowComms"}));
}

// Values from the built-in profile documents: "grbl" inherits "base",
// "grbl_m3" inherits "grbl", and "grblhal" and "masso" have no record.
TEST(DeviceSetupGCode, AFlavourWithoutARecordStartsFromTheBaseProfile)
{
    const GCodeProfileSet profiles(nullptr);
    struct Row
    {
        int id;
        bool allowComms, dwellMs, textBased;
        int sScale, baud, buffer;
    } rows[] = {
        {0, false, false, true, 1, 115200, 128},  // base
        {1, true, false, true, 1000, 115200, 127}, // grbl
        {2, true, false, true, 255, 115200, 127},  // grbl_m3 over grbl
        {3, false, false, true, 1, 115200, 128},  // grblhal: none, so base
        {6, true, true, true, 255, 250000, 127},   // marlin
        {10, false, false, true, 1, 115200, 128}, // masso: none, so base
        {42, false, false, true, 1, 115200, 128}, // no such flavour
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        const GCodeProfileConfig c = gcodeFlavorDefaults(profiles, r.id);
        EXPECT_EQ(c.allowComms, r.allowComms);
        EXPECT_EQ(c.dwellIsMilliseconds, r.dwellMs);
        EXPECT_EQ(c.isTextBased, r.textBased);
        EXPECT_EQ(int(c.sScale), r.sScale);
        EXPECT_EQ(c.baudRate, r.baud);
        EXPECT_EQ(c.transferMode, 0);
        EXPECT_EQ(c.targetBufferSize, r.buffer);
    }

    // Without even a base record: communication on, everything else off.
    const GCodeProfileSet empty(nullptr, "{}", "{}");
    const GCodeProfileConfig c = gcodeFlavorDefaults(empty, 1);
    EXPECT_TRUE(c.allowComms);
    EXPECT_FALSE(c.dwellIsMilliseconds || c.useHardwareFlow || c.enableDTR || c.isTextBased);
    EXPECT_EQ(c.sScale, 0.0f);
    EXPECT_EQ(c.baudRate, 0);
    EXPECT_EQ(c.targetBufferSize, 0);
}

TEST(DeviceSetupGCode, NothingStoredShowsTheFlavoursDefaults)
{
    const GCodeProfileSet profiles(nullptr);
    const GCodeOptions grbl = readGCodeOptions({}, profiles);
    EXPECT_EQ(grbl.flavorId, 1);
    EXPECT_EQ(grbl.sScale, 1000);
    EXPECT_TRUE(grbl.variableLaserPower);
    EXPECT_TRUE(grbl.toolStateIsAutomatic);
    EXPECT_EQ(grbl.networkPort, 23);
    EXPECT_EQ(grbl.baudRate, 115200);
    EXPECT_EQ(grbl.targetBufferSize, 127);
    EXPECT_TRUE(grbl.allowComms);

    const GCodeOptions m3 = readGCodeOptions({{"GCodeFlavor", "grbl_m3"}}, profiles);
    EXPECT_EQ(m3.flavorId, 2);
    EXPECT_FALSE(m3.variableLaserPower);
    EXPECT_EQ(m3.sScale, 255);

    const GCodeOptions marlin = readGCodeOptions({{"GCodeFlavor", "marlin"}}, profiles);
    EXPECT_EQ(marlin.flavorId, 6);
    EXPECT_TRUE(marlin.dwellIsMilliseconds);
    EXPECT_EQ(marlin.baudRate, 250000);

    // An unknown key is flavour 0 with the base profile's values.
    const GCodeOptions unknown = readGCodeOptions({{"GCodeFlavor", "mach9"}}, profiles);
    EXPECT_EQ(unknown.flavorId, 0);
    EXPECT_FALSE(unknown.allowComms);
    EXPECT_EQ(unknown.sScale, 1);
    EXPECT_EQ(unknown.targetBufferSize, 128);
    EXPECT_TRUE(unknown.variableLaserPower);
}

TEST(DeviceSetupGCode, StoredValuesCountOnlyWithTheirJsonType)
{
    const GCodeProfileSet profiles(nullptr);
    const QJsonObject stored{
        {"GCodeFlavor", 6},            // not a string: "grbl"
        {"DwellIsMilliseconds", true},
        {"S_Scale", "500"},            // not a number: the default
        {"VariableLaserPower", 0},     // not a bool
        {"ToolStateIsAutomatic", false},
        {"UseHardwareFlow", true},
        {"EnableDTR", "yes"},
        {"IsTextBased", false},
        {"BaudRate", 250000.7},        // truncated
        {"TransferMode", 2},           // anything but 0 is synchronous
        {"TargetBufferSize", -7.9},
        {"NetworkPort", 1e12},         // beyond the range: its edge
        {"AllowComms", QJsonArray{}},
    };
    const GCodeOptions o = readGCodeOptions(stored, profiles);
    EXPECT_EQ(o.flavorId, 1);
    EXPECT_TRUE(o.dwellIsMilliseconds);
    EXPECT_EQ(o.sScale, 1000);
    EXPECT_TRUE(o.variableLaserPower);
    EXPECT_FALSE(o.toolStateIsAutomatic);
    EXPECT_TRUE(o.useHardwareFlow);
    EXPECT_FALSE(o.enableDTR);
    EXPECT_FALSE(o.isTextBased);
    EXPECT_EQ(o.baudRate, 250000);
    EXPECT_EQ(o.transferMode, 1);
    EXPECT_EQ(o.targetBufferSize, -7);
    EXPECT_EQ(o.networkPort, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(o.allowComms);

    for (const double mode : {0.4, -0.9, -1.0, 1.0}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(readGCodeOptions({{"TransferMode", mode}}, profiles).transferMode, std::abs(mode) >= 1.0 ? 1 : 0);
    }
}

TEST(DeviceSetupGCode, StoringWritesTheThirteenKeysOnlyForCustomGCode)
{
    WizardDeviceSetup setup;
    setup.settings = {{"Units", 3}, {"Galvo_1_Scale", 0.5}, {"BaudRate", 9600}};
    GCodeOptions o;
    o.flavorId = 9;
    o.dwellIsMilliseconds = true;
    o.sScale = 255;
    o.variableLaserPower = false;
    o.toolStateIsAutomatic = false;
    o.useHardwareFlow = true;
    o.enableDTR = true;
    o.isTextBased = true;
    o.baudRate = 921600;
    o.transferMode = 1;
    o.targetBufferSize = 4096;
    o.networkPort = 8080;
    o.allowComms = false;

    setup.deviceName = "GRBL";
    storeGCodeOptions(setup, o);
    EXPECT_EQ(keysOf(setup.settings), (QStringList{"BaudRate", "Galvo_1_Scale", "Units"}));

    setup.deviceName = "Custom GCode";
    storeGCodeOptions(setup, o);
    QStringList expected = optionKeys() << "Galvo_1_Scale" << "Units";
    expected.sort();
    EXPECT_EQ(keysOf(setup.settings), expected);
    EXPECT_EQ(setup.settings.value("GCodeFlavor").toString(), "rrf");
    EXPECT_EQ(setup.settings.value("BaudRate").toInt(), 921600);
    EXPECT_EQ(setup.settings.value("NetworkPort").toInt(), 8080);
    EXPECT_EQ(setup.settings.value("Units").toInt(), 3);
    // What was stored reads back as it was.
    const GCodeOptions back = readGCodeOptions(setup.settings, GCodeProfileSet(nullptr));
    EXPECT_EQ(back.flavorId, 9);
    EXPECT_EQ(back.sScale, 255);
    EXPECT_FALSE(back.variableLaserPower);
    EXPECT_TRUE(back.useHardwareFlow && back.enableDTR && back.isTextBased && back.dwellIsMilliseconds);
    EXPECT_EQ(back.transferMode, 1);
    EXPECT_EQ(back.targetBufferSize, 4096);
    EXPECT_FALSE(back.allowComms);

    // No flavour chosen is written as the key of none.
    o.flavorId = 0;
    storeGCodeOptions(setup, o);
    EXPECT_EQ(setup.settings.value("GCodeFlavor"), QJsonValue(QString()));

    removeGCodeOptions(setup.settings);
    EXPECT_EQ(keysOf(setup.settings), (QStringList{"Galvo_1_Scale", "Units"}));
}

} // namespace
