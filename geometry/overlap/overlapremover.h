#pragma once

// The overlap finder: a search over given shapes for primitives that lie on
// other shapes' segments, and the records it reads and fills.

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

// One overlap search: the caller fills shapes (leaf shapes, not owned) and
// reads found afterwards.
struct OverlapRemover
{
    QList<Shape *> shapes;
    QList<OverlapRecord> found;
};

// Records which primitives of the listed shapes duplicate others, within
// tolerance; changes no shape. progress may be null.
void findOverlappingLines(OverlapRemover &remover, float tolerance, Progress *progress,
                          int progressFrom, int progressTo);
