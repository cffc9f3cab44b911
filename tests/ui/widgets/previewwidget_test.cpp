// The shape preview canvas offscreen: what a pass counts and draws, the
// view it fits, wheel zoom about the pointer, panning, the device mirror,
// and the drag rectangle with its corner handles, driven with QTest events
// and checked on the grabbed picture.

#include "ui/widgets/previewwidget.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"
#include "support/linepath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

class PreviewCanvas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPrefs = std::exchange(appState().prefs, &prefs);
        prefs.antialiasing = false;
        noPasses.subLayers.first().numPasses = 0;
        widget.resize(400, 300);
        widget.lineColor = Qt::black;
        widget.background = Qt::white;
    }
    void TearDown() override
    {
        widget.setShapes(nullptr, true);
        qDeleteAll(shapes);
        appState().prefs = savedPrefs;
    }

    PathShape *path(const std::vector<Point2> &points, bool closed, CutSetting *layer = nullptr)
    {
        PathShape *p = linePath(layer ? layer : &cuts, points, closed);
        shapes.append(p);
        return p;
    }
    // Paints until the pass has drawn every step (bounded).
    QImage finishPass()
    {
        QImage picture;
        for (int i = 0; i < 10000; ++i) {
            picture = widget.grab().toImage();
            if (widget.drawnSteps() >= widget.stepTotal())
                break;
        }
        return picture;
    }
    QPoint widgetPoint(float x, float y) const
    {
        return widget.viewTransform().map(QPointF(x, y)).toPoint();
    }
    void wheel(const QPoint &at, int delta)
    {
        QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &event);
    }

    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    CutSetting cuts;
    CutSetting noPasses;
    QList<Shape *> shapes;
    PreviewWidget widget;
};

} // namespace

TEST_F(PreviewCanvas, TheFormAndAnEmptyListThatLeavesTheViewUnset)
{
    EXPECT_EQ(widget.objectName(), "PreviewWidget");
    EXPECT_EQ(widget.windowTitle(), "Preview");
    EXPECT_FLOAT_EQ(widget.zoom(), 0.92f);

    widget.setShapes(&shapes, false);
    EXPECT_EQ(widget.contentBounds(), Rect2(0, 0, 100, 100));
    EXPECT_FALSE(widget.viewSet());
    const QImage empty = widget.grab().toImage();
    EXPECT_EQ(empty.pixelColor(200, 150), QColor(Qt::white));
    EXPECT_EQ(empty.pixelColor(10, 10), QColor(Qt::white));

    // Not set, so the next list fits without a reset.
    path({{200, 100}, {300, 100}}, false);
    widget.setShapes(&shapes, false);
    EXPECT_TRUE(widget.viewSet());
    EXPECT_EQ(widget.viewCenter(), Point2(250, 100));
}

// Steps: a move from the origin to each start that differs from the last
// point, and one per segment; layers without a pass count nothing, so
// they are not drawn either and the pass ends with what was counted.
TEST_F(PreviewCanvas, CountedStepsAreExactlyTheDrawnOnesAndEveryPassEnds)
{
    path({{10, 10}, {90, 10}, {90, 90}, {10, 90}}, true); // 1 move + 4 segments
    path({{10, 10}, {50, 50}}, false);                    // goes on from there: 1 segment
    path({{20, 20}, {80, 20}}, false, &noPasses);         // nothing
    PathShape *far = path({{50, 80}, {60, 80}}, false);    // 1 move + 1 segment
    far->prims.append(Prim(Prim::Line, 1, 1));             // a point on its own end: nothing
    widget.setShapes(&shapes, true);
    EXPECT_EQ(widget.stepTotal(), 8);

    // One primitive per paint: many paints, and the pass still ends.
    widget.sliceLimitMs = 0;
    int paints = 0;
    while (widget.drawnSteps() < widget.stepTotal() && paints < 100) {
        widget.grab();
        ++paints;
    }
    EXPECT_EQ(widget.drawnSteps(), 8);
    EXPECT_GT(paints, 3);
    const QImage picture = widget.grab().toImage();
    // The square's bottom edge and the uncounted layer's line.
    EXPECT_EQ(picture.pixelColor(widgetPoint(50, 10)), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(widgetPoint(50, 20)), QColor(Qt::white));
}

