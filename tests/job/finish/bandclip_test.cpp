#include "job/finish/bandclip.h"

#include "job/plan/cutplan.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"

#include "model/shapes/pathfixtures.h"
#include "model/shapes/shapetestsupport.h"

#include <memory>

namespace {

using BandClipTest = ShapeTest;

// The primitives of a path as (start point, end point) pairs.
QList<std::pair<Point2, Point2>> segments(const PathShape &p)
{
    QList<std::pair<Point2, Point2>> out;
    for (const Prim &q : p.prims)
        out.append({p.vertexPoint(q.start), p.vertexPoint(q.end)});
    return out;
}

struct Owned
{
    QList<Shape *> list;
    ~Owned() { qDeleteAll(list); }
};

// A scan row of fill output: a point, a burn line with a ramp of power, and
// a point, as the scanners write them.
PathPtr scanRow(float y, uint32_t rowMark)
{
    auto p = std::make_unique<PathShape>();
    auto vertex = [](float x, float y, float power, uint32_t flag) {
        Vert v(x, y);
        v.c0x = v.c1x = power;
        v.c0y = v.c1y = 0.0f;
        v.flag = flag;
        return v;
    };
    p->verts.append(vertex(-8.0f, y, 1.0f, rowMark)); // overscan point outside
    p->verts.append(vertex(2.0f, y, 1.0f, 0));         // overscan point inside
    p->verts.append(vertex(-5.0f, y, 0.4f, rowMark));
    p->verts.append(vertex(15.0f, y, 0.7f, 0));
    p->verts.append(vertex(6.0f, y, 1.0f, 0)); // dot inside
    p->prims.append(Prim(Prim::Line, 0, 0));
    p->prims.append(Prim(Prim::Line, 1, 1));
    p->prims.append(Prim(Prim::Line, 2, 3));
    p->prims.append(Prim(Prim::Line, 4, 4));
    p->pathFlags = PathShape::RasterOutlineFlag;
    return p;
}

} // namespace

TEST_F(BandClipTest, RectanglesAgainstTheHalfOpenBand)
{
    // Inside: an unchanged clone. Across: the two sides cut at the edges,
    // each its own segment since their ends do not meet.
    PathPtr inside = squarePath(0, 12, 6);
    inside->cutOrder = 3;
    PathPtr across = polyPath({{0, 5}, {10, 5}, {10, 25}, {0, 25}}, true);
    across->cutOrder = 4;
    across->powerScale = 0.5f;
    // As on a world path, the lines carry the power scale in their control x.
    for (Vert &v : across->verts) {
        v.c0x = v.c1x = 0.5f;
        v.c0y = v.c1y = 0.0f;
    }
    PathPtr below = squarePath(0, 0, 5);
    Owned out;
    clipShapesToBand({inside.get(), across.get(), below.get()}, 10.0f, 20.0f, false, out.list);
    ASSERT_EQ(out.list.size(), 2);

    auto *clone = static_cast<PathShape *>(out.list.at(0));
    EXPECT_NE(clone, inside.get());
    EXPECT_EQ(clone->verts.data(), inside->verts.data());
    EXPECT_EQ(clone->prims.data(), inside->prims.data());
    EXPECT_EQ(clone->cutOrder, 3);

    auto *cut = static_cast<PathShape *>(out.list.at(1));
    EXPECT_EQ(cut->cutOrder, 4);
    EXPECT_FLOAT_EQ(cut->powerScale, 0.5f);
    const auto segs = segments(*cut);
    ASSERT_EQ(segs.size(), 2);
    EXPECT_EQ(segs.at(0), std::make_pair(Point2(10, 10), Point2(10, 20)));
    EXPECT_EQ(segs.at(1), std::make_pair(Point2(0, 20), Point2(0, 10)));
    EXPECT_EQ(cut->verts.size(), 4);
    // Clipped lines burn at the power scale they had.
    for (const Vert &v : cut->verts) {
        EXPECT_FLOAT_EQ(v.c0x, 0.5f);
        EXPECT_FLOAT_EQ(v.c1x, 0.5f);
        EXPECT_EQ(v.flag, 0u);
    }
    // The source is read, never changed.
    EXPECT_EQ(across->prims.size(), 4);
    EXPECT_EQ(Point2(across->verts.at(0).x, across->verts.at(0).y), Point2(0, 5));
}

TEST_F(BandClipTest, SegmentsOnTheEdgesAndAcrossThem)
{
    struct Case
    {
        const char *name;
        Point2 a, b;
        bool alongX;
        bool kept;
        Point2 ca, cb;
    } cases[] = {
        {"on max", {0, 20}, {30, 20}, false, false, {}, {}},
        {"on min", {0, 10}, {30, 10}, false, true, {0, 10}, {30, 10}},
        {"down through", {4, 30}, {4, 0}, false, true, {4, 20}, {4, 10}},
        {"x band", {-10, 1}, {30, 3}, true, true, {10, 2}, {20, 2.5f}},
        {"touches min from below", {0, 0}, {0, 10}, false, false, {}, {}},
        {"x on max", {20, 0}, {20, 50}, true, false, {}, {}},
    };
    for (const Case &c : cases) {
        // A second segment far inside keeps the path out of the clone case
        // only when the first leaves the band.
        PathPtr p = polyPath({c.a, c.b}, false);
        Owned out;
        clipShapesToBand({p.get()}, 10.0f, 20.0f, c.alongX, out.list);
        ASSERT_EQ(out.list.size(), c.kept ? 1 : 0) << c.name;
        if (!c.kept)
            continue;
        const auto segs = segments(*static_cast<PathShape *>(out.list.at(0)));
        ASSERT_EQ(segs.size(), 1) << c.name;
        EXPECT_NEAR(segs.at(0).first.x, c.ca.x, 1e-4) << c.name;
        EXPECT_NEAR(segs.at(0).first.y, c.ca.y, 1e-4) << c.name;
        EXPECT_NEAR(segs.at(0).second.x, c.cb.x, 1e-4) << c.name;
        EXPECT_NEAR(segs.at(0).second.y, c.cb.y, 1e-4) << c.name;
    }
}

