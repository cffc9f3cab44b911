// The bounded search of the score step. It finds, for every placement, the
// choice the full scan of the candidates in list order would make, without
// scoring each of them:
//
// - Trees of boxes over the candidates, one for each kind of constant terms
//   (each box holds every point its score may be measured to), are searched
//   least bound first. A box's bound adds up the least travel to it, the
//   least direction term over it, the constant terms of its kind and the
//   most every bonus could take off, so no candidate scores below it. The
//   search ends with the least score and the earliest candidate among
//   equals, once every bound still waiting lies above it.
// - The full scan also passes over candidates by two bounding-box bounds it
//   holds against its best so far, and those bounds are not always below the
//   score. When the winner's own bound lies at or below its score, the scan
//   takes it too. Otherwise every candidate that could score within the
//   winner's bound is collected and the scan is replayed over them in list
//   order; the replay is exact as long as no collected candidate's bound
//   lies beyond the window while its score lies inside, and it widens the
//   window when one does.

#include "job/order/cutoptimizer_scorerun.h"

#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using namespace scoreterms;

namespace {

constexpr int kLeafItems = 4;
// Kinds of floor that get a tree of their own; the rest share one.
constexpr size_t kMaxTrees = 8;
// Replays that may widen their window before the whole list is replayed.
constexpr int kReplayWidenings = 3;
// Rounding of the float sums the scorer makes, relative to their terms.
constexpr double kRoundingShare = 1e-5;

constexpr uint8_t kFillMarks = PathShape::RasterOutlineFlag | PathShape::OffsetFillFlag;
// Entry scans up to this many vertices get their backlash floor vertex by
// vertex: each vertex's signs may walk the whole path.
constexpr int kSignedEntryScan = 64;

bool finite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// For the packed signs of a vertex (see VertexFacts), the lesser of the two
// directions' backlash penalties for each pair of approach signs.
const uint16_t *leastBacklashOf(uint8_t signs)
{
    static const auto table = [] {
        std::vector<std::array<uint16_t, 9>> t(256);
        for (int code = 0; code < 256; ++code) {
            auto sign = [code](int shift) { return float(int((code >> shift) & 3) - 1); };
            const Point2 exitSigns(sign(0), sign(2)), entrySigns(sign(4), sign(6));
            for (int sx = -1; sx <= 1; ++sx)
                for (int sy = -1; sy <= 1; ++sy) {
                    const float fwd = backlashPenalty(float(sx), float(sy), entrySigns);
                    const float rev = backlashPenalty(float(sx), float(sy), -exitSigns);
                    t[size_t(code)][size_t((sx + 1) * 3 + (sy + 1))] = uint16_t(std::min(fwd, rev));
                }
        }
        return t;
    }();
    return table[signs].data();
}

} // namespace

bool CutOptimizer::ScoreRun::Floor::sameKind(const Floor &o) const
{
    return offset == o.offset && tightOffset == o.tightOffset && bendTerms == o.bendTerms && nearAxis == o.nearAxis
           && std::equal(std::begin(backlash), std::end(backlash), std::begin(o.backlash));
}

bool CutOptimizer::ScoreRun::Floor::operator==(const Floor &o) const
{
    return sameKind(o) && threshold == o.threshold && direction == o.direction;
}

void CutOptimizer::ScoreRun::Floor::merge(const Floor &o)
{
    offset = std::min(offset, o.offset);
    tightOffset = std::min(tightOffset, o.tightOffset);
    threshold = std::min(threshold, o.threshold);
    bendTerms = std::max(bendTerms, o.bendTerms);
    direction = std::min(direction, o.direction);
    nearAxis = nearAxis && o.nearAxis;
    for (int i = 0; i < 9; ++i)
        backlash[i] = std::min(backlash[i], o.backlash[i]);
}

