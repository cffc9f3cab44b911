// The cut order around a step: taken from the priorities the layer list
// numbers, given back by numbering them again.

#include "model/undo/layerorder.h"

#include "model/document/layeruse.h"
#include "model/layers/cutsetting.h"

#include <algorithm>
#include <limits>

namespace {

// A layer not numbered yet (-1) comes after the numbered ones, as the layer
// list puts it.
qint64 orderKey(const CutSetting *c)
{
    return c->priority < 0 ? std::numeric_limits<qint64>::max() : qint64(c->priority);
}

// Numbers `target` from 0 when it is not already the order of `now`.
bool renumber(const QList<CutSetting *> &now, const QList<CutSetting *> &target)
{
    if (target == now)
        return false;
    for (qsizetype i = 0; i < target.size(); ++i)
        target.at(i)->priority = qint32(i);
    return true;
}

// The layers of `order` that are in use now, in its order, then the others
// in use in theirs.
QList<CutSetting *> orderedLike(const QList<CutSetting *> &order, const QList<CutSetting *> &now)
{
    QList<CutSetting *> target;
    target.reserve(now.size());
    for (CutSetting *c : order) {
        if (now.contains(c))
            target.append(c);
    }
    for (CutSetting *c : now) {
        if (!target.contains(c))
            target.append(c);
    }
    return target;
}

} // namespace

LayerOrder currentLayerOrder()
{
    static quint64 taken = 0;
    LayerOrder order;
    order.layers = usedLayers();
    std::stable_sort(order.layers.begin(), order.layers.end(),
                     [](const CutSetting *a, const CutSetting *b) { return orderKey(a) < orderKey(b); });
    order.emptied.reserve(order.layers.size());
    for (const CutSetting *c : std::as_const(order.layers))
        order.emptied.append(c->emptiedCount);
    order.takenAt = ++taken;
    return order;
}

bool restoreLayerOrder(const LayerOrder &order)
{
    const QList<CutSetting *> now = currentLayerOrder().layers;
    return renumber(now, orderedLike(order.layers, now));
}

bool keepRefilledLayersInPlace(const LayerOrder &before)
{
    const QList<CutSetting *> now = currentLayerOrder().layers;
    QList<CutSetting *> refilled;
    for (qsizetype i = 0; i < before.layers.size(); ++i) {
        CutSetting *c = before.layers.at(i);
        if (now.contains(c) && c->emptiedCount != before.emptied.value(i))
            refilled.append(c);
    }
    if (refilled.isEmpty())
        return false;
    // Only the refilled layers move: each goes after the nearest layer that
    // came before it, so an order the step itself set stays.
    QList<CutSetting *> target;
    for (CutSetting *c : now) {
        if (!refilled.contains(c))
            target.append(c);
    }
    for (qsizetype i = 0; i < before.layers.size(); ++i) {
        CutSetting *c = before.layers.at(i);
        if (!refilled.contains(c))
            continue;
        qsizetype at = 0;
        for (qsizetype j = i - 1; j >= 0; --j) {
            const qsizetype k = target.indexOf(before.layers.at(j));
            if (k >= 0) {
                at = k + 1;
                break;
            }
        }
        target.insert(at, c);
    }
    return renumber(now, target);
}
