/*
 * Checks the settings of the extension axes, the list that holds them and the defaults of the axis
 * command records. An axis is saved as two nested objects, "setting" and "runData", and a list
 * wraps its axes in "params". Loading writes field by field into the existing objects, so a failed
 * or shorter load leaves part of the old state behind. Several tests therefore start from an axis
 * with altered values and look at which of them survive.
 */
#include "param/extaxispar.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

namespace {

const std::string kSetting =
    R"({"axisId":0,"axisEnable":true,"bRevRot":false,"bRotAxis":false,"pitchPulse":10000,"screwPitch":10.0,)"
    R"("maxRunSpeed":320.0,"maxStartSpeed":100.0,"maxAccSpeed":255.0,"zeroEnable":false,"zeroRevert":false,)"
    R"("zeroSignal":0,"zeroStartSpeed":2.0,"zeroRunSpeed":100.0,"zeroAcc":100.0,"zeroOffset":0.0,)"
    R"("zeroPreciseRunSpeed":10.0,"zeroOrder":0,"zeroTimeout":100,"limitEnable":false,)"
    R"("limitLeftPosition":-9999.0,"limitRightPosition":9999.0,"signalValidType":0,"leftLimitValidType":0,)"
    R"("rightLimitValidType":0,"gearRatio":1.0,"gapCompensate":0.0})";
const std::string kRunData = R"({"startSpeed":2.0,"runSpeed":10.0,"accSpeed":10.0,"bPreciseZero":true})";
const std::string kAxis = R"({"setting":)" + kSetting + R"(,"runData":)" + kRunData + "}";

// Swaps the id in the text and leaves the other values at their defaults.
std::string axisJson(int id) { return replaced(kAxis, "\"axisId\":0", "\"axisId\":" + std::to_string(id)); }

ExtAxisPar changed(int id)
{
    ExtAxisPar a;
    a.setting.axisId = id;
    a.setting.pitchPulse = 1;
    // The values from here on lie on both sides of "zeroTimeout" in reading order, which the test
    // of the missing key relies on.
    a.setting.zeroOrder = 2;
    a.setting.zeroTimeout = 3;
    a.setting.gapCompensate = 4;
    a.runData.runSpeed = 5;
    a.runData.bPreciseZero = false;
    return a;
}

TEST(ExtAxisPar, DefaultSaveAndRestore)
{
    EXPECT_EQ(savedJson(ExtAxisPar()), canonical(kAxis));
    ExtAxisPar a = changed(4);
    // moveKind is not part of the JSON: a load leaves it at 1, and a fresh object loaded from the
    // saved text has 0.
    a.moveKind = 1;
    ASSERT_EQ(loadJson(a, kAxis), SdkError::Success);
    EXPECT_EQ(savedJson(a), canonical(kAxis));
    EXPECT_EQ(a.moveKind, 1);

    ExtAxisPar fresh;
    ASSERT_EQ(loadJson(fresh, savedJson(a)), SdkError::Success);
    EXPECT_EQ(fresh.moveKind, 0);
}

TEST(ExtAxisPar, MissingSettingKeyStopsAtEachLevel)
{
    AbortAnswer answer;
    ExtAxisParArray list;
    list[0] = changed(0);
    const std::string json = R"({"params":[)" + replaced(axisJson(9), R"("zeroTimeout":100,)", "") + "]}";
    EXPECT_EQ(loadJson(list, json), SdkError::NotFound);
    // The failure is raised once per level, for the setting, the axis and the list, and each
    // answer is to abort.
    EXPECT_EQ(answer.raised, std::vector<SdkError>(3, SdkError::NotFound));
    EXPECT_EQ(list[0].setting.axisId, 9);
    // "zeroOrder" is read before the gap and changes from 2 to 0; the timeout, the later fields
    // and the run data keep their old values.
    EXPECT_EQ(list[0].setting.zeroOrder, 0);
    EXPECT_EQ(list[0].setting.zeroTimeout, 3);
    EXPECT_EQ(list[0].setting.gapCompensate, 4);
    EXPECT_EQ(list[0].runData.runSpeed, 5);
}

TEST(ExtAxisParArray, ListConstructionAndLoading)
{
    // A count creates axes with the ids 0, 1 and 2; zero and negative counts give an empty list.
    const ExtAxisParArray three(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2].id(), 2);
    EXPECT_TRUE(ExtAxisParArray(0).empty());
    EXPECT_TRUE(ExtAxisParArray(-1).empty());
    const ExtAxisParArray defaults;
    EXPECT_EQ(defaults.indexOf(1), 1);
    EXPECT_EQ(defaults.indexOf(7), -1);
    const ExtAxisParArray single(changed(5));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].setting.pitchPulse, 1);

    ExtAxisParArray list;
    list[1] = changed(1);
    // One loaded axis overwrites the first element, while the second stays: a short list does not
    // shrink the array.
    ASSERT_EQ(loadJson(list, R"({"params":[)" + axisJson(6) + "]}"), SdkError::Success);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id(), 6);
    EXPECT_EQ(list[1].setting.pitchPulse, 1);

    // A longer list grows the array, and the altered second axis is now overwritten as well.
    ASSERT_EQ(loadJson(list, R"({"params":[)" + axisJson(0) + "," + axisJson(1) + "," + axisJson(2) + "]}"),
              SdkError::Success);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].id(), 2);
    EXPECT_EQ(list[1].setting.pitchPulse, 10000);
}

TEST(AxisSetting, RevertZeroLevel)
{
    // Only 0 turns into 1; every other level tried here, even 5 or -1, turns into 0.
    for (auto [from, to] : {std::pair{0, 1}, {1, 0}, {5, 0}, {-1, 0}}) {
        AxisSetting s;
        s.signalValidType = from;
        s.revertZeroLevel();
        EXPECT_EQ(s.signalValidType, to) << from;
    }
}

TEST(AxisCommands, Defaults)
{
    EXPECT_EQ(AxisMoveParam().value, 0);
    EXPECT_FALSE(AxisMoveZeroParam().flag);
    EXPECT_EQ(AxisMoveZeroParam().mode, 0);
    const AxisLinkageParam link;
    EXPECT_EQ(link.value1, 100);
    EXPECT_EQ(link.value2, 100);
    EXPECT_FALSE(link.flag1 || link.flag2 || link.flag3);
    // Fixes the field widths at compile time: two bytes for value1 and 16 bytes for the stop
    // values in total.
    static_assert(sizeof(AxisLinkageParam::value1) == 2 && sizeof(AxisStopParam::values) == 16);
    const AxisClearParam clear;
    const AxisEnableParam enable;
    const AxisConfigParam config;
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(clear.clear[i]);
        EXPECT_FALSE(enable.flags1[i] || enable.flags2[i]);
        EXPECT_FALSE(config.flags1[i] || config.flags2[i] || config.flags3[i] || config.flags4[i]);
        EXPECT_EQ(AxisStopParam().values[i], 0);
    }
}

} // namespace
