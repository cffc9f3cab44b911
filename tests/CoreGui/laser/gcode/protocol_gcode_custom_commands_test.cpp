// The custom G-code flavour's machine commands, moves and queries through
// its compiled blocks: the "grbl" and "marlin" profiles and small block maps
// of the tests' own for the blocks no profile fills.

#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "app/core/appstate.h"
#include "model/document/laserdevice.h"

#include <gtest/gtest.h>

#include <QMutexLocker>

#include <memory>

namespace {

class Capture : public Protocol_GCode_Custom
{
public:
    bool isConnected() const override { return true; }
    bool isBusy() const override { return false; }
    int sendJobData(const QByteArray &data, bool, bool) override
    {
        sent.append(data);
        return 0;
    }
    QByteArray last() const { return sent.value(sent.size() - 1); }
    QList<QByteArray> sent;
};

std::unique_ptr<Capture> customOn(LaserDevice &device, const char *flavour)
{
    device.setSettingString("GCodeFlavor", QString::fromLatin1(flavour));
    auto p = std::make_unique<Capture>();
    p->setDevice(&device);
    return p;
}

} // namespace

TEST(GCodeCustomCommands, ProfileBlocksGiveTheCommandTexts)
{
    LaserDevice device;
    auto grbl = customOn(device, "grbl");
    grbl->sMax = 1000.0f;
    EXPECT_EQ(grbl->fireOnCommand(50), "M3\nG1 F100 S500\n");
    EXPECT_EQ(grbl->fireOffCommand(), "S0\nG0\nM5\n");
    EXPECT_EQ(grbl->homeCommand(), "$H\n");
    EXPECT_EQ(grbl->abortCommand(), "\x18\n");
    EXPECT_EQ(grbl->positionQueryCommand(), "?\n");
    EXPECT_EQ(grbl->airOnCommand(), "M8\n");
    EXPECT_EQ(grbl->airCommand(false), "M9\n");
    EXPECT_EQ(grbl->toolOffCommand(), "M5\n");
    EXPECT_TRUE(grbl->supportsFire());
    EXPECT_EQ(grbl->laserOutputMode(), 1);
    EXPECT_TRUE(grbl->hasBlock("home"));
    EXPECT_FALSE(grbl->hasBlock("alt_tool_on")); // empty in the profile
    EXPECT_FALSE(grbl->hasBlock("zero_x"));

    LaserDevice marlinDevice;
    auto marlin = customOn(marlinDevice, "marlin");
    marlin->sMax = 255.0f;
    EXPECT_EQ(marlin->toolOnCommand(10), "M106 S25.5 ;tool on\n");
    EXPECT_EQ(marlin->positionQueryCommand(), "M114\n");
    EXPECT_TRUE(marlin->pauseCommand().isEmpty());
}

TEST(GCodeCustomCommands, AbortStopsVacuumAndCoolantFirst)
{
    LaserDevice device;
    auto p = customOn(device, "grbl");
    p->settings->setBlocks({{"vacuum_off", "M11"}, {"coolant_off", "M9"}, {"abort", "M112"},
                            {"coolant_on", "M7"}, {"vacuum_on", "M10"}, {"alt_tool_on", "M4"}},
                           {});
    p->hasVacuum = true;
    p->hasCoolant = true;
    EXPECT_EQ(p->abortCommand(), "M11\nM9\nM112\n");
    EXPECT_EQ(p->coolantOnCommand(), "M7\n");
    EXPECT_EQ(p->vacuumOnCommand(), "M10\n");
    // "AbortVacOff" on but no vacuum: only the coolant part and the block.
    p->hasVacuum = false;
    EXPECT_EQ(p->abortCommand(), "M9\nM112\n");
    EXPECT_TRUE(p->vacuumOnCommand().isEmpty());
    p->abortCoolantOff = false;
    EXPECT_EQ(p->abortCommand(), "M112\n");
    p->hasCoolant = false;
    EXPECT_TRUE(p->coolantOffCommand().isEmpty());
    EXPECT_EQ(p->laserOutputMode(), 2);
    p->useAltToolOn = true;
    EXPECT_EQ(p->toolCommand(true, true), "M4\n");
}

