// The job simulation view offscreen, antialiasing off, over small plans of
// straight cuts: the picture with probes at hand-computed pixels and a
// checked reference, the time slices and the repaint timer, the wheel and
// the zoom limits, the saved image, and the wheel zoom of graphics views.
//
// The probe plan (mm, y up): item 0 a half-power line (50, 10) to (70, 10);
// item 1 a full-power square (10, 30) (30, 30) (30, 10) (10, 10), closed.
// Rapids: the origin to (50, 10), then (70, 10) to (10, 30). Bounds
// (10, 10, 60, 20); in a 300 x 200 widget s = min(300 / 60, 200 / 20) ×
// 0.92 = 4.6, so x_px = 150 + 4.6 (x − 40), y_px = 100 − 4.6 (y − 20): the
// square spans x 12 … 104, y 54 … 146; the line runs along y 146 from x 196
// to 288; the second rapid's middle (40, 20) is the widget's centre; the
// bed (200 x 100) outline's lower edge lies on y 192. The job ends at
// (10, 30), pixel (12, 54), where the head cross is.

#include "ui/dialogs/preview/simulationwidget.h"

#include "app/core/appstate.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "support/filesizelimit.h"
#include "support/goldenimage.h"
#include "support/linepath.h"
#include "ui/alerts/alertbox.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/theme/core_theme.h"
#include "ui/widgets/graphicsviewzoom.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImageReader>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Classic Light's preview roles.
const QColor kBackground(236, 240, 241);
const QColor kLine(31, 31, 31);       // "PreviewBacklash", the cut colour without the backlash flag
const QColor kRapid(249, 153, 153);   // "PreviewMove" #AAFF6D6D over the background
const QColor kBed(192, 243, 196);     // "PreviewProps" #3000FF00 over the background
const QColor kMarker(255, 0, 0);      // "PreviewPlungeRapid"
const QColor kHalfShade(133, 135, 136); // blendColor(background, line, 127)

// Whether a pixel within one of at shows the colour.
::testing::AssertionResult near(const QImage &image, QPoint at, const QColor &colour, int tolerance = 3)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (rgb.rect().contains(p) && !goldenPixelsDiffer(rgb.pixel(p), colour.rgb(), tolerance))
                return ::testing::AssertionSuccess();
        }
    return ::testing::AssertionFailure() << "at (" << at.x() << ", " << at.y() << ") "
                                         << QColor(rgb.pixel(at)).name().toStdString() << ", want "
                                         << colour.name().toStdString();
}

class SimulationView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPrefs = std::exchange(appState().prefs, &prefs);
        savedTheme = std::exchange(appState().theme, &theme);
        savedBed = std::exchange(appState().workspace.activeSize, Point2(200.0f, 100.0f));
        savedDevice = std::exchange(appState().device, nullptr);
        prefs.antialiasing = false;
        layer.subLayers[0].type = CutType_Line;
        layer.subLayers[0].speed = 100.0f;
        widget.resize(300, 200);
    }
    void TearDown() override
    {
        widget.setPlan(nullptr, Point2(), true);
        appState().prefs = savedPrefs;
        appState().theme = savedTheme;
        appState().workspace.activeSize = savedBed;
        appState().device = savedDevice;
        setAlertHandler({});
    }
    // The plan owns the paths; the layer is the test's.
    void probePlan()
    {
        plan.items.append(linePath(&layer, {{50, 10}, {70, 10}}, false, {0.5f, 0.5f}));
        plan.items.append(linePath(&layer, {{10, 30}, {30, 30}, {30, 10}, {10, 10}}, true));
        widget.setPlan(&plan, Point2(), true);
    }
    // Paints until the picture is complete (bounded).
    QImage paintAll()
    {
        QImage picture;
        for (int i = 0; i < 1000; ++i) {
            picture = widget.grab().toImage();
            if (widget.drawingComplete)
                break;
        }
        return picture;
    }
    void wheel(const QPoint &at, int delta)
    {
        QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &event);
    }
    Point2 designPointAt(const QPoint &at) const
    {
        const QPointF p = widget.viewTransform().inverted().map(QPointF(at));
        return Point2(float(p.x()), float(p.y()));
    }

    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    Core_Theme theme; // Classic Light
    Core_Theme *savedTheme = nullptr;
    Point2 savedBed;
    LaserDevice *savedDevice = nullptr;
    CutSetting layer;
    CutPlan plan;
    SimulationWidget widget;
};

