#include "model/shapes/textshape.h"

#include "app/core/debuglog.h"
#include "model/shapes/textmetrics.h"
#include "shxfixtures.h"
#include "texttestsupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class BentTextTest : public TextFixture
{
};

float distanceTo(const Vert &v, const Point2 &c)
{
    return std::hypot(v.x - c.x, v.y - c.y);
}

// Outline of a text alone on its path (no other text on it).
Rect2 outlineBounds(TextShape &t)
{
    t.toPath();
    return t.bounds();
}

} // namespace

TEST_F(BentTextTest, MapPointToBendRollsTheBaselineOntoTheArc)
{
    struct Case
    {
        Point2 p;
        Point2 centre;
        float lineRadius;
        Point2 expected;
        float angle;
    };
    const float quarter = 130.0f * kPi / 2.0f;
    const Case cases[] = {
        // Centre above: the line curves up on both sides, angle -theta.
        {{0, 0}, {0, 130}, 130, {0, 0}, 0},
        {{quarter, 0}, {0, 130}, 130, {130, 130}, -kPi / 2},
        {{-quarter, 0}, {0, 130}, -130, {-130, 130}, kPi / 2},
        // A point 10 above the baseline keeps its distance from the centre.
        {{quarter, 10}, {0, 130}, 130, {120, 130}, -kPi / 2},
        // Centre below (negative bend): cy + d cos theta, angle +theta.
        {{0, 0}, {0, -130}, 130, {0, 0}, 0},
        {{quarter, 0}, {0, -130}, 130, {130, -130}, kPi / 2},
    };
    for (const Case &c : cases) {
        Point2 out;
        const float angle = mapPointToBend(c.p, c.centre, c.lineRadius, out);
        EXPECT_NEAR(out.x, c.expected.x, 1e-3) << c.p.x << "," << c.p.y;
        EXPECT_NEAR(out.y, c.expected.y, 1e-3) << c.p.x << "," << c.p.y;
        EXPECT_NEAR(angle, c.angle, 1e-5);
    }
    // The angle turns (1, 0) into the arc's direction at the point.
    Point2 out;
    Matrix2 r;
    r.setRotation(mapPointToBend(Point2(40, 0), Point2(0, 130), 130, out));
    const Point2 tangent = r.map(Point2(1, 0));
    EXPECT_NEAR(tangent.x, std::cos(40.0f / 130.0f), 1e-5);
    EXPECT_NEAR(tangent.y, std::sin(40.0f / 130.0f), 1e-5);
}

TEST_F(BentTextTest, BendPointGivesTheCentreOrLeavesTheTextStraight)
{
    struct Case
    {
        Point2 bendPoint;
        bool bend;
        bool valid;
        float radius;
    };
    const Case cases[] = {
        {{50, 10}, true, true, 130},
        {{50, -10}, true, true, -130},
        {{100, 0}, true, false, 0},      // the default: no bend even when on
        {{50, 10}, false, false, 130},   // bend switched off
        {{0, 0.001f}, true, false, 0},   // radius 0.0005: too tight
        {{1e5f, 1e-4f}, true, false, 0}, // radius beyond 1e7
    };
    for (const Case &c : cases) {
        auto t = make(QStringLiteral("HH"));
        t->bend = c.bend ? 1 : 0;
        t->bendPoint = c.bendPoint;
        t->toPath();
        EXPECT_EQ(t->bendValid != 0, c.valid) << c.bendPoint.x << "," << c.bendPoint.y;
        if (c.valid) {
            EXPECT_NEAR(t->bendRadius(), c.radius, 1e-3);
        }
    }
}

