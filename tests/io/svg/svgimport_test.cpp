// The whole import: parse errors, producer recognition and pixel sizes, the
// document's size and viewBox in millimetres with the Y flip and the mirror
// flags, lengths with units, the defs pass, the dispatch and hostile input.

#include "io/translatoralert.h"
#include "model/document/projectdocument.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/rectshape.h"
#include "tests/io/svg/svgtestsupport.h"
#include "tests/support/fakeprogressdialogs.h"
#include "tests/support/memorylimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

constexpr float k96 = 25.4f / 96.0f;
constexpr float k72 = 25.4f / 72.0f;

class SvgImportTest : public SvgReadTest
{
protected:
    void SetUp() override
    {
        SvgReadTest::SetUp();
        setTranslatorAlertHook([this](const QString &title, const QString &text) {
            alerts.append(title + QLatin1Char('|') + text);
        });
    }
    void TearDown() override
    {
        setTranslatorAlertHook({});
        SvgReadTest::TearDown();
    }
    // Where the user point (x, y) of a root with these attributes lands: a
    // line from it to (x + 1, y) is imported and its first vertex read.
    Point2 place(const QString &rootAttributes, float x, float y, const QString &prefix = QString())
    {
        const QByteArray bytes = QStringLiteral("%1<svg %2><path d='M%3 %4 L%5 %4'/></svg>")
                                     .arg(prefix, rootAttributes)
                                     .arg(x)
                                     .arg(y)
                                     .arg(x + 1)
                                     .toUtf8();
        svg = std::make_unique<SVGTranslator>();
        Shape *s = firstLeaf(import(bytes));
        if (!s || !s->toPath())
            return Point2(NAN, NAN);
        return Point2(s->toPath()->verts[0].x, s->toPath()->verts[0].y);
    }
    // The scale along X of that root: the imported length of one user unit.
    float unitScale(const QString &rootAttributes, const QString &prefix = QString())
    {
        const QByteArray bytes =
            QStringLiteral("%1<svg %2><path d='M0 0 L1 0'/></svg>").arg(prefix, rootAttributes).toUtf8();
        svg = std::make_unique<SVGTranslator>();
        Shape *s = firstLeaf(import(bytes));
        if (!s || !s->toPath())
            return NAN;
        return s->toPath()->verts[1].x - s->toPath()->verts[0].x;
    }
    QStringList alerts;
};