CutOptimizer::ScoreRun::Floor CutOptimizer::ScoreRun::floorOf(int pos, const Box &box, bool scansEntries,
                                                             bool backlash, bool closed, bool fill)
{
    const uint32_t f = m_o.flags;
    const auto *c = static_cast<const PathShape *>(m_cands[size_t(pos)]);
    const int n = int(c->prims.size());
    Floor floor;
    // The entry scan takes 500 off a path in which it meets no corner. It
    // tests the corners of the vertices it enters nearer than its best so
    // far, paying 250 or 500 at those that are no corner. The first vertex
    // is always tested, so a corner there rules the 500 out. Otherwise, as
    // long as the vertices' travels differ by less than the least of those
    // penalties less the bend bonus, every vertex up to the first corner is
    // tested: there is then a corner to be met, or, with none, every entry
    // pays its penalty.
    // The entry scan's facts are worked out here once for the scorer too.
    const VertexFacts *facts = scansEntries ? vertexFacts(pos) : nullptr;
    if (scansEntries && (f & OptimizeFlags::ChooseCorners)) {
        float least = std::numeric_limits<float>::infinity();
        int firstCorner = -1;
        for (int j = 0; j < n && firstCorner < 0; ++j) {
            if (facts[j].corner)
                firstCorner = j;
            else
                least = std::min(least, facts[j].penalty());
        }
        if (firstCorner != 0) {
            floor.offset = -kNoCornerBonus;
            floor.tightOffset = firstCorner > 0 ? 0.0f : least - kNoCornerBonus;
            // The most two entry vertices' travels can differ by.
            const Box &b = box;
            const double spread = std::hypot(std::fabs(double(m_o.weightX)) * (double(b.x1) - b.x0),
                                             std::fabs(double(m_o.weightY)) * (double(b.y1) - b.y0));
            floor.threshold = float(double(least) - spread * (1.0 + 1e-4) - 1e-2);
        }
    }
    if (f & OptimizeFlags::ByDirection) {
        // The snapped direction term only falls towards the preferred
        // direction: the box's corner that way gives the least, in the same
        // floats.
        const Point2 &dd = m_o.deviceDirection;
        const Point2 corner(dd.x >= 0.0f ? box.x1 : box.x0, dd.y >= 0.0f ? box.y1 : box.y0);
        floor.direction = m_o.directionTerm(corner);
    }
    const bool bends = f & OptimizeFlags::ReduceDirChanges;
    if (bends && scansEntries)
        ++floor.bendTerms; // at every entry vertex
    if (bends && !(f & OptimizeFlags::HideBacklash) && !fill && closed)
        ++floor.bendTerms; // at the chosen entry
    if (!backlash)
        return floor;
    // The score pays the lesser of the two directions' penalties or more:
    // at the chosen entry vertex of the scan (and 50 there near an axis), at
    // the first or fixed entry otherwise. Long entry scans are left at 0
    // rather than signed vertex by vertex here.
    floor.nearAxis = scansEntries;
    std::fill(std::begin(floor.backlash), std::end(floor.backlash), uint16_t(0xFFFF));
    auto take = [&floor](const Point2 &exitSigns, const Point2 &entrySigns) {
        for (int sx = -1; sx <= 1; ++sx)
            for (int sy = -1; sy <= 1; ++sy) {
                const float fwd = backlashPenalty(float(sx), float(sy), entrySigns);
                const float rev = backlashPenalty(float(sx), float(sy), -exitSigns);
                uint16_t &slot = floor.backlash[(sx + 1) * 3 + (sy + 1)];
                slot = std::min(slot, uint16_t(std::min(fwd, rev)));
            }
    };
    Point2 exitSigns, entrySigns;
    if (!scansEntries) {
        int k = 0;
        const int32_t s = c->startVertex;
        if (s != -1 && s >= 0 && s < c->verts.size())
            for (int j = 0; j < n; ++j)
                if (c->prims.at(j).start == s) {
                    k = j;
                    break;
                }
        pathEntryExitSigns(c, k, exitSigns, entrySigns);
        take(exitSigns, entrySigns);
    } else if (n <= kSignedEntryScan) {
        // Neighbouring vertices mostly share their signs.
        int last = -1;
        for (int j = 0; j < n; ++j) {
            if (facts[j].signs == last)
                continue;
            last = facts[j].signs;
            const uint16_t *least = leastBacklashOf(facts[j].signs);
            for (int i = 0; i < 9; ++i)
                floor.backlash[i] = std::min(floor.backlash[i], least[i]);
        }
    } else {
        std::fill(std::begin(floor.backlash), std::end(floor.backlash), uint16_t(0));
    }
    return floor;
}

