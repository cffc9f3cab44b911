/*
 * Checks the removal and the detection of overlapping lines in two ways: small hand-made drawings
 * with known results, and comparison against a plain pairwise scan kept here as the reference. The
 * fixture owns the paths while the remover holds raw pointers to them, so the two lists are filled
 * and emptied together. Removal edits the paths in place, so each comparison builds the same
 * drawing twice, runs one algorithm on each set and compares the resulting lists exactly.
 * Detection only reads, so there both algorithms run on the same paths and their records are
 * compared in order. List order matters throughout, because of two equal edges the one in the
 * earlier shape is kept by removal, while detection records the earlier one.
 */
#include "geometry/overlap/overlapremover.h"
#include "geometry/overlap/overlapsearch.h"
#include "geometry/overlap/removepathprimitives.h"

#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "support/fakeprogressdialogs.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Segments of a path as coordinates, for comparing what is left.
using Segment = std::tuple<float, float, float, float>;

// Resolves the vertex indexes to coordinates, so two paths compare equal even if their vertices
// are numbered differently. Direction is kept, and the floats are compared exactly: expected
// values must be what the arithmetic yields to the last bit.
std::vector<Segment> segments(const PathShape &p)
{
    std::vector<Segment> out;
    for (const Prim &q : p.prims) {
        const Vert &a = p.verts.at(q.start);
        const Vert &b = p.verts.at(q.end);
        out.emplace_back(a.x, a.y, b.x, b.y);
    }
    return out;
}

PathPtr segment(Point2 a, Point2 b)
{
    return polyPath({a, b}, false);
}

// Tests that loop over several cases empty both lists before each one, since the remover's
// pointers dangle as soon as the owned paths are destroyed.
class OverlapTest : public ShapeTest
{
protected:
    // The paths are destroyed before the base fixture tears down, not later with the members, so
    // they do not outlive whatever the base sets up.
    void TearDown() override
    {
        owned.clear();
        ShapeTest::TearDown();
    }

    // Owns the paths and lists them in order.
    PathShape *add(PathPtr p)
    {
        // Growing the vector moves only the unique_ptrs, not the paths they point to, so pointers
        // already given to the remover or returned to a test stay valid.
        owned.push_back(std::move(p));
        remover.shapes.append(owned.back().get());
        return owned.back().get();
    }

    std::vector<PathPtr> owned;
    OverlapRemover remover;
};

// Squared this is 0.000625. Ends 0.02 apart give 0.0004 and match; ends 0.03 apart give 0.0009 and
// do not.
constexpr float kTolerance = 0.025f;

