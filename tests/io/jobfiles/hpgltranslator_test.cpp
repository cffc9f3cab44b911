/*
 * Feeds short HPGL plots to HPGLTranslator and checks the shapes that come back: pen-down runs as
 * paths, a stroke of one point as a dot, arcs as cubic pieces, in millimetres inside one group.
 * The fixture's import() uses a new translator for each plot, and the tests read the returned tree
 * through the helpers of JobFileTest. Unit scale and mirroring come from the fixture's prefs and
 * the starting layer from appState(), so a test sets these before it calls import().
 */
#include "io/jobfiles/hpgltranslator.h"

#include "io/importlimits.h"
#include "model/shapes/ellipseshape.h"
#include "tests/io/jobfiles/jobfiletestsupport.h"

#include <cmath>

namespace {

class HpglImportTest : public JobFileTest
{
protected:
    // The raw pointer from importFile() is wrapped at once, so the tree is freed with the test.
    // Null means that the plot held no shape.
    std::unique_ptr<Shape> import(const QByteArray &text)
    {
        HPGLTranslator t;
        return std::unique_ptr<Shape>(t.importFile(text.constData(), text.size()));
    }
};

} // namespace

// The command letters are dropped; the rest is split at commas if there are some, otherwise at
// single blanks. In "PA 10 20" the blank right after the letters leaves an empty first element,
// hence 0, 10, 20. A bad element, such as x or the too large 1e39, reads 0 but keeps its place, so
// the values after it do not shift. Bare letters give one 0, not an empty list.
TEST(HpglParameters, SplitAtCommasElseSingleBlanksBadElementsReadZero)
{
    const struct {
        const char *piece;
        QList<float> want;
    } cases[] = {
        {"PD1016,0,1016,1016", {1016, 0, 1016, 1016}},
        {"PUPA5,6", {5, 6}},
        {"PA 10 20", {0, 10, 20}},
        {"PA10 20", {10, 20}},
        {"PD1, 2,,x", {1, 2, 0, 0}},
        {"PDnan,1e39,-inf,3", {0, 0, 0, 3}},
        {"AA0,0,90", {0, 0, 90}},
        {"PU", {0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hpglParameters(c.piece), c.want) << c.piece;
}

TEST_F(HpglImportTest, PenDownRunsBecomePathsInPlotterUnits)
{
    const QByteArray plot = "IN;SP1;PU0,0;PD1016,0,1016,1016;PU;";
    for (const bool thousand : {false, true}) {
        prefs.hpgl1000 = thousand;
        // The same 1016 units are 1016 * 25.4 / 1016 = 25.4 mm by default and 1016 * 25.4 / 1000 =
        // 25.8064 mm with hpgl1000.
        const float side = thousand ? 25.8064f : 25.4f;
        const std::unique_ptr<Shape> s = import(plot);
        ASSERT_TRUE(s);
        ASSERT_EQ(children(s.get()).size(), 1);
        PathShape *p = pathAt(s.get(), 0);
        ASSERT_TRUE(p);
        EXPECT_EQ(layerIndex(p), 1);
        // The PU point starts the path and the two PD points extend it: three vertices, two lines.
        EXPECT_EQ(p->verts.size(), 3);
        expectSegments(segments(p), {{0, 0, side, 0}, {side, 0, side, side}}, "square sides");
        EXPECT_TRUE(p->prims.at(0).isLine() && p->prims.at(1).isLine());
    }
}

TEST_F(HpglImportTest, PensSelectLayersAndLineEndsSeparateCommands)
{
    // No plot below selects pen 5, so a result of 5 means that the current layer was kept.
    appState().currentLayerIndex = 5;
    // A path takes its layer when it starts: PU0,0 has already opened one on layer 5 when SP7
    // arrives. A bare SP has the parameter 0 and selects layer 0, while the out-of-range 30 leaves
    // the layer as it was. The pen 23 plot ends its commands with LF, CR LF and CR instead of
    // semicolons.
    const struct {
        const char *what;
        const char *plot;
        int layer;
    } cases[] = {
        {"current layer at start", "PU0,0;PD100,0;PU;", 5},
        {"SP30 is no pen", "SP30;PU0,0;PD100,0;PU;", 5},
        {"bare SP is pen 0", "SP3;SP;PU0,0;PD100,0;PU;", 0},
        {"pen 23", "SP23\nPU0,0\r\nPD100,0\rPU\n", 23},
        {"SP only for later paths", "PU0,0;SP7;PD100,0;PU;", 5},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<Shape> s = import(c.plot);
        ASSERT_TRUE(s) << c.what;
        ASSERT_EQ(children(s.get()).size(), 1) << c.what;
        EXPECT_EQ(layerIndex(pathAt(s.get(), 0)), c.layer) << c.what;
    }
}

TEST_F(HpglImportTest, PenMovesKeepOnlyRealStrokes)
{
    // At 40 units per millimetre 400 becomes 10. "PA 400 40" reads as 0, 400, 40 because of its
    // leading blank; the first two values are the point, so that stroke starts at 0, 10 mm.
    const struct {
        const char *what;
        const char *plot;
        QList<QList<Segment>> paths;
    } cases[] = {
        {"pen-up moves shift the pending start", "PU0,0;PU200,200;PD400,200;PU;",
         {{{5, 5, 10, 5}}}},
        {"PA follows the pen", "PU;PA0,0;PD;PA400,0;PU;PA0,400;PD;PA400,400;PU;",
         {{{0, 0, 10, 0}}, {{0, 10, 10, 10}}}},
        {"blank after the letters", "PU;PA 400 40;PD400,400;PU;", {{{0, 10, 10, 10}}}},
        {"PD with no path starts at the pen", "PD400,0;PU;", {{{0, 0, 10, 0}}}},
        {"PD after a bare PU", "PU0,0;PD400,0;PU;PD800,0;PU;", {{{0, 0, 10, 0}}, {{10, 0, 20, 0}}}},
        // A plot ends with the pen parked; that parking point is no shape.
        {"trailing pen-up move", "PU0,0;PD400,0;PU0,0;", {{{0, 0, 10, 0}}}},
        {"stroke in progress at the end", "PU0,0;PD400,0", {{{0, 0, 10, 0}}}},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<Shape> s = import(c.plot);
        ASSERT_TRUE(s) << c.what;
        // The count comes first: it catches an extra shape left by a parked pen, and it keeps
        // pathAt() within the children.
        ASSERT_EQ(children(s.get()).size(), c.paths.size()) << c.what;
        for (qsizetype i = 0; i < c.paths.size(); ++i)
            expectSegments(segments(pathAt(s.get(), int(i))), c.paths.at(i), c.what);
    }
    // Pen-up moves alone draw nothing, and the result is null rather than an empty group.
    EXPECT_FALSE(import("IN;SP1;PU0,0;PU;SP0;"));
    EXPECT_FALSE(import("PU100,100;"));
    EXPECT_FALSE(import(""));
}

TEST_F(HpglImportTest, SinglePointStrokeBecomesADot)
{
    // The pen goes down where it already stands, so the stroke has no length and would be
    // invisible as a path.
    const std::unique_ptr<Shape> s = import("SP2;PU100,100;PD100,100;PU;");
    ASSERT_TRUE(s);
    const QList<Shape *> c = children(s.get());
    ASSERT_EQ(c.size(), 1);
    ASSERT_EQ(c.at(0)->type(), ShapeType::Ellipse);
    const auto *dot = static_cast<const EllipseShape *>(c.at(0));
    EXPECT_FLOAT_EQ(dot->radiusX, 0.025f);
    EXPECT_FLOAT_EQ(dot->radiusY, 0.025f);
    // The dot's centre is held in the transform: 100 / 40 = 2.5 mm.
    EXPECT_FLOAT_EQ(dot->transform.e, 2.5f);
    EXPECT_FLOAT_EQ(dot->transform.f, 2.5f);
    EXPECT_EQ(layerIndex(dot), 2);
}

TEST_F(HpglImportTest, ArcsAreCubicPiecesFromThePenPosition)
{
    // The pen is at 25.4, 0 mm and the centre at the origin, so the radius is 25.4 and a sweep of
    // 90 degrees ends at 0, 25.4. One cubic covers a quarter turn.
    const std::unique_ptr<Shape> s = import("PU1016,0;PD;AA0,0,90;");
    ASSERT_TRUE(s);
    PathShape *p = pathAt(s.get(), 0);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->prims.size(), 1);
    EXPECT_TRUE(p->prims.at(0).isCubic());
    const Vert &a = p->verts.at(0);
    const Vert &b = p->verts.at(1);
    // 0.5522847 is 4/3 * (sqrt(2) - 1), the handle length for a quarter of the unit circle. For
    // this radius the handles are about 14.03 mm long, each along the tangent at its end.
    const float k = 25.4f * 0.5522847f;
    EXPECT_NEAR(a.x, 25.4f, 1e-4f);
    EXPECT_NEAR(a.y, 0.0f, 1e-4f);
    EXPECT_NEAR(a.c0x, 25.4f, 1e-3f);
    EXPECT_NEAR(a.c0y, k, 1e-3f);
    EXPECT_NEAR(b.c1x, k, 1e-3f);
    EXPECT_NEAR(b.c1y, 25.4f, 1e-3f);
    EXPECT_NEAR(b.x, 0.0f, 1e-4f);
    EXPECT_NEAR(b.y, 25.4f, 1e-4f);

    // A sweep of nothing is a line to the end point, and the pen is down.
    const std::unique_ptr<Shape> line = import("PU1016,0;AA0,0,0;PA2032,0;PU;");
    ASSERT_TRUE(line);
    // The first segment has no length but still counts. The PA after it draws to 2032 / 40 = 50.8
    // mm although the plot has no PD.
    expectSegments(segments(pathAt(line.get(), 0)), {{25.4f, 0, 25.4f, 0}, {25.4f, 0, 50.8f, 0}},
                   "degenerate arc");
}

TEST_F(HpglImportTest, ArcDrawnWithThePenUpIsNotBentByTheNextMove)
{
    // The pen stays up after the arc; the next pen-up move finishes the arc
    // rather than moving its start.
    const std::unique_ptr<Shape> s = import("PU1016,0;AA0,0,90;PU0,0;PD400,0;PU;");
    ASSERT_TRUE(s);
    ASSERT_EQ(children(s.get()).size(), 2);
    const PathShape *arc = pathAt(s.get(), 0);
    EXPECT_NEAR(arc->verts.at(0).x, 25.4f, 1e-4f);
    EXPECT_NEAR(arc->verts.at(0).y, 0.0f, 1e-4f);
    expectSegments(segments(pathAt(s.get(), 1)), {{0, 0, 10, 0}}, "stroke after the arc");
}

TEST_F(HpglImportTest, ArcCentreIsAlwaysInUnitsOf1016)
{
    // With "Hpgl_1000" the pen position is in thousandths and the centre in
    // 1016ths of an inch; the radius mixes the two.
    prefs.hpgl1000 = true;
    // The pen is at 50.8, 25.4 mm, but the centre is 1000 * 25.4 / 1016 = 25 mm on both axes. The
    // offset between them is 25.8, 0.4, and half a turn negates it, so the arc ends at 25 - 25.8 =
    // -0.8 and 25 - 0.4 = 24.6.
    const std::unique_ptr<Shape> s = import("PU2000,1000;PD;AA1000,1000,180;");
    ASSERT_TRUE(s);
    const PathShape *p = pathAt(s.get(), 0);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->verts.first().x, 50.8f, 1e-4f);
    EXPECT_NEAR(p->verts.first().y, 25.4f, 1e-4f);
    EXPECT_NEAR(p->verts.last().x, -0.8f, 1e-3f);
    EXPECT_NEAR(p->verts.last().y, 24.6f, 1e-3f);
}

