#include "app/core/bezier.h"

#include "app/core/linemath.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kQuarterK = 0.5522847f;

// Quarter circle of radius 10 round the origin, from (10, 0) to (0, 10).
const Point2 kQuarter[4] = {{10, 0}, {10, 10 * kQuarterK}, {10 * kQuarterK, 10}, {0, 10}};

Point2 at(const Point2 c[4], float t)
{
    return bezierPoint(c[0], c[1], c[2], c[3], t);
}

void expectNear(const Point2 &p, const Point2 &q, float tol)
{
    EXPECT_NEAR(p.x, q.x, tol);
    EXPECT_NEAR(p.y, q.y, tol);
}

QStringList *g_messages = nullptr;
void collect(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    if (g_messages)
        g_messages->append(msg);
}

struct MessageCapture
{
    QStringList messages;
    QtMessageHandler previous;
    MessageCapture() { g_messages = &messages; previous = qInstallMessageHandler(collect); }
    ~MessageCapture() { qInstallMessageHandler(previous); g_messages = nullptr; }
};

} // namespace

TEST(Bezier, PointDerivativeAndSplit)
{
    const Point2 c[4] = {{0, 0}, {1, 3}, {4, 3}, {6, 0}};
    EXPECT_EQ(at(c, 0), c[0]);
    EXPECT_EQ(at(c, 1), c[3]);
    expectNear(bezierDerivative(c[0], c[1], c[2], c[3], 0), Point2(3, 9), 1e-6f);
    expectNear(bezierDerivative(c[0], c[1], c[2], c[3], 1), Point2(6, -9), 1e-6f);

    Point2 s[7];
    bezierSplit(c, 0.3f, s);
    EXPECT_EQ(s[0], c[0]);
    EXPECT_EQ(s[6], c[3]);
    expectNear(s[3], at(c, 0.3f), 1e-5f);
    // Each piece traces its part of the original curve.
    expectNear(at(s, 0.5f), at(c, 0.15f), 1e-5f);
    expectNear(at(s + 3, 0.5f), at(c, 0.65f), 1e-5f);

    Point2 first[4], second[4];
    bezierSplitHalf(c, first, second);
    EXPECT_EQ(first[3], second[0]);
    expectNear(first[3], at(c, 0.5f), 1e-6f);
}

TEST(Bezier, SegmentPieces)
{
    const Point2 c[4] = {{0, 0}, {1, 3}, {4, 3}, {6, 0}};
    Point2 out[4];
    bezierSegment(c, 1, 0, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], c[3 - i]);
    bezierSegment(c, 0, 1, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], c[i]);

    // [0.25, 0.75] equals splitting twice.
    Point2 s1[7], s2[7];
    bezierSplit(c, 0.25f, s1);
    bezierSplit(s1 + 3, (0.75f - 0.25f) / (1 - 0.25f), s2);
    bezierSegment(c, 0.25f, 0.75f, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], s2[i]);
    bezierSegment(c, 0.75f, 0.25f, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], s2[3 - i]);

    struct Case { float t0, t1; } cases[] = {{0, 0.4f}, {1, 0.4f}, {0.4f, 1}, {0.4f, 0}, {0.2f, 0.9f}};
    for (const Case &k : cases) {
        bezierSegment(c, k.t0, k.t1, out);
        expectNear(out[0], at(c, k.t0), 1e-5f);
        expectNear(out[3], at(c, k.t1), 1e-5f);
        expectNear(at(out, 0.5f), at(c, (k.t0 + k.t1) / 2), 1e-5f);
    }
}

TEST(Bezier, Flattening)
{
    // Straight cubic: exactly p0, the midpoint, p3.
    QList<Point2> pts;
    flattenBezier({0, 0}, {1, 0}, {2, 0}, {3, 0}, 0.05f, pts);
    ASSERT_EQ(pts.size(), 3);
    EXPECT_EQ(pts[0], Point2(0, 0));
    EXPECT_EQ(pts[1], Point2(1.5f, 0));
    EXPECT_EQ(pts[2], Point2(3, 0));

    // Symmetric S-curve: its midpoint lies on the chord, yet it is not flat.
    pts.clear();
    flattenBezier({0, 0}, {3, 5}, {7, -5}, {10, 0}, 0.05f, pts);
    EXPECT_GT(pts.size(), 5);
    const Point2 s[4] = {{0, 0}, {3, 5}, {7, -5}, {10, 0}};
    for (const Point2 &p : pts) {
        float t = 0;
        EXPECT_LT(bezierClosestPoint(p, s[0], s[1], s[2], s[3], t), 0.01f);
    }
    // The polyline stays within the tolerance of the curve.
    for (qsizetype i = 1; i < pts.size(); ++i) {
        float t = 0;
        const Point2 m = (pts[i - 1] + pts[i]) * 0.5f;
        EXPECT_LT(bezierClosestPoint(m, s[0], s[1], s[2], s[3], t), 0.06f);
    }

    QList<QPointF> ptsD;
    flattenBezierD({0, 0}, {3, 5}, {7, -5}, {10, 0}, 0.05, ptsD);
    EXPECT_EQ(ptsD.size(), pts.size());
    ptsD.clear();
    flattenBezierD({0, 0}, {1, 0}, {2, 0}, {3, 0}, 0.05, ptsD);
    EXPECT_EQ(ptsD, QList<QPointF>({{0, 0}, {1.5, 0}, {3, 0}}));
}

