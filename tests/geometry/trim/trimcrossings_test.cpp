#include "geometry/trim/trimtarget.h"

#include "app/core/bezier.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/undo/undocommandfixture.h"

#include <cmath>

namespace {

class TrimCrossingTest : public UndoCommandTest
{
protected:
    PathShape *add(PathShape *p)
    {
        document->addShape(p, true);
        return p;
    }
    PathShape *addLine(Point2 a, Point2 b) { return add(makePath({{a.x, a.y}, {b.x, b.y}}, {line(0, 1)})); }

    // Every crossing of every primitive of the run path with one tested shape.
    TrimCrossingMap crossingsWith(PathShape *run, Shape *tested)
    {
        TrimTarget t;
        t.target = run;
        TrimCrossingMap map;
        for (int p = 0; p < run->prims.size(); ++p) {
            Rect2 box;
            if (primitiveWorldBounds(run, p, box))
                t.collectCrossings(tested, tested, run, p, box, map);
        }
        return map;
    }

    static int total(const TrimCrossingMap &map)
    {
        int n = 0;
        for (const QList<TrimCrossing> &l : map)
            n += int(l.size());
        return n;
    }

    CutSetting hidden;
};

bool near(const Point2 &a, const Point2 &b, float tol = 1e-4f)
{
    return Point2::fuzzyEqual(a, b, tol);
}

} // namespace

TEST_F(TrimCrossingTest, LooseEndsAndLengthenedEndsTouchWithinTheMargin)
{
    struct Case
    {
        const char *what;
        Point2 from, to; // the other path, one line
        bool cuts;
        Point2 at;
    };
    const Case cases[] = {
        // Its end (not lengthened: a one-line path grows at its start only).
        {"end 0.03 beside", {10, 10}, {10, 0.03f}, true, {10, 0.03f}},
        {"end 0.08 beside", {10, 10}, {10, 0.08f}, false, {}},
        // Its start, 0.03 short along a 45 degree line: the lengthened line
        // cuts where it would have crossed.
        {"start 0.03 short", {10.0212132f, 0.0212132f}, {20, 10}, true, {10, 0}},
        {"start 0.08 short", {10.0565685f, 0.0565685f}, {20, 10}, false, {}},
    };
    PathShape *run = addLine({0, 0}, {20, 0});
    for (const Case &c : cases) {
        PathShape *other = addLine(c.from, c.to);
        const TrimCrossingMap map = crossingsWith(run, other);
        bool found = false;
        for (const TrimCrossing &x : map.value(0)) {
            EXPECT_EQ(x.shape, other) << c.what;
            found = found || near(x.point, c.at, 2e-4f);
        }
        EXPECT_EQ(!map.value(0).isEmpty(), c.cuts) << c.what;
        if (c.cuts) {
            EXPECT_TRUE(found) << c.what;
        }
    }
}

TEST_F(TrimCrossingTest, ARunCutsItselfOnlyAwayFromSharedVertices)
{
    // Bottom, right side, then back down across the bottom at x = 20/3.
    PathShape *zig = add(makePath({{0, 0}, {10, 0}, {10, 10}, {5, -5}}, {line(0, 1), line(1, 2), line(2, 3)}));
    const TrimCrossingMap map = crossingsWith(zig, zig);
    ASSERT_EQ(map.value(0).size(), 1);
    EXPECT_TRUE(near(map.value(0).first().point, {20.0f / 3.0f, 0}, 1e-3f));
    EXPECT_TRUE(map.value(1).isEmpty());
    EXPECT_EQ(map.value(2).size(), 1);

    // Two curves meeting smoothly at their common vertex do not cut there.
    auto curves = std::make_unique<PathShape>();
    appendCubic(*curves, {0, 0}, {3, 4}, {7, 4}, {10, 0});
    curves->verts.append(Vert(20, 0));
    curves->verts[1].c0x = 13;
    curves->verts[1].c0y = -4;
    curves->verts[2].c1x = 17;
    curves->verts[2].c1y = -4;
    curves->prims.append(Prim(Prim::Cubic, 1, 2));
    PathShape *s = add(curves.release());
    EXPECT_EQ(total(crossingsWith(s, s)), 0);
}

TEST_F(TrimCrossingTest, AFigureEightCurveCutsItself)
{
    auto loop = std::make_unique<PathShape>();
    appendCubic(*loop, {0, 0}, {15, 10}, {-5, 10}, {10, 0});
    PathShape *p = add(loop.release());
    Point2 c[4];
    p->getBezierPoints(0, c);
    TrimTarget t;
    ASSERT_TRUE(t.prepare(p, 0, 0.5f));
    EXPECT_EQ(t.crossingShapes, QSet<Shape *>{p});
    EXPECT_LT(t.t1, 0.5f);
    EXPECT_GT(t.t2, 0.5f);
    // Both cuts are the one place where the curve crosses itself.
    EXPECT_TRUE(near(t.cutPoint1, t.cutPoint2, 0.01f));
    EXPECT_TRUE(near(bezierPoint(c[0], c[1], c[2], c[3], t.t1), t.cutPoint1, 0.01f));
}

TEST_F(TrimCrossingTest, OnlyVisibleOutlinesCutAndGroupsCutAsThemselves)
{
    PathShape *run = addLine({0, 0}, {40, 0});
    auto *group = new GroupShape;
    group->addChild(makePath({{10, -5}, {10, 5}}, {line(0, 1)}), true);
    document->addShape(group, true);
    auto *bitmap = new BitmapShape;
    bitmap->halfWidth = 2;
    bitmap->halfHeight = 2;
    bitmap->setTransform(Matrix2(1, 0, 0, 1, 20, 0));
    document->addShape(bitmap, true);
    // Its outline does lie across the run.
    ASSERT_TRUE(bitmap->intersectsRect(Rect2(17, -0.1f, 6, 0.2f), true));
    hidden.hide = true;
    PathShape *unseen = makePath({{30, -5}, {30, 5}}, {line(0, 1)});
    unseen->layer = &hidden;
    add(unseen);

    TrimTarget t;
    ASSERT_TRUE(t.prepare(run, 0, 0.9f));
    EXPECT_EQ(t.crossingShapes, QSet<Shape *>{group});
    EXPECT_TRUE(near(t.cutPoint1, {10, 0}));
    // Nothing cuts beyond x = 10: the stretch runs to the line's end.
    EXPECT_TRUE(near(t.cutPoint2, {40, 0}));
}
