#include "param/laserparam.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

#include <algorithm>

namespace {

const std::string kMap = "[0.0,10.0,20.0,30.0,40.0,50.0,60.0,70.0,80.0,90.0,100.0]";
const std::string kGpo = R"({"bEnable":false,"index":-1,"bLevel":false,"outTime":100,"delayMode":1,"delayValue":0})";

const std::string kDefault = R"({"laserType":2,)"
    R"("checkPar":{"bEnable":false,"pinState":[-1,-1,-1,-1,-1,-1]},)"
    R"("co2Par":{"pwmEnable":true,"preionEnable":false,"preionPw":1,"preionFreq":5.0,"fpsEnable":false,)"
    R"("fpsStartPower":1.0,"fpsPowerStep":1.0,"powerMap":)" + kMap + R"(,"daEnable":false,"daPowerMap":)" + kMap
    + R"(,"leakType":0,"moOnTime":0,"moOffTime":0},)"
    R"("yagPar":{"pwmEnable":false,"pwmPulseInverse":false,"fpsEnable":false,"fpsEndOpenPwm":false,"fpsTime":10,)"
    R"("daEnable":false,"daCurrentMap":)" + kMap + R"(,"leakType":0,"moOnTime":8000,"moOffTime":0},)"
    R"("uvPar":{"pwmEnable":true,"pwmPulseInverse":false,"powerEnable":false,"fpsEnable":false,)"
    R"("fpsEndOpenPwm":false,"fpsTime":10,"daEnable":false,"daCurrentMap":)" + kMap
    + R"(,"leakType":0,"moOnTime":0,"moOffTime":0},)"
    R"("fiberPar":{"powerMap":)" + kMap + R"(,"leakType":0,"moOnTime":8000,"moOffTime":0},)"
    R"("mopaPar":{"powerMap":)" + kMap + R"(,"leakType":0,"moOnTime":8000,"moOffTime":0},)"
    R"("qcwPar":{"pwmEnable":false,"daEnable":false,"daPowerMap":)" + kMap
    + R"(,"daDelay":100.0,"daLeakType":0,"pwm2Enable":false,"da2Enable":false,"da2PowerMap":)" + kMap
    + R"(,"leakType":0,"moOnTime":0,"moOffTime":0},)"
    R"("weldYagPar":{"laserEnable":)" + kGpo + R"(,"vWaveSelGpo":[]}})";

// Every field away from its default.
LaserParam changed()
{
    LaserParam p;
    p.laserType = static_cast<LaserType>(42);
    p.checkPar.bEnable = true;
    std::fill(std::begin(p.checkPar.pinState), std::end(p.checkPar.pinState), int8_t(3));
    p.co2Par.pwmEnable = false;
    p.co2Par.preionFreq = 1.0f;
    p.co2Par.powerMap[10] = 5;
    p.co2Par.daPowerMap[0] = 5;
    p.yagPar.fpsTime = 1;
    p.yagPar.moOnTime = 1;
    p.yagPar.daCurrentMap[3] = 1;
    p.uvPar.powerEnable = true;
    p.uvPar.daCurrentMap[3] = 1;
    p.fiberPar.powerMap[1] = 3;
    p.mopaPar.moOnTime = 2;
    p.qcwPar.daDelay = 1;
    p.qcwPar.daLeakType = 4;
    p.qcwPar.da2PowerMap[2] = 0;
    p.weldYagPar.laserEnable.index = 5;
    p.weldYagPar.vWaveSelGpo.resize(2);
    return p;
}

TEST(LaserParam, DefaultSaveAndRestore)
{
    EXPECT_EQ(savedJson(LaserParam()), canonical(kDefault));
    LaserParam p = changed();
    ASSERT_NE(savedJson(p), canonical(kDefault));
    ASSERT_EQ(loadJson(p, kDefault), SdkError::Success);
    EXPECT_EQ(savedJson(p), canonical(kDefault));
}

TEST(LaserParam, FixedArraysLoadWhatTheyHold)
{
    struct Case {
        const char *map;
        SdkError rc;
        float expect[11];
    } cases[] = {
        {"[1,2,3,4,5]", SdkError::Success, {1, 2, 3, 4, 5, -1, -1, -1, -1, -1, -1}},
        {"[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]", SdkError::Success, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {R"([1,2,"x",4])", SdkError::WrongType, {1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"[]", SdkError::Success, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"7", SdkError::WrongType, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.map);
        LaserParamFiber fiber;
        std::fill(std::begin(fiber.powerMap), std::end(fiber.powerMap), -1.0f);
        const std::string json = std::string(R"({"powerMap":)") + c.map + R"(,"leakType":1,"moOnTime":2,"moOffTime":3})";
        EXPECT_EQ(loadJson(fiber, json), c.rc);
        EXPECT_TRUE(std::equal(std::begin(c.expect), std::end(c.expect), std::begin(fiber.powerMap)));
        EXPECT_EQ(fiber.leakType, c.rc == SdkError::Success ? 1 : 0);
    }

    LaserCheckParam check;
    EXPECT_EQ(loadJson(check, R"({"bEnable":true,"pinState":[1,-128,127,200]})"), SdkError::WrongType);
    EXPECT_EQ(check.pinState[2], 127);
    EXPECT_EQ(check.pinState[3], -1);
}

// yagPar's own load stops at its missing key and raises it; LaserParam then
// raises it again for "yagPar" and stops.
TEST(LaserParam, FailureInsideASourceRecordStopsTheWhole)
{
    std::string json = kDefault;
    json = replaced(json, "\"fpsTime\":10", "\"fpsTim\":10");
    AbortAnswer answer;
    LaserParam p = changed();
    EXPECT_EQ(loadJson(p, json), SdkError::NotFound);
    EXPECT_EQ(answer.raised, (std::vector<SdkError>{SdkError::NotFound, SdkError::NotFound}));
    EXPECT_EQ(p.laserType, Fiber);
    EXPECT_EQ(p.co2Par.preionFreq, 5.0f);
    EXPECT_EQ(p.yagPar.fpsTime, 1);
    EXPECT_EQ(p.yagPar.moOnTime, 1);
    EXPECT_TRUE(p.uvPar.powerEnable);
    EXPECT_EQ(p.qcwPar.daLeakType, 4);
    EXPECT_EQ(p.weldYagPar.vWaveSelGpo.size(), 2u);
}

TEST(LaserParam, OutputListIsReplacedWholeOrNotAtAll)
{
    const std::string good = R"({"bEnable":true,"index":1,"bLevel":true,"outTime":1,"delayMode":0,"delayValue":2})";
    const std::string noIndex = R"({"bEnable":true,"bLevel":true,"outTime":1,"delayMode":0,"delayValue":2})";
    struct Case {
        std::string list;
        SdkError rc;
        size_t size;
    } cases[] = {
        {"[" + good + "," + noIndex + "," + good + "]", SdkError::NotFound, 1},
        {"[" + good + ",5]", SdkError::WrongType, 1},
        {"[" + good + "," + good + "," + good + "]", SdkError::Success, 3},
        {"[]", SdkError::Success, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        LaserParamWeldYAG weld;
        weld.vWaveSelGpo.resize(1);
        weld.vWaveSelGpo[0].index = 9;
        EXPECT_EQ(loadJson(weld, R"({"laserEnable":)" + good + R"(,"vWaveSelGpo":)" + c.list + "}"), c.rc);
        ASSERT_EQ(weld.vWaveSelGpo.size(), c.size);
        if (c.size) {
            EXPECT_EQ(weld.vWaveSelGpo[0].index, c.rc == SdkError::Success ? 1 : 9);
        }
        EXPECT_EQ(weld.laserEnable.index, 1);
    }
}

TEST(LaserParam, WeldingListCopiesAndMoves)
{
    LaserParamWeldYAG weld;
    weld.vWaveSelGpo.resize(2);
    LaserParamWeldYAG copy(weld);
    copy.vWaveSelGpo[0].index = 4;
    EXPECT_EQ(weld.vWaveSelGpo[0].index, -1);
    LaserParamWeldYAG moved(std::move(weld));
    EXPECT_EQ(moved.vWaveSelGpo.size(), 2u);
    EXPECT_TRUE(weld.vWaveSelGpo.empty());
}

TEST(LaserParam, IgnoredFailuresLetTheLoadFinish)
{
    std::string json = kDefault;
    json = replaced(json, "\"laserType\":2", "\"laserType\":2.5");
    json = replaced(json, "\"preionPw\":1", "\"preionPw\":\"a\"");
    IgnoreAnswer answer;
    LaserParam p = changed();
    EXPECT_EQ(loadJson(p, json), SdkError::Success);
    EXPECT_EQ(answer.raised, (std::vector<SdkError>{SdkError::WrongType, SdkError::WrongType}));
    EXPECT_EQ(p.laserType, 42);
    EXPECT_EQ(p.co2Par.preionPw, 1);
    EXPECT_TRUE(p.co2Par.pwmEnable);
    EXPECT_EQ(p.weldYagPar.vWaveSelGpo.size(), 0u);
}

TEST(LaserParam, SisdRecordsStartFlagged)
{
    static_assert(sizeof(PowerSISDPara::value1) == 2 && sizeof(DASISDPara::value3) == 2);
    static_assert(sizeof(PWMSISDPara::value1) == 4);
    EXPECT_TRUE(PowerSISDPara().flag && DASISDPara().flag && PWMSISDPara().flag);
    EXPECT_EQ(PWMSISDPara().value2, 0u);
}

} // namespace
