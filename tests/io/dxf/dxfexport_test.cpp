// DXF export: the R12 text byte for byte, units and mirroring, circles and
// ellipses, flattened and bulged polylines, handles, the layer table, and
// a read-back by an outside DXF reader (ezdxf).

#include "app/core/bezier.h"
#include "io/dxf/dxfexport.h"
#include "io/dxf/dxftranslator.h"
#include "io/exportfile.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "tests/io/exporttestkit.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

using Group = std::pair<int, QString>;

// The file as (code, value) pairs; every line must end in one LF and every
// code line must be two spaces and a number.
QList<Group> groups(const QByteArray &text)
{
    // The final LF is required here and cut off before the split, since otherwise the split would
    // yield one empty line too many and the count would be odd.
    EXPECT_TRUE(text.endsWith('\n'));
    EXPECT_FALSE(text.contains('\r'));
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    EXPECT_EQ(lines.size() % 2, 0);
    QList<Group> out;
    // The checks above don't stop the run, so the bound on i + 1 keeps the pairing inside the list
    // even when the number of lines is odd.
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        EXPECT_TRUE(lines[i].startsWith("  ")) << lines[i].constData();
        bool ok = false;
        const int code = lines[i].mid(2).toInt(&ok);
        EXPECT_TRUE(ok) << lines[i].constData();
        out.append({code, QString::fromLatin1(lines[i + 1])});
    }
    return out;
}

// The groups of every entity named kind (from its 0 group to the next).
QList<QList<Group>> entities(const QList<Group> &all, const QString &kind)
{
    QList<QList<Group>> out;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Both code and value must match: the table name written as group 2 "LAYER" is not taken
        // for a layer record, which opens with group 0.
        if (all[i].first != 0 || all[i].second != kind)
            continue;
        QList<Group> one{all[i]};
        // Collecting stops at the next 0 group, so a POLYLINE holds only its own header groups.
        // Its VERTEX and SEQEND entries are entities of their own and must be asked for
        // separately.
        for (qsizetype j = i + 1; j < all.size() && all[j].first != 0; ++j)
            one.append(all[j]);
        out.append(one);
    }
    return out;
}

QString value(const QList<Group> &entity, int code)
{
    for (const Group &g : entity)
        if (g.first == code)
            return g.second;
    return QString();
}

// Keeps every match in file order. An empty list means the group is absent, which value() cannot
// distinguish from a group with an empty value.
QStringList values(const QList<Group> &entity, int code)
{
    QStringList out;
    for (const Group &g : entity)
        if (g.first == code)
            out.append(g.second);
    return out;
}

// A circle of four circular cubic pieces, counter-clockwise.
PathPtr circlePath(Point2 centre, float radius)
{
    QList<Point2> points;
    // Each piece fills four points: start, two handles, end. Piece i therefore starts at index 4 *
    // i, and its end at 4 * i + 3 is not read because the next piece starts there.
    const int pieces = arcToBeziers(centre, radius, 0.0f, 6.2831855f, points);
    auto path = std::make_unique<PathShape>();
    for (int i = 0; i < pieces; ++i) {
        Vert v(points[4 * i].x, points[4 * i].y);
        v.c0x = points[4 * i + 1].x;
        v.c0y = points[4 * i + 1].y;
        path->verts.append(v);
    }
    // A second pass is needed because each piece writes its incoming handle into the vertex after
    // it, which must already exist. The index wraps: with four pieces, the last one joins vertex 3
    // to vertex 0 and closes the ring without a doubled vertex.
    for (int i = 0; i < pieces; ++i) {
        const int next = (i + 1) % pieces;
        path->verts[next].c1x = points[4 * i + 2].x;
        path->verts[next].c1y = points[4 * i + 2].y;
        path->prims.append(Prim(Prim::Cubic, i, next));
    }
    return path;
}