TEST_F(BentTextTest, DistortingBendPutsTheBaselineOnTheCircle)
{
    const Point2 centre(0, 130);
    auto t = make(QStringLiteral("HHHHHH"));
    t->alignV = 2; // baseline through the origin
    t->alignH = 1;
    t->bend = 1;
    t->bendDistort = 1;
    t->bendPoint = Point2(50, 10);
    PathShape *o = t->toPath();
    ASSERT_TRUE(t->bendValid);
    ASSERT_FALSE(o->prims.isEmpty());
    int onBaseline = 0;
    for (const Vert &v : o->verts) {
        const float d = distanceTo(v, centre);
        EXPECT_LE(d, 130.0f + 1e-3f);
        EXPECT_GE(d, 130.0f - 10.0f);
        if (std::abs(d - 130.0f) < 1e-3f && std::abs(v.x) > 5.0f) {
            ++onBaseline;
            EXPECT_GT(v.y, 0.0f); // away from the axis the baseline rises
        }
    }
    EXPECT_GT(onBaseline, 4);
    // Every straight edge became a curve.
    for (const Prim &p : o->prims)
        EXPECT_TRUE(p.isCubic());

    // The same text bent the other way hangs from its middle.
    const Rect2 up = t->bounds();
    t->bendPoint = Point2(50, -10);
    t->invalidate();
    t->flags.setCache(ShapeFlags::PathStale);
    const Rect2 down = outlineBounds(*t);
    EXPECT_NEAR(up.y, 0.0f, 0.01f);
    EXPECT_LT(down.y, -1.0f);
    EXPECT_GT(up.y + up.height, down.y + down.height + 1.0f);
}

TEST_F(BentTextTest, StraightSegmentControlsAtFiveAndSevenTwelfths)
{
    // Segments bent around (0, 130) with the baseline at 0: a line 13 below
    // the baseline lies at radius 143, so a stretched offset grows by 1.1.
    struct Case
    {
        Point2 p0, p1;
        float fa, fb; // expected stretches of the two control offsets
    };
    const Case cases[] = {
        {{0, 0}, {12, 0}, 1.0f, 1.0f},
        {{0, -13}, {12, -13}, 1.1f, 1.0f}, // rightwards: only the first offset
        {{12, -13}, {0, -13}, 1.0f, 1.1f}, // leftwards: only the second
        {{0, -13}, {0, 11}, 1.0f, 1.0f},   // vertical: neither
    };
    const Point2 centre(0, 130);
    for (const Case &c : cases) {
        auto t = make(QStringLiteral("x"));
        t->outline = std::make_unique<PathShape>();
        std::unique_ptr<PathShape> glyphs(makePath({{c.p0.x, c.p0.y}, {c.p1.x, c.p1.y}}, {line(0, 1)}));
        t->appendBentPath(*glyphs, 0.0f, centre);
        const PathShape &o = *t->outline;
        ASSERT_EQ(o.verts.size(), 2);
        ASSERT_EQ(o.prims.size(), 1);
        EXPECT_TRUE(o.prims[0].isCubic());

        Point2 b0, b1;
        const float a0 = mapPointToBend(c.p0, centre, 130, b0);
        const float a1 = mapPointToBend(c.p1, centre, 130, b1);
        Matrix2 r0, r1;
        r0.setRotation(a0);
        r1.setRotation(a1);
        const Point2 out = b0 + r0.map((c.p1 - c.p0) * (5.0f / 12.0f) * c.fa);
        const Point2 in = b1 + r1.map((c.p0 - c.p1) * (5.0f / 12.0f) * c.fb);
        EXPECT_NEAR(o.verts[0].x, b0.x, 1e-4);
        EXPECT_NEAR(o.verts[0].y, b0.y, 1e-4);
        EXPECT_NEAR(o.verts[0].c0x, out.x, 1e-4) << c.p0.x << "," << c.p0.y;
        EXPECT_NEAR(o.verts[0].c0y, out.y, 1e-4);
        EXPECT_NEAR(o.verts[1].c1x, in.x, 1e-4) << c.p0.x << "," << c.p0.y;
        EXPECT_NEAR(o.verts[1].c1y, in.y, 1e-4);
    }
}

