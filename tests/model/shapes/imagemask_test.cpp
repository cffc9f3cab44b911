/*
 * Renders a noise image through vector masks and checks single pixels of the result for alpha and
 * for the grey value of the source. The fixture centres one bitmap on the world origin at 1 mm per
 * pixel, so masks given in millimetres can be checked by pixel arithmetic. The first tests go
 * through render(), which fills a MaskRender for renderImageWithMask(); the last one drives
 * masking through the bitmap shape itself, with its stale flags and clearMask().
 */
#include "model/shapes/imagemask.h"

#include "bitmaptestsupport.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"

#include <memory>

namespace {

class ImageMaskTest : public BitmapTest
{
protected:
    void SetUp() override
    {
        BitmapTest::SetUp();
        prefs.useImageCache = false;
        QImage img = noiseImage(100, 100);
        img.setDotsPerMeterX(1000); // 1 px = 1 mm: world (x, y) is pixel (x + 50, y + 50)
        img.setDotsPerMeterY(1000);
        image = std::make_unique<BitmapShape>();
        ASSERT_TRUE(image->setImage(img, false, false, false));
    }

    void TearDown() override
    {
        image.reset();
        BitmapTest::TearDown();
    }

    // The caller must take ownership of the raw pointer, in a unique_ptr or by handing it to a
    // group.
    static EllipseShape *circle(float radius, float cx = 0.0f, float cy = 0.0f)
    {
        auto *e = new EllipseShape;
        e->radiusX = radius;
        e->radiusY = radius;
        e->transform.e = cx;
        e->transform.f = cy;
        // Radii and position were written directly to the fields, so the shape has to be told that
        // they changed.
        e->invalidate();
        return e;
    }

    QImage render(Shape *mask, bool crop)
    {
        MaskRender r;
        r.image = image->adjustedImage.isNull() ? *image->sourceImage : image->adjustedImage;
        r.mask = mask;
        r.dpi = 254;
        r.owner = image.get();
        return renderImageWithMask(r, crop);
    }

    // Reads one byte per pixel, which fits an 8-bit image only; x is not range checked and must
    // stay within 0 to 99.
    int sourceAt(int x, int y) const { return image->sourceImage->constScanLine(y)[x]; }

    std::unique_ptr<BitmapShape> image;
};

} // namespace

TEST_F(ImageMaskTest, CircleKeepsItsInsideAndClearsTheCorners)
{
    std::unique_ptr<EllipseShape> mask(circle(40.0f));
    const QImage out = render(mask.get(), false);
    ASSERT_EQ(out.size(), QSize(100, 100));
    // 254 dpi is 10 dots per mm, or 10000 per metre. The dpi sets the resolution tag while the
    // pixel count stays that of the source.
    EXPECT_EQ(out.dotsPerMeterX(), 10000);
    for (QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99)})
        EXPECT_EQ(qAlpha(out.pixel(corner)), 0);
    for (QPoint inside : {QPoint(50, 50), QPoint(30, 40), QPoint(70, 60)}) {
        const QRgb px = out.pixel(inside);
        EXPECT_EQ(qAlpha(px), 255);
        EXPECT_EQ(qRed(px), sourceAt(inside.x(), inside.y()));
        EXPECT_EQ(qBlue(px), sourceAt(inside.x(), inside.y()));
    }
}

TEST_F(ImageMaskTest, RingShowsOnlyBetweenItsCircles)
{
    GroupShape ring;
    ring.addChild(circle(40.0f), false);
    ring.addChild(circle(20.0f), false);
    const QImage out = render(&ring, false);
    EXPECT_EQ(qAlpha(out.pixel(50, 50)), 0) << "inside both: left out";
    // Pixel (80, 50) is world (30, 0), 30 mm from the centre and so between the radii 20 and 40.
    EXPECT_EQ(qAlpha(out.pixel(80, 50)), 255);
    EXPECT_EQ(qRed(out.pixel(80, 50)), sourceAt(80, 50));
    EXPECT_EQ(qAlpha(out.pixel(2, 2)), 0);
}

