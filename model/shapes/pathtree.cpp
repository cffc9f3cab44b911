// Building the containment tree smallest path first, with candidates from a
// spatial grid and the layer rules on who may enclose whom, then depth bits.

#include "model/shapes/pathtree.h"

#include "app/core/progress.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/spatialgrid.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool takesPart(const Shape *s)
{
    return s && (s->type() == ShapeType::Path || s->type() == ShapeType::Bitmap);
}

// Shapes without a layer or palette entry share -1, so sameLayer can treat two of them as being on
// one layer.
int layerIndex(const Shape *s)
{
    return s->layer && s->layer->paletteEntry ? s->layer->paletteEntry->index : -1;
}

int subLayerNumber(const Shape *s)
{
    return s->layer ? s->layer->sourceSubLayer : 0;
}

bool sameLayer(const Shape *a, const Shape *b)
{
    return layerIndex(a) == layerIndex(b) && subLayerNumber(a) == subLayerNumber(b);
}

// Compares sizes without the sign that signedArea gives. Equal areas may come out in either order.
void sortByArea(QList<PathTreeNode *> &list)
{
    std::sort(list.begin(), list.end(), [](const PathTreeNode *a, const PathTreeNode *b) {
        return std::fabs(a->area) < std::fabs(b->area);
    });
}

// The cells and floaters of SpatialGrid's bounds mode over the containers,
// as lists of node numbers. A query gives each filed node once, as the
// grid's set does, and a removed node is left out everywhere, as the grid's
// removal over the node's own bounds takes it out of every cell it is in.
class ContainerCells
{
public:
    template <typename IndexOf>
    void build(const QList<Shape *> &containers, qsizetype nodeCount, IndexOf indexOf)
    {
        // Sized by all nodes rather than the containers alone, because both arrays are indexed by
        // node number.
        m_removed.assign(size_t(nodeCount), 0);
        m_seen.assign(size_t(nodeCount), 0);
        Rect2 box;
        // Without usable bounds m_used stays false and every query gives nothing.
        if (containers.isEmpty() || !spatialgrid::unionBounds(containers, box))
            return;
        m_frame = spatialgrid::Frame(box, kCells, kCells);
        m_used = true;
        struct Block
        {
            int index, c0, c1, r0, r1;
        };
        std::vector<Block> blocks;
        blocks.reserve(size_t(containers.size()));
        // Counts go one slot ahead, so the running sum turns them into start positions. The extra
        // slot gives the last cell an end.
        m_at.assign(size_t(kCells) * kCells + 1, 0);
        for (Shape *s : containers) {
            if (!s)
                continue;
            PathShape *path = s->toPath();
            if (!path || path->prims.isEmpty())
                continue;
            const Rect2 b = s->bounds();
            if (!spatialgrid::isFinite(b))
                continue;
            // A shape for which boundsBlock gives no cell block becomes a floater, tested by its
            // bounds in each query.
            Block k{indexOf(s), 0, 0, 0, 0};
            if (!m_frame.boundsBlock(b, k.c0, k.c1, k.r0, k.r1)) {
                m_floaters.push_back({k.index, s});
                continue;
            }
            blocks.push_back(k);
            for (int r = k.r0; r <= k.r1; ++r)
                for (int c = k.c0; c <= k.c1; ++c)
                    ++m_at[size_t(r) * kCells + size_t(c) + 1];
        }
        // Counts of 2, 0 and 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5: the third cell owns
        // entries 2 to 4.
        for (size_t i = 1; i < m_at.size(); ++i)
            m_at[i] += m_at[i - 1];
        m_filed.resize(size_t(m_at.back()));
        // Write positions are a copy, since m_at must keep the starts for query.
        std::vector<int> next(m_at.begin(), m_at.end() - 1);
        for (const Block &k : blocks)
            for (int r = k.r0; r <= k.r1; ++r)
                for (int c = k.c0; c <= k.c1; ++c)
                    m_filed[size_t(next[size_t(r) * kCells + size_t(c)]++)] = k.index;
    }