TEST_F(BandClipTest, BitmapsNeverComeOutAndCurvesAreClippedAsChords)
{
    auto bitmap = std::make_unique<BitmapShape>();
    auto curve = std::make_unique<PathShape>();
    appendCubic(*curve, {0, 0}, {40, 5}, {40, 25}, {0, 30});
    Owned out;
    clipShapesToBand({bitmap.get(), curve.get()}, 10.0f, 20.0f, false, out.list);
    ASSERT_EQ(out.list.size(), 1);
    auto *cut = static_cast<PathShape *>(out.list.at(0));
    ASSERT_EQ(cut->prims.size(), 1);
    EXPECT_TRUE(cut->prims.at(0).isLine());
    EXPECT_EQ(segments(*cut).at(0), std::make_pair(Point2(0, 10), Point2(0, 20)));
}

TEST_F(BandClipTest, TransformedPathsAreClippedWhereTheyLie)
{
    // The band is in the design; the copy keeps the transform and its own
    // coordinates.
    PathPtr p = polyPath({{0, 0}, {0, 10}}, false);
    p->setTransform(Matrix2::fromTranslation({0, 5}));
    Owned out;
    clipShapesToBand({p.get()}, 10.0f, 20.0f, false, out.list);
    ASSERT_EQ(out.list.size(), 1);
    auto *cut = static_cast<PathShape *>(out.list.at(0));
    EXPECT_EQ(segments(*cut).at(0), std::make_pair(Point2(0, 5), Point2(0, 10)));
    EXPECT_EQ(cut->bounds().y, 10.0f);
}

TEST_F(BandClipTest, FillOutputKeepsPowerRowMarksAndPoints)
{
    // Band of x values [0, 10): the row's outside point goes, its inside
    // point and dot stay, the burn line is cut with its vertices' power and
    // row mark.
    PathPtr row = scanRow(3.0f, 1u);
    Owned out;
    clipShapesToBand({row.get()}, 0.0f, 10.0f, true, out.list);
    ASSERT_EQ(out.list.size(), 1);
    auto *cut = static_cast<PathShape *>(out.list.at(0));
    EXPECT_EQ(cut->pathFlags & PathShape::RasterOutlineFlag, PathShape::RasterOutlineFlag);
    ASSERT_EQ(cut->prims.size(), 3);

    const Prim point = cut->prims.at(0);
    EXPECT_EQ(point.start, point.end);
    EXPECT_EQ(cut->vertexPoint(point.start), Point2(2, 3));

    const Prim line = cut->prims.at(1);
    const Vert &a = cut->verts.at(line.start);
    const Vert &b = cut->verts.at(line.end);
    EXPECT_EQ(Point2(a.x, a.y), Point2(0, 3));
    EXPECT_EQ(Point2(b.x, b.y), Point2(10, 3));
    EXPECT_FLOAT_EQ(a.c0x, 0.4f);
    EXPECT_FLOAT_EQ(a.c1x, 0.4f);
    EXPECT_EQ(a.flag, 1u);
    EXPECT_FLOAT_EQ(b.c0x, 0.7f);
    EXPECT_EQ(b.flag, 0u);

    const Prim dot = cut->prims.at(2);
    EXPECT_EQ(dot.start, dot.end);
    EXPECT_EQ(cut->vertexPoint(dot.start), Point2(6, 3));

    // Without the mark the same path is plain geometry: its line keeps its
    // vertices' power scale, but no marks and no points.
    PathPtr plain = scanRow(3.0f, 1u);
    plain->pathFlags = 0;
    Owned plainOut;
    clipShapesToBand({plain.get()}, 0.0f, 10.0f, true, plainOut.list);
    ASSERT_EQ(plainOut.list.size(), 1);
    auto *plainCut = static_cast<PathShape *>(plainOut.list.at(0));
    ASSERT_EQ(plainCut->prims.size(), 1);
    const Prim plainLine = plainCut->prims.at(0);
    EXPECT_FLOAT_EQ(plainCut->verts.at(plainLine.start).c0x, 0.4f);
    EXPECT_FLOAT_EQ(plainCut->verts.at(plainLine.end).c0x, 0.7f);
    for (const Vert &v : plainCut->verts)
        EXPECT_EQ(v.flag, 0u);
}

TEST_F(BandClipTest, PlanClipsItsItems)
{
    CutPlan plan;
    plan.items.append(squarePath(0, 12, 6).release());
    plan.items.append(squarePath(0, 30, 6).release());
    Owned out;
    plan.clipItemsToBand(10.0f, 20.0f, false, out.list);
    ASSERT_EQ(out.list.size(), 1);
    EXPECT_NE(out.list.at(0), plan.items.at(0));
    EXPECT_EQ(plan.items.size(), 2);
}
