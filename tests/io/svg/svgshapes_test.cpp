// Basic shapes and groups: circles, ellipses, rectangles and lines with
// their skipping rules, element transforms over the parent's, and groups
// that unwrap, keep ids or stay definitions.

#include "model/shapes/ellipseshape.h"
#include "model/shapes/rectshape.h"
#include "tests/io/svg/svgtestsupport.h"

namespace {

// Feeds small documents through read() and checks what lands under the receiving group: the kind
// of shape, its size, its matrix and its place in the tree. The tests reach the results through
// child(), in document order, so an element that the import skips shifts the index of those after
// it. Tests that read several documents put a fresh group in place before each one, because they
// count children. The two group tests also look at the translator's definitions, and the last one
// runs the defs pass by hand after the normal reading.
class SvgShapesTest : public SvgReadTest
{
protected:
    Shape *child(int index) const
    {
        Shape *s = group->firstChild();
        for (int i = 0; s && i < index; ++i)
            s = GroupShape::nextSibling(s);
        return s;
    }
};

TEST_F(SvgShapesTest, CirclesAndEllipses)
{
    // Five of the eight elements are skipped: a zero or missing radius, NaN as radius or centre,
    // and an ellipse with one zero radius. The indices below therefore stand for the 5mm circle,
    // the 5mm ellipse and the scaled ellipse.
    read(QStringLiteral("<svg><circle r='0'/><circle cx='1'/><circle r='NaN'/><circle r='2' cx='NaN'/>"
                        "<circle r='5mm' cx='1' cy='2'/>"
                        "<ellipse rx='5mm' ry='3'/><ellipse rx='5' ry='0'/>"
                        "<ellipse rx='5' ry='3' cx='10' cy='20' transform='scale(2)'/></svg>"));
    ASSERT_EQ(group->childCount(), 3);
    // 5 mm in user units of one pixel: 5 * 96 / 25.4.
    const float fiveMm = 5 * 96 / 25.4f;
    auto *circle = static_cast<EllipseShape *>(child(0));
    ASSERT_EQ(circle->type(), ShapeType::Ellipse);
    EXPECT_NEAR(circle->radiusX, fiveMm, 1e-4);
    EXPECT_NEAR(circle->radiusY, fiveMm, 1e-4);
    // The centre (1, 2) lives only in the translation part of the matrix.
    EXPECT_EQ(circle->transform, Matrix2(1, 0, 0, 1, 1, 2));
    EXPECT_NEAR(static_cast<EllipseShape *>(child(1))->radiusX, fiveMm, 1e-4);
    EXPECT_EQ(static_cast<EllipseShape *>(child(1))->radiusY, 3.0f);
    auto *ellipse = static_cast<EllipseShape *>(child(2));
    // The radii stay at 5 and 3 although the element is scaled by 2. The matrix carries the scale
    // and also takes the centre (10, 20) to (20, 40).
    EXPECT_EQ(ellipse->radiusX, 5.0f);
    EXPECT_EQ(ellipse->radiusY, 3.0f);
    // Its own translation first, then the element's scale.
    EXPECT_EQ(ellipse->transform, Matrix2(2, 0, 0, 2, 20, 40));
}

// Relative sizes build on the font size in force at the element. 12pt is 16 pixels and 150% of
// that is 24, so 1em gives 24. A font-size of 2em is 32 pixels, so 3em gives 96.
TEST_F(SvgShapesTest, LengthsConvertTheirUnits)
{
    // User units of one pixel, 96 an inch; em is the font size (16 unless
    // set), ex half of it.
    const struct { const char *element; float width, height; } cases[] = {
        {"<rect width='1in' height='2.54cm'/>", 96, 96},
        {"<rect width='25.4mm' height='72pt'/>", 96, 96},
        {"<rect width='6pc' height='10px'/>", 96, 10},
        {"<rect width='2em' height='1ex'/>", 32, 8},
        {"<g font-size='10'><rect width='2em' height='1ex'/></g>", 20, 5},
        {"<g style='font-size:12pt'><rect width='1em' height='2' style='font-size:150%'/></g>", 24, 2},
        {"<rect width='3em' height='1' style='font-size:2em'/>", 96, 1},
        {"<rect width='1em' height='1' font-size='medium'/>", 16, 1},
        {"<ellipse rx='0.5in' ry='1em'/>", 96, 32},
        {"<circle r='0.25in'/>", 48, 48},
        {"<line x1='1in' y1='0' x2='2in' y2='1pt'/>", 96, 4.0f / 3},
    };
    for (const auto &c : cases) {
        group = std::make_unique<GroupShape>();
        read(QStringLiteral("<svg>%1</svg>").arg(QLatin1String(c.element)));
        ASSERT_EQ(group->childCount(), 1) << c.element;
        // Descends to the drawn shape, so a case holds whether or not the g around it is kept as a
        // group.
        Shape *s = child(0);
        while (s->type() == ShapeType::Group)
            s = static_cast<GroupShape *>(s)->firstChild();
        // Only the extent is compared, not the position. For circles and ellipses it is twice the
        // radius: 0.5in is 48 pixels and gives a width of 96.
        const Rect2 b = s->bounds();
        EXPECT_NEAR(b.width, c.width, 1e-3) << c.element;
        EXPECT_NEAR(b.height, c.height, 1e-3) << c.element;
    }
}

TEST_F(SvgShapesTest, RectanglesAndCornerRadii)
{
    // One zero side still makes a rectangle, two do not. With both radii given the corner is their
    // mean, (4 + 2) / 2 = 3; with one it is that one. A negative radius is left out, so -1 and 2
    // give 2, and -1 alone gives 0.
    const struct { const char *attributes; bool made; float corner; } cases[] = {
        {"width='10' height='0'", true, 0},
        {"width='0' height='0'", false, 0},
        {"x='1'", false, 0},
        {"width='NaN' height='4'", false, 0},
        {"width='10' height='5' rx='4' ry='2'", true, 3},
        {"width='10' height='5' rx='4'", true, 4},
        {"width='10' height='5' ry='-1'", true, 0},
        {"width='10' height='5' rx='-1' ry='2'", true, 2},
    };
    for (const auto &c : cases) {
        group = std::make_unique<GroupShape>();
        read(QStringLiteral("<svg><rect %1/></svg>").arg(QString::fromLatin1(c.attributes)));
        ASSERT_EQ(group->childCount(), c.made ? 1 : 0) << c.attributes;
        if (c.made) {
            EXPECT_EQ(static_cast<RectShape *>(child(0))->cornerRadius, c.corner) << c.attributes;
        }
    }
    group = std::make_unique<GroupShape>();
    read(QStringLiteral("<svg><rect x='2' y='4' width='10' height='6'/></svg>"));
    auto *rect = static_cast<RectShape *>(child(0));
    // A rectangle is kept as half sizes around its centre, which the matrix places at 2 + 10 / 2 =
    // 7 and 4 + 6 / 2 = 7.
    EXPECT_EQ(rect->halfWidth, 5.0f);
    EXPECT_EQ(rect->halfHeight, 3.0f);
    EXPECT_EQ(rect->transform, Matrix2(1, 0, 0, 1, 7, 7));
}

TEST_F(SvgShapesTest, LinesMapThroughTheirOwnTransformThenTheGroups)
{
    // The first line has no x1 and is not imported, which leaves two children.
    read(QStringLiteral("<svg><line y1='0' x2='1' y2='1'/>"
                        "<g transform='scale(2)'><line transform='translate(5,0)' x1='0' y1='0' x2='1' y2='1'/></g>"
                        "<line transform='translate() scale(2)' x1='1' y1='1' x2='2' y2='2'/></svg>"));
    ASSERT_EQ(group->childCount(), 2);
    const PathShape *a = child(0)->toPath();
    // The end (1, 1) goes through the line's own translation to (6, 1), then through the group's
    // scale to (12, 2). In the other order it would be (7, 2).
    EXPECT_EQ(points(a), (QList<Point2>{{10, 0}, {12, 2}}));
    // Unlike an ellipse or a rectangle, a line has its matrices worked into the vertices, so
    // nothing may be left in its transform.
    EXPECT_TRUE(a->transform.isIdentity());
    ASSERT_EQ(a->prims.size(), 1);
    EXPECT_EQ(a->prims[0], Prim(Prim::Line, 0, 1));
    EXPECT_EQ(a->verts[0].c0x, 1.0f);
    EXPECT_EQ(a->verts[0].c1y, 0.0f);
    // A keyword without numbers is passed over.
    EXPECT_EQ(points(child(1)->toPath()), (QList<Point2>{{2, 2}, {4, 4}}));
}

TEST_F(SvgShapesTest, GroupsUnwrapSingleChildrenAndKeepIds)
{
    read(QStringLiteral("<svg><g><g><circle r='1'/></g></g>"
                        "<g id='pair'><rect width='1' height='1'/><rect x='3' width='1' height='1'/></g>"
                        "<switch><rect width='1' height='1'/><circle r='1'/></switch>"
                        "<clipPath><rect width='2' height='2'/></clipPath><g/></svg>"));
    ASSERT_EQ(group->childCount(), 4);
    EXPECT_EQ(child(0)->type(), ShapeType::Ellipse);
    // Both enclosing groups are gone, so the parent link has to name the receiving group and not
    // one of them.
    EXPECT_EQ(child(0)->parent, group.get());
    ASSERT_EQ(child(1)->type(), ShapeType::Group);
    EXPECT_EQ(static_cast<GroupShape *>(child(1))->childCount(), 2);
    const SvgDefinition &pair = svg->definitions.value(QStringLiteral("pair"));
    EXPECT_EQ(pair.shape, child(1));
    // The definition points at the very shape that stands in the tree. The tree holds it, so the
    // definition must not own it as well.
    EXPECT_FALSE(pair.owned);
    EXPECT_FALSE(pair.hasColour);
    // Both alternatives of a switch are imported, as if it were a plain group.
    EXPECT_EQ(static_cast<GroupShape *>(child(2))->childCount(), 2);
    EXPECT_EQ(child(3)->type(), ShapeType::Rect);
}

TEST_F(SvgShapesTest, GroupsInsideDefsAreOwnedDefinitions)
{
    read(QStringLiteral("<svg><defs><g id='d' transform='translate(1,0)'><rect width='1' height='1'/>"
                        "<rect x='3' width='1' height='1'/></g><g id='d'><circle r='1'/><circle r='2'/></g>"
                        "<clipPath id='c'><rect width='2' height='2'/></clipPath></defs></svg>"));
    EXPECT_EQ(group->childCount(), 0);
    ASSERT_EQ(svg->definitions.size(), 0); // a defs child is read only by the defs pass

    // Invalid colour: the definitions inherit none from outside.
    svg->importDefs(doc.documentElement(), QColor());
    ASSERT_EQ(svg->definitions.size(), 2);
    // The second "d" replaced the first (which was deleted with it).
    const SvgDefinition &d = svg->definitions.value(QStringLiteral("d"));
    EXPECT_TRUE(d.owned);
    ASSERT_EQ(d.shape->type(), ShapeType::Group);
    // An ellipse as first child shows that this is the second "d", since the first one held
    // rectangles.
    EXPECT_EQ(static_cast<GroupShape *>(d.shape)->firstChild()->type(), ShapeType::Ellipse);
    EXPECT_EQ(svg->definitions.value(QStringLiteral("c")).shape->type(), ShapeType::Rect);
    // The receiving group, the second d with its two circles, and the rect.
    EXPECT_EQ(Shape::liveShapeCount, 5);
}

} // namespace
