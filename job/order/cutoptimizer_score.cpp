// The score step of the cut order optimiser: greedy placement of a section's
// paths under the order graph and the containment tree, with the choice of
// entry vertex and direction. The placement loop and the scorer live here;
// the search that finds the full scan's choice without scoring every
// candidate is in cutoptimizer_search.cpp.

#include "job/order/cutoptimizer_scorerun.h"

#include "app/core/progress.h"
#include "geometry/order/cutordergraph.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace scoreterms;

namespace {

// The cosine of about 26 degrees: a vertex where the path turns by more than that counts as a
// corner, and a gentler turn is charged one of the two penalties below.
constexpr float kCornerCosine = 0.9f;
constexpr float kStraightPenalty = 500.0f;
constexpr float kBendPenalty = 250.0f;
// Above kNoScore on purpose: a path in which no vertex improved on this start value ends with a
// score that cannot beat the scan's own starting best, so it is not chosen.
constexpr float kLocalStart = 1e26f;
constexpr float kBendWeightStart = 0.1f;
constexpr float kBendWeightMax = 200.0f;
// Compared with squared lengths, so the limit is a length of 0.1. Shorter vectors are treated as
// having no usable direction.
constexpr float kSmallSquared = 0.01f;
constexpr int kOptimalEntryBoundVertices = 10;

constexpr uint8_t kFillItemMark = PathShape::RasterOutlineFlag;
constexpr uint8_t kOffsetFillMark = PathShape::OffsetFillFlag;

float dot(const Point2 &a, const Point2 &b)
{
    return a.x * b.x + a.y * b.y;
}

float squared(const Point2 &a)
{
    return a.x * a.x + a.y * a.y;
}

Point2 normalised(const Point2 &v)
{
    return unitOf(v);
}

// Either of the two fill marks is enough. Fill paths are exempt from the inner-first rule and from
// the backlash and corner handling in evaluate().
bool isFillPath(const PathShape *p)
{
    return (p->pathFlags & (kFillItemMark | kOffsetFillMark)) != 0;
}

// Compares bits, not values, so a unit vector is reused only where recomputing it would start from
// exactly the same input. 0 and -0 count as different here.
bool sameBits(const Point2 &a, const Point2 &b)
{
    return std::memcmp(&a, &b, sizeof(Point2)) == 0;
}

// The inner max keeps the upper limit from falling below the lower one: std::clamp is undefined
// for such a pair, which a negative width or height would give.
Point2 nearestInRect(const Rect2 &r, const Point2 &p)
{
    return {std::clamp(p.x, r.x, std::max(r.x, r.x + r.width)),
            std::clamp(p.y, r.y, std::max(r.y, r.y + r.height))};
}

} // namespace

// True for a corner, in which case penalty is left untouched; the caller must have set it.
// Otherwise penalty depends on whether the direction keeps both its axis signs. Going from (0.98,
// 0.2) to (0.98, -0.2) gives a dot product of about 0.92, so no corner, and the y sign flips, so
// 250; dead straight on gives 500.
bool CutOptimizer::ScoreRun::cornerAt(const Point2 &prev, const Point2 &v, const Point2 &next, float &penalty)
{
    const Point2 a = normalised(v - prev);
    const Point2 b = normalised(next - v);
    if (dot(a, b) < kCornerCosine)
        return true;
    penalty = signOf(b.x) == signOf(a.x) && signOf(b.y) == signOf(a.y) ? kStraightPenalty : kBendPenalty;
    return false;
}

CutOptimizer::ScoreRun::ScoreRun(CutOptimizer &o, int first, int last)
    : m_o(o), m_first(first), m_last(last), m_plain(o.forcePlainScan), m_bendWeight(kBendWeightStart)
{
}

// The tree is brought up to date here, also after a cancelled run, because placement may only have
// noted what has to go. The plain scan fills m_treeRemovals with isolated nodes; the counted mode
// fills m_placedInTree with everything it placed and leaves the tree's links alone until now.
CutOptimizer::ScoreRun::~ScoreRun()
{
    if (!m_o.pathTree)
        return;
    if (!m_treeRemovals.isEmpty())
        m_o.pathTree->removeShapes(m_treeRemovals);
    if (m_placedInTree.isEmpty())
        return;
    // A section placed whole leaves its tree empty.
    if (std::all_of(m_treeGone.begin(), m_treeGone.end(), [](char gone) { return gone != 0; }))
        m_o.pathTree->clear();
    else
        m_o.pathTree->removeShapes(m_placedInTree);
}

// Both directions are measured from the vertex itself, not per primitive, so a row of tiny moves
// adds up until it is long enough on both axes. If it never is, the signs come from the last
// difference tried.
void CutOptimizer::pathEntryExitSigns(const PathShape *path, int k, Point2 &out, Point2 &in)
{
    // An empty path or an index out of range returns these defaults rather than whatever the
    // caller passed in.
    out = Point2();
    in = Point2();
    const int n = int(path->prims.size());
    if (n == 0 || k < 0 || k >= n)
        return;
    const Point2 p = path->vertexPoint(path->prims.at(k).start);
    Point2 d;
    // Goes round the whole path once, wrapping at the end: with n = 4 and k = 2 it looks at the
    // ends of primitives 2, 3, 0 and 1.
    for (int step = 0, j = k; step < n; ++step, j = (j + 1) % n) {
        d = path->vertexPoint(path->prims.at(j).end) - p;
        if (std::fabs(d.x) >= kBacklashNearAxis && std::fabs(d.y) >= kBacklashNearAxis)
            break;
    }
    out = Point2(signOf(d.x), signOf(d.y));
    // The same walk backwards, from the primitive before k. Adding n before the remainder keeps
    // the index from going negative at k = 0.
    for (int step = 0, j = (k - 1 + n) % n; step < n; ++step, j = (j - 1 + n) % n) {
        d = p - path->vertexPoint(path->prims.at(j).start);
        if (std::fabs(d.x) >= kBacklashNearAxis && std::fabs(d.y) >= kBacklashNearAxis)
            break;
    }
    in = Point2(signOf(d.x), signOf(d.y));
}