// ---- the pairwise scan as written, for comparison ----
//
// Every primitive of each shape against every primitive of each later
// candidate, deleting and shortening on the paths themselves as it goes.
namespace pairwise {

bool validPrim(const PathShape *path, const Prim &p)
{
    const qsizetype n = path->verts.size();
    return p.start >= 0 && p.start < n && p.end >= 0 && p.end < n;
}

// Drops p onto the infinite line through b0 and b1: d is the distance from that line, t the place
// along it, 0 at b0 and 1 at b1. For p (6, 0) on the line from (4, 0) to (10, 0), t = (2 * 6) / 36
// = 1/3 and d = 0. When it returns false, d and t are left as they were.
bool project(const Point2 &p, const Point2 &b0, const Point2 &b1, double &d, double &t)
{
    const double ux = double(b1.x) - b0.x;
    const double uy = double(b1.y) - b0.y;
    const double len2 = ux * ux + uy * uy;
    // Written as a negated comparison so that a NaN length is refused together with zero, before
    // the divisions below.
    if (!(len2 > 0.0))
        return false;
    const double px = double(p.x) - b0.x;
    const double py = double(p.y) - b0.y;
    t = (px * ux + py * uy) / len2;
    d = std::abs(px * uy - py * ux) / std::sqrt(len2);
    return true;
}

// Both forms of the tolerance are kept: the squared one compares points without a root, the plain
// one compares distances from a line. The comparison is strict, so points exactly the tolerance
// apart do not match, and neither does a NaN.
struct Scan
{
    double tol2;
    float tol;
    bool near(const Point2 &p, const Point2 &q) const
    {
        const double dx = double(p.x) - q.x;
        const double dy = double(p.y) - q.y;
        return dx * dx + dy * dy < tol2;
    }
};

// Cuts primitive m back to the place t along itself, at its start or at its end. With (4, 0) to
// (10, 0), newStart set and t = 1/3, the new start is 4 + 6 / 3 = 6, leaving (6, 0) to (10, 0).
void shorten(Shape *candidate, PathShape *path, int m, bool newStart, double t)
{
    // The outline of any other shape type is generated, so it is left alone here.
    if (candidate->type() != ShapeType::Path)
        return;
    // A list with a pool is replaced by one built from a plain copy of its values before anything
    // is written to it.
    if (path->verts.pool)
        path->verts = VertList(QList<Vert>(path->verts));
    if (path->prims.pool)
        path->prims = PrimList(QList<Prim>(path->prims));
    // Taken only after the lists have been replaced; a reference into the old primitive list would
    // dangle. Appending to the vertices further down does not disturb it.
    Prim &b = path->prims[m];
    const Point2 b0 = path->vertexPoint(b.start);
    const Point2 b1 = path->vertexPoint(b.end);
    // Copies the whole vertex, so the new end keeps the old one's control points and flag and only
    // its position changes.
    Vert moved = path->verts.at(newStart ? b.start : b.end);
    moved.x = float(b0.x + (double(b1.x) - b0.x) * t);
    moved.y = float(b0.y + (double(b1.y) - b0.y) * t);
    // The moved point becomes a new vertex instead of overwriting the old one, because a
    // neighbouring primitive may use the same index and would be dragged along. The primitive is
    // then pointed at the last index.
    path->verts.append(moved);
    (newStart ? b.start : b.end) = int(path->verts.size()) - 1;
}

// Deletes the collected primitives in one call. The indexes were all gathered against the same
// list, so deleting one at a time would shift those still waiting.
void flush(Shape *candidate, QList<int32_t> &pending)
{
    if (pending.isEmpty())
        return;
    removePathPrimitives(OverlapRecord{candidate, pending});
    pending.clear();
}

// Shapes are in list order; later holds, for each, the shapes after it
// whose bounds come near (grown by the tolerance), in list order.
void remove(const QList<Shape *> &shapes, float tolerance)
{
    const Scan scan{double(tolerance) * tolerance, tolerance};
    // Each shape is compared only with those after it, so primitives of one shape never meet each
    // other and every pair of shapes is visited once, with the earlier one leading.
    for (int i = 0; i < shapes.size(); ++i) {
        Shape *shape = shapes.at(i);
        PathShape *path = shape->toPath();
        if (!path)
            continue;
        QList<Shape *> later;
        Rect2 box = shape->bounds();
        box.grow(tolerance);
        for (int k = i + 1; k < shapes.size(); ++k)
            if (shapes.at(k)->toPath() && shapes.at(k)->bounds().intersects(box))
                later.append(shapes.at(k));
        // The size is read again on every turn, since the shape can lose primitives inside the
        // loop.
        for (int j = 0; j < int(path->prims.size()); ++j) {
            bool restart = false;
            for (Shape *c : later) {
                PathShape *cp = c->toPath();
                // A copy, not a reference, because the removal further down changes the list it
                // comes from.
                const Prim a = path->prims.at(j);
                if (!validPrim(path, a))
                    break;
                const Point2 a0 = path->vertexPoint(a.start);
                const Point2 a1 = path->vertexPoint(a.end);
                QList<int32_t> pending;
                for (int m = 0; m < int(cp->prims.size()); ++m) {
                    const Prim b = cp->prims.at(m);
                    if (!validPrim(cp, b))
                        continue;
                    const Point2 b0 = cp->vertexPoint(b.start);
                    const Point2 b1 = cp->vertexPoint(b.end);
                    // Equal ends in either order mean the same edge, and the later shape gives it
                    // up. The break leaves the rest of this candidate untested against the current
                    // primitive, so a second copy further down its list is not taken in this step.
                    if ((scan.near(a0, b0) && scan.near(a1, b1)) || (scan.near(a0, b1) && scan.near(a1, b0))) {
                        pending.append(m);
                        break;
                    }
                    double d0 = 0, t0 = 0, d1 = 0, t1 = 0;
                    // Fails for a later primitive of zero length, which is therefore kept: a point
                    // at (5, 0) survives under a line from (0, 0) to (10, 0).
                    if (!project(a0, b0, b1, d0, t0) || !project(a1, b0, b1, d1, t1))
                        continue;
                    if (!(d0 < scan.tol && d1 < scan.tol))
                        continue;
                    // The earlier primitive reaches past both ends of the later one, which is
                    // redundant. For (0, 0) to (10, 0) over (2, 0) to (8, 0), t0 = -2/6 and t1 =
                    // 8/6. The deletion waits in pending so that m keeps its meaning while the
                    // loop goes on.
                    if ((t0 <= 0 && t1 >= 1) || (t0 >= 1 && t1 <= 0)) {
                        pending.append(m);
                        continue;
                    }
                    // The earlier primitive lies wholly within the later one, so here it is the
                    // earlier shape that loses. For (2, 0) to (8, 0) within (0, 0) to (10, 0), t0
                    // = 0.2 and t1 = 0.8.
                    if (t0 >= 0 && t0 <= 1 && t1 >= 0 && t1 <= 1) {
                        // Deletions already found on the candidate are carried out first, since a
                        // restart abandons this pass over it. If the earlier shape cannot be
                        // edited, the loop continues at the next m in the renumbered list.
                        flush(c, pending);
                        const qsizetype before = path->prims.size();
                        removePathPrimitives(OverlapRecord{shape, {j}});
                        // Only a removal that really took something starts the shape again. A
                        // generated outline keeps its primitives, and restarting for it would
                        // repeat the same comparison without end.
                        if (path->prims.size() < before) {
                            restart = true;
                            break;
                        }
                        continue;
                    }
                    // Once a deletion is pending, the first edge on the same line that is neither
                    // covered nor covering ends the pass over this candidate. Under (0, 0) to (10,
                    // 0), the edge (1, 0) to (3, 0) is pending when (50, 0) to (60, 0) stops the
                    // pass, so a covered edge (5, 0) to (7, 0) listed after it stays.
                    if (!pending.isEmpty())
                        break;
                    // What remains is an overlap at one end, and the later primitive is cut back
                    // to the earlier one's end inside it. Earlier (4, 0) to (10, 0) on later (0,
                    // 0) to (6, 0) gives t0 = 2/3 and t1 = 5/3, so the later one now ends at (4,
                    // 0). Edges on the same line but apart have both values below 0 or both above
                    // 1, and match no branch.
                    if (t0 < 0 && t1 >= 0 && t1 <= 1)
                        shorten(c, cp, m, true, t1);
                    else if (t0 >= 0 && t0 <= 1 && t1 > 1)
                        shorten(c, cp, m, false, t0);
                    else if (t1 < 0 && t0 >= 0 && t0 <= 1)
                        shorten(c, cp, m, true, t0);
                    else if (t1 >= 0 && t1 <= 1 && t0 > 1)
                        shorten(c, cp, m, false, t1);
                }
                // Done before the next candidate, because the pending indexes belong to this one.
                flush(c, pending);
                if (restart)
                    break;
            }
            // The loop's increment brings -1 back to 0, so the shape is scanned from its first
            // primitive after its list was renumbered. Each restart follows a removal that left
            // fewer primitives, so the restarts come to an end.
            if (restart)
                j = -1;
        }
    }
}

// The search: every primitive against every primitive of every other shape
// near it, in world coordinates, recording shared edges for the earlier
// shape only.
QList<OverlapRecord> search(const QList<Shape *> &shapes, float tolerance)
{
    const Scan scan{double(tolerance) * tolerance, tolerance};
    // Selects the vertex itself (0), its first control point (1) or its second (2), and maps it by
    // the shape's global transform. The removal above compares the paths' own coordinates instead.
    auto world = [](Shape *s, int v, int which) {
        const Vert &q = s->toPath()->verts.at(v);
        const Matrix2 w = s->globalTransform();
        return w.map(which == 0 ? Point2(q.x, q.y) : which == 1 ? Point2(q.c0x, q.c0y) : Point2(q.c1x, q.c1y));
    };
    QList<OverlapRecord> found;
    // Every shape listed must have a path: unlike the removal, this loop does not skip one
    // without.
    for (int i = 0; i < shapes.size(); ++i) {
        Shape *shape = shapes.at(i);
        PathShape *path = shape->toPath();
        Rect2 box = shape->bounds();
        box.grow(tolerance);
        OverlapRecord record{shape, {}};
        for (int j = 0; j < int(path->prims.size()); ++j) {
            const Prim a = path->prims.at(j);
            const Point2 a0 = world(shape, a.start, 0), a1 = world(shape, a.end, 0);
            bool recorded = false;
            // Runs over earlier shapes as well, because a line inside a longer one is recorded
            // whichever of the two comes first. The first hit ends both inner loops, so a
            // primitive is recorded at most once.
            for (int k = 0; k < shapes.size() && !recorded; ++k) {
                Shape *c = shapes.at(k);
                if (k == i || !c->bounds().intersects(box))
                    continue;
                const PathShape *cp = c->toPath();
                for (int m = 0; m < int(cp->prims.size()) && !recorded; ++m) {
                    const Prim b = cp->prims.at(m);
                    const Point2 b0 = world(c, b.start, 0), b1 = world(c, b.end, 0);
                    const bool forward = scan.near(a0, b0) && scan.near(a1, b1);
                    if (forward || (scan.near(a0, b1) && scan.near(a1, b0))) {
                        // An edge with matching ends is recorded only against a later shape, which
                        // leaves the last copy unrecorded. A line and a curve with the same ends
                        // are different edges.
                        if (k > i && a.type == b.type) {
                            // Curves must also agree in their control points. Against a curve
                            // running the other way the roles swap: the first control at one's
                            // start is compared with the second control at the other's end.
                            recorded = !a.isCubic()
                                       || (scan.near(world(shape, a.start, 1), forward ? world(c, b.start, 1) : world(c, b.end, 2))
                                           && scan.near(world(shape, a.end, 2), forward ? world(c, b.end, 2) : world(c, b.start, 1)));
                        }
                        // Leaves even when nothing was recorded. Going on would let the later of
                        // two equal lines pass the test for lying inside the other, and both
                        // copies would be recorded.
                        continue;
                    }
                    // The projection below works on the straight line between the ends, which a
                    // curve does not follow.
                    if (a.isCubic() || b.isCubic())
                        continue;
                    double d0 = 0, t0 = 0, d1 = 0, t1 = 0;
                    if (!project(a0, b0, b1, d0, t0) || !project(a1, b0, b1, d1, t1))
                        continue;
                    // Only this primitive lying inside the other counts. The opposite case turns
                    // up when the outer loop reaches the other shape: (2, 0) to (8, 0) in (0, 0)
                    // to (10, 0) gives 0.2 and 0.8, while the long line against the short one
                    // gives -1/3 and 4/3.
                    recorded = d0 < scan.tol && t0 >= 0 && t0 <= 1 && d1 < scan.tol && t1 >= 0 && t1 <= 1;
                }
            }
            if (recorded)
                record.primitives.append(j);
        }
        if (!record.primitives.isEmpty())
            found.append(record);
    }
    return found;
}

} // namespace pairwise

