#pragma once

// The cut order optimiser: the coarse ordering of a job by group, layer and
// cut order, and the fine ordering of a section's paths by travel score under
// the order graph and the containment tree, choosing entry and direction.

#include "app/core/point2.h"

#include <QList>

#include <cstdint>

class CutOrderGraph;
class PathShape;
class PathTree;
class Progress;
class Shape;

enum OptimizeStep : int32_t {
    StepGroup = 0,
    StepLayer = 1,
    StepPriority = 2,
    StepScore = 3,
};

struct OptimizeFlags
{
    static constexpr uint32_t InnerToOuter = 1;
    static constexpr uint32_t ByDirection = 4;
    static constexpr uint32_t ReduceTravel = 8;
    static constexpr uint32_t HideBacklash = 16;
    static constexpr uint32_t ReduceDirChanges = 32;
    static constexpr uint32_t OptimalEntryPoint = 64;
    static constexpr uint32_t ChooseCorners = 128;
    static constexpr uint32_t AllowReverse = 256;
};

// Short-lived, on the builder's stack; owns only its two lists and borrows
// the items, the graph, the tree and the dialog.
class CutOptimizer
{
public:
    // The score a candidate must beat to be chosen at all.
    static constexpr float kNoScore = 1e23f;
    static constexpr int kProgressIntervalMs = 250;

    CutOptimizer();
    ~CutOptimizer();

    // Appends step unless the list holds it already.
    void addStep(int32_t step);
    void setAxisWeights(bool galvo);
    void setItems(const QList<Shape *> &list) { items = list; }
    void run();

    // Each step orders the half-open range [first, last) of items by writing
    // sort keys from first on.
    void orderByGroup(int first, int last);
    void orderByLayer(int first, int last);
    void orderByPriority(int first, int last);
    void orderByScore(int first, int last);

    // Items by sortKey, equal keys kept in their order.
    void sortByKey();
    // The item's design group followed up its parents to the top; null for
    // an item outside any group. The group ordering keeps such runs together.
    static Shape *outermostGroup(const Shape *item);
    // Signs of the directions in which the path leaves and reaches the start
    // vertex of primitive k, skipping moves under 2 mm on either axis.
    static void pathEntryExitSigns(const PathShape *path, int k, Point2 &out, Point2 &in);

    // Off by default: orderByScore then takes the fast search wherever the
    // flags allow one. Tests switch it on to compare the two.
    bool forcePlainScan = false;

    QList<Shape *> items;
    QList<int32_t> steps;
    CutOrderGraph *orderGraph = nullptr;
    uint32_t flags = 0;
    Point2 direction{1.0f, 0.0f};
    float gridSize = 25.0f;
    float weightX = 1.0f;
    float weightY = 1.5f;
    Point2 position;
    Point2 travelDir;
    Point2 deviceDirection;
    Point2 referencePoint;
    PathTree *pathTree = nullptr;
    Progress *progress = nullptr;
    int progressBase = 0;
    int progressSpan = 0;

private:
    class ScoreRun;
    friend class ScoreRun;

    float snap(float v) const;
    float directionTerm(const Point2 &a) const;
    float weightedDistance(const Point2 &a) const;
};
