// Copies made by "use": placement by offsets, size and transform, the
// definition's layer kept, references that find nothing, and the fan-out of
// copies of copies held to the import's limits.

#include "io/translatoralert.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/rectshape.h"
#include "tests/io/svg/svgtestsupport.h"

#include <QElapsedTimer>

namespace {

class SvgUseTest : public SvgAlertTest
{
protected:
    QList<Shape *> children(Shape *s) const
    {
        QList<Shape *> out;
        for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = GroupShape::nextSibling(c))
            out.append(c);
        return out;
    }
    static Point2 centre(Shape *s)
    {
        const Rect2 b = s->bounds();
        return Point2(b.x + b.width / 2, b.y + b.height / 2);
    }
};

const char *kHead = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' ";

TEST_F(SvgUseTest, CopiesAreOffsetInUserUnitsAndKeepTheirLayer)
{
    for (const bool mirror : {false, true}) {
        prefs.mirrorX = mirror;
        svg = std::make_unique<SVGTranslator>();
        // Two millimetres a unit: the offsets are user units and take the
        // document's scale and mirroring, as every viewer shows them.
        Shape *s = import(QByteArray(kHead) + "width='100mm' height='100mm' viewBox='0 0 50 50'>"
                                              "<defs><circle id='c' cx='5' cy='5' r='2' stroke='#ff0000'/></defs>"
                                              "<use xlink:href='#c' x='0'/><use xlink:href='#c' x='20' stroke='#0000ff'/>"
                                              "<rect width='1' height='1' stroke='#0000ff'/></svg>");
        ASSERT_NE(s, nullptr);
        const QList<Shape *> c = children(s);
        ASSERT_EQ(c.size(), 3);
        ASSERT_EQ(c[0]->type(), ShapeType::Ellipse);
        // The circle keeps its own centre inside the copy.
        const float sign = mirror ? -1.0f : 1.0f;
        EXPECT_EQ(centre(c[0]), Point2(sign * 10, -10));
        EXPECT_EQ(centre(c[1]), Point2(sign * 50, -10));
        EXPECT_EQ(static_cast<EllipseShape *>(c[1])->radiusX, 2.0f);
        // The copy's own stroke does not move it off the circle's layer.
        EXPECT_EQ(c[0]->layer, c[1]->layer);
        EXPECT_NE(c[1]->layer, c[2]->layer);
        EXPECT_EQ(c[1]->aux, 0);
    }
}

TEST_F(SvgUseTest, WidthAndHeightScaleTheCopy)
{
    const struct { const char *size; float width, height; } cases[] = {
        {"width='100' height='30'", 100, 30},
        {"width='50%' height='50%'", 25, 5},
        {"width='100'", 50, 10},
        {"", 50, 10},
    };
    for (const auto &c : cases) {
        svg = std::make_unique<SVGTranslator>();
        Shape *s = import(QByteArray(kHead) + "><defs><rect id='r' x='3' y='4' width='50' height='10'/>"
                                              "<path id='v' d='M0 0 L0 10'/></defs><use xlink:href='#r' "
                                              + c.size + "/><use xlink:href='#v' width='5' height='20'/></svg>");
        ASSERT_NE(s, nullptr) << c.size;
        const QList<Shape *> k = children(s);
        ASSERT_EQ(k.size(), 2);
        const Rect2 box = k[0]->bounds();
        EXPECT_NEAR(box.width, c.width, 1e-3) << c.size;
        EXPECT_NEAR(box.height, c.height, 1e-3) << c.size;
        // A definition with no width keeps that axis: no infinite scale.
        const Rect2 line = k[1]->bounds();
        EXPECT_EQ(line.width, 0.0f);
        EXPECT_NEAR(line.height, 20, 1e-3);
    }
}

