// Covered-span lists: subtracting a span and merging one in.

#include "geometry/raster/spanlist.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<float, float>>;

SpanList list(const Pairs &p)
{
    SpanList out;
    for (const auto &[s, e] : p)
        out.push_back({s, e});
    return out;
}

Pairs pairs(const SpanList &l)
{
    Pairs out;
    for (const FloatSpan &s : l)
        out.emplace_back(s.start, s.end);
    return out;
}

} // namespace

TEST(SpanListTest, SubtractKeepsTheUncoveredParts)
{
    struct Case { Pairs spans; std::pair<float, float> span; Pairs expected; };
    const Case cases[] = {
        {{{2, 3}, {5, 12}}, {0, 10}, {{0, 2}, {3, 5}}},
        {{}, {0, 10}, {{0, 10}}},
        {{{0, 5}}, {6, 8}, {{6, 8}}},           // beyond the last span
        {{{20, 30}}, {6, 8}, {{6, 8}}},         // before the first
        {{{0, 5}, {7, 9}}, {1, 4}, {}},         // wholly covered
        {{{0, 5}}, {5, 8}, {{5, 8}}},           // touching at the start
        {{{0, 2}, {4, 6}}, {1, 8}, {{2, 4}, {6, 8}}},
        {{{2, 3}, {4, 5}}, {0, 10}, {{0, 2}, {3, 4}, {5, 10}}},
        {{{10, 12}}, {0, 10}, {{0, 10}}},       // touching at the end
    };
    for (const Case &c : cases) {
        SpanList out = list({{-5, -4}}); // appended to, never cleared
        subtractSpans(list(c.spans), {c.span.first, c.span.second}, out);
        Pairs expected = {{-5, -4}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(pairs(out), expected) << c.span.first << " " << c.span.second;
    }
}

TEST(SpanListTest, AddMergesEverySpanItReaches)
{
    struct Case { Pairs spans; std::pair<float, float> span; Pairs expected; };
    const Case cases[] = {
        {{{0, 10}}, {2, 5}, {{0, 10}}},
        // Merged into the span before the insertion point, which then reaches
        // the next one: the list stays disjoint.
        {{{0, 10}, {12, 20}}, {9, 15}, {{0, 20}}},
        // ... and on through every span the grown one now reaches.
        {{{0, 10}, {11, 12}, {13, 20}, {30, 40}}, {9, 14}, {{0, 20}, {30, 40}}},
        {{}, {1, 2}, {{1, 2}}},
        {{{0, 1}}, {3, 4}, {{0, 1}, {3, 4}}},
        {{{5, 6}}, {1, 2}, {{1, 2}, {5, 6}}},
        {{{0, 1}, {5, 6}}, {2, 3}, {{0, 1}, {2, 3}, {5, 6}}},
        {{{0, 10}}, {10, 12}, {{0, 12}}},       // touching spans join
        {{{2, 3}, {4, 5}, {6, 7}, {9, 10}}, {1, 6.5f}, {{1, 7}, {9, 10}}},
        {{{0, 1}, {2, 3}, {4, 5}}, {0.5f, 4}, {{0, 5}}},
        {{{3, 4}}, {1, 3}, {{1, 4}}},
    };
    for (const Case &c : cases) {
        SpanList l = list(c.spans);
        addSpan(l, c.span.first, c.span.second);
        EXPECT_EQ(pairs(l), c.expected) << c.span.first << " " << c.span.second;
    }
}
