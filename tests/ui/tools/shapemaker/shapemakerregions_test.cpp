// The region computation on small outlines: crossings and regions counted by
// hand, the areas against shapely, and the walks that must end.

#include "tests/ui/tools/shapemaker/shapemakerrig.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <functional>
#include <memory>

namespace {

// The regions of the shapes (owned here), computed as the tool does.
struct Computed
{
    QList<std::shared_ptr<Shape>> owned;
    ShapeMakerRegions regions;

    explicit Computed(const QList<Shape *> &shapes)
    {
        for (Shape *s : shapes)
            owned.append(std::shared_ptr<Shape>(s));
        QList<Shape *> sources = shapes;
        regions.collectPieces(sources);
        regions.findCrossings();
        regions.findRegions();
    }
};

QJsonArray pointsJson(const QList<Point2> &pts)
{
    QJsonArray out;
    for (const Point2 &p : pts)
        out.append(QJsonArray{p.x, p.y});
    return out;
}

QString systemPython()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

} // namespace

TEST(ShapeMakerRegions, CrossingsAndRegionsOfSmallFigures)
{
    ShapeMakerRig rig;
    const struct
    {
        const char *name;
        std::function<QList<Shape *>()> shapes;
        int crossings;
        int regions;
    } cases[] = {
        // The union's outline is traced too and dropped for its positive area.
        {"two circles", [] { return QList<Shape *>{makeCircle(150, 150, 40), makeCircle(200, 150, 40)}; }, 2, 3},
        {"three circles",
         [] {
             return QList<Shape *>{makeCircle(150, 150, 40), makeCircle(200, 150, 40), makeCircle(175, 190, 40)};
         },
         6, 7},
        {"a figure eight crossing only itself",
         [] { return QList<Shape *>{makePolygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}})}; }, 0, 0},
        {"a circle crossed once by a line",
         [] {
             auto *line = new PathShape;
             line->addLine(Point2(150, 160), Point2(250, 160));
             return QList<Shape *>{makeCircle(150, 150, 40), line};
         },
         1, 0},
        {"a square cut along its diagonal through two vertices",
         [] {
             auto *line = new PathShape;
             line->addLine(Point2(-5, -5), Point2(15, 15));
             return QList<Shape *>{makePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), line};
         },
         2, 2},
        {"disjoint circles", [] { return QList<Shape *>{makeCircle(0, 0, 10), makeCircle(50, 0, 10)}; }, 0, 0},
    };
    for (const auto &c : cases) {
        Computed r(c.shapes());
        EXPECT_EQ(r.regions.crossings.size(), c.crossings) << c.name;
        EXPECT_EQ(r.regions.regions.size(), c.regions) << c.name;
        for (const ShapeMakerRegion &region : r.regions.regions) {
            EXPECT_LT(region.path->signedArea(nullptr), 0.0f) << c.name;
            EXPECT_TRUE(region.path->isClosed()) << c.name;
        }
    }
}

TEST(ShapeMakerRegions, ACrossingOnAVertexIsFoundOnceAsTheStartOfTheNextPrimitive)
{
    ShapeMakerRig rig;
    auto *line = new PathShape;
    line->addLine(Point2(-5, -5), Point2(15, 15));
    Computed r({makePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), line});
    ASSERT_EQ(r.regions.crossings.size(), 2);
    for (const ShapeMakerCrossing &c : r.regions.crossings)
        EXPECT_EQ(c.tA, 0.0f) << c.x << " " << c.y;
    // The two triangles, 50 each.
    for (const ShapeMakerRegion &region : r.regions.regions)
        EXPECT_NEAR(outlineArea(region.path), -50.0, 1e-3);
}

TEST(ShapeMakerRegions, WalksThroughSharedOrTangentPointsEnd)
{
    ShapeMakerRig rig;
    // Three circles through one common point, and two that touch: the
    // coincident crossings there must not send a trace round for ever.
    QList<QList<Shape *>> figures{
        {makeCircle(10, 0, 10), makeCircle(-5, 8.660254f, 10), makeCircle(-5, -8.660254f, 10)},
        {makeCircle(0, 0, 10), makeCircle(20, 0, 10)},
        {makeCircle(0, 0, 10), makeCircle(5, 0, 5)},
    };
    auto line = [](const Point2 &a, const Point2 &b) {
        auto *p = new PathShape;
        p->addLine(a, b);
        return p;
    };
    // Three lines through the origin cross there at distance 0 from each
    // other: a walk arriving from the fourth line would hop among them.
    figures.append({line({-10, 0}, {10, 0}), line({0, -10}, {0, 10}), line({-10, -10}, {10, 10}),
                    line({5, -10}, {5, 10})});
    for (const QList<Shape *> &f : figures) {
        Computed r(f);
        EXPECT_LE(r.regions.regions.size(), 4 * r.regions.crossings.size() + 4);
        for (const ShapeMakerRegion &region : r.regions.regions)
            EXPECT_LE(region.segments.size(), 4 * r.regions.crossings.size());
        // Every start alone, with no earlier trace to stop it.
        for (int c = 0; c < r.regions.crossings.size(); ++c) {
            for (int m = 0; m < 4; ++m) {
                r.regions.tracedEdges.clear();
                QList<ShapeMakerSegment> segs;
                r.regions.traceRegion(c, m, segs);
                EXPECT_LE(segs.size(), 4 * r.regions.crossings.size());
            }
        }
    }
}

