/*
 * Measures paths and checks the operations that rearrange them: baking the transform, reversing,
 * rotating the start, compacting vertices, closing gaps, breaking apart and joining. A path is a
 * vertex list plus primitives that refer to it by index, and control points live in the vertices,
 * so each operation has to keep indices, controls and startVertex in step. Expected values are
 * worked out by hand, except for compactVertices(), which is also compared with a plain search
 * written in the test. breakApart() and joinWith() return new shapes that the caller must delete.
 */
#include "model/shapes/pathshape.h"
#include "pathfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using PathMeasure = LiveShapes;

TEST_F(PathMeasure, LengthOfLinesAndStraightCubic)
{
    PathPtr sq = squarePath(0, 0, 2);
    EXPECT_NEAR(sq->length(nullptr), 8.0, 1e-9);
    const Matrix2 twice = Matrix2::fromScale(2.0f);
    EXPECT_NEAR(sq->length(&twice), 16.0, 1e-9);

    PathShape straight;
    appendCubic(straight, {0, 0}, {1, 1}, {2, 2}, {3, 3});
    EXPECT_NEAR(straight.length(nullptr), std::sqrt(18.0), 0.001);

    // A quarter circle of radius 10 (k = 0.5522848).
    PathShape arc;
    const float k = 0.5522848f * 10.0f;
    appendCubic(arc, {10, 0}, {10, k}, {k, 10}, {0, 10});
    EXPECT_NEAR(arc.length(nullptr), 10.0 * M_PI / 2.0, 0.01);
}