TEST_F(SvgImportTest, DocumentSizeAndViewBoxInMillimetres)
{
    const struct { const char *root; float scale; } cases[] = {
        {"width='210mm' height='297mm' viewBox='0 0 210 297'", 1.0f},
        {"width='100' height='50'", k96},
        {"width='100px' height='50px'", k96},
        {"width='10cm' height='5cm'", 10.0f},
        {"width='2in' height='1in'", 25.4f},
        {"width='72pt' height='72pt'", k72},
        {"width='1pc' height='1pc'", 12 * k72},
        {"viewBox='0 0 96 96'", k96},
        {"width='50%' height='50%' viewBox='0 0 200 100'", 0.5f * k96},
        {"width='100mm' height='50mm' viewBox='0,0,200,100'", 0.5f},
        {"", 1.0f},
        // Width alone counts for nothing.
        {"width='100mm'", 1.0f},
        // A negative box is no box.
        {"width='100mm' height='50mm' viewBox='0 0 -1 10'", 1.0f},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(unitScale(QString::fromLatin1(c.root)), c.scale, 1e-6) << c.root;
}

TEST_F(SvgImportTest, YFlipMirrorFlagsAndViewBoxOrigin)
{
    const QString a4 = QStringLiteral("width='210mm' height='297mm' viewBox='0 0 210 297'");
    EXPECT_EQ(place(a4, 10, 20), Point2(10, -20));
    prefs.mirrorX = true;
    EXPECT_EQ(place(a4, 10, 20), Point2(-10, -20));
    prefs.mirrorY = true;
    EXPECT_EQ(place(a4, 10, 20), Point2(-10, 20));
    prefs.mirrorX = prefs.mirrorY = false;

    // The box's corner lands on the origin.
    const QString shifted = QStringLiteral("width='100mm' height='50mm' viewBox='10 20 100 50'");
    EXPECT_EQ(place(shifted, 10, 20), Point2(0, 0));
    EXPECT_EQ(place(shifted, 110, 70), Point2(100, -50));
    prefs.mirrorX = true;
    EXPECT_EQ(place(shifted, 110, 70), Point2(-100, -50));
    prefs.mirrorX = false;

    // x and y are millimetre offsets of the design.
    EXPECT_EQ(place(QStringLiteral("x='5mm' y='1in'"), 1, 2), Point2(6, 25.4f - 2));
}

TEST_F(SvgImportTest, ProducerRecognitionSetsThePixelSize)
{
    const QString px = QStringLiteral("width='100' height='100'");
    const QString illustrator = QStringLiteral("<!-- Generator: Adobe Illustrator 27 -->");
    EXPECT_NEAR(unitScale(px, illustrator), k72, 1e-7);
    EXPECT_NEAR(unitScale(px, QStringLiteral("<!-- Silhouette Studio, Adobe Illustrator -->")), k96, 1e-7);
    EXPECT_NEAR(unitScale(px, illustrator + QStringLiteral("<!-- Created with Inkscape -->")), k96, 1e-7);
    // The root's Inkscape attributes are read after the comments.
    EXPECT_NEAR(unitScale(px + QStringLiteral(" xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape'"),
                          illustrator),
                k96, 1e-7);
    prefs.svgAutoDpi = false;
    EXPECT_NEAR(unitScale(px, illustrator), k96, 1e-7);
    prefs.svg96dpi = false;
    EXPECT_NEAR(unitScale(px), k72, 1e-7);
}

TEST_F(SvgImportTest, ParseLengthAndLengthToMm)
{
    const struct { const char *text; bool ok; float value; LengthUnit unit; } cases[] = {
        {"12.5mm", true, 12.5f, LengthUnit::Mm},
        {"12.5 mm", true, 12.5f, LengthUnit::User},
        {"3e2px", true, 300.0f, LengthUnit::Px},
        {"MM", true, 0.0f, LengthUnit::User},
        {"7", true, 7.0f, LengthUnit::User},
        {"50%", true, 50.0f, LengthUnit::Percent},
        {"2pc", true, 2.0f, LengthUnit::Pc},
        {"1.5em", true, 1.5f, LengthUnit::User},
        {"", false, 0.0f, LengthUnit::User},
    };
    for (const auto &c : cases) {
        float value = -1;
        LengthUnit unit = LengthUnit::Cm;
        EXPECT_EQ(svg->parseLength(QString::fromLatin1(c.text), value, unit), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
    }
    float value = 4;
    LengthUnit unit = LengthUnit::Cm;
    EXPECT_FALSE(svg->parseLength(QStringLiteral("NaN"), value, unit));
    EXPECT_EQ(value, 4);
    EXPECT_EQ(unit, LengthUnit::Cm);

    EXPECT_FLOAT_EQ(svg->lengthToMm(2, LengthUnit::In), 50.8f);
    EXPECT_FLOAT_EQ(svg->lengthToMm(2, LengthUnit::User), 2);
    EXPECT_FLOAT_EQ(svg->lengthToMm(2, LengthUnit::Percent), 2);
    EXPECT_FLOAT_EQ(svg->lengthToMm(2, LengthUnit::Cm), 20);
    EXPECT_FLOAT_EQ(svg->lengthToMm(2, LengthUnit::Px), 2 * k96);
    EXPECT_FLOAT_EQ(svg->lengthToMm(2, LengthUnit::Pc), 24 * k72);
}

TEST_F(SvgImportTest, MalformedXmlIsReportedWithLineAndColumn)
{
    EXPECT_EQ(import("<svg>\n<rect width='1' height='1'>\n</svg>"), nullptr);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Error parsing SVG|An error occurred while reading:\n")));
    EXPECT_TRUE(alerts[0].contains(QStringLiteral(" - on line 3, column "))) << alerts[0].toStdString();

    alerts.clear();
    svg = std::make_unique<SVGTranslator>();
    svg->quiet = true;
    DebugCapture log;
    EXPECT_EQ(import("<svg><rect"), nullptr);
    EXPECT_TRUE(alerts.isEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains(QStringLiteral("An error occurred while reading:")));

    EXPECT_EQ(import(""), nullptr);
    EXPECT_EQ(import("<?xml version='1.0'?><!-- no element -->"), nullptr);
}

TEST_F(SvgImportTest, DispatchByLocalNameAndDefsPass)
{
    // svg:rect counts as a rect, RECT does not; a defs inside a g is skipped.
    Shape *s = import("<svg:svg><svg:rect width='5' height='5'/><RECT width='5' height='5'/>"
                      "<g><defs><rect width='5' height='5'/></defs></g><title>t</title></svg:svg>");
    ASSERT_NE(s, nullptr);
    auto *g = static_cast<GroupShape *>(s);
    ASSERT_EQ(g->childCount(), 1);
    EXPECT_EQ(g->firstChild()->type(), ShapeType::Rect);

    // Only an empty group below the root: nothing.
    svg = std::make_unique<SVGTranslator>();
    EXPECT_EQ(import("<svg><g></g><g><metadata/></g></svg>"), nullptr);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(SvgImportTest, DefinitionsAreKeptOutOfTheResult)
{
    Shape *s = import("<svg><rect id='after' width='1' height='1'/>"
                      "<defs><circle id='c' r='2' stroke='red'/><circle r='3'/>"
                      "<g id='dg'><rect width='1' height='1'/><rect x='2' width='1' height='1'/></g>"
                      "<path id='p' d='M0 0 L1 1'/></defs>"
                      "<g id='two'><rect width='1' height='1'/><rect x='5' width='1' height='1'/></g></svg>");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<GroupShape *>(s)->childCount(), 2);
    ASSERT_TRUE(svg->definitions.contains(QStringLiteral("c")));
    const SvgDefinition &c = svg->definitions[QStringLiteral("c")];
    EXPECT_TRUE(c.owned);
    EXPECT_TRUE(c.hasColour);
    EXPECT_EQ(c.colour, QColor(255, 0, 0));
    EXPECT_EQ(c.shape->type(), ShapeType::Ellipse);
    EXPECT_TRUE(svg->definitions[QStringLiteral("dg")].owned);
    EXPECT_EQ(svg->definitions[QStringLiteral("dg")].shape->type(), ShapeType::Group);
    EXPECT_TRUE(svg->definitions[QStringLiteral("p")].owned);
    // A group with an id in the result is a reference.
    const SvgDefinition &two = svg->definitions[QStringLiteral("two")];
    EXPECT_FALSE(two.owned);
    EXPECT_EQ(two.shape->parent, static_cast<GroupShape *>(s));
    EXPECT_EQ(svg->definitions.size(), 4);
    // Entered: the three result rectangles, the named circle and the two
    // rectangles of dg (paths read while defining are not entered); the
    // unnamed circle left the map when it was deleted.
    EXPECT_EQ(svg->colorMap.shapeIndex.size(), 6);
}

TEST_F(SvgImportTest, NestedSvgIsAViewportInItsParentsUserUnits)
{
    // The outer document has 2 mm a unit; the point (0, 0) of the nested
    // one and the length of its unit in millimetres.
    const struct {
        const char *what;
        const char *nested;
        const char *around;
        Point2 origin;
        float unit;
    } cases[] = {
        {"placed and scaled by its box", "x='10' y='20' width='50' height='50' viewBox='0 0 10 10'", "", {20, -40}, 10},
        {"inside a moved group", "x='10' y='20' width='50' height='50' viewBox='0 0 10 10'",
         "transform='translate(5,0)'", {30, -40}, 10},
        {"no box: moved only", "x='10' y='20'", "", {20, -40}, 2},
        // 50 units wide at x 50%: the 10-unit box scales by 2 (meet) and
        // is centred: 15 units in.
        {"percentages and the aspect", "x='50%' width='50' height='20' viewBox='0 0 10 10'", "", {130, 0}, 4},
        {"a box that starts elsewhere", "width='50' height='50' viewBox='5 5 10 10'", "", {-50, 50}, 10},
        // An inch is 96 user units.
        {"absolute units", "x='1in'", "", {192, 0}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        svg = std::make_unique<SVGTranslator>();
        Shape *s = import(QStringLiteral("<svg width='200mm' height='200mm' viewBox='0 0 100 100'><g %1>"
                                         "<svg %2><path d='M0 0 L1 0'/></svg></g></svg>")
                              .arg(QLatin1String(c.around), QLatin1String(c.nested))
                              .toUtf8());
        ASSERT_NE(s, nullptr);
        const PathShape *p = firstLeaf(s)->toPath();
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->verts[0].x, c.origin.x, 1e-4);
        EXPECT_NEAR(p->verts[0].y, c.origin.y, 1e-4);
        EXPECT_NEAR(p->verts[1].x - p->verts[0].x, c.unit, 1e-4);
    }
    // In a root of unknown size a box without a size of its own keeps its
    // units (1 mm each there).
    svg = std::make_unique<SVGTranslator>();
    Shape *leaf = firstLeaf(import("<svg><svg viewBox='0 0 10 10'><path d='M0 0 L1 0'/></svg></svg>"));
    ASSERT_NE(leaf, nullptr);
    const PathShape *p = leaf->toPath();
    EXPECT_NEAR(p->verts[1].x - p->verts[0].x, 1, 1e-6);
}

TEST_F(SvgImportTest, PreserveAspectRatioFitsTheBoxIntoTheViewport)
{
    // A 100 by 100 box in a 100 mm by 50 mm viewport.
    const struct {
        const char *aspect;
        float scale;
        Point2 origin;
    } cases[] = {
        {"", 0.5f, {25, 0}},
        {"xMinYMin", 0.5f, {0, 0}},
        {"xMaxYMax meet", 0.5f, {50, 0}},
        {"defer xMaxYMin", 0.5f, {50, 0}},
        {"unknown", 0.5f, {25, 0}},
        {"none", 1.0f, {0, 0}},
        {"xMidYMid slice", 1.0f, {0, 25}},
        {"xMinYMax slice", 1.0f, {0, 50}},
    };
    for (const auto &c : cases) {
        const QString root =
            QStringLiteral("width='100mm' height='50mm' viewBox='0 0 100 100' preserveAspectRatio='%1'")
                .arg(QLatin1String(c.aspect));
        EXPECT_NEAR(unitScale(root), c.scale, 1e-6) << c.aspect;
        EXPECT_EQ(place(root, 0, 0), c.origin) << c.aspect;
    }
    // Without the aspect kept, each axis has its own scale.
    EXPECT_EQ(place(QStringLiteral("width='100mm' height='50mm' viewBox='0 0 100 100' preserveAspectRatio='none'"),
                    0, 100),
              Point2(0, -50));
}

TEST_F(SvgImportTest, PercentagesTakeTheNearestViewport)
{
    // 200 by 100 units of 1 mm; a radius counts against the normalised
    // diagonal, sqrt((200² + 100²) / 2).
    Shape *s = import("<svg width='200mm' height='100mm' viewBox='0 0 200 100'>"
                      "<rect width='50%' height='50%'/><circle r='10%'/><line x1='0' y1='0' x2='100%' y2='0'/>"
                      "<svg width='50' height='50' viewBox='0 0 10 10'><rect width='50%' height='100%'/></svg></svg>");
    ASSERT_NE(s, nullptr);
    auto *g = static_cast<GroupShape *>(s);
    ASSERT_EQ(g->childCount(), 4);
    Shape *rect = g->firstChild();
    EXPECT_NEAR(rect->bounds().width, 100, 1e-3);
    EXPECT_NEAR(rect->bounds().height, 50, 1e-3);
    Shape *circle = GroupShape::nextSibling(rect);
    EXPECT_NEAR(static_cast<EllipseShape *>(circle)->radiusX, 0.1 * std::sqrt(25000.0), 1e-3);
    Shape *line = GroupShape::nextSibling(circle);
    EXPECT_NEAR(line->bounds().width, 200, 1e-3);
    // Inside the nested box of 10 units (5 mm each).
    Shape *inner = GroupShape::nextSibling(line);
    EXPECT_NEAR(inner->bounds().width, 25, 1e-3);
    EXPECT_NEAR(inner->bounds().height, 50, 1e-3);
}

TEST_F(SvgImportTest, ResultCarriesLayersPerColour)
{
    Shape *s = import("<svg><rect width='1' height='1' stroke='#0000ff'/><rect width='1' height='1' stroke='#0000ff'/>"
                      "<rect width='1' height='1' stroke='#ff0000'/></svg>");
    ASSERT_NE(s, nullptr);
    auto *g = static_cast<GroupShape *>(s);
    ASSERT_EQ(g->childCount(), 3);
    Shape *a = g->firstChild();
    Shape *b = GroupShape::nextSibling(a);
    Shape *c = GroupShape::nextSibling(b);
    ASSERT_NE(a->layer, nullptr);
    EXPECT_EQ(a->layer, b->layer);
    EXPECT_NE(a->layer, c->layer);
    EXPECT_EQ(a->aux, 0);
}

// ---- Hostile input -----------------------------------------------------------

TEST_F(SvgImportTest, ZeroViewBoxImportsNothing)
{
    EXPECT_EQ(import("<svg width='10mm' height='10mm' viewBox='0 0 0 10'><path d='M0 0 L1 1'/></svg>"), nullptr);
    // A nested one disables only itself.
    svg = std::make_unique<SVGTranslator>();
    Shape *s = import("<svg><svg width='10mm' height='10mm' viewBox='0 0 10 0'><path d='M0 0 L1 1'/></svg>"
                      "<path d='M0 0 L2 2'/></svg>");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<GroupShape *>(s)->childCount(), 1);
}

TEST_F(SvgImportTest, NumbersThatAreNotFiniteNeverReachAShape)
{
    Shape *s = import("<svg><path d='M0 0 L1e39 0'/><path d='M0 0 L5 inf'/><rect width='1e39' height='1'/>"
                      "<circle r='1' transform='scale(1e30) scale(1e30)'/><ellipse rx='nan' ry='1'/>"
                      "<polygon points='0,0 3e38,0 3e38,3e38' transform='scale(10)'/>"
                      "<path d='M0 0 A 1e38 1e38 0 1 1 5 0'/><line x1='0' y1='0' x2='1' y2='1'/></svg>");
    ASSERT_NE(s, nullptr);
    const Rect2 box = s->bounds();
    EXPECT_TRUE(std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) && std::isfinite(box.height));
    // The line and the path whose "inf" reads as 0 remain.
    for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = GroupShape::nextSibling(c))
        EXPECT_TRUE(shapeNumbersFinite(c));
}

