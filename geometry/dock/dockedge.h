#pragma once

// The straight edges docking collides with, and the balanced tree of obstacle
// edges ordered by their upper coordinate across the motion.

#include "app/core/point2.h"

#include <cstdint>

// Directions of motion, Y growing upward: 0 +X, 1 -X, 2 +Y, 3 -Y.
inline int oppositeDockDirection(int d)
{
    return d ^ 1;
}

// One edge, a heap record. p0 and p1 ascend across the motion: by y for
// directions 0 and 1, by x for 2 and 3.
struct DockEdge
{
    DockEdge(const Point2 &a, const Point2 &b, int dir);

    // Deletes both subtrees, then this record when deleteSelf.
    void deleteTree(bool deleteSelf);

    bool acrossY() const { return direction < 2; }
    // The coordinate range across the motion; upper is the tree key.
    float lower() const { return acrossY() ? p0.y : p0.x; }
    float upper() const { return acrossY() ? p1.y : p1.x; }
    void translate(const Point2 &by)
    {
        p0 += by;
        p1 += by;
    }

    Point2 p0, p1;
    DockEdge *left = nullptr, *right = nullptr; // children in the tree
    DockEdge *prev = nullptr, *next = nullptr;  // neighbours in key order
    bool isWall = false;
    int32_t direction = 0; // the direction the edge faces
    int32_t height = 1;    // of the subtree, kept so insertion stays logarithmic
};

// An AVL tree of edges by key; a greater key goes right, an equal one left.
// It owns its records.
class DockTree
{
public:
    explicit DockTree(DockEdge *first) : root(first) {}
    ~DockTree();
    DockTree(const DockTree &) = delete;
    DockTree &operator=(const DockTree &) = delete;

    void insert(DockEdge *edge);
    // The first record in key order whose cross range overlaps e's (strictly,
    // or touching for the wall); null when none does.
    DockEdge *firstOverlapping(const DockEdge &e) const;

    // Whether o's cross range overlaps e's: strictly, or touching for the wall.
    static bool overlapsAcross(const DockEdge &o, const DockEdge &e);

    DockEdge *root = nullptr;
};
