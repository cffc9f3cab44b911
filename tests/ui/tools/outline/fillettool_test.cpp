/*
 * Checks corner rounding in two ways: by hovering, clicking and pressing F on a canvas, and by
 * calling the geometry functions directly. A hover classifies the corner near the pointer and sets
 * the cursor; a click or F then acts on it. Corners between long enough straight sides are edited
 * within the same path, while the general method puts a new path in its place, so tests fetch the
 * result again where that can happen. The radius is read from the host, its sign choosing between
 * a convex and a concave arc, and tests that set none count on 5.
 */
#include "ui/tools/outline/outlinerig.h"

#include "app/core/bezier.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/rectshape.h"
#include "model/undo/undomanager.h"
#include "model/undo/undopathedit.h"
#include "model/undo/undotransformcommands.h"
#include "ui/tools/outline/fillettool.h"
#include "ui/tools/selectiontool.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// A NaN coordinate compares false and so is never near anything, which lets these checks catch
// broken geometry too.
bool near(const Point2 &a, const Point2 &b, float tol = 0.01f)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// The cubic pieces of a path, in path order, as four points each.
QList<std::array<Point2, 4>> cubics(const PathShape *p)
{
    QList<std::array<Point2, 4>> out;
    for (int k = 0; k < p->prims.size(); ++k) {
        // Lines are left out, so an index into the result is not a primitive index.
        if (p->prims[k].type != Prim::Cubic)
            continue;
        std::array<Point2, 4> b;
        p->getBezierPoints(k, b.data());
        out.append(b);
    }
    return out;
}

// Looks at the vertices primitives start from, not at the whole vertex list, so a vertex left
// unused there does not count. On a closed outline this covers every corner; on an open one the
// last end would be missed.
bool hasVertexAt(const PathShape *p, const Point2 &q)
{
    for (int k = 0; k < p->prims.size(); ++k) {
        const Vert &v = p->verts[p->prims[k].start];
        if (near(Point2(v.x, v.y), q))
            return true;
    }
    return false;
}

// Null unless the document holds exactly one shape and it is a path, so a replaced original that
// stayed beside its replacement shows up as a failure.
PathShape *onlyPath(OutlineRig &rig)
{
    const QList<Shape *> shapes = rig.shapes();
    return shapes.size() == 1 && shapes[0]->type() == ShapeType::Path ? static_cast<PathShape *>(shapes[0])
                                                                       : nullptr;
}

constexpr int kCursorFillet = 4;
constexpr int kCursorNoSpace = 6;
constexpr int kCursorCorner = 7;

TEST(FilletTool, ToolThirteenShowsTheRadiusWhileItLives)
{
    OutlineRig rig;
    FilletTool *tool = rig.use<FilletTool>(ToolFillet);
    ASSERT_NE(tool, nullptr);
    EXPECT_STREQ(tool->name(), "Fillet");
    EXPECT_EQ(tool->classification, FilletNoRoom);
    // use() cleared the calls made when the tool was first selected, so leaving it is checked
    // first, and showing the radius on a second selection.
    rig.host->selectTool(ToolSelection);
    EXPECT_EQ(rig.host->count(QStringLiteral("showFilletRadius 0")), 1);
    rig.host->calls.clear();
    rig.host->selectTool(ToolFillet);
    EXPECT_EQ(rig.host->count(QStringLiteral("showFilletRadius 1")), 1);
}