TEST_F(SvgImportTest, DeepNestingStopsWithOneMessage)
{
    QByteArray bytes = "<svg>";
    for (int i = 0; i < 100000; ++i)
        bytes += "<g>";
    bytes += "<rect width='1' height='1'/>";
    for (int i = 0; i < 100000; ++i)
        bytes += "</g>";
    bytes += "</svg>";
    EXPECT_EQ(import(bytes), nullptr);
    EXPECT_EQ(alerts.size(), 1);
}

TEST_F(SvgImportTest, EntitiesAndOutsideFilesAreNotRead)
{
    // A file whose content would show as a shape if it were read.
    const QString file = QDir::temp().filePath(QStringLiteral("vt_svg_entity_%1.xml").arg(QCoreApplication::applicationPid()));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<rect width='7' height='7'/>");
    }
    const QByteArray external = QStringLiteral("<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY ext SYSTEM 'file://%1'>]>"
                                               "<svg><path d='M0 0 L1 1'/>&ext;</svg>")
                                    .arg(file)
                                    .toUtf8();
    // The entity is dropped; the rest reads as if it were not there.
    Shape *s = import(external);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(static_cast<GroupShape *>(s)->childCount(), 1);
    EXPECT_EQ(static_cast<GroupShape *>(s)->firstChild()->type(), ShapeType::Path);
    const QByteArray dtd = QStringLiteral("<?xml version='1.0'?><!DOCTYPE svg SYSTEM 'file://%1'>"
                                          "<svg><path d='M0 0 L1 1'/></svg>")
                               .arg(file)
                               .toUtf8();
    svg = std::make_unique<SVGTranslator>();
    s = import(dtd);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<GroupShape *>(s)->childCount(), 1);
    QFile::remove(file);

    // Billion laughs: the reader's expansion limit ends it as a parse error.
    QByteArray laughs = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a0 'ha'>";
    for (int i = 1; i < 10; ++i)
        laughs += QStringLiteral("<!ENTITY a%1 '&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;'>").arg(i).arg(i - 1).toUtf8();
    laughs += "]><svg><text>&a9;</text></svg>";
    svg = std::make_unique<SVGTranslator>();
    EXPECT_EQ(import(laughs), nullptr);
}

} // namespace

