#include "io/svgtranslator.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QBuffer>
#include <QDomDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The prefs' mirror flags for one test.
struct ScopedMirror {
    AppPrefs prefs;
    AppPrefs *saved;
    ScopedMirror(bool x, bool y) : saved(appState().prefs)
    {
        prefs.mirrorX = x;
        prefs.mirrorY = y;
        appState().prefs = &prefs;
    }
    ~ScopedMirror() { appState().prefs = saved; }
};

QByteArray exportShapes(SVGTranslator &svg, QList<Shape *> shapes, bool *ok = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool result = svg.exportFile(shapes, &buffer);
    if (ok)
        *ok = result;
    return buffer.data();
}

QList<QDomElement> pathElements(const QByteArray &svg)
{
    QDomDocument doc;
    EXPECT_TRUE(bool(doc.setContent(svg)));
    QList<QDomElement> out;
    const QDomNodeList list = doc.elementsByTagName(QStringLiteral("path"));
    for (int i = 0; i < list.size(); ++i)
        out.append(list.at(i).toElement());
    return out;
}

QDomElement elementWithTransform(const QString &transform)
{
    static QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("g"));
    if (!transform.isNull())
        e.setAttribute(QStringLiteral("transform"), transform);
    return e;
}

} // namespace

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

TEST(SvgParseTransform, ListsReadLeftToRightAsSvgMeansThem)
{
    const struct {
        const char *transform; // null: no attribute
        Point2 in;
        Point2 out;
    } cases[] = {
        {nullptr, {1, 2}, {1, 2}},
        {"", {1, 2}, {1, 2}},
        {"translate(5)", {1, 1}, {6, 1}},
        {"scale(2)", {1, 1}, {2, 2}},
        {"scale(2,3)", {1, 1}, {2, 3}},
        {"rotate(90)", {1, 0}, {0, 1}},
        {"rotate(90,10,10)", {10, 0}, {20, 10}},
        {"translate(10,0) scale(2)", {1, 1}, {12, 2}},
        {"scale(2) translate(10,0)", {1, 1}, {22, 2}},
        {"translate(10,0) matrix(1,0,0,1,5,5)", {1, 1}, {16, 6}},
        {"translate(10 20)", {0, 0}, {10, 20}},
        {"translate( 10 , 20 )", {0, 0}, {10, 20}},
        // Too few numbers: nothing, and the stray number ends the reading.
        {"matrix(1 0 0 1)", {1, 1}, {1, 1}},
        {"skewX(30) translate(5,5)", {1, 1}, {1, 1}},
        // The angle about the origin, then the leftover 10 stops it.
        {"rotate(90,10) translate(5,5)", {1, 0}, {0, 1}},
        // A third number after translate stops the reading after it.
        {"translate(1,2,3) scale(2)", {0, 0}, {1, 2}},
        // Keywords are case-sensitive.
        {"Translate(5,5)", {1, 1}, {1, 1}},
    };
    for (const auto &c : cases) {
        const QDomElement e = elementWithTransform(c.transform ? QString::fromLatin1(c.transform) : QString());
        const Point2 p = SVGTranslator::parseTransform(e).map(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-4) << (c.transform ? c.transform : "(none)");
        EXPECT_NEAR(p.y, c.out.y, 1e-4) << (c.transform ? c.transform : "(none)");
    }
}

TEST(SvgParseTransform, UnknownWordIsLogged)
{
    DebugCapture capture;
    SVGTranslator::parseTransform(elementWithTransform(QStringLiteral("skewX(30) translate(5,5)")));
    ASSERT_FALSE(capture.lines().isEmpty());
    EXPECT_EQ(capture.lines().last(), QStringLiteral("Unknown transform type: skewX"));
}

class SvgExportTest : public ShapeTest
{
};