void CutOptimizer::ScoreRun::buildSearch()
{
    const CutOptimizer &o = m_o;
    const uint32_t f = o.flags;
    const bool travel = f & OptimizeFlags::ReduceTravel;
    const bool optimal = f & OptimizeFlags::OptimalEntryPoint;
    const size_t n = m_cands.size();
    m_leafOf.assign(n, -1);
    m_active.assign(n, 0);
    m_items.clear();
    m_loose.clear();
    m_levelPoints.clear();
    m_levelAt.assign(n, {0, 0});
    m_levelShared.assign(n, 0);
    size_t levelEntries = 0;
    for (size_t pos = 0; pos < n; ++pos) {
        Shape *shape = m_cands[pos];
        if (shape->type() != ShapeType::Path)
            continue; // never a candidate
        auto *c = static_cast<PathShape *>(shape);
        const int prims = int(c->prims.size());
        if (prims == 0) {
            m_loose.push_back(int(pos));
            continue;
        }
        const PathTreeNode *node = m_node[pos];
        const bool fill = (c->pathFlags & kFillMarks) != 0;
        const bool closed = node && node->closed && c->isClosed();
        const int32_t s = c->startVertex;
        const bool scansEntries = travel && s == -1 && optimal && closed && !fill;
        // Every point the score may measure to: each entry vertex of the
        // entry scan, or the first start, the last end and a fixed start.
        Point2 lo = c->vertexPoint(c->prims.at(0).start);
        Point2 hi = lo;
        bool usable = finite(lo);
        auto take = [&](const Point2 &p) {
            usable = usable && finite(p);
            lo.x = std::min(lo.x, p.x);
            lo.y = std::min(lo.y, p.y);
            hi.x = std::max(hi.x, p.x);
            hi.y = std::max(hi.y, p.y);
        };
        if (scansEntries) {
            for (int j = 1; j < prims; ++j)
                take(c->vertexPoint(c->prims.at(j).start));
        } else {
            take(c->vertexPoint(c->prims.at(prims - 1).end));
            if (s >= 0 && s < c->verts.size())
                take(c->vertexPoint(s));
        }
        if (!usable) {
            m_loose.push_back(int(pos));
            continue;
        }
        const bool backlash = (f & OptimizeFlags::HideBacklash) && !fill && closed;
        const Box box{lo.x, lo.y, hi.x, hi.y};
        m_items.push_back({int(pos), box, floorOf(int(pos), box, scansEntries, backlash, closed, fill)});
        if (backlash) {
            // An entry scan's entries are its entry vertices, which its
            // facts (noted by floorOf) hold already; other paths note theirs.
            if (scansEntries) {
                m_levelAt[pos] = {-1, prims};
            } else {
                m_levelAt[pos] = {int(m_levelPoints.size()), 0};
                auto level = [&](const Point2 &p) {
                    m_levelPoints.push_back(p);
                    ++m_levelAt[pos].second;
                };
                level(c->vertexPoint(c->prims.at(0).start));
                level(c->vertexPoint(c->prims.at(prims - 1).end));
                if (s >= 0 && s < c->verts.size())
                    level(c->vertexPoint(s));
            }
            levelEntries += size_t(m_levelAt[pos].second);
        }
    }
    auto eachLevel = [this](bool onX) {
        return [this, onX](auto &&take) {
            for (size_t pos = 0; pos < m_levelAt.size(); ++pos) {
                const auto [first, count] = m_levelAt[pos];
                if (count == 0)
                    continue;
                if (first < 0) {
                    const VertexFacts *facts = &m_facts[size_t(m_factsAt[pos])];
                    for (int j = 0; j < count; ++j)
                        take(onX ? facts[j].v.x : facts[j].v.y, int(pos));
                    continue;
                }
                const Point2 *points = &m_levelPoints[size_t(first)];
                for (int j = 0; j < count; ++j)
                    take(onX ? points[j].x : points[j].y, int(pos));
            }
        };
    };
    m_onX.build(levelEntries, eachLevel(true), m_levelShared, 1);
    m_onY.build(levelEntries, eachLevel(false), m_levelShared, 2);
    m_coordScale = 0.0;
    for (const Item &it : m_items)
        m_coordScale = std::max({m_coordScale, std::fabs(double(it.box.x0)), std::fabs(double(it.box.x1)),
                                 std::fabs(double(it.box.y0)), std::fabs(double(it.box.y1))});
    // One tree for each kind of floor. A tree over mixed kinds would bound
    // every box by the least of their constant terms (a corner bonus,
    // backlash penalties), which dwarf the travels it prunes by.
    std::vector<int> kindOf(m_items.size(), 0);
    {
        std::vector<const Floor *> kinds;
        for (size_t i = 0; i < m_items.size(); ++i) {
            const Floor &fl = m_items[i].floor;
            size_t k = 0;
            while (k < kinds.size() && !kinds[k]->sameKind(fl))
                ++k;
            if (k == kinds.size() && kinds.size() < kMaxTrees)
                kinds.push_back(&fl);
            kindOf[i] = int(k); // past the last kind: the tree of the rest
        }
        std::vector<size_t> order(m_items.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&kindOf](size_t a, size_t b) { return kindOf[a] < kindOf[b]; });
        std::vector<Item> items;
        std::vector<int> kindsInOrder;
        items.reserve(order.size());
        kindsInOrder.reserve(order.size());
        for (size_t i : order) {
            items.push_back(m_items[i]);
            kindsInOrder.push_back(kindOf[i]);
        }
        m_items.swap(items);
        kindOf.swap(kindsInOrder);
    }
    m_nodes.clear();
    m_nodes.reserve(m_items.size() / 2 + 2 * (kMaxTrees + 1));
    m_roots.clear();
    for (size_t lo = 0; lo < m_items.size();) {
        size_t hi = lo;
        while (hi < m_items.size() && kindOf[hi] == kindOf[lo])
            ++hi;
        m_roots.push_back(buildNodes(int(lo), int(hi), -1));
        lo = hi;
    }
    m_itemAt.assign(n, -1);
    for (size_t at = 0; at < m_nodes.size(); ++at) {
        const Node &node = m_nodes[at];
        if (node.left < 0)
            for (int i = node.first; i < node.first + node.count; ++i) {
                m_leafOf[size_t(m_items[size_t(i)].pos)] = int(at);
                m_itemAt[size_t(m_items[size_t(i)].pos)] = i;
            }
    }
    m_search = true;
}

