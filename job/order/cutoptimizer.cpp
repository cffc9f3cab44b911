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
#include <vector>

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
void orderByValue(QList<Shape *> &items, int first, int last, ValueOf valueOf)
{
    std::vector<int32_t> of(size_t(std::max(last - first, 0)));
    for (int i = first; i < last; ++i)
        of[size_t(i - first)] = valueOf(items.at(i));
    std::vector<int32_t> values = of;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (int i = first; i < last; ++i) {
        const int32_t v = of[size_t(i - first)];
        const auto rank = std::lower_bound(values.begin(), values.end(), v) - values.begin();
        items.at(i)->sortKey = first + int32_t(rank);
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
        sortByKey();
        if (progress && progress->wasCanceled())
            break;
    }
}

void CutOptimizer::sortByKey()
{
    // A stable sort by key: the keys are read once, each beside its place,
    // so the sort compares plain numbers rather than chasing every shape.
    const qsizetype n = items.size();
    std::vector<uint64_t> keyed(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        keyed[size_t(i)] = uint64_t(uint32_t(items.at(i)->sortKey) ^ 0x80000000u) << 32 | uint64_t(i);
    if (std::is_sorted(keyed.begin(), keyed.end()))
        return;
    std::sort(keyed.begin(), keyed.end());
    const QList<Shape *> before = items;
    for (qsizetype i = 0; i < n; ++i)
        items[i] = before.at(qsizetype(keyed[size_t(i)] & 0xffffffffu));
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
        [](const Shape *s) { return s->layer ? s->layer->priority : kNoLayerPriority; });
}

void CutOptimizer::orderByPriority(int first, int last)
{
    orderByValue(items, first, last, [](const Shape *s) { return s->cutOrder; });
}