namespace {

TEST_F(SvgImportTest, ShapesTheTranslatorDeletesLeaveTheDocumentsLinks)
{
    ProjectDocument document;
    ProjectDocument *saved = appState().document;
    appState().document = &document;
    auto *partner = new PathShape;
    {
        SVGTranslator t;
        QDomDocument d;
        ASSERT_TRUE(bool(d.setContent(QStringLiteral("<svg><defs><circle id='kept' r='1'/></defs>"
                                                     "<rect id='x' width='1' height='1'/><rect id='x' width='2' height='2'/></svg>"))));
        t.importDefs(d.documentElement(), QColor());
        Shape *kept = t.definitions.value(QStringLiteral("kept")).shape;
        ASSERT_NE(kept, nullptr);
        // As a clip mask copy is linked to its image.
        kept->flags.setState(ShapeFlags::UsedByOther);
        document.linkShapes(kept, partner);
        EXPECT_TRUE(document.linkPairs.contains(kept));
        // A replaced definition goes the same way.
        QDomElement rect = d.documentElement().firstChildElement(QStringLiteral("rect"));
        t.defining = true;
        t.importRect(rect, Matrix2::identity, nullptr, QColor());
        Shape *first = t.definitions.value(QStringLiteral("x")).shape;
        first->flags.setState(ShapeFlags::UsedByOther);
        document.linkShapes(first, partner);
        t.importRect(rect.nextSiblingElement(), Matrix2::identity, nullptr, QColor());
        EXPECT_FALSE(document.linkPairs.contains(first));
    }
    EXPECT_FALSE(document.linkPairs.contains(partner));
    EXPECT_TRUE(document.linkPairs.isEmpty());
    delete partner;
    appState().document = saved;
}

} // namespace