TEST(Bezier, FlatteningStopsAtDepthTen)
{
    MessageCapture capture;
    QList<Point2> pts;
    flattenBezier({0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, 1e-7f, pts);
    EXPECT_EQ(capture.messages.count("subDiv depth >= 10 - this is probably bad"), 1); // once per curve
    EXPECT_EQ(pts.size(), 2 + 1023); // every level down to 10 adds its midpoints
    QList<QPointF> ptsD;
    flattenBezierD({0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, 1e-7, ptsD);
    EXPECT_EQ(capture.messages.count("subDiv depth >= 10 - this is probably bad"), 2);
}

TEST(Bezier, ClosestPointAndHitTest)
{
    const Point2 *c = kQuarter;
    float t = -1;
    const Point2 onCurve = at(c, 0.3f);
    EXPECT_LT(bezierClosestPoint(onCurve, c[0], c[1], c[2], c[3], t), 1e-3f);
    EXPECT_NEAR(t, 0.3f, 1e-3f);
    EXPECT_NEAR(bezierClosestPoint({0, 0}, c[0], c[1], c[2], c[3], t), 10.0f, 0.01f);
    EXPECT_NEAR(bezierClosestPoint({20, 0}, c[0], c[1], c[2], c[3], t), 10.0f, 1e-3f);
    EXPECT_LT(t, 1e-3f);
    EXPECT_FLOAT_EQ(bezierClosestParam(0, {0, 0}, 0.2f, 0.6f, 8, c[0], c[1], c[2], c[3]), 0.4f);

    const Point2 near = at(c, 0.6f) * 1.004f; // 0.04 outside
    EXPECT_TRUE(bezierHitTest(near, c, 0.05f, 0));
    EXPECT_FALSE(bezierHitTest(near, c, 0.03f, 0));
    EXPECT_TRUE(bezierHitTest({10.02f, 0}, c, 0.03f, 0));
    EXPECT_FALSE(bezierHitTest({5, 5}, c, 0.5f, 0));
}

TEST(Bezier, CubicRootsTable)
{
    struct Case { double a, b, c, d; double r0, r1, r2; } cases[] = {
        {1, -2.7, 1.5, -0.2, 0.2, 0.5, -1},        // (t-0.2)(t-0.5)(t-2)
        {1, -1.4, 0.49, -0.036, 0.1, 0.4, 0.9},    // three in range
        {1, 0, 0, -0.125, 0.5, -1, -1},            // one real root
        {1, 0, 1, 5, -1, -1, -1},                  // none in range
        // Without a cubic term: quadratic, linear and constant.
        {0, 1, -1, 0.21, 0.3, 0.7, -1},
        {0, 0, 2, -1, 0.5, -1, -1},
        {0, 0, 0, 1, -1, -1, -1},
        {0, 0, 0, 0, -1, -1, -1},
        {0, 1, 1, 1, -1, -1, -1},
        // A cubic term at rounding-noise level must not spoil the roots.
        {1e-7, 1, -1, 0.21, 0.3, 0.7, -1},
        {-3e-6, 0, 10, -4, 0.4, -1, -1},
    };
    for (const Case &k : cases) {
        double r[3];
        cubicRootsInUnitInterval(k.a, k.b, k.c, k.d, r);
        const double want[3] = {k.r0, k.r1, k.r2};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r[i], want[i], 1e-6) << k.a << " " << k.b << " " << k.c << " " << k.d << " #" << i;
    }
}

TEST(Bezier, SegmentAgainstCurve)
{
    const Point2 c[4] = {{0, 0}, {1, 3}, {4, 3}, {6, 0}};
    // Crossing a general cubic.
    QList<Point2> pts;
    QList<float> ts;
    ASSERT_TRUE(intersectSegmentBezier({3, -1}, {3, 5}, c, pts, ts));
    ASSERT_EQ(pts.size(), 1);
    EXPECT_NEAR(pts[0].x, 3, 1e-4);
    expectNear(at(c, ts[0]), pts[0], 1e-4f);

    // A segment that ends exactly on the curve reports that end point.
    pts.clear();
    ts.clear();
    const Point2 onCurve = at(c, 0.25f);
    ASSERT_TRUE(intersectSegmentBezier({onCurve.x, -5}, onCurve, c, pts, ts));
    EXPECT_EQ(pts[0], onCurve);
    EXPECT_NEAR(ts[0], 0.25f, 1e-3);

    // Missing the curve: nothing, and points already listed count for the result.
    pts.clear();
    ts.clear();
    EXPECT_FALSE(intersectSegmentBezier({10, 0}, {12, 5}, c, pts, ts));
    pts.append(Point2(1, 1));
    EXPECT_TRUE(intersectSegmentBezier({10, 0}, {12, 5}, c, pts, ts));
    EXPECT_EQ(pts.size(), 1);

    // A curve end on the segment is reported with parameter 0 or 1.
    pts.clear();
    ts.clear();
    EXPECT_TRUE(intersectSegmentBezier({6, -2}, {6, 2}, c, pts, ts));
    EXPECT_TRUE(ts.contains(1.0f));

    pts.clear();
    ts.clear();
    EXPECT_TRUE(segmentTouchesBezier({3, -1}, {3, 5}, c, pts, ts));
    pts.clear();
    ts.clear();
    EXPECT_FALSE(segmentTouchesBezier({10, 0}, {12, 5}, c, pts, ts));
}

// Curves whose cubic coefficient vanishes along the segment's normal.
TEST(Bezier, SegmentAgainstCurveWithoutCubicTerm)
{
    struct Case { const char *name; Point2 curve[4]; Point2 a, b; QList<float> params; };
    // A quadratic raised to a cubic, as glyph outlines are; in float its cubic
    // coefficient is rounding noise rather than exactly zero.
    const Point2 q0(0.3f, 0.1f), q1(5.7f, 10.3f), q2(10.1f, 0.2f);
    const float k = 2.0f / 3.0f;
    const double qa = 0.1 - 2 * 10.3 + 0.2, qb = 2 * (10.3 - 0.1), qc = 0.1 - 2.5;
    const double qs = std::sqrt(qb * qb - 4 * qa * qc);
    const Case cases[] = {
        {"elevated quadratic", {q0, q0 + (q1 - q0) * k, q2 + (q1 - q2) * k, q2}, {-1, 2.5f}, {11, 2.5f},
         {float((-qb + qs) / (2 * qa)), float((-qb - qs) / (2 * qa))}}, // qa < 0: ascending
        // Straight and evenly spaced: the curve is linear in t.
        {"straight", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {0, 3}, {3, 0}, {0.5f}},
        // The cubic coefficient (3, 0) is parallel to the horizontal segment.
        {"parallel", {{0, 0}, {1, 3}, {2, 3}, {6, 0}}, {-1, 1}, {7, 1},
         {0.5f - std::sqrt(0.25f - 1.0f / 9), 0.5f + std::sqrt(0.25f - 1.0f / 9)}},
    };
    for (const Case &c : cases) {
        QList<Point2> pts;
        QList<float> ts;
        EXPECT_TRUE(intersectSegmentBezier(c.a, c.b, c.curve, pts, ts)) << c.name;
        ASSERT_EQ(ts.size(), c.params.size()) << c.name;
        for (qsizetype i = 0; i < ts.size(); ++i) {
            EXPECT_NEAR(ts[i], c.params[i], 1e-5) << c.name;
            EXPECT_LT(distanceToSegment(pts[i], c.a, c.b), 1e-4f) << c.name;
        }
    }
}

TEST(Bezier, CurveIntersections)
{
    const Point2 a[4] = {{0, 0}, {10, 10}, {0, 10}, {10, 0}};
    const Point2 b[4] = {{0, 10}, {10, 0}, {0, 0}, {10, 10}};
    QList<Point2> pts;
    QList<float> ts;
    ASSERT_TRUE(bezierIntersections(a, b, 0.001f, pts, ts, 0, 1));
    ASSERT_EQ(pts.size(), 2);
    for (qsizetype i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].y, 5, 1e-3);
        expectNear(at(a, ts[i]), pts[i], 2e-3f);
    }

    // A curve does not cross an identical copy of itself.
    pts.clear();
    ts.clear();
    EXPECT_FALSE(bezierIntersections(a, a, 0.001f, pts, ts, 0, 1));
    EXPECT_TRUE(pts.isEmpty());

    // Far apart: the box test fails at once.
    const Point2 far[4] = {{50, 50}, {60, 60}, {50, 60}, {60, 50}};
    EXPECT_FALSE(bezierBoxesOverlap(a, far));
    EXPECT_FALSE(bezierIntersections(a, far, 0.001f, pts, ts, 0, 1));
}