TEST_F(PreviewCanvas, TheDrawnPictureHoldsTheBitmapThePathsTheMovesAndTheDragRectangle)
{
    auto *bitmap = new BitmapShape;
    // Engraving images are shown in grey; a black one stays black.
    QImage dark(10, 10, QImage::Format_ARGB32);
    dark.fill(Qt::black);
    ASSERT_TRUE(bitmap->setImage(dark, false, false, false));
    shapes.append(bitmap);
    path({{0, 0}, {100, 0}}, false);
    path({{0, 100}, {100, 100}}, false);
    widget.imageInViewCoords = true;
    widget.setShapes(&shapes, true);
    widget.dragEnabled = true;
    widget.hasDragRect = true;
    widget.dragRect = Rect2(40, 40, 20, 20);
    const QImage picture = finishPass();
    ASSERT_EQ(widget.drawnSteps(), widget.stepTotal());
    EXPECT_EQ(picture.pixelColor(widgetPoint(5, 5)), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(widgetPoint(15, 5)), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(widgetPoint(50, 0)), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(widgetPoint(50, 100)), QColor(Qt::black));
    // The move from (100, 0) to (0, 100), translucent red over white.
    const QColor move = picture.pixelColor(widgetPoint(50, 50) + QPoint(0, 0));
    EXPECT_GT(move.red(), 250);
    EXPECT_LT(move.green(), 255);
    // The rectangle's edge in half-transparent red, a handle's outline in
    // half-transparent black.
    const QPoint corner = widgetPoint(40, 40);
    const QColor edge = picture.pixelColor(QPoint((corner.x() + widgetPoint(60, 40).x()) / 2, corner.y()));
    EXPECT_GT(edge.red(), 250);
    EXPECT_LT(edge.green(), 200);
    const QColor handle = picture.pixelColor(corner + QPoint(-3, -3));
    EXPECT_LT(handle.red(), 200);
    EXPECT_EQ(handle.red(), handle.green());
}

TEST_F(PreviewCanvas, ABitmapAloneIsDrawnOnEveryPaintAndTheTimerKeepsRepainting)
{
    auto *bitmap = new BitmapShape;
    QImage dark(10, 10, QImage::Format_ARGB32);
    dark.fill(Qt::black);
    ASSERT_TRUE(bitmap->setImage(dark, false, false, false));
    shapes.append(bitmap);
    widget.setShapes(&shapes, true);
    EXPECT_EQ(widget.stepTotal(), 0);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // The view fits the picture: its middle is the picture's.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(widget.grab().toImage().pixelColor(200, 150), QColor(Qt::black));

    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    widget.installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    while (counter.paints < 2 && clock.elapsed() < 2000)
        QTest::qWait(20);
    EXPECT_GE(counter.paints, 2);

    // A finished pass of paths rests.
    qDeleteAll(shapes);
    shapes.clear();
    path({{0, 0}, {10, 0}}, false);
    widget.setShapes(&shapes, true);
    finishPass();
    QTest::qWait(20);
    counter.paints = 0;
    QTest::qWait(2 * PreviewWidget::TimerInterval + 50);
    EXPECT_EQ(counter.paints, 0);
    widget.removeEventFilter(&counter);
}

