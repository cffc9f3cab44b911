#include "model/document/geometrylistparse.h"

#include "model/shapes/modelshape.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

float listFloat(const char *s)
{
    return parseListFloat(s, int(std::strlen(s)));
}

QList<Vert> verts(const char *text)
{
    QList<Vert> out;
    parseVertList(QByteArrayView(text), out);
    return out;
}

QList<Prim> prims(const char *text, int n)
{
    QList<Prim> out;
    parsePrimList(QByteArrayView(text), n, out);
    return out;
}

QXmlStreamAttributes attrsOf(const char *element)
{
    QXmlStreamReader r(QByteArray("<r>") + element + "</r>");
    r.readNextStartElement();
    r.readNextStartElement();
    return r.attributes();
}

} // namespace

TEST(GeometryListParse, FloatTokens)
{
    struct Case { const char *text; float value; };
    const Case cases[] = {
        {"1.5e3", 1500.0f}, {"-.5", -0.5f}, {"+2", 2.0f}, {"abc", 0.0f}, {"", 0.0f},
        {"1e-999", 0.0f}, {"  7", 7.0f}, {"3e", 3.0f}, {"3e+", 3.0f}, {"12.5E-1", 1.25f},
        // 25 digits keep their magnitude: only the first 18 are used.
        {"1234567890123456789012345", 1.2345678901234567e24f},
        {"0.000000000000000000001234567", 1.234567e-21f},
        // Not finite as a float: rejected instead of becoming an infinity.
        {"1e39", 0.0f}, {"-1e300", 0.0f}, {"1e999", 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(listFloat(c.text), c.value) << c.text;
}

TEST(GeometryListParse, IntTokensFollowAtoiAndRefuseOverflow)
{
    struct Case { const char *text; int32_t value; };
    const Case cases[] = {
        {"12", 12}, {"-3", -3}, {" 4x", 4}, {"", 0}, {"x", 0},
        {"2147483647", 2147483647}, {"2147483648", -1}, {"99999999999999999999", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseListInt(c.text, int(std::strlen(c.text))), c.value) << c.text;
}

TEST(GeometryListParse, VertListText)
{
    const QList<Vert> v = verts("V1 2V3 4c0x5c0y6S");
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0].x, 1.0f);
    EXPECT_EQ(v[0].y, 2.0f);
    EXPECT_EQ(v[0].c0x, 0.0f);
    EXPECT_EQ(v[0].c1x, 0.0f);
    EXPECT_EQ(v[0].flag, 0u);
    EXPECT_EQ(v[1].x, 3.0f);
    EXPECT_EQ(v[1].c0x, 5.0f);
    EXPECT_EQ(v[1].c0y, 6.0f);
    EXPECT_EQ(v[1].flag, uint32_t(Vert::Smooth));
    EXPECT_EQ(verts("V 1 2 V 3 4 c0x 5 c0y 6 S"), v);

    // Values before the first V go to the first vertex; an unknown c is passed over.
    const QList<Vert> w = verts("c1y9V1 2cz c1x2");
    ASSERT_EQ(w.size(), 1);
    EXPECT_EQ(w[0].c1y, 9.0f);
    EXPECT_EQ(w[0].c1x, 2.0f);
    EXPECT_TRUE(verts("").isEmpty());
    EXPECT_TRUE(verts("S c0x1").isEmpty());
}

TEST(GeometryListParse, OverlongTokenCutsTheList)
{
    QList<Vert> out;
    EXPECT_FALSE(parseVertList(QByteArrayView("V1 2V3 1234567890123456789012345678901234567890"), out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].x, 1.0f);
    QList<Prim> p;
    EXPECT_FALSE(parsePrimList(QByteArrayView("L0 1L000000000000000000000000000000000001 0"), 3, p));
    EXPECT_EQ(p.size(), 1);
    // 31 bytes still fit.
    out.clear();
    EXPECT_TRUE(parseVertList(QByteArrayView("V0000000000000000000000000000001 2"), out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].x, 1.0f);
}

TEST(GeometryListParse, PrimListText)
{
    struct Case { const char *text; int verts; QList<Prim> expected; };
    const Case cases[] = {
        {"L0 1L1 2B2 0", 3, {Prim(0, 0, 1), Prim(0, 1, 2), Prim(1, 2, 0)}},
        {"L0 5", 3, {}},
        {"L-1 2", 3, {}},
        {"L0 1L4294967296 0", 3, {Prim(0, 0, 1)}},
        {"LineClosed", 4, {Prim(0, 0, 1), Prim(0, 1, 2), Prim(0, 2, 3), Prim(0, 3, 0)}},
        {"LineOpen", 4, {Prim(0, 0, 1), Prim(0, 1, 2), Prim(0, 2, 3)}},
        {"LineOpen", 1, {}},
        {"LineClosed", 1, {Prim(0, 0, 0)}},
        {"LineClosed", 0, {}},
        {"L 0 1 B 1 0", 2, {Prim(0, 0, 1), Prim(1, 1, 0)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(prims(c.text, c.verts), c.expected) << c.text << " on " << c.verts;
}

TEST(GeometryListParse, ModelTexts)
{
    QList<Point3> points;
    parseVert3List(QByteArrayView("V1 2 3V4 5 6x"), points);
    EXPECT_EQ(points, (QList<Point3>{Point3(1, 2, 3), Point3(4, 5, 6)}));

    QList<Face> faces;
    parseFaceList(QByteArrayView("T0 1 2 N0 0 1P2 3 0 1 N0 0 -1"), 4, faces);
    ASSERT_EQ(faces.size(), 2);
    EXPECT_EQ(faces[0].indices, (QList<int32_t>{0, 1, 2}));
    EXPECT_EQ(faces[0].normal, Point3(0, 0, 1));
    EXPECT_EQ(faces[1].indices, (QList<int32_t>{2, 3, 0, 1}));
    EXPECT_EQ(faces[1].normal, Point3(0, 0, -1));

    struct Case { const char *text; int verts; int faces; };
    const Case cases[] = {
        {"T0 1 2", 3, 0},            // no normal: not stored
        {"T0 1 2N0 0 1", 3, 1},
        {"T0 1 3N0 0 1", 3, 0},      // index beyond the vertices
        {"T0 -1 2N0 0 1", 3, 0},
        {"T0 1 2N0 0 1", 0, 0},      // faces before any vertex
        {"TNnan nan 1", 3, 1},       // no index at all
        {"TB0 1 2N0 0 1", 3, 1},     // a stray letter ends the indices
        {"T99999999999 1 2N0 0 1", 3, 0},
    };
    for (const Case &c : cases) {
        QList<Face> f;
        parseFaceList(QByteArrayView(c.text), c.verts, f);
        EXPECT_EQ(f.size(), c.faces) << c.text;
        for (const Face &face : f) {
            EXPECT_TRUE(std::isfinite(face.normal.x) && std::isfinite(face.normal.y)) << c.text;
        }
    }
}

TEST(GeometryListParse, VertAndPrimElements)
{
    Vert v = readVertElement(attrsOf("<V vx=\"1\" vy=\"2\"/>"));
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.c0x, 1.0f);
    EXPECT_EQ(v.c0y, 0.0f);
    EXPECT_EQ(v.c1x, 1.0f);
    EXPECT_EQ(v.c1y, 0.0f);
    EXPECT_EQ(v.flag, 0u);
    v = readVertElement(attrsOf("<V vx=\"nan\" vy=\"inf\" c0x=\"0\" c1y=\"-inf\" sm=\"1\" q=\"5\"/>"));
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.c0x, 0.0f);
    EXPECT_EQ(v.c1y, 0.0f);
    EXPECT_EQ(v.flag, uint32_t(Vert::Smooth));
    EXPECT_EQ(readVertElement(attrsOf("<V vx=\"x\" vy=\"1e39\"/>")).y, 0.0f);

    struct Case { const char *element; bool good; Prim prim; };
    const Case cases[] = {
        {"<P T=\"L\" p0=\"0\" p1=\"1\"/>", true, Prim(0, 0, 1)},
        {"<P T=\"B\" p0=\"1\" p1=\"0\"/>", true, Prim(1, 1, 0)},
        {"<P T=\"Q\" p0=\"1\" p1=\"0\"/>", true, Prim(0, 1, 0)},
        {"<P T=\"L\" p0=\"0\" p1=\"2\"/>", false, {}},  // p1 equals the count
        {"<P T=\"L\" p0=\"-1\" p1=\"1\"/>", false, {}},
        {"<P T=\"L\" p0=\"0\"/>", false, {}},
    };
    for (const Case &c : cases) {
        Prim p;
        EXPECT_EQ(readPrimElement(attrsOf(c.element), 2, p), c.good) << c.element;
        if (c.good) {
            EXPECT_EQ(p, c.prim) << c.element;
        }
    }
}