TEST_F(ImageMaskTest, CropReturnsTheMaskBoundingBox)
{
    // The mask box spans x -10 to 30 and y -25 to 15, which is pixels 40 to 80 and 25 to 65.
    std::unique_ptr<EllipseShape> mask(circle(20.0f, 10.0f, -5.0f));
    const QImage out = render(mask.get(), true);
    EXPECT_NEAR(out.width(), 40, 1);
    EXPECT_NEAR(out.height(), 40, 1);
    // The crop starts at the mask's corner: its centre is the source's (60, 45).
    EXPECT_EQ(qRed(out.pixel(20, 20)), sourceAt(60, 45));
}

TEST_F(ImageMaskTest, OpenPathsLeaveEverythingTransparent)
{
    // The side from (40, 40) back to (-40, -40) is missing, so the two lines enclose no area.
    std::unique_ptr<PathShape> open(makePath({{-40, -40}, {40, -40}, {40, 40}}, {line(0, 1), line(1, 2)}));
    const QImage out = render(open.get(), false);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            ASSERT_EQ(qAlpha(out.pixel(x, y)), 0);
}

TEST_F(ImageMaskTest, CurveFarOutsideIsOneStraightSegment)
{
    // A triangle whose far edge is a wild cubic well outside the image, and
    // the same triangle with a straight far edge: the image sees no difference.
    std::unique_ptr<PathShape> curved(makePath({{-30, -30}, {300, -30}, {300, 30}, {-30, 30}},
                                               {line(0, 1), cubic(1, 2), line(2, 3), line(3, 0)}));
    // A cubic stays within the hull of its control points, so x never drops below 300 here, while
    // the image ends at x = 50.
    curved->verts[1].c0x = 900;
    curved->verts[1].c0y = 800;
    curved->verts[2].c1x = 700;
    curved->verts[2].c1y = -900;
    std::unique_ptr<PathShape> straight(makePath({{-30, -30}, {300, -30}, {300, 30}, {-30, 30}},
                                                 {line(0, 1), line(1, 2), line(2, 3), line(3, 0)}));
    EXPECT_EQ(render(curved.get(), false), render(straight.get(), false));
    // Four is one point per corner, which leaves no room for points from subdividing the far
    // curve.
    EXPECT_LE(maskPointCount, 4);
}

TEST_F(ImageMaskTest, ZeroToleranceStillFinishes)
{
    // No curve piece can be flatter than zero, so subdivision needs a stop that does not depend on
    // the tolerance.
    prefs.curveTolerance = 0.0f;
    std::unique_ptr<EllipseShape> mask(circle(45.0f));
    const QImage out = render(mask.get(), false);
    EXPECT_EQ(qAlpha(out.pixel(50, 50)), 255);
}

TEST_F(ImageMaskTest, ProcessedImageCropsByTheMaskAndFollowsIt)
{
    std::unique_ptr<EllipseShape> mask(circle(30.0f));
    // The image gets a plain pointer while the unique_ptr keeps ownership; clearMask() below drops
    // it before the mask is destroyed.
    image->maskShape = mask.get();
    image->updateDisplayImage();
    EXPECT_EQ(image->finalImage.dotsPerMeterX(), 10000);
    EXPECT_EQ(qAlpha(image->finalImage.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(image->finalImage.pixel(50, 50)), 255);

    image->translate(Point2(1.0f, 0.0f)); // moving the image marks the mask result stale
    EXPECT_EQ(image->maskDirty, 1);
    EXPECT_EQ(image->displayDirty, 1);
    image->clearMask();
    EXPECT_EQ(image->maskShape, nullptr);
    EXPECT_EQ(qAlpha(image->processedImage().pixel(1, 1)), 255);

    QSet<Shape *> leaves;
    GroupShape outer;
    auto *inner = new GroupShape;
    inner->addChild(circle(1.0f), false);
    outer.addChild(inner, false);
    outer.addChild(circle(2.0f), false);
    collectLeafShapes(&outer, leaves);
    // Of the four shapes only the two circles count: the nested group is walked into, and neither
    // group is a leaf.
    EXPECT_EQ(leaves.size(), 2);
}
