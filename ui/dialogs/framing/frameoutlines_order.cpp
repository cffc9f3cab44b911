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

struct Node
{
    float x0, y0, x1, y1; // bounds of the spots below
    int alive = 0;        // spots below with a path left
    int parent = -1;
    int left = -1, right = -1; // children; a leaf has none
    int lo = 0, hi = 0;        // a leaf's spots
};

struct Best
{
    float d = kSearchStart;
    qsizetype place = 0;
    int spot = -1;
};

// The distinct first points ("spots": paths whose first points are the
// same bits are as near to anything), numbered in the tree's order so that
// a leaf's spots lie side by side.
class FirstPointTree
{
public:
    std::vector<Point2> points; // spot -> its point
    std::vector<int> alive;     // spot -> paths left on it
    std::vector<int> only;      // spot -> its one path, -1 when it has more
    std::vector<int> queueOf;   // spot -> its queue when it has more, else -1
    // (place, path) min-heaps of the spots with more than one path.
    std::vector<std::vector<std::pair<qsizetype, int>>> queues;
    std::vector<qsizetype> place; // path -> its place in the list now
    std::vector<char> placed;     // path -> already ordered

    // Puts the spots into tree order; answers, for each spot in the new
    // order, the index it had in points.
    std::vector<int> build()
    {
        std::vector<std::pair<Point2, int>> entries(points.size());
        for (size_t k = 0; k < points.size(); ++k)
            entries[k] = {points[k], int(k)};
        leafOf.assign(points.size(), -1);
        if (!entries.empty())
            split(entries, 0, int(entries.size()), -1);
        std::vector<int> was(entries.size());
        for (size_t k = 0; k < entries.size(); ++k) {
            points[k] = entries[k].first;
            was[k] = entries[k].second;
        }
        return was;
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
        if (only[size_t(s)] >= 0)
            return only[size_t(s)];
        // A path moved on or ordered leaves a stale entry behind; places
        // only grow, so a stale entry never matches again.
        auto &queue = queues[size_t(queueOf[size_t(s)])];
        while (place[size_t(queue.front().second)] != queue.front().first || placed[size_t(queue.front().second)]) {
            std::pop_heap(queue.begin(), queue.end(), later);
            queue.pop_back();
        }
        return queue.front().second;
    }

    void moved(int s, int path)
    {
        if (only[size_t(s)] >= 0)
            return;
        auto &queue = queues[size_t(queueOf[size_t(s)])];
        queue.emplace_back(place[size_t(path)], path);
        std::push_heap(queue.begin(), queue.end(), later);
    }

    void take(int s, int path)
    {
        placed[size_t(path)] = 1;
        if (--alive[size_t(s)] > 0)
            return;
        for (int n = leafOf[size_t(s)]; n >= 0; n = nodes[size_t(n)].parent)
            --nodes[size_t(n)].alive;
    }

private:
    std::vector<Node> nodes;
    std::vector<int> leafOf; // spot (tree order) -> its leaf

    static bool later(const std::pair<qsizetype, int> &a, const std::pair<qsizetype, int> &b) { return a > b; }

    int split(std::vector<std::pair<Point2, int>> &entries, int lo, int hi, int parent)
    {
        const int index = int(nodes.size());
        nodes.emplace_back();
        Node node;
        node.parent = parent;
        node.alive = hi - lo;
        node.x0 = node.x1 = entries[size_t(lo)].first.x;
        node.y0 = node.y1 = entries[size_t(lo)].first.y;
        for (int k = lo + 1; k < hi; ++k) {
            const Point2 &p = entries[size_t(k)].first;
            node.x0 = std::min(node.x0, p.x);
            node.x1 = std::max(node.x1, p.x);
            node.y0 = std::min(node.y0, p.y);
            node.y1 = std::max(node.y1, p.y);
        }
        if (hi - lo <= kLeafSize) {
            node.lo = lo;
            node.hi = hi;
            for (int k = lo; k < hi; ++k)
                leafOf[size_t(k)] = index;
            nodes[size_t(index)] = node;
            return index;
        }
        const bool alongX = double(node.x1) - node.x0 >= double(node.y1) - node.y0;
        const int mid = lo + (hi - lo) / 2;
        std::nth_element(entries.begin() + lo, entries.begin() + mid, entries.begin() + hi,
                         [alongX](const auto &a, const auto &b) {
                             return alongX ? a.first.x < b.first.x : a.first.y < b.first.y;
                         });
        nodes[size_t(index)] = node;
        const int left = split(entries, lo, mid, index);
        const int right = split(entries, mid, hi, index);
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
        if (n.left < 0) {
            for (int s = n.lo; s < n.hi; ++s) {
                if (alive[size_t(s)] == 0)
                    continue;
                const Point2 &p = points[size_t(s)];
                const float d = squaredGap(p.x - q.x, p.y - q.y);
                if (d < best.d || (best.spot >= 0 && d == best.d)) {
                    const qsizetype at = place[size_t(earliest(s))];
                    if (d < best.d || at < best.place)
                        best = {d, at, s};
                }
            }
            return;
        }
        const Node &left = nodes[size_t(n.left)], &right = nodes[size_t(n.right)];
        const float toLeft = left.alive ? boxGap(left, q) : kSearchStart;
        const float toRight = right.alive ? boxGap(right, q) : kSearchStart;
        const bool leftFirst = toLeft <= toRight;
        const int near = leftFirst ? n.left : n.right, far = leftFirst ? n.right : n.left;
        const float toNear = leftFirst ? toLeft : toRight, toFar = leftFirst ? toRight : toLeft;
        if (nodes[size_t(near)].alive && toNear <= best.d)
            search(near, q, best);
        if (nodes[size_t(far)].alive && toFar <= best.d)
            search(far, q, best);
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
    // Spots in key order first, then renumbered in the tree's.
    std::vector<size_t> spotStart;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (k == 0 || keys[k].x != keys[k - 1].x || keys[k].y != keys[k - 1].y) {
            spotStart.push_back(k);
            tree.points.emplace_back(std::bit_cast<float>(keys[k].x), std::bit_cast<float>(keys[k].y));
        }
    }
    spotStart.push_back(keys.size());
    const std::vector<int> was = tree.build();
    const size_t spots = was.size();
    tree.alive.resize(spots);
    tree.only.assign(spots, -1);
    tree.queueOf.assign(spots, -1);
    std::vector<int> spotOf(static_cast<size_t>(n), -1);
    for (size_t s = 0; s < spots; ++s) {
        const size_t b = spotStart[size_t(was[s])], e = spotStart[size_t(was[s]) + 1];
        tree.alive[s] = int(e - b);
        if (e - b == 1) {
            tree.only[s] = keys[b].path;
        } else {
            tree.queueOf[s] = int(tree.queues.size());
            auto &queue = tree.queues.emplace_back();
            for (size_t k = b; k < e; ++k)
                queue.emplace_back(keys[k].path, keys[k].path); // ascending: already a heap
        }
        for (size_t k = b; k < e; ++k)
            spotOf[size_t(keys[k].path)] = int(s);
    }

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
