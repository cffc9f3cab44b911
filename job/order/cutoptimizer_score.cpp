// The score step of the cut order optimiser: greedy placement of a section's
// paths under the order graph and the containment tree, with the choice of
// entry vertex and direction. Where the score is travel alone, a grid over
// the ready paths' entry points finds the same choice as the full scan.

#include "job/order/cutoptimizer.h"

#include "app/core/progress.h"
#include "app/core/rect2.h"
#include "geometry/order/cutordergraph.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr float kBacklashPenalty = 1500.0f;
constexpr float kBacklashNearAxis = 2.0f;
constexpr float kBacklashNearPenalty = 50.0f;
constexpr float kCornerCosine = 0.9f;
constexpr float kStraightPenalty = 500.0f;
constexpr float kBendPenalty = 250.0f;
constexpr float kNoCornerBonus = 500.0f;
constexpr float kLocalStart = 1e26f;
constexpr float kBendWeightStart = 0.1f;
constexpr float kBendWeightMax = 200.0f;
constexpr float kSmallSquared = 0.01f;
constexpr int kOptimalEntryBoundVertices = 10;

constexpr uint8_t kFillItemMark = PathShape::RasterOutlineFlag;
constexpr uint8_t kOffsetFillMark = PathShape::OffsetFillFlag;

float signOf(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

float dot(const Point2 &a, const Point2 &b)
{
    return a.x * b.x + a.y * b.y;
}

float squared(const Point2 &a)
{
    return a.x * a.x + a.y * a.y;
}

Point2 normalised(Point2 v)
{
    v.normalize();
    return v;
}

bool isFillPath(const PathShape *p)
{
    return (p->pathFlags & (kFillItemMark | kOffsetFillMark)) != 0;
}

Point2 nearestInRect(const Rect2 &r, const Point2 &p)
{
    return {std::clamp(p.x, r.x, std::max(r.x, r.x + r.width)),
            std::clamp(p.y, r.y, std::max(r.y, r.y + r.height))};
}

// 1500 for each axis on which the approach signs differ from want.
float backlashPenalty(float sx, float sy, const Point2 &want)
{
    return (sx != want.x ? kBacklashPenalty : 0.0f) + (sy != want.y ? kBacklashPenalty : 0.0f);
}

// Flags under which the score is the weighted travel to the entry point
// alone, so that the nearest entry points decide.
constexpr uint32_t kTravelOnlyFlags = OptimizeFlags::InnerToOuter | OptimizeFlags::ReduceTravel
                                      | OptimizeFlags::AllowReverse;

} // namespace

// One call of the score step: the candidates of the run, the ready marks
// and, when the flags allow it, the entry-point grid.
class CutOptimizer::ScoreRun
{
public:
    ScoreRun(CutOptimizer &o, int first, int last) : m_o(o), m_first(first), m_last(last) {}
    ~ScoreRun()
    {
        if (m_o.pathTree && !m_treeRemovals.isEmpty())
            m_o.pathTree->removeShapes(m_treeRemovals);
    }
    void run();

private:
    struct Choice
    {
        int pos = -1;
        int k = 0;
        bool reversed = false;
        float score = kNoScore;
    };

    // The candidate's score for the current position; false when it is
    // skipped. best is the score so far, which only the plain scan's own
    // bounding-box bounds read.
    bool evaluate(int pos, float best, Choice &out);
    bool isReady(const void *key) const;
    void markReady(const void *key);
    bool plainScan(Choice &choice);
    bool gridSearch(Choice &choice);
    void place(const Choice &choice);
    void release();

    // ---- entry-point grid ----
    void buildGrid();
    void fileEntries(int pos);
    void unfileEntries(int pos);
    int column(float x) const;
    int row(float y) const;
    void tryCandidate(int pos, Choice &choice, bool &have);

    CutOptimizer &m_o;
    const int m_first;
    const int m_last;
    std::vector<Shape *> m_cands;
    std::vector<char> m_alive;
    std::vector<char> m_ready;
    // Tree nodes of the candidates, looked up once: only placed paths lose
    // theirs.
    std::vector<const PathTreeNode *> m_node;
    QHash<const void *, int> m_posOf;
    QSet<const void *> m_readyOutside;
    float m_bendWeight = kBendWeightStart;
    std::vector<const void *> m_pending;
    QList<Shape *> m_treeRemovals;

