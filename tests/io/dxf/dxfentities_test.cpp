// The DXF geometry entities: arcs, circles, polylines with bulges, polyface
// meshes, lines with their line types and ellipses.

#include "tests/io/dxf/dxftestsupport.h"

namespace {

using P = std::pair<int, QByteArray>;

// Twelve significant digits keep values such as 6.283185307 intact, where QByteArray::number's
// default of six would write 6.28319, already past a full turn. Small values come out with an
// exponent: 0.00000005 is written as 5e-08.
QByteArray num(double v)
{
    return QByteArray::number(v, 'g', 12);
}

// Angles are in degrees and the arc runs anticlockwise from a0 to a1. z is the extrusion
// direction's z in code 230; -1 makes the importer mirror the arc in x.
DxfPairs arc(double cx, double cy, double r, double a0, double a1, double z = 1)
{
    return {{0, "ARC"}, {8, "0"}, {10, num(cx)}, {20, num(cy)}, {40, num(r)},
            {50, num(a0)}, {51, num(a1)}, {230, num(z)}};
}

// Vertices as (x, y, bulge).
DxfPairs lwpoly(const QList<std::array<double, 3>> &v, int flags = 0, double z = 1)
{
    // All vertices share one record, so pair order carries the meaning: a 42 belongs to the 10/20
    // pair just before it and bends the segment that leaves that vertex. It is written only when
    // non-zero, so plain vertices test the absent code.
    DxfPairs p{{0, "LWPOLYLINE"}, {8, "0"}, {70, QByteArray::number(flags)}, {230, num(z)}};
    for (const auto &q : v) {
        p << P{10, num(q[0])} << P{20, num(q[1])};
        if (q[2] != 0)
            p << P{42, num(q[2])};
    }
    return p;
}

// Takes the same vertex list as lwpoly, so one shape can be tested in both forms. Here each vertex
// is a record of its own, and SEQEND ends the run.
DxfPairs polyline(const QList<std::array<double, 3>> &v, int flags = 0, double z = 1)
{
    DxfPairs p{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, QByteArray::number(flags)},
               {230, num(z)}};
    for (const auto &q : v) {
        p << P{0, "VERTEX"} << P{8, "0"} << P{10, num(q[0])} << P{20, num(q[1])};
        if (q[2] != 0)
            p << P{42, num(q[2])};
    }
    p << P{0, "SEQEND"};
    return p;
}

class DxfEntitiesTest : public DxfTest
{
protected:
    // Null covers both a failed import and a drawing that gave more or fewer than one shape, so a
    // caller's ASSERT_NE also proves that nothing extra was made.
    PathShape *onlyPath(const DxfPairs &entities, const DxfPairs &tables = {})
    {
        if (!import(dxfDrawing(entities, tables)) || group()->childCount() != 1)
            return nullptr;
        return child(0)->toPath();
    }
    static Rect2 box(PathShape *p) { return p->bounds(); }
};

TEST_F(DxfEntitiesTest, Arcs)
{
    // A quarter turn fits in one primitive, from (5, 0) to (0, 5).
    PathShape *p = onlyPath(arc(0, 0, 5, 0, 90));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->prims.size(), 1);
    EXPECT_NEAR(p->vertexPoint(0).x, 5, 1e-4);
    EXPECT_NEAR(p->vertexPoint(1).y, 5, 1e-4);

    // 350 to 10 runs 20 degrees through 0.
    p = onlyPath(arc(0, 0, 5, 350, 10));
    ASSERT_NE(p, nullptr);
    // The end angle is below the start, so the sweep is 10 - 350 + 360 = 20 degrees and the length
    // about 1.745. The start at 350 degrees has y of about -0.87; a negative y there shows the
    // ends were not swapped.
    EXPECT_NEAR(p->length(&Matrix2::identity), 5 * 20 * M_PI / 180, 1e-3);
    EXPECT_LT(p->vertexPoint(0).y, 0);

    // Equal angles mean an empty sweep here, not a full circle.
    EXPECT_EQ(import(dxfDrawing(arc(0, 0, 5, 30, 30))), nullptr);
    // A missing end angle: no shape.
    EXPECT_EQ(import(dxfDrawing({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}})),
              nullptr);

    // Extrusion -1: about (-10, 0) from 90 to 180 degrees.
    p = onlyPath(arc(10, 0, 2, 0, 90, -1));
    // Mirroring turns angle a into 180 - a, so 0 and 90 become 180 and 90. The ends swap to keep
    // the arc anticlockwise: vertex 0 is (-10, 2) and vertex 1 is (-12, 0).
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->vertexPoint(0).x, -10, 1e-4);
    EXPECT_NEAR(p->vertexPoint(0).y, 2, 1e-4);
    EXPECT_NEAR(p->vertexPoint(1).x, -12, 1e-4);
}

