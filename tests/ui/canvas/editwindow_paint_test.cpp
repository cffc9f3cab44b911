#include "canvasrig.h"

#include "CoreGui/laser/placeholderprotocol.h"
#include "app/core/laserevent.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/shapes/bitmapshape.h"
#include "model/undo/undopathedit.h"
#include "support/circlepath.h"
#include "support/goldenimage.h"
#include "ui/tools/selectiontool.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The picture of one paint, antialiasing off so pixels can be probed.
QImage paint(CanvasRig &rig)
{
    rig.prefs.antialiasing = false;
    const QImage shown = rig.canvas.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, rig.canvas.offscreen.convertToFormat(QImage::Format_ARGB32));
    return shown;
}

QColor at(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

QColor grey(int g)
{
    return QColor(g, g, g);
}

// Colour c drawn with alpha a over the plain background grey g.
QColor over(const QColor &c, int a, int g)
{
    auto mix = [&](int v) { return (v * a + g * (255 - a) + 127) / 255; };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

::testing::AssertionResult near(const QColor &got, const QColor &want, int tolerance = 1)
{
    if (std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance
        && std::abs(got.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.name().toStdString() << " want "
                                         << want.name().toStdString();
}

// Whether the column x or its neighbour x - 1 shows the colour at row y
// (an aliased line on a whole coordinate may fall on either).
bool columnShows(const QImage &image, int x, int y, const QColor &c)
{
    return near(at(image, x, y), c) || near(at(image, x - 1, y), c);
}

struct GalvoProtocol : PlaceholderProtocol
{
    GalvoProtocol() : PlaceholderProtocol(QStringLiteral("Galvo")) {}
    bool isGalvo() const override { return true; }
};

// The canvas paints aliased: a tighter colour tolerance than the default
// makes the grid's grey (224 on 248) content too.
const GoldenTolerance kCanvasTolerance{16, 0.02};

::testing::AssertionResult matchesGolden(const QImage &image, const QString &name)
{
    return matchesGoldenImage(image, QStringLiteral("canvas"), name, kCanvasTolerance);
}

::testing::AssertionResult catchesBreaks(const QImage &image, const QString &name, const QRect &feature)
{
    return goldenCatchesBreaks(image, QStringLiteral("canvas"), name, feature, kCanvasTolerance);
}

// How many pixels of the rectangle show the colour.
int pixelsOf(const QImage &image, const QRect &r, const QColor &c, int tolerance = 8)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += near(at(image, x, y), c, tolerance) ? 1 : 0;
    return n;
}

} // namespace

TEST(EditWindowPaint, BackgroundAndTheReusedImage)
{
    CanvasRig rig;
    rig.prefs.setGridShade(255);
    QImage image = paint(rig);
    EXPECT_TRUE(near(at(image, 200, 150), grey(248)));
    const uchar *bits = rig.canvas.offscreen.constBits();
    rig.canvas.grab();
    EXPECT_EQ(rig.canvas.offscreen.constBits(), bits);
    rig.canvas.resize(300, 200);
    rig.canvas.grab();
    EXPECT_EQ(rig.canvas.offscreen.size(), QSize(300, 200));

    rig.prefs.darkBackground = true;
    image = paint(rig);
    EXPECT_TRUE(near(at(image, 150, 100), grey(72)));
    EXPECT_EQ(rig.canvas.backgroundGrey, 72);
}

TEST(EditWindowPaint, OnlyTheCentreCrossWithoutGridShade)
{
    CanvasRig rig;
    rig.prefs.setGridShade(255);
    rig.prefs.showCenterCross = true;
    const QImage image = paint(rig);
    int black = 0;
    for (int y = 60; y < 240; ++y) {
        for (int x = 60; x < 340; ++x) {
            const QColor c = at(image, x, y);
            const bool onCross = x == 200 || x == 199 || y == 150 || y == 149;
            if (near(c, Qt::black) && onCross)
                ++black;
            else
                EXPECT_TRUE(near(c, grey(248))) << x << "," << y;
        }
    }
    // Dashes of 5 on, 5 off over both arms.
    EXPECT_GT(black, 200);
    EXPECT_LT(black, 280);
}

TEST(EditWindowPaint, MinorGridLinesFadeIn)
{
    CanvasRig rig;
    rig.prefs.setGridSpacing(10.0f);
    struct Case
    {
        float zoom;
        int minorShade; // 0: no minor lines
    };
    // s = 224 on b = 248: mid 236; t = (c - 60) / 120.
    const Case cases[] = {{8.0f, 0}, {10.0f, 244}, {18.0f, 236}, {30.0f, 236}};
    for (const Case &c : cases) {
        rig.canvas.zoom = c.zoom;
        const QImage image = paint(rig);
        // Design x 200 sits at pixel 200; a minor line 1 mm right of it.
        const int minorX = 200 + int(c.zoom);
        EXPECT_TRUE(columnShows(image, 200, 120, grey(224))) << c.zoom;
        if (c.minorShade)
            EXPECT_TRUE(columnShows(image, minorX, 120, grey(c.minorShade))) << c.zoom;
        else
            EXPECT_TRUE(near(at(image, minorX, 120), grey(248))) << c.zoom;
    }
    // On the dark background the shade moves: (2 x 224 - 496) / 3 + 72 = 56.
    rig.prefs.darkBackground = true;
    rig.canvas.zoom = 1.0f;
    const QImage dark = paint(rig);
    EXPECT_TRUE(columnShows(dark, 200, 120, grey(56)));
}

TEST(EditWindowPaint, LayerColoursFadedAndFlashing)
{
    CanvasRig rig;
    rig.prefs.setGridShade(255);
    CutSetting *red = rig.layer(QColor(255, 0, 0));
    CutSetting *off = rig.layer(QColor(255, 0, 0));
    off->doOutput = false;
    rig.rect(50, 50, 40, 40, red);
    rig.rect(150, 50, 40, 40, off);
    QImage image = paint(rig);
    // The bottom edge y = 50 lies on pixel row 250 (or 249).
    auto rowShows = [&](int x, const QColor &c) { return near(at(image, x, 250), c) || near(at(image, x, 249), c); };
    EXPECT_TRUE(rowShows(70, QColor(255, 0, 0)));
    // (c + 2 x 248) / 3, truncated.
    EXPECT_TRUE(rowShows(170, QColor(250, 165, 165)));

    rig.canvas.setFlashLayer(red, 3);
    image = paint(rig);
    EXPECT_TRUE(rowShows(70, Qt::black));
    rig.canvas.flashTicks = 2;
    image = paint(rig);
    EXPECT_TRUE(rowShows(70, Qt::white));
}

TEST(EditWindowPaint, TinyShapesAreDotsAndTabsAreRings)
{
    CanvasRig rig;
    rig.prefs.setGridShade(255);
    CutSetting *layer = rig.layer(QColor(0, 0, 255));
    rig.rect(100.2f, 100.2f, 0.5f, 0.5f, layer);
    QImage image = paint(rig);
    EXPECT_TRUE(near(at(image, 100, 199), QColor(0, 0, 255)) || near(at(image, 100, 200), QColor(0, 0, 255)));
    EXPECT_TRUE(near(at(image, 103, 196), grey(248)));

    PathShape *tabbed = rig.rect(200, 100, 60, 40, layer);
    layer->setTabsEnabled(true);
    tabbed->setTabs({Point2(230, 100)}, true);
    image = paint(rig);
    // A 10-pixel ring filled with (255, 0, 0, 96), beside the outline.
    EXPECT_TRUE(near(at(image, 233, 197), over(QColor(255, 0, 0), 96, 248), 2));
    // Automatic tabs are green.
    layer->manualTabs = false;
    image = paint(rig);
    const QList<Point2> automatic = tabbed->getTabs(false, false);
    ASSERT_FALSE(automatic.isEmpty());
    const QPoint t = rig.px(tabbed->globalTransform().map(automatic[0]));
    const QPoint inside(t.x() + (t.x() > 245 ? -3 : 3), t.y() + (t.y() > 180 ? -3 : 3));
    EXPECT_TRUE(near(at(image, inside.x(), inside.y()), over(QColor(0, 255, 0), 96, 248), 2));
}

TEST(EditWindowPaint, MarkersAndTheirAbsenceForGalvoDevices)
{
    CanvasRig rig;
    rig.prefs.setGridShade(255);
    // The job's origin is the document's; the preferences' (right, top) is
    // only where a new document starts.
    setAnchorH(appState().document->optimizeSettings, 1, nullptr);
    setAnchorV(appState().document->optimizeSettings, 1, nullptr);
    ASSERT_EQ(rig.prefs.alignH(), 2);
    rig.host->startFrom = 0; // the workspace's middle
    rig.canvas.setShowLaserPosition(true);
    rig.canvas.setLaserPosition(Point2(100, 100));
    QImage image = paint(rig);
    EXPECT_TRUE(near(at(image, 3, 297), QColor(192, 0, 0)));                   // origin square
    EXPECT_TRUE(near(at(image, 201, 151), over(QColor(0, 192, 0), 128, 248), 2)); // job origin
    EXPECT_TRUE(near(at(image, 100, 200), over(QColor(128, 0, 0), 128, 248), 2)); // laser head
    // With output bounds the job origin is their anchor.
    rig.host->hasOutputBounds = true;
    rig.host->output = Rect2(20, 20, 60, 40);
    image = paint(rig);
    EXPECT_TRUE(near(at(image, 51, 261), over(QColor(0, 192, 0), 128, 248), 2));

    GalvoProtocol galvo;
    appState().protocol = &galvo;
    image = paint(rig);
    appState().protocol = nullptr;
    EXPECT_TRUE(near(at(image, 3, 297), grey(248)));
    EXPECT_TRUE(near(at(image, 51, 261), grey(248)));
    EXPECT_TRUE(near(at(image, 100, 200), grey(248)));
}

TEST(EditWindowPaint, FilledLayersThatShareAnOrdinalAreAllPainted)
{
    CanvasRig rig;
    rig.prefs.setGridShade(255);
    rig.prefs.filledView = true;
    CutSetting *red = rig.layer(QColor(255, 0, 0), {CutType_Fill});
    CutSetting *green = rig.layer(QColor(0, 200, 0), {CutType_Fill});
    ASSERT_EQ(red->ordinal, green->ordinal);
    rig.rect(50, 50, 40, 40, red);
    rig.rect(150, 50, 40, 40, green);
    const QImage image = paint(rig);
    EXPECT_TRUE(near(at(image, 70, 230), QColor(255, 0, 0)));
    EXPECT_TRUE(near(at(image, 170, 230), QColor(0, 200, 0)));
    // A fill layer switched off for output fills in the faded colour.
    green->doOutput = false;
    const QImage faded = paint(rig);
    EXPECT_TRUE(near(at(faded, 170, 230), QColor((0 + 496) / 3, (200 + 496) / 3, (0 + 496) / 3)));
}

TEST(EditWindowPaint, CrossHairFollowsThePosition)
{
    CanvasRig rig;
    rig.prefs.setGridShade(255);
    rig.prefs.showFullSpanCursor = true;
    rig.canvas.positionText(Point2(120, 80));
    const QImage image = paint(rig);
    int dashes = 0;
    for (int x = 0; x < 400; ++x)
        dashes += near(at(image, x, 220), QColor(128, 128, 128)) ? 1 : 0;
    EXPECT_GT(dashes, 150); // 3 on, 3 off across the widget
    EXPECT_LT(dashes, 250);
}

TEST(EditWindowPaint, GoldenGridWithLabels)
{
    CanvasRig rig(240, 180);
    rig.useWorkspaceOfWidgetSize();
    rig.prefs.setGridSpacing(10.0f);
    const QImage image = paint(rig);
    EXPECT_TRUE(matchesGolden(image, "grid_labels.png"));
    // One pixel per mm, Y up: design (x, y) at pixel (x, 180 - y). Cells of
    // 10 px (no minor lines below 80 px) in the shade 224 on the 248
    // background; labels every 80 (10 doubled until 50 px or more) in grey
    // 130, centred over x 80 at the top; at design (0, 0) the origin
    // marker's 6 px square in (192, 0, 0) under the job-origin marker's
    // (0, 192, 0) at alpha 128 (the workspace's anchor, with no design):
    // (96, 96, 0) where they overlap.
    EXPECT_TRUE(goldenProbesHold(image, {{{55, 95}, grey(248), 2, "inside a cell"},
                                         {{155, 135}, grey(248), 2, "inside a cell"},
                                         {{155, 130}, grey(224), 2, "the line y = 50"},
                                         {{3, 177}, QColor(96, 96, 0), 4, "origin markers"},
                                         {{125, 95}, grey(248), 2, "no centre cross"}}));
    EXPECT_TRUE(columnShows(image, 50, 95, grey(224))) << "the line x = 50";
    EXPECT_TRUE(columnShows(image, 150, 25, grey(224))) << "the line x = 150";
    EXPECT_GT(pixelsOf(image, QRect(66, 4, 28, 14), grey(130), 40), 8) << "the label 80 at the top";
    EXPECT_EQ(pixelsOf(image, QRect(30, 4, 28, 14), grey(130), 40), 0) << "no label at 40";
    EXPECT_TRUE(catchesBreaks(image, "grid_labels.png", QRect(0, 0, 240, 22))); // the top labels
}

TEST(EditWindowPaint, GoldenSelectionHandles)
{
    CanvasRig rig(240, 180);
    rig.useWorkspaceOfWidgetSize();
    rig.prefs.setGridShade(255);
    PathShape *a = rig.rect(80, 60, 80, 60);
    rig.host->selectionList.add(a);
    rig.host->selectTool(1);
    const QImage image = paint(rig);
    EXPECT_TRUE(matchesGolden(image, "selection_handles.png"));
    // The square spans pixels x 80 .. 160, y 60 .. 120 (box centre c at
    // 120, 90; one pixel per mm): its top edge is dashed (some pixels drawn,
    // some not). Scale handles stand 10 px off the box at c + k (w/2 + 10),
    // r (h/2 + 10): x 70, 120, 170 and y 50, 90, 130 in pixels; the move
    // handle at c; the shear handles at (x + w + 10, y + 0.75 h + 5) and
    // (x + 0.75 w + 5, y + h + 10): pixels (170, 70) and (145, 50). Between
    // them the background shows.
    const int dashes = pixelsOf(image, QRect(84, 60, 72, 1), grey(248), 2);
    EXPECT_GT(dashes, 10) << "gaps in the dashed edge";
    EXPECT_LT(dashes, 62) << "dashes on the edge";
    for (const QPoint h : {QPoint(70, 50), QPoint(120, 50), QPoint(170, 50), QPoint(70, 90), QPoint(170, 90),
                           QPoint(70, 130), QPoint(120, 130), QPoint(170, 130), QPoint(120, 90), QPoint(170, 70),
                           QPoint(145, 50)})
        EXPECT_FALSE(near(at(image, h.x(), h.y()), grey(248), 8)) << "a handle at " << h.x() << ", " << h.y();
    for (const QPoint gap : {QPoint(95, 50), QPoint(70, 110), QPoint(100, 75), QPoint(145, 130)})
        EXPECT_TRUE(near(at(image, gap.x(), gap.y()), grey(248), 2)) << "background at " << gap.x() << ", " << gap.y();
    EXPECT_TRUE(catchesBreaks(image, "selection_handles.png", QRect(56, 36, 30, 30))); // the top left corner
}

TEST(EditWindowPaint, GoldenFilledLayer)
{
    CanvasRig rig(240, 180);
    rig.useWorkspaceOfWidgetSize();
    rig.prefs.setGridShade(255);
    rig.prefs.filledView = true;
    CutSetting *fill = rig.layer(QColor(0, 128, 255), {CutType_Fill});
    PathShape *outer = rig.rect(40, 40, 160, 100, fill);
    // A hole: the inner square reversed makes one path of two parts.
    outer->verts.append(Vert(80, 70));
    outer->verts.append(Vert(80, 110));
    outer->verts.append(Vert(160, 110));
    outer->verts.append(Vert(160, 70));
    for (int i = 0; i < 4; ++i)
        outer->prims.append(Prim(Prim::Line, 4 + i, 4 + (i + 1) % 4));
    outer->invalidate();
    const QImage image = paint(rig);
    EXPECT_TRUE(matchesGolden(image, "filled_layer.png"));
    // The fill in the layer colour over pixels x 40 .. 200, y 40 .. 140,
    // the hole (x 80 .. 160, y 70 .. 110) and the outside in the background.
    const QColor blue(0, 128, 255);
    EXPECT_TRUE(goldenProbesHold(image, {{{60, 90}, blue, 2, "left of the hole"},
                                         {{120, 50}, blue, 2, "above the hole"},
                                         {{198, 138}, blue, 2, "lower right corner"},
                                         {{120, 90}, grey(248), 2, "the hole"},
                                         {{20, 90}, grey(248), 2, "left of the fill"},
                                         {{204, 90}, grey(248), 2, "right of the fill"}}));
    EXPECT_TRUE(catchesBreaks(image, "filled_layer.png", QRect(160, 40, 42, 102))); // the fill's right part
}

namespace {

// The canvas painted with everything it kept from earlier paints forgotten:
// the plain pass to hold a kept picture against.
QImage paintAfresh(CanvasRig &rig)
{
    rig.canvas.designKept = false;
    rig.canvas.designUnder = QImage();
    return rig.canvas.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage grabbed(CanvasRig &rig)
{
    return rig.canvas.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(EditWindowPaint, AFillFollowsItsShapeThroughEditsMovesAndUndo)
{
    CanvasRig rig;
    rig.prefs.setGridShade(255);
    rig.prefs.filledView = true;
    rig.prefs.antialiasing = false;
    const QColor blue(0, 128, 255);
    CutSetting *fill = rig.layer(blue, {CutType_Fill});
    // Design (x, y) is pixel (x, 300 - y): the square 40 .. 100 by 40 .. 100
    // fills pixels x 40 .. 100, y 200 .. 260.
    PathShape *square = rig.rect(40, 40, 60, 60, fill);
    for (int i = 0; i < 3; ++i)
        grabbed(rig);
    ASSERT_GT(rig.canvas.designReuses, 0) << "a design standing still is laid down again";

    struct Step
    {
        const char *what;
        std::function<void()> change;
        QPoint filled;  // a pixel the fill now covers
        QPoint cleared; // a pixel it has left
    };
    const Step steps[] = {
        {"a corner pushed in, outside the history",
         [&] {
             square->verts[2].x = 70;
             square->verts[2].y = 70;
             square->invalidate();
         },
         {55, 220}, {90, 210}},
        {"the shape dragged 100 mm right with the selection tool",
         [&] {
             rig.host->selectTool(1);
             rig.drag(Point2(40, 60), Point2(140, 60)); // from its left edge
         },
         {150, 250}, {50, 250}},
        {"the move undone",
         [&] {
             appState().undoManager->undo();
             rig.canvas.laserEvent(ShapesTransformed);
         },
         {50, 250}, {150, 250}},
        {"the corner put back through the history",
         [&] {
             VertEdit edit;
             edit.path = square;
             edit.index = 2;
             edit.vert = Vert(100, 100);
             appState().undoManager->push(new UndoEditVerts({edit}));
             rig.canvas.laserEvent(ShapesTransformed);
         },
         {90, 210}, {150, 250}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        for (int i = 0; i < 3; ++i) {
            const QImage image = grabbed(rig);
            EXPECT_TRUE(near(at(image, step.filled.x(), step.filled.y()), blue)) << "paint " << i;
            EXPECT_TRUE(near(at(image, step.cleared.x(), step.cleared.y()), grey(248))) << "paint " << i;
        }
        const QImage kept = grabbed(rig);
        EXPECT_EQ(kept, paintAfresh(rig));
    }
}

TEST(EditWindowPaint, AKeptDesignIsThePlainPassPixelForPixel)
{
    CanvasRig rig;
    rig.prefs.antialiasing = true;
    CutSetting *lines = rig.layer(QColor(200, 0, 0));
    CutSetting *fill = rig.layer(QColor(0, 128, 255), {CutType_Fill});
    rig.rect(30, 30, 80, 50, lines);
    PathShape *square = rig.rect(150, 60, 70, 70, fill);
    PathShape *circle = makeCircle(300, 150, 60);
    circle->layer = fill;
    appState().document->addShape(circle, false);
    PathShape *dot = rig.rect(250, 250, 0.5f, 0.5f, lines);
    (void)dot;

    struct Case
    {
        const char *what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"a layer colour", [&] { fill->paletteEntry->color = QColor(0, 160, 60); }},
        {"a layer off for output", [&] { lines->doOutput = false; }},
        {"a selected shape", [&] { circle->setSelected(true); }},
        {"the dashes moved on", [&] { rig.canvas.animationCounter += 3; }},
        {"a shape turned", [&] {
             square->transform = Matrix2::fromQTransform(QTransform().rotate(17)) * square->transform;
             square->invalidate();
         }},
        {"the view zoomed", [&] { rig.canvas.zoomBy(1.5f); }},
        {"the grid shown finer", [&] { rig.prefs.setGridSpacing(5.0f); }},
    };
    for (bool filled : {false, true}) {
        rig.prefs.filledView = filled;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(filled ? "filled, " : "outlines, ") + c.what);
            // A picture kept and laid down, then the change and the paints
            // after it, each held against the plain pass.
            const int reuses = rig.canvas.designReuses;
            for (int i = 0; i < 3; ++i)
                grabbed(rig);
            EXPECT_GT(rig.canvas.designReuses, reuses);
            c.change();
            QList<QImage> after;
            for (int i = 0; i < 3; ++i)
                after.append(grabbed(rig));
            const QImage plain = paintAfresh(rig);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(after[i], plain) << "paint " << i << " after the change";
        }
    }
}
