/*
 * Checks a zoomable picture widget by setting its state directly, sending it mouse and wheel
 * events, and reading pixels from a grab. Content y runs upward and a picture of height h covers y
 * from -h to 0, which is why the centres have negative y. The scale is the fit of the content into
 * the widget times the zoom, and updateViewTransform() has to run after a direct write to the zoom
 * before the scale or the transforms are read. Signals report the centre normalised to 0..1 over
 * the bounds.
 */
#include "ui/widgets/bitmapinteractionwidget.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "support/qtprinters.h"

#include <QMetaMethod>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A view of 400 × 300 with its own preferences.
class PictureView : public ::testing::Test
{
protected:
    // `view` is a member, so it is constructed before this runs and while the former preferences
    // are still in place. Antialiasing is off so that tests can compare exact pixel colours.
    void SetUp() override
    {
        prefsBefore = appState().prefs;
        prefs.antialiasing = false;
        appState().prefs = &prefs;
        view.resize(400, 300);
    }
    // The application state must not keep a pointer to `prefs`, which dies with the fixture.
    void TearDown() override { appState().prefs = prefsBefore; }

    // A picture of w × h in mid grey.
    static QImage picture(int w, int h, QColor colour = QColor(128, 128, 128))
    {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(colour);
        return i;
    }
    // `angle` is in Qt's eighths of a degree, so 120 is one notch of an ordinary wheel. The event
    // is delivered before the call returns.
    void wheel(int angle, QPointF at = QPointF(200, 150))
    {
        QWheelEvent e(at, view.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &e);
    }
    // The widget's picture as the screen shows it.
    QImage shown() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    AppPrefs prefs;
    AppPrefs *prefsBefore = nullptr;
    BitmapInteractionWidget view;
};

QRgb red() { return qRgb(255, 0, 0); }

} // namespace

TEST_F(PictureView, StartsWithItsNameSizeDefaultsAndFourSignals)
{
    BitmapInteractionWidget fresh;
    EXPECT_EQ(fresh.objectName(), QStringLiteral("BitmapInteractionWidget"));
    EXPECT_EQ(fresh.size(), QSize(400, 300));
    EXPECT_FLOAT_EQ(fresh.minZoom, 1.0f);
    EXPECT_FLOAT_EQ(fresh.maxZoom, 20.0f);
    EXPECT_FLOAT_EQ(fresh.zoom, 0.92f);
    EXPECT_EQ(fresh.axisSign, Point2(1.0f, -1.0f));
    EXPECT_EQ(fresh.imageTransform, QTransform::fromScale(1, -1));
    EXPECT_TRUE(fresh.interactive);
    EXPECT_FALSE(fresh.pixelSnap || fresh.connectPoints || fresh.invertImage || fresh.hasLogicalSize);
    EXPECT_FLOAT_EQ(fresh.contentSize.width, 1.0f);
    // Fit of a 1 × 1 content into 400 × 300: 300 × 0.92 pixels per unit.
    EXPECT_FLOAT_EQ(fresh.scale, 276.0f);
    QStringList methods;
    // Starting at methodOffset() leaves out what QWidget and QObject declare. The list is compared
    // in order, so an added signal, slot or invokable method, or a changed declaration order,
    // fails the test.
    const QMetaObject *meta = &BitmapInteractionWidget::staticMetaObject;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    EXPECT_EQ(methods, (QStringList{"imageDoubleClicked(QPointF&)", "viewCenterChanged(Point2)",
                                    "viewScaleChanged(float)", "viewCenterAndScaleChanged(Point2,float)"}));
}