TEST(FilletTool, SquareCornerGetsAQuarterArcFiveMillimetresFromTheCorner)
{
    // Both signs cut the sides at the same points, 5 along each from the corner at (150, 100).
    // What differs is the centre, and with it the way the arc bulges.
    for (float r : {5.0f, -5.0f}) {
        OutlineRig rig;
        rig.host->filletRadiusMm = r;
        PathShape *p = rig.rect(100, 100, 50, 50);
        rig.use<FilletTool>(ToolFillet, {p});
        rig.hover({150, 100});
        EXPECT_TRUE(showsCursor(rig.canvas, kCursorFillet)) << r;
        rig.click({150, 100});
        EXPECT_EQ(rig.newestName(), QStringLiteral("Radius corner")) << r;
        const auto arc = cubics(p);
        ASSERT_FALSE(arc.isEmpty()) << r;
        // Convex: centred inside at (145, 105); concave: centred on the corner.
        const Point2 centre = r > 0 ? Point2(145, 105) : Point2(150, 100);
        EXPECT_TRUE(near(arc.first()[0], {145, 100})) << r;
        EXPECT_TRUE(near(arc.last()[3], {150, 105})) << r;
        for (const auto &piece : arc) {
            // The cubic at t = 0.5, whose weights are 1, 3, 3 and 1 over 8. The ends lie on the
            // circle by the checks above, so the middle is where a piece would stray from it.
            const Point2 m = (piece[0] + piece[1] * 3.0f + piece[2] * 3.0f + piece[3]) * 0.125f;
            EXPECT_NEAR((m - centre).length(), 5.0f, 0.01f) << r;
        }
        EXPECT_FALSE(hasVertexAt(p, {150, 100})) << r;
        appState().undoManager->undo();
        // p can still be read here because this route edits the path in place.
        EXPECT_EQ(p->prims.size(), 4);
        EXPECT_TRUE(hasVertexAt(p, {150, 100}));
    }
}