// A path's lists exactly, for comparing two runs.
QString listsOf(const PathShape &p)
{
    // Nine significant digits tell any two different finite floats apart, so equal text means
    // equal coordinates, and a failed comparison prints both paths in readable form.
    QString out = QStringLiteral("start %1;").arg(p.startVertex);
    for (const Vert &v : p.verts)
        out += QStringLiteral(" (%1,%2 %3,%4 %5,%6 %7)")
                   .arg(double(v.x), 0, 'g', 9)
                   .arg(double(v.y), 0, 'g', 9)
                   .arg(double(v.c0x), 0, 'g', 9)
                   .arg(double(v.c0y), 0, 'g', 9)
                   .arg(double(v.c1x), 0, 'g', 9)
                   .arg(double(v.c1y), 0, 'g', 9)
                   .arg(v.flag);
    out += QStringLiteral(" |");
    for (const Prim &q : p.prims)
        out += QStringLiteral(" %1:%2-%3").arg(q.type).arg(q.start).arg(q.end);
    return out;
}

using Polyline = std::vector<Point2>;

// The lists run in parallel, one entry per path. The first three must be full length; the optional
// ones may be shorter or empty, and the paths beyond their end are built plainly.
struct Drawing
{
    std::vector<Polyline> lines;
    std::vector<bool> closed;
    std::vector<int> startVertex;
    // Optional per path: the primitive list turned to start at this place,
    // and a closing edge to a copy of the first point instead of to it.
    std::vector<int> turn = {};
    std::vector<bool> closeOnCopy = {};
    // Optional per path: a second part, its primitives placed among the
    // first part's at the given place.
    std::vector<Polyline> second = {};
    // Read for every path whose second part has at least two points, so it must reach as far as
    // those entries do.
    std::vector<int> secondAt = {};
};

