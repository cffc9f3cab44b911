/*
 * Checks the indexed property interface that shapes offer: names, types, limits and typed getters
 * and setters. Indices 0 to 2 are common to the listed shapes, and those from 3 on depend on the
 * shape type. The tests set a value by index, then look at the stored field, the value read back
 * and the outline or stale marks that depend on it. Displayed values can differ from stored ones,
 * such as full width against half width or percent against a fraction.
 */
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/modelshape.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/starshape.h"
#include "shapetestsupport.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

class ShapePropertiesTest : public ShapeTest
{
};

// Skips an index whose propertyNames call fails, so the list can be shorter than propertyCount().
QStringList namesOf(const Shape &s)
{
    QStringList names;
    for (int i = 0; i < s.propertyCount(); ++i) {
        PropertyInfo info;
        if (s.propertyNames(i, info))
            names << info.name;
    }
    return names;
}

// Sizes are stored as halves, so 10 and 5 give a 20 by 10 rectangle.
std::unique_ptr<RectShape> rect20x10()
{
    auto r = std::make_unique<RectShape>();
    r->halfWidth = 10;
    r->halfHeight = 5;
    return r;
}

} // namespace

TEST_F(ShapePropertiesTest, RectangleListsItsPropertiesInOrder)
{
    auto r = rect20x10();
    EXPECT_EQ(namesOf(*r), (QStringList{"Cut Order Priority", "Power Scale", "Locked", "Width",
                                        "Height", "Corner Radius"}));
    float v = 0;
    ASSERT_TRUE(r->getFloatProperty(3, v));
    EXPECT_FLOAT_EQ(v, 20.0f);
    ASSERT_TRUE(r->getFloatProperty(4, v));
    EXPECT_FLOAT_EQ(v, 10.0f);

    PropertyInfo info;
    ASSERT_TRUE(r->propertyNames(5, info));
    EXPECT_EQ(info.index, 5);
    EXPECT_EQ(info.type, PropertyLength);
    // The radius is open in both directions because a negative value is allowed, while the width
    // starts at 0.
    EXPECT_EQ(info.minimum.f, -std::numeric_limits<float>::max());
    EXPECT_EQ(info.maximum.f, std::numeric_limits<float>::max());
    EXPECT_EQ(info.step.f, 1.0f);
    EXPECT_EQ(info.description, QStringLiteral("Sets the radius for curved corners on a rectangle"));
    ASSERT_TRUE(r->propertyNames(3, info));
    EXPECT_EQ(info.minimum.f, 0.0f);
    EXPECT_TRUE(info.description.isEmpty());
    EXPECT_FALSE(r->propertyNames(6, info));
}

TEST_F(ShapePropertiesTest, CornerRadiusIsClampedToTheHalfSizes)
{
    auto r = rect20x10();
    struct Case
    {
        float set;
        float stored;
    } cases[] = {{7, 5}, {-7, -5}, {3, 3}, {-2, -2}, {0, 0}, {100, 5}};
    // The limit is the smaller half size, here 5, and the sign is kept: 7 becomes 5, -7 becomes
    // -5, and 100 becomes 5 rather than 10.
    for (const Case &c : cases) {
        ASSERT_TRUE(r->setFloatProperty(5, c.set));
        EXPECT_FLOAT_EQ(r->cornerRadius, c.stored) << c.set;
    }
    ASSERT_TRUE(r->setFloatProperty(5, 7));
    PathShape *p = r->toPath();
    ASSERT_NE(p, nullptr);
    // A rounded outline: corners become curves, none reaches the sharp corner.
    EXPECT_FALSE(p->isAllLines());
    for (const Vert &v : p->verts)
        EXPECT_FALSE(std::abs(v.x) == 10.0f && std::abs(v.y) == 5.0f);
}

