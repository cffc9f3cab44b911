#pragma once

// Close Shapes: closes the small gaps of open paths on copies and swaps the
// changed copies in for their paths as one undo step.

#include <QList>

#include <cstdint>

class PathShape;

// The close-paths dialog owns it and runs it again whenever its tolerance or
// its move-ends switch changes.
class ShapeCloser
{
public:
    // true when at least one path changed and the "Close Shapes" step was
    // pushed; tolerance is in world millimetres.
    bool run(float tolerance, bool moveEnds);

    QList<PathShape *> input; // not owned
    // One entry per input path: its closed copy, or null where nothing
    // changed. The copies belong to the undo step once it is pushed.
    QList<PathShape *> results;
    int32_t found = 0;  // input paths examined in the last run
    int32_t closed = 0; // input paths changed in the last run
};