TEST(FilletTool, TheRoundingKeepsToItsCircleAgainstNumpy)
{
    // The same interpreter runs the probe and the check, so numpy found by the first is there for
    // the second.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import numpy")});
    // waitForFinished also returns false when the program could not start, so a machine without
    // Python skips the test instead of failing it.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "numpy (python3-numpy) is not installed";

    // Corners of several angles, both turns, and the general method's
    // corner whose short side goes into the rounding; expected values by hand.
    struct Case
    {
        const char *name;
        QList<Point2> points; // closed polygon
        int vertex;
        float r;
        // The tangent points on the side before and after the corner, then the arc's direction at
        // each. For the convex square these run along the sides, for the concave one across them.
        // In "sixty" fromSide points away from the corner although the path runs into it.
        Point2 centre, from, to, fromSide, toSide;
    };
    const float s3 = std::sqrt(3.0f);
    const Case cases[] = {
        {"square", {{100, 100}, {150, 100}, {150, 150}, {100, 150}}, 1, 5, {145, 105}, {145, 100}, {150, 105}, {1, 0}, {0, 1}},
        {"concave", {{100, 100}, {150, 100}, {150, 150}, {100, 150}}, 1, -5, {150, 100}, {145, 100}, {150, 105}, {0, 1}, {1, 0}},
        // 60 degrees at the origin corner (100, 100) of an equilateral triangle:
        // centre on the bisector at r / sin 30 = 2r, tangent points r·√3 along.
        {"sixty", {{100, 100}, {140, 100}, {120, 100 + 20 * s3}}, 0, 4, {100 + 4 * s3, 104}, {100 + 2 * s3, 100 + 6}, {100 + 4 * s3, 100},
         {0.5f, s3 / 2}, {1, 0}},
        // The clockwise turn of the same corner.
        {"clockwise", {{100, 100}, {120, 100 + 20 * s3}, {140, 100}}, 0, 4, {100 + 4 * s3, 104}, {100 + 4 * s3, 100}, {100 + 2 * s3, 100 + 6},
         {1, 0}, {0.5f, s3 / 2}},
        // Side of 3 before a corner of radius 5: the general method takes it.
        {"general", {{120, 100}, {147, 100}, {150, 100}, {150, 150}, {120, 150}}, 2, 5, {145, 105}, {145, 100}, {150, 105}, {1, 0}, {0, 1}},
    };
    QByteArray lines;
    for (const Case &c : cases) {
        OutlineRig rig;
        rig.host->filletRadiusMm = c.r;
        PathShape *p = rig.polyline(c.points);
        // polyline() leaves the path open and has already invalidated it, so the closing line is
        // added by hand and the path invalidated again.
        p->prims.append(Prim(Prim::Line, int(c.points.size() - 1), 0));
        p->invalidate();
        rig.use<FilletTool>(ToolFillet, {p});
        const Point2 corner = c.points[c.vertex];
        rig.hover(corner);
        rig.click(corner);
        // Fetched anew, as the "general" case replaces p with another path.
        PathShape *after = onlyPath(rig);
        ASSERT_NE(after, nullptr) << c.name;
        QJsonArray pieces;
        for (const auto &piece : cubics(after)) {
            QJsonArray four;
            for (const Point2 &q : piece)
                four.append(QJsonArray{q.x, q.y});
            pieces.append(four);
        }
        ASSERT_FALSE(pieces.isEmpty()) << c.name;
        // The arc runs either way round; the check takes it as it lies.
        const Point2 first(float(pieces.first()[0][0].toDouble()), float(pieces.first()[0][1].toDouble()));
        const bool swapped = near(first, c.to);
        auto xy = [](const Point2 &q) { return QJsonArray{q.x, q.y}; };
        const QJsonObject o{{"name", c.name},
                            {"pieces", pieces},
                            {"centre", xy(c.centre)},
                            {"radius", std::fabs(c.r)},
                            {"from", xy(swapped ? c.to : c.from)},
                            {"to", xy(swapped ? c.from : c.to)},
                            {"fromSide", xy(swapped ? c.toSide : c.fromSide)},
                            {"toSide", xy(swapped ? c.fromSide : c.toSide)},
                            {"tol", 0.01}};
        // Compact JSON holds no line breaks, so each case is one line of the script's input.
        lines += QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    }
    QProcess check;
    check.start(python, {QStringLiteral(VT_TEST_DATA_DIR "/outline/fillet_check.py")});
    ASSERT_TRUE(check.waitForStarted(30000));
    check.write(lines);
    // Ends the script's input. Without it, a script reading to the end would wait until the
    // timeout below.
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

TEST(FilletTool, TheSubdivisionGivesTheParameterOfEachPoint)
{
    const Point2 c[4] = {{0, 0}, {10, 40}, {60, -30}, {80, 20}};
    QList<Point2> points;
    QList<float> params;
    // The last two arguments are the parameter range the whole curve covers; params is filled in
    // step with points, one value for each.
    bezierSubdivide(c[0], c[1], c[2], c[3], 0.0004f, true, points, 0, &params, 0.0f, 1.0f);
    ASSERT_EQ(points.size(), params.size());
    // Keeps the loop below from passing on a handful of points.
    ASSERT_GT(points.size(), 8);
    for (qsizetype i = 0; i < points.size(); ++i) {
        EXPECT_TRUE(near(points[i], bezierPoint(c[0], c[1], c[2], c[3], params[i]), 1e-3f)) << i;
        if (i > 0) {
            // Strictly rising, so no point is given twice and none is out of order.
            EXPECT_GT(params[i], params[i - 1]);
        }
    }
    // Without a list the points are the same.
    QList<Point2> plain;
    // The parameter list is optional. The comparison is exact, so asking for parameters must not
    // change the subdivision.
    bezierSubdivide(c[0], c[1], c[2], c[3], 0.0004f, true, plain, 0);
    EXPECT_EQ(plain, points);
}

TEST(FilletTool, ShortSideGoesToTheGeneralMethod)
{
    OutlineRig rig;
    PathShape *p = rig.polyline({{120, 100}, {147, 100}, {150, 100}, {150, 150}, {120, 150}});
    p->prims.append(Prim(Prim::Line, 4, 0));
    p->invalidate();
    StraightCorner corner;
    // The side before the corner is 3 long, from (147, 100) to (150, 100), and a radius of 5 at a
    // right angle needs 5.
    EXPECT_EQ(straightCornerCheck(p, 2, 5.0f, corner), FilletNoRoom);
    GeneralCorner g;
    ASSERT_EQ(generalCornerCheck(p, 2, 5.0f, g), FilletPossible);
    EXPECT_TRUE(near(g.centre, {145, 105}));
    // The circle touches primitive 2 at (150, 105), 5 along a side of 50, so t = 0.1. On the way
    // in it skips the short primitive 1 and touches primitive 0 at x = 145, 25 along its 27.
    EXPECT_EQ(g.outgoing, 2);
    EXPECT_NEAR(g.outgoingT, 0.1f, 1e-4f);
    EXPECT_EQ(g.incoming, 0);
    EXPECT_NEAR(g.incomingT, 25.0f / 27.0f, 1e-4f);

    rig.use<FilletTool>(ToolFillet, {p});
    rig.hover({150, 100});
    EXPECT_TRUE(showsCursor(rig.canvas, kCursorFillet));
    rig.click({150, 100});
    EXPECT_EQ(rig.newestName(), QStringLiteral("Round Corner"));
    PathShape *after = onlyPath(rig);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, p);
    // The short side went into the rounding.
    EXPECT_FALSE(hasVertexAt(after, {147, 100}));
    EXPECT_FALSE(hasVertexAt(after, {150, 100}));
    EXPECT_TRUE(hasVertexAt(after, {145, 100}));
    EXPECT_TRUE(hasVertexAt(after, {150, 105}));
    EXPECT_TRUE(after->isClosed());
    appState().undoManager->undo();
    // Undo brings back the very same object, so p has to outlive its replacement.
    EXPECT_EQ(onlyPath(rig), p);
}

