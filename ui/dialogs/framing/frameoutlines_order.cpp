// The greedy nearest-neighbour order of the collected paths. A plain walk
// compares every remaining path at every step, which is quadratic: tens of
// thousands of paths took seconds. Here the first points sit in a k-d tree
// that forgets the paths already placed, and each step asks it for the
// nearest one. The result is the plain walk's to the bit: distances are the
// same float expression, a box is passed over only when even its nearest
// corner lies strictly farther than the best so far (rounding is monotonic,
// so no point inside can come out nearer), and of equally near first points
// the one standing earliest in the list wins, as the plain walk's swaps
// leave them.

#include "ui/dialogs/framing/frameoutlines.h"

#include "model/shapes/pathshape.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Larger than any squared distance on a bed.
constexpr float kSearchStart = 1e26f;
// First points per leaf of the tree.
constexpr int kLeafSize = 8;

// The one distance of the walk, for points and for boxes alike.
float squaredGap(float dx, float dy)
{
    return dx * dx + dy * dy;
}

// Paths whose first points are the same bits: their distance to anything
// is the same, so only their places in the list decide between them.
struct Spot
{
    float x = 0.0f, y = 0.0f;
    int alive = 0;
    int only = -1;                                // the path, when the spot has one
    std::vector<std::pair<qsizetype, int>> queue; // (place, path) min-heap, else
};

struct Node
{
    float x0, y0, x1, y1; // bounds of the spots below
    int alive = 0;        // spots below with a path left
    int parent = -1;
    int left = -1, right = -1; // children; a leaf has none
    int lo = 0, hi = 0;        // a leaf's spots in the tree's spot list
};

struct Best
{
    float d = kSearchStart;
    qsizetype place = 0;
    int spot = -1;
};

class FirstPointTree
{
public:
    std::vector<Spot> spots;
    std::vector<qsizetype> place; // path -> its place in the list now
    std::vector<char> placed;     // path -> already ordered

    void build()
    {
        leafOf.assign(spots.size(), -1);
        order.resize(spots.size());
        for (size_t k = 0; k < spots.size(); ++k)
            order[k] = int(k);
        if (!spots.empty())
            split(0, int(spots.size()), -1);
    }

    // The spot of the earliest nearest path, or -1 when none is nearer
    // than the search start.
    int nearest(const Point2 &q)
    {
        Best best;
        if (!nodes.empty())
            search(0, q, best);
        return best.spot;
    }

    int earliest(int s)
    {
        Spot &spot = spots[size_t(s)];
        if (spot.only >= 0)
            return spot.only;
        // A path moved on or ordered leaves a stale entry behind; places
        // only grow, so a stale entry never matches again.
        auto later = [](const auto &a, const auto &b) { return a > b; };
        while (place[size_t(spot.queue.front().second)] != spot.queue.front().first
               || placed[size_t(spot.queue.front().second)]) {
            std::pop_heap(spot.queue.begin(), spot.queue.end(), later);
            spot.queue.pop_back();
        }
        return spot.queue.front().second;
    }

    void moved(int s, int path)
    {
        Spot &spot = spots[size_t(s)];
        if (spot.only >= 0)
            return;
        auto later = [](const auto &a, const auto &b) { return a > b; };
        spot.queue.emplace_back(place[size_t(path)], path);
        std::push_heap(spot.queue.begin(), spot.queue.end(), later);
    }

    void take(int s, int path)
    {
        placed[size_t(path)] = 1;
        if (--spots[size_t(s)].alive > 0)
            return;
        for (int n = leafOf[size_t(s)]; n >= 0; n = nodes[size_t(n)].parent)
            --nodes[size_t(n)].alive;
    }

private:
    std::vector<Node> nodes;
    std::vector<int> order;  // spots, grouped by leaf
    std::vector<int> leafOf; // spot -> its leaf

    int split(int lo, int hi, int parent)
    {
        const int index = int(nodes.size());
        nodes.emplace_back();
        Node node;
        node.parent = parent;
        node.alive = hi - lo;
        const Spot &first = spots[size_t(order[size_t(lo)])];
        node.x0 = node.x1 = first.x;
        node.y0 = node.y1 = first.y;
        for (int k = lo + 1; k < hi; ++k) {
            const Spot &s = spots[size_t(order[size_t(k)])];
            node.x0 = std::min(node.x0, s.x);
            node.x1 = std::max(node.x1, s.x);
            node.y0 = std::min(node.y0, s.y);
            node.y1 = std::max(node.y1, s.y);
        }
        if (hi - lo <= kLeafSize) {
            node.lo = lo;
            node.hi = hi;
            for (int k = lo; k < hi; ++k)
                leafOf[size_t(order[size_t(k)])] = index;
            nodes[size_t(index)] = node;
            return index;
        }
        const bool alongX = double(node.x1) - node.x0 >= double(node.y1) - node.y0;
        const int mid = lo + (hi - lo) / 2;
        std::nth_element(order.begin() + lo, order.begin() + mid, order.begin() + hi, [&](int a, int b) {
            const Spot &sa = spots[size_t(a)], &sb = spots[size_t(b)];
            return alongX ? sa.x < sb.x : sa.y < sb.y;
        });
        nodes[size_t(index)] = node;
        const int left = split(lo, mid, index);
        const int right = split(mid, hi, index);
        nodes[size_t(index)].left = left;
        nodes[size_t(index)].right = right;
        return index;
    }

