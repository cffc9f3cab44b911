#pragma once

// The outline a galvo traces over and over while the live-framing dialog is
// open. A point with negative x is a jump with the laser off to (-x, -y):
// jumps are stored with both coordinates negated. Every other point, -0.0
// included, is a traced move to (x, y). So a jump to x = 0 reads as a traced
// move, and a traced move cannot go to negative x.

#include "app/core/point2.h"

#include <QList>

using FramePath = QList<Point2>;
