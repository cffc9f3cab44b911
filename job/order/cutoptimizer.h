#pragma once

// The cut order optimiser's record as the builder fills it for the coarse
// and the fine ordering.
//
// STAND-IN until the cut order optimiser lands (its owner replaces run()
// and adds the four steps orderByGroup, orderByLayer, orderByPriority and
// orderByScore over [first, last)). Until then the coarse ordering keeps the
// list order with every sort key 0, and the fine ordering only honours the
// order graph.

#include "app/core/point2.h"

#include <QList>

#include <cstdint>

class CutOrderGraph;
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

// Short-lived, on the builder's stack; borrows everything but its lists.
class CutOptimizer
{
public:
    CutOptimizer() = default;

    void addStep(int32_t step);
    void setAxisWeights(bool galvo);
    void setItems(const QList<Shape *> &list) { items = list; }
    void run();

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
    PathTree *pathTree = nullptr;
    Progress *progress = nullptr;
    int progressBase = 0;
    int progressSpan = 0;

private:
    void placeByGraph();
};
