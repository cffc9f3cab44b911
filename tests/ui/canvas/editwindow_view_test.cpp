#include "canvasrig.h"

#include "ui/canvas/viewscale.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

void wheel(EditWindow &canvas, const QPoint &at, int delta)
{
    QWheelEvent e(QPointF(at), canvas.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &e);
}

Point2 designAt(const EditWindow &canvas, const QPoint &at)
{
    return canvas.toScenePoint(at);
}

} // namespace

TEST(EditWindowView, TransformMapsTheWorkspaceYUpAndMirrors)
{
    CanvasRig rig;
    EXPECT_EQ(rig.px(Point2(0, 0)), QPoint(0, 300));
    EXPECT_EQ(rig.px(Point2(400, 300)), QPoint(400, 0));
    EXPECT_FLOAT_EQ(designUnitsPerPixel(), 1.0f);
    rig.prefs.mirrorX = true;
    rig.canvas.updateTransform();
    EXPECT_EQ(rig.px(Point2(0, 0)), QPoint(400, 300));
    rig.prefs.mirrorY = true;
    rig.canvas.updateTransform();
    EXPECT_EQ(rig.px(Point2(0, 0)), QPoint(400, 0));
}

TEST(EditWindowView, WheelZoomsAboutThePointerInSteps)
{
    CanvasRig rig;
    const QPoint at(100, 50);
    const Point2 under = designAt(rig.canvas, at);

    wheel(rig.canvas, at, 120);
    EXPECT_NEAR(rig.canvas.zoom, 1.0f / 0.85f, 1e-5f);
    const Point2 still = designAt(rig.canvas, at);
    EXPECT_NEAR(still.x, under.x, 1e-3f);
    EXPECT_NEAR(still.y, under.y, 1e-3f);

    rig.showAtOnePixelPerMm();
    wheel(rig.canvas, at, 30);
    EXPECT_EQ(rig.canvas.zoom, 1.0f);
    wheel(rig.canvas, at, 10);
    EXPECT_NEAR(rig.canvas.zoom, std::pow(1.0f / 0.85f, 1.0f / 3.0f), 1e-5f);
    EXPECT_EQ(rig.canvas.wheelRemainder, 0);

    rig.showAtOnePixelPerMm();
    wheel(rig.canvas, at, -120);
    EXPECT_NEAR(rig.canvas.zoom, 0.85f, 1e-5f);

    rig.showAtOnePixelPerMm();
    rig.prefs.invertMouseZoom = true;
    wheel(rig.canvas, at, 120);
    EXPECT_NEAR(rig.canvas.zoom, 0.85f, 1e-5f);

    rig.showAtOnePixelPerMm();
    rig.canvas.gesturesEnabled = true;
    wheel(rig.canvas, at, 120);
    EXPECT_EQ(rig.canvas.zoom, 1.0f);
}

TEST(EditWindowView, ZoomStaysWithinItsLimits)
{
    CanvasRig rig;
    struct Case
    {
        float start;
        float factor;
        float zoom;
        bool centreMoves;
    };
    const Case cases[] = {
        {5000.0f, 2.0f, 5000.0f, false}, // at the limit: nothing moves
        {0.001f, 0.5f, 0.001f, false},
        {4000.0f, 2.0f, 5000.0f, true}, // across it: the centre moves by the factor asked
        {0.002f, 0.25f, 0.001f, true},
    };
    for (const Case &c : cases) {
        rig.canvas.viewCenter = Point2(200, 150);
        rig.canvas.zoom = c.start;
        rig.canvas.updateTransform();
        const QPoint at(300, 100);
        const Point2 q = designAt(rig.canvas, at);
        rig.canvas.zoomAt(Point2(300, 100), c.factor);
        EXPECT_FLOAT_EQ(rig.canvas.zoom, c.zoom) << c.start << " x " << c.factor;
        if (c.centreMoves) {
            const float keep = 1.0f - 1.0f / c.factor;
            EXPECT_NEAR(rig.canvas.viewCenter.x, 200 + (q.x - 200) * keep, 1e-2f);
            EXPECT_NEAR(rig.canvas.viewCenter.y, 150 + (q.y - 150) * keep, 1e-2f);
        } else {
            EXPECT_EQ(rig.canvas.viewCenter, Point2(200, 150));
        }
    }
}

TEST(EditWindowView, ZoomKeys)
{
    CanvasRig rig;
    const struct {
        Qt::Key key;
        float factor;
    } cases[] = {{Qt::Key_Minus, 0.8f}, {Qt::Key_Plus, 1.25f}, {Qt::Key_Equal, 1.25f}};
    for (const auto &c : cases) {
        rig.showAtOnePixelPerMm();
        QTest::keyClick(&rig.canvas, c.key);
        EXPECT_FLOAT_EQ(rig.canvas.zoom, c.factor) << c.key;
        EXPECT_EQ(rig.canvas.viewCenter, Point2(200, 150));
    }
}