TEST(Bezier, SelfIntersectionReportedTwice)
{
    const Point2 loop[4] = {{0, 0}, {20, 10}, {-10, 10}, {10, 0}};
    QList<Point2> pts;
    QList<float> ts;
    bezierSelfIntersections(loop, 0.001f, pts, ts);
    ASSERT_EQ(pts.size(), 2);
    expectNear(pts[0], pts[1], 1e-3f);
    EXPECT_NEAR(pts[0].x, 5, 1e-3);
    EXPECT_NE(ts[0], ts[1]);
    EXPECT_NEAR(ts[0] + ts[1], 1.0f, 1e-3); // the loop is symmetric
    expectNear(at(loop, ts[0]), at(loop, ts[1]), 2e-3f);

    pts.clear();
    ts.clear();
    bezierSelfIntersections(kQuarter, 0.001f, pts, ts);
    EXPECT_TRUE(pts.isEmpty());
}

TEST(Bezier, CurveToArc)
{
    QPointF centre;
    double radius = 0;
    auto d = [](const Point2 &p) { return QPointF(p.x, p.y); };
    ASSERT_TRUE(bezierToArc(d(kQuarter[0]), d(kQuarter[1]), d(kQuarter[2]), d(kQuarter[3]), centre, radius));
    EXPECT_NEAR(radius, 10, 1e-5);
    EXPECT_NEAR(centre.x(), 0, 1e-5);
    EXPECT_NEAR(centre.y(), 0, 1e-5);
    // Straight: the normals are parallel.
    EXPECT_FALSE(bezierToArc({0, 0}, {1, 0}, {2, 0}, {3, 0}, centre, radius));
    // A bulging curve with the right end tangents is no circle.
    EXPECT_FALSE(bezierToArc({10, 0}, {10, 9}, {9, 10}, {0, 10}, centre, radius));

    MessageCapture capture;
    Point2 c;
    float r = 0;
    ASSERT_TRUE(bezierToArcF(kQuarter[0], kQuarter[1], kQuarter[2], kQuarter[3], c, r));
    EXPECT_NEAR(r, 10, 1e-4);
    EXPECT_EQ(capture.messages.size(), 2);
    EXPECT_FALSE(bezierToArcF({0, 0}, {1, 0}, {2, 0}, {3, 0}, c, r));
}