int CutOptimizer::ScoreRun::buildNodes(int lo, int hi, int parent)
{
    // Boxes, floors and first places follow the active candidates (see
    // setActive); the build only splits.
    const int index = int(m_nodes.size());
    m_nodes.push_back(Node());
    Node node{};
    node.parent = parent;
    node.left = node.right = -1;
    node.first = lo;
    node.count = hi - lo;
    if (hi - lo > kLeafItems) {
        // At the median centre along the longer side of the centres.
        float cx0 = std::numeric_limits<float>::infinity(), cy0 = cx0, cx1 = -cx0, cy1 = -cx0;
        for (int i = lo; i < hi; ++i) {
            const Box &b = m_items[size_t(i)].box;
            cx0 = std::min(cx0, b.x0 + b.x1);
            cx1 = std::max(cx1, b.x0 + b.x1);
            cy0 = std::min(cy0, b.y0 + b.y1);
            cy1 = std::max(cy1, b.y0 + b.y1);
        }
        bool alongX = double(cx1) - cx0 >= double(cy1) - cy0;
        int mid = lo + (hi - lo) / 2;
        auto centreLess = [](bool x) {
            return [x](const Item &a, const Item &b) {
                return x ? a.box.x0 + a.box.x1 < b.box.x0 + b.box.x1 : a.box.y0 + a.box.y1 < b.box.y0 + b.box.y1;
            };
        };
        // The snapped direction term steps at the grid's band edges. A box
        // across an edge is bounded by the lower band's term together with
        // the travel to its nearer side, which prunes little: where the
        // centres span an edge on an axis the term follows, the split is
        // there, at the edge nearest the median.
        const double g = m_o.gridSize;
        const bool banded = (m_o.flags & OptimizeFlags::ByDirection) && g > 0.0 && std::isfinite(g);
        auto bandOf = [g](double centre) { return std::floor(centre / g + 0.5); };
        bool atEdge = false;
        for (int axis = 0; banded && axis < 2 && !atEdge; ++axis) {
            const bool x = axis == 0 ? alongX : !alongX;
            if ((x ? m_o.deviceDirection.x : m_o.deviceDirection.y) == 0.0f)
                continue;
            const double b0 = bandOf(0.5 * double(x ? cx0 : cy0)), b1 = bandOf(0.5 * double(x ? cx1 : cy1));
            if (!(b0 < b1))
                continue;
            std::nth_element(m_items.begin() + lo, m_items.begin() + mid, m_items.begin() + hi, centreLess(x));
            const Box &mb = m_items[size_t(mid)].box;
            const double median = 0.5 * (x ? double(mb.x0) + mb.x1 : double(mb.y0) + mb.y1);
            const double edge = (std::clamp(std::floor(median / g + 1.0), b0 + 1.0, b1) - 0.5) * g;
            const auto split = std::partition(m_items.begin() + lo, m_items.begin() + hi, [x, edge](const Item &a) {
                return 0.5 * (x ? double(a.box.x0) + a.box.x1 : double(a.box.y0) + a.box.y1) < edge;
            });
            // Lopsided splits are left to the median, which keeps the
            // tree shallow.
            const int at = int(split - m_items.begin());
            if (at > lo && at < hi && at - lo >= (hi - lo) / 8 && hi - at >= (hi - lo) / 8) {
                mid = at;
                atEdge = true;
            }
        }
        if (!atEdge)
            std::nth_element(m_items.begin() + lo, m_items.begin() + mid, m_items.begin() + hi, centreLess(alongX));
        node.count = 0;
        node.left = buildNodes(lo, mid, index);
        node.right = buildNodes(mid, hi, index);
    }
    m_nodes[size_t(index)] = node;
    return index;
}