    bool m_useGrid = false;
    int m_columns = 0;
    int m_rows = 0;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    float m_cellW = 1.0f;
    float m_cellH = 1.0f;
    struct Cell
    {
        // Each entry point with its candidate: its distance is read here,
        // without touching the path, and it equals the score's own.
        struct Entry
        {
            int pos;
            Point2 point;
        };
        std::vector<Entry> entries;
        Rect2 extent;
        bool hasExtent = false;
    };
    std::vector<Cell> m_cells;
    std::vector<int> m_rowEntries;
    std::vector<int> m_noPrims; // ready candidates without primitives score 0
    std::vector<uint32_t> m_seen;
    uint32_t m_stamp = 0;
};

void CutOptimizer::pathEntryExitSigns(const PathShape *path, int k, Point2 &out, Point2 &in)
{
    out = Point2();
    in = Point2();
    const int n = int(path->prims.size());
    if (n == 0 || k < 0 || k >= n)
        return;
    const Point2 p = path->vertexPoint(path->prims.at(k).start);
    Point2 d;
    for (int step = 0, j = k; step < n; ++step, j = (j + 1) % n) {
        d = path->vertexPoint(path->prims.at(j).end) - p;
        if (std::fabs(d.x) >= kBacklashNearAxis && std::fabs(d.y) >= kBacklashNearAxis)
            break;
    }
    out = Point2(signOf(d.x), signOf(d.y));
    for (int step = 0, j = (k - 1 + n) % n; step < n; ++step, j = (j - 1 + n) % n) {
        d = p - path->vertexPoint(path->prims.at(j).start);
        if (std::fabs(d.x) >= kBacklashNearAxis && std::fabs(d.y) >= kBacklashNearAxis)
            break;
    }
    in = Point2(signOf(d.x), signOf(d.y));
}

void CutOptimizer::orderByScore(int first, int last)
{
    ScoreRun(*this, first, last).run();
}

bool CutOptimizer::ScoreRun::isReady(const void *key) const
{
    const auto it = m_posOf.constFind(key);
    if (it != m_posOf.constEnd())
        return m_ready[size_t(it.value())] != 0;
    return m_readyOutside.contains(key);
}

void CutOptimizer::ScoreRun::markReady(const void *key)
{
    const auto it = m_posOf.constFind(key);
    if (it == m_posOf.constEnd()) {
        m_readyOutside.insert(key);
        return;
    }
    const int pos = it.value();
    if (m_ready[size_t(pos)] || !m_alive[size_t(pos)])
        return;
    m_ready[size_t(pos)] = 1;
    if (m_useGrid)
        fileEntries(pos);
}