TEST_F(ShapePropertiesTest, SizeChangeMarksTheOutlineStale)
{
    auto r = rect20x10();
    // Building the outline clears PathStale, so the mark checked after the resize comes from the
    // setter.
    PathShape *before = r->toPath();
    ASSERT_NE(before, nullptr);
    ASSERT_FALSE(r->flags.hasCache(ShapeFlags::PathStale));
    r->flags.setState(ShapeFlags::Changed, false);
    ASSERT_TRUE(r->setFloatProperty(3, 30));
    EXPECT_FLOAT_EQ(r->halfWidth, 15.0f);
    EXPECT_TRUE(r->flags.hasCache(ShapeFlags::PathStale));
    EXPECT_TRUE(r->flags.hasCache(ShapeFlags::BoundsStale));
    // The outline is centred on the origin, so its largest x equals the half width: 30 / 2 = 15.
    float maxX = 0;
    for (const Vert &v : r->toPath()->verts)
        maxX = std::max(maxX, v.x);
    EXPECT_FLOAT_EQ(maxX, 15.0f);
    EXPECT_FLOAT_EQ(r->bounds().width, 30.0f);
}

TEST_F(ShapePropertiesTest, IndicesOfTheOtherKindAndOutOfRange)
{
    PolygonShape poly;
    // The value -3 is a marker that shows whether a getter wrote to its argument.
    float f = -3;
    int i = -3;
    // For these common indices a getter of the other kind returns true yet leaves the argument
    // alone, so true does not prove that a value was written. From index 3 on, the wrong kind
    // returns false.
    EXPECT_TRUE(poly.getFloatProperty(0, f));
    EXPECT_EQ(f, -3);
    EXPECT_TRUE(poly.getIntProperty(1, i));
    EXPECT_EQ(i, -3);
    EXPECT_FALSE(poly.getFloatProperty(5, f)); // "Sides" is an int
    EXPECT_FALSE(poly.getIntProperty(3, i));   // "Width" is a length
    EXPECT_FALSE(poly.setIntProperty(4, 1));
    EXPECT_FALSE(poly.getFloatProperty(6, f));
    EXPECT_EQ(f, -3);
    ASSERT_TRUE(poly.setIntProperty(5, 8));
    ASSERT_TRUE(poly.getIntProperty(5, i));
    EXPECT_EQ(i, 8);
    EXPECT_EQ(poly.toPath()->verts.size(), 8);

    DualStarShape dual;
    StarShape star;
    EllipseShape ellipse;
    PropertyInfo info;
    // Each index here is one past the last property of its shape: nine for the dual star, eight
    // for the star, five for the ellipse and three for a path.
    EXPECT_FALSE(dual.propertyNames(9, info));
    EXPECT_FALSE(star.propertyNames(8, info));
    EXPECT_FALSE(ellipse.propertyNames(5, info));
    EXPECT_FALSE(PathShape().propertyNames(3, info));

    // The lock is set through an int, and 5 counts as locked just as 1 would.
    ellipse.setIntProperty(2, 5);
    EXPECT_TRUE(ellipse.isLocked());
    ellipse.setIntProperty(2, 0);
    EXPECT_FALSE(ellipse.isLocked());
}

TEST_F(ShapePropertiesTest, StarAndDualStarProperties)
{
    DualStarShape dual;
    EXPECT_EQ(namesOf(dual), (QStringList{"Cut Order Priority", "Power Scale", "Locked", "Width",
                                          "Height", "Points", "Bulge", "Ratio", "Ratio2"}));
    PropertyInfo info;
    ASSERT_TRUE(dual.propertyNames(5, info));
    EXPECT_EQ(info.type, PropertyInt);
    EXPECT_EQ(info.minimum.i, 3);
    EXPECT_EQ(info.maximum.i, 40);
    ASSERT_TRUE(dual.propertyNames(8, info));
    EXPECT_EQ(info.type, PropertyFloat);
    EXPECT_EQ(info.maximum.f, 1.0f);
    EXPECT_EQ(info.step.f, 0.05f);

    StarShape star;
    // Each row pairs a property index with the field it writes and the factor between them. Width
    // 40 is stored as radiusX 20 and reads back as 40, while bulge and ratio are stored unchanged.
    struct Case
    {
        int index;
        float value;
        float StarShape::*field;
        float factor;
    } cases[] = {{3, 40, &StarShape::radiusX, 0.5f},
                 {4, 30, &StarShape::radiusY, 0.5f},
                 {6, 0.25f, &StarShape::bulge, 1.0f},
                 {7, 0.6f, &StarShape::ratio, 1.0f}};
    for (const Case &c : cases) {
        ASSERT_TRUE(star.setFloatProperty(c.index, c.value));
        EXPECT_FLOAT_EQ(star.*c.field, c.value * c.factor) << c.index;
        float back = 0;
        ASSERT_TRUE(star.getFloatProperty(c.index, back));
        EXPECT_FLOAT_EQ(back, c.value);
    }
    ASSERT_TRUE(star.setIntProperty(5, 7));
    // Each of the 7 points adds two vertices, which makes 14.
    EXPECT_EQ(star.toPath()->verts.size(), 14);
    // Index 8 exists on the dual star only; the plain star stops at 7.
    ASSERT_TRUE(dual.setFloatProperty(8, 0.3f));
    EXPECT_FLOAT_EQ(dual.ratio2, 0.3f);
}