TEST_F(SimulationView, APlanWithoutShapesShowsTheOriginAndRedrawsFully)
{
    widget.setPlan(&plan, Point2(), true);
    EXPECT_EQ(widget.viewSize(), QSizeF(100, 100));
    EXPECT_EQ(widget.viewCenter(), Point2(50.0f, 50.0f));
    EXPECT_FALSE(widget.hasView());
    EXPECT_EQ(widget.totalTicks, 1); // (int)(0 × 200 + 0.5) + 1
    const int before = widget.fullRedraws();
    widget.grab();
    widget.grab();
    const QImage picture = widget.grab().toImage();
    EXPECT_EQ(widget.fullRedraws(), before + 3);
    EXPECT_TRUE(near(picture, QPoint(150, 100), kBackground));
    // The view is 0 … 100 both ways, s = min(300, 200) / 100 × 0.92 = 1.84:
    // the bed's lower edge (y 0) lies 92 pixels below the centre.
    EXPECT_TRUE(near(picture, QPoint(150, 192), kBed));
}

TEST_F(SimulationView, TheTransformFitsTheViewAndFollowsTheMirrors)
{
    probePlan();
    struct Case
    {
        bool mirrorX, mirrorY;
        double m11, m22;
    } cases[] = {{false, false, 4.6, -4.6}, {true, false, -4.6, -4.6}, {false, true, 4.6, 4.6}};
    for (const Case &c : cases) {
        prefs.mirrorX = c.mirrorX;
        prefs.mirrorY = c.mirrorY;
        widget.updateTransform();
        const QTransform &t = widget.viewTransform();
        EXPECT_NEAR(t.m11(), c.m11, 1e-4);
        EXPECT_NEAR(t.m22(), c.m22, 1e-4);
        // The view centre (40, 20) sits at the widget's centre.
        EXPECT_NEAR(t.map(QPointF(40, 20)).x(), 150.0, 1e-3);
        EXPECT_NEAR(t.map(QPointF(40, 20)).y(), 100.0, 1e-3);
        EXPECT_NEAR(widget.mmPerPixel(), 1.0 / 4.6, 1e-5);
    }
}

TEST_F(SimulationView, ThePictureShowsCutsRapidsBedAndHead)
{
    prefs.previewShowTraversals = true;
    widget.shadeByPower = true;
    probePlan();
    const QImage picture = paintAll();
    ASSERT_TRUE(widget.drawingComplete);
    EXPECT_TRUE(near(picture, QPoint(58, 146), kLine)) << "the square's lower side at full power";
    EXPECT_TRUE(near(picture, QPoint(104, 100), kLine)) << "its right side";
    EXPECT_TRUE(near(picture, QPoint(242, 146), kHalfShade)) << "the half-power line, blended";
    EXPECT_TRUE(near(picture, QPoint(150, 100), kRapid)) << "the rapid between the two";
    EXPECT_TRUE(near(picture, QPoint(150, 192), kBed)) << "the bed's lower edge";
    EXPECT_TRUE(near(picture, QPoint(12, 48), kMarker)) << "the cross's upper arm";
    EXPECT_TRUE(near(picture, QPoint(150, 30), kBackground));

    const GoldenTolerance tolerance{2, 0.005};
    EXPECT_TRUE(matchesGoldenImage(picture, QStringLiteral("preview"), QStringLiteral("simulation.png"), tolerance));
    EXPECT_TRUE(goldenCatchesBreaks(picture, QStringLiteral("preview"), QStringLiteral("simulation.png"),
                                    QRect(190, 140, 104, 12), tolerance))
        << "a blank picture or one without the half-power line passes";

    // Without shading every cut takes the line colour; with the backlash
    // flag the colour of "PreviewCut" (black).
    widget.shadeByPower = false;
    widget.restartDrawing();
    EXPECT_TRUE(near(paintAll(), QPoint(242, 146), kLine));
    SimulationWidget::backlashDisplay = true;
    widget.restartDrawing();
    const QImage backlash = paintAll();
    SimulationWidget::backlashDisplay = false;
    EXPECT_TRUE(near(backlash, QPoint(242, 146), QColor(0, 0, 0)));
}