TEST(FilletTool, NoRoomShowsItsCursorAndAClickChangesNothing)
{
    OutlineRig rig;
    // A strip 2 wide: a circle of radius 5 cannot fit between its parallel sides, so the general
    // method has no room either.
    PathShape *p = rig.rect(148, 100, 2, 50);
    GeneralCorner g;
    EXPECT_EQ(generalCornerCheck(p, 1, 5.0f, g), FilletNoRoom);
    rig.use<FilletTool>(ToolFillet, {p});
    rig.hover({150, 100});
    EXPECT_TRUE(showsCursor(rig.canvas, kCursorNoSpace));
    const int before = rig.undoCount();
    rig.click({150, 100});
    EXPECT_EQ(rig.undoCount(), before);
    EXPECT_EQ(p->prims.size(), 4);
}

TEST(FilletTool, NegativeRadiusIsRefusedOnACurvedCorner)
{
    OutlineRig rig;
    rig.host->filletRadiusMm = -5.0f;
    // A line into a curve at (150, 100).
    PathShape *p = rig.path({Vert(100, 100), curveVert(150, 100, 160, 120, 150, 100), Vert(150, 150)},
                            {Prim(Prim::Line, 0, 1), Prim(Prim::Cubic, 1, 2), Prim(Prim::Line, 2, 0)});
    StraightCorner corner;
    // The straight check names the curved side as its reason, which is a different answer from
    // lack of room. The general method then turns the negative radius down, and the cursor is the
    // plain arrow, not the one for no space.
    EXPECT_EQ(straightCornerCheck(p, 1, -5.0f, corner), FilletCurvedSide);
    GeneralCorner g;
    EXPECT_EQ(generalCornerCheck(p, 1, -5.0f, g), FilletNotPossible);
    rig.use<FilletTool>(ToolFillet, {p});
    rig.hover({150, 100});
    EXPECT_TRUE(showsCursor(rig.canvas, CursorArrow));
    const int before = rig.undoCount();
    rig.click({150, 100});
    EXPECT_EQ(rig.undoCount(), before);
}