TEST_F(DxfEntitiesTest, CirclesAreEllipseShapes)
{
    // With detection off the preference alone sets the scale, which must reach centre and radius
    // alike: radius 5 becomes 127 and centre (2, 1) becomes (50.8, 25.4).
    prefs.dxfUnits = 4;
    prefs.dxfAutoDetectUnits = false;
    import(dxfDrawing({{0, "CIRCLE"}, {10, "2"}, {20, "1"}, {40, "5"}}));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(child(0)->type(), ShapeType::Ellipse);
    auto *e = static_cast<EllipseShape *>(child(0));
    EXPECT_FLOAT_EQ(e->radiusX, 5 * 25.4f);
    EXPECT_FLOAT_EQ(e->radiusY, 5 * 25.4f);
    EXPECT_FLOAT_EQ(e->transform.e, 2 * 25.4f);
    EXPECT_FLOAT_EQ(e->transform.f, 25.4f);
    EXPECT_EQ(import(dxfDrawing({{0, "CIRCLE"}, {10, "2"}, {20, "1"}, {40, "0.0000001"}})), nullptr);
}

TEST_F(DxfEntitiesTest, LightweightPolylineBulges)
{
    // Bulge 1 below the chord, -1 above it.
    PathShape *p = onlyPath(lwpoly({{0, 0, 1}, {2, 0, 0}}));
    // A bulge is the tangent of a quarter of the arc's angle, so 1 gives 4 * 45 = 180 degrees. On
    // a chord of 2 that is a half circle of radius 1, and running anticlockwise from (0, 0) to (2,
    // 0) takes it down to y = -1.
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(box(p).y, -1, 1e-3);
    EXPECT_NEAR(box(p).height, 1, 1e-3);
    p = onlyPath(lwpoly({{0, 0, -1}, {2, 0, 0}}));
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(box(p).y, 0, 1e-3);
    EXPECT_NEAR(box(p).height, 1, 1e-3);
    // A bulge too small to bend is a line.
    p = onlyPath(lwpoly({{0, 0, 0.00000005}, {2, 0, 0}}));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isAllLines());

    // Closed squares, with and without the repeated first vertex, and
    // without the flag but ending on the start.
    for (const auto &[v, flags] : {std::pair{QList<std::array<double, 3>>{{0, 0, 0}, {1, 0, 0},
                                                                          {1, 1, 0}, {0, 1, 0},
                                                                          {0, 0, 0}},
                                             1},
                                   std::pair{QList<std::array<double, 3>>{{0, 0, 0}, {1, 0, 0},
                                                                          {1, 1, 0}, {0, 1, 0}},
                                             1},
                                   std::pair{QList<std::array<double, 3>>{{0, 0, 0}, {1, 0, 0},
                                                                          {1, 1, 0}, {0, 1, 0},
                                                                          {0, 0, 0}},
                                             0}}) {
        // Each form must end as the same four corners and four sides: a repeated last vertex is
        // merged into the first, and a missing closing side is added.
        p = onlyPath(lwpoly(v, flags));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->verts.size(), 4);
        EXPECT_EQ(p->prims.size(), 4);
        EXPECT_TRUE(p->isClosed());
    }
    // The closing bulge: a half circle from the last vertex back to the first.
    p = onlyPath(lwpoly({{0, 0, 0}, {2, 0, 1}}, 1));
    // The bulge on the last vertex bends the closing segment: a straight 2 plus a half circle of
    // radius 1 gives 2 + pi.
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isClosed());
    EXPECT_NEAR(p->length(&Matrix2::identity), 2 + M_PI, 1e-3);
    EXPECT_EQ(import(dxfDrawing(lwpoly({{0, 0, 0}}))), nullptr);
}