// Gives the same signs as pathEntryExitSigns for each primitive, but sees first whether any walk
// could stop early. In a path too narrow on one axis none can, so each would run the full circle
// and the total cost would be quadratic; the result of the full circle is then written down
// directly.
void CutOptimizer::ScoreRun::entryExitSignsOfAll(const PathShape *path,
                                                  std::vector<std::pair<Point2, Point2>> &signs)
{
    const int n = int(path->prims.size());
    signs.assign(size_t(n), {});
    if (n == 0)
        return;
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Prim &p : path->prims)
        for (const int v : {p.start, p.end}) {
            const Point2 q = path->vertexPoint(v);
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
    // Each difference of two vertices is at most the box's side, rounding
    // included; not-a-number sides take the long way.
    if (!(x1 - x0 >= kBacklashNearAxis) || !(y1 - y0 >= kBacklashNearAxis)) {
        // A box side that is not a number fails the size test above without telling anything about
        // the path's extent, so the shortcut may not be used.
        if (std::isnan(x1 - x0) || std::isnan(y1 - y0)) {
            for (int k = 0; k < n; ++k)
                pathEntryExitSigns(path, k, signs[size_t(k)].first, signs[size_t(k)].second);
            return;
        }
        // The walk out ends at the end of the primitive before, the walk in
        // back at the start itself.
        for (int k = 0; k < n; ++k) {
            const Point2 d = path->vertexPoint(path->prims.at((k - 1 + n) % n).end)
                             - path->vertexPoint(path->prims.at(k).start);
            signs[size_t(k)] = {Point2(signOf(d.x), signOf(d.y)), Point2()};
        }
        return;
    }
    for (int k = 0; k < n; ++k)
        pathEntryExitSigns(path, k, signs[size_t(k)].first, signs[size_t(k)].second);
}

void CutOptimizer::orderByScore(int first, int last)
{
    ScoreRun(*this, first, last).run();
}

// ---- ready marks ----

bool CutOptimizer::ScoreRun::isReady(const void *key) const
{
    const auto it = m_posOf.constFind(key);
    if (it != m_posOf.constEnd())
        return m_ready[size_t(it.value())] != 0;
    return m_readyOutside.contains(key);
}

// Safe to call again for the same key: each branch returns before counting if the key is known. A
// second count would leave m_readyInner above zero for good and block the enclosing path.
void CutOptimizer::ScoreRun::markReady(const void *key)
{
    const auto it = m_posOf.constFind(key);
    if (it == m_posOf.constEnd()) {
        if (m_readyOutside.contains(key))
            return;
        m_readyOutside.insert(key);
        if (m_countInner) {
            // A path of another section may sit inside one of ours.
            auto *shape = static_cast<Shape *>(const_cast<void *>(key));
            if (const PathTreeNode *node = m_o.pathTree->nodeByShape.value(shape))
                countReadyInner(m_treeIndex.value(node, -1));
        }
        return;
    }
    // The alive test keeps a path that has already been placed from coming back as a candidate.
    const int pos = it.value();
    if (m_ready[size_t(pos)] || !m_alive[size_t(pos)])
        return;
    m_ready[size_t(pos)] = 1;
    if (m_countInner)
        countReadyInner(m_treeOfPos[size_t(pos)]);
    // Without flags only list order matters, so a heap with the smallest position at its front
    // serves instead of the search. The plain scan needs neither, as it reads m_ready directly.
    if (m_o.flags == 0) {
        m_readyHeap.push_back(pos);
        std::push_heap(m_readyHeap.begin(), m_readyHeap.end(), std::greater<int>());
    } else if (m_search) {
        setActive(pos, true);
    }
}

// ---- inner paths waiting under a candidate ----

void CutOptimizer::ScoreRun::setUpInnerCounts()
{
    // Numbers the tree's nodes and copies their parent links into arrays, so that placing a path
    // changes only the arrays. It has to run before the first markReady(), which counts only once
    // m_countInner is set; a path marked earlier would be missing from its parent's count.
    const PathTree &tree = *m_o.pathTree;
    const int n = int(tree.nodes.size());
    m_treeIndex.reserve(n);
    for (int i = 0; i < n; ++i)
        m_treeIndex.insert(tree.nodes.at(i), i);
    m_treeUp.assign(size_t(n), -1);
    for (int i = 0; i < n; ++i)
        m_treeUp[size_t(i)] = m_treeIndex.value(tree.nodes.at(i)->parent, -1);
    m_treeGone.assign(size_t(n), 0);
    m_readyInner.assign(size_t(n), 0);
    // Stays -1 for a candidate that has no node in the tree; the counting functions treat that as
    // nothing to do.
    m_treeOfPos.assign(m_cands.size(), -1);
    for (size_t pos = 0; pos < m_cands.size(); ++pos)
        if (m_node[pos])
            m_treeOfPos[pos] = m_treeIndex.value(m_node[pos], -1);
    m_countInner = true;
}

