#pragma once

// Batching of raster steps on one line into a single clustered move: the
// test whether the next step joins the batch.

#include "app/core/point2.h"

#include <array>

class Protocol_GCode_Base;

// One batch: a base step and a power per base step. Owned by the writer.
struct GCodeCluster
{
    int count = 0;
    std::array<float, 64> values{};
    Point2 step;
};

// True when the step from previous to current joined the batch (or was too
// short to count); false when the writer must flush and start a new batch.
// The capacity is the protocol's clusterMax (at most the array's size).
bool addToCluster(const Protocol_GCode_Base &protocol, int &count, float *values, Point2 &step,
                  const Point2 &current, const Point2 &previous, float power);