TEST_F(DxfEntitiesTest, ClassicPolylinesAndTheirMirror)
{
    PathShape *p = onlyPath(polyline({{0, 0, 1}, {2, 0, 0}}));
    ASSERT_NE(p, nullptr);
    // Copied by value, because p is about to point at the next import's path.
    const Rect2 plain = box(p);
    EXPECT_NEAR(plain.y, -1, 1e-3);
    p = onlyPath(polyline({{0, 0, 1}, {2, 0, 0}}, 0, -1));
    ASSERT_NE(p, nullptr);
    // The mirrored copy in x: same bulge side, x negated.
    EXPECT_NEAR(box(p).x, -2, 1e-3);
    // Negating x alone would throw the arc to the other side: from (0, 0) to (-2, 0) a bulge of 1
    // passes above the chord. The bulge's sign has to flip with the mirror for y to stay the same.
    EXPECT_NEAR(box(p).y, plain.y, 1e-3);
    // A bulge below 0.00001 is a line; a closed triangle gets its closing line.
    p = onlyPath(polyline({{0, 0, 0.000005}, {2, 0, 0}, {2, 2, 0}}, 1));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isAllLines());
    EXPECT_TRUE(p->isClosed());
    EXPECT_EQ(p->prims.size(), 3);
    // A frame control point (flag 16) is dropped.
    DxfPairs withFrame = polyline({{0, 0, 0}, {5, 5, 0}, {2, 0, 0}});
    // The first pair equal to (10, "5") is the middle vertex's x, so the flag lands inside that
    // VERTEX record. This relies on no earlier pair having the same code and value.
    withFrame.insert(withFrame.indexOf(P{10, "5"}), P{70, "16"});
    p = onlyPath(withFrame);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->verts.size(), 2);
}

TEST_F(DxfEntitiesTest, ZeroChordBulgesArePlainSegments)
{
    // The bulge of 0.5 sits between two vertices at (1, 0). A chord of length zero gives an arc no
    // direction or centre, so computing one could put NaN or infinity in the path. The length
    // stays 1 + 0 + 1 = 2.
    for (const DxfPairs &e : {lwpoly({{0, 0, 0}, {1, 0, 0.5}, {1, 0, 0}, {2, 0, 0}}),
                              polyline({{0, 0, 0}, {1, 0, 0.5}, {1, 0, 0}, {2, 0, 0}})}) {
        PathShape *p = onlyPath(e);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(shapeNumbersFinite(p));
        EXPECT_NEAR(p->length(&Matrix2::identity), 2, 1e-4);
    }
}

TEST_F(DxfEntitiesTest, PolyfaceMeshEdges)
{
    // Flag 64 marks a polyface mesh, with 71 and 72 giving its four vertices and one face. The
    // vertices follow with flag 192, and face records with 128 are added after them by each case.
    DxfPairs mesh{{0, "POLYLINE"}, {8, "0"}, {70, "64"}, {71, "4"}, {72, "1"}};
    for (const auto &[x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}})
        mesh << P{0, "VERTEX"} << P{10, num(x)} << P{20, num(y)} << P{70, "192"};
    // A face's own 10 and 20 are placeholders; its corners are the 71 to 74 codes, counted from 1.
    // A negative index hides the edge that starts at that corner.
    const auto face = [](DxfPairs indices) {
        return DxfPairs{{0, "VERTEX"}, {10, "0"}, {20, "0"}, {70, "128"}} + indices;
    };
    // 1, 2, 3, -4: no edge from 4 back to 1.
    PathShape *p = onlyPath(mesh + face({{71, "1"}, {72, "2"}, {73, "3"}, {74, "-4"}})
                            + DxfPairs{{0, "SEQEND"}});
    ASSERT_NE(p, nullptr);
    // Edges 1-2, 2-3 and 3-4 remain, each 10 long, and they share the mesh's four vertices.
    EXPECT_EQ(p->prims.size(), 3);
    EXPECT_EQ(p->verts.size(), 4);
    EXPECT_NEAR(p->length(&Matrix2::identity), 30, 1e-4);

    // Indices that name no vertex, a zero index, and a face with five
    // index codes add no edge, and nothing reads past the vertices.
    struct Case
    {
        // An edge is lost when either end is bad. Corners 1, 2, 99 keep only 1-2, and corners 1,
        // 0, 3 keep only 3-1.
        const char *name;
        DxfPairs faces;
        int prims;
    } cases[] = {
        {"index past the vertices", face({{71, "1"}, {72, "2"}, {73, "99"}}), 1},
        {"zero index", face({{71, "1"}, {72, "0"}, {73, "3"}}), 1},
        {"five codes", face({{71, "1"}, {72, "2"}, {73, "3"}, {74, "4"}, {74, "1"}}), 0},
        {"huge index", face({{71, "2147483647"}, {72, "-2147483647"}, {73, "1"}}), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shape *s = import(dxfDrawing(mesh + c.faces + DxfPairs{{0, "SEQEND"}}));
        // A mesh left with no edges makes no shape, and as the drawing holds nothing else the
        // import returns null.
        if (c.prims == 0) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        p = child(0)->toPath();
        EXPECT_EQ(p->prims.size(), c.prims);
        // The right number of primitives would not reveal a bad index stored in one of them, so
        // both ends are checked against the vertex list.
        for (const Prim &q : p->prims) {
            EXPECT_LT(q.start, p->verts.size());
            EXPECT_LT(q.end, p->verts.size());
        }
    }
}

