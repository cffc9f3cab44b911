// DXF blocks and inserts: the insert transform, nesting resolved after the
// BLOCKS section, circular and missing references, replaced and malformed
// definitions, and the fan-out limit.

#include "tests/io/dxf/dxftestsupport.h"

#include "io/importcolormap.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using P = std::pair<int, QByteArray>;

DxfPairs block(const QByteArray &name, double bx, double by, const DxfPairs &content)
{
    return DxfPairs{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, QByteArray::number(bx)},
                    {20, QByteArray::number(by)}, {3, name}}
           + content + DxfPairs{{0, "ENDBLK"}, {8, "0"}};
}

DxfPairs insert(const QByteArray &name, double x, double y, double sx = 1, double sy = 1,
                double angle = 0)
{
    return {{0, "INSERT"}, {8, "0"}, {2, name}, {10, QByteArray::number(x)},
            {20, QByteArray::number(y)}, {41, QByteArray::number(sx)},
            {42, QByteArray::number(sy)}, {50, QByteArray::number(angle)}};
}

DxfPairs circle(double x, double y, double r, int colour = 7)
{
    return {{0, "CIRCLE"}, {8, "0"}, {62, QByteArray::number(colour)}, {10, QByteArray::number(x)},
            {20, QByteArray::number(y)}, {40, QByteArray::number(r)}};
}

class DxfBlocksTest : public DxfTest
{
protected:
    // World centres and radii of every ellipse in the result.
    QList<std::pair<Point2, float>> circles()
    {
        QList<std::pair<Point2, float>> out;
        QList<Shape *> pending{result.get()};
        while (!pending.isEmpty()) {
            Shape *s = pending.takeLast();
            if (s->type() == ShapeType::Group) {
                for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c;
                     c = GroupShape::nextSibling(c))
                    pending.append(c);
            } else if (s->type() == ShapeType::Ellipse) {
                const Rect2 b = s->bounds();
                out.append({Point2(b.x + b.width / 2, b.y + b.height / 2), b.width / 2});
            }
        }
        return out;
    }
};

TEST_F(DxfBlocksTest, InsertTransform)
{
    // Centre (15, 10) with base (10, 10), at (100, 50), scale 2, angle 90:
    // it lands where (100, 60) of the file does.
    import(dxfDrawing(insert("A", 100, 50, 2, 2, 90), {}, {}, block("A", 10, 10, circle(15, 10, 1))));
    ASSERT_NE(result, nullptr);
    const auto c = circles();
    ASSERT_EQ(c.size(), 1);
    EXPECT_NEAR(c[0].first.x, 100, 1e-4);
    EXPECT_NEAR(c[0].first.y, 60, 1e-4);
    EXPECT_NEAR(c[0].second, 2, 1e-4);
    // An array insert places one copy; an empty name or an unknown block none.
    DxfPairs array = insert("A", 0, 0);
    array << P{70, "3"} << P{71, "2"};
    import(dxfDrawing(array + insert("", 0, 0) + insert("B", 0, 0), {}, {},
                      block("A", 0, 0, circle(0, 0, 1))));
    EXPECT_EQ(circles().size(), 1);
}

TEST_F(DxfBlocksTest, NestedBlocksResolveInPlace)
{
    // OUTER inserts INNER, which is defined after it.
    const DxfPairs blocks = block("OUTER", 0, 0, circle(0, 0, 1) + insert("INNER", 10, 0) + circle(20, 0, 1))
                            + block("INNER", 0, 0, circle(0, 0, 3));
    import(dxfDrawing(insert("OUTER", 0, 0), {}, {}, blocks));
    ASSERT_NE(result, nullptr);
    auto *copy = static_cast<GroupShape *>(child(0));
    ASSERT_EQ(copy->type(), ShapeType::Group);
    ASSERT_EQ(copy->childCount(), 3);
    Shape *middle = GroupShape::nextSibling(copy->firstChild());
    EXPECT_EQ(middle->type(), ShapeType::Group);
    EXPECT_NEAR(middle->bounds().width, 6, 1e-4);
    EXPECT_NEAR(middle->bounds().x, 7, 1e-4);
}

TEST_F(DxfBlocksTest, CircularAndMissingReferencesAreDropped)
{
    DebugCapture debug;
    const DxfPairs blocks = block("A", 0, 0, circle(0, 0, 1) + insert("B", 5, 0))
                            + block("B", 0, 0, circle(0, 0, 2) + insert("A", 5, 0))
                            + block("C", 0, 0, circle(0, 0, 3) + insert("NOWHERE", 0, 0));
    import(dxfDrawing(insert("A", 0, 0) + insert("C", 50, 0), {}, {}, blocks));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(debug.lines().contains(
        "Not all block insert references could be fixed - possible circular?"));
    EXPECT_EQ(debug.lines().filter(QRegularExpression("^=> ")).size(), 3);
    // A keeps its own circle, C its own: the missing parts are gone.
    EXPECT_EQ(circles().size(), 2);

    // A block that inserts itself.
    import(dxfDrawing(insert("S", 0, 0), {}, {}, block("S", 0, 0, circle(0, 0, 1) + insert("S", 1, 0))));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(circles().size(), 1);
}

