/*
 * Checks the texts the geometry list writers produce, character for character, against literals
 * written out by hand. Plain lists are compared as returned strings, while the format 0 elements
 * go through an XML writer into a memory buffer and are compared as one document. Nothing is read
 * back here, so a change of output fails even where a reader would accept it. The tests share no
 * state and can run in any order.
 */
#include "model/document/geometrylistcodec.h"

#include "model/shapes/modelshape.h"

#include <QBuffer>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

using namespace geometrylist;

TEST(GeometryListCodec, NumbersAreCPrintfGeneralForms)
{
    const struct
    {
        float value;
        const char *g8;
        const char *g6;
    } cases[] = {
        {0.0f, "0", "0"},
        {-0.0f, "-0", "-0"},
        {1.0f, "1", "1"},
        {2.5f, "2.5", "2.5"},
        {3.14159274f, "3.1415927", "3.14159"},
        {1e-5f, "9.9999997e-06", "1e-05"},
        {123456789.0f, "1.2345679e+08", "1.23457e+08"},
        {0.1f, "0.1", "0.1"},
        {-1234.5f, "-1234.5", "-1234.5"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(g8(c.value), QLatin1StringView(c.g8)) << c.value;
        EXPECT_EQ(g6(c.value), QLatin1StringView(c.g6)) << c.value;
    }
}

TEST(GeometryListCodec, VertexTextNamesOnlyNonZeroControlsAndSmoothness)
{
    QList<Vert> verts(2);
    verts[1].x = 10.0f;
    verts[1].y = 5.0f;
    verts[1].c1x = 2.5f;
    verts[1].flag = Vert::Smooth;
    EXPECT_EQ(encodeVertList(verts), "V0 0V10 5c1x2.5S");

    // Both controls start at 1 -2, so setting c1y to 0 leaves one control value omitted among
    // three written ones.
    Vert all(1.0f, -2.0f); // controls on the vertex itself
    all.c1y = 0.0f;
    all.flag = 0x101; // only the low byte counts
    EXPECT_EQ(encodeVertList({all}), "V1 -2c0x1c0y-2c1x1S");
    EXPECT_EQ(encodeVertList({}), "");
}

// Over n vertices, n lines running 0 1, 1 2 and on back to 0 become LineClosed, and the same run
// without the way back, n - 1 lines, becomes LineOpen. An empty list is therefore LineOpen over
// one vertex (0 = 1 - 1) but empty text over three.
TEST(GeometryListCodec, PrimitiveTextUsesPolylineShortcuts)
{
    const auto L = [](int s, int e) { return Prim(Prim::Line, s, e); };
    const auto B = [](int s, int e) { return Prim(Prim::Cubic, s, e); };
    const struct
    {
        QList<Prim> prims;
        int verts;
        const char *text;
    } cases[] = {
        {{L(0, 1), L(1, 2), L(2, 3), L(3, 0)}, 4, "LineClosed"},
        {{L(0, 1), L(1, 2), L(2, 3)}, 4, "LineOpen"},
        {{L(0, 1), B(1, 2), L(2, 3)}, 4, "L0 1B1 2L2 3"},
        {{L(0, 1), B(1, 2), L(2, 0)}, 3, "L0 1B1 2L2 0"},
        {{L(0, 0)}, 1, "LineClosed"},
        {{}, 1, "LineOpen"},
        {{}, 0, ""},
        {{}, 3, ""},
        // The same lines over more vertices than they use are written out.
        {{L(0, 1), L(1, 2), L(2, 3)}, 5, "L0 1L1 2L2 3"},
        {{L(0, 1), L(1, 2), L(2, 0)}, 4, "L0 1L1 2L2 0"},
        {{L(1, 2), L(2, 0)}, 3, "L1 2L2 0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encodePrimList(c.prims, c.verts), QLatin1StringView(c.text)) << c.text;
}

TEST(GeometryListCodec, TransformTabsAndModelTexts)
{
    EXPECT_EQ(encodeTransform(Matrix2()), "1 0 0 1 0 0");
    EXPECT_EQ(encodeTransform(Matrix2(0.5f, -1.0f, 2.0f, 1.25f, 100.125f, -7.0f)), "0.5 -1 2 1.25 100.125 -7");
    EXPECT_EQ(encodeTabs({Point2(1.0f, 2.0f), Point2(3.5f, 4.0f)}), "1,2 3.5,4 ");
    EXPECT_EQ(encodeTabs({}), "");

    EXPECT_EQ(encodeTransform3d(Matrix3()), "1 0 0 0 1 0 0 0 1 0 0 0");
    EXPECT_EQ(encodeVert3List({Point3(0, 0, 0), Point3(1.5f, -2, 3)}), "V0 0 0V1.5 -2 3");
    Face tri;
    tri.indices = {0, 1, 2};
    tri.normal = Point3(0, 0, 1);
    Face quad;
    quad.indices = {2, 3, 4, 5};
    quad.normal = Point3(0, 0, 1);
    EXPECT_EQ(encodeFaceList({tri, quad}), "T0 1 2N0 0 1P2 3 4 5N0 0 1");
}

TEST(GeometryListCodec, FormatZeroElementsOmitTheAbsentDefaults)
{
    Vert plain;
    plain.x = 3.0f;
    plain.y = 4.0f;
    plain.c0x = 1.0f; // absent stands for 1
    plain.c1x = 0.0f; // so a 0 must be written
    Vert curved(2.0f, 1.0f);
    curved.flag = Vert::Smooth;
    // Type 7 is neither a line nor a cubic, so its element comes out without a T attribute.
    QList<Prim> prims{Prim(Prim::Line, 0, 1), Prim(Prim::Cubic, 1, 0), Prim(7, 0, 0)};

    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buf);
    w.writeStartElement(QStringLiteral("Shape"));
    writeFormat0Lists(w, {plain, curved}, prims);
    w.writeEndElement();
    EXPECT_EQ(out.toStdString(),
              "<Shape><V vx=\"3\" vy=\"4\" c1x=\"0\"/>"
              "<V vx=\"2\" vy=\"1\" c0x=\"2\" c0y=\"1\" c1x=\"2\" c1y=\"1\" sm=\"1\"/>"
              "<P T=\"L\" p0=\"0\" p1=\"1\"/><P T=\"B\" p0=\"1\" p1=\"0\"/><P p0=\"0\" p1=\"0\"/></Shape>");
}