bool CutOptimizer::ScoreRun::evaluate(int pos, float best, Choice &out)
{
    const CutOptimizer &o = m_o;
    const uint32_t f = o.flags;
    Shape *shape = m_cands[size_t(pos)];
    if (!m_ready[size_t(pos)] || shape->type() != ShapeType::Path)
        return false;
    auto *c = static_cast<PathShape *>(shape);
    const PathTreeNode *node = m_node[size_t(pos)];
    const bool fill = isFillPath(c);
    if ((f & OptimizeFlags::InnerToOuter) && !fill && node) {
        for (const PathTreeNode *child : node->children)
            if (child->shape && isReady(child->shape))
                return false;
    }
    out.pos = pos;
    out.k = 0;
    out.reversed = false;
    const qsizetype n = c->prims.size();
    if (n == 0) {
        out.score = 0.0f;
        return true;
    }
    const Point2 &P = o.position;
    const Point2 &T = o.travelDir;
    if (f & OptimizeFlags::ByDirection) {
        const Point2 q = nearestInRect(c->bounds(), P);
        if (dot(o.referencePoint - q, o.deviceDirection) - 1.5f * o.gridSize > best)
            return false;
    }
    Point2 E = c->vertexPoint(c->prims.at(0).start);
    int k = 0;
    bool reversed = false;
    const int32_t s = c->startVertex;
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
    if (f == 0) {
        out.k = k;
        out.reversed = reversed;
        out.score = 0.0f;
        return true;
    }
    const bool closed = node && node->closed && c->isClosed();
    const bool backlash = (f & OptimizeFlags::HideBacklash) && !fill && closed;
    float score = 0.0f;
    if (f & OptimizeFlags::ReduceTravel)
        score = o.weightedDistance(E);
    if (backlash) {
        Point2 exitSigns, entrySigns;
        pathEntryExitSigns(c, k, exitSigns, entrySigns);
        const float sx = signOf(E.x - P.x), sy = signOf(E.y - P.y);
        score += reversed ? backlashPenalty(sx, sy, -exitSigns) : backlashPenalty(sx, sy, entrySigns);
    }
    if ((f & OptimizeFlags::ReduceTravel) && s == -1) {
        const bool simple = !(f & OptimizeFlags::OptimalEntryPoint) || fill || !closed;
        if (simple) {
            score = o.weightedDistance(E);
            Point2 exitSigns, entrySigns;
            if (backlash) {
                pathEntryExitSigns(c, k, exitSigns, entrySigns);
                score += backlashPenalty(signOf(E.x - P.x), signOf(E.y - P.y), entrySigns);
            }
            if ((f & (OptimizeFlags::AllowReverse | OptimizeFlags::HideBacklash)) && !fill) {
                E = c->vertexPoint(c->prims.at(n - 1).end);
                float scoreR = o.weightedDistance(E);
                if (backlash)
                    scoreR += backlashPenalty(signOf(E.x - P.x), signOf(E.y - P.y), -exitSigns);
                if (scoreR < score) {
                    score = scoreR;
                    k = 0;
                    reversed = true;
                }
            }
        } else {
            if (c->verts.size() > kOptimalEntryBoundVertices) {
                const Point2 q = nearestInRect(c->bounds(), P);
                float bound = (q - P).length();
                if (f & OptimizeFlags::ByDirection)
                    bound += o.directionTerm(q);
                if (best < bound)
                    return false;
            }
            float local = kLocalStart;
            bool cornerSeen = false;
            Point2 prev = c->vertexPoint(c->prims.at(n - 1).start);
            for (qsizetype j = 0; j < n; ++j) {
                const Point2 v = c->vertexPoint(c->prims.at(j).start);
                const Point2 nx = c->vertexPoint(c->prims.at(j).end);
                float d = o.weightedDistance(v);
                bool reverseHere = false;
                if ((f & OptimizeFlags::ChooseCorners) && d < local) {
                    const Point2 a = normalised(v - prev);
                    const Point2 b = normalised(nx - v);
                    if (dot(a, b) < kCornerCosine)
                        cornerSeen = true;
                    else if (signOf(b.x) == signOf(a.x) && signOf(b.y) == signOf(a.y))
                        d += kStraightPenalty;
                    else
                        d += kBendPenalty;
                }
                if (f & OptimizeFlags::ReduceDirChanges) {
                    Point2 t = v - P;
                    float bonus = 0.0f;
                    if (squared(t) > kSmallSquared) {
                        t = normalised(t);
                        if (squared(T) > kSmallSquared)
                            bonus = -dot(T, t) * m_bendWeight;
                    } else {
                        t = T;
                    }
                    const Point2 along = nx - v;
                    if (squared(t) > kSmallSquared && squared(along) > kSmallSquared)
                        bonus -= dot(t, normalised(along)) * m_bendWeight;
                    d += bonus;
                }
                if ((f & OptimizeFlags::HideBacklash) && d < local) {
                    const float sx = signOf(v.x - P.x), sy = signOf(v.y - P.y);
                    if (std::fabs(v.x - P.x) < kBacklashNearAxis || std::fabs(v.y - P.y) < kBacklashNearAxis)
                        d += kBacklashNearPenalty;
                    Point2 exitSigns, entrySigns;
                    pathEntryExitSigns(c, int(j), exitSigns, entrySigns);
                    const float dF = d + backlashPenalty(sx, sy, entrySigns);
                    const float dR = d + backlashPenalty(sx, sy, -exitSigns);
                    if (dR < dF) {
                        d = dR;
                        reverseHere = true;
                    } else {
                        d = dF;
                    }
                }
                if (d < local) {
                    local = d;
                    E = v;
                    k = int(j);
                    reversed = reverseHere;
                }
                prev = v;
            }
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
    if (f & OptimizeFlags::ByDirection)
        score += o.directionTerm(E);
    out.k = k;
    out.reversed = reversed;
    out.score = score;
    return true;
}

bool CutOptimizer::ScoreRun::plainScan(Choice &choice)
{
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

void CutOptimizer::ScoreRun::tryCandidate(int pos, Choice &choice, bool &have)
{
    if (m_seen[size_t(pos)] == m_stamp)
        return;
    m_seen[size_t(pos)] = m_stamp;
    Choice c;
    if (!m_alive[size_t(pos)] || !evaluate(pos, kNoScore, c))
        return;
    // The full scan keeps the first strictly smaller score in list order:
    // the least score, the earliest of equals, and nothing at kNoScore.
    const bool wins = have ? (c.score < choice.score || (c.score == choice.score && pos < choice.pos))
                           : c.score < kNoScore;
    if (wins) {
        choice = c;
        have = true;
    }
}

int CutOptimizer::ScoreRun::column(float x) const
{
    const float v = (x - m_originX) / m_cellW;
    if (!(v >= 0.0f))
        return 0;
    return v >= float(m_columns - 1) ? m_columns - 1 : int(v);
}

int CutOptimizer::ScoreRun::row(float y) const
{
    const float v = (y - m_originY) / m_cellH;
    if (!(v >= 0.0f))
        return 0;
    return v >= float(m_rows - 1) ? m_rows - 1 : int(v);
}

void CutOptimizer::ScoreRun::buildGrid()
{
    // Only the travel term may decide, with a weighting that keeps the
    // distance monotone on both axes.
    const uint32_t f = m_o.flags;
    m_useGrid = !m_o.forcePlainScan && (f & OptimizeFlags::ReduceTravel) && (f & ~kTravelOnlyFlags) == 0
                && m_o.weightX > 0.0f && m_o.weightY > 0.0f && std::isfinite(m_o.weightX)
                && std::isfinite(m_o.weightY);
    if (!m_useGrid)
        return;
    Rect2 extent;
    bool any = false;
    int paths = 0;
    for (Shape *s : m_cands) {
        if (s->type() != ShapeType::Path)
            continue;
        const auto *p = static_cast<PathShape *>(s);
        for (const Vert &v : p->verts) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y))
                continue;
            if (!any) {
                extent = Rect2(Point2(v.x, v.y));
                any = true;
            } else {
                extent.include(Point2(v.x, v.y));
            }
        }
        ++paths;
    }
    // About one entry point in two cells.
    const double w = std::max(double(extent.width), 1e-3);
    const double h = std::max(double(extent.height), 1e-3);
    const double cell = std::sqrt(w * h * 0.5 / std::max(paths, 1));
    m_columns = int(std::clamp(std::ceil(w / cell), 1.0, 1024.0));
    m_rows = int(std::clamp(std::ceil(h / cell), 1.0, 1024.0));
    m_originX = extent.x;
    m_originY = extent.y;
    m_cellW = float(w / m_columns);
    m_cellH = float(h / m_rows);
    // Float cells must stay far coarser than the coordinates' rounding;
    // otherwise the full scan is the safe road.
    const float scale = std::max({std::fabs(extent.x), std::fabs(extent.y),
                                  std::fabs(extent.x + extent.width), std::fabs(extent.y + extent.height), 1.0f});
    if (!any || !(m_cellW > scale * 1e-4f) || !(m_cellH > scale * 1e-4f)) {
        m_useGrid = false;
        return;
    }
    m_cells.assign(size_t(m_columns) * size_t(m_rows), Cell());
    m_rowEntries.assign(size_t(m_rows), 0);
    m_seen.assign(m_cands.size(), 0);
}