// Builds new paths on every call, so calling it twice with one drawing gives two equal sets that
// share nothing.
std::vector<PathPtr> pathsOf(const Drawing &d)
{
    std::vector<PathPtr> out;
    for (size_t k = 0; k < d.lines.size(); ++k) {
        auto p = std::make_unique<PathShape>();
        for (const Point2 &q : d.lines[k])
            p->verts.append(Vert(q.x, q.y));
        const int n = int(d.lines[k].size());
        for (int i = 0; i + 1 < n; ++i)
            p->prims.append(Prim(Prim::Line, i, i + 1));
        // Two points are left open even when marked closed, as the closing edge would only retrace
        // the single line.
        if (d.closed[k] && n > 2) {
            // The closing edge ends on a new vertex n at the first point's position, so the path
            // closes by position but not by index.
            if (k < d.closeOnCopy.size() && d.closeOnCopy[k]) {
                p->verts.append(Vert(d.lines[k].front().x, d.lines[k].front().y));
                p->prims.append(Prim(Prim::Line, n - 1, n));
            } else {
                p->prims.append(Prim(Prim::Line, n - 1, 0));
            }
        }
        if (k < d.second.size() && d.second[k].size() > 1) {
            // The second part's vertices follow those already present, including a closing copy,
            // so its primitives are numbered from here.
            const int base = int(p->verts.size());
            for (const Point2 &q : d.second[k])
                p->verts.append(Vert(q.x, q.y));
            // Keeps the place within the list: with 4 primitives, a place of 9 becomes 4 and the
            // part is appended. Advancing it on each insert keeps the part's own order.
            int at = std::clamp(d.secondAt[k], 0, int(p->prims.size()));
            for (int i = 0; i + 1 < int(d.second[k].size()); ++i)
                p->prims.insert(at++, Prim(Prim::Line, base + i, base + i + 1));
        }
        // Turned only once all primitives are in, so the place counts those of the second part
        // too. Zero and places past the end leave the list alone.
        if (k < d.turn.size() && d.turn[k] > 0 && d.turn[k] < p->prims.size())
            p->rotateStartTo(d.turn[k]);
        // Set last, so the drawing's value stands whatever turning the list does to it.
        p->startVertex = d.startVertex[k];
        out.push_back(std::move(p));
    }
    return out;
}

// The removal on one set of paths against the pairwise scan on another.
void expectSameRemoval(const Drawing &d, float tolerance = 0.025f)
{
    // Both algorithms edit their paths in place, so each gets a set of its own.
    std::vector<PathPtr> indexed = pathsOf(d);
    std::vector<PathPtr> scanned = pathsOf(d);
    OverlapRemover remover;
    QList<Shape *> scannedList;
    for (size_t k = 0; k < indexed.size(); ++k) {
        remover.shapes.append(indexed[k].get());
        scannedList.append(scanned[k].get());
    }
    EXPECT_TRUE(removeOverlappingLines(remover, tolerance, nullptr, 0, 1));
    pairwise::remove(scannedList, tolerance);
    for (size_t k = 0; k < indexed.size(); ++k)
        EXPECT_EQ(listsOf(*indexed[k]), listsOf(*scanned[k])) << "path " << k;
}

} // namespace