// Fixture for the export tests. Mirroring depends on the bed size in the global application state,
// so each test runs with a fixed bed of 400 by 300 and the previous size is put back afterwards.
class DxfExportTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        savedArea = appState().workspace.activeSize;
        appState().workspace.activeSize = Point2(400, 300);
    }
    void TearDown() override
    {
        appState().workspace.activeSize = savedArea;
        ShapeTest::TearDown();
    }
    // Uses a new translator for each call, so nothing carries over from one export to the next:
    // tests that write several times in a loop can expect the first handle to be 90 each time.
    QByteArray write(QList<Shape *> shapes, bool *ok = nullptr)
    {
        DXFTranslator dxf;
        return exportShapes(dxf, shapes, ok);
    }
    Point2 savedArea;
};

} // namespace

TEST_F(DxfExportTest, EmptyListWritesNoByte)
{
    ScopedMirror mirror(false, false);
    // Starts as true so that the check below proves the export itself reported failure for the
    // empty list.
    bool ok = true;
    EXPECT_TRUE(write({}, &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST_F(DxfExportTest, InchCircleWithoutLayersByteForByte)
{
    ScopedMirror mirror(false, false);
    // With this setting lengths come out in inches, to eight significant digits: 10 / 25.4 =
    // 0.39370078, 20 / 25.4 = 0.78740156 and the radius 5 / 25.4 = 0.19685039.
    mirror.prefs.dxfUnits = 4;
    EllipseShape circle;
    circle.radiusX = circle.radiusY = 5;
    circle.setTransform(Matrix2::fromTranslation(Point2(10, 20)));
    bool ok = false;
    const QByteArray out = write({&circle}, &ok);
    EXPECT_TRUE(ok);
    // No shape has a cut layer: no TABLES section, the entity on layer 0.
    EXPECT_EQ(out, QByteArray("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                              "  0\nSECTION\n  2\nENTITIES\n"
                              "  0\nCIRCLE\n  5\n90\n  8\n0\n  62\n7\n  10\n0.39370078\n  20\n0.78740156\n"
                              "  30\n0\n  40\n0.19685039\n"
                              "  0\nENDSEC\n  0\nEOF\n"));
}

// A circle stays a CIRCLE only while both axes are scaled alike. The ellipse form stores the
// centre, the major axis as a vector from that centre, and the ratio of minor to major axis.
TEST_F(DxfExportTest, ScaledCirclesBecomeEllipses)
{
    ScopedMirror mirror(false, false);
    mirror.prefs.dxfUnits = 4;
    const struct {
        float sx, sy;
        const char *majorX, *majorY, *ratio;
    } cases[] = {
        {2, 1, "0.39370078", "0", "0.5"},
        {1, 2, "0", "0.39370078", "0.5"},
    };
    for (const auto &c : cases) {
        EllipseShape circle;
        circle.radiusX = circle.radiusY = 5;
        // Scaling by 2 and 1 turns radius 5 into half axes of 10 and 5 mm: the major one is 10 /
        // 25.4 = 0.39370078 inch and the ratio 0.5. In the second case the major axis turns to Y,
        // so the ratio is 0.5 again and not 2.
        circle.setTransform(Matrix2(c.sx, 0, 0, c.sy, 10, 20));
        const QList<Group> all = groups(write({&circle}));
        EXPECT_TRUE(entities(all, QStringLiteral("CIRCLE")).isEmpty());
        const QList<QList<Group>> found = entities(all, QStringLiteral("ELLIPSE"));
        ASSERT_EQ(found.size(), 1);
        const QList<Group> &e = found[0];
        EXPECT_EQ(value(e, 5), QStringLiteral("90"));
        EXPECT_EQ(value(e, 10), QStringLiteral("0.39370078"));
        EXPECT_EQ(value(e, 20), QStringLiteral("0.78740156"));
        EXPECT_EQ(value(e, 11), QLatin1String(c.majorX));
        EXPECT_EQ(value(e, 21), QLatin1String(c.majorY));
        EXPECT_EQ(value(e, 31), QStringLiteral("0"));
        EXPECT_EQ(value(e, 40), QLatin1String(c.ratio));
        // The start and end parameters run from 0 to two pi, which marks a full ellipse and not an
        // arc of one.
        EXPECT_EQ(value(e, 41), QStringLiteral("0"));
        EXPECT_EQ(value(e, 42), QStringLiteral("6.2831853"));
    }
    // A skewed ellipse has no DXF form: a polyline.
    EllipseShape skewed;
    skewed.radiusX = 5;
    skewed.radiusY = 3;
    // The 0.5 shifts x by half of y, so the images of the two axes are no longer at right angles.
    skewed.setTransform(Matrix2(1, 0, 0.5f, 1, 0, 0));
    const QList<Group> all = groups(write({&skewed}));
    EXPECT_TRUE(entities(all, QStringLiteral("ELLIPSE")).isEmpty());
    EXPECT_EQ(entities(all, QStringLiteral("POLYLINE")).size(), 1);
}

// Flattening repeats the start point as a fifth vertex, while arcs mode writes each corner once
// and leaves the last edge to the closed flag. Group 70 is 1 in both modes.
TEST_F(DxfExportTest, SquareFlattenedAndInArcsMode)
{
    ScopedMirror mirror(false, false);
    PathPtr square = squarePath(0, 0, 10);
    const struct {
        bool arcs;
        int vertices;
        const char *x; // of the vertices, in order
    } cases[] = {
        {false, 5, "0 10 10 0 0"},
        {true, 4, "0 10 10 0"},
    };
    for (const auto &c : cases) {
        mirror.prefs.dxfExportArcs = c.arcs;
        const QList<Group> all = groups(write({square.get()}));
        const QList<QList<Group>> polylines = entities(all, QStringLiteral("POLYLINE"));
        ASSERT_EQ(polylines.size(), 1);
        EXPECT_EQ(value(polylines[0], 70), QStringLiteral("1"));
        // Group 66 announces that vertices follow the header; an R12 reader relies on it to
        // collect them up to SEQEND.
        EXPECT_EQ(value(polylines[0], 66), QStringLiteral("1"));
        const QList<QList<Group>> vertices = entities(all, QStringLiteral("VERTEX"));
        ASSERT_EQ(vertices.size(), c.vertices) << c.arcs;
        QStringList xs;
        for (const QList<Group> &v : vertices) {
            xs.append(value(v, 10));
            // Straight edges must leave the bulge group out altogether, so the check is for
            // absence and not for a value of 0.
            EXPECT_TRUE(values(v, 42).isEmpty());
        }
        EXPECT_EQ(xs.join(QLatin1Char(' ')), QLatin1String(c.x)) << c.arcs;
        EXPECT_EQ(entities(all, QStringLiteral("SEQEND")).size(), 1);
    }
}

TEST_F(DxfExportTest, CircularCubicsBecomeBulges)
{
    // tan(22.5 degrees), up to the single-precision corners of the pieces.
    const struct {
        // A bulge is the tangent of a quarter of the arc's angle: each piece spans 90 degrees,
        // giving tan(22.5). Mirroring one axis reverses the direction of travel, so the size stays
        // and the sign flips.
        bool mirrorX;
        double bulge;
    } cases[] = {{false, 0.41421356}, {true, -0.41421356}};
    for (const auto &c : cases) {
        ScopedMirror mirror(c.mirrorX, false);
        mirror.prefs.dxfExportArcs = true;
        PathPtr ring = circlePath(Point2(0, 0), 10);
        const QList<Group> all = groups(write({ring.get()}));
        const QList<QList<Group>> polylines = entities(all, QStringLiteral("POLYLINE"));
        ASSERT_EQ(polylines.size(), 1);
        EXPECT_EQ(value(polylines[0], 70), QStringLiteral("1"));
        const QList<QList<Group>> vertices = entities(all, QStringLiteral("VERTEX"));
        // Four pieces give four vertices, because the arc leaving the last one ends at the first
        // through the closed flag.
        ASSERT_EQ(vertices.size(), 4);
        for (const QList<Group> &v : vertices)
            EXPECT_NEAR(value(v, 42).toDouble(), c.bulge, 5e-7) << c.mirrorX;
        // Mirrored about the 400 mm bed: the first point (10, 0) lies at 390.
        EXPECT_EQ(value(vertices[0], 10), c.mirrorX ? QStringLiteral("390") : QStringLiteral("10"));
    }
}

// A mirrored coordinate is the bed size minus the value: 400 - 10 = 390 and 300 - 20 = 280.
// Reflection keeps both radii equal, so the dot must still be written as a CIRCLE.
TEST_F(DxfExportTest, MirroringUsesTheBedSize)
{
    const struct {
        bool x, y;
        const char *X, *Y;
    } cases[] = {
        {false, false, "10", "20"},
        {true, false, "390", "20"},
        {false, true, "10", "280"},
        {true, true, "390", "280"},
    };
    for (const auto &c : cases) {
        ScopedMirror mirror(c.x, c.y);
        EllipseShape dot;
        dot.radiusX = dot.radiusY = 1;
        dot.setTransform(Matrix2::fromTranslation(Point2(10, 20)));
        const QList<QList<Group>> found = entities(groups(write({&dot})), QStringLiteral("CIRCLE"));
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(value(found[0], 10), QLatin1String(c.X)) << c.x << c.y;
        EXPECT_EQ(value(found[0], 20), QLatin1String(c.Y)) << c.x << c.y;
    }
}

// Checks the order of entities and their handles together. The triangle contributes four vertices,
// as flattening repeats its first corner, and the circle after it shows how far the count has
// moved on.
TEST_F(DxfExportTest, HandlesRunThroughVerticesAndSequenceEnds)
{
    ScopedMirror mirror(false, false);
    mirror.prefs.dxfExportArcs = false;
    EllipseShape circle;
    circle.radiusX = circle.radiusY = 5;
    PathPtr triangle = polyPath({{0, 0}, {10, 0}, {5, 8}}, true);
    EllipseShape after;
    after.radiusX = after.radiusY = 2;
    const QList<Group> all = groups(write({&circle, triangle.get(), &after}));
    QStringList sequence;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].first != 0)
            continue;
        // A handle counts only when group 5 directly follows the 0 group; an entity without one
        // there is listed by its bare name, as SEQEND is.
        const QString handle = i + 1 < all.size() && all[i + 1].first == 5 ? all[i + 1].second : QString();
        sequence.append(all[i].second + (handle.isEmpty() ? QString() : QLatin1Char(':') + handle));
    }
    EXPECT_EQ(sequence.mid(sequence.indexOf(QStringLiteral("CIRCLE:90"))),
              QStringList({"CIRCLE:90", "POLYLINE:90", "VERTEX:90", "VERTEX:91", "VERTEX:92", "VERTEX:93", "SEQEND",
                           "CIRCLE:95", "ENDSEC", "EOF"}));
}