TEST(GCodeCustomCommands, MovesThroughTheBlocks)
{
    LaserDevice device;
    auto p = customOn(device, "grbl");
    p->sMax = 1000.0f;
    // Each move restates units and positioning; origin 2 selects the work
    // offset ("select_wco" is empty in the profile) and power fires after.
    ASSERT_TRUE(p->JogXY(10, 20, 10, 0, 0));
    EXPECT_EQ(p->last(), "G21;Restore metric mode\n\nG91;Restore relative mode\n\nG1 X10Y20S0F600\nG90;Restore absolute mode\nM2\n");
    ASSERT_TRUE(p->JogXY(10, 20, 0, 0, 1));
    EXPECT_EQ(p->last(), "G21;Restore metric mode\n\nG90;Restore absolute mode\n\nG53G0 X10Y20\nG90;Restore absolute mode\nM2\n");
    ASSERT_TRUE(p->JogXY(10, 20, 10, 50, 2));
    EXPECT_EQ(p->last(), "G21;Restore metric mode\n\n\nG90;Restore absolute mode\n\nG1 X10Y20S500F600\nG90;Restore absolute mode\nM2\nM3\nG1 F100 S500\n");
    ASSERT_TRUE(p->JogZ(5, 0, 0, 0));
    EXPECT_EQ(p->last(), "G21;Restore metric mode\n\nG91;Restore relative mode\n\nG0 Z5\nG90;Restore absolute mode\nM2\n");
    ASSERT_TRUE(p->JogA(90, 0, 0, 1));
    EXPECT_EQ(p->last(), "G21;Restore metric mode\n\nG90;Restore absolute mode\n\nG53G0 A90\nG90;Restore absolute mode\nM2\n");
    ASSERT_TRUE(p->JogXYZ(10, 20, 5, 10, 2, 0, 1));
    EXPECT_EQ(p->last(), "G21;Restore metric mode\n\nG90;Restore absolute mode\n\nG53G1 X10Y20S0F600\nG53G1 Z5S0F120\nG90;Restore absolute mode\nM2\n");
    // The "$J=" lines where the flavour is GRBL-like and the device enables them.
    p->enableGrblJog = true;
    ASSERT_TRUE(p->JogXY(10, 20, 10, 0, 0));
    EXPECT_EQ(p->last(), "$J=G91G21  X10 Y20 F600\n");
    ASSERT_TRUE(p->JogZ(10, 0, 0, 0));
    EXPECT_EQ(p->last(), "$J=G91G21  Z10 F0\n");
}

TEST(GCodeCustomCommands, HomingAndZeroingNeedTheirBlocks)
{
    LaserDevice device;
    auto p = customOn(device, "grbl");
    EXPECT_FALSE(p->zeroAxis(0));
    EXPECT_FALSE(p->homeAxis(1, 10));
    p->settings->setBlocks({{"zero_all", "G10 L20 P1 X0 Y0 Z0"},
                            {"zero_y", "G10 L20 P1 Y0"},
                            {"home_y", "$HY"}},
                           {});
    ASSERT_TRUE(p->zeroAxis(1));
    EXPECT_EQ(p->last(), "G10 L20 P1 Y0\n");
    ASSERT_TRUE(p->zeroAll());
    EXPECT_EQ(p->last(), "G10 L20 P1 X0 Y0 Z0\n");
    EXPECT_FALSE(p->zeroAxis(0)); // no "zero_x"
    EXPECT_FALSE(p->zeroAxis(3));
    ASSERT_TRUE(p->homeAxis(1, 10));
    EXPECT_EQ(p->takePendingCommand(), "$HY\n");
    EXPECT_FALSE(p->homeAxis(3, 10));
}

TEST(GCodeCustomCommands, AppendTemplateTextIsTheCompilersRule)
{
    using P = Protocol_GCode_Custom;
    EXPECT_EQ(P::appendTemplateText({"A"}, "B", true), QStringList({"AB"}));
    EXPECT_EQ(P::appendTemplateText({"A"}, "B", false), QStringList({"A", "B"}));
    EXPECT_EQ(P::appendTemplateText({"A"}, "", true), QStringList({"A"}));
    EXPECT_EQ(P::appendTemplateText({}, "\r\n\tG1", false), QStringList({"\r", "\n\t", "G1"}));
    EXPECT_EQ(P::appendTemplateText({"G0"}, " X1\n  G1 Y2", true),
              QStringList({"G0 X1", "\n  ", "G1 Y2"}));
}