// The nearest ancestor not yet placed, or -1. With links 5 to 3 to 2 to 1 and nodes 3 and 2
// placed, the answer for 5 is 1, and afterwards 5, 3 and 2 all point straight at 1. Shortening the
// links is sound because a placed node does not come back during the run.
int CutOptimizer::ScoreRun::remainingParent(int treeNode)
{
    int up = m_treeUp[size_t(treeNode)];
    while (up >= 0 && m_treeGone[size_t(up)])
        up = m_treeUp[size_t(up)];
    // Placed nodes are passed over once: later walks go straight on.
    for (int at = m_treeUp[size_t(treeNode)]; at >= 0 && at != up;) {
        const int next = m_treeUp[size_t(at)];
        m_treeUp[size_t(at)] = up;
        at = next;
    }
    m_treeUp[size_t(treeNode)] = up;
    return up;
}

// Credits only the nearest remaining parent, not all ancestors, which matches the walk over direct
// children that holdsReadyInner() makes without counts.
void CutOptimizer::ScoreRun::countReadyInner(int treeNode)
{
    if (treeNode < 0)
        return;
    const int up = remainingParent(treeNode);
    if (up >= 0)
        ++m_readyInner[size_t(up)];
}

void CutOptimizer::ScoreRun::takeOutOfTree(int pos)
{
    // As the tree does when a node goes: its children move up to its
    // parent, and with them their ready counts.
    const int t = m_treeOfPos[size_t(pos)];
    // Noted even when the path has no node number, since the destructor removes by shape.
    m_placedInTree.append(m_cands[size_t(pos)]);
    if (t < 0)
        return;
    const int up = remainingParent(t);
    // The minus one takes back the placed path's own entry in its parent's count. A parent at 1
    // because of this path, which itself holds 2 ready children, ends at 1 + 2 - 1 = 2. A fill can
    // be placed with such children still waiting.
    if (up >= 0)
        m_readyInner[size_t(up)] += m_readyInner[size_t(t)] - 1;
    m_treeGone[size_t(t)] = 1;
}

// Decides whether a path must wait under InnerToOuter. The counts answer at once; without them the
// node's children are walked, which relies on placed paths having been taken out of the tree or
// having lost their ready mark.
bool CutOptimizer::ScoreRun::holdsReadyInner(int pos, const PathTreeNode *node) const
{
    if (m_countInner) {
        const int t = m_treeOfPos[size_t(pos)];
        return t >= 0 && m_readyInner[size_t(t)] > 0;
    }
    for (const PathTreeNode *child : node->children)
        if (child->shape && isReady(child->shape))
            return true;
    return false;
}

// ---- the scorer ----

const CutOptimizer::ScoreRun::VertexFacts *CutOptimizer::ScoreRun::vertexFacts(int pos)
{
    // A null result tells evaluate() to read the path itself, so the plain scan stays independent
    // of what is worked out here.
    if (m_plain)
        return nullptr;
    // Built on first use and kept as one block per path in a shared list; m_factsAt holds the
    // block's first index, or -1 while there is none. Call it only for a path with primitives, as
    // the last one is read below.
    if (m_factsAt[size_t(pos)] >= 0)
        return &m_facts[size_t(m_factsAt[size_t(pos)])];
    const auto *c = static_cast<const PathShape *>(m_cands[size_t(pos)]);
    const int n = int(c->prims.size());
    // Reserves room for the primitives of all path candidates at once. Each path adds its block
    // once, so the list does not grow beyond this and pointers into it stay good.
    if (m_facts.capacity() == 0) {
        size_t total = 0;
        for (const Shape *s : m_cands)
            if (s->type() == ShapeType::Path)
                total += size_t(static_cast<const PathShape *>(s)->prims.size());
        m_facts.reserve(total);
    }
    m_factsAt[size_t(pos)] = int(m_facts.size());
    entryExitSignsOfAll(c, m_signScratch);
    // cornerAt's two unit directions, each worked out once: the way out of
    // a vertex is the way into the next where the primitive ends there.
    Point2 prev = c->vertexPoint(c->prims.at(n - 1).start);
    Point2 lastNext, lastOut;
    for (int j = 0; j < n; ++j) {
        VertexFacts f;
        f.v = c->vertexPoint(c->prims.at(j).start);
        const Point2 next = c->vertexPoint(c->prims.at(j).end);
        // At j = 0 there is no earlier result to reuse, and where a primitive does not start
        // exactly at the end of the one before, the way in is worked out afresh from prev.
        const Point2 in = j > 0 && sameBits(lastNext, f.v) ? lastOut : normalised(f.v - prev);
        const Point2 along = next - f.v;
        const Point2 out = normalised(along);
        f.corner = dot(in, out) < kCornerCosine;
        f.setPenalty(f.corner ? 0.0f
                     : signOf(out.x) == signOf(in.x) && signOf(out.y) == signOf(in.y) ? kStraightPenalty
                                                                                      : kBendPenalty);
        // Noted from the raw length, because alongUnit no longer tells whether the primitive was
        // long enough for its direction to count.
        f.alongLong = squared(along) > kSmallSquared;
        f.alongUnit = out;
        f.setSigns(m_signScratch[size_t(j)].first, m_signScratch[size_t(j)].second);
        m_facts.push_back(f);
        prev = f.v;
        lastNext = next;
        lastOut = out;
    }
    return &m_facts[size_t(m_factsAt[size_t(pos)])];
}