TEST(Bezier, ArcToCurves)
{
    struct Case { float start, end; int pieces; } cases[] = {
        {0, 6.2831855f, 4},           // full circle
        {0, 1.5707964f, 1},           // quarter
        {0.5f, -2.5f, 2},             // clockwise, 3 rad
        {0, 20, 4},                   // sweep clamped to a full turn
        {1, 1 + 1e-6f, 0},            // too small: nothing
    };
    for (const Case &k : cases) {
        QList<Point2> pts;
        EXPECT_EQ(arcToBeziers({2, -1}, 5, k.start, k.end, pts), k.pieces) << k.end;
        ASSERT_EQ(pts.size(), 4 * k.pieces);
        for (int i = 0; i < k.pieces; ++i) {
            const Point2 *piece = pts.constData() + 4 * i;
            if (i > 0)
                expectNear(piece[0], piece[-1], 1e-5f);
            for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
                EXPECT_NEAR((at(piece, t) - Point2(2, -1)).length(), 5, 2e-3) << k.end;
        }
        if (k.pieces > 0) {
            const float end = k.start + std::copysign(std::min(std::fabs(k.end - k.start), 6.2831855f),
                                                      k.end - k.start);
            expectNear(pts.last(), Point2(2 + 5 * std::cos(end), -1 + 5 * std::sin(end)), 1e-4f);
        }
    }

    // The quarter piece has the standard control distance and reads back as an arc.
    QList<Point2> pts;
    arcToBeziers({0, 0}, 10, 0, 1.5707964f, pts);
    expectNear(pts[1], kQuarter[1], 1e-4f);
    expectNear(pts[2], kQuarter[2], 1e-4f);
    Point2 c;
    float r = 0;
    EXPECT_TRUE(bezierToArcF(pts[0], pts[1], pts[2], pts[3], c, r));
    EXPECT_NEAR(r, 10, 1e-4);

    // The count covers the whole list, including earlier points.
    EXPECT_EQ(arcToBeziers({0, 0}, 1, 0, 1, pts), 2);
}