    static float boxGap(const Node &n, const Point2 &q)
    {
        const float gx = q.x < n.x0 ? n.x0 - q.x : (q.x > n.x1 ? q.x - n.x1 : 0.0f);
        const float gy = q.y < n.y0 ? n.y0 - q.y : (q.y > n.y1 ? q.y - n.y1 : 0.0f);
        return squaredGap(gx, gy);
    }

    void search(int index, const Point2 &q, Best &best)
    {
        const Node &n = nodes[size_t(index)];
        if (n.alive == 0 || boxGap(n, q) > best.d)
            return;
        if (n.left < 0) {
            for (int k = n.lo; k < n.hi; ++k) {
                const int s = order[size_t(k)];
                const Spot &spot = spots[size_t(s)];
                if (spot.alive == 0)
                    continue;
                const float d = squaredGap(spot.x - q.x, spot.y - q.y);
                if (d < best.d || (best.spot >= 0 && d == best.d)) {
                    const qsizetype at = place[size_t(earliest(s))];
                    if (d < best.d || at < best.place)
                        best = {d, at, s};
                }
            }
            return;
        }
        const float toLeft = boxGap(nodes[size_t(n.left)], q);
        const float toRight = boxGap(nodes[size_t(n.right)], q);
        const int nearSide = toLeft <= toRight ? n.left : n.right;
        search(nearSide, q, best);
        search(nearSide == n.left ? n.right : n.left, q, best);
    }
};

bool isFinite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

void FrameOutlines::orderPaths()
{
    const qsizetype n = paths.size();
    FirstPointTree tree;
    tree.place.resize(size_t(n));
    tree.placed.assign(size_t(n), 0);
    for (qsizetype j = 0; j < n; ++j)
        tree.place[size_t(j)] = j;

    // Paths without a primitive or a vertex are never chosen, and neither
    // is a path starting at an infinite or undefined point: no distance to
    // it is below the search start.
    struct Key
    {
        uint32_t x, y;
        int path;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(n));
    for (qsizetype j = 0; j < n; ++j) {
        const PathShape *p = paths.at(j);
        if (p->prims.isEmpty() || p->verts.isEmpty())
            continue;
        const Point2 first = p->vertexPoint(p->prims.first().start);
        if (isFinite(first))
            keys.push_back({std::bit_cast<uint32_t>(first.x), std::bit_cast<uint32_t>(first.y), int(j)});
    }
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.path < b.path;
    });
    std::vector<int> spotOf(static_cast<size_t>(n), -1);
    for (size_t k = 0; k < keys.size(); ++k) {
        if (k == 0 || keys[k].x != keys[k - 1].x || keys[k].y != keys[k - 1].y) {
            Spot spot;
            spot.x = std::bit_cast<float>(keys[k].x);
            spot.y = std::bit_cast<float>(keys[k].y);
            spot.only = keys[k].path;
            tree.spots.push_back(std::move(spot));
        }
        Spot &spot = tree.spots.back();
        if (spot.alive == 1) {
            spot.queue.emplace_back(spot.only, spot.only);
            spot.only = -1;
        }
        if (spot.only < 0)
            spot.queue.emplace_back(keys[k].path, keys[k].path); // ascending: already a heap
        ++spot.alive;
        spotOf[size_t(keys[k].path)] = int(tree.spots.size() - 1);
    }
    tree.build();

    // at[i]: which path stands at place i, as the swaps leave them.
    std::vector<int> at(static_cast<size_t>(n));
    for (qsizetype j = 0; j < n; ++j)
        at[size_t(j)] = int(j);
    Point2 current(0.0f, 0.0f);
    for (qsizetype i = 0; i < n && isFinite(current); ++i) {
        const int s = tree.nearest(current);
        if (s < 0)
            break; // nothing nearer than the search start, now or later
        const int chosen = tree.earliest(s);
        const qsizetype from = tree.place[size_t(chosen)];
        const int displaced = at[size_t(i)];
        tree.take(s, chosen);
        std::swap(at[size_t(i)], at[size_t(from)]);
        tree.place[size_t(chosen)] = i;
        if (displaced != chosen) {
            tree.place[size_t(displaced)] = from;
            if (spotOf[size_t(displaced)] >= 0)
                tree.moved(spotOf[size_t(displaced)], displaced);
        }
        const PathShape *p = paths.at(chosen);
        current = p->vertexPoint(p->prims.last().end);
    }

    const QList<PathShape *> before = paths;
    for (qsizetype j = 0; j < n; ++j)
        paths[j] = before.at(at[size_t(j)]);
}