void CutOptimizer::ScoreRun::fileEntries(int pos)
{
    Shape *s = m_cands[size_t(pos)];
    if (s->type() != ShapeType::Path)
        return;
    const auto *p = static_cast<PathShape *>(s);
    if (p->prims.isEmpty()) {
        m_noPrims.push_back(pos);
        return;
    }
    // Every point the score may be measured to: the first start, the last
    // end, and a fixed start vertex.
    Point2 pts[3] = {p->vertexPoint(p->prims.first().start), p->vertexPoint(p->prims.last().end), {}};
    int count = 2;
    if (p->startVertex >= 0 && p->startVertex < p->verts.size())
        pts[count++] = p->vertexPoint(p->startVertex);
    for (int i = 0; i < count; ++i) {
        const int cellIndex = row(pts[i].y) * m_columns + column(pts[i].x);
        Cell &cell = m_cells[size_t(cellIndex)];
        const bool filed = std::any_of(cell.entries.begin(), cell.entries.end(), [&](const Cell::Entry &e) {
            return e.pos == pos && e.point == pts[i];
        });
        if (!filed) {
            cell.entries.push_back({pos, pts[i]});
            ++m_rowEntries[size_t(cellIndex / m_columns)];
        }
        // The extent holds the real points, so its nearest point bounds
        // their distance exactly, rounding included.
        if (!cell.hasExtent) {
            cell.extent = Rect2(pts[i]);
            cell.hasExtent = true;
        } else {
            cell.extent.include(pts[i]);
        }
    }
}