TEST_F(HpglImportTest, GroupFollowsTheDeviceOrigin)
{
    const struct {
        bool mirrorX, mirrorY;
        float a, d;
    } cases[] = {{false, false, 1, 1}, {true, false, -1, 1}, {false, true, 1, -1}, {true, true, -1, -1}};
    for (const auto &c : cases) {
        prefs.mirrorX = c.mirrorX;
        prefs.mirrorY = c.mirrorY;
        const std::unique_ptr<Shape> s = import("PU0,0;PD100,100;PU;");
        ASSERT_TRUE(s);
        // Mirroring shows up as the sign of the group's scale, with no shear or x offset added.
        EXPECT_EQ(s->transform.a, c.a);
        EXPECT_EQ(s->transform.d, c.d);
        EXPECT_EQ(s->transform.b, 0.0f);
        EXPECT_EQ(s->transform.e, 0.0f);
    }
}

TEST_F(HpglImportTest, HostileNumbersStayFinite)
{
    const char *plots[] = {
        "PU0,0;PDnan,1e39;PD1e38,-1e38;PU;",
        "PU100,0;PD;AA0,0,1e30;PU;",
        "PU100,0;PD;AA0,0,nan;AA1e38,1e38,90;AAinf,0,10;PU;",
        "PU3e38,3e38;PD;AA-3e38,-3e38,45;PU;",
        "PD;PD;PU;PU;AA;AA1;AA1,2;PA;PUPA;PDPA;SP99999999999;",
    };
    for (const char *plot : plots) {
        const std::unique_ptr<Shape> s = import(plot);
        EXPECT_TRUE(shapeNumbersFinite(s.get())) << plot;
        if (s) {
            // Finite points are not enough: a width from -3e38 to 3e38 would itself leave the
            // float range.
            const Rect2 b = s->bounds();
            EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width)
                        && std::isfinite(b.height))
                << plot;
        }
    }
    // A sweep far beyond a turn is clamped to one full circle.
    const std::unique_ptr<Shape> s = import("PU100,0;PD;AA0,0,1e30;PU;");
    ASSERT_TRUE(s);
    // One piece for each quarter turn makes four for the whole circle.
    EXPECT_EQ(pathAt(s.get(), 0)->prims.size(), 4);
}