TEST_F(PictureView, TheImageOperationsFitKeepOrReferTheView)
{
    EXPECT_FALSE(view.hasImage());
    view.setImage(QImage());
    EXPECT_FALSE(view.hasImage());
    view.setImage(picture(200, 100));
    EXPECT_TRUE(view.hasImage());
    EXPECT_EQ(view.bounds.x, 0.0f);
    // The picture hangs below the x axis: its top edge is y = 0 and its bottom edge y = -100.
    EXPECT_EQ(view.bounds.y, -100.0f);
    EXPECT_EQ(view.bounds.width, 200.0f);
    EXPECT_EQ(view.center, Point2(100.0f, -50.0f));
    EXPECT_FLOAT_EQ(view.zoom, 0.92f);
    // min(400 / 200, 300 / 100) × 0.92
    EXPECT_FLOAT_EQ(view.scale, 1.84f);
    // The content point at the centre sits at the widget's centre, y up.
    const QPointF mid = view.viewTransform.map(QPointF(100, -50));
    // Ten units up in the content is 10 × 1.84 = 18.4 pixels up on the widget, where y is smaller.
    const QPointF above = view.viewTransform.map(QPointF(100, -40));
    EXPECT_NEAR(mid.x(), 200, 1e-4);
    EXPECT_NEAR(mid.y(), 150, 1e-4);
    EXPECT_NEAR(above.x(), 200, 1e-4);
    EXPECT_NEAR(above.y(), 150 - 18.4, 1e-4);

    // replaceImage keeps the view; an inverted copy when asked.
    view.zoomBy(2.0f);
    view.center = Point2(30.0f, -20.0f);
    view.invertImage = true;
    view.replaceImage(picture(50, 50, QColor(10, 20, 30)));
    EXPECT_EQ(view.center, Point2(30.0f, -20.0f));
    // The default 0.92 doubled, untouched by the new picture although its size differs.
    EXPECT_FLOAT_EQ(view.zoom, 1.84f);
    // Each channel is 255 minus its value: 10, 20, 30 become 245, 235, 225.
    EXPECT_EQ(view.picture().pixel(0, 0), qRgb(245, 235, 225));
    // The half-size copy is made when pixel snap is on, which it is not yet.
    EXPECT_TRUE(view.halfImage.isNull());
    view.pixelSnap = true;
    view.replaceImage(picture(51, 31));
    // Odd sizes round down: 51 / 2 = 25 and 31 / 2 = 15.
    EXPECT_EQ(view.halfImage.size(), QSize(25, 15));

    // setLogicalSize keeps the normalised centre without a reset...
    view.setImage(picture(200, 100));
    view.center = Point2(50.0f, -25.0f); // (0.25, 0.75)
    // The normalised centre is 50 / 200 = 0.25 and (-25 + 100) / 100 = 0.75. In the new bounds
    // that is 0.25 × 1000 = 250 and 0.75 × 400 - 400 = -100.
    view.setLogicalSize(1000.0f, 400.0f, false);
    EXPECT_EQ(view.center, Point2(250.0f, -100.0f));
    EXPECT_EQ(view.bounds.y, -400.0f);
    EXPECT_FLOAT_EQ(view.contentSize.width, 1000.0f);
    // ...and from then on setImage leaves the view alone.
    view.zoomBy(3.0f);
    const float zoom = view.zoom;
    // With a logical size set, the bounds no longer follow the pixel size: a 20 × 10 picture still
    // spans 1000 units.
    view.setImage(picture(20, 10));
    EXPECT_FLOAT_EQ(view.zoom, zoom);
    EXPECT_EQ(view.bounds.width, 1000.0f);
    // Passing true resets the view: default zoom, and the centre in the middle of the new 600 ×
    // 300 bounds.
    view.setLogicalSize(600.0f, 300.0f, true);
    EXPECT_FLOAT_EQ(view.zoom, 0.92f);
    EXPECT_EQ(view.center, Point2(300.0f, -150.0f));

    const QTransform t = QTransform::fromScale(2, -2);
    view.setImageTransform(t);
    EXPECT_EQ(view.inverseImageTransform, t.inverted());
}

TEST_F(PictureView, ZoomStepsStopAtTheLimitsWithoutSignals)
{
    view.setImage(picture(200, 100));
    QSignalSpy scaled(&view, &BitmapInteractionWidget::viewScaleChanged);
    // The fitted zoom 0.92 lies below the minimum of 1, so asking for half (0.46) raises it to 1.
    // That is a change, so the signal is sent.
    view.zoomBy(0.5f);
    EXPECT_FLOAT_EQ(view.zoom, 1.0f);
    ASSERT_EQ(scaled.count(), 1);
    EXPECT_FLOAT_EQ(scaled.takeFirst().at(0).toFloat(), 1.0f);
    // Already at the minimum, the zoom stays 1 and no signal follows.
    view.zoomBy(0.5f);
    EXPECT_EQ(scaled.count(), 0);
    view.zoomBy(50.0f);
    EXPECT_FLOAT_EQ(view.zoom, 20.0f);
    view.zoomBy(1.5f);
    // The one signal is from the jump to 20; the first was removed by takeFirst(), and the step
    // beyond the maximum sent none.
    EXPECT_EQ(scaled.count(), 1);
}