TEST_F(BentTextTest, CurvesKeepTheirControlOffsetsTurnedAndContoursClose)
{
    const Point2 centre(0, -200);
    auto t = make(QStringLiteral("x"));
    t->outline = std::make_unique<PathShape>();
    // A closed contour: a cubic out and back on a line, then a second contour.
    auto *g = makePath({{0, 0}, {20, 0}, {30, 5}, {35, 5}}, {cubic(0, 1), line(1, 0), line(2, 3)});
    std::unique_ptr<PathShape> glyphs(g);
    g->verts[0].c0x = 5;
    g->verts[0].c0y = 4;
    g->verts[1].c1x = 15;
    g->verts[1].c1y = 4;
    {
        DebugCapture capture;
        debugLogFlag = true;
        t->appendBentPath(*glyphs, 0.0f, centre);
        debugLogFlag = false;
        ASSERT_FALSE(capture.lines().isEmpty());
        EXPECT_TRUE(capture.lines().first().startsWith(QStringLiteral("lineRad -200")));
    }
    const PathShape &o = *t->outline;
    // The first contour closes onto its first vertex; the stroke stays open.
    ASSERT_EQ(o.verts.size(), 4);
    ASSERT_EQ(o.prims.size(), 3);
    EXPECT_EQ(o.prims[1].end, 0);
    EXPECT_EQ(o.prims[2].start, 2);

    Point2 b0, b1;
    const float a0 = mapPointToBend(Point2(0, 0), centre, 200, b0);
    const float a1 = mapPointToBend(Point2(20, 0), centre, 200, b1);
    Matrix2 r0, r1;
    r0.setRotation(a0);
    r1.setRotation(a1);
    const Point2 out = b0 + r0.map(Point2(5, 4));
    const Point2 in = b1 + r1.map(Point2(-5, 4));
    EXPECT_NEAR(o.verts[0].c0x, out.x, 1e-4);
    EXPECT_NEAR(o.verts[0].c0y, out.y, 1e-4);
    EXPECT_NEAR(o.verts[1].c1x, in.x, 1e-4);
    EXPECT_NEAR(o.verts[1].c1y, in.y, 1e-4);
}

TEST_F(BentTextTest, BaselineThroughTheCentreStaysStraight)
{
    Point2 out;
    EXPECT_EQ(mapPointToBend(Point2(3, 4), Point2(0, 4), 0.0f, out), 0.0f);
    EXPECT_EQ(out, Point2(3, 4));
    auto t = make(QStringLiteral("x"));
    t->outline = std::make_unique<PathShape>();
    std::unique_ptr<PathShape> glyphs(makePath({{0, 4}, {12, 4}}, {line(0, 1)}));
    t->appendBentPath(*glyphs, 4.0f, Point2(0, 4));
    EXPECT_EQ(t->outline->verts, glyphs->verts);
    EXPECT_EQ(t->outline->prims, glyphs->prims);
}

TEST_F(BentTextTest, BentStrokeFontContoursKeepTheirClosingSegment)
{
    QPainterPath square;
    square.moveTo(0, 0);
    square.lineTo(10, 0);
    square.lineTo(10, -10);
    square.lineTo(0, -10);
    square.lineTo(0, 0);
    auto t = make(QStringLiteral("x"));
    t->font.flags |= FontEntry::SingleLineSystem;
    t->outline = std::make_unique<PathShape>();
    t->appendPainterPath(square, Point2(1, -1), Matrix2());
    EXPECT_EQ(t->outline->prims.size(), 3); // straight: the stroke stays open
    t->outline = std::make_unique<PathShape>();
    t->appendBentPainterPath(square, Point2(1, -1), Matrix2(), 0.0f, Point2(0, 100));
    ASSERT_EQ(t->outline->verts.size(), 4);
    ASSERT_EQ(t->outline->prims.size(), 4);
    EXPECT_EQ(t->outline->prims.last().end, 0);
}