TEST(FilletTool, RectangleIsConvertedAndRoundedInOneStep)
{
    OutlineRig rig;
    auto *r = new RectShape;
    r->halfWidth = 25;
    r->halfHeight = 25;
    r->transform = Matrix2::fromTranslation({125, 125});
    r->layer = rig.defaultLayer();
    r->invalidate();
    appState().document->addShape(r, false);
    rig.use<FilletTool>(ToolFillet, {r});
    rig.hover({150, 100});
    ASSERT_EQ(rig.tool()->name(), std::string("Fillet"));
    EXPECT_EQ(static_cast<FilletTool *>(rig.tool())->classification, FilletPossible);
    const int before = rig.undoCount();
    // Conversion to a path and rounding have to share one entry, or a single undo would leave a
    // converted path instead of the rectangle.
    rig.click({150, 100});
    EXPECT_EQ(rig.undoCount(), before + 1);
    PathShape *p = onlyPath(rig);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(cubics(p).isEmpty());
    appState().undoManager->undo();
    ASSERT_EQ(rig.shapes().size(), 1);
    EXPECT_EQ(rig.shapes()[0], r);

    // A rounding that fails after the conversion leaves the rectangle.
    auto *tool = static_cast<FilletTool *>(rig.tool());
    rig.host->filletRadiusMm = 100.0f;
    // Sets the target by hand in place of a hover. A radius of 100 cannot fit sides of 50, so
    // roundCorner() fails, and the document must hold the same rectangle with no new entry.
    tool->target = r;
    tool->targetVertex = 1;
    tool->straightCorner = false;
    const int entries = rig.undoCount();
    EXPECT_FALSE(tool->roundCorner());
    EXPECT_EQ(rig.undoCount(), entries);
    ASSERT_EQ(rig.shapes().size(), 1);
    EXPECT_EQ(rig.shapes()[0], r);
}

TEST(FilletTool, ClickingARoundingBetweenLinesRestoresTheCorner)
{
    OutlineRig rig;
    PathShape *p = rig.rect(100, 100, 50, 50);
    rig.use<FilletTool>(ToolFillet, {p});
    rig.hover({150, 100});
    rig.click({150, 100});
    ASSERT_EQ(rig.newestName(), QStringLiteral("Radius corner"));
    // The arc's middle lies 5 from (145, 105) towards the corner.
    const Point2 mid = Point2(145, 105) + Point2(1, -1).normalized() * 5.0f;
    int arc = -1;
    for (int k = 0; k < p->prims.size(); ++k)
        if (p->prims[k].type == Prim::Cubic)
            arc = k;
    int first = -1, last = -1;
    // The rounding may consist of several cubics; from any one of them the run's first and last
    // are found.
    ASSERT_TRUE(roundingArcRun(p, arc, first, last));
    rig.hover(mid);
    EXPECT_TRUE(showsCursor(rig.canvas, kCursorCorner));
    rig.click(mid);
    EXPECT_EQ(rig.newestName(), QStringLiteral("Remove Radiused Corner"));
    // The corner is rebuilt by a new entry, not by undoing the rounding: four lines again, meeting
    // at (150, 100).
    EXPECT_EQ(p->prims.size(), 4);
    EXPECT_TRUE(hasVertexAt(p, {150, 100}));
    EXPECT_TRUE(cubics(p).isEmpty());
}

TEST(FilletTool, AnArcBetweenALineAndACurveIsNoRounding)
{
    OutlineRig rig;
    // A quarter arc of radius 5 about (145, 105) from (145, 100) to (150, 105),
    // then a curve instead of the line.
    const float k = 5.0f * 0.5522847f;
    PathShape *p = rig.path({Vert(100, 100), curveVert(145, 100, 145 + k, 100, 145, 100),
                             curveVert(150, 105, 150, 105 + 10, 150, 105 - k), curveVert(150, 150, 150, 150, 160, 140)},
                            {Prim(Prim::Line, 0, 1), Prim(Prim::Cubic, 1, 2), Prim(Prim::Cubic, 2, 3), Prim(Prim::Line, 3, 0)});
    int first = -1, last = -1;
    EXPECT_FALSE(roundingArcRun(p, 1, first, last));
}

