#pragma once

// Shared pieces of the deform and warp tests: a small picture with a
// distinct value in each quadrant, placed as an image shape.

#include "app/core/appstate.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/shapetestsupport.h"

#include <QImage>

#include <cmath>
#include <memory>

// Image shapes are placed at the work area's centre when their picture is
// set: the tests use an empty work area so that only their own transform counts.
class DeformTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        m_previousArea = appState().workspace.activeSize;
        appState().workspace.activeSize = Point2(0.0f, 0.0f);
    }
    void TearDown() override
    {
        appState().workspace.activeSize = m_previousArea;
        ShapeTest::TearDown();
    }

    // Grey value of the quadrant of pixel (x, y) of a w × h picture.
    static int quadrantValue(int x, int y, int w, int h)
    {
        return (x < w / 2 ? 20 : 220) + (y < h / 2 ? 0 : 30);
    }

    // 40 × 20 pixels at 10 per millimetre (4 × 2 mm), centred on centre.
    static std::unique_ptr<BitmapShape> quadrantBitmap(const Point2 &centre)
    {
        const int w = 40;
        const int h = 20;
        QImage img(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.scanLine(y)[x] = uchar(quadrantValue(x, y, w, h));
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        auto b = std::make_unique<BitmapShape>();
        EXPECT_TRUE(b->setImage(img, false, false, false));
        b->setTransform(Matrix2::fromTranslation(centre));
        return b;
    }

    // The picture of a result holds about the source's pixels, and each
    // quadrant's centre keeps its value.
    static void expectSamePicture(BitmapShape *result, const Point2 &centre)
    {
        ASSERT_TRUE(result);
        ASSERT_TRUE(result->sourceImage);
        const QImage &img = *result->sourceImage;
        EXPECT_NEAR(img.width(), 40, 1);
        EXPECT_NEAR(img.height(), 20, 1);
        EXPECT_NEAR(result->fullWidth, 4.0f, 0.05f);
        EXPECT_NEAR(result->fullHeight, 2.0f, 0.05f);
        const Rect2 box = result->bounds();
        EXPECT_NEAR(box.x + box.width / 2.0f, centre.x, 1e-3f);
        EXPECT_NEAR(box.y + box.height / 2.0f, centre.y, 1e-3f);
        for (const auto &[x, y] : {std::pair{5, 5}, {34, 5}, {5, 15}, {34, 15}}) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const QRgb p = img.pixel(x * img.width() / 40, y * img.height() / 20);
            EXPECT_EQ(qAlpha(p), 255);
            EXPECT_NEAR(qGray(p), quadrantValue(x, y, 40, 20), 2);
        }
    }

    static bool allFinite(const PathShape &p)
    {
        for (const Vert &v : p.verts.data())
            for (float f : {v.x, v.y, v.c0x, v.c0y, v.c1x, v.c1y})
                if (!std::isfinite(f))
                    return false;
        return true;
    }

private:
    Point2 m_previousArea;
};
