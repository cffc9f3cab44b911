#include "param/penparam.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

#include <cstring>

namespace {

const std::string kDefault =
    R"({"penId":0,"penName":"Default","bEnable":true,"markCount":1,"runSpeed":2000.0,"laserPower":60,)"
    R"("effectWaitTime":20,"current":1.0,"laserFreq":30.0,"pulseWidth":25.0,"mopaPulse":10,"openDelay":0,)"
    R"("shutDelay":100,"endDelay":50,"cornerDelay":80,"bChangeCornerDelay":true,"pointTime":100,"openBehind":0,)"
    R"("jumpSpeed":4000.0,"jumpMinDelay":100,"jumpMaxDelay":500,"jumpMaxDist":20.0,)"
    R"("pulsePoint":{"bEnable":false,"pulsePerPoint":10},)"
    R"("stepMark":{"bEnable":false,"stepDelay":100,"stepLen":0.019999999552965164},)"
    R"("wobble":{"bEnable":false,"wobbleType":0,"wobbleDiaX":1.0,"wobbleDiaY":1.0,"wobbleSpace":0.5},)"
    R"("optFocus":{"bEnable":false,"startLen":0.5,"endLen":0.5,"interrupAngle":0.0},)"
    R"("extParam":{}})";

PenParam changed()
{
    PenParam p;
    p.penId = 4;
    std::strcpy(p.penName, "other");
    p.bEnable = false;
    p.runSpeed = 1;
    p.laserFreq = 2;
    p.openBehind = 3;
    p.jumpMaxDist = 4;
    p.pulsePoint.pulsePerPoint = 1;
    p.stepMark.stepLen = 1;
    p.wobble.bEnable = true;
    p.wobble.wobbleSpace = 2;
    p.optFocus.interrupAngle = 9;
    return p;
}

double ringDiameter(const PenParam &p)
{
    const auto *ring = dynamic_cast<const AxRingCtrlData *>(p.extParam.get());
    return ring ? ring->diameter : -1;
}

TEST(PenParam, DefaultSaveAndRestore)
{
    EXPECT_EQ(savedJson(PenParam()), canonical(kDefault));
    PenParam p = changed();
    ASSERT_EQ(loadJson(p, kDefault), SdkError::Success);
    EXPECT_EQ(savedJson(p), canonical(kDefault));
}

TEST(PenParam, NameIsCutTo31Bytes)
{
    const std::string forty(40, 'n');
    PenParam p;
    ASSERT_EQ(loadJson(p, replaced(kDefault, "\"Default\"", '"' + forty + '"')), SdkError::Success);
    EXPECT_EQ(std::string(p.penName), forty.substr(0, 31));
    EXPECT_NE(savedJson(p).find('"' + forty.substr(0, 31) + '"'), std::string::npos);

    AbortAnswer answer;
    EXPECT_EQ(loadJson(p, replaced(kDefault, "\"Default\"", "12")), SdkError::WrongType);
    EXPECT_EQ(std::string(p.penName), forty.substr(0, 31));

    // A name filled to the last byte by a caller is still written within it.
    std::memset(p.penName, 'x', sizeof(p.penName));
    EXPECT_NE(savedJson(p).find('"' + std::string(32, 'x') + '"'), std::string::npos);
}

TEST(PenParam, ExtensionIsReadOnlyWhenThePenHasOne)
{
    const std::string ring = R"({"axisId":1,"mainDir":0,"diameter":7.5,"bPathHeadOn":false,"bToZero":false,)"
                             R"("bRedMarkToZero":false})";
    PenParam bare = changed();
    EXPECT_EQ(loadJson(bare, replaced(kDefault, "\"extParam\":{}", "\"extParam\":" + ring)), SdkError::Success);
    EXPECT_EQ(bare.extParam, nullptr);
    EXPECT_EQ(savedJson(bare), canonical(kDefault));

    PenParam holding;
    holding.extParam = std::make_unique<AxRingCtrlData>();
    EXPECT_EQ(loadJson(holding, replaced(kDefault, "\"extParam\":{}", "\"extParam\":" + ring)), SdkError::Success);
    EXPECT_EQ(ringDiameter(holding), 7.5);
    EXPECT_NE(savedJson(holding).find(canonical(ring)), std::string::npos);

    // The last step still needs its key, extension or not.
    AbortAnswer answer;
    PenParam missing = changed();
    EXPECT_EQ(loadJson(missing, replaced(kDefault, ",\"extParam\":{}", "")), SdkError::NotFound);
    EXPECT_EQ(missing.optFocus.interrupAngle, 0.0f);
    EXPECT_EQ(missing.penId, 0);
}

// An extension whose save fails: the pen raises it and leaves the key out.
struct FailingExt : ExtParam {
    std::unique_ptr<ExtParam> clone() const override { return std::make_unique<FailingExt>(*this); }
    SdkError save(SeriObject &) const override { return SdkError::OutOfRange; }
};

TEST(PenParam, FailedExtensionSaveLeavesTheKeyOut)
{
    PenParam p;
    p.extParam = std::make_unique<FailingExt>();
    {
        AbortAnswer answer;
        SeriObject o(utils::JsonSave::instance);
        EXPECT_EQ(p.save(o), SdkError::OutOfRange);
        EXPECT_FALSE(o.exist("extParam"));
        EXPECT_TRUE(o.exist("optFocus"));
    }
    IgnoreAnswer answer;
    SeriObject o(utils::JsonSave::instance);
    EXPECT_EQ(p.save(o), SdkError::Success);
    EXPECT_FALSE(o.exist("extParam"));
    EXPECT_EQ(answer.raised, std::vector<SdkError>{SdkError::OutOfRange});
}

TEST(PenParam, CopiesCloneTheExtension)
{
    PenParam first;
    first.extParam = std::make_unique<AxRingCtrlData>();
    {
        PenParam copy(first);
        static_cast<AxRingCtrlData *>(copy.extParam.get())->diameter = 1;
    }
    EXPECT_EQ(ringDiameter(first), 20);

    PenParam target = changed();
    target = std::move(first);
    EXPECT_EQ(ringDiameter(target), 20);
    EXPECT_EQ(ringDiameter(first), 20);
    EXPECT_NE(target.extParam.get(), first.extParam.get());
    EXPECT_EQ(target.penId, 0);
    target = target;
    EXPECT_EQ(ringDiameter(target), 20);

    PenParam taken(std::move(first));
    EXPECT_EQ(ringDiameter(taken), 20);
    EXPECT_EQ(first.extParam, nullptr);
}

} // namespace