TEST(ShapeMakerRegions, RegionAreasMatchShapely)
{
    QProcess probe;
    probe.start(systemPython(), {QStringLiteral("-c"), QStringLiteral("import shapely")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "shapely (python3-shapely) is not installed";

    ShapeMakerRig rig;
    const QList<QList<Point2>> figures{
        {{150, 150}, {200, 150}},
        {{150, 150}, {200, 150}, {175, 190}},
    };
    for (const QList<Point2> &centres : figures) {
        QList<Shape *> shapes;
        for (const Point2 &c : centres)
            shapes.append(makeCircle(c.x, c.y, 40));
        Computed r(shapes);
        QJsonArray sources;
        for (Shape *s : shapes)
            sources.append(pointsJson(flattenedOutline(static_cast<PathShape *>(s))));
        QJsonArray regions;
        for (const ShapeMakerRegion &region : r.regions.regions)
            regions.append(pointsJson(flattenedOutline(region.path)));
        // The outlines are flattened to 0.005: far below this, and far below
        // the smallest face.
        const QJsonObject input{{"sources", sources}, {"regions", regions}, {"tol", 1.0}};
        QProcess check;
        check.start(systemPython(), {QStringLiteral(VT_TEST_DATA_DIR "/shapemaker/region_check.py")});
        ASSERT_TRUE(check.waitForStarted(30000));
        check.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
        check.closeWriteChannel();
        ASSERT_TRUE(check.waitForFinished(60000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }
}

TEST(ShapeMakerRegions, RunningSegmentsJoinAndAWholePieceComesBackAsIs)
{
    ShapeMakerRig rig;
    auto *piece = makeCircle(0, 0, 10);
    auto *other = makeCircle(5, 0, 10);
    const std::unique_ptr<PathShape> owner(piece), owner2(other);
    // Two stretches of the same piece in the same sense, meeting at crossing 1,
    // then closing at crossing 0: one whole piece.
    QList<ShapeMakerSegment> segs{
        {piece, 0, 0.5f, 0, 2, 0.5f, 1, true},
        {piece, 2, 0.5f, 1, 0, 0.5f, 0, true},
    };
    ShapeMakerRegions::joinRunningSegments(segs);
    ASSERT_EQ(segs.size(), 1);
    EXPECT_EQ(segs[0].entryCrossing, 0);
    EXPECT_EQ(segs[0].exitCrossing, 0);
    // A stretch in the other sense or on another piece stays.
    QList<ShapeMakerSegment> apart{
        {piece, 0, 0.5f, 0, 2, 0.5f, 1, true},
        {piece, 2, 0.5f, 1, 0, 0.5f, 0, false},
        {other, 0, 0.5f, 0, 1, 0.5f, 2, true},
    };
    ShapeMakerRegions::joinRunningSegments(apart);
    EXPECT_EQ(apart.size(), 3);

    ShapeMakerRegions r;
    ShapeMakerRegion whole;
    whole.segments = segs;
    std::unique_ptr<PathShape> path(r.buildRegionPath(whole));
    EXPECT_EQ(path->prims.size(), 4);
    EXPECT_NEAR(outlineArea(path.get()), outlineArea(piece), 1e-3);
}

TEST(ShapeMakerRegions, ABackwardStretchBuildsTheReversedCurve)
{
    ShapeMakerRig rig;
    const std::unique_ptr<PathShape> piece(makeCircle(0, 0, 10));
    ShapeMakerRegions r;
    // From the middle of the upper-left quarter back over the top to the
    // middle of the upper-right one: clockwise, against the piece.
    ShapeMakerRegion region;
    region.segments = {{piece.get(), 1, 0.5f, 0, 0, 0.5f, 1, false}};
    std::unique_ptr<PathShape> path(r.buildRegionPath(region));
    ASSERT_EQ(path->prims.size(), 2);
    const Vert &s = path->verts.at(path->prims[0].start);
    const Vert &top = path->verts.at(path->prims[0].end);
    const Vert &e = path->verts.at(path->prims[1].end);
    const float h = 7.0710678f;
    EXPECT_NEAR(s.x, -h, 0.02f);
    EXPECT_NEAR(s.y, h, 0.02f);
    EXPECT_NEAR(top.x, 0, 1e-4);
    EXPECT_NEAR(top.y, 10, 1e-4);
    EXPECT_NEAR(e.x, h, 0.02f);
    EXPECT_NEAR(e.y, h, 0.02f);
    // Over the top heading right: the incoming control lies left of it,
    // the outgoing one right.
    EXPECT_LT(top.c1x, -0.5f);
    EXPECT_GT(top.c0x, 0.5f);
    EXPECT_NEAR(top.c0y, 10, 1e-4);
    // Clockwise with its chord: a negative area.
    EXPECT_LT(path->signedArea(nullptr), 0.0f);
}

TEST(ShapeMakerRegions, MergingStopsShortOfRegionsSharingEverySegment)
{
    ShapeMakerRig rig;
    const std::unique_ptr<PathShape> p(makeCircle(0, 0, 10)), q(makeCircle(5, 0, 10));
    ShapeMakerRegions r;
    // j runs along i's whole border the other way: the growth must stop.
    ShapeMakerRegion i, j;
    i.segments = {{p.get(), 0, 0, 0, 1, 0, 1, true}, {q.get(), 0, 0, 1, 1, 0, 0, true}};
    j.segments = {{q.get(), 1, 0, 0, 0, 0, 1, false}, {p.get(), 1, 0, 1, 0, 0, 0, false}};
    ASSERT_TRUE(ShapeMakerRegions::shareStretch(i.segments[0], j.segments[1]));
    r.mergeRegions(i, 0, j, 1);
    EXPECT_EQ(i.segments.size(), 2); // one run of 1: 1 left of each
}