TEST_F(PictureView, TheWheelZoomsInFortiethsAboutTheMouse)
{
    struct Case
    {
        const char *name;
        bool invert;
        float startZoom;
        std::vector<int> angles;
        float zoom;    // expected
        float factor;  // of the centre's move toward the mouse
        int emitted;
    };
    // A step is 40 angle units, so a notch of 120 is three steps. Each step multiplies by the cube
    // root of 1.1764705 (1 / 0.85) going in, or of 0.85 going out. In the limit case 19 ×
    // 1.1764705 = 22.35 is cut to 20, yet the centre still moves by the uncut factor. At the lower
    // limit neither the zoom nor the centre moves.
    const Case cases[] = {
        {"two halves make one step", false, 2.0f, {20, 20}, 2.0f * std::pow(1.1764705f, 1.0f / 3), std::pow(1.1764705f, 1.0f / 3), 1},
        {"a notch in", false, 2.0f, {120}, 2.0f * 1.1764705f, 1.1764705f, 1},
        {"a notch with inverted zoom", true, 2.0f, {120}, 2.0f * 0.85f, 0.85f, 1},
        {"a notch out", false, 2.0f, {-120}, 2.0f * 0.85f, 0.85f, 1},
        {"the limit is hit but the centre moves in full", false, 19.0f, {120}, 20.0f, 1.1764705f, 1},
        {"below a step nothing happens", false, 2.0f, {39}, 2.0f, 1.0f, 0},
        {"out from the lower limit", false, 1.0f, {-120}, 1.0f, 1.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs.invertMouseZoom = c.invert;
        view.setImage(picture(200, 100));
        // Angle units short of a step are carried over, so the 39 of one case would otherwise
        // count toward the next.
        view.wheelRemainder = 0;
        view.zoom = c.startZoom;
        // The zoom was written directly, and the inverse transform read below has to match it.
        view.updateViewTransform();
        const Point2 before = view.center;
        const QPointF mouse(300, 100);
        // Taken before the wheel event, since zooming changes the transform. At zoom 2 the scale
        // is 4, so the mouse at (300, 100) is over content (125, -37.5).
        const QPointF p = view.inverseViewTransform.map(mouse);
        QSignalSpy both(&view, &BitmapInteractionWidget::viewCenterAndScaleChanged);
        for (int a : c.angles)
            wheel(a, mouse);
        EXPECT_NEAR(view.zoom, c.zoom, 1e-4);
        EXPECT_EQ(both.count(), c.emitted);
        // Keeping the point under the mouse fixed moves the centre by 1 - 1 / factor of the way to
        // it. For a notch in that is 0.15, so x goes from 100 to 100 + 25 × 0.15 = 103.75. A
        // factor below 1 gives a negative share and moves the centre away.
        const double ex = before.x + (p.x() - before.x) * (1 - 1 / c.factor);
        const double ey = before.y + (p.y() - before.y) * (1 - 1 / c.factor);
        EXPECT_NEAR(view.center.x, ex, 1e-3);
        EXPECT_NEAR(view.center.y, ey, 1e-3);
        if (c.emitted) {
            const Point2 n = both.last().at(0).value<Point2>();
            EXPECT_NEAR(n.x, (view.center.x - 0) / 200, 1e-5);
            // The bounds start at y = -100, hence the added 100 before dividing by the height.
            EXPECT_NEAR(n.y, (view.center.y + 100) / 100, 1e-5);
            EXPECT_FLOAT_EQ(both.last().at(1).toFloat(), view.zoom);
        }
    }
    // With interaction off the wheel does nothing.
    view.interactive = false;
    const float zoom = view.zoom;
    wheel(120);
    EXPECT_FLOAT_EQ(view.zoom, zoom);
}

TEST_F(PictureView, ADragPansWithinTheBounds)
{
    view.setImage(picture(200, 100));
    view.zoomBy(2.0f); // 3.68 px per unit
    QSignalSpy moved(&view, &BitmapInteractionWidget::viewCenterChanged);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(&view, QPoint(237, 150)); // the picture follows the mouse right
    // Dragging the picture right moves the centre left, by 37 / 3.68, about 10 units.
    EXPECT_NEAR(view.center.x, 100 - 37 / 3.68f, 1e-3);
    EXPECT_NEAR(view.center.y, -50.0f, 1e-3);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(237, 150));
    // Far beyond the bounds: the centre stops on their edges (left, top).
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 10));
    // 380 pixels are about 103 units and 280 are about 76, more than is left to the left and top
    // edges, so both coordinates are clamped.
    QTest::mouseMove(&view, QPoint(390, 290));
    EXPECT_FLOAT_EQ(view.center.x, 0.0f);
    EXPECT_FLOAT_EQ(view.center.y, 0.0f);
    // The top edge, y = 0, is normalised to (0 + 100) / 100 = 1.
    EXPECT_EQ(moved.last().at(0).value<Point2>(), Point2(0.0f, 1.0f));
    QTest::mouseMove(&view, QPoint(10, 10));
    // The way back counts in full from the clamped edge: 380 / 3.68 is about 103.3. Motion is
    // taken from the previous mouse position, and the overshoot past the edge is not remembered;
    // measured from the press, x would be back near 90.
    EXPECT_NEAR(view.center.x, 380 / 3.68f, 1e-3);
    EXPECT_NEAR(view.center.y, -280 / 3.68f, 1e-3);
    ASSERT_GE(moved.count(), 2);
    for (const QList<QVariant> &args : std::as_const(moved)) {
        const Point2 n = args.at(0).value<Point2>();
        EXPECT_GE(n.x, 0.0f);
        EXPECT_LE(n.x, 1.0f);
        EXPECT_GE(n.y, 0.0f);
        EXPECT_LE(n.y, 1.0f);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(view.dragging);
    // Moves without a held button, and a right-button drag, pan nothing.
    const Point2 at = view.center;
    QTest::mouseMove(&view, QPoint(100, 100));
    QTest::mousePress(&view, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(&view, QPoint(150, 120));
    EXPECT_EQ(view.center, at);
}

TEST_F(PictureView, DoubleClicksReportThePointAndResetTheView)
{
    view.setImage(picture(200, 100));
    QList<QPointF> clicked;
    // The signal passes its point by non-const reference, so the lambda stores a copy.
    QObject::connect(&view, &BitmapInteractionWidget::imageDoubleClicked, [&](QPointF &pt) { clicked << pt; });
    QSignalSpy reset(&view, &BitmapInteractionWidget::viewCenterAndScaleChanged);
    // 1.84 px per unit about (100, -50) at the widget's centre.
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(292, 104));
    ASSERT_EQ(clicked.size(), 1);
    // 92 pixels right of the middle is 92 / 1.84 = 50 units, and 46 pixels above it is 25 units
    // up, from (100, -50).
    EXPECT_NEAR(clicked[0].x(), 150.0, 1e-3);
    EXPECT_NEAR(clicked[0].y(), -25.0, 1e-3);

    view.zoomBy(3.0f);
    view.center = Point2(10.0f, -10.0f);
    // Switching interaction off blocks the reset by a middle double click, but a left double click
    // is still reported.
    view.interactive = false;
    QTest::mouseDClick(&view, Qt::MiddleButton, {}, QPoint(10, 10));
    EXPECT_FLOAT_EQ(view.zoom, 2.76f);
    EXPECT_EQ(reset.count(), 0);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(clicked.size(), 2);

    view.interactive = true;
    QTest::mouseDClick(&view, Qt::MiddleButton, {}, QPoint(10, 10));
    EXPECT_FLOAT_EQ(view.zoom, 0.92f);
    EXPECT_EQ(view.center, Point2(100.0f, -50.0f));
    ASSERT_EQ(reset.count(), 1);
    // The centre of the bounds, normalised.
    EXPECT_EQ(reset.first().at(0).value<Point2>(), Point2(0.5f, 0.5f));
}