TEST_F(SimulationView, InvertedTurnsTheLightnessOfBackgroundAndLines)
{
    const QColor light = SimulationWidget::invertedLightness(kBackground);
    EXPECT_NEAR(light.lightnessF(), 1.0 - kBackground.lightnessF(), 0.01);
    EXPECT_NEAR(light.hslHueF(), kBackground.hslHueF(), 0.01);
    widget.inverted = true;
    probePlan();
    const QImage picture = paintAll();
    EXPECT_TRUE(near(picture, QPoint(150, 30), light, 4));
    EXPECT_TRUE(near(picture, QPoint(58, 146), QColor(224, 224, 224), 4)); // 1 − 31/255 of lightness
}

// The half-power line's shade holds after a rapid has been drawn.
TEST_F(SimulationView, AShadeHoldsAcrossARapid)
{
    widget.shadeByPower = true;
    plan.items.append(linePath(&layer, {{50, 10}, {70, 10}}, false, {0.5f, 0.5f}));
    plan.items.append(linePath(&layer, {{10, 30}, {30, 30}}, false, {0.5f, 0.5f}));
    widget.setPlan(&plan, Point2(), true);
    const QImage picture = paintAll();
    EXPECT_TRUE(near(picture, QPoint(242, 146), kHalfShade));
    EXPECT_TRUE(near(picture, QPoint(58, 54), kHalfShade)) << "the cut after the rapid";
}

// Traversals off: the rapid is not drawn, yet the cross travels along it.
// Two 2 mm cuts 100 mm apart: halfway through the job the head is on the
// rapid between them.
TEST_F(SimulationView, WithoutTraversalsTheCrossStillMovesAlongRapids)
{
    widget.showTraversals = false;
    plan.items.append(linePath(&layer, {{0, 0}, {0, 2}}, false));
    plan.items.append(linePath(&layer, {{100, 0}, {100, 2}}, false));
    widget.setPlan(&plan, Point2(), true);
    widget.currentTick = widget.totalTicks / 2;
    widget.restartDrawing();
    const QImage picture = paintAll();
    // s = min(300 / 100, 200 / 2) × 0.92 = 2.76; x_px = 150 + 2.76 (x − 50).
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int minX = 1000, maxX = -1, rapidPixels = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            if (!goldenPixelsDiffer(rgb.pixel(x, y), kMarker.rgb(), 3))
                minX = std::min(minX, x), maxX = std::max(maxX, x);
            if (!goldenPixelsDiffer(rgb.pixel(x, y), kRapid.rgb(), 6))
                ++rapidPixels;
        }
    ASSERT_GE(maxX, 0) << "no cross";
    const int centre = (minX + maxX) / 2;
    EXPECT_GT(centre, 150 - 138 + 10) << "the cross is past the first cut";
    EXPECT_LT(centre, 150 + 138 - 10) << "and short of the second";
    EXPECT_EQ(rapidPixels, 0);

    widget.showTraversals = true;
    widget.restartDrawing();
    const QImage shown = paintAll();
    // At x 5 mm the rapid from (0, 2) to (100, 0) is at y 1.9 mm: pixel (26, 97.5).
    EXPECT_TRUE(near(shown, QPoint(26, 98), kRapid, 6)) << "the passed part of the rapid";
}

