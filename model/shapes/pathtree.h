#pragma once

// The containment tree of a shape list: for every path, the smallest other
// path of the list enclosing it, which tells inner cuts from outer ones.

#include <QList>
#include <QMap>

class PathShape;
class Progress;
class Shape;

// One position of a containment tree's input list.
struct PathTreeNode
{
    Shape *shape = nullptr; // null when the position takes no part
    PathShape *path = nullptr;
    PathTreeNode *parent = nullptr; // nearest enclosing node
    float area = 0.0f;              // signed, world coordinates
    int index = 0;
    int depth = 0;
    bool closed = false;
    bool lineOnly = false;
    QList<PathTreeNode *> children;
};

// While building it writes the odd-depth and inner bits into the paths.
// Owns its nodes; borrows the shapes.
class PathTree
{
public:
    PathTree() = default;
    ~PathTree();
    PathTree(const PathTree &) = delete;
    PathTree &operator=(const PathTree &) = delete;

    // The tree is to be empty first. progress may be null; a cancelled
    // dialog stops the build, leaving the parents found so far.
    void build(const QList<Shape *> &shapes, bool sameLayerOnly, bool skipRasterOutlines,
               bool anyLayer, Progress *progress, int progressMin, int progressMax);
    void clear();
    // Replaces this tree by a node-for-node copy of other, linked the same
    // way; the shapes and paths stay borrowed, other is left as it is.
    void copyFrom(const PathTree &other);
    // Children move up to the node's parent; depths and bits stay as they are.
    bool removeNode(PathTreeNode *node);
    bool removeShape(Shape *shape);
    // As removeShape for each, in order, with the node list compacted once.
    void removeShapes(const QList<Shape *> &shapes);
    bool replaceShape(Shape *oldShape, Shape *newShape);

    bool logTiming = true;
    bool markShapes = true;
    bool includeOpen = true;
    bool fastContainment = false;
    // Finds the candidate parents through SpatialGrid itself, as the plain
    // build does; tests compare the two.
    bool plainCandidateSearch = false;
    QList<PathTreeNode *> nodes;
    QMap<Shape *, PathTreeNode *> nodeByShape;
};