TEST_F(SvgUseTest, ReferencesThatFindNothing)
{
    Shape *s = import(QByteArray(kHead) + "><defs><rect id='r' width='1' height='1'/><rect id='ab' width='2' height='2'/></defs>"
                                          "<use href='#r'/><use xlink:href='#nothing'/><use xlink:href=''/>"
                                          "<use xlink:href='#'/><use xlink:href='xab'/></svg>");
    ASSERT_NE(s, nullptr);
    // Only the bare name: its first letter is taken for the '#'.
    const QList<Shape *> c = children(s);
    ASSERT_EQ(c.size(), 1);
    EXPECT_NEAR(c[0]->bounds().width, 2, 1e-4);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(SvgUseTest, GroupsOfTheDrawingAndSymbolsAreCopied)
{
    // A named group of the drawing stands where it is and is copied once
    // more by the use, 30 units (60 mm) to the right; its shapes stay on
    // their layers.
    Shape *s = import(QByteArray(kHead) + "width='20mm' height='20mm' viewBox='0 0 10 10'>"
                                          "<g id='g' transform='translate(1 0)'><rect width='1' height='1' stroke='red'/>"
                                          "<circle cx='3' cy='3' r='1' stroke='lime'/></g>"
                                          "<use xlink:href='#g' x='30'/>"
                                          "<symbol id='s'><rect width='2' height='2' stroke='blue'/>"
                                          "<rect x='4' width='2' height='2'/></symbol>"
                                          "<use xlink:href='#s' transform='translate(0 5)'/></svg>");
    ASSERT_NE(s, nullptr);
    const QList<Shape *> c = children(s);
    ASSERT_EQ(c.size(), 3);
    const QList<Shape *> original = children(c[0]);
    const QList<Shape *> copy = children(c[1]);
    ASSERT_EQ(copy.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(centre(copy[i]).x, centre(original[i]).x + 60, 1e-4);
        EXPECT_NEAR(centre(copy[i]).y, centre(original[i]).y, 1e-4);
        EXPECT_EQ(copy[i]->layer, original[i]->layer);
    }
    EXPECT_NE(copy[0]->layer, copy[1]->layer);
    const Rect2 symbol = c[2]->bounds();
    EXPECT_NEAR(symbol.x, 0, 1e-4);
    EXPECT_NEAR(symbol.y, -14, 1e-4);
    EXPECT_NEAR(symbol.width, 12, 1e-4);
}

TEST_F(SvgUseTest, SymbolBoxesFitTheViewportTheUseGives)
{
    // One user unit is one pixel (25.4/96 mm); the viewport is 96 by 96.
    const float k = 25.4f / 96.0f;
    const char *symbols = "<defs><symbol id='full' viewBox='0 0 24 24'><rect width='24' height='24' stroke='red'/></symbol>"
                          "<symbol id='part' viewBox='0 0 24 24'><path d='M4 4 L20 4 L20 12' stroke='red'/></symbol>"
                          "<symbol id='wide' viewBox='0 0 24 12' preserveAspectRatio='xMinYMax meet'>"
                          "<rect width='24' height='12' stroke='red'/></symbol>"
                          "<symbol id='sized' viewBox='0 0 24 24' width='12' height='12'>"
                          "<rect width='24' height='24' stroke='red'/></symbol></defs>";
    // The copy's box in pixels, its top measured downwards as in the file.
    const struct {
        const char *use;
        float x, top, width, height;
    } cases[] = {
        // A width alone: the height is the whole viewport's, the box is
        // fitted (meet) and centred in it.
        {"xlink:href='#full' width='48'", 0, 24, 48, 48},
        {"xlink:href='#full' x='10' y='5' width='48' height='48'", 10, 5, 48, 48},
        // The drawing inside the box keeps its place in the box.
        {"xlink:href='#part' width='48' height='48'", 8, 8, 32, 16},
        {"xlink:href='#full'", 0, 0, 96, 96},
        {"xlink:href='#wide' width='48' height='48'", 0, 24, 48, 24},
        {"xlink:href='#sized'", 0, 0, 12, 12},
        {"xlink:href='#sized' width='24' height='24'", 0, 0, 24, 24},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.use);
        svg = std::make_unique<SVGTranslator>();
        Shape *s = import(QByteArray(kHead) + "width='96' height='96'>" + symbols + "<use " + c.use + "/></svg>");
        ASSERT_NE(s, nullptr);
        const Rect2 b = s->bounds();
        EXPECT_NEAR(b.x, c.x * k, 1e-4);
        EXPECT_NEAR(-(b.y + b.height), c.top * k, 1e-4);
        EXPECT_NEAR(b.width, c.width * k, 1e-4);
        EXPECT_NEAR(b.height, c.height * k, 1e-4);
    }
    // A viewport of no width shows nothing.
    svg = std::make_unique<SVGTranslator>();
    EXPECT_EQ(import(QByteArray(kHead) + "width='96' height='96'>" + symbols
                     + "<use xlink:href='#full' width='0' height='48'/></svg>"),
              nullptr);
}