TEST_F(DxfExportTest, LayerTableHoldsEachUsedLayerRecord)
{
    ScopedMirror mirror(false, false);
    // The settings are declared before the shapes that point to them, so they outlive those
    // shapes.
    CutSetting red, blue, imageFive, vectorFive;
    red.paletteEntry->index = 3;
    red.paletteEntry->color = QColor(255, 0, 0);
    blue.paletteEntry->index = 1;
    // Not a pure blue on purpose: the table must still give it number 5, the nearest entry.
    blue.paletteEntry->color = QColor(0, 0, 250);
    // Two records of the same index, as the image and vector lists keep.
    imageFive.paletteEntry->index = 5;
    imageFive.paletteEntry->color = QColor(0, 255, 255);
    imageFive.subLayer(0).type = CutType_Image;
    vectorFive.paletteEntry->index = 5;
    vectorFive.paletteEntry->color = QColor(0, 255, 255);

    PathPtr a = squarePath(0, 0, 1);
    a->layer = &red;
    auto group = std::make_unique<GroupShape>();
    // The raw pointers are kept after the group receives the paths, because the layers are cleared
    // through them at the end.
    PathShape *b = squarePath(2, 0, 1).release();
    b->layer = &blue;
    PathShape *c = squarePath(4, 0, 1).release();
    c->layer = &red;
    group->addChild(b, true);
    group->addChild(c, true);
    {
        const QList<Group> all = groups(write({a.get(), group.get()}));
        // Finds the table's name, group 2, and not a record. The group right after it must be the
        // record count: red is used by two shapes but counts once, so the total is 2.
        const qsizetype table = all.indexOf(Group{2, QStringLiteral("LAYER")});
        ASSERT_GE(table, 0);
        EXPECT_EQ(all[table + 1], Group(70, QStringLiteral("2")));
        const QList<QList<Group>> layers = entities(all, QStringLiteral("LAYER"));
        ASSERT_EQ(layers.size(), 2);
        // By index; colour numbers nearest to the palette colours.
        EXPECT_EQ(layers[0], QList<Group>({{0, "LAYER"}, {2, "Layer_1"}, {70, "0"}, {62, "5"}, {6, "CONTINUOUS"}}));
        EXPECT_EQ(layers[1], QList<Group>({{0, "LAYER"}, {2, "Layer_3"}, {70, "0"}, {62, "1"}, {6, "CONTINUOUS"}}));
        // The group's children follow in order, each on its layer.
        QStringList onLayers;
        for (const QList<Group> &p : entities(all, QStringLiteral("POLYLINE")))
            onLayers.append(value(p, 8) + QLatin1Char('/') + value(p, 62));
        EXPECT_EQ(onLayers, QStringList({"Layer_3/1", "Layer_1/5", "Layer_3/1"}));
    }
    {
        BitmapShape picture;
        picture.layer = &imageFive;
        PathPtr path = squarePath(0, 0, 1);
        path->layer = &vectorFive;
        // The picture's layer must reach the table although the picture has no entity. Both
        // records share the name Layer_5, so the table goes by setting and not by index or name.
        const QList<Group> all = groups(write({&picture, path.get()}));
        const QList<QList<Group>> layers = entities(all, QStringLiteral("LAYER"));
        ASSERT_EQ(layers.size(), 2);
        EXPECT_EQ(value(layers[0], 2), QStringLiteral("Layer_5"));
        EXPECT_EQ(value(layers[1], 2), QStringLiteral("Layer_5"));
        EXPECT_EQ(value(layers[0], 62), QStringLiteral("4"));
        // The picture itself writes nothing.
        EXPECT_EQ(entities(all, QStringLiteral("POLYLINE")).size(), 1);
        picture.layer = nullptr;
        path->layer = nullptr;
    }
    // The shapes only borrow the settings, so the pointers are cleared before anything goes out of
    // scope.
    a->layer = nullptr;
    b->layer = nullptr;
    c->layer = nullptr;
}