TEST_F(PictureView, PixelSnapMakesAnImagePixelOneWidgetPixelWhenClose)
{
    struct Case
    {
        float scaleAsked;
        float scale;
    };
    // Five percent off one pixel per unit snaps to exactly 1, ten percent off is left alone. The
    // limit lies somewhere between and is not pinned down here.
    for (const Case c : {Case{1.05f, 1.0f}, Case{0.95f, 1.0f}, Case{1.1f, 1.1f}, Case{0.9f, 0.9f}}) {
        SCOPED_TRACE(c.scaleAsked);
        view.pixelSnap = true;
        view.resize(1000, 1000);
        view.setImage(picture(1000, 500));
        // The fit gives 1 pixel per unit at zoom 1.
        view.zoom = c.scaleAsked;
        view.updateViewTransform();
        EXPECT_FLOAT_EQ(view.scale, c.scale);
        // The zoom is rewritten along with the scale, so the two stay consistent after snapping.
        EXPECT_FLOAT_EQ(view.zoom, c.scale);
    }
    // A logical size counts content units per image pixel.
    view.setLogicalSize(500.0f, 250.0f, false);
    view.zoom = 1.05f; // 2.1 px per unit, 1.05 px per image pixel
    view.updateViewTransform();
    // 500 units fit 1000 pixels at 2 per unit, and the picture has 2 image pixels per unit.
    // Snapping 1.05 to 1 pixel per image pixel therefore gives a scale of 2, not 1.
    EXPECT_FLOAT_EQ(view.scale, 2.0f);
    EXPECT_FLOAT_EQ(view.zoom, 1.0f);
}

