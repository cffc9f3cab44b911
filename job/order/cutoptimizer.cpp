// Stand-in orderings: the list order for the coarse pass, the order graph's
// order (lowest creation index among the ready items first) for the fine one.

#include "job/order/cutoptimizer.h"

#include "geometry/order/cutordergraph.h"
#include "model/shapes/pathshape.h"

#include <functional>
#include <queue>
#include <vector>

void CutOptimizer::addStep(int32_t step)
{
    if (!steps.contains(step))
        steps.append(step);
}

void CutOptimizer::setAxisWeights(bool galvo)
{
    weightX = 1.0f;
    weightY = galvo ? 1.0f : 1.5f;
}

void CutOptimizer::run()
{
    for (Shape *s : std::as_const(items))
        if (s)
            s->sortKey = 0;
    if (orderGraph)
        placeByGraph();
}

void CutOptimizer::placeByGraph()
{
    QSet<const void *> inList;
    for (Shape *s : std::as_const(items))
        if (s)
            inList.insert(s);

    // Ready keys by creation index; layer-pass nodes go first, they place
    // nothing and only release the next pass.
    using Entry = std::pair<int64_t, const void *>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> ready;
    auto push = [&](const void *key) {
        const int64_t rank = inList.contains(key)
                                 ? int64_t(static_cast<const Shape *>(key)->creationIndex)
                                 : INT64_MIN;
        ready.emplace(rank, key);
    };
    for (const void *key : std::as_const(orderGraph->ready))
        push(key);

    QList<Shape *> placed;
    QSet<const void *> done;
    QSet<const void *> released;
    while (!ready.empty()) {
        const void *key = ready.top().second;
        ready.pop();
        if (done.contains(key))
            continue;
        done.insert(key);
        released.clear();
        orderGraph->complete(key, released);
        for (const void *r : std::as_const(released))
            push(r);
        if (inList.contains(key))
            placed.append(static_cast<Shape *>(const_cast<void *>(key)));
    }
    // Items the graph never released keep their list order at the end.
    for (Shape *s : std::as_const(items))
        if (s && !done.contains(s))
            placed.append(s);
    items = placed;

    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (items.at(i)->type() != ShapeType::Path)
            continue;
        auto *p = static_cast<PathShape *>(items.at(i));
        if (p->prims.isEmpty())
            continue;
        const Prim &last = p->prims.last();
        const Point2 a = p->vertexPoint(last.start);
        const Point2 b = p->vertexPoint(last.end);
        position = b;
        Point2 d = b - a;
        d.normalize();
        travelDir = d;
        break;
    }
}