namespace {

// A drawing of that many small rectangles.
QByteArray rectangles(int count)
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>";
    for (int k = 0; k < count; ++k)
        svg += "<rect x='" + QByteArray::number(k % 100) + "' y='" + QByteArray::number(k / 100 % 100)
               + "' width='0.5' height='0.5'/>";
    return svg + "</svg>";
}

} // namespace

// Counted before it is parsed: a drawing that would take more memory than
// the process has left says how much, and nothing is read.
TEST_F(SvgImportTest, ADrawingLargerThanTheMemoryLeftIsRefusedWithItsCost)
{
    if (!memorylimit::inChildUnder(qint64(100) << 20))
        return;
    // 30 000 rectangles and the root: 30 001 elements of 6 000 bytes each,
    // 171.7 MB.
    EXPECT_EQ(import(rectangles(30000)), nullptr);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("File too large|The file holds 30001 elements, which would "
                                                     "take about 172 MB to import; ")))
        << alerts[0].toStdString();
    EXPECT_TRUE(alerts[0].endsWith(QStringLiteral("MB are free.\nNothing was imported."))) << alerts[0].toStdString();
}

// Past a second the import shows how far it is, through the parse and the
// conversion; a cancel in either imports nothing and says nothing.
TEST_F(SvgImportTest, AnImportShowsProgressAndACancelImportsNothing)
{
    const QByteArray bytes = rectangles(3000);
    {
        FakeProgressDialogs dialogs;
        Shape *all = import(bytes);
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(static_cast<GroupShape *>(all)->totalChildCount(), 3000);
        ASSERT_EQ(dialogs.dialogs.size(), 1u);
        const FakeDialogRecord &d = dialogs.dialogs.front();
        EXPECT_TRUE(d.cancelButton);
        EXPECT_EQ(d.minimumDurationMs, 1000);
        ASSERT_GT(d.values.size(), 2u);
        EXPECT_TRUE(std::is_sorted(d.values.begin(), d.values.end()));
        EXPECT_GT(d.values.back(), d.maximum / 2) << "the conversion moves it on";
        EXPECT_LE(d.values.back(), d.maximum);
    }
    for (const int cancelAt : {1, 600}) {
        SCOPED_TRACE(cancelAt);
        svg = std::make_unique<SVGTranslator>();
        alerts.clear();
        FakeProgressDialogs dialogs(cancelAt);
        EXPECT_EQ(import(bytes), nullptr);
        EXPECT_TRUE(alerts.isEmpty());
    }
    // A quiet import (barcodes, nesting) opens no dialog.
    svg = std::make_unique<SVGTranslator>();
    svg->quiet = true;
    FakeProgressDialogs dialogs;
    EXPECT_NE(import(bytes), nullptr);
    EXPECT_TRUE(dialogs.dialogs.empty());
}