// Packs four signs into one byte, two bits each, storing sign + 1. Exit (1, -1) with entry (-1, 1)
// gives 2 + 0 + 0 + 128 = 130. exitSigns() and entrySigns() have to unpack in the same order.
void CutOptimizer::ScoreRun::VertexFacts::setSigns(const Point2 &exit, const Point2 &entry)
{
    auto code = [](float sign, int shift) {
        return uint8_t(uint8_t(int(signOf(sign)) + 1) << shift);
    };
    signs = uint8_t(code(exit.x, 0) | code(exit.y, 2) | code(entry.x, 4) | code(entry.y, 6));
}

void CutOptimizer::ScoreRun::VertexFacts::setPenalty(float p)
{
    // Stores the penalty as a count of 250s: 0, 250 and 500 become 0, 1 and 2. A penalty constant
    // that is not a multiple of 250 would be cut down here and the search would no longer agree
    // with the plain scan.
    penaltySteps = uint8_t(p / 250.0f);
}

// Takes the signs from the cheapest source at hand: the facts if they were already built, else a
// single remembered result per path. It does not build the facts itself, since that would work out
// every vertex for the sake of one.
void CutOptimizer::ScoreRun::entrySignsAt(int pos, int k, Point2 &exitSigns, Point2 &entrySigns)
{
    const auto *c = static_cast<const PathShape *>(m_cands[size_t(pos)]);
    if (m_plain) {
        pathEntryExitSigns(c, k, exitSigns, entrySigns);
        return;
    }
    if (m_factsAt[size_t(pos)] >= 0) {
        const VertexFacts &at = m_facts[size_t(m_factsAt[size_t(pos)] + k)];
        exitSigns = at.exitSigns();
        entrySigns = at.entrySigns();
        return;
    }
    // Every call for one path asks for the same primitive.
    SignsAt &s = m_signs[size_t(pos)];
    if (s.k != k) {
        s.k = k;
        pathEntryExitSigns(c, k, s.exitSigns, s.entrySigns);
    }
    exitSigns = s.exitSigns;
    entrySigns = s.entrySigns;
}

// Notes what evaluate() would otherwise read from each path on every call. The entry logic has to
// match the plain branch there line for line, or the two scans choose differently. The notes hold
// during the run because place() alters only the path it retires.
void CutOptimizer::ScoreRun::setUpCandidates()
{
    m_candidate.assign(m_cands.size(), Candidate());
    for (size_t pos = 0; pos < m_cands.size(); ++pos) {
        Candidate &cd = m_candidate[pos];
        Shape *shape = m_cands[pos];
        cd.path = shape->type() == ShapeType::Path;
        if (!cd.path)
            continue;
        auto *c = static_cast<PathShape *>(shape);
        const PathTreeNode *node = m_node[pos];
        cd.fill = isFillPath(c);
        cd.n = int(c->prims.size());
        // An empty path keeps n = 0, which evaluate() answers before it touches any other field;
        // reading its first primitive below would be out of range.
        if (cd.n == 0)
            continue;
        cd.bounds = c->bounds();
        cd.manyVerts = c->verts.size() > kOptimalEntryBoundVertices;
        cd.s = c->startVertex;
        cd.entry = c->vertexPoint(c->prims.at(0).start);
        cd.lastEnd = c->vertexPoint(c->prims.at(cd.n - 1).end);
        const int32_t s = cd.s;
        if (s != -1 && s >= 0 && s < c->verts.size()) {
            for (int j = 0; j < cd.n; ++j) {
                // The first primitive that starts at the fixed vertex wins. If none does, the
                // entry stays at the first primitive, running forwards.
                if (c->prims.at(j).start == s) {
                    cd.entry = c->vertexPoint(s);
                    cd.k = j;
                    cd.reversed = c->direction != 0;
                    break;
                }
            }
            // An open path fixed to its far end is entered there by reversing it whole, so k goes
            // back to 0 and no rotation takes place.
            if (node && !node->closed && s == c->prims.at(cd.n - 1).end) {
                cd.entry = c->vertexPoint(s);
                cd.k = 0;
                cd.reversed = true;
            }
        }
        // Needs a tree node: without a containment tree no path counts as closed, which also rules
        // out the free choice of entry vertex and the backlash terms.
        cd.closed = node && node->closed && c->isClosed();
    }
}