    // take(index) for each node filed in the cells the rectangle covers and
    // each floater whose bounds contain it, but for removed ones.
    template <typename Take>
    void query(const Rect2 &rect, Take take)
    {
        if (!m_used || !spatialgrid::isFinite(rect))
            return;
        // A new stamp makes all earlier marks in m_seen out of date without clearing the array. It
        // is raised before use, so the zeros set by build mean not seen.
        ++m_stamp;
        // Clamped to the grid, so a rectangle reaching beyond it reads only existing cells.
        const int c0 = std::max(m_frame.column(rect.x), 0);
        const int c1 = std::min(m_frame.column(rect.right()), kCells - 1);
        const int r0 = std::max(m_frame.row(rect.y), 0);
        const int r1 = std::min(m_frame.row(rect.top()), kCells - 1);
        // A node filed in several cells is offered once per query, and a removed one not at all.
        auto offer = [&](int index) {
            if (m_removed[size_t(index)] || m_seen[size_t(index)] == m_stamp)
                return;
            m_seen[size_t(index)] = m_stamp;
            take(index);
        };
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const size_t cell = size_t(r) * kCells + size_t(c);
                for (int at = m_at[cell]; at < m_at[cell + 1]; ++at)
                    offer(m_filed[size_t(at)]);
            }
        for (const auto &[index, shape] : m_floaters)
            if (shape->bounds().contains(rect))
                offer(index);
    }

    // Only sets a mark; the filings stay in place and offer skips them.
    void remove(int index) { m_removed[size_t(index)] = 1; }
    int floaterCount() const { return int(m_floaters.size()); }

private:
    static constexpr int kCells = SpatialGrid::kCells;

    bool m_used = false;
    spatialgrid::Frame m_frame;
    std::vector<int> m_at; // per cell (row * 64 + column) its first filing, and the end
    std::vector<int> m_filed;
    std::vector<std::pair<int, Shape *>> m_floaters;
    std::vector<char> m_removed;
    std::vector<uint32_t> m_seen;
    uint32_t m_stamp = 0;
};

// Gives each child its parent's depth plus one and goes down from there, so the node passed in
// must already have its own depth. Depths are set even when markShapes is false.
void markSubtree(PathTreeNode *node, bool markShapes)
{
    for (PathTreeNode *child : std::as_const(node->children)) {
        child->depth = node->depth + 1;
        if (markShapes && child->path) {
            // Odd depth counts every ancestor, while inner flips once more for each open one. At
            // depth 2 below one open and one closed ancestor, the inner bit is set and the odd bit
            // is not.
            const bool odd = (child->depth % 2) != 0;
            bool inner = odd;
            for (const PathTreeNode *a = child->parent; a; a = a->parent)
                if (!a->closed)
                    inner = !inner;
            // Bits from an earlier build are cleared first, as the lines below only set them.
            child->path->pathFlags = uint8_t(child->path->pathFlags
                                             & ~(PathShape::OddDepthFlag | PathShape::InnerFlag));
            if (odd)
                child->path->pathFlags |= PathShape::OddDepthFlag;
            if (inner)
                child->path->pathFlags |= PathShape::InnerFlag;
        }
        markSubtree(child, markShapes);
    }
}

} // namespace

PathTree::~PathTree()
{
    clear();
}

// The tree owns its nodes but not the shapes they point to. The map goes as well, or it would keep
// pointers to deleted nodes.
void PathTree::clear()
{
    qDeleteAll(nodes);
    nodes.clear();
    nodeByShape.clear();
}