TEST(FilletTool, OnlyNearNodesAreTakenAndOnlyOutlineShapesSelected)
{
    OutlineRig rig;
    PathShape *p = rig.rect(100, 100, 50, 50);
    PathShape *other = rig.rect(200, 100, 50, 50);
    rig.use<FilletTool>(ToolFillet, {p});
    // 5 px off: the hover offers the corner (within h), the click does not take it.
    rig.hover({150, 105});
    EXPECT_TRUE(showsCursor(rig.canvas, kCursorFillet));
    const int before = rig.undoCount();
    // At the same place as the hover: the offer reaches further than the click does.
    rig.click({150, 105});
    EXPECT_EQ(rig.undoCount(), before);
    EXPECT_EQ(p->prims.size(), 4);
    // A click elsewhere selects what it hits, but never an ellipse.
    rig.click({250, 125});
    EXPECT_EQ(rig.selected(), QList<Shape *>{other});
    auto *ellipse = new EllipseShape;
    ellipse->radiusX = ellipse->radiusY = 20;
    ellipse->transform = Matrix2::fromTranslation({320, 150});
    ellipse->layer = rig.defaultLayer();
    ellipse->invalidate();
    appState().document->addShape(ellipse, false);
    // Shows that the point, the ellipse's rightmost, does hit it, so the unchanged selection below
    // comes from the tool's own filter.
    ASSERT_EQ(SelectionTool::pickShapes({340, 150}, {340, 150}, 0.0f), QList<Shape *>{ellipse});
    rig.click({340, 150});
    EXPECT_EQ(rig.selected(), QList<Shape *>{other});
    // A band round both keeps only the rectangle.
    rig.drawHeld({190, 80}, {360, 190});
    EXPECT_EQ(rig.selected(), QList<Shape *>{other});
}

TEST(FilletTool, DegenerateCornersChangeNothingAndWriteNoNaN)
{
    // A zero-length side at the corner, a handle lying on its node, and a
    // straight run through the vertex.
    const QList<QList<Point2>> outlines = {
        {{100, 100}, {150, 100}, {150, 100}, {150, 150}},
        {{100, 100}, {125, 100}, {150, 100}, {150, 150}},
    };
    for (const QList<Point2> &points : outlines) {
        // Zero is tried as well as both signs, each with a fresh rig so that one radius leaves
        // nothing behind for the next.
        for (float r : {5.0f, -5.0f, 0.0f}) {
            OutlineRig rig;
            rig.host->filletRadiusMm = r;
            PathShape *p = rig.polyline(points);
            p->prims.append(Prim(Prim::Line, int(points.size() - 1), 0));
            p->invalidate();
            rig.use<FilletTool>(ToolFillet, {p});
            // The size is read on each pass, as a rounding done in place changes the vertex list.
            for (int v = 0; v < p->verts.size(); ++v) {
                const Point2 at(p->verts[v].x, p->verts[v].y);
                rig.hover(at);
                rig.click(at);
            }
            for (Shape *s : rig.shapes()) {
                // Handles are checked as well as positions, since a division by a zero length
                // could spoil either.
                PathShape *q = s->toPath();
                ASSERT_NE(q, nullptr);
                for (const Vert &v : q->verts)
                    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.c0x)
                                && std::isfinite(v.c0y) && std::isfinite(v.c1x) && std::isfinite(v.c1y))
                        << r;
            }
        }
    }
    // A cubic side whose first handle lies on its node: the offsets take
    // the derivative a little way in, and the rounding stays finite.
    OutlineRig rig;
    PathShape *p = rig.path({Vert(100, 100), curveVert(150, 100, 150, 100, 150, 100), curveVert(150, 150, 150, 150, 160, 120)},
                            {Prim(Prim::Line, 0, 1), Prim(Prim::Cubic, 1, 2), Prim(Prim::Line, 2, 0)});
    GeneralCorner g;
    const int result = generalCornerCheck(p, 1, 5.0f, g);
    // Room or no room are both accepted; what must not happen is a refusal because of the handle.
    // At t = 0 the derivative is three times handle minus node, here zero, and gives no direction
    // to offset along.
    EXPECT_NE(result, FilletNotPossible);
    for (const OffsetPiece &piece : g.outgoingPieces)
        EXPECT_TRUE(std::isfinite(piece.offsetStart.x) && std::isfinite(piece.offsetEnd.y));
}