TEST_F(BentTextTest, RigidBendTurnsGlyphsWithoutDistortingThem)
{
    auto straight = make(QStringLiteral("I"));
    straight->alignV = 2;
    const PathShape &flat = *straight->toPath();

    auto t = make(QStringLiteral("I"));
    t->alignV = 2;
    t->bend = 1;
    t->bendPoint = Point2(20, 5); // radius 42.5
    PathShape *o = t->toPath();
    ASSERT_TRUE(t->bendValid);
    ASSERT_EQ(o->verts.size(), flat.verts.size());
    ASSERT_GE(o->verts.size(), 3);
    for (const Prim &p : o->prims)
        EXPECT_TRUE(p.isLine()); // the bar's edges stay straight
    const int n = int(o->verts.size());
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const float bent = std::hypot(o->verts[i].x - o->verts[j].x, o->verts[i].y - o->verts[j].y);
            const float plain
                = std::hypot(flat.verts[i].x - flat.verts[j].x, flat.verts[i].y - flat.verts[j].y);
            EXPECT_NEAR(bent, plain, 1e-3);
        }
    }
    // The distorting bend of the same glyph curves its edges.
    t->bendDistort = 1;
    t->flags.setCache(ShapeFlags::PathStale);
    for (const Prim &p : t->toPath()->prims)
        EXPECT_TRUE(p.isCubic());
}

TEST_F(BentTextTest, RigidBendAlignmentRunsFromTheAxis)
{
    // alignH 0 ends the ink at the bend axis, alignH 2 starts it there.
    struct Case
    {
        int alignH;
        bool endsAtAxis;
        bool startsAtAxis;
    };
    const Case cases[] = {{0, true, false}, {2, false, true}, {1, false, false}};
    for (const Case &c : cases) {
        auto t = make(QStringLiteral("HHHH"));
        t->alignH = c.alignH;
        t->alignV = 2;
        t->bend = 1;
        t->bendPoint = Point2(50, 1); // radius 1250.5: nearly straight
        const Rect2 b = outlineBounds(*t);
        ASSERT_TRUE(t->bendValid);
        ASSERT_GT(b.width, 20.0f);
        if (c.endsAtAxis) {
            EXPECT_NEAR(b.x + b.width, 0.0f, 0.05f);
        }
        if (c.startsAtAxis) {
            EXPECT_NEAR(b.x, 0.0f, 0.05f);
        }
        if (c.alignH == 1) {
            EXPECT_NEAR(b.x + b.width / 2.0f, 0.0f, 0.05f);
        }
    }
}

TEST_F(BentTextTest, PathTextFollowsThePathByAlignment)
{
    auto guide = std::unique_ptr<PathShape>(makePath({{0, 0}, {100, 0}}, {line(0, 1)}));
    for (int align = 0; align < 3; ++align) {
        auto t = make(QStringLiteral("HH"));
        t->alignH = align;
        t->alignV = 2; // vOff 0: the baseline runs on the path
        t->path = guide.get();
        const Rect2 b = outlineBounds(*t);
        ASSERT_EQ(t->caretSegments.size(), 2);
        const float adv = t->charAdvance(QStringLiteral("H"), 0);
        const float first = t->caretSegments[0].a.x;
        const float second = t->caretSegments[1].a.x;
        EXPECT_NEAR(second - first, adv, 0.01f);
        const float expectedFirst = align == 0 ? adv / 2 : align == 1 ? 50 - adv / 2 : 100 - 1.5f * adv;
        EXPECT_NEAR(first, expectedFirst, 0.02f) << align;
        // Upright on the path: the caret stands up by the text height.
        for (const TextShape::CaretSegment &s : t->caretSegments) {
            EXPECT_NEAR(s.a.y, 0.0f, 1e-4);
            EXPECT_NEAR(s.b.y, 10.0f, 1e-4);
        }
        EXPECT_NEAR(b.y, 0.0f, 0.01f);
        EXPECT_GT(b.height, 6.0f);
    }
}

