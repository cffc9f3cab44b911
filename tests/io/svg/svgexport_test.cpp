// SVG export: the document's root, elements, attributes and styles string
// for string, the merge and order of fill-layer shapes, images, failed
// writes, and export followed by import.

#include "app/core/appstate.h"
#include "io/exportfile.h"
#include "io/svgtranslator.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/modelshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"
#include "tests/io/exporttestkit.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/model/shapes/bitmaptestsupport.h"
#include "tests/model/shapes/pathfixtures.h"

#include <QBuffer>
#include <QDomDocument>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Looks only at the direct children of the root, so a shape nested in a group element would not be
// found. Without a tag it returns each child. Text that does not parse fails the test but still
// returns, with an empty list.
QList<QDomElement> elements(const QByteArray &svg, const char *tag = nullptr)
{
    QDomDocument doc;
    EXPECT_TRUE(bool(doc.setContent(svg))) << svg.constData();
    QList<QDomElement> out;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (!tag || e.tagName() == QLatin1String(tag))
            out.append(e);
    return out;
}

QList<QDomElement> pathElements(const QByteArray &svg)
{
    return elements(svg, "path");
}

// The attribute names of the first element with that tag, in written order.
QStringList attributeOrder(const QByteArray &svg, const char *tag)
{
    // The raw stream is read because QDomDocument does not keep the order of attributes. The
    // reader reports namespace declarations apart from attributes(), so they are missing from the
    // names.
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String(tag)) {
            QStringList names;
            for (const QXmlStreamAttribute &a : reader.attributes())
                names.append(a.qualifiedName().toString());
            return names;
        }
    }
    // Reached when the tag does not occur or the text is malformed, as an error also ends the
    // loop.
    return {};
}

// A device that takes no byte.
class RefusingDevice : public QIODevice
{
protected:
    // QIODevice takes -1 as a failed transfer, not as one of no bytes.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace

// The zeros go after rounding: 10.0000004 becomes 10.000000 and then "10", while the zeros of
// "100" stand before the point and stay.
TEST(SvgNumber, SixDecimalsWithoutTrailingZeros)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{2.5, "2.5"}, {3, "3"}, {0, "0"}, {0.1234567, "0.123457"}, {100, "100"}, {-1.25, "-1.25"},
                 {10.0000004, "10"}};
    for (const auto &c : cases)
        EXPECT_EQ(formatSvgNumber(c.value), QString::fromLatin1(c.text)) << c.value;
}

class SvgExportTest : public ShapeTest
{
protected:
    // Layers of each kind, with their palette colours.
    static void makeLayer(CutSetting &layer, int type, QColor colour, int priority = 0)
    {
        layer.paletteEntry->color = colour;
        // Sets the first sub-layer only; a test that needs a layer of two kinds appends the second
        // itself.
        layer.subLayer(0).type = type;
        layer.priority = priority;
    }
};