TEST_F(ShapePropertiesTest, ModelShapeOffersNothing)
{
    ModelShape m;
    // The count is 3 although no index yields a name, so callers must check the result of
    // propertyNames as well.
    EXPECT_EQ(m.propertyCount(), 3);
    EXPECT_TRUE(namesOf(m).isEmpty());
    float f = 0;
    int i = 0;
    EXPECT_FALSE(m.getFloatProperty(1, f));
    EXPECT_FALSE(m.getIntProperty(0, i));
    EXPECT_FALSE(m.setIntProperty(2, 1));
    // The rejected setter must not have changed the lock.
    EXPECT_FALSE(m.isLocked());
}

TEST_F(ShapePropertiesTest, BitmapToneControlsInPercentAndMarkTheImageStale)
{
    BitmapShape b;
    EXPECT_EQ(namesOf(b), (QStringList{"Cut Order Priority", "Power Scale", "Locked", "Gamma",
                                       "Contrast", "Brightness", "Enhance Radius", "Enhance Amount",
                                       "Enhance denoise"}));
    // Contrast is stored as a fraction and shown in percent, so 0.5 reads as 50 and setting 100
    // stores 1.
    b.contrast = 0.5f;
    float f = 0;
    ASSERT_TRUE(b.getFloatProperty(4, f));
    EXPECT_FLOAT_EQ(f, 50.0f);
    // All three marks are cleared first, so those found afterwards come from the setter.
    b.toneDirty = b.blurDirty = b.displayDirty = 0;
    ASSERT_TRUE(b.setFloatProperty(4, 100));
    EXPECT_FLOAT_EQ(b.contrast, 1.0f);
    EXPECT_EQ(b.toneDirty, 1);
    EXPECT_EQ(b.blurDirty, 1);
    EXPECT_EQ(b.displayDirty, 1);

    // Any value other than -1 works here: changing the radius must reset appliedAmount to -1.
    b.appliedAmount = 2.0f;
    b.toneDirty = b.blurDirty = b.displayDirty = 0;
    ASSERT_TRUE(b.setIntProperty(6, 12));
    // The radius is a plain integer and is stored unscaled, unlike the percent values.
    EXPECT_EQ(b.enhanceRadius, 12);
    EXPECT_EQ(b.appliedAmount, -1.0f);
    EXPECT_EQ(b.toneDirty, 1);
    EXPECT_FALSE(b.setIntProperty(7, 1));  // "Enhance Amount" is a float
    EXPECT_FALSE(b.getFloatProperty(8, f)); // "Enhance denoise" is an int
    // The amount is in percent too: 300 / 100 = 3.
    ASSERT_TRUE(b.setFloatProperty(7, 300));
    EXPECT_FLOAT_EQ(b.enhanceAmount, 3.0f);

    PropertyInfo info;
    ASSERT_TRUE(b.propertyNames(7, info));
    EXPECT_EQ(info.type, PropertyFloat);
    EXPECT_EQ(info.maximum.f, 1500.0f);
    EXPECT_EQ(info.step.f, 25.0f);
    EXPECT_EQ(info.description, QStringLiteral("Increases or decreases contrast enhancement"));
    ASSERT_TRUE(b.propertyNames(8, info));
    EXPECT_EQ(info.type, PropertyInt);
    EXPECT_EQ(info.maximum.i, 255);
    EXPECT_FALSE(b.propertyNames(9, info));
}