// Makes one node per input position, then goes through the paths by growing area and gives each
// the smallest larger path that contains it; depths follow at the end. Nothing is cleared here,
// and node indices serve as positions in nodes, so the tree must be empty on entry.
void PathTree::build(const QList<Shape *> &shapes, bool sameLayerOnly, bool skipRasterOutlines,
                     bool anyLayer, Progress *progress, int progressMin, int progressMax)
{
    QElapsedTimer timer;
    timer.start();

    QList<Shape *> containers;
    for (Shape *s : shapes) {
        if (!takesPart(s))
            continue;
        PathShape *p = s->toPath();
        // Who may enclose others: at least three vertices, and closed unless includeOpen is set.
        // Paths that fail this still get a node and can be enclosed.
        if (p && p->verts.size() >= 3 && (includeOpen || p->isClosed()))
            containers.append(s);
    }
    // Candidates come from the grid of 6.111 (cells and floaters as it
    // files them), here as flat lists of node numbers with a mark for the
    // paths that found their parent in place of a set per cell.
    ContainerCells cells;
    SpatialGrid grid;
    if (plainCandidateSearch) {
        grid.logCounts = logTiming;
        grid.build(containers, Bounds);
    }

    QList<PathTreeNode *> order;
    for (int i = 0; i < shapes.size(); ++i) {
        // Null shapes and those that take no part get a bare node too, which keeps nodes.at(i) the
        // node with index i. The look-ups by index below rely on it.
        auto *node = new PathTreeNode;
        node->index = i;
        nodes.append(node);
        Shape *s = shapes.at(i);
        if (!takesPart(s))
            continue;
        PathShape *p = s->toPath();
        if (!p)
            continue;
        p->treeIndex = i;
        node->closed = p->isClosed();
        node->lineOnly = p->isAllLines() && s->type() != ShapeType::Bitmap;
        node->area = p->signedArea(nullptr);
        node->shape = s;
        node->path = p;
        nodeByShape.insert(s, node);
        order.append(node);
    }
    // Has to follow the loop above, because the index of each container is read from nodeByShape.
    if (!plainCandidateSearch) {
        cells.build(containers, shapes.size(), [this](Shape *s) { return nodeByShape.value(s)->index; });
        if (logTiming && !containers.isEmpty())
            qDebug().noquote() << QString::number(cells.floaterCount()) + QStringLiteral(" floaters");
    }
    // The candidate look-up below runs once per neighbour of every node: a
    // hash keeps it off the ordered map.
    QHash<Shape *, PathTreeNode *> nodeOf;
    if (plainCandidateSearch) {
        nodeOf.reserve(order.size());
        for (PathTreeNode *node : std::as_const(order))
            nodeOf.insert(node->shape, node);
    }
    sortByArea(order);
    qint64 lastUpdate = timer.elapsed();

    QList<PathTreeNode *> candidates;
    for (int j = 0; j < order.size(); ++j) {
        PathTreeNode *k = order.at(j);
        // Reports at most about four times a second. Halfway through a range of 10 to 60 the value
        // is 35. Cancelling returns with the links found so far and without the depth pass.
        if (progress && timer.elapsed() - lastUpdate > 250) {
            const float part = float(j) / float(order.size()) * float(progressMax - progressMin);
            progress->setValue(int(part) + progressMin);
            if (progress->wasCanceled())
                return;
            lastUpdate = timer.elapsed();
        }
        const Rect2 kb = k->shape->bounds();
        candidates.clear();
        if (plainCandidateSearch) {
            QSet<Shape *> found;
            grid.queryContaining(kb, found);
            // The search by bounds can return the shape itself.
            found.remove(k->shape);
            for (Shape *s : std::as_const(found))
                if (PathTreeNode *c = nodeOf.value(s))
                    candidates.append(c);
        } else {
            // A shape listed twice is filed under its last node, as the
            // grid's sets hold it once.
            cells.query(kb, [&](int index) {
                if (nodes.at(index)->shape != k->shape)
                    candidates.append(nodes.at(index));
            });
        }
        // Ties in area go by input position so the result does not depend
        // on the set's order.
        std::sort(candidates.begin(), candidates.end(), [](const PathTreeNode *a, const PathTreeNode *b) {
            // The ascending order also lets the first container found be the smallest one.
            const float fa = std::fabs(a->area), fb = std::fabs(b->area);
            return fa < fb || (fa == fb && a->index < b->index);
        });
        float bestArea = 0.0f;
        int bestIndex = -1;
        for (PathTreeNode *c : std::as_const(candidates)) {
            const float ca = std::fabs(c->area);
            // A parent's area is strictly larger than its child's. Identical copies therefore
            // never enclose each other, and the links cannot form a loop.
            if (std::fabs(k->area) >= ca)
                continue;
            // Limited to one layer, index and sub-layer must both agree. Otherwise different
            // layers may nest, but not two sub-layers of one index: 3 within 5 passes, 3 sub 0
            // within 3 sub 1 does not.
            if (sameLayerOnly && !anyLayer) {
                if (!sameLayer(c->shape, k->shape))
                    continue;
            } else if (layerIndex(c->shape) == layerIndex(k->shape)
                       && subLayerNumber(c->shape) != subLayerNumber(k->shape)) {
                continue;
            }
            if (skipRasterOutlines && (c->path->pathFlags & PathShape::RasterOutlineFlag))
                continue;
            // Shapes sharing a layer that does not need inner and outer told apart are not nested
            // in each other, unless anyLayer is set.
            if (!anyLayer && c->shape->layer && c->shape->layer == k->shape->layer
                && !c->shape->layer->needsInnerOuter)
                continue;
            // Once a container is found, the larger candidates are skipped before the geometric
            // test: if 50 contains the path, 200 is not tried.
            if (bestIndex >= 0 && !(ca < bestArea))
                continue;
            // The polygon test is used only when both paths consist of lines and neither is a
            // bitmap; any other pair takes the general one.
            const bool inside = (c->lineOnly && k->lineOnly)
                                    ? c->path->containsPathPolygon(k->path, fastContainment)
                                    : c->path->containsPath(k->path);
            if (inside) {
                bestArea = ca;
                bestIndex = c->index;
            }
        }
        if (bestIndex >= 0) {
            PathTreeNode *parent = nodes.at(bestIndex);
            parent->children.append(k);
            k->parent = parent;
            // Saves time without changing the result: paths still to come are at least as large,
            // so the area test would refuse this one anyway.
            if (plainCandidateSearch)
                grid.removeCovering(k->shape, kb);
            else
                cells.remove(nodeByShape.value(k->shape)->index);
        }
    }

    // Starts from the nodes without a parent and reaches the others through children. The bits of
    // a root are cleared here because markSubtree only writes to children.
    for (PathTreeNode *node : std::as_const(nodes)) {
        if (node->parent)
            continue;
        if (markShapes && node->path)
            node->path->pathFlags = uint8_t(node->path->pathFlags
                                            & ~(PathShape::OddDepthFlag | PathShape::InnerFlag));
        markSubtree(node, markShapes);
    }
    if (logTiming)
        qDebug() << "PathTree build:" << int(timer.elapsed());
}

