#include "param/ioparam.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

namespace {

const std::string kGpo = R"({"bEnable":false,"index":-1,"bLevel":false,"outTime":100,"delayMode":1,"delayValue":0})";
const std::string kGpi = R"({"bEnable":false,"index":-1,"bLevel":false,"fliterTime":10})";
const std::string kIo = R"({"markEndGpo":)" + kGpo + R"(,"markingGpo":)" + kGpo + R"(,"markLightGpo":)" + kGpo
    + R"(,"redLightGpo":)" + kGpo + R"(,"redFocusGpo":)" + kGpo + R"(,"triggerMarkGpi":)" + kGpi + "}";

IOParam changed()
{
    IOParam io;
    for (GpoPar *gpo : {&io.markEndGpo, &io.markingGpo, &io.markLightGpo, &io.redLightGpo, &io.redFocusGpo}) {
        gpo->bEnable = true;
        gpo->index = 3;
        gpo->outTime = 7;
        gpo->delayMode = 2;
        gpo->delayValue = 9;
    }
    io.triggerMarkGpi.bEnable = true;
    io.triggerMarkGpi.index = 4;
    io.triggerMarkGpi.fliterTime = 1;
    return io;
}

TEST(IOParam, DefaultSaveAndRestore)
{
    EXPECT_EQ(savedJson(IOParam()), kIo);
    IOParam io = changed();
    ASSERT_EQ(loadJson(io, kIo), SdkError::Success);
    EXPECT_EQ(savedJson(io), kIo);
}

TEST(IOParam, MissingMemberStopsTheLoad)
{
    AbortAnswer answer;
    IOParam io = changed();
    std::string json = kIo;
    json = replaced(json, "\"redFocusGpo\"", "\"other\"");
    EXPECT_EQ(loadJson(io, json), SdkError::NotFound);
    EXPECT_EQ(io.redLightGpo.index, -1);
    EXPECT_EQ(io.redFocusGpo.index, 3);
    EXPECT_EQ(io.triggerMarkGpi.index, 4);
    EXPECT_EQ(answer.raised, std::vector<SdkError>{SdkError::NotFound});
}

// A bad key inside a member is raised there and again by IOParam; let pass,
// both levels go on to their ends.
TEST(IOParam, NestedFailureIsRaisedAtEachLevel)
{
    std::string json = kIo;
    json = replaced(json, "\"outTime\":100", "\"outTime\":-5");
    {
        AbortAnswer answer;
        IOParam io = changed();
        EXPECT_EQ(loadJson(io, json), SdkError::WrongType);
        EXPECT_EQ(answer.raised, (std::vector<SdkError>{SdkError::WrongType, SdkError::WrongType}));
        EXPECT_EQ(io.markEndGpo.index, -1);
        EXPECT_EQ(io.markEndGpo.outTime, 7u);
        EXPECT_EQ(io.markingGpo.index, 3);
    }
    {
        IgnoreAnswer answer;
        IOParam io = changed();
        EXPECT_EQ(loadJson(io, json), SdkError::Success);
        EXPECT_EQ(answer.raised, std::vector<SdkError>{SdkError::WrongType});
        EXPECT_EQ(io.markEndGpo.outTime, 7u);
        EXPECT_EQ(io.markEndGpo.delayMode, 1);
        EXPECT_EQ(io.triggerMarkGpi.fliterTime, 10u);
    }
}

} // namespace