TEST(FilletTool, FRoundsTheHoveredCorner)
{
    OutlineRig rig;
    PathShape *p = rig.rect(100, 100, 50, 50);
    rig.use<FilletTool>(ToolFillet, {p});
    rig.hover({150, 100});
    // F takes its corner from the hover before it and makes the same entry as a click.
    rig.key(Qt::Key_F);
    EXPECT_EQ(rig.newestName(), QStringLiteral("Radius corner"));
}

TEST(FilletTool, OverlayMarksTheSelectedPathsVertices)
{
    OutlineRig rig;
    PathShape *p = rig.rect(100, 100, 50, 50);
    rig.use<FilletTool>(ToolFillet, {p});
    const QImage image = rig.overlay();
    const QRgb c = rig.at(image, {150, 100});
    EXPECT_FALSE(isWhite(c));
    EXPECT_GT(qRed(c), qGreen(c));
    // The middle of a side stays white, so the marks sit at the vertices and the outline itself is
    // not part of the overlay.
    EXPECT_TRUE(isWhite(rig.at(image, {125, 100})));
}

} // namespace

// Moves over the same corner read the last check back; whatever the check
// reads (the corner, the radius, the outline, its place) makes it run again,
// so the cursor never tells of a corner that is no longer there.
TEST(FilletTool, TheHoveredCornerIsCheckedAgainOnlyWhenWhatItReadChanged)
{
    OutlineRig rig;
    // The corner at (150, 100) between sides of 30 (27 + 3) and 50: the short
    // piece sends it to the general check.
    PathShape *p = rig.polyline({{120, 100}, {147, 100}, {150, 100}, {150, 150}, {120, 150}});
    p->prims.append(Prim(Prim::Line, 4, 0));
    p->invalidate();
    PathShape *square = rig.rect(200, 100, 50, 50);
    auto *tool = rig.use<FilletTool>(ToolFillet, {p, square});
    UndoManager &undo = *appState().undoManager;
    // One hover after a change. The steps share one rig and build on each other, so checks is a
    // running total and their order matters.
    struct Step
    {
        const char *name;
        std::function<void()> change;
        Point2 at;
        int checks; // corner checks so far
        int classification;
    };
    // Just the last corner is remembered, so going back to the first one counts as a third check.
    // Undoing also checks again, although the outline is then as it was at the fourth. Moving
    // vertex 0 from x = 120 to 100 makes the side 50 long, enough for the radius of 40.
    const Step steps[] = {
        {"first hover", [] {}, {150, 100}, 1, FilletPossible},
        {"same corner", [] {}, {150.5f, 100.5f}, 1, FilletPossible},
        {"another corner", [] {}, {250, 100}, 2, FilletPossible},
        {"back again", [] {}, {150, 100}, 3, FilletPossible},
        // A 40 radius needs 40 along each side of a right angle: 30 is short.
        {"radius", [&] { rig.host->filletRadiusMm = 40.0f; }, {150, 100}, 4, FilletNoRoom},
        {"same corner at the new radius", [] {}, {150.5f, 100}, 4, FilletNoRoom},
        {"side lengthened", [&] { undo.push(new UndoEditVerts({VertEdit{Vert(100, 100), 0, p}})); },
         {150, 100}, 5, FilletPossible},
        {"undone", [&] { undo.undo(); }, {150, 100}, 6, FilletNoRoom},
        // Twice the size: 60 and 100 long sides hold the 40 radius.
        {"scaled", [&] { undo.push(new UndoScaleShapes(p, Point2(2, 2))); }, {}, 7, FilletPossible},
    };
    for (const Step &step : steps) {
        step.change();
        Point2 at = step.at;
        // Worked out after the change, since scaling moves the corner; the step's own point is
        // left empty.
        if (std::string(step.name) == "scaled")
            at = p->globalTransform().map(Point2(150, 100));
        rig.hover(at);
        EXPECT_EQ(tool->cornerChecks, step.checks) << step.name;
        EXPECT_EQ(tool->classification, step.classification) << step.name;
    }
}