TEST_F(DxfBlocksTest, InsertsKeepTheDefinitionsColours)
{
    DxfPairs red = insert("A", 0, 0);
    red << P{62, "1"};
    import(dxfDrawing(red + circle(0, 0, 1, 5), {}, {},
                      block("A", 0, 0, circle(0, 0, 1, 3)) + block("N", 0, 0, circle(0, 0, 1, 1))));
    ASSERT_NE(result, nullptr);
    // The never-inserted red block comes first after A's green; blue last.
    ASSERT_EQ(dxf->colorMap.groups.size(), 3);
    const auto rgb = [this](int i) {
        const ImportColorGroup &g = dxf->colorMap.groups.at(i);
        return QColor(g.red, g.green, g.blue);
    };
    EXPECT_EQ(rgb(0), QColor(0, 255, 0));
    EXPECT_EQ(rgb(1), QColor(255, 0, 0));
    EXPECT_EQ(rgb(2), QColor(0, 0, 255));
    EXPECT_NE(static_cast<GroupShape *>(child(0))->firstChild()->layer, child(1)->layer);
}

TEST_F(DxfBlocksTest, ReplacedAndMalformedDefinitions)
{
    // The second definition of A wins; inserts of A inside D wait for it.
    const DxfPairs twice = block("D", 0, 0, insert("A", 0, 0) + circle(9, 9, 9))
                           + block("A", 0, 0, circle(0, 0, 1) + insert("Q", 0, 0))
                           + block("A", 0, 0, circle(0, 0, 2)) + block("Q", 0, 0, circle(0, 0, 4));
    import(dxfDrawing(insert("A", 0, 0) + insert("D", 100, 0), {}, {}, twice));
    ASSERT_NE(result, nullptr);
    auto c = circles();
    ASSERT_EQ(c.size(), 3);
    QList<float> radii;
    for (const auto &e : c)
        radii.append(e.second);
    std::sort(radii.begin(), radii.end());
    EXPECT_EQ(radii, (QList<float>{2, 2, 9}));

    // A definition that inserts its own name, replaced in turn: its waiting
    // insert goes with it, the new definition's stay.
    const DxfPairs selfReplaced = block("B", 0, 0, circle(0, 0, 1) + insert("A", 0, 0))
                                  + block("A", 0, 0, insert("A", 1, 0))
                                  + block("A", 0, 0, circle(0, 0, 5));
    import(dxfDrawing(insert("B", 0, 0), {}, {}, selfReplaced));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(circles().size(), 2);

    // Records outside BLOCK ... ENDBLK, a BLOCK inside an open one, an empty
    // block and an unnamed one.
    const DxfPairs broken = circle(0, 0, 50) + insert("X", 0, 0) + DxfPairs{{0, "ENDBLK"}}
                            + DxfPairs{{0, "BLOCK"}, {2, "OPEN"}} + circle(0, 0, 1)
                            + block("NEXT", 0, 0, circle(0, 0, 2)) + block("EMPTY", 0, 0, {})
                            + block("", 0, 0, circle(0, 0, 7));
    import(dxfDrawing(insert("OPEN", 0, 0) + insert("NEXT", 0, 0) + insert("EMPTY", 0, 0), {}, {},
                      broken));
    ASSERT_NE(result, nullptr);
    c = circles();
    ASSERT_EQ(c.size(), 2);
    EXPECT_FLOAT_EQ(c[0].second + c[1].second, 3);
    EXPECT_EQ(dxf->blocks.size(), 2);
}

TEST_F(DxfBlocksTest, FanOutAndNestingStayWithinTheLimits)
{
    // Ten inserts per level over eight levels would be 10^8 copies.
    DxfPairs blocks = block("L0", 0, 0, circle(0, 0, 1));
    for (int level = 1; level <= 8; ++level) {
        DxfPairs content;
        for (int i = 0; i < 10; ++i)
            content += insert("L" + QByteArray::number(level - 1), i * 3, 0);
        blocks += block("L" + QByteArray::number(level), 0, 0, content);
    }
    EXPECT_EQ(import(dxfDrawing(insert("L8", 0, 0), {}, {}, blocks)), nullptr);
    EXPECT_EQ(dxf->budget.limit(), ImportLimit::Shapes);

    // A chain of 600 blocks nests deeper than the tree may.
    DxfPairs chain = block("C0", 0, 0, circle(0, 0, 1));
    for (int i = 1; i < 600; ++i)
        chain += block("C" + QByteArray::number(i), 0, 0, insert("C" + QByteArray::number(i - 1), 0, 0));
    EXPECT_EQ(import(dxfDrawing(insert("C599", 0, 0), {}, {}, chain)), nullptr);
    EXPECT_EQ(dxf->budget.limit(), ImportLimit::GroupDepth);
}

} // namespace