void CutOptimizer::ScoreRun::unfileEntries(int pos)
{
    const auto *p = static_cast<PathShape *>(m_cands[size_t(pos)]);
    if (p->prims.isEmpty()) {
        m_noPrims.erase(std::remove(m_noPrims.begin(), m_noPrims.end(), pos), m_noPrims.end());
        return;
    }
    Point2 pts[3] = {p->vertexPoint(p->prims.first().start), p->vertexPoint(p->prims.last().end), {}};
    int count = 2;
    if (p->startVertex >= 0 && p->startVertex < p->verts.size())
        pts[count++] = p->vertexPoint(p->startVertex);
    for (int i = 0; i < count; ++i) {
        const int y = row(pts[i].y);
        auto &entries = m_cells[size_t(y * m_columns + column(pts[i].x))].entries;
        for (size_t e = 0; e < entries.size();) {
            if (entries[e].pos == pos) {
                entries[e] = entries.back();
                entries.pop_back();
                --m_rowEntries[size_t(y)];
            } else {
                ++e;
            }
        }
    }
}

bool CutOptimizer::ScoreRun::gridSearch(Choice &choice)
{
    bool have = false;
    ++m_stamp;
    for (int pos : m_noPrims)
        tryCandidate(pos, choice, have);
    const Point2 P = m_o.position;
    const int pc = column(P.x);
    const int pr = row(P.y);
    const double wx = m_o.weightX, wy = m_o.weightY;
    // Slack for the rounding of the cell look-up, far above it: the cells
    // are at least 1e-4 of the coordinates.
    const double slack = 0.01 * std::min(double(m_cellW), double(m_cellH)) * std::max(wx, wy);
    const int maxRing = std::max({pc, m_columns - 1 - pc, pr, m_rows - 1 - pr});
    for (int r = 0; r <= maxRing; ++r) {
        if (have && r >= 1) {
            // Entry points in ring r and beyond lie outside the block of
            // cells within r - 1 of P's cell, so at least this far off.
            const double left = double(P.x) - (double(m_originX) + double(pc - r + 1) * m_cellW);
            const double right = double(m_originX) + double(pc + r) * m_cellW - double(P.x);
            const double below = double(P.y) - (double(m_originY) + double(pr - r + 1) * m_cellH);
            const double above = double(m_originY) + double(pr + r) * m_cellH - double(P.y);
            const double bound = std::min(wx * std::min(left, right), wy * std::min(below, above)) - slack;
            if (bound > double(choice.score))
                break;
        }
        const int c0 = pc - r, c1 = pc + r, r0 = pr - r, r1 = pr + r;
        for (int y = std::max(r0, 0); y <= std::min(r1, m_rows - 1); ++y) {
            // Late in a section most rows are empty; they cost one look.
            if (m_rowEntries[size_t(y)] == 0)
                continue;
            const bool edgeRow = y == r0 || y == r1;
            for (int x = std::max(c0, 0); x <= std::min(c1, m_columns - 1); ++x) {
                if (!edgeRow && x != c0 && x != c1) {
                    x = c1 - 1; // skip the inside of the ring
                    continue;
                }
                const Cell &cell = m_cells[size_t(y * m_columns + x)];
                if (cell.entries.empty())
                    continue;
                if (have && m_o.weightedDistance(nearestInRect(cell.extent, P)) > choice.score)
                    continue;
                for (const Cell::Entry &e : cell.entries) {
                    // The score is the distance to one of its filed points;
                    // a point farther than the best cannot be that one.
                    if (have && m_o.weightedDistance(e.point) > choice.score)
                        continue;
                    tryCandidate(e.pos, choice, have);
                }
            }
        }
    }
    return have;
}