TEST_F(PathMeasure, SignedAreaTable)
{
    struct Case
    {
        const char *name;
        PathPtr path;
        float area;
    };
    // The area treats an open path as if it were closed, so the square lacking its last side still
    // counts 1.0. Counter-clockwise is positive, and a lone line encloses nothing.
    Case cases[] = {
        {"ccw", squarePath(0, 0, 1, true), 1.0f},
        {"cw", squarePath(0, 0, 1, false), -1.0f},
        {"open at its last side", polyPath({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false), 1.0f},
        {"one line", polyPath({{0, 0}, {1, 1}}, false), 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(c.path->signedArea(nullptr), c.area, 1e-6) << c.name;

    PathPtr sq = squarePath(0, 0, 1);
    // A null matrix means the shape's own transform, giving 1 * 3 * 3 = 9. An explicit matrix
    // replaces it, so the identity gives the untransformed 1.
    sq->setTransform(Matrix2::fromScale(3.0f));
    EXPECT_NEAR(sq->signedArea(nullptr), 9.0f, 1e-5);
    EXPECT_NEAR(sq->signedArea(&Matrix2::identity), 1.0f, 1e-6);
}

TEST_F(PathMeasure, SignedAreaOfCubicCircle)
{
    PathShape circle;
    const float k = 0.5522848f;
    appendCubic(circle, {1, 0}, {1, k}, {k, 1}, {0, 1});
    appendCubic(circle, {0, 1}, {-k, 1}, {-1, k}, {-1, 0});
    appendCubic(circle, {-1, 0}, {-1, -k}, {-k, -1}, {0, -1});
    appendCubic(circle, {0, -1}, {k, -1}, {1, -k}, {1, 0});
    EXPECT_NEAR(circle.signedArea(nullptr), M_PI, 0.02);
}

TEST_F(PathMeasure, BakeTransformModes)
{
    PathPtr sq = squarePath(0, 0, 1);
    sq->setTransform(Matrix2::fromTranslation({5, 0}));
    // Mode 1 leaves a pure translation in the transform and the vertices where they were.
    sq->bakeTransform(1);
    EXPECT_EQ(sq->transform.e, 5.0f);
    EXPECT_EQ(sq->verts.at(1).x, 1.0f);

    // Mode 0 bakes the translation too: 1 + 5 = 6. The control points move with the vertex even
    // though only lines use it.
    sq->bakeTransform(0);
    EXPECT_TRUE(sq->transform.isIdentity());
    EXPECT_EQ(sq->verts.at(1).x, 6.0f);
    EXPECT_EQ(sq->verts.at(1).c0x, 6.0f);

    Matrix2 scaled = Matrix2::fromScale(2.0f);
    sq->setTransform(scaled);
    // With a scale in the transform, mode 1 does bake: y goes from 1 to 2 and the transform is
    // reset.
    sq->bakeTransform(1);
    EXPECT_TRUE(sq->transform.isIdentity());
    EXPECT_EQ(sq->verts.at(2).y, 2.0f);
}

TEST_F(PathMeasure, ReverseAndRotate)
{
    PathShape p;
    appendCubic(p, {0, 0}, {1, 0}, {2, 1}, {3, 1});
    p.verts.append(Vert(3, 5));
    p.prims.append(Prim(Prim::Line, 1, 2));
    // Reversing flips the list order, swaps the ends of each primitive and swaps the two controls
    // of each vertex. Without the last step the cubic would bend differently.
    p.reverse();
    ASSERT_EQ(p.prims.size(), 2);
    EXPECT_EQ(p.prims.at(0), Prim(Prim::Line, 2, 1));
    EXPECT_EQ(p.prims.at(1), Prim(Prim::Cubic, 1, 0));
    // The reversed cubic starts at vertex 1 and leaves it by the old incoming control.
    EXPECT_EQ(p.verts.at(1).c0x, 2.0f);
    EXPECT_EQ(p.verts.at(0).c1x, 1.0f);

    PathPtr sq = squarePath(0, 0, 1);
    sq->rotateStartTo(2);
    EXPECT_EQ(sq->prims.at(0).start, 2);
    EXPECT_EQ(sq->prims.at(3).start, 1);
    // The list has primitives 0 to 3, so 4 is out of range and is ignored; 0 is already the start.
    // Neither call undoes the rotation above.
    sq->rotateStartTo(4);
    sq->rotateStartTo(0);
    EXPECT_EQ(sq->prims.at(0).start, 2);
}

TEST_F(PathMeasure, CompactVerticesMergesAndDrops)
{
    // Two parts; the second repeats vertex 1 of the first by value; vertex 4 is unused.
    PathShape p;
    for (Point2 q : {Point2(0, 0), Point2(1, 0), Point2(1, 1), Point2(1, 0), Point2(9, 9),
                     Point2(2, 0)})
        p.verts.append(Vert(q.x, q.y));
    p.prims.append(Prim(Prim::Line, 0, 1));
    p.prims.append(Prim(Prim::Line, 1, 2));
    p.prims.append(Prim(Prim::Line, 3, 5));
    p.startVertex = 5;
    p.compactVertices();
    // Vertices 0, 1 and 2 stay, 3 folds into 1, 4 is dropped and 5 becomes 3. The third line thus
    // turns from 3-5 into 1-3, and startVertex moves from 5 to 3.
    ASSERT_EQ(p.verts.size(), 4);
    ASSERT_EQ(p.prims.size(), 3);
    EXPECT_EQ(p.prims.at(2).start, 1);
    EXPECT_EQ(p.prims.at(2).end, 3);
    EXPECT_EQ(p.verts.at(p.startVertex).x, 2.0f);
    EXPECT_EQ(p.verts.pool, nullptr);

    // One open part listed from its middle: the walk starts at the part's first primitive.
    PathShape q;
    for (Point2 r : {Point2(0, 0), Point2(1, 0), Point2(2, 0)})
        q.verts.append(Vert(r.x, r.y));
    q.prims.append(Prim(Prim::Line, 1, 2));
    q.prims.append(Prim(Prim::Line, 0, 1));
    // The only primitive that does not start where its predecessor ends, counting round the list,
    // is the second, so the walk begins there.
    q.compactVertices();
    EXPECT_EQ(q.prims.at(0), Prim(Prim::Line, 0, 1));
    EXPECT_EQ(q.prims.at(1), Prim(Prim::Line, 1, 2));
    EXPECT_EQ(q.verts.at(0).x, 0.0f);
}

// Below and above the size where the merge stops comparing one by one and
// takes a table, equal vertices (0 and -0 alike, never a NaN, the flag byte
// counting) merge as a plain search through the kept ones merges them.
TEST_F(PathMeasure, CompactVerticesMergesAsAPlainSearchAtEverySize)
{
    // The fixed seed lets a failing round be repeated. So few distinct values make equal vertices
    // common.
    std::mt19937 rng(4);
    const float values[] = {0.0f, -0.0f, 1.0f, 2.5f, std::nanf("")};
    for (int round = 0; round < 200; ++round) {
        PathShape p;
        const int nv = 2 + int(rng() % 40);
        for (int i = 0; i < nv; ++i) {
            Vert v(values[rng() % 5], values[rng() % 4]);
            v.c0x = values[rng() % 3];
            v.flag = rng() % 5 == 0 ? 1u : 0u;
            p.verts.append(v);
        }
        const int np = 1 + int(rng() % 30);
        for (int i = 0; i < np; ++i)
            p.prims.append(Prim(Prim::Line, int(rng() % nv), int(rng() % nv)));
        // Ranges from -1 to nv, so both an unset start and one just past the end occur.
        p.startVertex = int(rng() % (nv + 2)) - 1;

        // The plain merge: the walk from the same first primitive, each
        // vertex looked for among those kept so far.
        const QList<Prim> old = p.prims;
        const QList<Vert> oldVerts = p.verts;
        int boundaries = 0, last = 0;
        for (int i = 0; i < np; ++i)
            if (old.at(i).start != old.at((i - 1 + np) % np).end) {
                ++boundaries;
                last = i;
            }
        const int first = boundaries < 2 ? last : 0;
        QList<Vert> verts;
        QList<Prim> prims;
        // Remembers the new index of each old vertex, -1 meaning not visited. A vertex holding NaN
        // never equals anything, so only this table lets two primitives go on sharing it.
        std::vector<int> mapped(size_t(nv), -1);
        // The first equal vertex wins, so its exact bytes are the ones kept, for example 0 rather
        // than a later -0.
        auto find = [&](const Vert &v) {
            for (qsizetype i = 0; i < verts.size(); ++i)
                if (verts.at(i) == v)
                    return int(i);
            return -1;
        };
        auto map = [&](int i) {
            if (mapped[size_t(i)] < 0) {
                mapped[size_t(i)] = find(oldVerts.at(i));
                if (mapped[size_t(i)] < 0) {
                    mapped[size_t(i)] = int(verts.size());
                    verts.append(oldVerts.at(i));
                }
            }
            return mapped[size_t(i)];
        };
        for (int k = 0; k < np; ++k) {
            const Prim &q = old.at((first + k) % np);
            // The start is mapped in a statement of its own because map() appends as it goes and
            // C++ does not fix the order of function arguments. Mapping the end first would number
            // the vertices differently.
            const int a = map(q.start);
            prims.append(Prim(q.type, a, map(q.end)));
        }
        // A start vertex that no primitive uses can still land on an equal vertex that was kept;
        // otherwise it becomes -1, as does one out of range.
        int start = -1;
        if (p.startVertex >= 0 && p.startVertex < nv) {
            start = mapped[size_t(p.startVertex)];
            if (start < 0)
                start = find(oldVerts.at(p.startVertex));
        }

        p.compactVertices();
        ASSERT_EQ(p.verts.size(), verts.size()) << round;
        // Compared byte by byte, since == cannot tell 0 from -0 and never accepts a NaN. This also
        // shows which of several equal vertices was kept.
        for (qsizetype i = 0; i < verts.size(); ++i)
            EXPECT_EQ(std::memcmp(&p.verts.at(i), &verts.at(i), sizeof(Vert)), 0) << round << " " << i;
        EXPECT_EQ(QList<Prim>(p.prims), prims) << round;
        EXPECT_EQ(p.startVertex, start) << round;
    }
}

TEST_F(PathMeasure, CloseGapsTable)
{
    struct Case
    {
        float gap;
        float tolerance;
        bool merge;
        bool changed;
        int prims;      // after
        float movedX;   // x of the vertex the last line now ends on
    };
    const Case cases[] = {
        {0.0001f, 1.0f, false, true, 4, 0.0f},   // re-pointed, nothing moves
        {0.5f, 1.0f, false, true, 5, 0.0f},      // a closing line is added
        {0.5f, 1.0f, true, true, 4, 0.25f},      // the ends meet half-way
        {0.5f, 0.1f, false, false, 4, 0.0f},     // too far apart
    };
    for (const Case &c : cases) {
        // Four lines over five vertices, the last ending c.gap to the right of the first vertex.
        PathPtr p = polyPath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {c.gap, 0}}, false);
        EXPECT_EQ(p->closeGaps(c.tolerance, c.merge), c.changed) << c.gap;
        EXPECT_EQ(p->prims.size(), c.prims) << c.gap;
        if (!c.changed)
            continue;
        EXPECT_TRUE(p->isClosed()) << c.gap;
        EXPECT_EQ(p->prims.first().start, p->prims.last().end) << c.gap;
        // Four primitives mean that no line was added: the two end vertices became one, leaving 4
        // of 5. When merging, that one sits midway between 0 and 0.5.
        if (c.prims == 4) {
            EXPECT_EQ(p->verts.size(), 4);
            EXPECT_FLOAT_EQ(p->verts.at(p->prims.first().start).x, c.movedX) << c.gap;
        }
    }
}

TEST_F(PathMeasure, BreakApartTwoClosedParts)
{
    PathPtr a = squarePath(0, 0, 1);
    PathPtr b = squarePath(5, 5, 2);
    a->appendPath(*b);
    a->cutOrder = 3;
    a->setTransform(Matrix2::fromTranslation({1, 2}));

    QList<Shape *> parts;
    a->breakApart(parts);
    ASSERT_EQ(parts.size(), 2);
    for (Shape *s : parts) {
        auto *p = static_cast<PathShape *>(s);
        // Each part gets vertices of its own, numbered from 0, while the cut order and transform
        // are copied from the source.
        EXPECT_EQ(p->verts.size(), 4);
        EXPECT_EQ(p->prims.size(), 4);
        EXPECT_EQ(p->prims.first().start, 0);
        EXPECT_TRUE(p->isClosed());
        EXPECT_EQ(p->cutOrder, 3);
        EXPECT_EQ(p->transform.f, 2.0f);
    }
    // The translation by 1 stays in the transform, so the stored x is still 5. The second part in
    // the list is the second square.
    EXPECT_EQ(static_cast<PathShape *>(parts[1])->verts.at(0).x, 5.0f);
    qDeleteAll(parts);
}

// The start and end of each primitive.
static QList<Point2> walk(const PathShape &p)
{
    QList<Point2> out;
    for (const Prim &q : p.prims)
        out << p.vertexPoint(q.start) << p.vertexPoint(q.end);
    return out;
}

TEST_F(PathMeasure, JoinWithTable)
{
    {
        // End to start: one open path of two lines.
        PathPtr l1 = polyPath({{0, 0}, {5, 0}}, false);
        PathPtr l2 = polyPath({{5, 0}, {5, 5}}, false);
        // The smart pointer takes ownership of the new path; the inputs stay as they were.
        std::unique_ptr<PathShape> j(l1->joinWith(l2.get(), 0.01f));
        ASSERT_TRUE(j);
        EXPECT_EQ(j->prims.size(), 2);
        // The two vertices at (5, 0) are merged into one, so four become three.
        EXPECT_EQ(j->verts.size(), 3);
        EXPECT_FALSE(j->isClosed());
        EXPECT_EQ(j->verts.at(j->prims.first().start).x, 0.0f);
        EXPECT_EQ(j->verts.at(j->prims.last().end).y, 5.0f);
        EXPECT_EQ(l1->prims.size(), 1);
    }
    {
        // A V whose free ends also meet within the tolerance closes.
        PathPtr l1 = polyPath({{0, 0}, {5, 5}}, false);
        PathPtr l2 = polyPath({{5, 5}, {0.2f, 0}}, false);
        std::unique_ptr<PathShape> v(l1->joinWith(l2.get(), 0.5f));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->prims.size(), 2);
        // The free ends at x = 0 and x = 0.2 merge as well, leaving the tip and one closing
        // vertex.
        EXPECT_EQ(v->verts.size(), 2);
        EXPECT_TRUE(v->isClosed());
        // A closing tolerance of its own: the same free ends 0.2 apart stay open.
        std::unique_ptr<PathShape> open(l1->joinWith(l2.get(), 0.5f, 0.0025f));
        ASSERT_TRUE(open);
        EXPECT_FALSE(open->isClosed());
        EXPECT_EQ(open->prims.size(), 2);
        // Joined at other's end: other runs reversed behind this path.
        PathPtr l3 = polyPath({{9, 9}, {5, 5}}, false);
        std::unique_ptr<PathShape> w(l1->joinWith(l3.get(), 0.5f));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->verts.at(w->prims.last().end).x, 9.0f);
        EXPECT_FALSE(w->isClosed());
    }
    {
        // Start to start: this path is reversed so the join is at its end.
        PathPtr l1 = polyPath({{0, 0}, {5, 0}}, false);
        PathPtr l2 = polyPath({{0, 0}, {0, 5}}, false);
        std::unique_ptr<PathShape> j(l1->joinWith(l2.get(), 0.01f));
        ASSERT_TRUE(j);
        EXPECT_EQ(j->prims.size(), 2);
        EXPECT_EQ(j->verts.at(j->prims.first().start).x, 5.0f);
        EXPECT_EQ(j->verts.at(j->prims.last().end).y, 5.0f);
    }
    {
        // Three parts, the last ending where the first starts: the free ends
        // are the first break's, (20,0) starting the second part and (10,0)
        // ending the first. Joined there whether this path or the other is
        // turned round.
        PathPtr three = polyPath({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, false);
        // Counted round the list, the third line ends on vertex 0, where the first starts, so
        // there is no break at index 0. The first is before 2-3, which makes the walk 2-3, 4-0,
        // 0-1. Both joins need it reversed: 1-0, 0-4, 3-2.
        three->prims = PrimList(
            QList<Prim>{Prim(Prim::Line, 0, 1), Prim(Prim::Line, 2, 3), Prim(Prim::Line, 4, 0)});
        PathPtr fromStart = polyPath({{20, 0}, {20, 5}}, false);
        std::unique_ptr<PathShape> j(three->joinWith(fromStart.get(), 0.01f));
        ASSERT_TRUE(j);
        const QList<Point2> reversed = {{10, 0}, {0, 0}, {0, 0}, {40, 0}, {30, 0}, {20, 0}, {20, 0}, {20, 5}};
        EXPECT_EQ(walk(*j), reversed);
        PathPtr toEnd = polyPath({{10, 5}, {10, 0}}, false);
        std::unique_ptr<PathShape> k(toEnd->joinWith(three.get(), 0.01f));
        ASSERT_TRUE(k);
        const QList<Point2> appended = {{10, 5}, {10, 0}, {10, 0}, {0, 0}, {0, 0}, {40, 0}, {30, 0}, {20, 0}};
        EXPECT_EQ(walk(*k), appended);
    }
    PathPtr l1 = polyPath({{0, 0}, {5, 0}}, false);
    PathPtr far = polyPath({{8, 0}, {9, 0}}, false);
    PathPtr sq = squarePath(5, 0, 1);
    // Refused in turn: ends 3 apart with a tolerance of 1, a closed path, which has no free end
    // even though its corner touches (5, 0), the path itself, and null.
    EXPECT_EQ(l1->joinWith(far.get(), 1.0f), nullptr);
    EXPECT_EQ(l1->joinWith(sq.get(), 1.0f), nullptr);
    EXPECT_EQ(l1->joinWith(l1.get(), 1.0f), nullptr);
    EXPECT_EQ(l1->joinWith(nullptr, 1.0f), nullptr);
}

