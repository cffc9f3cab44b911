#pragma once

// The interval test design: n squares of side s, five to a row with gaps of
// s, centred on the bed's middle, each filled (or engraved as a grey ramp)
// with its own line interval from the minimum to the maximum, with the
// interval written in the gap to its left.

#include "app/core/point2.h"
#include "ui/dialogs/testpatterns/testpattern.h"

#include <QString>

inline constexpr char kIntervalTestGradient[] = ":/res/icons/HorizontalGradient.png";

struct IntervalTestInputs
{
    int steps = 10;
    float minInterval = 0.07f, maxInterval = 0.15f; // mm
    float size = 15.0f;                             // mm
    float speed = 70.0f;                            // mm/s
    float power = 20.0f;
    bool dithered = false;
    Point2 centre; // mm
    int unitMode = 0;
    float lengthFactor = 1.0f;
    QString fontFamily;
};

TestPattern buildIntervalTest(const IntervalTestInputs &in);
