#pragma once

// The shape reader's program-wide parts: older files' pair numbers waiting
// while a load runs, and the installing of the reader at start-up.

#include <QList>

#include <cstdint>

class ProjectDocument;
class Shape;

// Older files tie a text to its path (and an image to its mask) by a pair
// number that both shapes carry. While a file is read, each number waits here
// with the first shape that carried it; the list is program-wide and empty
// outside a load.
struct PendingShapePair
{
    Shape *shape = nullptr;
    int32_t number = 0;
};
QList<PendingShapePair> &pendingShapePairs();
const PendingShapePair *findPendingShapePair(int32_t number);

// Puts the shape reader and the link passes into ProjectDocument's hooks.
// Done once at start-up; callable again after something replaced them.
void installShapeReadHooks();