void CutOptimizer::ScoreRun::setActive(int pos, bool on)
{
    if (m_active[size_t(pos)] == char(on))
        return;
    m_active[size_t(pos)] = char(on);
    if (m_coverLater)
        return;
    // A node's box, floor and first place cover its active candidates only,
    // so that placed ones stop widening the bounds.
    const int leaf = m_leafOf[size_t(pos)];
    if (on) {
        const Item &it = m_items[size_t(m_itemAt[size_t(pos)])];
        for (int at = leaf; at >= 0; at = m_nodes[size_t(at)].parent) {
            Node &node = m_nodes[size_t(at)];
            if (node.active++ == 0) {
                node.box = it.box;
                node.floor = it.floor;
                node.minPos = it.pos;
                continue;
            }
            node.box.grow(it.box);
            node.floor.merge(it.floor);
            node.minPos = std::min(node.minPos, it.pos);
        }
        return;
    }
    // Above a node whose cover came out as before nothing changes but the
    // counts.
    bool changed = true;
    for (int at = leaf; at >= 0; at = m_nodes[size_t(at)].parent) {
        Node &node = m_nodes[size_t(at)];
        if (--node.active == 0 || !changed)
            continue;
        const Box oldBox = node.box;
        const Floor oldFloor = node.floor;
        const int oldMinPos = node.minPos;
        bool first = true;
        auto cover = [&](const Box &box, const Floor &floor, int minPos) {
            if (first) {
                node.box = box;
                node.floor = floor;
                node.minPos = minPos;
                first = false;
                return;
            }
            node.box.grow(box);
            node.floor.merge(floor);
            node.minPos = std::min(node.minPos, minPos);
        };
        if (node.left < 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const Item &it = m_items[size_t(i)];
                if (m_active[size_t(it.pos)])
                    cover(it.box, it.floor, it.pos);
            }
        } else {
            for (int child : {node.left, node.right}) {
                const Node &c = m_nodes[size_t(child)];
                if (c.active)
                    cover(c.box, c.floor, c.minPos);
            }
        }
        changed = !(node.box.x0 == oldBox.x0 && node.box.y0 == oldBox.y0 && node.box.x1 == oldBox.x1
                    && node.box.y1 == oldBox.y1 && node.floor == oldFloor && node.minPos == oldMinPos);
    }
}

void CutOptimizer::ScoreRun::coverAll()
{
    // Children come after their parent.
    for (size_t at = m_nodes.size(); at-- > 0;) {
        Node &node = m_nodes[at];
        node.active = 0;
        auto cover = [&node](const Box &box, const Floor &floor, int minPos, int active) {
            if (node.active == 0) {
                node.box = box;
                node.floor = floor;
                node.minPos = minPos;
            } else {
                node.box.grow(box);
                node.floor.merge(floor);
                node.minPos = std::min(node.minPos, minPos);
            }
            node.active += active;
        };
        if (node.left < 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const Item &it = m_items[size_t(i)];
                if (m_active[size_t(it.pos)])
                    cover(it.box, it.floor, it.pos, 1);
            }
        } else {
            for (int child : {node.left, node.right}) {
                const Node &c = m_nodes[size_t(child)];
                if (c.active)
                    cover(c.box, c.floor, c.minPos, c.active);
            }
        }
    }
}

bool CutOptimizer::ScoreRun::boundsUsable() const
{
    const CutOptimizer &o = m_o;
    return finite(o.position) && finite(o.travelDir) && std::isfinite(m_bendWeight)
           && std::isfinite(o.weightX) && std::isfinite(o.weightY) && finite(o.referencePoint)
           && finite(o.deviceDirection) && std::isfinite(o.gridSize);
}