// Scores one candidate for the current position and travel direction and fills in where to enter
// it. False means that it may not go now, or that it cannot beat best. With best at infinity the
// early exits on distance stay quiet, so the result does not depend on what was scored before.
bool CutOptimizer::ScoreRun::evaluate(int pos, float best, Choice &out)
{
    const CutOptimizer &o = m_o;
    const uint32_t f = o.flags;
    if (!m_ready[size_t(pos)])
        return false;
    // The search reads what it noted of the path at the start; the plain
    // scan reads the path itself.
    const Candidate *cd = m_plain ? nullptr : &m_candidate[size_t(pos)];
    Shape *shape = m_cands[size_t(pos)];
    if (cd ? !cd->path : shape->type() != ShapeType::Path)
        return false;
    auto *c = static_cast<PathShape *>(shape);
    const PathTreeNode *node = m_node[size_t(pos)];
    const bool fill = cd ? cd->fill : isFillPath(c);
    // An outer path waits while a path directly inside it is ready. Inner paths that are not ready
    // do not hold it back, as waiting for those could stall the run.
    if ((f & OptimizeFlags::InnerToOuter) && !fill && node && holdsReadyInner(pos, node))
        return false;
    out.pos = pos;
    out.k = 0;
    out.reversed = false;
    // Collects the highest limit that the early exits compare with best, so a caller that passed
    // infinity can still tell at which best the path would have been turned down.
    out.gate = -std::numeric_limits<float>::infinity();
    const qsizetype n = cd ? cd->n : c->prims.size();
    // Nothing to cut: it scores 0 wherever the head is, so it can be placed and whatever waits for
    // it in the graph is let go.
    if (n == 0) {
        out.score = 0.0f;
        return true;
    }
    const Point2 &P = o.position;
    const Point2 &T = o.travelDir;
    if (f & OptimizeFlags::ByDirection) {
        const Point2 q = nearestInRect(cd ? cd->bounds : c->bounds(), P);
        // Uses the point of the box nearest to the head. With the reference at (0, 0), device
        // direction (1, 0), grid size 25 and that point at (-100, 0), the gate is 100 - 37.5 =
        // 62.5, and the path is dropped if best is already below that.
        const float gate = dot(o.referencePoint - q, o.deviceDirection) - 1.5f * o.gridSize;
        if (gate > best)
            return false;
        if (gate > out.gate)
            out.gate = gate;
    }
    Point2 E;
    int k = 0;
    bool reversed = false;
    const int32_t s = cd ? cd->s : c->startVertex;
    if (cd) {
        E = cd->entry;
        k = cd->k;
        reversed = cd->reversed;
    } else {
        E = c->vertexPoint(c->prims.at(0).start);
        if (s != -1 && s >= 0 && s < c->verts.size()) {
            for (qsizetype j = 0; j < n; ++j) {
                if (c->prims.at(j).start == s) {
                    E = c->vertexPoint(s);
                    k = int(j);
                    reversed = c->direction != 0;
                    break;
                }
            }
            if (node && !node->closed && s == c->prims.at(n - 1).end) {
                E = c->vertexPoint(s);
                k = 0;
                reversed = true;
            }
        }
    }
    // Without flags any eligible path is as good as another, so only the entry matters and the
    // caller takes the first it meets.
    if (f == 0) {
        out.k = k;
        out.reversed = reversed;
        out.score = 0.0f;
        return true;
    }
    const bool closed = cd ? cd->closed : node && node->closed && c->isClosed();
    const bool backlash = (f & OptimizeFlags::HideBacklash) && !fill && closed;
    float score = 0.0f;
    if (f & OptimizeFlags::ReduceTravel)
        score = travelTo(o, E);
    // Without a fixed start the entry's own scoring below replaces this
    // penalty; the search does not work it out.
    const bool replaced = cd && (f & OptimizeFlags::ReduceTravel) && s == -1;
    if (backlash && !replaced) {
        Point2 exitSigns, entrySigns;
        entrySignsAt(pos, k, exitSigns, entrySigns);
        const float sx = signOf(E.x - P.x), sy = signOf(E.y - P.y);
        // Cut backwards, a path reaches this vertex against the direction in which it would
        // otherwise leave it; hence the exit signs, negated.
        score += reversed ? backlashPenalty(sx, sy, -exitSigns) : backlashPenalty(sx, sy, entrySigns);
    }
    // A start vertex of -1 leaves the entry free. Any other value keeps the entry found above.
    if ((f & OptimizeFlags::ReduceTravel) && s == -1) {
        // Fills, open paths and runs without OptimalEntryPoint weigh only the two ends of the
        // path; the rest try every vertex.
        const bool simple = !(f & OptimizeFlags::OptimalEntryPoint) || fill || !closed;
        if (simple) {
            score = travelTo(o, E);
            Point2 exitSigns, entrySigns;
            if (backlash) {
                entrySignsAt(pos, k, exitSigns, entrySigns);
                score += backlashPenalty(signOf(E.x - P.x), signOf(E.y - P.y), entrySigns);
            }
            if ((f & (OptimizeFlags::AllowReverse | OptimizeFlags::HideBacklash)) && !fill) {
                E = cd ? cd->lastEnd : c->vertexPoint(c->prims.at(n - 1).end);
                float scoreR = travelTo(o, E);
                if (backlash)
                    scoreR += backlashPenalty(signOf(E.x - P.x), signOf(E.y - P.y), -exitSigns);
                // On a tie the path keeps its forward direction.
                if (scoreR < score) {
                    score = scoreR;
                    k = 0;
                    reversed = true;
                }
            }
        } else {
            // Small paths skip this box test and go straight to the walk, which is short for them
            // anyway.
            if (cd ? cd->manyVerts : c->verts.size() > kOptimalEntryBoundVertices) {
                const Point2 q = nearestInRect(cd ? cd->bounds : c->bounds(), P);
                float bound = lengthOf(q.x - P.x, q.y - P.y);
                if (f & OptimizeFlags::ByDirection)
                    bound += o.directionTerm(q);
                if (best < bound)
                    return false;
                if (bound > out.gate)
                    out.gate = bound;
            }
            const VertexFacts *facts = vertexFacts(pos);
            // With the facts at hand a vertex is passed over once its travel
            // and corner penalty lie so far above the best entry so far that
            // no bend bonus brings it back: nothing it would go on to change
            // can then count. The plain walk takes every vertex.
            const double reach = !facts                                    ? -1.0
                                 : (f & OptimizeFlags::ReduceDirChanges) ? bonusReach()
                                                                          : 0.0;
            float local = kLocalStart;
            bool cornerSeen = false;
            Point2 prev = facts ? Point2() : c->vertexPoint(c->prims.at(n - 1).start);
            for (qsizetype j = 0; j < n; ++j) {
                const Point2 v = facts ? facts[j].v : c->vertexPoint(c->prims.at(j).start);
                const Point2 nx = facts ? Point2() : c->vertexPoint(c->prims.at(j).end);
                float d = travelTo(o, v);
                // The reach is not negative, so a vertex passed over here has d at or above local.
                // The corner test below would have ignored it as well, and cornerSeen comes out as
                // in the plain walk.
                if (reach >= 0.0 && double(d) - reach >= double(local)) {
                    prev = v;
                    continue;
                }
                bool reverseHere = false;
                if ((f & OptimizeFlags::ChooseCorners) && d < local) {
                    float penalty = 0.0f;
                    const bool corner = facts ? facts[j].corner : cornerAt(prev, v, nx, penalty);
                    if (facts)
                        penalty = facts[j].penalty();
                    if (corner)
                        cornerSeen = true;
                    else
                        d += penalty;
                    // Tests again now that the penalty is in: with local 300, reach 50 and d = 100
                    // + 500, 550 is still above 300 and the rest of the vertex's work is saved.
                    if (reach >= 0.0 && double(d) - reach >= double(local)) {
                        prev = v;
                        continue;
                    }
                }
                if (reach >= 0.0 && (f & OptimizeFlags::HideBacklash)) {
                    // Still to come: the bend bonus, at most reach off, and
                    // the backlash penalty, at least its lesser direction. A
                    // vertex they leave at or above the best changes nothing
                    // either; the margin covers the float sums.
                    const float sx = signOf(v.x - P.x), sy = signOf(v.y - P.y);
                    const float nearAxis = std::fabs(v.x - P.x) < kBacklashNearAxis
                                                   || std::fabs(v.y - P.y) < kBacklashNearAxis
                                               ? kBacklashNearPenalty
                                               : 0.0f;
                    const float least = std::min(backlashPenalty(sx, sy, facts[j].entrySigns()),
                                                 backlashPenalty(sx, sy, -facts[j].exitSigns()));
                    const double lowest = double(d) - reach + double(nearAxis) + double(least);
                    const double margin =
                        1e-5 * (std::fabs(double(d)) + reach + double(nearAxis) + double(least) + 1.0);
                    if (lowest - margin >= double(local)) {
                        prev = v;
                        continue;
                    }
                }
                // Rewards going straight on, both into the vertex and out of it. With a weight of
                // 40, a move in line with the last one and a first primitive in line with that
                // move give -40 - 40 = -80; doubling back at both gives +80.
                if (f & OptimizeFlags::ReduceDirChanges) {
                    Point2 t = v - P;
                    float bonus = 0.0f;
                    if (squared(t) > kSmallSquared) {
                        t = normalised(t);
                        if (squared(T) > kSmallSquared)
                            bonus = -dot(T, t) * m_bendWeight;
                    } else {
                        // The head is already at this vertex, so there is no approach to measure
                        // and the last travel direction takes its place.
                        t = T;
                    }
                    const bool alongLong = facts ? facts[j].alongLong : squared(nx - v) > kSmallSquared;
                    if (squared(t) > kSmallSquared && alongLong)
                        bonus -= dot(t, facts ? facts[j].alongUnit : normalised(nx - v)) * m_bendWeight;
                    d += bonus;
                }
                if ((f & OptimizeFlags::HideBacklash) && d < local) {
                    const float sx = signOf(v.x - P.x), sy = signOf(v.y - P.y);
                    if (std::fabs(v.x - P.x) < kBacklashNearAxis || std::fabs(v.y - P.y) < kBacklashNearAxis)
                        d += kBacklashNearPenalty;
                    Point2 exitSigns, entrySigns;
                    if (facts) {
                        exitSigns = facts[j].exitSigns();
                        entrySigns = facts[j].entrySigns();
                    } else {
                        pathEntryExitSigns(c, int(j), exitSigns, entrySigns);
                    }
                    // Both directions are priced and the lesser kept, forwards on a tie. This is
                    // the one place in the walk that can ask for a reversal.
                    const float dF = d + backlashPenalty(sx, sy, entrySigns);
                    const float dR = d + backlashPenalty(sx, sy, -exitSigns);
                    if (dR < dF) {
                        d = dR;
                        reverseHere = true;
                    } else {
                        d = dF;
                    }
                }
                // Strictly less, so among equal vertices the earliest is kept. The direction is
                // overwritten along with it, so a reversal chosen for an earlier vertex does not
                // carry over.
                if (d < local) {
                    local = d;
                    E = v;
                    k = int(j);
                    reversed = reverseHere;
                }
                prev = v;
            }
            // Taken off after the walk, so it changes how the path compares with other paths but
            // not which of its vertices is the entry.
            if (!cornerSeen && (f & OptimizeFlags::ChooseCorners))
                local -= kNoCornerBonus;
            score = local;
        }
    }
    if ((f & OptimizeFlags::ReduceDirChanges) && !(f & OptimizeFlags::HideBacklash) && !fill && closed) {
        Point2 t = E - P;
        float bonus = 0.0f;
        if (squared(t) > kSmallSquared) {
            t = normalised(t);
            if (squared(T) > kSmallSquared)
                bonus = -dot(T, t) * m_bendWeight;
        } else {
            t = T;
        }
        float bonusF = bonus;
        if (squared(t) > kSmallSquared) {
            const Point2 e = c->vertexPoint(c->prims.at(k).end) - E;
            if (squared(e) > kSmallSquared)
                bonusF = bonus - dot(t, normalised(e)) * m_bendWeight;
            // With a fixed start the vertex cannot move but the direction can: this compares
            // leaving along primitive k with leaving along the one before it, which is n - 1 when
            // k is 0.
            if ((f & OptimizeFlags::AllowReverse) && s != -1) {
                const Point2 e2 = c->vertexPoint(c->prims.at((k - 1 + n) % n).start) - E;
                if (squared(e2) > kSmallSquared) {
                    const float bonusR = bonus - dot(t, normalised(e2)) * m_bendWeight;
                    if (bonusR < bonusF) {
                        reversed = true;
                        bonusF = bonusR;
                    }
                }
            }
        }
        score += bonusF;
    }
    // Added last because it depends on the entry point that was finally settled on.
    if (f & OptimizeFlags::ByDirection)
        score += o.directionTerm(E);
    out.k = k;
    out.reversed = reversed;
    out.score = score;
    return true;
}