// 3000 segments. The clock says 60 ms more at every look: the first look
// after 1024 segments reads 60, the second after 2048 reads 120 > 100 and
// ends the paint.
TEST_F(SimulationView, ALargeJobIsDrawnInSlicesThatTheTimerContinues)
{
    std::vector<Point2> zigzag;
    for (int i = 0; i <= 1500; ++i)
        zigzag.push_back(Point2(float(i % 2) * 40.0f + 10.0f, 10.0f + float(i) * 0.01f));
    plan.items.append(linePath(&layer, zigzag, false));
    plan.items.append(linePath(&layer, zigzag, false));
    widget.setPlan(&plan, Point2(), true);
    qint64 now = 0;
    widget.sliceClock = [&] { return now += 60; };

    widget.grab();
    EXPECT_FALSE(widget.drawingComplete);
    EXPECT_EQ(widget.simulator.consumedCount, 2048);

    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QApplication::processEvents();
    widget.restartDrawing();

    // The timer asks for paints until the picture is complete, then no more.
    int paints = 0;
    struct Counter : QObject
    {
        int *count;
        explicit Counter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    widget.installEventFilter(&counter);
    QTimerEvent tick(widget.repaintTimerId());
    for (int i = 0; i < 10 && !widget.drawingComplete; ++i) {
        QApplication::sendEvent(&widget, &tick);
        QApplication::processEvents();
    }
    EXPECT_TRUE(widget.drawingComplete);
    EXPECT_GE(paints, 1);
    const int afterComplete = paints;
    QApplication::sendEvent(&widget, &tick);
    QApplication::processEvents();
    EXPECT_EQ(paints, afterComplete) << "a complete picture is not repainted by the timer";

    // ReduceMotion: one paint draws it all.
    prefs.reduceMotion = true;
    widget.restartDrawing();
    widget.grab();
    EXPECT_TRUE(widget.drawingComplete);
    widget.removeEventFilter(&counter);
}

TEST_F(SimulationView, WheelStepsAccumulateAndKeepThePointUnderTheMouse)
{
    probePlan();
    const QPoint mouse(60, 40);
    const Point2 under = designPointAt(mouse);

    wheel(mouse, 40);
    wheel(mouse, 40);
    wheel(mouse, 40);
    const float threeSmall = widget.zoom();
    EXPECT_NEAR(threeSmall, 0.92f * 1.1764705f, 1e-4f);
    const Point2 after = designPointAt(mouse);
    EXPECT_NEAR(after.x, under.x, 1e-3f);
    EXPECT_NEAR(after.y, under.y, 1e-3f);

    SimulationWidget other;
    other.resize(300, 200);
    other.setPlan(&plan, Point2(), true);
    QWheelEvent one(mouse, other.mapToGlobal(mouse), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QApplication::sendEvent(&other, &one);
    EXPECT_NEAR(other.zoom(), threeSmall, 1e-5f);
    other.setPlan(nullptr, Point2(), true);

    // 30 does nothing; 30 more make one step of 40 and leave 20; turning
    // back by 60 leaves -40: one step out.
    const float before = widget.zoom();
    wheel(mouse, 30);
    EXPECT_EQ(widget.zoom(), before);
    wheel(mouse, 30);
    EXPECT_NEAR(widget.zoom(), before * std::pow(1.1764705f, 1.0f / 3.0f), 1e-5f);
    const float stepped = widget.zoom();
    wheel(mouse, -60);
    EXPECT_NEAR(widget.zoom(), stepped * std::pow(0.85f, 1.0f / 3.0f), 1e-5f);

    // InvertMouseZoom turns the wheel round.
    prefs.invertMouseZoom = true;
    const float inverted = widget.zoom();
    wheel(mouse, 120);
    EXPECT_NEAR(widget.zoom(), inverted * 0.85f, 1e-5f);
}

TEST_F(SimulationView, TheZoomStaysWithinItsLimits)
{
    probePlan();
    const QPoint mouse(60, 40);
    for (int i = 0; i < 200; ++i)
        wheel(mouse, 1200);
    EXPECT_EQ(widget.zoom(), SimulationWidget::kMaxZoom);
    const Point2 under = designPointAt(mouse);
    wheel(mouse, 1200);
    EXPECT_NEAR(designPointAt(mouse).x, under.x, 1e-3f) << "at the limit the point stays as well";
    widget.zoomBy(1.25f);
    EXPECT_EQ(widget.zoom(), SimulationWidget::kMaxZoom);
    for (int i = 0; i < 400; ++i)
        wheel(mouse, -1200);
    EXPECT_EQ(widget.zoom(), SimulationWidget::kMinZoom);
    widget.zoomBy(0.8f);
    EXPECT_EQ(widget.zoom(), SimulationWidget::kMinZoom);

    // A double-click brings back 0.92 and the plan's centre; a drag pans.
    QTest::mouseDClick(&widget, Qt::LeftButton, Qt::NoModifier, mouse);
    EXPECT_EQ(widget.zoom(), SimulationWidget::kInitialZoom);
    EXPECT_EQ(widget.viewCenter(), Point2(40.0f, 20.0f));
    QTest::mousePress(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(146, 100), widget.mapToGlobal(QPointF(146, 100)), Qt::NoButton,
                     Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    QTest::mouseRelease(&widget, Qt::MiddleButton, Qt::NoModifier, QPoint(146, 100));
    EXPECT_NEAR(widget.viewCenter().x, 40.0f - 46.0f / 4.6f, 1e-3f) << "the content follows the mouse";
}

TEST_F(SimulationView, BlendColorMixesEachChannelInIntegers)
{
    struct Case
    {
        QColor a, b;
        int t;
        QColor want;
    } cases[] = {
        {QColor(236, 240, 241), QColor(31, 31, 31), 127, QColor(133, 135, 136)},
        {QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 255, QColor(255, 255, 255, 255)},
        {QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 0, QColor(0, 0, 0, 0)},
        // (10 × 155 + 20 × 100) / 255 = 13.9 → 13; (200 × 155 + 100 × 100) / 255 = 160.8 → 160
        {QColor(10, 200, 0, 255), QColor(20, 100, 255, 0), 100, QColor(13, 160, 100, 155)},
        {QColor(10, 200, 0), QColor(20, 100, 0), 1, QColor(10, 199, 0)},
    };
    for (const Case &c : cases) {
        const QColor got = SimulationWidget::blendColor(c.a, c.b, c.t);
        EXPECT_EQ(got.rgba(), c.want.rgba()) << c.t << ": " << got.name(QColor::HexArgb).toStdString();
    }
}

TEST_F(SimulationView, TheSavedImageHasTheViewsSizeAndNeitherCrossNorBed)
{
    widget.shadeByPower = true;
    probePlan();
    paintAll();
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        bool inverted, transparent;
        QColor background, square, line;
        int alpha;
    } cases[] = {
        // Grey 255 − (int)(power × 255): 0 at full power, 128 at half.
        {"plain.png", false, false, QColor(255, 255, 255), QColor(0, 0, 0), QColor(128, 128, 128), 255},
        {"transparent.png", false, true, QColor(255, 255, 255), QColor(0, 0, 0), QColor(128, 128, 128), 0},
        // Inverted: white lines on black, the grey rising with power.
        {"inverted.png", true, false, QColor(0, 0, 0), QColor(255, 255, 255), QColor(127, 127, 127), 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        widget.inverted = c.inverted;
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(widget.renderToFile(path, c.transparent));
        const QImage saved(path);
        ASSERT_EQ(saved.size(), widget.size());
        EXPECT_EQ(qAlpha(saved.pixel(150, 30)), c.alpha);
        if (c.alpha == 255) {
            EXPECT_TRUE(near(saved, QPoint(150, 30), c.background, 0));
        }
        EXPECT_TRUE(near(saved, QPoint(58, 146), c.square, 0));
        EXPECT_TRUE(near(saved, QPoint(242, 146), c.line, 0));
        if (c.alpha == 255) {
            EXPECT_TRUE(near(saved, QPoint(150, 100), QColor(255, 0, 0), 200)) << "the rapid, reddish";
            EXPECT_TRUE(near(saved, QPoint(12, 48), c.background, 0)) << "no cross";
            EXPECT_TRUE(near(saved, QPoint(150, 192), c.background, 0)) << "no bed outline";
        }
    }
    widget.inverted = false;
    const QString jpeg = dir.filePath(QStringLiteral("picture.jpg"));
    ASSERT_TRUE(widget.renderToFile(jpeg, false));
    EXPECT_EQ(QImageReader(jpeg).format(), QByteArray("jpeg"));
    EXPECT_EQ(QImage(jpeg).size(), widget.size());
}

TEST_F(SimulationView, AFailedSaveSaysSoAndKeepsTheOldFile)
{
    probePlan();
    QList<AlertBoxRequest> boxes;
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes << box;
        return 0;
    });
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("notafolder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = blocker.fileName() + QStringLiteral("/picture.png");
    EXPECT_FALSE(widget.renderToFile(path, false));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Critical);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Save failed"));
    // With the system's reason below.
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Vantor was unable to write to '%1'\n\n").arg(path)))
        << boxes[0].text.toStdString();

    // A format nobody writes: the old file of that name stays as it was.
    QFile old(dir.filePath(QStringLiteral("picture.nothing")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old picture");
    old.close();
    EXPECT_FALSE(widget.renderToFile(old.fileName(), false));
    EXPECT_EQ(boxes.size(), 2);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old picture"));
}

// Too little room for the picture, one byte short and with a few hundred
// bytes left: the box says why and the older picture stays whole.
TEST_F(SimulationView, APictureWithTooLittleRoomSaysWhyAndKeepsTheOldFile)
{
    probePlan();
    QList<AlertBoxRequest> boxes;
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes << box;
        return 0;
    });
    QTemporaryDir dir;
    const QString probe = dir.filePath(QStringLiteral("probe.png"));
    ASSERT_TRUE(widget.renderToFile(probe, false));
    const qint64 size = QFileInfo(probe).size();
    ASSERT_GT(size, 301);
    ASSERT_TRUE(QFile::remove(probe));
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old picture");
    }
    for (const qint64 cap : {size - 1, qint64(300)}) {
        SCOPED_TRACE(cap);
        boxes.clear();
        bool saved = true;
        {
            FileSizeLimit limit{rlim_t(cap)};
            ASSERT_TRUE(limit.active());
            saved = widget.renderToFile(path, false);
        }
        EXPECT_FALSE(saved);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Vantor was unable to write to '%1'\n\n%2")
                                     .arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
        QFile back(path);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), QByteArray("old picture"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"picture.png"});
    }
}

