#pragma once

// The slot resizer's record: the selected rectangles and paths with their
// containment tree, the sizes and tolerance the dialog sets, and the slots,
// tabs and free rectangles found at the old material thickness.

#include "model/shapes/pathtree.h"

#include <QList>

#include <cstdint>

class Progress;
class Shape;

// One feature whose size is the old thickness.
struct SlotMatch
{
    Shape *shape = nullptr;
    // A notch: its bottom primitive. A rectangle: 0 for the first side pair,
    // 1 for the second.
    int32_t index = 0;
    uint8_t kind = 0; // 0 width, 1 depth or height
    bool reversed = false; // the path runs clockwise
    bool isRectangle = false;
    float scale = 1.0f; // a rectangle's newSize over its matched side
};

// Borrows the shapes; the dialog keeps them alive while the record is in use.
class SelectionTree
{
public:
    static constexpr int32_t SlotWidth = 0;
    static constexpr int32_t SlotDepth = 1;
    static constexpr int32_t TabHeight = 2;

    // Keeps the Rect and Path shapes, in order, and builds the tree over
    // their paths.
    void setShapes(const QList<Shape *> &shapes, Progress *progress, int progressMin, int progressMax);
    // Searches again when the mode changes; values outside the three modes
    // are ignored.
    void setMode(int32_t mode);
    void setTolerance(float tolerance, float secondTolerance);
    void findSlots();
    // true when the shape is dealt with as a rectangle (matched or
    // rejected), false when it is to be searched for notches.
    bool matchRectangle(Shape *shape, bool reversed);
    // The selection with every matched shape replaced by a resized copy (one
    // per shape, the caller's to own); the selected shapes stay untouched.
    // true when a copy was made.
    bool resizeSlots(QList<Shape *> &out);

    QList<Shape *> shapes;
    QList<PathShape *> paths; // shapes[i]'s path; the tree's input
    PathTree tree;
    float oldSize = 0.0f;
    float newSize = 0.0f;
    float tolerance = 0.0f;
    float secondTolerance = 0.0f; // stored for the dialog, not read in the search
    int32_t mode = SlotDepth;
    QList<SlotMatch> matches;
};