TEST_F(PictureView, CrossesLineAndLayersArePaintedOverThePicture)
{
    view.setImage(picture(200, 100, QColor(0, 0, 255)));
    view.zoomBy(1.0f / 0.92f); // zoom 1: 2 px per unit
    // Content (50, -50) lands at (200 - 100, 150) = (100, 150).
    view.markerPoints = {QPointF(50, -50)};
    view.connectPoints = true;
    QImage s = shown();
    EXPECT_EQ(s.pixel(100, 150), red());
    // The arms are upright and reach 10 pixels from the centre but not 13, and the diagonal stays
    // clear. A single point has nothing to be joined to.
    EXPECT_EQ(s.pixel(110, 150), red());
    EXPECT_EQ(s.pixel(100, 140), red());
    EXPECT_EQ(s.pixel(100, 160), red());
    EXPECT_EQ(s.pixel(113, 150), qRgb(0, 0, 255));
    EXPECT_EQ(s.pixel(105, 155), qRgb(0, 0, 255));

    // Two points: the translucent line joins them.
    view.markerPoints = {QPointF(50, -50), QPointF(150, -50)};
    s = shown();
    // Halfway between the two crosses, beyond their arms, so this shows the joining line alone:
    // some red mixed into the blue.
    const QColor mid = s.pixelColor(200, 150);
    EXPECT_GT(mid.red(), 40);
    EXPECT_LT(mid.red(), 100);
    EXPECT_GT(mid.blue(), 150);
    view.markerPoints.clear();

    GridcrossInteractionLayer cross;
    // Points 0 and 1 span the horizontal line, 2 and 3 the vertical one, in image coordinates with
    // y down. With three points nothing is drawn, not even the complete first pair.
    cross.points = {Point2(0, 25), Point2(200, 25), Point2(100, 0)};
    view.layers = {&cross};
    s = shown();
    // Image row 25 is content y -25, 50 px above the centre.
    EXPECT_EQ(s.pixel(150, 100), qRgb(0, 0, 255));
    cross.points.push_back(Point2(100, 100));
    s = shown();
    const QColor green = s.pixelColor(150, 100);
    EXPECT_GT(green.green(), 180);
    EXPECT_LT(green.blue(), 80);
    EXPECT_GT(s.pixelColor(200, 130).green(), 180); // the vertical line
    cross.visible = false;
    EXPECT_EQ(shown().pixel(150, 100), qRgb(0, 0, 255));
}

