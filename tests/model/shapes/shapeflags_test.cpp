/*
 * Pins the initial flag bytes, the bits in each stale mask and the sizes of Vert and Prim. Both
 * masks share the closed and continuous bits, but only StaleMask covers bounds and inverse.
 */
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"

#include <gtest/gtest.h>

TEST(ShapeFlags, InitialBytesAndMasks)
{
    ShapeFlags f;
    EXPECT_EQ(f.cache, 0xFA);
    EXPECT_EQ(f.state, 0xB0);
    EXPECT_EQ(f.marks, 0);
    EXPECT_EQ(ShapeFlags::StaleMask,
              ShapeFlags::ClosedStale | ShapeFlags::ContinuousStale | ShapeFlags::BoundsStale
                  | ShapeFlags::HullBoundsStale | ShapeFlags::InverseStale);
    EXPECT_EQ(ShapeFlags::PathStaleMask,
              ShapeFlags::ClosedStale | ShapeFlags::ContinuousStale | ShapeFlags::PathStale);
    EXPECT_EQ(sizeof(Vert), 28u);
    EXPECT_EQ(sizeof(Prim), 12u);
}