TEST_F(SvgUseTest, ShapesOfTheDrawingAreDrawnAgain)
{
    // Drawing programs copy a single shape by naming it: it is read once
    // more in the use's place, on the same layer. A use never draws itself
    // or an element not yet read, and chains of such uses stay short.
    QByteArray bytes = QByteArray(kHead) + "width='20mm' height='20mm' viewBox='0 0 10 10'>"
                                           "<use xlink:href='#later'/>"
                                           "<circle id='dot' cx='2' cy='2' r='1' stroke='#0000ff'/>"
                                           "<rect id='box' width='1' height='1' stroke='#ff0000'/>"
                                           "<use id='copy' xlink:href='#dot' transform='translate(3 0)'/>"
                                           "<use id='again' xlink:href='#copy' x='1'/>"
                                           "<g id='self'><use xlink:href='#self'/><rect width='2' height='2'/></g>"
                                           "<use id='u0' xlink:href='#u0'/>"
                                           "<defs><g><rect id='hidden' width='3' height='3'/></g></defs>"
                                           "<g><defs><rect id='inner' width='3' height='3'/></defs></g>"
                                           "<use xlink:href='#hidden'/><use xlink:href='#inner'/>"
                                           "<rect id='later' width='4' height='4'/>";
    for (int i = 1; i < 100; ++i)
        bytes += "<use id='u" + QByteArray::number(i) + "' xlink:href='#u" + QByteArray::number(i - 1) + "'/>";
    bytes += "<use id='c0' xlink:href='#dot'/>";
    for (int i = 1; i < 100; ++i)
        bytes += "<use id='c" + QByteArray::number(i) + "' xlink:href='#c" + QByteArray::number(i - 1) + "'/>";
    bytes += "</svg>";
    Shape *s = import(bytes);
    ASSERT_NE(s, nullptr);
    const QList<Shape *> c = children(s);
    // dot, box, copy, again, self, later, then c0 and the copies of copies up
    // to the chain's length (32 uses deep).
    ASSERT_EQ(c.size(), 6 + 32);
    EXPECT_EQ(c[0]->type(), ShapeType::Ellipse);
    EXPECT_EQ(c[2]->type(), ShapeType::Ellipse);
    EXPECT_EQ(centre(c[2]), Point2(10, -4));
    EXPECT_EQ(centre(c[3]), Point2(12, -4));
    EXPECT_EQ(c[2]->layer, c[0]->layer);
    EXPECT_NE(c[2]->layer, c[1]->layer);
    EXPECT_EQ(c[4]->type(), ShapeType::Rect); // the group's own rectangle only
    EXPECT_NEAR(c[5]->bounds().width, 8, 1e-4);
}

TEST_F(SvgUseTest, ReplacedDefinitionsTakeTheirNamedGroupsAlong)
{
    // The second "a" replaces the first, and with it the group "b" inside.
    Shape *s = import(QByteArray(kHead) + "><defs><g id='a'><g id='b'><rect width='1' height='1'/><rect width='2' height='2'/></g>"
                                          "<rect width='3' height='3'/></g><g id='a'><rect width='4' height='4'/></g></defs>"
                                          "<rect width='5' height='5'/><use xlink:href='#b'/><use xlink:href='#a'/></svg>");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(svg->definitions.contains(QStringLiteral("b")));
    const QList<Shape *> c = children(s);
    ASSERT_EQ(c.size(), 2);
    EXPECT_NEAR(c[1]->bounds().width, 4, 1e-4);
}

TEST_F(SvgUseTest, CopiesOfCopiesStopAtTheLimit)
{
    // Ten copies of the previous group per level over nine levels would be
    // 10^9 shapes from a few hundred bytes.
    QByteArray bytes = QByteArray(kHead) + "><defs><g id='l0'><rect width='1' height='1'/><rect width='2' height='1'/></g>";
    for (int level = 1; level <= 9; ++level) {
        bytes += "<g id='l" + QByteArray::number(level) + "'>";
        for (int i = 0; i < 10; ++i)
            bytes += "<use xlink:href='#l" + QByteArray::number(level - 1) + "'/>";
        bytes += "</g>";
    }
    bytes += "</defs><use xlink:href='#l9'/></svg>";
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(import(bytes), nullptr);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().contains(QString::number(ImportLimits::MaxShapes))) << alerts.first().toStdString();

    // A chain of copies each one group deeper stops at the group depth.
    alerts.clear();
    bytes = QByteArray(kHead) + "><defs><g id='d0'><rect width='1' height='1'/><rect width='1' height='1'/></g>";
    for (int level = 1; level <= ImportLimits::MaxGroupDepth + 10; ++level)
        bytes += "<g id='d" + QByteArray::number(level) + "'><use xlink:href='#d" + QByteArray::number(level - 1)
                 + "'/><rect width='1' height='1'/></g>";
    bytes += "</defs><use xlink:href='#d" + QByteArray::number(ImportLimits::MaxGroupDepth + 10) + "'/></svg>";
    svg = std::make_unique<SVGTranslator>();
    EXPECT_EQ(import(bytes), nullptr);
    EXPECT_EQ(alerts.size(), 1);
}

} // namespace