void PathTree::copyFrom(const PathTree &other)
{
    // Copying onto itself would delete the source in clear.
    if (&other == this)
        return;
    clear();
    logTiming = other.logTiming;
    markShapes = other.markShapes;
    includeOpen = other.includeOpen;
    fastContainment = other.fastContainment;
    // Maps each old node to its copy. A parent can stand later in the list than its child, so
    // links are redirected only after all copies exist. The shapes and paths themselves are
    // shared, not duplicated.
    QHash<const PathTreeNode *, PathTreeNode *> copyOf;
    copyOf.reserve(other.nodes.size());
    nodes.reserve(other.nodes.size());
    for (const PathTreeNode *n : other.nodes) {
        auto *c = new PathTreeNode(*n);
        copyOf.insert(n, c);
        nodes.append(c);
    }
    for (PathTreeNode *c : std::as_const(nodes)) {
        // A link that is null or leads outside the other tree's list becomes null; such children
        // are then dropped.
        c->parent = copyOf.value(c->parent);
        for (PathTreeNode *&child : c->children)
            child = copyOf.value(child);
        c->children.removeAll(nullptr);
        if (c->shape)
            nodeByShape.insert(c->shape, c);
    }
}

// Deletes the node and hands its children to its parent, or makes them roots. Depths and path bits
// are not recomputed. The node's index is read before it is known to be in the list, so the
// pointer must be valid.
bool PathTree::removeNode(PathTreeNode *node)
{
    // Nodes stay in input order, so the position is found by index; a list
    // someone reordered still gets the linear search.
    auto it = std::lower_bound(nodes.begin(), nodes.end(), node,
                               [](const PathTreeNode *a, const PathTreeNode *b) { return a->index < b->index; });
    // The binary search can stop at another node, so the pointer itself is compared before its
    // position is used.
    qsizetype at = (it != nodes.end() && *it == node) ? qsizetype(it - nodes.begin()) : nodes.indexOf(node);
    if (at < 0)
        return false;
    if (node->parent)
        node->parent->children.removeAll(node);
    for (PathTreeNode *child : std::as_const(node->children)) {
        child->parent = node->parent;
        if (node->parent)
            node->parent->children.append(child);
    }
    nodes.removeAt(at);
    if (node->shape)
        nodeByShape.remove(node->shape);
    delete node;
    return true;
}

// Unlinks the nodes one by one but filters the list in a single pass. Order does not matter: if A
// holds B and B holds C, removing A and B either way round leaves C a root.
void PathTree::removeShapes(const QList<Shape *> &shapes)
{
    QSet<PathTreeNode *> gone;
    for (Shape *shape : shapes) {
        PathTreeNode *node = nodeByShape.value(shape);
        // Shapes without a node and repeats in the list are passed over.
        if (!node || gone.contains(node))
            continue;
        if (node->parent)
            node->parent->children.removeAll(node);
        for (PathTreeNode *child : std::as_const(node->children)) {
            child->parent = node->parent;
            if (node->parent)
                node->parent->children.append(child);
        }
        nodeByShape.remove(shape);
        gone.insert(node);
    }
    if (gone.isEmpty())
        return;
    // The list lets go of the nodes before they are deleted.
    nodes.removeIf([&gone](PathTreeNode *n) { return gone.contains(n); });
    qDeleteAll(gone);
}

bool PathTree::removeShape(Shape *shape)
{
    if (PathTreeNode *node = nodeByShape.value(shape))
        return removeNode(node);
    // A null shape names the first position that takes no part.
    for (PathTreeNode *node : std::as_const(nodes))
        if (node->shape == shape)
            return removeNode(node);
    return false;
}

// Puts another shape on an existing node. Links, depth, area and the closed and line-only marks
// stay as build set them; only shape and path change. A null newShape is accepted and leaves the
// node without a path.
bool PathTree::replaceShape(Shape *oldShape, Shape *newShape)
{
    PathTreeNode *node = nodeByShape.value(oldShape);
    if (!node)
        return false;
    // Removing before inserting keeps the entry when both shapes are the same.
    nodeByShape.remove(oldShape);
    nodeByShape.insert(newShape, node);
    node->shape = newShape;
    node->path = newShape ? newShape->toPath() : nullptr;
    return true;
}