// The most the bend bonus can take off a vertex's score. At the greatest weight, 200, with a unit
// travel direction, it comes to about 400.04. Too small a value would let the walk skip a vertex
// that should have won.
double CutOptimizer::ScoreRun::bonusReach() const
{
    // |bonus| <= (|T . t| + |t . u|) x |bendWeight| with t and u of unit
    // length, T of length 1 or 0; the margin covers the float rounding.
    const double along = std::max(1.0, std::sqrt(double(squared(m_o.travelDir))));
    return 2.0 * along * std::fabs(double(m_bendWeight)) * (1.0 + 1e-4) + 1e-6;
}

// Keeps one result per path for as long as m_stamp stands still, refusals included. The score
// reads the position, the travel direction, the bend weight and the ready marks, so the stamp has
// to move on whenever one of them changes.
bool CutOptimizer::ScoreRun::evaluateOnce(int pos, Choice &out)
{
    if (m_memoStamp[size_t(pos)] == m_stamp) {
        out = m_memo[size_t(pos)];
        return m_memoEligible[size_t(pos)] != 0;
    }
    const bool eligible = evaluate(pos, std::numeric_limits<float>::infinity(), out);
    m_memoStamp[size_t(pos)] = m_stamp;
    m_memoEligible[size_t(pos)] = eligible ? 1 : 0;
    m_memo[size_t(pos)] = out;
    return eligible;
}