TEST_F(DxfEntitiesTest, DimensionsChangeColourButMakeNoShape)
{
    // The circle below names neither layer nor colour, so its red can only come from the colour
    // the DIMENSION on layer RED left in force.
    const DxfPairs tables{{0, "LAYER"}, {2, "RED"}, {62, "1"}};
    import(dxfDrawing(DxfPairs{{0, "DIMENSION"}, {8, "RED"}, {10, "0"}, {20, "0"}, {1, "x"}}
                          + DxfPairs{{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "1"}},
                      tables));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(group()->childCount(), 1);
    const ImportColorGroup &g = dxf->colorMap.groups.first();
    EXPECT_EQ(QColor(g.red, g.green, g.blue), QColor(255, 0, 0));
}

// Positive elements are dashes, negative ones gaps and zero a dot. The pattern length is written
// as given, not summed from the elements, and a negative count means the number of elements.
DxfPairs lineType(const QByteArray &name, double length, QList<double> elements, int count = -1)
{
    DxfPairs p{{0, "LTYPE"}, {2, name}, {70, "0"}, {3, "x"}, {72, "65"},
               {73, QByteArray::number(count < 0 ? int(elements.size()) : count)},
               {40, num(length)}};
    for (double e : elements)
        p << P{49, num(e)} << P{74, "0"};
    return p;
}

// An empty type leaves code 6 out altogether, while the scale is written even when it is 1.
DxfPairs line(double x0, double y0, double x1, double y1, const QByteArray &type = {},
              double scale = 1)
{
    DxfPairs p{{0, "LINE"}, {8, "0"}};
    if (!type.isEmpty())
        p << P{6, type};
    p << P{48, num(scale)} << P{10, num(x0)} << P{20, num(y0)} << P{11, num(x1)}
      << P{21, num(y1)};
    return p;
}

