#include "param/markctrldata.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

#include <limits>

namespace {

const char *const kDefault = R"({"markType":1,"bAsyn":true,"bOnline":true,"markCount":1,"bContinuousMark":false,)"
                             R"("bSelectMark":false,"bRedLightMark":false,"bSimulateMark":false,"bNoLightMode":false,)"
                             R"("pointTime":100})";

double shiftOf(const MarkCtrlData &m)
{
    const auto *mr = dynamic_cast<const MRPara *>(m.extParam.get());
    return mr ? mr->fDx : -1;
}

MarkCtrlData withExtensions(double dx)
{
    MarkCtrlData m;
    auto mr = std::make_unique<MRPara>();
    mr->fDx = dx;
    m.extParam = std::move(mr);
    m.extProxy.setExtParam(AxRingCtrlData());
    m.markCount = 7;
    return m;
}

TEST(MarkCtrlData, StoresTenFieldsAndNeverTheExtensions)
{
    EXPECT_EQ(savedJson(MarkCtrlData()), canonical(kDefault));
    MarkCtrlData m = withExtensions(2);
    EXPECT_EQ(savedJson(m), canonical(replaced(kDefault, "\"markCount\":1", "\"markCount\":7")));
    ASSERT_EQ(loadJson(m, kDefault), SdkError::Success);
    EXPECT_EQ(m.markCount, 1u);
    EXPECT_EQ(shiftOf(m), 2);
    EXPECT_EQ(keysOf(savedJson(m.extProxy)).size(), 6u);
}

TEST(MarkCtrlData, CopiesCloneAndMovesHandOver)
{
    const MarkCtrlData source = withExtensions(5);
    MarkCtrlData copy(source);
    static_cast<MRPara *>(copy.extParam.get())->fDx = 6;
    EXPECT_EQ(shiftOf(source), 5);
    EXPECT_EQ(copy.markCount, 7u);

    MarkCtrlData target;
    target = source;
    EXPECT_EQ(shiftOf(target), 5);
    EXPECT_NE(target.extParam.get(), source.extParam.get());
    target = target;
    EXPECT_EQ(shiftOf(target), 5);

    MarkCtrlData donor = withExtensions(8);
    target = std::move(donor);
    EXPECT_EQ(shiftOf(target), 8);
    EXPECT_EQ(shiftOf(donor), 8); // assignment clones, the source keeps its own
    EXPECT_EQ(keysOf(savedJson(donor.extProxy)).size(), 6u);

    MarkCtrlData taken(std::move(donor));
    EXPECT_EQ(shiftOf(taken), 8);
    EXPECT_EQ(donor.extParam, nullptr);
    EXPECT_TRUE(keysOf(savedJson(donor.extProxy)).empty());
    EXPECT_EQ(keysOf(savedJson(taken.extProxy)).size(), 6u);
}

TEST(MarkContext, CountsPassesAgainstTheRecord)
{
    struct Case {
        uint32_t markCount;
        bool continuous;
        uint32_t sent;
        bool more;
    } cases[] = {
        {3, false, 0, true}, {3, false, 2, true}, {3, false, 3, false}, {3, false, 4, false},
        {0, false, 0, false}, {0, true, 0, true}, {3, true, 4000000000u, true},
    };
    for (const Case &c : cases) {
        MarkCtrlData m;
        m.markCount = c.markCount;
        m.bContinuousMark = c.continuous;
        markContext ctx(m);
        ctx.setSentMarkCount(c.sent);
        ctx.setActualMarkedCount(0);
        EXPECT_EQ(ctx.shouldContinueMark(), c.more) << c.markCount << " " << c.sent;
    }

    MarkCtrlData three;
    three.markCount = 3;
    markContext ctx;
    ctx.setSentMarkCount(std::numeric_limits<uint32_t>::max());
    ctx.addSentMarkCount();
    EXPECT_EQ(ctx.sentMarkCount(), 0u);
    ctx.addSentMarkCount();
    ctx.setActualMarkedCount(5);
    ctx.setMarkParams(three);
    EXPECT_EQ(ctx.sentMarkCount(), 1u);
    EXPECT_EQ(ctx.actualMarkedCount(), 5u);
    EXPECT_EQ(ctx.getMarkParam().markCount, 3u);
    ctx.reset(withExtensions(1));
    EXPECT_EQ(ctx.sentMarkCount(), 0u);
    EXPECT_EQ(ctx.actualMarkedCount(), 0u);
    EXPECT_EQ(ctx.getMarkParam().markCount, 7u);
    EXPECT_EQ(shiftOf(ctx.getMarkParam()), 1);
}

} // namespace