TEST_F(PictureView, TheMarkersLayerDrawsCurrentTagsStrongerAndNothingWithoutFrames)
{
    view.setImage(picture(200, 100, QColor(0, 0, 0)));
    view.zoomBy(1.0f / 0.92f); // 2 px per image pixel; image (x, y) at (2x, 2y + 50)
    auto layer = std::make_shared<VisionMarkersInteractionLayer>();
    EXPECT_EQ(layer->historyDepth, 8);
    view.layers = {layer.get()};
    // Tracks without frame times draw nothing.
    MarkerTrack track;
    track.id = 7;
    // The corners have samples but no frame was added, so the layer has no times to place them by.
    for (int k = 0; k < 4; ++k)
        track.corners[size_t(k)].samples.push_back({1, 0, 0});
    layer->ids = {7};
    layer->tracks[7] = track;
    EXPECT_EQ(shown().pixel(10, 60), qRgb(0, 0, 0));
    layer->ids.clear();
    layer->tracks.clear();

    int64_t now = 0;
    // A clock that advances 10 at each call makes the ages of the frames independent of the
    // machine's speed.
    layer->clock = [&] { return now += 10; };
    const std::vector<cv::Point2f> a = {{10, 10}, {50, 10}, {50, 40}, {10, 40}};
    const std::vector<cv::Point2f> b = {{110, 10}, {150, 10}, {150, 40}, {110, 40}};
    layer->addFrame({a, b}, {42, 43});
    layer->addFrame({b}, {43}); // 42 is no longer current
    const QImage s = shown();
    // Inside: the brush (alpha 64) over black gives green 64; the old tag's
    // edge is faint, the current one's full.
    const QColor insideOld = s.pixelColor(2 * 15, 2 * 15 + 50);
    EXPECT_NEAR(insideOld.green(), 64, 3);
    EXPECT_EQ(insideOld.red(), 0);
    // The middle of the left tag's top edge, image (30, 10); the next one is the same spot on the
    // right tag.
    const QColor edgeOld = s.pixelColor(2 * 30, 2 * 10 + 50);
    const QColor edgeNew = s.pixelColor(2 * 130, 2 * 10 + 50);
    EXPECT_GT(edgeNew.green(), 240);
    EXPECT_LT(edgeOld.green(), 140);
    // Faint, but still brighter than the fill of 64, so the old outline is really drawn.
    EXPECT_GT(edgeOld.green(), 64);
    // Each id is written in white inside its outline.
    auto whiteIn = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const QColor c = s.pixelColor(x, y);
                // Outline and fill are pure green, so a pixel with both red and blue can come only
                // from the text.
                if (c.red() > 100 && c.blue() > 100)
                    ++count;
            }
        return count;
    };
    EXPECT_GT(whiteIn(2 * 110, 2 * 10 + 50, 2 * 150, 2 * 40 + 50), 0);
    EXPECT_GT(whiteIn(2 * 10, 2 * 10 + 50, 2 * 50, 2 * 40 + 50), 0);
    // The view holds a plain pointer and, as a fixture member, outlives the local layer.
    view.layers.clear();
}

TEST_F(PictureView, APaintThatThrowsSkipsTheRestAndSaysWhy)
{
    struct Throwing : BitmapInteractionLayer
    {
        // Chooses between the two kinds of failure: std::bad_alloc at first, then an int, which is
        // no std::exception.
        bool memory = true;
        void draw(QTransform, QPainter &) override
        {
            if (memory)
                throw std::bad_alloc();
            throw 1;
        }
    } layer;
    QStringList lines;
    // The message handler is a plain function pointer, so its lambda cannot capture; it reaches
    // the local list through this static.
    static QStringList *sink = nullptr;
    sink = &lines;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { *sink << text; });
    view.setImage(picture(200, 100, QColor(0, 0, 255)));
    // Placed at the middle of the view, where its red cross would cover pixel (200, 150) if
    // painting went on.
    view.markerPoints = {QPointF(100, -50)};
    view.layers = {&layer};
    const QImage s = shown();
    layer.memory = false;
    shown();
    // Restored before the checks, because a failing ASSERT returns early and the handler would
    // then write to a list that is gone.
    qInstallMessageHandler(previous);
    view.layers.clear();
    EXPECT_EQ(s.pixel(200, 150), qRgb(0, 0, 255)); // the cross after the layer was skipped
    // One message from each of the two paints.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(": ran out of memory allocating output data")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("something non-memory related died"));
}
