#include "param/lmcparam.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

namespace {

const char *const kMark = R"({"markLineMaxLen":2.0,"afterMarkPosMode":0,"afterMarkPos":{"x":0.0,"y":0.0},)"
                          R"("jumpNoCloseLaserDist":0.019999999552965164,"heartTime":100,"watchDogEnable":false,)"
                          R"("watchDogTimes":1000})";
const char *const kRed = R"({"outlineType":0,"focusOffset":{"x":0.0,"y":0.0},"offset":{"x":0.0,"y":0.0},)"
                         R"("scale":{"x":1.0,"y":1.0},"speed":3000.0,"bInnerSrc":false})";

// Away from its defaults in every member, the boolean arrays included.
LmcParam changed()
{
    LmcParam p;
    p.laserParam.laserType = YAG;
    p.galvoParam.setResolution(1000);
    p.markParam.watchDogTimes = 3;
    p.markParam.afterMarkPos = {1, 1};
    p.redParam.offset = {2, 2};
    p.redParam.speed = 1;
    p.ioParam.triggerMarkGpi.index = 2;
    p.axParArray[1].setting.pitchPulse = 1;
    p.axParArray.resize(3);
    p.flyParam.encodeRevert[0] = true;
    p.flyParam.encodeNoDirection[1] = true;
    return p;
}

double shiftOf(const LmcParam &p)
{
    const auto *mr = dynamic_cast<const MRPara *>(p.extParam.get());
    return mr ? mr->fDx : -1;
}

TEST(LmcParam, DefaultSaveHoldsTheSevenMembers)
{
    const LmcParam p;
    const std::string json = savedJson(p);
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"laserParam", "galvoParam", "markParam", "redParam",
                                                      "ioParam", "axParArray", "flyParam"}));
    EXPECT_EQ(keysOf(json, "markParam"), keysOf(kMark));
    EXPECT_EQ(json,
              canonical("{\"laserParam\":" + savedJson(p.laserParam) + ",\"galvoParam\":" + savedJson(p.galvoParam)
                        + ",\"markParam\":" + kMark + ",\"redParam\":" + kRed + ",\"ioParam\":"
                        + savedJson(p.ioParam) + ",\"axParArray\":{\"params\":[" + savedJson(ExtAxisPar())
                        + "," + replaced(savedJson(ExtAxisPar()), "\"axisId\":0", "\"axisId\":1") + "]}"
                        + ",\"flyParam\":" + savedJson(p.flyParam) + "}"));
    EXPECT_NE(json.find(R"("encodeRevert":[false,false])"), std::string::npos);
}

TEST(LmcParam, LoadingTheDefaultsRestoresThem)
{
    const std::string defaults = savedJson(LmcParam());
    LmcParam p = changed();
    ASSERT_EQ(loadJson(p, defaults), SdkError::Success);
    // The list keeps its third axis: loading never shortens it.
    ASSERT_EQ(p.axParArray.size(), 3u);
    p.axParArray.resize(2);
    EXPECT_EQ(savedJson(p), defaults);
    EXPECT_EQ(p.galvoParam.halfResolution, 32768);
}

TEST(LmcParam, MissingMemberStopsTheLoad)
{
    AbortAnswer answer;
    const std::string json = replaced(savedJson(LmcParam()), "\"markParam\"", "\"mark\"");
    LmcParam p = changed();
    EXPECT_EQ(loadJson(p, json), SdkError::NotFound);
    EXPECT_EQ(p.galvoParam.nResolution, 65535);
    EXPECT_EQ(p.markParam.watchDogTimes, 3);
    EXPECT_EQ(p.redParam.speed, 1);
    EXPECT_EQ(p.ioParam.triggerMarkGpi.index, 2);
    EXPECT_EQ(p.axParArray[1].setting.pitchPulse, 1);
    EXPECT_TRUE(p.flyParam.encodeRevert[0]);
}

TEST(LmcParam, MarkAndRedLightRecords)
{
    MarkParam mark;
    mark.watchDogTimes = 1;
    ASSERT_EQ(loadJson(mark, kMark), SdkError::Success);
    EXPECT_EQ(mark.watchDogTimes, 1000);
    EXPECT_EQ(mark.jumpNoCloseLaserDist, 0.02f);
    EXPECT_EQ(loadJson(mark, replaced(kMark, "1000", "70000")), SdkError::WrongType);
    EXPECT_EQ(mark.watchDogTimes, 1000);

    RedlightParam red;
    red.offset = {4, 5};
    EXPECT_EQ(loadJson(red, replaced(kRed, R"("offset":{"x":0.0,"y":0.0})", R"("offset":{"x":0.0,"y":"1"})")),
              SdkError::WrongType);
    EXPECT_EQ(red.offset.x, 4);
    EXPECT_EQ(red.offset.y, 5);
    ASSERT_EQ(loadJson(red, kRed), SdkError::Success);
    EXPECT_EQ(savedJson(red), canonical(kRed));
}

TEST(LmcParam, ExtensionIsClonedAndNeverLoaded)
{
    LmcParam p;
    auto mr = std::make_unique<MRPara>();
    mr->fDx = 3;
    p.extParam = std::move(mr);
    LmcParam copy(p);
    static_cast<MRPara *>(copy.extParam.get())->fDx = 4;
    EXPECT_EQ(shiftOf(p), 3);

    LmcParam target;
    target = std::move(p);
    EXPECT_EQ(shiftOf(target), 3);
    EXPECT_EQ(shiftOf(p), 3);
    target = target;
    EXPECT_EQ(shiftOf(target), 3);

    ASSERT_EQ(loadJson(target, savedJson(LmcParam())), SdkError::Success);
    EXPECT_EQ(shiftOf(target), 3);
    LmcParam taken(std::move(target));
    EXPECT_EQ(shiftOf(taken), 3);
    EXPECT_EQ(target.extParam, nullptr);
}

} // namespace