class ViewZoom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.setSceneRect(0, 0, 2000, 2000);
        scene.addRect(0, 0, 2000, 2000);
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        zoom = std::make_unique<GraphicsViewZoom>(&view);
        // No key held, whatever modifier state an earlier test left behind.
        setKeyboardModifiersReader([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
    }
    void TearDown() override { setKeyboardModifiersReader({}); }
    void moveTo(const QPoint &at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }
    bool wheel(const QPoint &at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWheelEvent event(QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    }

    QGraphicsScene scene;
    QGraphicsView view{&scene};
    std::unique_ptr<GraphicsViewZoom> zoom;
};

TEST_F(ViewZoom, SmallMovesLeaveTheTargetAndAWheelZoomsAboutIt)
{
    EXPECT_TRUE(view.hasMouseTracking());
    moveTo(QPoint(100, 80));
    const QPointF target = zoom->targetScenePos();
    EXPECT_EQ(target, view.mapToScene(QPoint(100, 80)));
    moveTo(QPoint(105, 85)); // 5 pixels: not more than 5
    EXPECT_EQ(zoom->targetScenePos(), target);
    moveTo(QPoint(106, 80));
    EXPECT_EQ(zoom->targetScenePos(), view.mapToScene(QPoint(106, 80)));
    moveTo(QPoint(100, 80));

    QSignalSpy zoomed(zoom.get(), &GraphicsViewZoom::zoomed);
    const QPointF under = zoom->targetScenePos();
    wheel(QPoint(100, 80), 120);
    EXPECT_EQ(zoomed.size(), 1);
    EXPECT_NEAR(view.transform().m11(), std::pow(1.0015, 120.0), 1e-9);
    EXPECT_NEAR(view.transform().m22(), std::pow(1.0015, 120.0), 1e-9);
    const QPointF back = view.mapFromScene(under);
    EXPECT_NEAR(back.x(), 100.0, 1.5);
    EXPECT_NEAR(back.y(), 80.0, 1.5);

    // Ctrl held while no modifier is asked for: the view's own wheel.
    setKeyboardModifiersReader([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
    const double scale = view.transform().m11();
    wheel(QPoint(100, 80), 120, Qt::ControlModifier);
    EXPECT_EQ(zoomed.size(), 1);
    EXPECT_EQ(view.transform().m11(), scale);
}

} // namespace