TEST_F(DxfExportTest, VirtualArrayWritesItsCopies)
{
    ScopedMirror mirror(false, false);
    mirror.prefs.dxfExportArcs = false;
    PathPtr source = squarePath(0, 0, 10);
    ArrayShape array;
    array.settings.numCols = 3;
    array.settings.numRows = 1;
    array.addSourceShapes({source.get()});
    // The copies stand beside the source, which the list does not hold.
    const QList<QList<Group>> vertices = entities(groups(write({&array})), QStringLiteral("VERTEX"));
    // Three columns and one row make two copies besides the source, each a flattened square of
    // five vertices. The step is 15, the width of 10 plus a gap of 5, so the copies start at x =
    // 15 and x = 30.
    ASSERT_EQ(vertices.size(), 10);
    EXPECT_EQ(value(vertices[0], 10).toDouble(), 15.0);
    EXPECT_EQ(value(vertices[5], 10).toDouble(), 30.0);
}

TEST(DxfColours, NearestNumberAndGroupValues)
{
    const struct {
        QColor colour;
        int number;
    } cases[] = {
        {QColor(255, 0, 0), 1}, // also entry 10: the lower wins
        {QColor(0, 0, 0), 7},   // entry 0 is never chosen
        {QColor(0, 0, 250), 5},
        {QColor(254, 1, 1), 1},
        {QColor(128, 128, 128), 9},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nearestAciIndex(c.colour), c.number) << c.colour.name().toStdString();

    QByteArray text;
    QTextStream out(&text);
    // Eight significant digits, matching the precision seen in the exported files: two pi becomes
    // 6.2831853, and a very small number switches to exponent form.
    out.setRealNumberPrecision(8);
    DebugCapture capture;
    writeDxfGroup(out, 0, QStringLiteral("LINE"));
    writeDxfGroup(out, 70, 1);
    writeDxfGroup(out, 40, 0.5f);
    writeDxfGroup(out, 42, 6.283185307179586);
    writeDxfGroup(out, 43, 1e-7);
    // A boolean is not a supported value type. The code is still written with an empty value line,
    // so the pairs after it stay aligned, and a single debug message reports the type.
    writeDxfGroup(out, 1000, QVariant(true));
    // The stream buffers its output, so the byte array is complete only after the flush.
    out.flush();
    EXPECT_EQ(text, QByteArray("  0\nLINE\n  70\n1\n  40\n0.5\n  42\n6.2831853\n  43\n1e-07\n  1000\n\n"));
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines()[0].startsWith(QStringLiteral("Invalid DXF property type"))) << capture.lines()[0].toStdString();
}