TEST_F(SvgExportTest, EmptyListWritesNothing)
{
    SVGTranslator svg;
    // Starts as true, so that the check below shows the export has cleared it.
    bool ok = true;
    EXPECT_TRUE(exportShapes(svg, {}, &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST_F(SvgExportTest, RootCarriesBoundsInMillimetres)
{
    // With both flags off the drawing's Y runs up and SVG's runs down: the box from y = 0 to 50 is
    // written as -50 to 0, hence the -50 in the viewBox.
    ScopedMirror mirror(false, false);
    PathPtr wide = polyPath({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
    SVGTranslator svg;
    bool ok = false;
    const QByteArray out = exportShapes(svg, {wide.get()}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(out.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>")) << out.constData();
    QDomDocument doc;
    // The second argument turns on namespace processing, without which localName() and
    // namespaceURI() would be empty.
    ASSERT_TRUE(bool(doc.setContent(out, true)));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.localName(), QStringLiteral("svg"));
    EXPECT_EQ(root.namespaceURI(), QStringLiteral("http://www.w3.org/2000/svg"));
    EXPECT_TRUE(out.contains("xmlns:xlink=\"http://www.w3.org/1999/xlink\""));
    EXPECT_EQ(root.attribute(QStringLiteral("width")), QStringLiteral("100.000mm"));
    EXPECT_EQ(root.attribute(QStringLiteral("height")), QStringLiteral("50.000mm"));
    EXPECT_EQ(root.attribute(QStringLiteral("viewBox")), QStringLiteral("0.000000 -50.000000 100.000000 50.000000"));
    // The namespace declarations come first.
    EXPECT_EQ(attributeOrder(out, "svg"), QStringList({"width", "height", "viewBox"}));
    // Searched in the raw text, because attributeOrder() does not see the declarations. "xmlns="
    // cannot match "xmlns:xlink=", as a colon follows there.
    const int xmlns = out.indexOf("xmlns="), xlink = out.indexOf("xmlns:xlink="), width = out.indexOf("width=");
    EXPECT_TRUE(xmlns >= 0 && xmlns < xlink && xlink < width) << out.constData();
}

TEST_F(SvgExportTest, ViewBoxFollowsTheMirrorFlags)
{
    // The box spans x 10 to 110 and y 20 to 70. A mirrored X starts at -(10 + 100) = -110. Y works
    // the other way round: without the flag it is turned over and starts at -(20 + 50) = -70, and
    // with the flag it stays at 20.
    PathPtr box = polyPath({{10, 20}, {110, 20}, {110, 70}, {10, 70}}, true);
    const struct {
        bool x, y;
        const char *viewBox;
    } cases[] = {
        {false, false, "10.000000 -70.000000 100.000000 50.000000"},
        {true, false, "-110.000000 -70.000000 100.000000 50.000000"},
        {false, true, "10.000000 20.000000 100.000000 50.000000"},
        {true, true, "-110.000000 20.000000 100.000000 50.000000"},
    };
    for (const auto &c : cases) {
        ScopedMirror mirror(c.x, c.y);
        SVGTranslator svg;
        QDomDocument doc;
        ASSERT_TRUE(bool(doc.setContent(exportShapes(svg, {box.get()}))));
        EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("viewBox")), QString::fromLatin1(c.viewBox))
            << c.x << c.y;
    }
}

TEST_F(SvgExportTest, PathDataTransformAndIds)
{
    ScopedMirror mirror(false, false);
    PathPtr square = polyPath({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    // A line from a vertex to itself adds nothing.
    square->prims.insert(1, Prim(Prim::Line, 1, 1));
    PathPtr curve = std::make_unique<PathShape>();
    appendCubic(*curve, {0, 0}, {1, 2}, {3, 4}, {5, 0});
    curve->setTransform(Matrix2::fromTranslation(Point2(5, 5)));
    PathPtr empty = std::make_unique<PathShape>();

    SVGTranslator svg;
    svg.exportIds = true;
    const QByteArray text = exportShapes(svg, {square.get(), curve.get(), empty.get()});
    const QList<QDomElement> paths = pathElements(text);
    ASSERT_EQ(paths.size(), 3);
    // The closing side is written as a line of its own before the "z". Had the inserted primitive
    // been written, a second "L10,0" would stand after the first.
    EXPECT_EQ(paths[0].attribute(QStringLiteral("d")), QStringLiteral("M0,0L10,0L10,10L0,10L0,0z"));
    EXPECT_EQ(paths[0].attribute(QStringLiteral("transform")), QStringLiteral("matrix(1,0,0,-1,0,0)"));
    EXPECT_EQ(paths[0].attribute(QStringLiteral("id")), QStringLiteral("1"));
    EXPECT_FALSE(paths[0].hasAttribute(QStringLiteral("style"))); // no layer
    // The order is the start's control point, the end's control point, the end. An open path gets
    // no "z".
    EXPECT_EQ(paths[1].attribute(QStringLiteral("d")), QStringLiteral("M0,0C1,2,3,4,5,0"));
    // The data stays in the path's own coordinates and the attribute holds the shape's transform
    // followed by the flip: y becomes -(y + 5) = -y - 5, hence the scale of -1 and the offset of
    // -5.
    EXPECT_EQ(paths[1].attribute(QStringLiteral("transform")), QStringLiteral("matrix(1,0,0,-1,5,-5)"));
    EXPECT_EQ(paths[1].attribute(QStringLiteral("id")), QStringLiteral("2"));
    // A path without primitives has an empty "d".
    EXPECT_TRUE(paths[2].hasAttribute(QStringLiteral("d")));
    EXPECT_EQ(paths[2].attribute(QStringLiteral("d")), QString());
    // The number is also left in the shape's tag, and this happens with exportIds off too, as the
    // end of this test shows.
    EXPECT_EQ(square->tag, 1);
    EXPECT_EQ(curve->tag, 2);
    EXPECT_EQ(attributeOrder(text, "path"), QStringList({"transform", "id", "d"}));

    // Without the option no id is written; numbering starts again at 1.
    svg.exportIds = false;
    // The same translator is used again: the curve was number 2 in the first export and is number
    // 1 in this one.
    const QList<QDomElement> again = pathElements(exportShapes(svg, {curve.get()}));
    ASSERT_EQ(again.size(), 1);
    EXPECT_FALSE(again[0].hasAttribute(QStringLiteral("id")));
    EXPECT_EQ(curve->tag, 1);
}

TEST_F(SvgExportTest, MirrorFlagsChangeTheFlip)
{
    PathPtr square = squarePath(0, 0, 10);
    {
        ScopedMirror mirror(false, true);
        SVGTranslator svg;
        // With only the Y flag set nothing is turned over, so an untransformed shape has an
        // identity matrix and the attribute is left out.
        EXPECT_FALSE(pathElements(exportShapes(svg, {square.get()}))[0].hasAttribute(QStringLiteral("transform")));
        square->setTransform(Matrix2::fromTranslation(Point2(2.5f, 3)));
        // A pure translation is written in the short form rather than as a matrix.
        EXPECT_EQ(pathElements(exportShapes(svg, {square.get()}))[0].attribute(QStringLiteral("transform")),
                  QStringLiteral("translate(2.5,3)"));
    }
    // The square keeps its translation from the block above. X mirrored and Y turned over negate
    // both axes, so (2.5, 3) becomes (-2.5, -3).
    ScopedMirror mirror(true, false);
    SVGTranslator svg;
    EXPECT_EQ(pathElements(exportShapes(svg, {square.get()}))[0].attribute(QStringLiteral("transform")),
              QStringLiteral("matrix(-1,0,0,-1,-2.5,-3)"));
}

TEST_F(SvgExportTest, GroupsAreEnteredDepthFirstAndModelsTakeANumber)
{
    // The tree is outer(a, inner(b, model), c), with d beside it. Depth first this numbers a 1, b
    // 2, the model 3, c 4 and d 5.
    ScopedMirror mirror(false, false);
    auto outer = std::make_unique<GroupShape>();
    auto *inner = new GroupShape;
    PathShape *a = squarePath(0, 0, 1).release();
    PathShape *b = squarePath(2, 0, 1).release();
    auto *model = new ModelShape;
    PathShape *c = squarePath(4, 0, 1).release();
    inner->addChild(b, true);
    inner->addChild(model, true);
    outer->addChild(a, true);
    outer->addChild(inner, true);
    PathPtr d = squarePath(6, 0, 1);
    outer->addChild(c, true);
    SVGTranslator svg;
    svg.exportIds = true;
    const QByteArray out = exportShapes(svg, {outer.get(), d.get()});
    // The model writes no element but consumes its number.
    const QList<QDomElement> all = elements(out);
    // Four direct children of the root also show that the groups write no element of their own,
    // since one would stand here in place of its children.
    ASSERT_EQ(all.size(), 4);
    QStringList ids;
    for (const QDomElement &e : all)
        ids.append(e.attribute(QStringLiteral("id")));
    // The gap at 3 is the model's number. Numbers are taken per shape visited, not per element
    // written.
    EXPECT_EQ(ids, QStringList({"1", "2", "4", "5"}));
    EXPECT_EQ(a->tag, 1);
    EXPECT_EQ(b->tag, 2);
    EXPECT_EQ(model->tag, 3);
    EXPECT_EQ(c->tag, 4);
    EXPECT_EQ(d->tag, 5);
    // The tag of -1 shows that a group is passed through without taking a number.
    EXPECT_EQ(outer->tag, -1); // groups are not written
}

TEST_F(SvgExportTest, VirtualArrayCopiesAreWrittenAndNumbered)
{
    ScopedMirror mirror(false, true);
    // The source is not in the exported list and the array does not write it: of the three columns
    // only the two copies appear, 15 and 30 to the right. They take the numbers 1 and 2, so the
    // next shape has 3.
    PathPtr source = squarePath(0, 0, 10);
    ArrayShape array;
    array.settings.numCols = 3;
    array.settings.numRows = 1;
    array.addSourceShapes({source.get()});
    PathPtr after = squarePath(0, 20, 1);
    SVGTranslator svg;
    svg.exportIds = true;
    const QList<QDomElement> paths = pathElements(exportShapes(svg, {&array, after.get()}));
    // Two copies, then the next shape; the copies are gone again.
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(paths[0].attribute(QStringLiteral("transform")), QStringLiteral("translate(15,0)"));
    EXPECT_EQ(paths[1].attribute(QStringLiteral("transform")), QStringLiteral("translate(30,0)"));
    EXPECT_EQ(paths[2].attribute(QStringLiteral("id")), QStringLiteral("3"));
}

TEST_F(SvgExportTest, StyleFromTheLayer)
{
    CutSetting lineLayer, fillLayer, offsetLayer, imageLayer, toolLayer;
    makeLayer(lineLayer, CutType_Line, QColor(0, 0, 255));
    makeLayer(fillLayer, CutType_Fill, QColor(255, 0, 0));
    makeLayer(offsetLayer, CutType_OffsetFill, QColor(0, 128, 16));
    makeLayer(imageLayer, CutType_Image, QColor(255, 0, 0));
    makeLayer(toolLayer, CutType_Tool, QColor(1, 2, 3));

    Matrix2 twice;
    // The element's transform also scales its stroke, so the written width is divided by the
    // scale: 0.05 / 2 = 0.025. The larger factor would have given 0.0125.
    twice.scale(2.0f, 4.0f);
    const struct {
        CutSetting *layer;
        Matrix2 transform;
        const char *style;
    } cases[] = {
        {&lineLayer, Matrix2::identity, "stroke:#0000ff;stroke-width:0.050000mm;fill:none"},
        // 0.05 mm after the smaller scale.
        {&lineLayer, twice, "stroke:#0000ff;stroke-width:0.025000mm;fill:none"},
        {&fillLayer, Matrix2::identity, "stroke:none;fill:#ff0000;fill-rule:evenodd"},
        {&offsetLayer, Matrix2::identity, "stroke:none;fill:#008010;fill-rule:evenodd"},
        {&imageLayer, Matrix2::identity, "stroke:none;fill:none"},
        {&toolLayer, Matrix2::identity, "stroke:#010203;stroke-width:0.050000mm;fill:none"},
    };
    // The vector owns the shapes and the list borrows them. The pointers stay good while the
    // vector grows, because only the unique_ptrs move.
    std::vector<PathPtr> shapes;
    QList<Shape *> list;
    for (const auto &c : cases) {
        shapes.push_back(squarePath(0, 0, 1));
        shapes.back()->layer = c.layer;
        shapes.back()->setTransform(c.transform);
        list.append(shapes.back().get());
    }
    SVGTranslator svg;
    // Keeps one element per shape in list order, which the comparison by index below depends on;
    // merged fills would be fewer and stand in another order.
    svg.exportFillsSeparately = true;
    const QList<QDomElement> paths = pathElements(exportShapes(svg, list));
    ASSERT_EQ(paths.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(paths[int(i)].attribute(QStringLiteral("style")), QString::fromLatin1(cases[i].style)) << i;
    // The layers are locals of the test, so the shapes let go of them before both are destroyed.
    for (PathPtr &s : shapes)
        s->layer = nullptr;
}

TEST_F(SvgExportTest, NestedFillsMergeIntoOneEvenOddPath)
{
    ScopedMirror mirror(false, false);
    CutSetting fillLayer;
    makeLayer(fillLayer, CutType_Fill, QColor(255, 0, 0));
    PathPtr outer = squarePath(0, 0, 10);
    // Spans 2 to 4 by itself and 3 to 5 after its translation, which is where the merged path
    // below has it.
    PathPtr inner = squarePath(2, 2, 2);
    // The transform is baked into the fill path.
    inner->setTransform(Matrix2::fromTranslation(Point2(1, 1)));
    outer->layer = &fillLayer;
    inner->layer = &fillLayer;

    {
        SVGTranslator svg;
        svg.exportIds = true;
        // The inner square is given first but must come second in the data: the enclosing contour
        // leads, whatever the order of the list.
        const QList<QDomElement> paths = pathElements(exportShapes(svg, {inner.get(), outer.get()}));
        ASSERT_EQ(paths.size(), 1);
        EXPECT_EQ(paths[0].attribute(QStringLiteral("d")),
                  QStringLiteral("M0,0L10,0L10,10L0,10L0,0zM3,3L5,3L5,5L3,5L3,3z"));
        // Only the flip is left here, because the shapes' own transforms are already in the
        // points.
        EXPECT_EQ(paths[0].attribute(QStringLiteral("transform")), QStringLiteral("matrix(1,0,0,-1,0,0)"));
        EXPECT_TRUE(paths[0].attribute(QStringLiteral("style")).endsWith(QLatin1String(";fill-rule:evenodd")));
        EXPECT_FALSE(paths[0].hasAttribute(QStringLiteral("id"))); // fill paths carry no number
    }
    {
        SVGTranslator svg;
        svg.exportIds = true;
        svg.exportFillsSeparately = true;
        // Without merging the shapes keep the order of the list and their own transforms, so the
        // inner square comes first and carries its offset of (1, 1), turned over to (1, -1).
        const QList<QDomElement> paths = pathElements(exportShapes(svg, {inner.get(), outer.get()}));
        ASSERT_EQ(paths.size(), 2);
        EXPECT_EQ(paths[0].attribute(QStringLiteral("id")), QStringLiteral("1"));
        EXPECT_EQ(paths[0].attribute(QStringLiteral("transform")), QStringLiteral("matrix(1,0,0,-1,1,-1)"));
        EXPECT_EQ(paths[1].attribute(QStringLiteral("id")), QStringLiteral("2"));
    }
    // The caller's shapes keep their geometry.
    EXPECT_EQ(outer->prims.size(), 4);
    // The translation went into the points of the merged path only; the shape itself still has it
    // as a transform.
    EXPECT_EQ(inner->transform, Matrix2::fromTranslation(Point2(1, 1)));
    outer->layer = nullptr;
    inner->layer = nullptr;
}

TEST_F(SvgExportTest, OneRingPathIsSplitAndMergedAgain)
{
    ScopedMirror mirror(false, true);
    CutSetting fillLayer;
    makeLayer(fillLayer, CutType_Fill, QColor(255, 0, 0));
    // Two parts in one path, the small one first, plus a third path inside
    // the small one: all end up in one element.
    PathPtr ring = squarePath(3, 3, 4);
    PathPtr big = squarePath(0, 0, 10);
    // The path now holds two closed parts, 3 to 7 and then 0 to 10, so the enclosing one is stored
    // last.
    ring->appendPath(*big);
    PathPtr dot = squarePath(4, 4, 1);
    ring->layer = &fillLayer;
    dot->layer = &fillLayer;
    SVGTranslator svg;
    // The parts are sorted from the outside in, across both paths: 0 to 10, 3 to 7, 4 to 5. By the
    // even-odd rule the middle square is a hole and the dot in it is filled again.
    const QList<QDomElement> paths = pathElements(exportShapes(svg, {ring.get(), dot.get()}));
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths[0].attribute(QStringLiteral("d")),
              QStringLiteral("M0,0L10,0L10,10L0,10L0,0zM3,3L7,3L7,7L3,7L3,3zM4,4L5,4L5,5L4,5L4,4z"));
    ring->layer = nullptr;
    dot->layer = nullptr;
}

TEST_F(SvgExportTest, DirectShapesFirstThenFillsByPriorityAndType)
{
    ScopedMirror mirror(false, false);
    CutSetting cutLayer, scanHigh, scanLow, scanLowB, scanLowOffset;
    // The colours differ so that each element can be traced to its layer by its fill alone.
    makeLayer(cutLayer, CutType_Line, QColor(0, 0, 255));
    makeLayer(scanHigh, CutType_Fill, QColor(255, 0, 0), 2);
    makeLayer(scanLow, CutType_Fill, QColor(0, 255, 0), 1);
    makeLayer(scanLowB, CutType_Fill, QColor(0, 255, 1), 1);
    // Offset first, Scan second: an offset-fill layer with a scan sub-layer.
    makeLayer(scanLowOffset, CutType_OffsetFill, QColor(0, 255, 2), 1);
    // The copy is appended and then retyped, so the first sub-layer stays an offset fill and only
    // the second is a scan.
    scanLowOffset.subLayers.append(scanLowOffset.subLayer(0));
    scanLowOffset.subLayers.last().type = CutType_Fill;

    // A Scan square inside a Cut square: the Cut square is direct.
    PathPtr cut = squarePath(0, 0, 10);
    cut->layer = &cutLayer;
    PathPtr inCut = squarePath(2, 2, 2);
    inCut->layer = &scanHigh;
    PathPtr low = squarePath(20, 0, 2);
    low->layer = &scanLow;
    PathPtr lowOffset = squarePath(30, 0, 2);
    lowOffset->layer = &scanLowOffset;
    PathPtr lowB = squarePath(40, 0, 2);
    lowB->layer = &scanLowB;

    // The list is shuffled on purpose. The offset fill is given before both plain fills of its
    // priority and must follow them, and the two plain fills, equal in priority and type, keep the
    // order they were given in.
    SVGTranslator svg;
    const QList<QDomElement> paths =
        pathElements(exportShapes(svg, {inCut.get(), lowOffset.get(), low.get(), cut.get(), lowB.get()}));
    ASSERT_EQ(paths.size(), 5);
    QStringList fills;
    for (const QDomElement &p : paths) {
        const QString style = p.attribute(QStringLiteral("style"));
        // Cuts the style from "fill:" to the next semicolon. The search cannot stop at
        // "fill-rule:", which has no colon after "fill".
        fills.append(style.mid(style.indexOf(QLatin1String("fill:"))).section(QLatin1Char(';'), 0, 0));
    }
    // The outline comes first although it was given fourth, then priority 1 with plain fills
    // before the offset fill, then priority 2. The square inside the outline is still written
    // last: direct shapes do not take part in the nesting.
    EXPECT_EQ(fills, QStringList({"fill:none", "fill:#00ff00", "fill:#00ff01", "fill:#00ff02", "fill:#ff0000"}));
    for (PathShape *p : {cut.get(), inCut.get(), low.get(), lowOffset.get(), lowB.get()})
        p->layer = nullptr;
}

TEST_F(SvgExportTest, EllipsesAndRectangles)
{
    // With these flags an untransformed shape has no transform attribute, so the lists of names
    // below leave it out.
    ScopedMirror mirror(false, true);
    const struct {
        float rx, ry;
        const char *tag;
        QStringList attributes;
        QStringList values;
    } ellipses[] = {
        {10, 10.000005f, "circle", {"r", "cx", "cy"}, {"10", "0", "0"}},
        {10, 10.1f, "ellipse", {"rx", "ry", "cx", "cy"}, {"10", "10.1", "0", "0"}},
    };
    // Radii are compared with a tolerance: 10 and 10.000005 differ as floats but make a circle,
    // while 10 and 10.1 make an ellipse with two radii.
    for (const auto &c : ellipses) {
        EllipseShape e;
        e.radiusX = c.rx;
        e.radiusY = c.ry;
        e.invalidate();
        SVGTranslator svg;
        const QByteArray out = exportShapes(svg, {&e});
        const QList<QDomElement> found = elements(out, c.tag);
        ASSERT_EQ(found.size(), 1) << out.constData();
        EXPECT_EQ(attributeOrder(out, c.tag), c.attributes);
        for (int i = 0; i < c.attributes.size(); ++i)
            EXPECT_EQ(found[0].attribute(c.attributes[i]), c.values[i]) << c.tag;
    }

    const struct {
        float radius;
        const char *tag;
        QStringList attributes;
    } rects[] = {
        {0, "rect", {"id", "x", "y", "width", "height"}},
        {1.5f, "rect", {"id", "x", "y", "width", "height", "rx"}},
        {-1, "path", {"id", "d"}},
    };
    // A radius of 0 leaves out "rx", and a positive one writes it. A negative one cannot be stated
    // by a "rect", so the outline is written as a path.
    for (const auto &c : rects) {
        RectShape r;
        r.halfWidth = 5;
        r.halfHeight = 2.5f;
        r.cornerRadius = c.radius;
        r.invalidate();
        SVGTranslator svg;
        svg.exportIds = true;
        const QByteArray out = exportShapes(svg, {&r});
        const QList<QDomElement> found = elements(out, c.tag);
        ASSERT_EQ(found.size(), 1) << out.constData();
        EXPECT_EQ(attributeOrder(out, c.tag), c.attributes) << c.radius;
        // Only the "rect" has these attributes. The shape is centred on its origin, so x and y are
        // minus half the width and height.
        if (QLatin1String(c.tag) == QLatin1String("rect")) {
            EXPECT_EQ(found[0].attribute(QStringLiteral("x")), QStringLiteral("-5"));
            EXPECT_EQ(found[0].attribute(QStringLiteral("y")), QStringLiteral("-2.5"));
            EXPECT_EQ(found[0].attribute(QStringLiteral("width")), QStringLiteral("10"));
            EXPECT_EQ(found[0].attribute(QStringLiteral("height")), QStringLiteral("5"));
        }
    }
}

class SvgExportImageTest : public BitmapTest
{
};

TEST_F(SvgExportImageTest, PixelsGoInlineAsPng)
{
    ScopedMirror mirror(false, false);
    prefs.useImageCache = false;
    // The grey value changes with both coordinates, so a shifted or turned picture would show: the
    // pixel compared below, (3, 5), is 21 + 65 = 86.
    QImage picture = greyImage(40, 20, [](int x, int y) { return (x * 7 + y * 13) & 255; });
    picture.setDotsPerMeterX(1000); // 1 px = 1 mm
    picture.setDotsPerMeterY(1000);
    BitmapShape image;
    ASSERT_TRUE(image.setImage(picture, false, false, false));
    image.setTransform(Matrix2::fromTranslation(Point2(20, 10)));

    SVGTranslator svg;
    svg.exportIds = true;
    const QByteArray out = exportShapes(svg, {&image});
    EXPECT_EQ(attributeOrder(out, "image"), QStringList({"transform", "x", "y", "width", "height", "id", "xlink:href"}));
    const QList<QDomElement> found = elements(out, "image");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].attribute(QStringLiteral("x")), QStringLiteral("-20"));
    EXPECT_EQ(found[0].attribute(QStringLiteral("height")), QStringLiteral("20"));
    // elements() parses without namespaces, so the lookup by namespace may find nothing; the
    // default is then the value under the plain prefixed name.
    const QString href = found[0].attributeNS(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("href"),
                                              found[0].attribute(QStringLiteral("xlink:href")));
    ASSERT_TRUE(href.startsWith(QLatin1String("data:image/png;base64,")));
    // 22 is the length of "data:image/png;base64,".
    const QString base64 = href.mid(22);
    EXPECT_FALSE(base64.contains(QLatin1Char('\n')));
    const QImage back = QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "PNG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());
    EXPECT_EQ(back.convertToFormat(QImage::Format_Grayscale8).pixelColor(3, 5),
              image.sourceImage->convertToFormat(QImage::Format_Grayscale8).pixelColor(3, 5));

    // Through a mask the corners outside it are cleared.
    EllipseShape mask;
    // A circle of 5 mm around the middle of the 40 x 20 picture, which lies at (20, 10). The
    // corner pixel is about 22 mm from the centre and must be clear, and pixel (20, 10) is inside
    // it.
    mask.radiusX = 5;
    mask.radiusY = 5;
    mask.setTransform(Matrix2::fromTranslation(Point2(20, 10)));
    image.maskShape = &mask;
    const QList<QDomElement> masked = elements(exportShapes(svg, {&image}), "image");
    ASSERT_EQ(masked.size(), 1);
    const QImage cut = QImage::fromData(
        QByteArray::fromBase64(masked[0].attribute(QStringLiteral("xlink:href")).mid(22).toLatin1()), "PNG");
    ASSERT_FALSE(cut.isNull());
    // The mask clears pixels but does not crop: the picture keeps its size.
    EXPECT_EQ(cut.size(), picture.size());
    EXPECT_EQ(qAlpha(cut.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(cut.pixel(20, 10)), 0);
    // The mask is declared after the image and so is destroyed first; the image must not keep a
    // pointer to it.
    image.maskShape = nullptr;
}

TEST_F(SvgExportTest, FailedWritesAreNoSuccessAndLeaveTheOldFile)
{
    PathPtr square = squarePath(0, 0, 10);
    SVGTranslator svg;
    QList<Shape *> shapes{square.get()};
    RefusingDevice refusing;
    // The device opens normally, so it is the write that fails, and exportFile() has to report it.
    refusing.open(QIODevice::WriteOnly);
    EXPECT_FALSE(svg.exportFile(shapes, &refusing));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("drawing.svg"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    QList<Shape *> none;
    // An empty list fails the export, and the file already at that path must survive it untouched.
    EXPECT_FALSE(exportToFile(svg, none, path));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old content"));
    // The failed export also leaves no partial or temporary file beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"drawing.svg"}));
    // The same QFile is opened again below, and an open one would refuse that.
    kept.close();

    EXPECT_TRUE(exportToFile(svg, shapes, path));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("<?xml"));
    // The folder does not exist, and the export fails rather than create it.
    EXPECT_FALSE(exportToFile(svg, shapes, dir.filePath(QStringLiteral("missing/drawing.svg"))));
}

TEST_F(SvgExportTest, ExportThenImportKeepsSizesAndRelativePlaces)
{
    ScopedLayerLists lists;
    const struct {
        bool x, y;
    } mirrors[] = {{false, false}, {true, false}, {false, true}};
    for (const auto &m : mirrors) {
        ScopedMirror mirror(m.x, m.y);
        PathPtr square = squarePath(0, 0, 10);
        PathPtr curve = std::make_unique<PathShape>();
        appendCubic(*curve, {0, 0}, {1, 6}, {5, 6}, {8, 0});
        Matrix2 turned;
        turned.rotate(0.5f);
        turned.translate(Point2(20, 5));
        curve->setTransform(turned);
        EllipseShape circle;
        circle.radiusX = circle.radiusY = 4;
        circle.setTransform(Matrix2::fromTranslation(Point2(-10, 30)));
        EllipseShape oval;
        oval.radiusX = 6;
        oval.radiusY = 2;
        Matrix2 skewed(1, 0.5f, 0, 2, 40, -12);
        // Shear together with unequal scales, so the oval comes back right only if the whole
        // matrix is carried over.
        oval.setTransform(skewed);
        RectShape rect;
        rect.halfWidth = 7;
        rect.halfHeight = 3;
        rect.cornerRadius = 1;
        rect.setTransform(Matrix2::fromTranslation(Point2(5, -20)));

        const QList<Shape *> given{square.get(), curve.get(), &circle, &oval, &rect};
        SVGTranslator out;
        // None of the shapes has a layer, so none is moved among the fills, and the leaves can be
        // matched to the given shapes by index.
        const QByteArray bytes = exportShapes(out, given);
        SVGTranslator in;
        // importFile() hands over a new tree, which the test owns and must delete.
        std::unique_ptr<Shape> back(in.importFile(bytes.constData(), bytes.size()));
        ASSERT_NE(back, nullptr) << bytes.constData();
        QList<Shape *> leaves;
        collectLeaves(back.get(), leaves);
        ASSERT_EQ(leaves.size(), given.size());
        // Places are measured from the square, the first shape, on both sides. A shift of the
        // whole drawing by the import is therefore accepted, but not one of a single shape.
        const Rect2 anchorGiven = given[0]->bounds();
        const Rect2 anchorBack = leaves[0]->bounds();
        for (int i = 0; i < given.size(); ++i) {
            const Rect2 a = given[i]->bounds();
            const Rect2 b = leaves[i]->bounds();
            EXPECT_NEAR(b.width, a.width, 0.02) << i << m.x << m.y;
            EXPECT_NEAR(b.height, a.height, 0.02) << i << m.x << m.y;
            EXPECT_NEAR(b.x - anchorBack.x, a.x - anchorGiven.x, 0.02) << i << m.x << m.y;
            EXPECT_NEAR(b.y - anchorBack.y, a.y - anchorGiven.y, 0.02) << i << m.x << m.y;
        }
    }
}

namespace {

// What a drawing cuts: its outlines (one per connected part, in world
// coordinates), their total length and joint bounds, and its pictures.
struct Outlines
{
    int contours = 0;
    int pictures = 0;
    double length = 0;
    Rect2 box;
    bool any = false;
    void include(const Rect2 &b)
    {
        // The first box replaces the default one, which would otherwise pull the union towards its
        // own place.
        if (!any)
            box = b;
        // Two opposite corners are added as points, so a box without width or height still counts:
        // flat lines from 0 to 10 and from 20 to 30 give a box of 30 x 0.
        box.include(Point2(b.x, b.y));
        box.include(Point2(b.right(), b.y + b.height));
        any = true;
    }
};

// Goes over the tree twice: pictures are counted from its leaves, and outlines from world-space
// paths made for this call. The tree itself is left as it was, so a caller can go on using it.
Outlines outlinesOf(Shape *root)
{
    Outlines out;
    QList<Shape *> leaves;
    collectLeaves(root, leaves);
    for (Shape *leaf : std::as_const(leaves)) {
        if (leaf->type() == ShapeType::Bitmap) {
            ++out.pictures;
            out.include(leaf->bounds());
        }
    }
    QList<Shape *> paths;
    Shape::collectWorldPaths(root, paths, 0.001f);
    for (Shape *p : std::as_const(paths)) {
        const auto *path = static_cast<PathShape *>(p);
        // A path without primitives cuts nothing, so it must neither count as a contour nor
        // stretch the box.
        if (path->prims.isEmpty())
            continue;
        ++out.contours;
        out.length += sampledLength(*path);
        out.include(p->bounds());
    }
    // The collected paths belong to this function, not to the tree.
    qDeleteAll(paths);
    return out;
}

// The caller owns the result, which is null when the import fails, so callers check it before use.
std::unique_ptr<Shape> importSvg(const QByteArray &bytes)
{
    SVGTranslator in;
    return std::unique_ptr<Shape>(in.importFile(bytes.constData(), bytes.size()));
}

} // namespace

TEST_F(SvgExportTest, FlatDrawingsGetABoxAReaderCanShow)
{
    ScopedLayerLists lists;
    ScopedMirror mirror(false, false);
    const struct {
        const char *what;
        QList<QList<Point2>> lines;
        float width, height;
    } cases[] = {
        {"one horizontal line", {{{0, 5}, {100, 5}}}, 100, 0},
        {"one vertical line", {{{3, 0}, {3, 40}}}, 0, 40},
        {"collinear lines", {{{0, 5}, {10, 5}}, {{20, 5}, {30, 5}}}, 30, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PathPtr> owned;
        QList<Shape *> shapes;
        double length = 0;
        for (const QList<Point2> &l : c.lines) {
            owned.push_back(std::make_unique<PathShape>());
            owned.back()->addLine(l[0], l[1]);
            owned.back()->layer = defaultCutSettingForLayer(0, false);
            shapes.append(owned.back().get());
            // The length tells drawn line from mere extent: the collinear case has 10 + 10 = 20 of
            // line in a box 30 wide.
            length += double((l[1] - l[0]).length());
        }
        SVGTranslator svg;
        bool ok = false;
        const QByteArray bytes = exportShapes(svg, shapes, &ok);
        ASSERT_TRUE(ok);
        QDomDocument doc;
        ASSERT_TRUE(bool(doc.setContent(bytes)));
        const QDomElement root = doc.documentElement();
        // Both sides of the document have a size.
        EXPECT_NE(root.attribute(QStringLiteral("width")), QStringLiteral("0.000mm"));
        EXPECT_NE(root.attribute(QStringLiteral("height")), QStringLiteral("0.000mm"));
        const QStringList box = root.attribute(QStringLiteral("viewBox")).split(QLatin1Char(' '));
        ASSERT_EQ(box.size(), 4);
        // SVG does not render content under a viewBox with a side of zero, so a flat drawing must
        // be given some thickness there.
        EXPECT_GT(box[2].toDouble(), 0);
        EXPECT_GT(box[3].toDouble(), 0);
        // It reads back as the same lines.
        std::unique_ptr<Shape> back = importSvg(bytes);
        ASSERT_NE(back, nullptr) << bytes.constData();
        const Outlines o = outlinesOf(back.get());
        // The two collinear lines must stay two; joined across their gap they would be one
        // contour.
        EXPECT_EQ(o.contours, c.lines.size());
        // The size added to the document must not reach the geometry: the line comes back with its
        // true width, and a height of 0.
        EXPECT_NEAR(o.box.width, c.width, 1e-3);
        EXPECT_NEAR(o.box.height, c.height, 1e-3);
        EXPECT_NEAR(o.length, length, 1e-3);
    }
}

TEST_F(SvgExportTest, EveryExportedDrawingReadsBackTheSame)
{
    // The drawings of the import fixtures, imported, exported and imported
    // again: the same outlines (the export writes a path's parts as one
    // element, read back as one shape each), length and bounds, within the
    // export's tolerance.
    ScopedLayerLists lists;
    AppPrefs prefs;
    AppPrefs *savedPrefs = appState().prefs;
    // The application state points at locals of this test from here on, so the previous pointers
    // are kept and put back at the end.
    appState().prefs = &prefs;
    ProjectDocument document;
    ProjectDocument *savedDocument = appState().document;
    appState().document = &document;
    const double tolerance = prefs.outputTolerance;
    for (const char *name : {"drawing.svg", "cairo.svg", "inkscape.svg"}) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(VT_TEST_DATA_DIR "/svg/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::unique_ptr<Shape> first = importSvg(file.readAll());
        ASSERT_NE(first, nullptr);
        SVGTranslator out;
        // The imported root is passed as a single shape; the export enters it and writes what it
        // holds.
        const QByteArray bytes = exportShapes(out, {first.get()});
        std::unique_ptr<Shape> back = importSvg(bytes);
        ASSERT_NE(back, nullptr) << bytes.constData();
        const Outlines a = outlinesOf(first.get());
        const Outlines b = outlinesOf(back.get());
        // Without this, two empty drawings would pass as equal.
        EXPECT_GT(a.contours, 0);
        EXPECT_EQ(b.contours, a.contours);
        EXPECT_EQ(b.pictures, a.pictures);
        EXPECT_NEAR(b.length, a.length, tolerance);
        // Only the size of the box is compared, not its position, as the second import may place
        // the drawing elsewhere.
        EXPECT_NEAR(b.box.width, a.box.width, tolerance);
        EXPECT_NEAR(b.box.height, a.box.height, tolerance);
        back.reset();
        first.reset();
    }
    // Must come before the test returns, when the local document and preferences are destroyed.
    appState().document = savedDocument;
    appState().prefs = savedPrefs;
}
