#pragma once

// The focus test design: a row of n + 1 vertical lines 20 mm long and 3 mm
// apart, centred on the bed's middle, each on a layer of its own whose Z
// offset steps from the start Z to the end Z, with its Z value written
// beside it in a single-line font.

#include "app/core/point2.h"
#include "ui/dialogs/testpatterns/testpattern.h"

#include <QString>

inline constexpr char kFocusTestFont[] = ":/res/fonts/SingleLine.SHX";

struct FocusTestInputs
{
    float startZ = 0.0f, endZ = 10.0f; // mm
    float speed = 50.0f;               // mm/s
    float minPower = 10.0f, maxPower = 20.0f;
    int steps = 20;
    bool highPower = false; // labels on perforated layers of their own
    Point2 centre;          // mm
    // Display units: the labels follow them.
    int unitMode = 0;
    float lengthFactor = 1.0f;
    // The device's mirrored axes.
    bool mirrorX = false, mirrorY = false;
    // The label font; when it does not load, the family stands in.
    QString shxPath = QString::fromLatin1(kFocusTestFont);
    QString fallbackFamily;
};

// The Z label of the line whose layer has Z offset zOffset (mm): the full
// value when its whole part differs from kept, else the decimals alone.
QString focusTestLabel(float zOffset, const FocusTestInputs &in, int &kept);

TestPattern buildFocusTest(const FocusTestInputs &in);