TEST_F(PathMeasure, CloseGapsJoinsPartsInListOrder)
{
    PathPtr p = polyPath({{0, 0}, {10, 0}, {10, 10}}, false);
    PathPtr q = polyPath({{10, 10.2f}, {0, 10}, {0, 0.2f}}, false);
    p->appendPath(*q);
    EXPECT_TRUE(p->closeGaps(0.5f, false));
    // Two lines in each part plus one across each of the two gaps of 0.2: 2 + 2 + 2 = 6.
    EXPECT_EQ(p->prims.size(), 6);
    EXPECT_TRUE(p->isClosed());
    EXPECT_FALSE(p->isMultiPart());
    // Sides of 10, 10 and 9.8 plus the two gap lines give 30.2; the slanted top, 10 across and 0.2
    // down, adds the root of 100.04.
    EXPECT_NEAR(p->length(nullptr), 30.2 + std::sqrt(100.04), 1e-4);
}

TEST_F(PathMeasure, BreakApartCarriesManualTabs)
{
    PathPtr a = squarePath(0, 0, 1);
    PathPtr b = squarePath(5, 5, 2);
    a->appendPath(*b);
    a->setTabs({Point2(0.5f, 0), Point2(6, 5)}, true);
    QList<Shape *> parts;
    a->breakApart(parts);
    ASSERT_EQ(parts.size(), 2);
    for (Shape *s : parts)
        EXPECT_EQ(s->primaryTabs.size(), 2);
    qDeleteAll(parts);
}