TEST_F(HpglImportTest, HandWrittenPlotImportsItsShapes)
{
    const std::unique_ptr<Shape> s = import(fixture("sign.plt"));
    ASSERT_TRUE(s);
    const QList<Shape *> c = children(s.get());
    ASSERT_EQ(c.size(), 3);
    // A closed square on pen 1, a half circle on pen 2 and a dot on pen 3.
    const PathShape *square = c.at(0)->toPath();
    EXPECT_EQ(layerIndex(square), 1);
    expectSegments(segments(square),
                   {{0, 0, 25.4f, 0}, {25.4f, 0, 25.4f, 25.4f}, {25.4f, 25.4f, 0, 25.4f},
                    {0, 25.4f, 0, 0}},
                   "square");
    // segments() compares coordinates only, so it could not tell this from a fifth vertex lying on
    // the first.
    EXPECT_EQ(square->prims.last().end, 0) << "closed onto its first vertex";
    const PathShape *arc = c.at(1)->toPath();
    EXPECT_EQ(layerIndex(arc), 2);
    // 180 degrees take two quarter pieces.
    EXPECT_EQ(arc->prims.size(), 2);
    EXPECT_NEAR(arc->verts.last().x, 50.8f, 1e-3f);
    EXPECT_NEAR(arc->verts.last().y, 0.0f, 1e-3f);
    EXPECT_EQ(c.at(2)->type(), ShapeType::Ellipse);
    EXPECT_EQ(layerIndex(c.at(2)), 3);
}