TEST(EditWindowView, ZoomToPageFitsTheRectangle)
{
    CanvasRig rig;
    rig.canvas.zoomToPage(Point2(0, 0), Point2(400, 300));
    EXPECT_FLOAT_EQ(rig.canvas.zoom, 0.96f);
    EXPECT_EQ(rig.canvas.viewCenter, Point2(200, 150));
    rig.canvas.zoomToPage(Point2(10, 10), Point2(50, 30));
    EXPECT_FLOAT_EQ(rig.canvas.zoom, 0.96f * std::min(400.0f / 40.0f, 300.0f / 20.0f));
    EXPECT_EQ(rig.canvas.viewCenter, Point2(30, 20));
    // A zero extent counts as 1.
    rig.canvas.zoomToPage(Point2(10, 10), Point2(10, 110));
    EXPECT_FLOAT_EQ(rig.canvas.zoom, 0.96f * std::min(400.0f / 1.0f, 300.0f / 100.0f));
}

TEST(EditWindowView, AZeroWorkspaceOrWidgetGivesNoBrokenView)
{
    CanvasRig rig;
    appState().workspace.activeSize = Point2(0, 0);
    rig.rect(1, 1, 2, 2);
    rig.canvas.updateTransform();
    EXPECT_TRUE(rig.canvas.viewTransform.isInvertible());
    rig.canvas.zoomToPage(Point2(0, 0), Point2(0, 0));
    rig.canvas.zoomAt(Point2(10, 10), 2.0f);
    EXPECT_TRUE(std::isfinite(rig.canvas.zoom) && rig.canvas.zoom > 0.0f);
    const QImage shot = rig.canvas.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    rig.press(Point2(2, 2));
    rig.release(Point2(2, 2));
    const Point2 p = rig.canvas.toScenePoint(QPoint(5, 5));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));

    // A widget without size keeps the view it had.
    appState().workspace.activeSize = Point2(400, 300);
    rig.showAtOnePixelPerMm();
    const QTransform before = rig.canvas.viewTransform;
    rig.canvas.resize(0, 0);
    rig.canvas.updateTransform();
    EXPECT_EQ(rig.canvas.viewTransform, before);
    EXPECT_FLOAT_EQ(designUnitsPerPixel(), 1.0f);
}

TEST(EditWindowView, PansFollowThePointer)
{
    for (bool mirrored : {false, true}) {
        CanvasRig rig;
        rig.prefs.mirrorX = mirrored;
        rig.canvas.updateTransform();
        const Point2 grabbed = designAt(rig.canvas, QPoint(100, 100));
        QTest::mousePress(&rig.canvas, Qt::MiddleButton, {}, QPoint(100, 100));
        EXPECT_TRUE(rig.canvas.panning);
        rig.moveToPixel(QPoint(130, 80));
        QTest::mouseRelease(&rig.canvas, Qt::MiddleButton, {}, QPoint(130, 80));
        EXPECT_FALSE(rig.canvas.panning);
        // The design point grabbed is under the pointer again, before and
        // after the next full rebuild of the view.
        for (int pass = 0; pass < 2; ++pass) {
            const Point2 under = designAt(rig.canvas, QPoint(130, 80));
            EXPECT_NEAR(under.x, grabbed.x, 1e-3f) << mirrored;
            EXPECT_NEAR(under.y, grabbed.y, 1e-3f) << mirrored;
            rig.canvas.updateTransform();
        }
    }
}

TEST(EditWindowView, PositionLabel)
{
    CanvasRig rig;
    rig.canvas.positionText(Point2(12.345f, -6.5f));
    EXPECT_EQ(rig.host->positionText, QStringLiteral("x: 12.35, y: -6.50 mm  "));
    rig.prefs.setDefaultUnits(2);
    rig.canvas.positionText(Point2(25.4f, 50.8f));
    EXPECT_EQ(rig.host->positionText, QStringLiteral("x: 1.000, y: 2.000 in  "));
    rig.prefs.setDefaultUnits(0);

    // Within five grid steps' worth of pixels the label shows the grid point;
    // Control shows the pointer as it is.
    rig.prefs.setGridSnap(1.0f);
    rig.moveToPixel(QPoint(100, 100));
    EXPECT_EQ(rig.host->positionText, QStringLiteral("x: 100.00, y: 200.00 mm  "));
    rig.canvas.zoom = 10.0f;
    rig.canvas.updateTransform();
    const QPoint off = rig.px(Point2(100.3f, 200.0f));
    rig.moveToPixel(off);
    EXPECT_EQ(rig.host->positionText, QStringLiteral("x: 100.00, y: 200.00 mm  "));
    rig.moveToPixel(off, Qt::ControlModifier);
    EXPECT_EQ(rig.host->positionText, QStringLiteral("x: 100.30, y: 200.00 mm  "));
}
