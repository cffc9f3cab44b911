#pragma once

// Fetching shapes early where a list of them is walked in an order unrelated
// to where they lie in memory (a shuffled import, entries sorted by bounds):
// past a few thousand shapes each one read is otherwise a wait on memory.

#include "model/shapes/pathshape.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace fetchahead {

// How many places ahead a shape is fetched; a path's lists follow at half
// the distance, once the shape itself is at hand.
constexpr qsizetype kPlaces = 16;

inline void shape(const Shape *s, size_t bytes)
{
    const char *p = reinterpret_cast<const char *>(s);
    for (size_t at = 0; at < bytes; at += 64)
        __builtin_prefetch(p + at);
}

inline void lists(Shape *s)
{
    if (s->type() != ShapeType::Path)
        return;
    const auto *p = static_cast<const PathShape *>(s);
    __builtin_prefetch(p->verts.constData());
    __builtin_prefetch(p->prims.constData());
}

// Every line of a path's lists, up to kWholeListBytes of each, for walks
// that read every vertex: past the first line each would otherwise wait.
constexpr size_t kWholeListBytes = 1024;

inline void wholeLists(const Shape *s)
{
    if (!s || s->type() != ShapeType::Path)
        return;
    const auto *p = static_cast<const PathShape *>(s);
    const char *verts = reinterpret_cast<const char *>(p->verts.constData());
    const char *prims = reinterpret_cast<const char *>(p->prims.constData());
    const size_t vertBytes = std::min(size_t(p->verts.size()) * sizeof(Vert), kWholeListBytes);
    const size_t primBytes = std::min(size_t(p->prims.size()) * sizeof(Prim), kWholeListBytes);
    for (size_t at = 0; at < vertBytes; at += 64)
        __builtin_prefetch(verts + at);
    for (size_t at = 0; at < primBytes; at += 64)
        __builtin_prefetch(prims + at);
}

// At place i of a walk over n shapes, at(k) giving the shape at place k (or
// null): the shape ahead and the lists of the one half as far.
template <typename At>
void walk(qsizetype i, qsizetype n, At at)
{
    if (i + kPlaces < n)
        if (const Shape *s = at(i + kPlaces))
            shape(s, sizeof(PathShape));
    if (i + kPlaces / 2 < n)
        if (Shape *s = at(i + kPlaces / 2))
            lists(s);
}

// A non-null shape of a list and its place in the list.
struct Placed
{
    Shape *shape;
    uint32_t input;
};

// The non-null shapes in the order they lie in memory (to 16 bytes,
// or coarser over a very wide spread): an LSD radix sort of the addresses in
// two passes.
inline std::vector<Placed> memoryOrder(const QList<Shape *> &shapes)
{
    std::vector<Placed> order;
    order.reserve(size_t(shapes.size()));
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (qsizetype k = 0; k < shapes.size(); ++k) {
        Shape *s = shapes.at(k);
        if (!s)
            continue;
        order.push_back({s, uint32_t(k)});
        low = std::min(low, reinterpret_cast<uintptr_t>(s));
        high = std::max(high, reinterpret_cast<uintptr_t>(s));
    }
    if (order.size() < 2)
        return order;
    constexpr int kDigitBits = 11;
    constexpr uintptr_t kDigits = uintptr_t(1) << kDigitBits;
    int shift = 4;
    while (((high - low) >> shift) >= (kDigits * kDigits))
        ++shift;
    const auto digit = [&](const Placed &p, int by) {
        return size_t(((reinterpret_cast<uintptr_t>(p.shape) - low) >> shift >> by) & (kDigits - 1));
    };
    std::vector<Placed> other(order.size());
    std::vector<uint32_t> count(kDigits);
    for (int by = 0; by < 2 * kDigitBits; by += kDigitBits) {
        std::fill(count.begin(), count.end(), 0u);
        for (const Placed &p : order)
            ++count[digit(p, by)];
        uint32_t sum = 0;
        for (uint32_t &c : count)
            sum += std::exchange(c, sum);
        for (const Placed &p : order)
            other[count[digit(p, by)]++] = p;
        order.swap(other);
    }
    return order;
}

} // namespace fetchahead
