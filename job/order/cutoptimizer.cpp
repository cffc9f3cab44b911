// The optimiser's run over its steps and the three key steps of the coarse
// ordering: top-level group, layer priority and the shapes' own cut order.

#include "job/order/cutoptimizer.h"

#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "app/core/rect2.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Items without a layer have no priority; they go after every layer.
constexpr int32_t kNoLayerPriority = std::numeric_limits<int32_t>::max();

Point2 bedSize()
{
    return appState().workspace.bedSize;
}

Point2 centreOf(const Rect2 &r)
{
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// Numbers the distinct values of the run ascending from first on and gives
// every item the number of its value.
template <typename ValueOf>
void orderByValue(QList<Shape *> &items, int first, int last, ValueOf valueOf, bool logMissing)
{
    QList<int32_t> values;
    for (int i = first; i < last; ++i)
        values.append(valueOf(items.at(i)));
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    QHash<int32_t, int32_t> number;
    int32_t next = first;
    for (int32_t v : std::as_const(values))
        number.insert(v, next++);
    for (int i = first; i < last; ++i) {
        const int32_t v = valueOf(items.at(i));
        auto it = number.find(v);
        if (it == number.end()) {
            if (logMissing)
                qDebug() << "OrderByLayer: found a layer that hasn't been ordered yet - possible?";
            it = number.insert(v, next++);
        }
        items.at(i)->sortKey = it.value();
    }
}

} // namespace

CutOptimizer::CutOptimizer()
{
    direction.normalize();
}

CutOptimizer::~CutOptimizer() = default;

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

bool CutOptimizer::sortKeyLess(const Shape *a, const Shape *b)
{
    return a->sortKey < b->sortKey;
}

float CutOptimizer::snap(float v) const
{
    // A grid of no size snaps nothing rather than dividing by it.
    if (!(gridSize > 0.0f) || !std::isfinite(gridSize))
        return v;
    return std::round(v / gridSize) * gridSize;
}

float CutOptimizer::directionTerm(const Point2 &a) const
{
    return (referencePoint.x - snap(a.x)) * deviceDirection.x
           + (referencePoint.y - snap(a.y)) * deviceDirection.y;
}

float CutOptimizer::weightedDistance(const Point2 &a) const
{
    return Point2((a.x - position.x) * weightX, (a.y - position.y) * weightY).length();
}

void CutOptimizer::run()
{
    items.removeAll(nullptr);
    const AppPrefs *prefs = appState().prefs;
    deviceDirection = prefs ? prefs->toDeviceCoords(direction) : direction;
    const Point2 bed = bedSize();
    referencePoint = Point2(bed.x * (deviceDirection.x + 0.5f), bed.y * (deviceDirection.y + 0.5f));
    if (flags & OptimizeFlags::ByDirection)
        position = referencePoint;
    for (Shape *s : std::as_const(items))
        s->sortKey = 0;

    for (int32_t step : std::as_const(steps)) {
        if (step < StepGroup || step > StepScore)
            continue;
        const int n = int(items.size());
        for (int first = 0; first < n;) {
            int last = first + 1;
            const int32_t key = items.at(first)->sortKey;
            while (last < n && items.at(last)->sortKey == key)
                ++last;
            switch (step) {
            case StepGroup:
                orderByGroup(first, last);
                break;
            case StepLayer:
                orderByLayer(first, last);
                break;
            case StepPriority:
                orderByPriority(first, last);
                break;
            default:
                orderByScore(first, last);
                break;
            }
            first = last;
        }
        std::stable_sort(items.begin(), items.end(), sortKeyLess);
        if (progress && progress->wasCanceled())
            break;
    }
}

Shape *CutOptimizer::outermostGroup(const Shape *item)
{
    Shape *root = item->ownerGroup;
    while (root && root->parent)
        root = root->parent;
    return root;
}

void CutOptimizer::orderByGroup(int first, int last)
{
    // Roots in the order they are first met, so ties go to the earliest.
    QList<Shape *> roots;
    QHash<Shape *, int32_t> number;
    for (int i = first; i < last; ++i) {
        Shape *root = outermostGroup(items.at(i));
        if (!roots.contains(root))
            roots.append(root);
    }
    const Point2 bedCentre = bedSize() * 0.5f;
    int32_t next = first;
    while (!roots.isEmpty()) {
        float best = kNoScore;
        qsizetype chosen = -1;
        Point2 chosenCentre;
        for (qsizetype r = 0; r < roots.size(); ++r) {
            Shape *root = roots.at(r);
            const Point2 c = root ? centreOf(root->bounds()) : bedCentre;
            float score = 0.0f;
            if (flags & OptimizeFlags::ReduceTravel)
                score = weightedDistance(c);
            if (flags & OptimizeFlags::ByDirection)
                score += directionTerm(c);
            if (score < best) {
                best = score;
                chosen = r;
                chosenCentre = c;
            }
        }
        // Bounds that are not finite score nothing; the first root left is
        // taken so the walk still ends.
        if (chosen < 0) {
            chosen = 0;
            chosenCentre = roots.first() ? centreOf(roots.first()->bounds()) : bedCentre;
        }
        position = chosenCentre;
        number.insert(roots.at(chosen), next++);
        roots.removeAt(chosen);
    }
    for (int i = first; i < last; ++i) {
        Shape *item = items.at(i);
        const auto it = number.constFind(outermostGroup(item));
        if (it == number.constEnd()) {
            qDebug() << "Couldn't assign shape order in group - this shouldn't be possible";
            continue;
        }
        item->sortKey = it.value();
    }
}

void CutOptimizer::orderByLayer(int first, int last)
{
    orderByValue(
        items, first, last,
        [](const Shape *s) { return s->layer ? s->layer->priority : kNoLayerPriority; }, true);
}

void CutOptimizer::orderByPriority(int first, int last)
{
    orderByValue(items, first, last, [](const Shape *s) { return s->cutOrder; }, false);
}