TEST_F(DxfEntitiesTest, LinesAndTheirDashes)
{
    const DxfPairs tables = lineType("DASHED", 0.75, {0.5, -0.25})
                            + lineType("DOTGAP", 1, {0, -1})
                            + lineType("DASHDOT", 1, {0.5, 0, -0.5})
                            + lineType("ONE", 1, {0.5}, 1)
                            + lineType("FINE", 1e-9, {5e-10, -5e-10}) + DxfPairs{{0, "ENDTAB"}};
    // DASHED repeats every 0.75, so 13 repeats reach 9.75 and a cut dash of 0.25 fills the rest:
    // 14 primitives. At scale 2 the repeat is 1.5, six reach 9, and one whole dash of 1 ends the
    // line. DASHDOT repeats ten times with a dash and a dot each: 20 primitives, but only the
    // dashes add length.
    struct Case
    {
        const char *name;
        DxfPairs entities;
        int prims;
        double length;
    } cases[] = {
        {"solid", line(0, 0, 10, 0), 1, 10},
        {"13 dashes and one to the end", line(0, 0, 10, 0, "DASHED"), 14, 13 * 0.5 + 0.25},
        {"scale 2", line(0, 0, 10, 0, "DASHED", 2), 7, 6 * 1.0 + 1.0},
        {"dots and gaps only stay solid", line(0, 0, 10, 0, "DOTGAP"), 1, 10},
        {"dots are zero-length dashes", line(0, 0, 10, 0, "DASHDOT"), 20, 5},
        {"a name in lower case is not found", line(0, 0, 10, 0, "dashed"), 1, 10},
        {"a type of one element is not stored", line(0, 0, 10, 0, "ONE"), 1, 10},
        {"zero scale draws solid", line(0, 0, 10, 0, "DASHED", 0), 1, 10},
        {"negative scale draws solid", line(0, 0, 10, 0, "DASHED", -1), 1, 10},
        {"a pattern past the vertex limit draws solid", line(0, 0, 1000, 0, "FINE"), 1, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(import(dxfDrawing(c.entities, tables)), nullptr);
        PathShape *p = child(0)->toPath();
        EXPECT_EQ(p->prims.size(), c.prims);
        EXPECT_NEAR(p->length(&Matrix2::identity), c.length, 1e-3);
    }
    // Of the five types, ONE is left out. This has to come before the next import, which is given
    // no line types.
    EXPECT_EQ(dxf->lineTypes.size(), 4);
    // A line this short makes no shape, and neither does one whose end has no y.
    EXPECT_EQ(import(dxfDrawing(line(0, 0, 0.00005, 0))), nullptr);
    EXPECT_EQ(import(dxfDrawing({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}})), nullptr);
}

// (mx, my) is the end of the major axis relative to the centre, and ratio is the minor axis over
// the major. Start and end are in radians, unlike the degrees of arc.
DxfPairs ellipse(double cx, double cy, double mx, double my, double ratio, double start,
                 double end, double z = 1)
{
    return {{0, "ELLIPSE"}, {8, "0"}, {10, num(cx)}, {20, num(cy)}, {11, num(mx)},
            {21, num(my)}, {40, num(ratio)}, {41, num(start)}, {42, num(end)}, {230, num(z)}};
}

TEST_F(DxfEntitiesTest, Ellipses)
{
    import(dxfDrawing(ellipse(5, 5, 4, 0, 0.5, 0, 6.283185307)));
    ASSERT_NE(result, nullptr);
    // The end angle falls just short of two pi but still counts as a full turn, so the result is
    // an ellipse shape, not a path.
    ASSERT_EQ(child(0)->type(), ShapeType::Ellipse);
    auto *e = static_cast<EllipseShape *>(child(0));
    EXPECT_FLOAT_EQ(e->radiusX, 4);
    EXPECT_FLOAT_EQ(e->radiusY, 2);

    PathShape *p = onlyPath(ellipse(0, 0, 4, 0, 0.5, 0, 3.14159265));
    ASSERT_NE(p, nullptr);
    // Half a turn takes two primitives. The box spans the whole major axis, 8, but only one minor
    // radius, 4 * 0.5 = 2, above y = 0.
    EXPECT_EQ(p->prims.size(), 2);
    Rect2 b = p->bounds();
    EXPECT_NEAR(b.width, 8, 1e-3);
    EXPECT_NEAR(b.height, 2, 1e-3);
    EXPECT_NEAR(b.y, 0, 1e-3);

    // 5 to 1 runs on through 0; the mirrored one lies the other side of x.
    p = onlyPath(ellipse(0, 0, 4, 0, 1, 5, 1));
    ASSERT_NE(p, nullptr);
    // With ratio 1 this is a circle of radius 4, so length is radius times sweep: 1 + 2 pi - 5 is
    // about 2.283, giving about 9.13.
    EXPECT_NEAR(p->length(&Matrix2::identity), 4 * (1 + 6.2831855 - 5), 1e-2);
    p = onlyPath(ellipse(0, 0, 0, 4, 0.5, 0, 3.14159265, -1));
    ASSERT_NE(p, nullptr);
    b = p->bounds();
    // The major axis lies along y, so mirroring x leaves it in place: 8 high, and one minor radius
    // wide.
    EXPECT_NEAR(b.height, 8, 1e-3);
    EXPECT_NEAR(b.width, 2, 1e-3);
    // Without the ratio and the two angles no shape is made.
    EXPECT_EQ(import(dxfDrawing({{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}})),
              nullptr);
}

} // namespace