void CutOptimizer::ScoreRun::place(const Choice &choice)
{
    CutOptimizer &o = m_o;
    auto *p = static_cast<PathShape *>(m_cands[size_t(choice.pos)]);
    // Filed under the entry points it had when it became ready.
    if (m_useGrid && m_ready[size_t(choice.pos)])
        unfileEntries(choice.pos);
    if (choice.k > 0)
        p->rotateStartTo(choice.k);
    if (choice.reversed)
        p->reverse();
    if (o.pathTree) {
        const PathTreeNode *node = m_node[size_t(choice.pos)];
        if (node && node->path && (o.flags & OptimizeFlags::ReduceDirChanges)) {
            const Rect2 b = node->path->bounds();
            m_bendWeight = std::min(kBendWeightMax, 2.0f * std::max(b.width, b.height));
        }
        if (o.flags & OptimizeFlags::InnerToOuter) {
            // A node with neither parent nor children changes nobody's
            // links: its removal waits for one compaction at the end.
            if (node && !node->parent && node->children.isEmpty())
                m_treeRemovals.append(p);
            else
                o.pathTree->removeShape(p);
        }
        m_node[size_t(choice.pos)] = nullptr;
    }
    if (!p->prims.isEmpty()) {
        const Prim &lastPrim = p->prims.last();
        o.position = p->vertexPoint(lastPrim.end);
        o.travelDir = normalised(o.position - p->vertexPoint(lastPrim.start));
    }
    m_alive[size_t(choice.pos)] = 0;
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

void CutOptimizer::ScoreRun::run()
{
    QElapsedTimer timer;
    timer.start();
    CutOptimizer &o = m_o;
    const int count = m_last - m_first;
    m_cands.reserve(size_t(std::max(count, 0)));
    for (int i = m_first; i < m_last; ++i) {
        m_posOf.insert(o.items.at(i), int(m_cands.size()));
        m_cands.push_back(o.items.at(i));
    }
    m_alive.assign(m_cands.size(), 1);
    m_ready.assign(m_cands.size(), 0);
    m_node.assign(m_cands.size(), nullptr);
    if (o.pathTree)
        for (size_t pos = 0; pos < m_cands.size(); ++pos)
            m_node[pos] = o.pathTree->nodeByShape.value(m_cands[pos]);
    buildGrid();
    for (size_t pos = 0; pos < m_cands.size(); ++pos) {
        const CutOrderNode *node = o.orderGraph ? o.orderGraph->find(m_cands[pos]) : nullptr;
        if (node && node->kind == CutOrderGraph::ItemNode && o.orderGraph->ready.contains(m_cands[pos]))
            markReady(m_cands[pos]);
    }
    // A pass left without items (its fills went to the raster stage) is
    // ready from the start; unless it is completed here, the passes after
    // it would never become ready.
    if (o.orderGraph) {
        m_pending.clear();
        for (const void *key : std::as_const(o.orderGraph->ready)) {
            const CutOrderNode *node = o.orderGraph->find(key);
            if (node && node->kind == CutOrderGraph::LayerPassNode)
                m_pending.push_back(key);
        }
        release();
    }

    int remaining = count;
    int32_t nextKey = m_first;
    qint64 lastUpdate = timer.elapsed();
    auto logTime = [&timer] { qDebug() << "Optimize by score:" << timer.elapsed() << "ms"; };
    while (true) {
        if (remaining <= 0) {
            logTime();
            return;
        }
        if (o.progress && timer.elapsed() - lastUpdate > kProgressIntervalMs) {
            const float part = float(m_last - remaining) / float(o.items.size()) * float(o.progressSpan);
            o.progress->setValue(o.progressBase + int(part));
            if (o.progress->wasCanceled())
                return;
            lastUpdate = timer.elapsed();
        }
        Choice choice;
        const bool found = m_useGrid ? gridSearch(choice) : plainScan(choice);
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
