// The card manager's look-ups.

#include <gtest/gtest.h>

#include "capi/kmxmark.h"

// Checks that a card without state gives NotReady, that an unknown one gives OutOfRange, and that
// look-up succeeds even while the executor is null.
TEST(KmxMarkLookup, UnknownCardAndCardWithoutState)
{
    KmxMark m;
    std::shared_ptr<CardMarker> s;
    EXPECT_EQ(m.lookup(3, s), SdkError::OutOfRange);
    m.cards()[3] = DevPar{};
    EXPECT_EQ(m.lookup(3, s), SdkError::NotReady);
    EXPECT_EQ(m.executor(3), nullptr);
    m.markers()[3] = std::make_shared<CardMarker>();
    EXPECT_EQ(m.lookup(3, s), SdkError::Success);
    EXPECT_EQ(s, m.marker(3));
    EXPECT_EQ(m.executor(3), nullptr);
}