double CutOptimizer::ScoreRun::lowerBound(const Box &box, const Floor &floor) const
{
    const CutOptimizer &o = m_o;
    const uint32_t f = o.flags;
    const Point2 &P = o.position;
    const double bonus = double(floor.bendTerms) * m_bonusReach;
    double bound = -bonus;
    double size = bonus;
    float d = 0.0f;
    if (f & OptimizeFlags::ReduceTravel) {
        // Per axis no point of the box is nearer than the clamped one, and
        // the float formula grows with each offset: the scorer's own travel
        // to it is a bound, rounding included.
        const Point2 q(std::clamp(P.x, box.x0, box.x1), std::clamp(P.y, box.y0, box.y1));
        d = travelTo(o, q);
        bound += d;
        size += d;
    }
    const bool tight = m_bonusReach + m_travelRounding < double(floor.threshold);
    const float offset = tight ? floor.tightOffset : floor.offset;
    bound += offset;
    size += std::fabs(double(offset));
    if (f & OptimizeFlags::ByDirection) {
        bound += floor.direction;
        size += std::fabs(floor.direction);
    }
    if (f & OptimizeFlags::HideBacklash) {
        // The approach signs the box allows: the float difference grows
        // with the coordinate, so its two ends give the range. A sign of 0
        // needs an entry point level with the head, and candidates with one
        // are checked by themselves; it stays only where nothing else is
        // left.
        const float dx0 = box.x0 - P.x, dx1 = box.x1 - P.x;
        const float dy0 = box.y0 - P.y, dy1 = box.y1 - P.y;
        // Per axis the one or two signs left, as table rows: -1, 0, +1 to
        // 0, 1, 2.
        const bool zeroX = dx0 == 0.0f && dx1 == 0.0f;
        const bool zeroY = dy0 == 0.0f && dy1 == 0.0f;
        const int xa = zeroX ? 1 : dx0 < 0.0f ? 0 : 2, xb = zeroX ? 1 : dx1 > 0.0f ? 2 : 0;
        const int ya = zeroY ? 1 : dy0 < 0.0f ? 0 : 2, yb = zeroY ? 1 : dy1 > 0.0f ? 2 : 0;
        const uint16_t *t = floor.backlash;
        int least = std::min(std::min(t[xa * 3 + ya], t[xa * 3 + yb]), std::min(t[xb * 3 + ya], t[xb * 3 + yb]));
        if (floor.nearAxis
            && ((std::fabs(box.x0 - P.x) < kBacklashNearAxis && std::fabs(box.x1 - P.x) < kBacklashNearAxis)
                || (std::fabs(box.y0 - P.y) < kBacklashNearAxis && std::fabs(box.y1 - P.y) < kBacklashNearAxis)))
            least += int(kBacklashNearPenalty);
        bound += least;
        size += least;
    }
    return bound - (kRoundingShare * (size + 1.0) + 1e-6);
}

double CutOptimizer::ScoreRun::nodeBound(int at)
{
    Node &node = m_nodes[size_t(at)];
    if (node.boundStamp != m_stamp) {
        node.boundStamp = m_stamp;
        node.bound = lowerBound(node.box, node.floor);
    }
    return node.bound;
}

bool CutOptimizer::ScoreRun::nearestFirst(Choice &best)
{
    bool have = false;
    auto better = [&](const Choice &c) {
        if (!(c.score < kNoScore))
            return false;
        return !have || c.score < best.score || (c.score == best.score && c.pos < best.pos);
    };
    // Nothing below the bound can win: its scores are higher, or equal
    // with a later place in the list.
    auto beaten = [&](double bound, int minPos) {
        if (!(bound < double(kNoScore)))
            return true;
        return have && (bound > double(best.score) || (bound >= double(best.score) && minPos > best.pos));
    };
    m_window.clear();
    for (int pos : m_loose)
        if (m_alive[size_t(pos)] && m_ready[size_t(pos)])
            m_window.push_back({pos, 0.0});
    collectLevelWithHead(m_window);
    for (const auto &[pos, unused] : m_window) {
        Choice c;
        if (evaluateOnce(pos, c) && better(c)) {
            best = c;
            have = true;
        }
    }
    // Least bound first over every tree: only what lies below the winner's
    // score is opened or scored. Entries are (bound, node), or (bound,
    // -1 - item) for a candidate waiting to be scored.
    auto &heap = m_heap;
    heap.clear();
    auto later = [](const std::pair<double, int> &a, const std::pair<double, int> &b) { return a.first > b.first; };
    auto push = [&](double bound, int entry) {
        heap.push_back({bound, entry});
        std::push_heap(heap.begin(), heap.end(), later);
    };
    auto score = [&](int pos) {
        Choice c;
        if (evaluateOnce(pos, c) && better(c)) {
            best = c;
            have = true;
        }
    };
    for (int root : m_roots) {
        const Node &node = m_nodes[size_t(root)];
        if (node.active && !beaten(nodeBound(root), node.minPos))
            push(nodeBound(root), root);
    }
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        auto [bound, at] = heap.back();
        heap.pop_back();
        if (have && bound > double(best.score))
            break; // it and everything still waiting lie above the best
        if (at < 0) {
            const int pos = m_items[size_t(-1 - at)].pos;
            if (!beaten(bound, pos))
                score(pos);
            continue;
        }
        // Down the nearer child for as long as nothing waiting lies lower.
        while (true) {
            const Node &node = m_nodes[size_t(at)];
            if (beaten(bound, node.minPos))
                break;
            if (node.left < 0) {
                for (int i = node.first; i < node.first + node.count; ++i) {
                    const Item &it = m_items[size_t(i)];
                    if (!m_active[size_t(it.pos)])
                        continue;
                    const double b = lowerBound(it.box, it.floor);
                    if (beaten(b, it.pos))
                        continue;
                    if (heap.empty() || b <= heap.front().first)
                        score(it.pos);
                    else
                        push(b, -1 - i);
                }
                break;
            }
            const Node &l = m_nodes[size_t(node.left)];
            const Node &r = m_nodes[size_t(node.right)];
            const double bl = l.active ? nodeBound(node.left) : 0.0;
            const double br = r.active ? nodeBound(node.right) : 0.0;
            const bool openL = l.active && !beaten(bl, l.minPos);
            const bool openR = r.active && !beaten(br, r.minPos);
            if (!openL && !openR)
                break;
            const bool leftNear = openL && (!openR || bl < br || (bl == br && l.minPos < r.minPos));
            if (openL && openR)
                leftNear ? push(br, node.right) : push(bl, node.left);
            at = leftNear ? node.left : node.right;
            bound = leftNear ? bl : br;
            if (!heap.empty() && bound > heap.front().first) {
                push(bound, at);
                break;
            }
        }
    }
    return have;
}