TEST_F(SvgExportTest, EmptyListWritesNothing)
{
    SVGTranslator svg;
    bool ok = true;
    EXPECT_TRUE(exportShapes(svg, {}, &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST_F(SvgExportTest, RootCarriesBoundsInMillimetres)
{
    ScopedMirror mirror(false, false);
    PathPtr wide = polyPath({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
    SVGTranslator svg;
    bool ok = false;
    const QByteArray out = exportShapes(svg, {wide.get()}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(out.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>")) << out.constData();
    QDomDocument doc;
    ASSERT_TRUE(bool(doc.setContent(out, true)));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.localName(), QStringLiteral("svg"));
    EXPECT_EQ(root.namespaceURI(), QStringLiteral("http://www.w3.org/2000/svg"));
    EXPECT_TRUE(out.contains("xmlns:xlink=\"http://www.w3.org/1999/xlink\""));
    EXPECT_EQ(root.attribute(QStringLiteral("width")), QStringLiteral("100.000mm"));
    EXPECT_EQ(root.attribute(QStringLiteral("height")), QStringLiteral("50.000mm"));
    EXPECT_EQ(root.attribute(QStringLiteral("viewBox")), QStringLiteral("0.000000 -50.000000 100.000000 50.000000"));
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

    SVGTranslator svg;
    svg.exportIds = true;
    const QList<QDomElement> paths = pathElements(exportShapes(svg, {square.get(), curve.get()}));
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0].attribute(QStringLiteral("d")), QStringLiteral("M0,0L10,0L10,10L0,10L0,0z"));
    EXPECT_EQ(paths[0].attribute(QStringLiteral("transform")), QStringLiteral("matrix(1,0,0,-1,0,0)"));
    EXPECT_EQ(paths[0].attribute(QStringLiteral("id")), QStringLiteral("1"));
    EXPECT_FALSE(paths[0].hasAttribute(QStringLiteral("style"))); // no layer
    EXPECT_EQ(paths[1].attribute(QStringLiteral("d")), QStringLiteral("M0,0C1,2,3,4,5,0"));
    EXPECT_EQ(paths[1].attribute(QStringLiteral("transform")), QStringLiteral("matrix(1,0,0,-1,5,-5)"));
    EXPECT_EQ(paths[1].attribute(QStringLiteral("id")), QStringLiteral("2"));
    EXPECT_EQ(square->tag, 1);
    EXPECT_EQ(curve->tag, 2);

    // Attributes in the documented order.
    const QByteArray text = exportShapes(svg, {square.get()});
    const int t = text.indexOf("transform="), i = text.indexOf("id="), d = text.indexOf("d=\"M");
    EXPECT_TRUE(t >= 0 && t < i && i < d) << text.constData();

    // Without the option no id is written; numbering starts again at 1.
    svg.exportIds = false;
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
        EXPECT_FALSE(pathElements(exportShapes(svg, {square.get()}))[0].hasAttribute(QStringLiteral("transform")));
        square->setTransform(Matrix2::fromTranslation(Point2(2.5f, 3)));
        EXPECT_EQ(pathElements(exportShapes(svg, {square.get()}))[0].attribute(QStringLiteral("transform")),
                  QStringLiteral("translate(2.5,3)"));
    }
    ScopedMirror mirror(true, false);
    SVGTranslator svg;
    EXPECT_EQ(pathElements(exportShapes(svg, {square.get()}))[0].attribute(QStringLiteral("transform")),
              QStringLiteral("matrix(-1,0,0,-1,-2.5,-3)"));
}

TEST_F(SvgExportTest, GroupsAreEnteredDepthFirst)
{
    auto outer = std::make_unique<GroupShape>();
    auto *inner = new GroupShape;
    PathShape *a = squarePath(0, 0, 1).release();
    PathShape *b = squarePath(2, 0, 1).release();
    PathShape *c = squarePath(4, 0, 1).release();
    inner->addChild(b, true);
    outer->addChild(a, true);
    outer->addChild(inner, true);
    PathPtr d = squarePath(6, 0, 1);
    outer->addChild(c, true);
    SVGTranslator svg;
    svg.exportIds = true;
    const QList<QDomElement> paths = pathElements(exportShapes(svg, {outer.get(), d.get()}));
    ASSERT_EQ(paths.size(), 4);
    EXPECT_EQ(a->tag, 1);
    EXPECT_EQ(b->tag, 2);
    EXPECT_EQ(c->tag, 3);
    EXPECT_EQ(d->tag, 4);
    EXPECT_EQ(outer->tag, -1); // groups are not written
}

TEST_F(SvgExportTest, StyleFromTheLayer)
{
    CutSetting lineLayer;
    lineLayer.paletteEntry->color = QColor(0, 0, 255);
    lineLayer.subLayer(0).type = CutType_Line;
    CutSetting fillLayer;
    fillLayer.paletteEntry->color = QColor(255, 0, 0);
    fillLayer.subLayer(0).type = CutType_Fill;
    CutSetting imageLayer;
    imageLayer.paletteEntry->color = QColor(255, 0, 0);
    imageLayer.subLayer(0).type = CutType_Image;

    PathPtr lined = squarePath(0, 0, 1);
    lined->layer = &lineLayer;
    PathPtr scaled = squarePath(0, 0, 1);
    scaled->layer = &lineLayer;
    Matrix2 twice;
    twice.scale(2.0f, 4.0f);
    scaled->setTransform(twice);
    PathPtr filled = squarePath(0, 0, 1);
    filled->layer = &fillLayer;
    PathPtr neither = squarePath(0, 0, 1);
    neither->layer = &imageLayer;

    SVGTranslator svg;
    svg.exportFillsSeparately = true;
    const QList<QDomElement> paths =
        pathElements(exportShapes(svg, {lined.get(), scaled.get(), filled.get(), neither.get()}));
    ASSERT_EQ(paths.size(), 4);
    EXPECT_EQ(paths[0].attribute(QStringLiteral("style")), QStringLiteral("stroke:#0000ff;stroke-width:0.050000mm;fill:none"));
    // 0.05 mm after the smaller scale.
    EXPECT_EQ(paths[1].attribute(QStringLiteral("style")), QStringLiteral("stroke:#0000ff;stroke-width:0.025000mm;fill:none"));
    EXPECT_EQ(paths[2].attribute(QStringLiteral("style")), QStringLiteral("stroke:none;fill:#ff0000;fill-rule:evenodd"));
    EXPECT_EQ(paths[3].attribute(QStringLiteral("style")), QStringLiteral("stroke:none;fill:none"));
    for (Shape *s : {static_cast<Shape *>(lined.get()), static_cast<Shape *>(scaled.get()),
                     static_cast<Shape *>(filled.get()), static_cast<Shape *>(neither.get())})
        s->layer = nullptr;
}
