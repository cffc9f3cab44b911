#pragma once

// Overlapping lines: the search over given shapes for primitives that lie on
// other shapes' segments, the removal that leaves every stretch of line cut
// once, and the records both read and fill.

#include <QList>

#include <cstdint>

class Progress;
class Shape;

// The primitives of one shape that lie on segments of other shapes.
struct OverlapRecord
{
    Shape *shape = nullptr;
    // Indices into the shape's primitive list, ascending.
    QList<int32_t> primitives;
};

// One overlap call: the caller fills shapes (leaf shapes, not owned; a
// shape's position is its index) and reads found afterwards.
struct OverlapRemover
{
    QList<Shape *> shapes;
    QList<OverlapRecord> found;
};

// Both operations compare each pair of shapes once, from the earlier one's
// side, with strict distance tests against tolerance (mm). progress may be
// null; after each shape with a path it gets
// progressFrom + i * (progressTo - progressFrom) / n, and within a long
// shape it moves towards the next shape's value as its primitives are
// examined. Both return false when the user cancelled.

// Deletes or shortens the later copy of every stretch two shapes share.
// Every primitive counts as the segment between its end vertices, read
// without any transform: the paths are to be world paths.
// Cancelled, the paths keep what was removed so far.
bool removeOverlappingLines(OverlapRemover &remover, float tolerance, Progress *progress,
                            int progressFrom, int progressTo);

// Records in found which primitives duplicate others, in world coordinates;
// changes no shape. A shared edge is recorded for the earlier shape only.
// Cancelled, found is empty.
bool findOverlappingLines(OverlapRemover &remover, float tolerance, Progress *progress,
                          int progressFrom, int progressTo);