uint32_t CutOptimizer::ScoreRun::LevelIndex::bucketOf(float v, uint32_t mask)
{
    // -0 and 0 are level with each other.
    uint32_t bits = 0;
    const float w = v == 0.0f ? 0.0f : v;
    std::memcpy(&bits, &w, sizeof bits);
    return (bits * 2654435761u >> 7) & mask;
}

template <typename EachEntry>
void CutOptimizer::ScoreRun::LevelIndex::build(size_t total, EachEntry &&each, std::vector<uint8_t> &shared,
                                               uint8_t bit)
{
    // A few entries to a bucket keep the table small enough for the caches.
    uint32_t buckets = 1;
    while (buckets * 4 < total)
        buckets <<= 1;
    mask = buckets - 1;
    bucketAt.assign(size_t(buckets) + 1, 0);
    each([this](float v, int) { ++bucketAt[bucketOf(v, mask) + 1]; });
    for (uint32_t b = 0; b < buckets; ++b)
        bucketAt[b + 1] += bucketAt[b];
    filed.resize(total);
    std::vector<int> next(bucketAt.begin(), bucketAt.end() - 1);
    each([this, &next](float v, int pos) { filed[size_t(next[bucketOf(v, mask)]++)] = {v, pos}; });
    // Equal coordinates share their bucket. A few are compared pair by
    // pair; more are sorted, so that they come in runs.
    for (uint32_t b = 0; b < buckets; ++b) {
        const auto first = filed.begin() + bucketAt[b], last = filed.begin() + bucketAt[b + 1];
        if (last - first < 2)
            continue;
        if (last - first <= 8) {
            for (auto i = first; i != last; ++i)
                for (auto j = i + 1; j != last; ++j)
                    if (j->first == i->first && j->second != i->second) {
                        shared[size_t(i->second)] |= bit;
                        shared[size_t(j->second)] |= bit;
                    }
            continue;
        }
        std::sort(first, last);
        for (auto run = first; run != last;) {
            auto end = run + 1;
            bool others = false;
            while (end != last && end->first == run->first) {
                others = others || end->second != run->second;
                ++end;
            }
            if (others)
                for (auto e = run; e != end; ++e)
                    shared[size_t(e->second)] |= bit;
            run = end;
        }
    }
}

void CutOptimizer::ScoreRun::collectLevelWithHead(std::vector<std::pair<int, double>> &out) const
{
    const Point2 &P = m_o.position;
    auto collect = [&](const LevelIndex &on, float at, uint8_t bit) {
        if (on.filed.empty())
            return;
        // The head mostly stands on the path just placed: a coordinate of
        // its own that no other candidate has needs no look-up.
        if (m_lastPlaced >= 0 && !(m_levelShared[size_t(m_lastPlaced)] & bit)) {
            const auto [first, count] = m_levelAt[size_t(m_lastPlaced)];
            const int factsAt = m_factsAt[size_t(m_lastPlaced)];
            if (count > 0 && factsAt >= 0) {
                // Its entries are its entry vertices, noted in its facts,
                // which its scoring has just read.
                const VertexFacts *facts = &m_facts[size_t(factsAt)];
                for (int j = 0; j < count; ++j)
                    if ((bit == 1 ? facts[j].v.x : facts[j].v.y) == at)
                        return;
            } else if (first >= 0) {
                for (int e = first; e < first + count; ++e)
                    if ((bit == 1 ? m_levelPoints[size_t(e)].x : m_levelPoints[size_t(e)].y) == at)
                        return;
            }
        }
        const uint32_t b = LevelIndex::bucketOf(at, on.mask);
        for (int i = on.bucketAt[b]; i < on.bucketAt[b + 1]; ++i) {
            const auto &[v, pos] = on.filed[size_t(i)];
            if (v == at && m_active[size_t(pos)])
                out.push_back({pos, -std::numeric_limits<double>::infinity()});
        }
    };
    collect(m_onX, P.x, 1);
    collect(m_onY, P.y, 2);
}

