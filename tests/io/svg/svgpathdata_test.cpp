// Path data: the tokenizer, every command with its implicit repetitions,
// closing, finishing, polylines and the elliptical arc conversion.

#include "io/svg/svgpathdata.h"
#include "tests/io/svg/svgtestsupport.h"

#include <cmath>

namespace {

TEST(SvgPathTokens, SplitsNumbersSignsDotsAndLetters)
{
    const struct { const char *text; QStringList tokens; } cases[] = {
        {"M10-20.5.5e-3,7L3", {"M", "10", "-20.5", ".5e-3", "7", "L", "3"}},
        {"1e-3 2E2 -.5 .5", {"1e-3", "2E2", "-.5", ".5"}},
        {"10-20", {"10", "-20"}},
        {"1.5.5", {"1.5", ".5"}},
        {"M 1 nan(ind),2 3", {"M", "1", "2", "3"}},
        {"M 1 nan(ind) 2", {"M", "1", "2"}},
        // Characters of no class separate tokens.
        {"M1;2#3", {"M", "1", "2", "3"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitPathTokens(QString::fromLatin1(c.text)), c.tokens) << c.text;
}

class SvgPathTest : public SvgReadTest
{
protected:
    void readD(const char *d)
    {
        read(QStringLiteral("<svg><path d='%1'/></svg>").arg(QString::fromLatin1(d)));
    }
    int lines(const PathShape *p) const
    {
        int n = 0;
        for (const Prim &q : p->prims)
            n += q.isLine();
        return n;
    }
};

TEST_F(SvgPathTest, ImplicitRepetitionAndRelativeMoves)
{
    readD("M 10 10 20 20 30 10");
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(path(0)->verts.size(), 3);
    EXPECT_EQ(lines(path(0)), 2);

    group = std::make_unique<GroupShape>();
    readD("m 10 10 20 20");
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(points(path(0)), (QList<Point2>{{10, 10}, {30, 30}}));
}

TEST_F(SvgPathTest, ClosingOntoTheStartVertex)
{
    // The current point is on the start: the last vertex is merged into 0.
    readD("M0 0 L10 0 L10 10 L0 0 Z");
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(path(0)->verts.size(), 3);
    ASSERT_EQ(path(0)->prims.size(), 3);
    EXPECT_EQ(path(0)->prims.last(), Prim(Prim::Line, 2, 0));

    group = std::make_unique<GroupShape>();
    readD("M0 0 L10 0 L10 10 Z");
    EXPECT_EQ(path(0)->verts.size(), 3);
    ASSERT_EQ(path(0)->prims.size(), 3);
    EXPECT_EQ(path(0)->prims.last(), Prim(Prim::Line, 2, 0));
}

TEST_F(SvgPathTest, EveryMoveStartsAShapeAndEmptyOnesAreDropped)
{
    readD("M0 0 L10 0 M20 0 L30 0");
    EXPECT_EQ(group->childCount(), 2);
    group = std::make_unique<GroupShape>();
    svg = std::make_unique<SVGTranslator>();
    readD("M0 0 M5 5 L6 6");
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(points(path(0)), (QList<Point2>{{5, 5}, {6, 6}}));
    // A moveto without numbers ends the sub-path before it.
    for (const char *d : {"M9 9 L10 10 M", "M9 9 L10 10 M 5"})
        readD(d);
    EXPECT_EQ(group->childCount(), 3);
    // Nothing entered stays in the colour map.
    int entered = 0;
    for (const ImportColorGroup &g : svg->colorMap.groups)
        entered += int(g.shapes.size());
    EXPECT_EQ(entered, 3);
}

TEST_F(SvgPathTest, SmallGapsCloseByGapBridgeAtTheEndAndByMergeAtAMove)
{
    readD("M0 0 L10 0 L10 10 L0 0.0005");
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(path(0)->prims.size(), 4); // a bridging line
    EXPECT_TRUE(path(0)->isClosed());

    group = std::make_unique<GroupShape>();
    readD("M0 0 L10 0 L10 10 L0 0.0005 M50 50 L60 60");
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(path(0)->prims.size(), 3);
    EXPECT_EQ(path(0)->prims.last().end, 0);
}

TEST_F(SvgPathTest, DataThatGivesNothing)
{
    for (const char *d : {"L 0 0 10 10", "", "M 0 0 H", "M 0 0 L 5", "M 0 0 C 0 0 0 0 0 0", "M 1 1 L 1 1"})
        readD(d);
    EXPECT_EQ(group->childCount(), 0);
    EXPECT_EQ(Shape::liveShapeCount, 1); // only the receiving group
}

TEST_F(SvgPathTest, SmoothCurvesReflectTheLastControlPoint)
{
    readD("M0 0 S10 10 20 0 30 -10 40 0");
    ASSERT_EQ(group->childCount(), 1);
    const PathShape *p = path(0);
    ASSERT_EQ(p->prims.size(), 2);
    EXPECT_EQ(Point2(p->verts[0].c0x, p->verts[0].c0y), Point2(0, 0));
    EXPECT_EQ(Point2(p->verts[1].c0x, p->verts[1].c0y), Point2(30, -10));

    group = std::make_unique<GroupShape>();
    // Quadratic control q = (30,-10) for the first T, (50,10) for the second:
    // the cubic's first control point is current + 2/3 (q - current).
    readD("M0 0 Q10 10 20 0 T40 0 60 0");
    p = path(0);
    ASSERT_EQ(p->prims.size(), 3);
    EXPECT_NEAR(p->verts[1].c0x, 20 + 2.0 / 3 * 10, 1e-4);
    EXPECT_NEAR(p->verts[1].c0y, -20.0 / 3, 1e-4);
    EXPECT_NEAR(p->verts[2].c0x, 40 + 2.0 / 3 * 10, 1e-4);
    EXPECT_NEAR(p->verts[2].c0y, 20.0 / 3, 1e-4);

    group = std::make_unique<GroupShape>();
    // A stray token between C and S breaks the reflection.
    readD("M0 0 C0 5 5 10 10 10 X S20 0 30 0");
    p = path(0);
    ASSERT_EQ(p->prims.size(), 2);
    EXPECT_EQ(Point2(p->verts[1].c0x, p->verts[1].c0y), Point2(10, 10));
}

TEST_F(SvgPathTest, CubicsLinesAndDuplicatePoints)
{
    readD("M0 0 L5 5 L5 5 L6 6");
    EXPECT_EQ(path(0)->verts.size(), 3);

    group = std::make_unique<GroupShape>();
    // Ends where it starts, but its controls lie elsewhere: still a cubic.
    readD("M0 0 C10 0 10 10 0 0");
    ASSERT_EQ(path(0)->prims.size(), 1);
    EXPECT_TRUE(path(0)->prims[0].isCubic());
    EXPECT_EQ(path(0)->verts.size(), 2);

    group = std::make_unique<GroupShape>();
    // Controls on the ends: a line primitive.
    readD("M0 0 C0 0 10 0 10 0");
    ASSERT_EQ(path(0)->prims.size(), 1);
    EXPECT_TRUE(path(0)->prims[0].isLine());

    group = std::make_unique<GroupShape>();
    readD("M1 1 h 4 v 4 H 0 V 0 l 2 2");
    EXPECT_EQ(points(path(0)), (QList<Point2>{{1, 1}, {5, 1}, {5, 5}, {0, 5}, {0, 0}, {2, 2}}));
}

TEST_F(SvgPathTest, DrawingAfterCloseStartsAtTheSubpathStart)
{
    readD("M0 0 L10 0 L10 10 Z L0 10");
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(points(path(1)), (QList<Point2>{{0, 0}, {0, 10}}));
}

TEST_F(SvgPathTest, PolygonsAndPolylines)
{
    read(QStringLiteral("<svg><polygon points='0,0 10,0 10,10'/><polyline points='0,0 10,0 10,10'/>"
                        "<polygon points='0,0 10,0 10,10 0,0'/><polyline points='0,0 10,0 10,10 0,0'/>"
                        "<polyline points='0,0 10,0 10'/><polyline points='5'/></svg>"));
    ASSERT_EQ(group->childCount(), 5);
    EXPECT_EQ(path(0)->prims.size(), 3);
    EXPECT_TRUE(path(0)->isClosed());
    EXPECT_EQ(path(1)->prims.size(), 2);
    EXPECT_FALSE(path(1)->isClosed());
    for (int i : {2, 3}) {
        EXPECT_EQ(path(i)->prims.size(), 3);
        EXPECT_EQ(path(i)->prims.last().end, 0);
        EXPECT_EQ(path(i)->verts.size(), 4);
    }
    EXPECT_EQ(path(4)->verts.size(), 2);
}

// ---- Elliptical arcs -------------------------------------------------------

class SvgArcTest : public SvgPathTest
{
protected:
    // The point of the path's cubic chain at its middle primitive boundary.
    Point2 midVertex(const PathShape *p) const
    {
        return Point2(p->verts[p->verts.size() / 2].x, p->verts[p->verts.size() / 2].y);
    }
    static bool near(const Point2 &a, const Point2 &b, float tol = 1e-3f)
    {
        return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
    }
};

TEST_F(SvgArcTest, HalfCirclesOnEitherSide)
{
    readD("M0 0 A 5 5 0 0 0 10 0");
    ASSERT_EQ(group->childCount(), 1);
    ASSERT_EQ(path(0)->prims.size(), 2);
    EXPECT_TRUE(near(midVertex(path(0)), Point2(5, 5)));
    EXPECT_TRUE(near(points(path(0)).last(), Point2(10, 0), 0));

    group = std::make_unique<GroupShape>();
    readD("M0 0 A 5 5 0 0 1 10 0");
    ASSERT_EQ(path(0)->prims.size(), 2);
    EXPECT_TRUE(near(midVertex(path(0)), Point2(5, -5)));

    group = std::make_unique<GroupShape>();
    // Radii too small grow to reach the end point.
    readD("M0 0 A 1 1 0 0 1 10 0");
    ASSERT_EQ(path(0)->prims.size(), 2);
    EXPECT_TRUE(near(midVertex(path(0)), Point2(5, -5)));

    group = std::make_unique<GroupShape>();
    // A negative radius is its absolute value; a flag of 0.5 counts as set.
    readD("M0 0 A -5 5 0 0 0.5 10 0");
    ASSERT_EQ(path(0)->prims.size(), 2);
    EXPECT_TRUE(near(midVertex(path(0)), Point2(5, -5)));
}

TEST_F(SvgArcTest, DegenerateArcsBecomeLinesOrNothing)
{
    const struct { const char *d; int prims; bool line; } cases[] = {
        {"M0 0 A 0 5 0 0 1 10 0", 1, true},
        {"M0 0 A 5 5 0 0 1 0.005 0", 1, true},
        {"M0 0 A 100000 100000 0 0 1 1 0", 1, true},
        // Large arc: converted, the long way round a huge circle.
        {"M0 0 A 100000 100000 0 1 1 1 0", 4, false},
        // End on the start: nothing, also with the large-arc flag (the line
        // to the same point appends nothing).
        {"M0 0 L 1 1 A 5 5 0 0 1 1 1", 1, true},
        {"M0 0 L 1 1 A 5 5 0 1 1 1 1", 1, true},
    };
    for (const auto &c : cases) {
        group = std::make_unique<GroupShape>();
        readD(c.d);
        ASSERT_EQ(group->childCount(), 1) << c.d;
        EXPECT_EQ(path(0)->prims.size(), c.prims) << c.d;
        EXPECT_EQ(path(0)->prims.first().isLine(), c.line) << c.d;
    }
    // The large arc passes far from the chord, near (0.5, -200000) in
    // the file's Y-down user units.
    group = std::make_unique<GroupShape>();
    readD("M0 0 A 100000 100000 0 1 1 1 0");
    float minY = 0;
    for (const Vert &v : path(0)->verts)
        minY = std::min(minY, v.y);
    EXPECT_NEAR(minY, -200000.0f, 50.0f);
}

TEST_F(SvgArcTest, RotatedEllipseThroughTheElementMatrix)
{
    // A quarter of an ellipse with radii 10 and 5 turned by 90 degrees.
    read(QStringLiteral("<svg><path transform='translate(100,0)' d='M0 0 A 10 5 90 0 1 5 10'/></svg>"));
    ASSERT_EQ(group->childCount(), 1);
    const PathShape *p = path(0);
    EXPECT_TRUE(near(Point2(p->verts[0].x, p->verts[0].y), Point2(100, 0), 0));
    EXPECT_TRUE(near(points(p).last(), Point2(105, 10), 1e-4f));
    // Every vertex lies on the turned ellipse centred at (105, 0) or (100, 10).
    for (const Vert &v : p->verts) {
        const double x = v.x - 100.0, y = v.y;
        const double a = std::pow((x - 5) / 5, 2) + std::pow(y / 10, 2);
        const double b = std::pow(x / 5, 2) + std::pow((y - 10) / 10, 2);
        EXPECT_TRUE(std::fabs(a - 1) < 1e-3 || std::fabs(b - 1) < 1e-3) << v.x << "," << v.y;
    }
}

TEST(SvgVectorAngle, SignedAnglesAndOpposites)
{
    EXPECT_NEAR(vectorAngle(1, 0, 0, 1), M_PI / 2, 1e-12);
    EXPECT_NEAR(vectorAngle(1, 0, 0, -1), -M_PI / 2, 1e-12);
    EXPECT_NEAR(vectorAngle(1, 0, -1, 0), M_PI, 1e-12);
    EXPECT_NEAR(vectorAngle(1, 0, 2, 0), 0, 1e-12);
}

} // namespace