TEST_F(BentTextTest, PathTextTurnsWithThePathAndHangsFromItByDefault)
{
    // Up the y axis the glyphs stand to the left of the path.
    auto guide = std::unique_ptr<PathShape>(makePath({{0, 0}, {0, 100}}, {line(0, 1)}));
    auto t = make(QStringLiteral("HH"));
    t->alignV = 2;
    t->path = guide.get();
    Rect2 b = outlineBounds(*t);
    EXPECT_NEAR(b.x + b.width, 0.0f, 0.01f);
    EXPECT_LT(b.x, -6.0f);
    EXPECT_GT(b.height, 10.0f);

    // alignV 0 (the default): the cap line lies on the path, the text below.
    auto flat = std::unique_ptr<PathShape>(makePath({{0, 0}, {100, 0}}, {line(0, 1)}));
    auto top = make(QStringLiteral("HH"));
    top->path = flat.get();
    b = outlineBounds(*top);
    EXPECT_NEAR(b.y + b.height, 0.0f, 0.01f);
    EXPECT_LT(b.y, -6.0f);
    ASSERT_FALSE(top->caretSegments.isEmpty());
    EXPECT_NEAR(top->caretSegments[0].b.y - top->caretSegments[0].a.y, 10.0f, 1e-4);
}

TEST_F(BentTextTest, PathTextStopsAtThePathsEnd)
{
    auto guide = std::unique_ptr<PathShape>(makePath({{0, 0}, {20, 0}}, {line(0, 1)}));
    auto t = make(QStringLiteral("HHHHHHHH"));
    t->alignV = 2;
    t->path = guide.get();
    const Rect2 b = outlineBounds(*t);
    const float adv = t->charAdvance(QStringLiteral("H"), 0);
    // Characters whose centre still lies on the path are placed.
    const int fits = int(std::floor(20.0f / adv + 0.5f));
    ASSERT_LT(fits, 8);
    EXPECT_EQ(t->caretSegments.size(), fits);
    EXPECT_LE(b.x + b.width, 20.0f + adv / 2);
    // The caret of any later index is the last placed one.
    EXPECT_EQ(t->caretSegment(7).a, t->caretSegments.last().a);
}

TEST_F(BentTextTest, RightToLeftPathTextStartsWithTheLastCharacter)
{
    auto guide = std::unique_ptr<PathShape>(makePath({{0, 0}, {100, 0}}, {line(0, 1)}));
    auto rtl = make(QStringLiteral("AVJ"));
    rtl->rtl = 1;
    rtl->path = guide.get();
    auto ltr = make(QStringLiteral("JVA"));
    ltr->path = guide.get();
    const PathShape *a = rtl->toPath();
    const PathShape *b = ltr->toPath();
    ASSERT_FALSE(a->verts.isEmpty());
    EXPECT_EQ(a->verts, b->verts);
    EXPECT_EQ(a->prims, b->prims);
}

TEST_F(BentTextTest, EmptyPathTextHasOneCaretWhereTheTextWouldStart)
{
    auto guide = std::unique_ptr<PathShape>(makePath({{0, 0}, {40, 0}, {40, 30}}, {line(0, 1), line(1, 2)}));
    const struct
    {
        int alignH;
        Point2 at;
    } cases[] = {{0, {0, 0}}, {1, {35, 0}}, {2, {40, 30}}};
    for (const auto &c : cases) {
        auto t = make(QString());
        t->alignH = c.alignH;
        t->alignV = 2;
        t->path = guide.get();
        PathShape *o = t->toPath();
        EXPECT_TRUE(o->prims.isEmpty());
        ASSERT_EQ(t->caretSegments.size(), 1) << c.alignH;
        const TextShape::CaretSegment s = t->caretSegment(0);
        EXPECT_NEAR(s.a.x, c.at.x, 1e-3) << c.alignH;
        EXPECT_NEAR(s.a.y, c.at.y, 1e-3) << c.alignH;
    }
}

TEST_F(BentTextTest, ShxTextOnAPathIsScaledAndPlacedPerCharacter)
{
    auto guide = std::unique_ptr<PathShape>(makePath({{0, 0}, {100, 0}}, {line(0, 1)}));
    auto t = make(QStringLiteral("XX"));
    t->font.flags = FontEntry::Shx;
    ASSERT_TRUE(t->font.shx.parse(shapesFile(basicGlyphs())));
    t->alignV = 2;
    t->path = guide.get();
    const Rect2 b = outlineBounds(*t);
    ASSERT_EQ(t->caretSegments.size(), 2);
    // X is 6 wide and 8 high in an 8-unit cell, scaled to 10 mm of cap height.
    EXPECT_NEAR(b.y, 0.0f, 1e-3);
    EXPECT_NEAR(b.height, 10.0f, 1e-3);
    EXPECT_NEAR(t->caretSegments[1].a.x - t->caretSegments[0].a.x, 10.0f, 1e-3);
    EXPECT_NEAR(b.x, 0.0f, 1e-3);
}

