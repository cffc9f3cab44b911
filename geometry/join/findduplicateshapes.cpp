// The duplicate search of the clean-up command, at its fixed tolerance.

#include "geometry/join/duplicatefinder.h"

namespace {
constexpr float kDuplicateTolerance = 0.025f; // mm
}

QList<Shape *> findDuplicateShapes(DuplicateFinder &finder)
{
    finder.find(kDuplicateTolerance);
    return finder.duplicates;
}
