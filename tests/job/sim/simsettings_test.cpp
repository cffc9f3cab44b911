/*
 * Checks how the simulator's settings record is filled from a device's settings, written back to
 * them, and switched to galvo figures. Each test flattens the record into one array and compares
 * all of it, so a field changed by mistake shows up as well as one that was missed. Reading
 * replaces only fields whose key is present with the right type; the rest keep what the record
 * held.
 */
#include "job/sim/simsettings.h"

#include "model/document/laserdevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The sixteen fields in their order.
std::array<float, 16> fields(const SimSettings &s)
{
    // The Z components sit at indices 2, 5 and 8, which the tests below address by number; the
    // flag is stored as 1 or 0.
    return {s.maxSpeedX,  s.maxSpeedY,       s.maxSpeedZ,      s.maxAccelX,
            s.maxAccelY,  s.maxAccelZ,       s.scanAccelX,     s.scanAccelY,
            s.scanAccelZ, s.cornerTolerance, s.minCornerSpeed, s.rapidSpeed,
            s.fastWhiteScan ? 1.0f : 0.0f, s.fastWhiteScanSpeed, s.speedFactor, s.globalFactor};
}

} // namespace

TEST(SimSettings, ProfileWithoutSimKeysGivesTheDefaults)
{
    const std::array<float, 16> defaults = {500, 400, 100, 3000, 3000, 1000, 3000, 3000,
                                            1000, 0.01f, 1, 400, 0, 400, 1, 1};
    LaserDevice device;
    // A key without the Sim_ prefix must not be picked up as a limit.
    device.setSettingFloat("MaxSpeed", 9);
    SimSettings s;
    EXPECT_EQ(fields(s), defaults);
    s.readFromDevice(&device);
    EXPECT_EQ(fields(s), defaults);
    s.readFromDevice(nullptr);
    EXPECT_EQ(fields(s), defaults);
}

TEST(SimSettings, MistypedKeysLeaveTheirFields)
{
    LaserDevice device;
    // A number is no boolean, and neither text nor a boolean is a number. The valid key beside
    // them is still read, so one bad entry does not stop the rest.
    device.settings.insert("Sim_FastWhiteScan", 1);
    device.settings.insert("Sim_MaxSpeedX", "fast");
    device.settings.insert("Sim_RapidSpeed", true);
    device.setSettingFloat("Sim_MaxSpeedY", 250);
    SimSettings s;
    s.readFromDevice(&device);
    EXPECT_FALSE(s.fastWhiteScan);
    EXPECT_EQ(s.maxSpeedX, 500.0f);
    EXPECT_EQ(s.rapidSpeed, 400.0f);
    EXPECT_EQ(s.maxSpeedY, 250.0f);
}

TEST(SimSettings, WrittenValuesReadBackAndThirdComponentsStayOut)
{
    // All values differ from their defaults and from each other, so a key that is lost or mixed up
    // with another changes the result.
    SimSettings s;
    s.maxSpeedX = 501;
    s.maxSpeedY = 402;
    s.maxAccelX = 3003;
    s.maxAccelY = 3004;
    s.scanAccelX = 3005;
    s.scanAccelY = 3006;
    s.rapidSpeed = 407;
    s.cornerTolerance = 0.08f;
    s.globalFactor = 1.09f;
    s.speedFactor = 1.1f;
    s.minCornerSpeed = 1.11f;
    s.fastWhiteScan = true;
    s.fastWhiteScanSpeed = 413;
    s.maxSpeedZ = 7;
    s.maxAccelZ = 8;
    s.scanAccelZ = 9;

    LaserDevice device;
    s.writeToDevice(&device);
    // Sixteen fields less the three Z components.
    EXPECT_EQ(device.settings.size(), 13);
    for (const QString &key : device.settings.keys())
        EXPECT_TRUE(key.startsWith("Sim_")) << qPrintable(key);

    SimSettings back;
    back.readFromDevice(&device);
    std::array<float, 16> expected = fields(s);
    // The third components have no key: the reader keeps its own.
    expected[2] = 100;
    expected[5] = 1000;
    expected[8] = 1000;
    EXPECT_EQ(fields(back), expected);

    // A null device is accepted and the call simply returns.
    s.writeToDevice(nullptr);
}

TEST(SimSettings, GalvoDefaultsSetTheMirrorFiguresAndLeaveTheRest)
{
    // These fields are moved off their defaults first; otherwise a reset to the default would look
    // the same as being left alone.
    SimSettings s;
    s.maxSpeedZ = 5;
    s.cornerTolerance = 0.2f;
    s.minCornerSpeed = 3;
    s.fastWhiteScanSpeed = 900;
    s.speedFactor = 0.5f;
    s.globalFactor = 2;
    SimSettings::setGalvoDefaults(s);
    // Speeds, accelerations and the rapid speed change for X and Y, and fast white scan is turned
    // on; the Z values 5, 1000 and 1000 stay.
    const std::array<float, 16> expected = {7000, 7000, 5, 1500000, 1500000, 1000, 1500000, 1500000,
                                            1000, 0.2f, 3, 7000, 1, 900, 0.5f, 2};
    EXPECT_EQ(fields(s), expected);
}