// One line of each shape, the earlier one first: what the later one keeps.
TEST_F(OverlapTest, RemovingFormKeepsEachStretchOnce)
{
    struct Case
    {
        const char *name;
        Point2 a0, a1, b0, b1;
        std::vector<Segment> earlierLeft, laterLeft;
    };
    const std::vector<Case> cases = {
        {"same segment", {0, 0}, {10, 0}, {0, 0}, {10, 0}, {{0, 0, 10, 0}}, {}},
        {"reversed", {0, 0}, {10, 0}, {10, 0}, {0, 0}, {{0, 0, 10, 0}}, {}},
        {"ends 0.02 apart", {0, 0}, {10, 0}, {0, 0.02f}, {10, 0.02f}, {{0, 0, 10, 0}}, {}},
        {"ends 0.03 apart", {0, 0}, {10, 0}, {0, 0.03f}, {10, 0.03f}, {{0, 0, 10, 0}},
         {{0, 0.03f, 10, 0.03f}}},
        {"earlier spans later", {0, 0}, {10, 0}, {2, 0}, {8, 0}, {{0, 0, 10, 0}}, {}},
        {"earlier inside later", {2, 0}, {8, 0}, {0, 0}, {10, 0}, {}, {{0, 0, 10, 0}}},
        {"overlap at later's start", {0, 0}, {6, 0}, {4, 0}, {10, 0}, {{0, 0, 6, 0}},
         {{6, 0, 10, 0}}},
        {"overlap at later's end", {4, 0}, {10, 0}, {0, 0}, {6, 0}, {{4, 0, 10, 0}},
         {{0, 0, 4, 0}}},
        {"reversed overlap", {6, 0}, {0, 0}, {4, 0}, {10, 0}, {{6, 0, 0, 0}}, {{6, 0, 10, 0}}},
        {"zero-length later on the line", {0, 0}, {10, 0}, {5, 0}, {5, 0}, {{0, 0, 10, 0}},
         {{5, 0, 5, 0}}},
        {"parallel, apart", {0, 0}, {10, 0}, {0, 1}, {10, 1}, {{0, 0, 10, 0}}, {{0, 1, 10, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        owned.clear();
        remover.shapes.clear();
        PathShape *a = add(segment(c.a0, c.a1));
        PathShape *b = add(segment(c.b0, c.b1));
        removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        EXPECT_EQ(segments(*a), c.earlierLeft);
        EXPECT_EQ(segments(*b), c.laterLeft);
        // The removing form edits the paths and reports nothing in found.
        EXPECT_TRUE(remover.found.isEmpty());
    }
}

TEST_F(OverlapTest, SharedEdgeOfTwoSquaresGoesFromTheLaterOne)
{
    // The shared edge's ends coincide in one order or the other, so the result is the same
    // whichever way the second square is traced.
    for (const bool sameDirection : {true, false}) {
        SCOPED_TRACE(sameDirection);
        owned.clear();
        remover.shapes.clear();
        PathShape *left = add(squarePath(0, 0, 10));
        // Counter-clockwise it runs down the shared edge, clockwise up.
        PathShape *right = add(squarePath(10, 0, 10, !sameDirection));
        removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        EXPECT_EQ(left->prims.size(), 4);
        ASSERT_EQ(right->prims.size(), 3);
        for (const auto &[x0, y0, x1, y1] : segments(*right))
            EXPECT_FALSE(x0 == 10 && x1 == 10);
        // The opened square runs from one end of the gap to the other.
        EXPECT_FALSE(right->isMultiPart());
    }
}

// Each inner edge of a 3 x 3 grid of separate boxes survives once.
TEST_F(OverlapTest, GridOfBoxesKeepsEveryEdgeOnce)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            add(squarePath(c * 10.0f, r * 10.0f, 10));
    removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    // A multiset, so that an edge left in two boxes shows up as a count of two instead of
    // vanishing.
    std::multiset<Segment> edges;
    for (const PathPtr &p : owned)
        for (auto [x0, y0, x1, y1] : segments(*p)) {
            // Puts the smaller end first, so an edge counts as the same one in either direction:
            // (10, 10) to (10, 0) becomes (10, 0) to (10, 10).
            if (std::tie(x1, y1) < std::tie(x0, y0)) {
                std::swap(x0, x1);
                std::swap(y0, y1);
            }
            edges.insert({x0, y0, x1, y1});
        }
    // 3 rows of 4 vertical edges and 4 rows of 3 horizontal ones.
    EXPECT_EQ(edges.size(), 24u);
    // The total alone could hide one doubled edge and one missing edge; a count of one for each
    // rules that out.
    for (const Segment &e : edges)
        EXPECT_EQ(edges.count(e), 1u);
}

TEST_F(OverlapTest, EarlierPrimitivesInsideALaterEdgeGoAndTheScanRestarts)
{
    // The first two edges lie within the long line at 0.2 to 0.4 and 0.4 to 0.6, so both go, each
    // removal starting the shape again. The last edge touches the line at one end only, its other
    // end being 5 away, and stays.
    PathShape *a = add(polyPath({{2, 0}, {4, 0}, {6, 0}, {6, 5}}, false));
    PathShape *b = add(segment({0, 0}, {10, 0}));
    removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    EXPECT_EQ(segments(*a), (std::vector<Segment>{{6, 0, 6, 5}}));
    EXPECT_EQ(segments(*b), (std::vector<Segment>{{0, 0, 10, 0}}));
}

TEST_F(OverlapTest, PrimitivesOfOneShapeNeverRemoveEachOther)
{
    // The path runs back over itself, so its edges would match if they were compared with one
    // another.
    PathShape *a = add(polyPath({{0, 0}, {10, 0}, {0, 0}, {5, 0}}, false));
    removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    EXPECT_EQ(a->prims.size(), 3);
    findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    EXPECT_TRUE(remover.found.isEmpty());
}

TEST_F(OverlapTest, ProgressAfterEachShapeWithAPath)
{
    FakeProgressDialogs fake;
    add(segment({0, 0}, {1, 0}));
    GroupShape group; // no path: skipped, no progress
    remover.shapes.append(&group);
    add(segment({0, 1}, {1, 1}));
    for (const bool removing : {true, false}) {
        std::unique_ptr<Progress> progress = openProgressDialog({});
        if (removing)
            removeOverlappingLines(remover, kTolerance, progress.get(), 10, 100);
        else
            findOverlappingLines(remover, kTolerance, progress.get(), 10, 100);
        // Three shapes are listed, so the values fit steps of 30 from 10 to 100: 10 for the first
        // shape and 10 + 90 * 2/3 = 70 for the third. The group's 40 is absent.
        EXPECT_EQ(fake.dialogs.back().values, (std::vector<int>{10, 70}));
    }

    OverlapRemover empty;
    std::unique_ptr<Progress> progress = openProgressDialog({});
    findOverlappingLines(empty, kTolerance, progress.get(), 0, 100);
    removeOverlappingLines(empty, kTolerance, progress.get(), 0, 100);
    EXPECT_TRUE(fake.dialogs.back().values.empty());
    EXPECT_TRUE(empty.found.isEmpty());
}

TEST_F(OverlapTest, BadCoordinatesAndTolerancesChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The first two lines are identical, so a bad tolerance that was let through would show at
    // once by taking the second.
    PathShape *a = add(segment({0, 0}, {10, 0}));
    PathShape *b = add(segment({0, 0}, {10, 0}));
    PathShape *c = add(segment({nan, 0}, {10, 0}));
    PathShape *d = add(segment({0, 0}, {inf, 0}));
    // The negative value is worth its own case: squared it is a positive 1, so a comparison of
    // squares alone would accept points 1 mm apart.
    for (const float tolerance : {nan, inf, -1.0f}) {
        removeOverlappingLines(remover, tolerance, nullptr, 0, 1);
        findOverlappingLines(remover, tolerance, nullptr, 0, 1);
        EXPECT_TRUE(remover.found.isEmpty());
    }
    for (PathShape *p : {a, b, c, d})
        EXPECT_EQ(p->prims.size(), 1);
    // A huge tolerance still reaches the grid's cells in range.
    findOverlappingLines(remover, 1e30f, nullptr, 0, 1);
    // An ordinary removal still works with the NaN and infinite lines in the list: the second copy
    // goes.
    removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    EXPECT_TRUE(b->prims.isEmpty());
}

// ---- the detecting form ----

TEST_F(OverlapTest, SharedEdgeIsRecordedForTheEarlierShapeOnly)
{
    struct Case
    {
        const char *name;
        bool sameDirection;
    };
    for (const Case &c : {Case{"same direction", true}, Case{"reversed", false}}) {
        SCOPED_TRACE(c.name);
        owned.clear();
        remover.shapes.clear();
        PathShape *left = add(squarePath(0, 0, 10));
        add(squarePath(10, 0, 10, !c.sameDirection));
        findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        ASSERT_EQ(remover.found.size(), 1);
        EXPECT_EQ(remover.found.at(0).shape, left);
        // Primitive 1 is the first square's edge from (10, 0) to (10, 10), the one both squares
        // share.
        EXPECT_EQ(remover.found.at(0).primitives, (QList<int32_t>{1}));
        EXPECT_EQ(left->prims.size(), 4); // nothing changed
    }
}

// Two identical lines: before the mend the later one was recorded as well,
// and Delete Overlapping Lines took the edge out of both.
TEST_F(OverlapTest, IdenticalLinesAreRecordedOnce)
{
    PathShape *first = add(segment({0, 0}, {10, 0}));
    add(segment({0, 0}, {10, 0}));
    add(segment({10, 0}, {0, 0}));
    findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    // Three copies give two records. The third has no later copy to leave the edge to, so it is
    // not recorded and one line would remain after deleting the others.
    ASSERT_EQ(remover.found.size(), 2);
    EXPECT_EQ(remover.found.at(0).shape, first);
    // The second copy still has a third, later one to leave the edge to.
    EXPECT_EQ(remover.found.at(1).shape, remover.shapes.at(1));
}

TEST_F(OverlapTest, ShorterLineInsideALongerOneIsRecordedWhicheverComesFirst)
{
    for (const bool shortFirst : {true, false}) {
        owned.clear();
        remover.shapes.clear();
        PathShape *shortLine = nullptr;
        if (shortFirst)
            shortLine = add(segment({2, 0}, {8, 0}));
        add(segment({0, 0}, {10, 0}));
        if (!shortFirst)
            shortLine = add(segment({2, 0}, {8, 0}));
        findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        // Being inside a longer line does not depend on list order, unlike equal edges, where only
        // the earlier is recorded.
        ASSERT_EQ(remover.found.size(), 1);
        EXPECT_EQ(remover.found.at(0).shape, shortLine);
    }
}

TEST_F(OverlapTest, CurvesAreMatchedByTheirControlPoints)
{
    // Both curves end at (0, 0) and (10, 0), so the ends alone cannot tell the cases apart. The
    // controls given here are used only when the second shape is a curve.
    struct Case
    {
        const char *name;
        bool secondIsCubic;
        Point2 c1, c2;
        bool recorded;
    };
    const std::vector<Case> cases = {
        {"cubic and line with matching ends", false, {}, {}, false},
        {"two cubics, other controls", true, {3, 6}, {7, 6}, false},
        {"two equal cubics", true, {3, 5}, {7, 5}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        owned.clear();
        remover.shapes.clear();
        auto curve = std::make_unique<PathShape>();
        appendCubic(*curve, {0, 0}, {3, 5}, {7, 5}, {10, 0});
        PathShape *first = add(std::move(curve));
        if (c.secondIsCubic) {
            auto other = std::make_unique<PathShape>();
            appendCubic(*other, {0, 0}, c.c1, c.c2, {10, 0});
            add(std::move(other));
        } else {
            add(segment({0, 0}, {10, 0}));
        }
        findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        ASSERT_EQ(remover.found.size(), c.recorded ? 1 : 0);
        if (c.recorded) {
            EXPECT_EQ(remover.found.at(0).shape, first);
        }
    }
}

// A line on a curve's chord lies off the curve, so Delete Overlapping Lines
// must not take it.
TEST_F(OverlapTest, LineOnACurvesChordIsNotRecorded)
{
    // The ends lie on y = 0, but halfway along the curve is at y = 0.75 * 5 = 3.75. Projected on
    // the chord, the line would wrongly seem covered at 0.2 to 0.8.
    auto curve = std::make_unique<PathShape>();
    appendCubic(*curve, {0, 0}, {3, 5}, {7, 5}, {10, 0});
    add(std::move(curve));
    add(segment({2, 0}, {8, 0}));
    findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    EXPECT_TRUE(remover.found.isEmpty());
}

TEST_F(OverlapTest, DetectingFormComparesInWorldCoordinates)
{
    PathShape *first = add(segment({0, 0}, {10, 0}));
    // Drawn 5 mm up, placed back on the first line by its group.
    auto *moved = segment({0, 5}, {10, 5}).release();
    // The group takes the released path as its child, while the remover lists the child itself.
    // Its world position therefore depends on the group's transform: 5 - 5 = 0.
    GroupShape group;
    group.addChild(moved, true);
    group.setTransform(Matrix2::fromTranslation({0, -5}));
    remover.shapes.append(moved);
    // Drawn on the first line, moved off it by its own transform.
    PathShape *off = add(segment({0, 0}, {10, 0}));
    off->setTransform(Matrix2::fromTranslation({0, 3}));
    findOverlappingLines(remover, kTolerance, nullptr, 0, 1);
    // The moved line coincides with the first but comes later, so it is not recorded itself. The
    // last line lies at y = 3 in the world and matches nothing.
    ASSERT_EQ(remover.found.size(), 1);
    EXPECT_EQ(remover.found.at(0).shape, first);
}

TEST_F(OverlapTest, DeleteOverlappingLinesSearchReturnsRealRecords)
{
    PathShape *left = add(squarePath(0, 0, 10));
    add(squarePath(10, 0, 10));
    QList<OverlapRecord> out;
    runOverlapSearch(remover, out, 0.025f, nullptr, 0, 1);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.at(0).shape, left);
    EXPECT_EQ(out.at(0).primitives, (QList<int32_t>{1}));
}

// ---- the removal against the pairwise scan ----

// Cases where the order of the scan shows: what goes first, where a loop
// opens, where a later line on the same infinite line stops the deletions
// pending, where the earlier shape loses a primitive and starts again.
TEST_F(OverlapTest, RemovalMatchesThePairwiseScan)
{
    // Each drawing gives its lines, closed flags and start vertices in that order, a start of -1
    // standing beside real vertex indexes. The optional lists stay empty.
    const struct
    {
        const char *name;
        Drawing drawing;
    } cases[] = {
        {"a square traced twice, started at another corner",
         {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 10}, {0, 10}, {0, 0}, {10, 0}}}, {true, true}, {-1, 2}}},
        {"short edges under a long one, then one further along the same line",
         {{{{0, 0}, {10, 0}}, {{2, 0}, {4, 0}, {6, 0}, {6, 3}, {20, 0}, {30, 0}, {30, 5}}}, {false, false}, {-1, 3}}},
        {"covered edges on either side of an edge further along the same line",
         {{{{0, 0}, {10, 0}},
           {{1, 0}, {3, 0}, {3, 5}, {50, 5}, {50, 0}, {60, 0}, {60, 5}, {5, 5}, {5, 0}, {7, 0}}},
          {false, false},
          {-1, -1}}},
        {"the earlier shape lies inside a later edge and starts again",
         {{{{2, 0}, {4, 0}, {6, 0}, {6, 5}, {4, 5}, {3, 0}}, {{0, 0}, {10, 0}}}, {false, false}, {5, 0}}},
        {"partial overlaps shorten both ends of one edge",
         {{{{0, 0}, {3, 0}}, {{7, 0}, {10, 0}}, {{2, 0}, {8, 0}, {8, 4}}}, {false, false, false}, {-1, -1, 0}}},
        {"a loop opened where its only gap is, equal vertices merged",
         {{{{0, 0}, {10, 0}}, {{10, 0}, {0, 0}, {0, 6}, {10, 6}, {10, 0}, {5, 3}}}, {false, true}, {-1, 4}}},
        {"zero-length primitives and repeated points",
         {{{{0, 0}, {5, 0}, {5, 0}, {10, 0}}, {{5, 0}, {5, 0}, {0, 0}, {10, 0}}}, {false, false}, {-1, 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectSameRemoval(c.drawing);
    }
}

// Random lines on a coarse lattice, nudged within and beyond the
// tolerance: shared, covered, covering and partly overlapping edges in
// every order.
TEST_F(OverlapTest, RandomDrawingsMatchThePairwiseScan)
{
    // The fixed seed repeats the same drawings from run to run, so a failing round can be run
    // again.
    std::mt19937 random(124);
    std::uniform_int_distribution<int> lattice(0, 4);
    std::uniform_int_distribution<int> nudge(-3, 3);
    std::uniform_int_distribution<int> count(2, 9);
    std::uniform_int_distribution<int> shapes(2, 6);
    for (int round = 0; round < 300; ++round) {
        Drawing d;
        const int n = shapes(random);
        for (int k = 0; k < n; ++k) {
            Polyline line;
            const int points = count(random);
            // Points fall on x = 0 to 8 and y = 0 to 4 in steps of 2, so edges often coincide. The
            // nudge of up to 0.03 each way puts two points on one lattice place up to 0.06 apart
            // per axis, on both sides of the tolerance.
            for (int p = 0; p < points; ++p)
                line.push_back(Point2(float(lattice(random)) * 2.0f + float(nudge(random)) * 0.01f,
                                      float(lattice(random) % 3) * 2.0f + float(nudge(random)) * 0.01f));
            d.lines.push_back(line);
            d.closed.push_back(random() % 2 == 0);
            // Gives -1 up to the last point's index: with 5 points, a remainder of 0 to 5 becomes
            // -1 to 4.
            d.startVertex.push_back(int(random() % (points + 1)) - 1);
            d.turn.push_back(random() % 3 == 0 ? int(random() % points) : 0);
            d.closeOnCopy.push_back(random() % 3 == 0);
            Polyline part;
            // One path in three gets a second part of 2 to 4 points, placed without a nudge.
            if (random() % 3 == 0)
                for (int p = 0, m = 2 + int(random() % 3); p < m; ++p)
                    part.push_back(Point2(float(lattice(random)) * 2.0f, float(lattice(random) % 3) * 2.0f));
            d.second.push_back(part);
            d.secondAt.push_back(int(random() % points));
        }
        SCOPED_TRACE(round);
        expectSameRemoval(d);
        // Stops at the first failing round, so its trace is not buried under those of later
        // rounds.
        if (HasFailure())
            return;
    }
}

// A generated outline is only read: it neither loses nor gives up edges,
// and a later path it covers still loses them, the scan going on past the
// deletion.
TEST_F(OverlapTest, GeneratedOutlinesTakePartWithoutBeingEdited)
{
    for (const bool rectFirst : {true, false}) {
        SCOPED_TRACE(rectFirst);
        // One rectangle per algorithm, so that an edit made by one run could not reach the other
        // and would show in the comparison at the end.
        RectShape indexedRect;
        RectShape scannedRect;
        for (RectShape *r : {&indexedRect, &scannedRect}) {
            // The sizes are written straight into the fields, so the shape is invalidated
            // afterwards to have its outline follow them, with corners at -5 and 5.
            r->halfWidth = 5.0f;
            r->halfHeight = 5.0f;
            r->invalidate();
        }
        // The rectangle's bottom edge covers the first edge of the second
        // path and lies inside its fifth: the deletion renumbers the path
        // and the scan goes on at the next place, past the sixth edge.
        Drawing d{{{{-5, -5}, {5, -5}, {5, 5}},
                   {{-5, -5}, {-4, -5}, {-4, 0}, {-6, 0}, {-6, -5}, {6, -5}, {4, -5}, {4, 3}}},
                  {false, false},
                  {-1, -1}};
        std::vector<PathPtr> indexed = pathsOf(d);
        std::vector<PathPtr> scanned = pathsOf(d);
        OverlapRemover remover;
        QList<Shape *> scannedList;
        // The position decides the rectangle's part: listed first it covers edges of the path,
        // listed last its own edges are the ones that would have to go.
        if (rectFirst) {
            remover.shapes.append(&indexedRect);
            scannedList.append(&scannedRect);
        }
        for (size_t k = 0; k < indexed.size(); ++k) {
            remover.shapes.append(indexed[k].get());
            scannedList.append(scanned[k].get());
        }
        if (!rectFirst) {
            remover.shapes.append(&indexedRect);
            scannedList.append(&scannedRect);
        }
        removeOverlappingLines(remover, kTolerance, nullptr, 0, 1);
        pairwise::remove(scannedList, kTolerance);
        for (size_t k = 0; k < indexed.size(); ++k)
            EXPECT_EQ(listsOf(*indexed[k]), listsOf(*scanned[k])) << "path " << k;
        EXPECT_EQ(listsOf(*indexedRect.toPath()), listsOf(*scannedRect.toPath()));
    }
}

// The same drawings moved about by their own transforms: the search finds
// what the pairwise search finds, in world coordinates.
TEST_F(OverlapTest, RandomDrawingsAreSearchedAsThePairwiseSearchDoes)
{
    std::mt19937 random(125);
    std::uniform_int_distribution<int> lattice(0, 4);
    std::uniform_int_distribution<int> nudge(-3, 3);
    std::uniform_int_distribution<int> count(2, 9);
    for (int round = 0; round < 300; ++round) {
        std::vector<PathPtr> paths;
        OverlapRemover remover;
        const int n = 2 + int(random() % 5);
        for (int k = 0; k < n; ++k) {
            Polyline line;
            for (int p = 0, points = count(random); p < points; ++p)
                line.push_back(Point2(float(lattice(random)) * 2.0f + float(nudge(random)) * 0.01f,
                                      float(lattice(random) % 3) * 2.0f + float(nudge(random)) * 0.01f));
            paths.push_back(std::move(pathsOf(Drawing{{line}, {random() % 2 == 0}, {-1}}).front()));
            // Drawn elsewhere and put back by the transform, now and then.
            if (random() % 2 == 0) {
                // The vertices move back by this amount and the transform adds it again, so the
                // world position stays the same but for rounding. A search in the paths' own
                // coordinates would miss these matches.
                const Point2 by(float(lattice(random)), float(lattice(random)));
                for (Vert &v : paths.back()->verts) {
                    v.x -= by.x;
                    v.y -= by.y;
                    // The control points are moved with the vertex, so they do not stay behind at
                    // the old position.
                    v.c0x = v.c1x = v.x;
                    v.c0y = v.c1y = v.y;
                }
                paths.back()->setTransform(Matrix2::fromTranslation(by));
            }
            remover.shapes.append(paths.back().get());
        }
        SCOPED_TRACE(round);
        ASSERT_TRUE(findOverlappingLines(remover, kTolerance, nullptr, 0, 1));
        // The search changes no path, so both run on the same shapes and the records can be
        // compared by pointer.
        const QList<OverlapRecord> expected = pairwise::search(remover.shapes, kTolerance);
        // An assertion, because the loop below reads both lists by the same index. The records
        // must also agree in order, both lists following the order of the shapes.
        ASSERT_EQ(remover.found.size(), expected.size());
        for (qsizetype r = 0; r < expected.size(); ++r) {
            EXPECT_EQ(remover.found.at(r).shape, expected.at(r).shape);
            EXPECT_EQ(remover.found.at(r).primitives, expected.at(r).primitives);
        }
    }
}
