// The TVK card routines on a fake SDK binding.

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FakeTvkSdk
{
    static inline int32_t result = 0;
    static inline uint32_t statusWord = 0;
    static inline int32_t cards = 0;
    static inline std::vector<int32_t> released, removed;

    static int32_t get_status(uint32_t *status, uint32_t *executed)
    {
        *status = statusWord;
        *executed = 0;
        return result;
    }
    static int32_t release_card(int32_t card)
    {
        released.push_back(card);
        return 0;
    }
    static int32_t count_cards() { return cards; }
    static int32_t remove_card(int32_t card)
    {
        removed.push_back(card);
        return 0;
    }
    static TvkSdkBinding binding()
    {
        released.clear();
        removed.clear();
        result = 0;
        return {&get_status, &release_card, &count_cards, &remove_card};
    }
};

} // namespace

TEST(TvkFiber, ListedErrorsReleaseTheCards)
{
    const struct
    {
        int32_t code;
        bool releases;
    } cases[] = {{1, true},         {0x200001, true}, {0x220003, true}, {0x220004, true},
                 {0x220008, true},  {0x230004, true}, {2, false},       {0x220005, false}};
    for (const auto &c : cases) {
        Protocol_TVKFiber p;
        p.sdk = FakeTvkSdk::binding();
        p.sdkReady = p.cardAcquired = true;
        p.releaseSleepMs = 0;
        FakeTvkSdk::cards = 3;
        FakeTvkSdk::result = c.code;
        EXPECT_FALSE(p.checkCardStatus()) << c.code;
        if (c.releases) {
            EXPECT_EQ(FakeTvkSdk::released, std::vector<int32_t>{0}) << c.code;
            EXPECT_EQ(FakeTvkSdk::removed, (std::vector<int32_t>{0, 1, 2})) << c.code;
            EXPECT_FALSE(p.cardAcquired);
        } else {
            EXPECT_TRUE(FakeTvkSdk::released.empty()) << c.code;
            EXPECT_TRUE(p.cardAcquired);
        }
    }
}

TEST(TvkFiber, AGoodStatusRecordsTheBaseOnceAndNeedsBothFlags)
{
    Protocol_TVKFiber p;
    p.sdk = FakeTvkSdk::binding();
    p.sdkReady = true;
    FakeTvkSdk::statusWord = 0x05123456;
    EXPECT_FALSE(p.checkCardStatus()); // no card acquired
    EXPECT_EQ(p.statusBase, 0x5000u);
    p.cardAcquired = true;
    FakeTvkSdk::statusWord = 0x07000000;
    EXPECT_TRUE(p.checkCardStatus());
    EXPECT_EQ(p.statusBase, 0x5000u);

    // Without an initialised SDK nothing is asked.
    Protocol_TVKFiber bare;
    EXPECT_FALSE(bare.checkCardStatus());
    bare.unloadTvkSdk();
    EXPECT_EQ(bare.sdkLibrary, nullptr);
}
