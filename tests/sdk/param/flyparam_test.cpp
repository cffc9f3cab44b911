#include "param/flyparam.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

namespace {

const std::string kDefault =
    R"({"bufferCount":1,"sortMode":0,"startPosMode":0,"startMarkPoint":{"x":0.0,"y":0.0},"triggerType":0,)"
    R"("continuousSignal":false,"continuousDelayDistance":0.0,"triggerDelayMode":0,"triggerDelayDistance":0.0,)"
    R"("triggerDelayTime":0.0,"triggerIntervalMode":0,"triggerIntervalDistance":0.0,"triggerIntervalTime":0.0,)"
    R"("flyRtoL":false,"flowLineType":2,"encodeRevert":[false,false],"encodeNoDirection":[false,false],)"
    R"("encodePusleLen":[15.0,15.0],"flyEncoderID":0,"flowFixSpeed":10.0,"pipeMode":0,"pipeDistance":100.0,)"
    R"("pipeTime":100,"pipeMarkCount":0,"pipeMaxDistance":0.0})";

FlyParam changed()
{
    FlyParam f;
    f.bufferCount = 3;
    f.startMarkPoint = {1, 2};
    f.continuousSignal = true;
    f.triggerIntervalTime = 4;
    f.flowLineType = 0;
    f.encodeRevert[1] = true;
    f.encodeNoDirection[0] = true;
    f.encodePusleLen[1] = 5;
    f.flyEncoderID = 7;
    f.pipeDistance = 1;
    f.pipeMaxDistance = 2;
    f.pipeTime = 3;
    f.pipeMarkCount = 4;
    return f;
}

TEST(FlyParam, DefaultSaveAndRestore)
{
    EXPECT_EQ(savedJson(FlyParam()), canonical(kDefault));
    FlyParam f = changed();
    ASSERT_EQ(loadJson(f, kDefault), SdkError::Success);
    EXPECT_EQ(savedJson(f), canonical(kDefault));
}

TEST(FlyParam, TwoElementArraysLoadWhatTheyHold)
{
    struct Case {
        const char *revert;
        SdkError rc;
        bool first;
        bool second;
    } cases[] = {
        {"[true]", SdkError::Success, true, true},
        {"[true,false,true]", SdkError::Success, true, false},
        {"[1,0]", SdkError::WrongType, false, true},
        {"[]", SdkError::Success, false, true},
        {"true", SdkError::WrongType, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.revert);
        FlyParam f = changed();
        EXPECT_EQ(loadJson(f, replaced(kDefault, R"("encodeRevert":[false,false])",
                                       std::string(R"("encodeRevert":)") + c.revert)),
                  c.rc);
        EXPECT_EQ(f.encodeRevert[0], c.first);
        EXPECT_EQ(f.encodeRevert[1], c.second);
        EXPECT_EQ(f.encodePusleLen[1], c.rc == SdkError::Success ? 15.0f : 5.0f);
    }
}

TEST(FlyParam, BadKeysKeepTheirFields)
{
    AbortAnswer answer;
    FlyParam f = changed();
    EXPECT_EQ(loadJson(f, replaced(kDefault, R"("y":0.0)", R"("y":"0")")), SdkError::WrongType);
    EXPECT_EQ(f.startMarkPoint.x, 1);
    EXPECT_EQ(f.startMarkPoint.y, 2);
    EXPECT_EQ(f.bufferCount, 1);

    f = changed();
    EXPECT_EQ(loadJson(f, replaced(kDefault, R"("pipeMarkCount":0)", R"("pipeMarkCount":70000)")),
              SdkError::WrongType);
    EXPECT_EQ(f.pipeMarkCount, 4);
    EXPECT_EQ(f.pipeTime, 100u);
    EXPECT_EQ(f.pipeMaxDistance, 2);

    f = changed();
    EXPECT_EQ(loadJson(f, replaced(kDefault, R"(,"pipeMaxDistance":0.0)", "")), SdkError::NotFound);
    EXPECT_EQ(f.pipeMarkCount, 0);
    EXPECT_EQ(f.pipeMaxDistance, 2);
    EXPECT_FALSE(f.encodeRevert[1]);
}

} // namespace