TEST_F(PreviewCanvas, TheWheelZoomsAboutThePointerInStepsOfFortyWithinItsLimits)
{
    path({{0, 0}, {100, 0}, {100, 100}}, false);
    widget.setShapes(&shapes, true);
    widget.grab();
    const QPoint at(300, 100);
    const QPointF before = widget.viewTransform().inverted().map(QPointF(at));

    wheel(at, 120);
    EXPECT_NEAR(widget.zoom(), 0.92f * 1.1764705f, 1e-5);
    widget.grab();
    const QPointF after = widget.viewTransform().inverted().map(QPointF(at));
    EXPECT_NEAR(after.x(), before.x(), 1e-3);
    EXPECT_NEAR(after.y(), before.y(), 1e-3);

    const float zoomed = widget.zoom();
    wheel(at, 30);
    EXPECT_FLOAT_EQ(widget.zoom(), zoomed);
    wheel(at, 30); // 60: one step, 20 kept
    EXPECT_NEAR(widget.zoom(), zoomed * std::pow(1.1764705f, 1.0f / 3.0f), 1e-5);
    wheel(at, -120); // -100 with the 20 kept: two steps out, -20 kept
    EXPECT_NEAR(widget.zoom(), zoomed * std::pow(1.1764705f, 1.0f / 3.0f) * std::pow(0.85f, 2.0f / 3.0f), 1e-5);

    for (int i = 0; i < 200; ++i)
        wheel(at, 1200);
    EXPECT_FLOAT_EQ(widget.zoom(), 5000.0f);
    for (int i = 0; i < 400; ++i)
        wheel(at, -1200);
    EXPECT_FLOAT_EQ(widget.zoom(), 0.001f);

    // A list given without reset keeps zoom and centre.
    const Point2 centre = widget.viewCenter();
    path({{500, 500}, {600, 600}}, false);
    widget.setShapes(&shapes, false);
    EXPECT_FLOAT_EQ(widget.zoom(), 0.001f);
    EXPECT_EQ(widget.viewCenter(), centre);
    // A right double click brings the fit back.
    QTest::mouseDClick(&widget, Qt::RightButton, Qt::NoModifier, at);
    EXPECT_FLOAT_EQ(widget.zoom(), 0.92f);
    EXPECT_EQ(widget.viewCenter(), widget.contentBounds().anchorPoint(1, 1));
}

TEST_F(PreviewCanvas, PanningFollowsThePointerAndTheXOriginMirrorsTheView)
{
    path({{0, 0}, {100, 0}, {100, 100}}, false);
    widget.setShapes(&shapes, true);
    widget.grab();
    const QPoint grabbed = widgetPoint(100, 0);
    QTest::mousePress(&widget, Qt::RightButton, Qt::NoModifier, grabbed);
    QTest::mouseMove(&widget, grabbed + QPoint(-30, 20));
    QTest::mouseRelease(&widget, Qt::RightButton, Qt::NoModifier, grabbed + QPoint(-30, 20));
    widget.grab();
    EXPECT_EQ(widgetPoint(100, 0), grabbed + QPoint(-30, 20));

    prefs.mirrorX = true;
    widget.setShapes(&shapes, true);
    widget.grab();
    EXPECT_LT(widgetPoint(100, 0).x(), widgetPoint(0, 0).x());
    EXPECT_LT(widgetPoint(0, 100).y(), widgetPoint(0, 0).y());
}

TEST_F(PreviewCanvas, TheDragRectangleIsDrawnResizedAtItsCornersAndAClickLeavesNone)
{
    path({{0, 0}, {100, 0}, {100, 100}}, false);
    widget.setShapes(&shapes, true);
    widget.dragEnabled = true;
    widget.grab();
    QSignalSpy changed(&widget, &PreviewWidget::dragRectChanged);
    const auto world = [&](const QPoint &p) {
        const QPointF w = widget.viewTransform().inverted().map(QPointF(p));
        return Point2(float(w.x()), float(w.y()));
    };

    const QPoint a = widgetPoint(20, 20);
    const QPoint b = widgetPoint(60, 70);
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(&widget, b);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, b);
    ASSERT_EQ(changed.count(), 1);
    ASSERT_TRUE(widget.hasDragRect);
    Rect2 expected;
    expected.setFromPoints(world(a), world(b));
    EXPECT_EQ(widget.dragRect, expected);

    // Two pixels off the corner at b: it moves, a stays.
    const QPoint c = widgetPoint(90, 90);
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, b + QPoint(2, 2));
    QTest::mouseMove(&widget, c);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, c);
    expected.setFromPoints(world(a), world(c));
    EXPECT_EQ(widget.dragRect, expected);

    // Elsewhere: a new one from the press.
    const QPoint d = widgetPoint(40, 40);
    const QPoint e = widgetPoint(50, 45);
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, d);
    QTest::mouseMove(&widget, e);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, e);
    expected.setFromPoints(world(d), world(e));
    EXPECT_EQ(widget.dragRect, expected);

    // A click without a move.
    bool hadRect = true;
    QObject::connect(&widget, &PreviewWidget::dragRectChanged, [&] { hadRect = widget.hasDragRect; });
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, widgetPoint(10, 80));
    EXPECT_FALSE(hadRect);
}