int CutOptimizer::ScoreRun::replay(float window, bool everything, Choice &choice, float &wider)
{
    // The candidates that could score within the window, in list order.
    m_window.clear();
    for (int pos : m_loose)
        if (m_alive[size_t(pos)] && m_ready[size_t(pos)])
            m_window.push_back({pos, -std::numeric_limits<double>::infinity()});
    collectLevelWithHead(m_window);
    m_stack.clear();
    for (int root : m_roots)
        if (m_nodes[size_t(root)].active > 0)
            m_stack.push_back({root, 0.0});
    while (!m_stack.empty()) {
        const int at = m_stack.back().first;
        const Node &node = m_nodes[size_t(at)];
        m_stack.pop_back();
        if (!everything && nodeBound(at) > double(window))
            continue;
        if (node.left >= 0) {
            for (int child : {node.left, node.right})
                if (m_nodes[size_t(child)].active > 0)
                    m_stack.push_back({child, 0.0});
            continue;
        }
        for (int i = node.first; i < node.first + node.count; ++i) {
            const Item &it = m_items[size_t(i)];
            if (!m_active[size_t(it.pos)])
                continue;
            const double b = lowerBound(it.box, it.floor);
            if (everything || b <= double(window))
                m_window.push_back({it.pos, b});
        }
    }
    // A candidate may have come in twice: the looser bound stands.
    std::sort(m_window.begin(), m_window.end());
    m_window.erase(std::unique(m_window.begin(), m_window.end(),
                               [](const auto &a, const auto &b) { return a.first == b.first; }),
                   m_window.end());

    // The scan's best so far is known exactly once it has come down to the
    // window; before that it is only known to lie above it.
    bool above = !everything;
    float best = kNoScore;
    bool have = false;
    for (const auto &[pos, bound] : m_window) {
        if (!above && bound > double(best))
            continue; // it cannot score below the best
        Choice c;
        if (!evaluateOnce(pos, c))
            continue;
        if (!above) {
            if (c.gate > best || !(c.score < best))
                continue;
            best = c.score;
            choice = c;
            have = true;
            continue;
        }
        if (!(c.score <= window))
            continue; // a score beyond the window leaves the best beyond it
        if (c.gate > window) {
            // Whether the scan passes over it depends on how far above the
            // window its best lies.
            wider = c.gate;
            return 0;
        }
        best = c.score;
        choice = c;
        have = true;
        above = false;
    }
    if (above)
        return 0;
    return have ? 1 : -1;
}

bool CutOptimizer::ScoreRun::fastSearch(Choice &choice)
{
    ++m_stamp;
    m_bonusReach = (m_o.flags & OptimizeFlags::ReduceDirChanges)
                       ? 2.0 * std::max(1.0, double(m_o.travelDir.length())) * std::fabs(double(m_bendWeight))
                       : 0.0;
    // A travel is at most the two points' coordinates apart, weighted; its
    // float rounding stays far below a millionth of that.
    const Point2 &P = m_o.position;
    m_travelRounding = 1e-6 * (2.0 * (m_coordScale + std::fabs(double(P.x)) + std::fabs(double(P.y))) + 1.0)
                       * std::max({1.0, std::fabs(double(m_o.weightX)), std::fabs(double(m_o.weightY))});
    if (!boundsUsable())
        return plainScan(choice);
    Choice best;
    if (!nearestFirst(best))
        return false; // no candidate scores below the scan's start
    // No candidate scores below the winner, and every one before it in the
    // list scores above: the scan holds its bound against a best above the
    // winner's score, so a bound at or below that score lets it through.
    if (!(best.gate > best.score)) {
        choice = best;
        return true;
    }
    float window = best.gate;
    for (int round = 0; round <= kReplayWidenings; ++round) {
        if (!(window < kNoScore))
            break;
        float wider = window;
        const int found = replay(window, false, choice, wider);
        if (found != 0)
            return found > 0;
        window = std::max({wider, window + (window - best.score), std::nextafter(window, kNoScore)});
    }
    float unused = 0.0f;
    return replay(kNoScore, true, choice, unused) > 0;
}