// The Part's scan of every candidate, kept as the reference the search is
// held to.
bool CutOptimizer::ScoreRun::plainScan(Choice &choice)
{
    // Each candidate is scored against the best so far, so the early exits in evaluate() grow
    // sharper along the list. On equal scores the earlier position stays.
    float best = kNoScore;
    bool have = false;
    for (int pos = 0; pos < int(m_cands.size()); ++pos) {
        if (!m_alive[size_t(pos)])
            continue;
        Choice c;
        if (!evaluate(pos, best, c))
            continue;
        if (m_o.flags == 0) {
            choice = c;
            return true;
        }
        if (c.score < best) {
            best = c.score;
            choice = c;
            have = true;
        }
    }
    return have;
}

// Without flags the earliest ready path in list order is taken.
bool CutOptimizer::ScoreRun::firstReady(Choice &choice)
{
    while (!m_readyHeap.empty()) {
        const int pos = m_readyHeap.front();
        // The chosen entry is left at the front; the next call finds it no longer alive and drops
        // it. Without flags evaluate() refuses a ready item only if it is not a path, which does
        // not change, so dropping that one for good loses nothing.
        if (m_alive[size_t(pos)] && m_ready[size_t(pos)] && evaluate(pos, kNoScore, choice))
            return true;
        std::pop_heap(m_readyHeap.begin(), m_readyHeap.end(), std::greater<int>());
        m_readyHeap.pop_back();
    }
    return false;
}

// Carries out a choice: turns the path, moves the head to its end, takes it out of the tree and
// the ready marks, and hands on what the graph releases.
void CutOptimizer::ScoreRun::place(const Choice &choice)
{
    CutOptimizer &o = m_o;
    auto *p = static_cast<PathShape *>(m_cands[size_t(choice.pos)]);
    if (m_search)
        setActive(choice.pos, false);
    // Rotation comes before reversal because k counts primitives in the path's present order. On a
    // closed path the end after rotating is the entry vertex again, so reversing keeps the entry.
    if (choice.k > 0)
        p->rotateStartTo(choice.k);
    if (choice.reversed)
        p->reverse();
    if (o.pathTree) {
        const PathTreeNode *node = m_node[size_t(choice.pos)];
        if (node && node->path && (o.flags & OptimizeFlags::ReduceDirChanges)) {
            const Rect2 b = node->path->bounds();
            // The size of the path just placed sets how much bends weigh for the next choice: 30
            // by 80 gives 160, and anything over 100 on its longer side is held at 200.
            m_bendWeight = std::min(kBendWeightMax, 2.0f * std::max(b.width, b.height));
        }
        if (o.flags & OptimizeFlags::InnerToOuter) {
            if (m_countInner) {
                takeOutOfTree(choice.pos);
            } else if (node && !node->parent && node->children.isEmpty()) {
                // A node with neither parent nor children changes nobody's
                // links: its removal waits for one compaction at the end.
                m_treeRemovals.append(p);
            } else {
                o.pathTree->removeShape(p);
            }
        }
        // The tree may have dropped the node just now, so the pointer must not be used again.
        m_node[size_t(choice.pos)] = nullptr;
    }
    // Read after the rotation and reversal, so this is where the cut really ends. An empty path
    // leaves the head where it was.
    if (!p->prims.isEmpty()) {
        const Prim &lastPrim = p->prims.last();
        o.position = p->vertexPoint(lastPrim.end);
        o.travelDir = normalised(o.position - p->vertexPoint(lastPrim.start));
    }
    m_lastPlaced = choice.pos;
    m_alive[size_t(choice.pos)] = 0;
    // Both marks are cleared before the graph is told, so that isReady() no longer reports this
    // path to an enclosing one.
    m_ready[size_t(choice.pos)] = 0;

    if (!o.orderGraph)
        return;
    m_pending.clear();
    o.orderGraph->complete(p, m_pending);
    release();
}