TEST_F(BentTextTest, MirroredDevicePutsPathTextOnTheOtherSide)
{
    setTextMirrorReader(&mirrorXOnly);
    auto guide = std::unique_ptr<PathShape>(makePath({{0, 0}, {100, 0}}, {line(0, 1)}));
    auto t = make(QStringLiteral("HH"));
    t->alignV = 2;
    t->path = guide.get();
    const Rect2 b = outlineBounds(*t);
    ASSERT_EQ(t->caretSegments.size(), 2);
    EXPECT_LT(t->caretSegments[0].a.x, t->caretSegments[1].a.x); // still along the path
    EXPECT_NEAR(t->caretSegments[0].b.y, -10.0f, 1e-4);
    EXPECT_NEAR(b.y + b.height, 0.0f, 0.01f);
}

TEST_F(BentTextTest, PathTextAlongACurveStandsAcrossIt)
{
    // A quarter circle of radius 50 round the origin, counter-clockwise: the
    // glyphs stand on its left, towards the centre.
    const float h = 50.0f * 0.5522847f;
    auto guide = std::unique_ptr<PathShape>(makePath({{50, 0}, {0, 50}}, {cubic(0, 1)}));
    guide->verts[0].c0x = 50;
    guide->verts[0].c0y = h;
    guide->verts[1].c1x = h;
    guide->verts[1].c1y = 50;
    auto t = make(QStringLiteral("HHHH"));
    t->alignV = 2;
    t->path = guide.get();
    t->toPath();
    ASSERT_EQ(t->caretSegments.size(), 4);
    float previousAngle = -1.0f;
    for (const TextShape::CaretSegment &s : t->caretSegments) {
        EXPECT_NEAR(s.a.length(), 50.0f, 0.05f);
        EXPECT_NEAR(s.b.length(), 40.0f, 0.05f);
        const float angle = std::atan2(s.a.y, s.a.x);
        EXPECT_GT(angle, previousAngle);
        previousAngle = angle;
    }
}

TEST_F(BentTextTest, RigidBendOfAnShxTextPlacesEachGlyph)
{
    auto t = make(QStringLiteral("XX"));
    t->font.flags = FontEntry::Shx;
    ASSERT_TRUE(t->font.shx.parse(shapesFile(basicGlyphs())));
    t->alignV = 2;
    t->alignH = 2;
    t->bend = 1;
    t->bendPoint = Point2(20, 5);
    PathShape *o = t->toPath();
    ASSERT_TRUE(t->bendValid);
    EXPECT_EQ(o->prims.size(), 4); // two strokes per glyph, never welded
    for (const Prim &p : o->prims)
        EXPECT_TRUE(p.isLine());
    // Upright glyphs: each diagonal keeps its 12.5 mm (6 x 8 units at 10 / 8).
    for (const Prim &p : o->prims) {
        const Vert &a = o->verts[p.start];
        const Vert &e = o->verts[p.end];
        EXPECT_NEAR(std::hypot(e.x - a.x, e.y - a.y), 12.5f, 1e-3);
    }
    // alignH 2 starts the first glyph's base at the axis; the bases touch the
    // circle of radius 42.5 and nothing reaches past the text height inwards.
    const Point2 centre(0, 42.5f);
    bool atAxis = false;
    for (const Vert &v : o->verts) {
        const float d = distanceTo(v, centre);
        EXPECT_GE(d, 42.5f - 10.0f - 1e-3f);
        EXPECT_LE(d, std::hypot(42.5f, 5.0f) + 1e-3f);
        atAxis = atAxis || std::abs(v.x) < 0.05f;
    }
    EXPECT_TRUE(atAxis);
}