TEST_F(DxfExportTest, OutsideReaderCountsTheSameEntities)
{
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
    // A missing interpreter, a timeout and a failed import all lead to a skip, so machines without
    // the reader don't fail the test.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "ezdxf (python3-ezdxf) is not installed";

    CutSetting lineLayer;
    lineLayer.paletteEntry->index = 2;
    lineLayer.paletteEntry->color = QColor(0, 0, 255);
    // Both modes must give the same entity counts; only the number of vertices may differ between
    // them.
    for (bool arcs : {false, true}) {
        ScopedMirror mirror(true, false);
        mirror.prefs.dxfExportArcs = arcs;
        EllipseShape circle;
        circle.radiusX = circle.radiusY = 5;
        circle.layer = &lineLayer;
        EllipseShape oval;
        oval.radiusX = 8;
        oval.radiusY = 3;
        Matrix2 turned;
        // A turned ellipse keeps its axes at right angles, so it still has an ELLIPSE form, unlike
        // a skewed one.
        turned.rotate(0.4f);
        turned.translate(Point2(30, 10));
        oval.setTransform(turned);
        PathPtr square = squarePath(0, 0, 10);
        square->layer = &lineLayer;
        PathPtr ring = circlePath(Point2(60, 20), 6);
        // An open run of two lines and a curve that is no arc.
        PathPtr open(makePath({{0, 40}, {10, 45}, {20, 40}, {35, 40}}, {line(0, 1), line(1, 2), cubic(2, 3)}));
        // One handle lies above the end points at y = 40 and the other below, which makes an
        // S-shaped curve that no single arc can follow.
        open->verts[2].c0x = 25;
        open->verts[2].c0y = 50;
        open->verts[3].c1x = 30;
        open->verts[3].c1y = 30;

        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
        DXFTranslator dxf;
        QList<Shape *> shapes{&circle, &oval, square.get(), ring.get(), open.get()};
        ASSERT_TRUE(exportToFile(dxf, shapes, path));

        QProcess reader;
        // The script prints three lines: the version with entity counts sorted by name, the layer
        // names, and the total of polyline vertices.
        reader.start(python, {QStringLiteral("-c"),
                              QStringLiteral("import sys, collections, ezdxf\n"
                                             "doc = ezdxf.readfile(sys.argv[1])\n"
                                             "c = collections.Counter(e.dxftype() for e in doc.modelspace())\n"
                                             "print(doc.dxfversion, ' '.join(f'{k}={c[k]}' for k in sorted(c)))\n"
                                             "print(' '.join(sorted(l.dxf.name for l in doc.layers)))\n"
                                             "print(sum(len(list(p.vertices)) for p in doc.modelspace().query('POLYLINE')))\n"),
                              path});
        ASSERT_TRUE(reader.waitForFinished(60000));
        ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().constData();
        const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("AC1009 CIRCLE=1 ELLIPSE=1 POLYLINE=3")) << arcs;
        // Tests for membership only, since the reader may list further layers beside the exported
        // one.
        EXPECT_TRUE(lines[1].split(QLatin1Char(' ')).contains(QStringLiteral("Layer_2"))) << lines[1].toStdString();
        // Parses the same file with this test's own helper, so the vertex total is compared
        // between two independent readers and no fixed number is needed for either mode.
        const QList<Group> all = groups([&] {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            return f.readAll();
        }());
        EXPECT_EQ(lines[2].toInt(), entities(all, QStringLiteral("VERTEX")).size()) << arcs;
        circle.layer = nullptr;
        square->layer = nullptr;
    }
}