void CutOptimizer::ScoreRun::release()
{
    // Layer passes place nothing: completing one at once hands on what
    // waited for it.
    CutOptimizer &o = m_o;
    // A stack rather than recursion: completing a pass may push more keys, passes among them, and
    // the loop goes on until nothing is left. Keys the graph does not know are dropped.
    while (!m_pending.empty()) {
        const void *key = m_pending.back();
        m_pending.pop_back();
        const CutOrderNode *node = o.orderGraph->find(key);
        if (node && node->kind == CutOrderGraph::LayerPassNode)
            o.orderGraph->complete(key, m_pending);
        else if (node)
            markReady(key);
    }
}

// Places one path per round and writes its sort key, until the section is used up, the user
// cancels or nothing is eligible. Ready marks come from the order graph alone, so without one no
// path can be placed.
void CutOptimizer::ScoreRun::run()
{
    QElapsedTimer timer;
    timer.start();
    CutOptimizer &o = m_o;
    const int count = m_last - m_first;
    m_cands.reserve(size_t(std::max(count, 0)));
    m_posOf.reserve(std::max(count, 0));
    for (int i = m_first; i < m_last; ++i) {
        m_posOf.insert(o.items.at(i), int(m_cands.size()));
        m_cands.push_back(o.items.at(i));
    }
    const size_t n = m_cands.size();
    m_alive.assign(n, 1);
    m_ready.assign(n, 0);
    m_node.assign(n, nullptr);
    if (o.pathTree && m_plain) {
        for (size_t pos = 0; pos < n; ++pos)
            m_node[pos] = o.pathTree->nodeByShape.value(m_cands[pos]);
    } else if (o.pathTree) {
        // Walking the nodes spares a map look-up per candidate.
        for (const PathTreeNode *node : std::as_const(o.pathTree->nodes)) {
            // The second look-up keeps both ways of filling m_node in agreement: if two nodes name
            // the same shape, only the one the map points to counts.
            const auto it = node->shape ? m_posOf.constFind(node->shape) : m_posOf.constEnd();
            if (it != m_posOf.constEnd() && o.pathTree->nodeByShape.value(node->shape) == node)
                m_node[size_t(it.value())] = node;
        }
    }
    if (!m_plain) {
        m_factsAt.assign(n, -1);
        m_signs.assign(n, SignsAt());
        m_memoStamp.assign(n, 0);
        m_memoEligible.assign(n, 0);
        m_memo.assign(n, Choice());
        // The tables, the inner counts and the search must all exist before the first ready mark
        // below, because markReady() writes to them.
        setUpCandidates();
        if (o.pathTree && (o.flags & OptimizeFlags::InnerToOuter))
            setUpInnerCounts();
        if (o.flags != 0)
            buildSearch();
    }
    // What is ready at the start goes into the search's covers at once.
    m_coverLater = m_search;
    if (o.orderGraph) {
        for (size_t pos = 0; pos < n; ++pos) {
            if (!o.orderGraph->ready.contains(m_cands[pos]))
                continue;
            const CutOrderNode *node = o.orderGraph->find(m_cands[pos]);
            if (node && node->kind == CutOrderGraph::ItemNode)
                markReady(m_cands[pos]);
        }
        // A pass left without items (its fills went to the raster stage) is
        // ready from the start; unless it is completed here, the passes
        // after it would never become ready.
        m_pending.clear();
        const QSet<const void *> readyAtStart = o.orderGraph->ready;
        for (const void *key : readyAtStart) {
            const CutOrderNode *node = o.orderGraph->find(key);
            if (node && node->kind == CutOrderGraph::LayerPassNode)
                m_pending.push_back(key);
        }
        release();
    }
    if (m_coverLater) {
        m_coverLater = false;
        coverAll();
    }

    int remaining = count;
    // Keys are positions in the whole list, not in the section: the range [10, 14) hands out 10 to
    // 13, so sorting by key keeps the section in its place.
    int32_t nextKey = m_first;
    qint64 lastUpdate = timer.elapsed();
    auto logTime = [&timer] { qDebug() << "Optimize by score:" << timer.elapsed() << "ms"; };
    while (true) {
        if (remaining <= 0) {
            logTime();
            return;
        }
        if (o.progress && timer.elapsed() - lastUpdate > kProgressIntervalMs) {
            // Counts the items before this section as done. With the section ending at 30, 5
            // remaining, 40 items and a span of 60, it shows 25 / 40 x 60 = 37.5, cut to 37.
            const float part = float(m_last - remaining) / float(o.items.size()) * float(o.progressSpan);
            o.progress->setValue(o.progressBase + int(part));
            // Paths placed so far keep their new keys; the others keep the keys they had.
            if (o.progress->wasCanceled())
                return;
            lastUpdate = timer.elapsed();
        }
        Choice choice;
        const bool found = m_plain ? plainScan(choice) : o.flags == 0 ? firstReady(choice) : fastSearch(choice);
        // Paths remain but none may go, for instance because they wait for each other. Nothing in
        // a further round would change that, so the loop has to end here.
        if (!found) {
            qDebug() << "Nothing removed - this is bad (broken dependency graph)";
            logTime();
            return;
        }
        place(choice);
        m_cands[size_t(choice.pos)]->sortKey = nextKey++;
        --remaining;
    }
}
