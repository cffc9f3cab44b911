// Painting the canvas: background, grid, markers and labels, the design in
// outlines or filled by layer, and the tool's overlay, into a reused image.

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/statictables.h"
#include "geometry/paint/paintorder.h"
#include "geometry/paint/shapepainter.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/modelshape.h"
#include "model/shapes/pathshape.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/paintsignature.h"
#include "ui/canvas/uitool.h"
#include "ui/canvas/viewscale.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Indices into canvasDashPatterns().
constexpr int kDashCopy = 0;
constexpr int kDashSelected = 1;
constexpr int kDashSelectedInGroup = 2;
constexpr int kDashTool = 3;
constexpr int kDashToolInGroup = 4;
constexpr int kDashCrossHair = 5;
constexpr int kDashCentreCross = 6;

// Lower bound for the spacing used by drawGrid and drawEdgeLabels. Both divide by the spacing, so
// a zero preference would otherwise give endless or undefined steps.
constexpr float kMinGridSpacing = 0.05f;
// A grid of more lines than this per direction is not drawn line by line
// (only a broken workspace or spacing gets there).
constexpr int kMaxGridLines = 200000;

// With no protocol set the answer is false, so the origin square, job origin and laser markers are
// still drawn.
bool galvoProtocol()
{
    const Protocol *protocol = appState().protocol;
    return protocol && protocol->isGalvo();
}

// Falls back to black for a shape without a layer and for a layer without a palette entry, so
// callers need no null check of their own.
QColor layerColour(const CutSetting *layer)
{
    return layer && layer->paletteEntry ? layer->paletteEntry->color : QColor(Qt::black);
}

// A cosmetic pen stays one pixel wide under any transform. The grid needs this because it is drawn
// in design units with the view transform set on the painter.
QPen cosmeticPen(const QColor &colour)
{
    QPen pen(colour, 0);
    pen.setCosmetic(true);
    return pen;
}

// The cast is unchecked, so callers must have tested for ShapeType::Group first.
QList<Shape *> childrenOf(Shape *group)
{
    QList<Shape *> children;
    for (Shape *c = static_cast<GroupShape *>(group)->firstChild(); c; c = GroupShape::nextSibling(c))
        children.append(c);
    return children;
}

// Both ends must index an existing vertex. walkOutline relies on this before it reads the vertex
// list.
bool validPrim(const Prim &p, qsizetype vertexCount)
{
    return p.start >= 0 && p.start < vertexCount && p.end >= 0 && p.end < vertexCount;
}

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

// Yields widget pixels per picture pixel along each side of the picture. The hypotenuse of a
// matrix row is the length of a transformed unit vector, so rotation does not alter the result. At
// zoom 2, a picture 400 pixels wide with halfWidth 50 gives 2 * 100 / 400 = 0.5. An empty image
// leaves both factors at 1.
void EditWindow::pictureScale(const QTransform &t, BitmapShape *bitmap, float &kx, float &ky)
{
    const QImage &image = bitmap->finalImage.isNull() && bitmap->sourceImage ? *bitmap->sourceImage
                                                                            : bitmap->finalImage;
    kx = ky = 1.0f;
    if (image.width() > 0 && image.height() > 0) {
        kx = float(std::hypot(t.m11(), t.m12()) * 2.0 * bitmap->halfWidth / image.width());
        ky = float(std::hypot(t.m21(), t.m22()) * 2.0 * bitmap->halfHeight / image.height());
    }
}

// Mixes one part colour with two parts background grey and keeps the alpha. Pure red on the light
// background of 248 becomes (250, 165, 165). It reads backgroundGrey, which paintEvent sets before
// anything is drawn.
QColor EditWindow::fadedColour(const QColor &c) const
{
    const int g = backgroundGrey;
    return QColor((c.red() + 2 * g) / 3, (c.green() + 2 * g) / 3, (c.blue() + 2 * g) / 3, c.alpha());
}

// ---- the pass ----

void EditWindow::paintEvent(QPaintEvent *)
{
    if (paintingSuppressed)
        return;
    QElapsedTimer timer;
    timer.start();
    const AppPrefs &prefs = canvasPrefs();
    // The image is kept between paints and replaced when the widget changes size. An empty widget
    // gives a null image, on which no painter could be opened, hence the return below.
    if (offscreen.size() != size())
        offscreen = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    if (offscreen.isNull())
        return;
    backgroundGrey = prefs.darkBackground ? 72 : 248;
    offscreen.fill(QColor(backgroundGrey, backgroundGrey, backgroundGrey));

    QPainter painter(&offscreen);
    // The transforms must be current before the visible area is derived from the inverse a few
    // lines down.
    updateTransform();
    paintStats = CanvasPaintStats();
    // The painter is new, so no pen colour can be carried over from the last paint. Real colours
    // are stored as unsigned 32-bit values in a qint64, so -1 matches none of them.
    lastPenColour = -1;
    // Kept squared so that flattenCurve can compare squared distances without taking roots.
    displayToleranceSq = prefs.curveTolerance * prefs.curveTolerance;
    const QPointF c0 = inverseTransform.map(QPointF(0, 0));
    const QPointF c1 = inverseTransform.map(QPointF(width(), height()));
    // Two opposite widget corners mapped back to design units. Shapes are culled against this
    // area, while curves already in pixels are tested against widgetArea.
    visibleArea = Rect2(Point2(float(c0.x()), float(c0.y())), Point2(float(c1.x()), float(c1.y())));
    widgetArea = Rect2(0, 0, float(width()), float(height()));

    // A fully opaque capture goes under the grid, which would otherwise be hidden. A translucent
    // one is laid over the grid further down, but still under the labels and the design.
    if (backgroundCapture && backgroundOpacity == 1.0f)
        drawBackgroundCapture(&painter, backgroundCapture);
    // From here to the reset, coordinates are design units. The markers and labels that follow map
    // their own points and draw at fixed pixel sizes.
    painter.setTransform(viewTransform);
    drawGrid(&painter);
    const Point2 area = appState().workspace.activeSize;
    painter.setPen(cosmeticPen(Qt::black));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0, 0, std::trunc(area.x), std::trunc(area.y)));
    painter.resetTransform();
    drawOriginMarker(&painter);
    // Switched on after the grid and frame, so their straight lines are drawn with the hint still
    // off.
    painter.setRenderHint(QPainter::Antialiasing, prefs.antialiasing);
    if (backgroundCapture && backgroundOpacity != 1.0f)
        drawBackgroundCapture(&painter, backgroundCapture);
    drawEdgeLabels(&painter);

    if (ProjectDocument *document = appState().document) {
        const QList<Shape *> shapes = document->topLevelShapes();
        drawDesign(painter, shapes, prefs.filledView);
        painter.resetTransform();
        if (const PrintCutRegistration *registration = printCutRegistration())
            registration->drawMarkers(painter, viewTransform);
    }
    // The cursor lines and markers below are given in pixels at full opacity, so whatever the
    // design and registration drawing left on the painter is undone first.
    painter.resetTransform();
    painter.setOpacity(1.0);

    if (hasPosition && prefs.showFullSpanCursor) {
        QPen pen = cosmeticPen(QColor(128, 128, 128, 255));
        pen.setDashPattern(canvasDashPatterns()[kDashCrossHair]);
        painter.setPen(pen);
        const QPointF q = viewTransform.map(QPointF(lastPosition.x, lastPosition.y));
        painter.drawLine(QPointF(0, q.y()), QPointF(5000, q.y()));
        painter.drawLine(QPointF(q.x(), 0), QPointF(q.x(), 5000));
    }
    drawLaserMarker(&painter);
    drawJobOriginMarker(&painter);
    if (tool) {
        // Set before the overlay call so that the tool sees the area of this paint and not that of
        // an earlier one.
        tool->visibleRect = visibleArea;
        tool->drawOverlay(&painter, viewTransform);
    }
    // Taken before the copy to the widget, so the figure covers the drawing into the image alone.
    paintStats.elapsedMs = timer.elapsed();
    if (m_host && m_host->debugDrawing()) {
        painter.resetTransform();
        painter.setPen(Qt::black);
        painter.drawText(QPointF(20, 20), QString::asprintf("Points: %d", paintStats.points));
        painter.drawText(QPointF(20, 40), QString::asprintf("Shapes: %d", paintStats.shapes));
    }
    // The image painter is closed before the image is read. The widget then receives the finished
    // picture in one copy, so no half-drawn state shows.
    painter.end();
    QPainter widgetPainter(this);
    widgetPainter.drawImage(0, 0, offscreen);
}

// ---- grid, outline, markers, labels ----

void EditWindow::drawGrid(QPainter *painter)
{
    const AppPrefs &prefs = canvasPrefs();
    const int shade = prefs.gridShade();
    // A shade of 255 stands for no grid lines. The centre cross is independent of it, so the
    // method goes on if the cross is wanted.
    if (shade == 255 && !prefs.showCenterCross)
        return;
    // Over an opaque capture the grid is nearly transparent, so that the picture under it stays
    // readable.
    const int alpha = backgroundCapture && backgroundOpacity == 1.0f ? 32 : 255;
    int b = 248;
    int s = shade;
    if (prefs.darkBackground) {
        b = 72;
        // Carries the shade over to the dark background at two thirds of its distance from the
        // light one. A shade of 200 lies 48 below 248 and so becomes 72 - 32 = 40.
        s = (2 * s - 496) / 3 + 72;
    }
    const float d = std::max(kMinGridSpacing, prefs.gridSpacing());
    // Width of one grid cell in pixels; the absolute value allows for a mirrored view.
    const double cell = std::fabs(viewTransform.m11() * d);
    const int subdivisions = canvasUnitsAreInches() ? 8 : 10;
    const Point2 area = appState().workspace.activeSize;
    // The first line is snapped to a multiple of the spacing, so the grid stays put while the view
    // pans. With a spacing of 10 and a left edge at 37, lines start at 30. The clamp to 0 keeps
    // them inside the workspace.
    const float x0 = std::max(0.0f, d * std::trunc(visibleArea.x / d));
    const float y0 = std::max(0.0f, d * std::trunc(visibleArea.y / d));
    const float x1 = std::min(area.x, visibleArea.right());
    const float y1 = std::min(area.y, visibleArea.top());

    auto lines = [&](float step, int grey) {
        // Written as a negated comparison so that a NaN step is turned away together with zero and
        // negative ones.
        if (!(step > 0.0f) || (x1 - x0) / step > kMaxGridLines || (y1 - y0) / step > kMaxGridLines)
            return;
        painter->setPen(cosmeticPen(QColor(grey, grey, grey, alpha)));
        for (int i = 0;; ++i) {
            // Multiplying by the index instead of adding the step repeatedly keeps rounding errors
            // from piling up across a wide grid.
            const float x = x0 + float(i) * step;
            if (x > x1)
                break;
            painter->drawLine(QPointF(x, y0), QPointF(x, y1));
        }
        for (int i = 0;; ++i) {
            const float y = y0 + float(i) * step;
            if (y > y1)
                break;
            painter->drawLine(QPointF(x0, y), QPointF(x1, y));
        }
    };
    if (shade != 255) {
        if (cell > 80.0) {
            // Subdivisions fade in as the cells grow. With shade 200 on 248 the end tone is 224: a
            // cell of 90 pixels gives t = 0.25 and grey 242, and from 180 pixels on the full 224
            // is used.
            const double t = std::min(1.0, (cell - 60.0) / 120.0);
            const int mid = (s + b) / 2;
            const int m = t >= 1.0 ? mid : int(std::lround((mid - b) * t + b));
            lines(d / float(subdivisions), m);
        }
        // Drawn after the subdivisions, since every main line coincides with one of them and must
        // cover it.
        lines(d, s);
    }
    if (prefs.showCenterCross) {
        QPen pen = cosmeticPen(prefs.darkBackground ? Qt::white : Qt::black);
        pen.setDashPattern(canvasDashPatterns()[kDashCentreCross]);
        painter->setPen(pen);
        const float cx = area.x / 2.0f;
        const float cy = area.y / 2.0f;
        // The arms run past the grid lines by a tenth of the workspace, cut to whole units.
        painter->drawLine(QPointF(cx, y0 - std::trunc(0.1f * area.y)), QPointF(cx, y1 + std::trunc(0.1f * area.y)));
        painter->drawLine(QPointF(x0 - std::trunc(0.1f * area.x), cy), QPointF(x1 + std::trunc(0.1f * area.x), cy));
    }
}

void EditWindow::drawOriginMarker(QPainter *painter)
{
    const AppPrefs &prefs = canvasPrefs();
    const QPointF o = viewTransform.map(QPointF(0, 0));
    // The signs give the pixel direction in which each design axis runs. Widget y grows downwards,
    // so an unmirrored Y axis has the sign -1.
    const double sx = prefs.mirrorX ? -1.0 : 1.0;
    const double sy = prefs.mirrorY ? 1.0 : -1.0;
    painter->setPen(cosmeticPen(QColor(112, 64, 64, 255)));
    painter->setBrush(QColor(192, 0, 0, 255));
    // The size can be negative along either axis, so the rectangle is normalised before it is
    // drawn. Galvo devices get the axis letters without the square.
    if (!galvoProtocol())
        painter->drawRect(QRectF(o, QSizeF(6 * sx, 6 * sy)).normalized());
    const Point2 area = appState().workspace.activeSize;
    // A letter is left out when its side of the workspace is 20 pixels or less on screen, where it
    // would crowd the marker.
    if (area.x * zoom > 20.0f)
        painter->drawText(QPointF(o.x() - 2 + 28 * sx, o.y() + 4 - 6 * sy), QStringLiteral("X"));
    if (area.y * zoom > 20.0f)
        painter->drawText(QPointF(o.x() - 2 - 5 * sx, o.y() + 3 + 28 * sy), QStringLiteral("Y"));
    painter->setBrush(Qt::NoBrush);
}

// Places ruler values along all four edges. The grid spacing is doubled or halved until
// neighbouring labels lie between one and two target distances apart, so they neither collide nor
// thin out as the zoom changes.
void EditWindow::drawEdgeLabels(QPainter *painter)
{
    const bool inches = canvasUnitsAreInches();
    const double target = inches ? 50.8 : 50.0;
    double v = std::max(kMinGridSpacing, canvasPrefs().gridSpacing());
    double p = std::fabs(viewTransform.m11()) * v;
    // Doubling zero or halving infinity would never end the loops below, so such scales are
    // rejected here.
    if (!(p > 0.0) || !std::isfinite(p))
        return;
    // With a spacing of 10 at one pixel per unit, 10 grows through 20 and 40 to 80, which reaches
    // the target of 50. Labels then stand at multiples of 80 units.
    while (p < target) {
        v *= 2.0;
        p *= 2.0;
    }
    while (p > 2.0 * target) {
        v /= 2.0;
        p /= 2.0;
    }
    const double factor = inches ? 1.0 / 25.4 : 1.0;
    // The step as the user reads it. With inches, 25.4 design units count as 1 and so get one
    // decimal.
    const double u = v * factor;
    const int decimals = u < 0.2 ? 2 : u < 2.0 ? 1 : 0;
    const QLocale locale;
    painter->setPen(cosmeticPen(QColor(130, 130, 130, 255)));
    painter->setFont(font());
    const int w = width();
    const int h = height();
    // Truncation rounds towards zero. With a step of 50, a left edge at 130 starts at 100, which
    // is off the widget and skipped by the test below, while an edge at -130 starts at -100, the
    // first label in view.
    for (double k = std::trunc(visibleArea.x / v); k * v <= visibleArea.right(); k += 1.0) {
        const double x = viewTransform.map(QPointF(k * v, 0)).x();
        if (x < 0 || x > w)
            continue;
        const QString text = locale.toString(k * v * factor, 'f', decimals);
        // The text box is 64 pixels wide and centred on the line, so the label stays centred
        // whatever its length.
        painter->drawText(QRectF(x - 32, 4, 64, 64), Qt::AlignTop | Qt::AlignHCenter, text);
        painter->drawText(QRectF(x - 32, h - 4 - 64, 64, 64), Qt::AlignBottom | Qt::AlignHCenter, text);
    }
    for (double k = std::trunc(visibleArea.y / v); k * v <= visibleArea.top(); k += 1.0) {
        const double y = viewTransform.map(QPointF(0, k * v)).y();
        if (y < 0 || y > h)
            continue;
        const QString text = locale.toString(k * v * factor, 'f', decimals);
        painter->drawText(QRectF(4, y - 32, 64, 64), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->drawText(QRectF(w - 4 - 64, y - 32, 64, 64), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

void EditWindow::drawJobOriginMarker(QPainter *painter)
{
    if (galvoProtocol())
        return;
    Point2 point;
    // In mode 2 the point keeps its default value and no anchor is worked out. Otherwise the
    // anchor is taken from the bounds of the output, or from the whole workspace when there is no
    // host or it reports no bounds.
    if (!m_host || m_host->startFromMode() != 2) {
        const Point2 area = appState().workspace.activeSize;
        Rect2 bounds(0, 0, area.x, area.y);
        Rect2 output;
        if (m_host && m_host->outputBounds(output))
            bounds = output;
        point = jobAnchorPoint(canvasPrefs(), bounds);
    }
    const QPointF q = viewTransform.map(QPointF(point.x, point.y));
    painter->setPen(cosmeticPen(QColor(64, 112, 64, 255)));
    painter->setBrush(QColor(0, 192, 0, 128));
    painter->drawRect(QRectF(q.x() - 4, q.y() - 4, 8, 8));
    painter->setBrush(Qt::NoBrush);
}

void EditWindow::drawLaserMarker(QPainter *painter)
{
    if (galvoProtocol() || !showLaserPosition)
        return;
    const AppPrefs &prefs = canvasPrefs();
    const double sx = prefs.mirrorX ? -1.0 : 1.0;
    const double sy = prefs.mirrorY ? 1.0 : -1.0;
    const QPointF q = viewTransform.map(QPointF(laserPosition.x, laserPosition.y));
    painter->setPen(cosmeticPen(QColor(255, 0, 0, 128)));
    painter->setBrush(QColor(128, 0, 0, 128));
    painter->drawRect(QRectF(q.x() - 2 * sx, q.y() - 2 * sy, 4 * sx, 4 * sy).normalized());
    painter->setBrush(Qt::NoBrush);
    painter->setPen(cosmeticPen(QColor(0, 0, 0, 128)));
    // Four ticks at right angles, from 6 to 12 pixels out. The gap around the centre leaves the
    // small square visible.
    for (int k = 0; k < 4; ++k) {
        const double a = k * M_PI / 2.0;
        const QPointF dir(std::sin(a) * sy, std::cos(a) * sx);
        painter->drawLine(q + dir * 6.0, q + dir * 12.0);
    }
}

void EditWindow::drawBackgroundCapture(QPainter *painter, BitmapShape *capture)
{
    if (backgroundOpacity == 0.0f || !capture)
        return;
    const QPixmap pixmap = capture->displayPixmap(1.0f);
    if (pixmap.isNull())
        return;
    // imageTransform is shared by the shape drawing code as well. It is overwritten here, so the
    // design methods set it again before they draw a shape.
    imageTransform = capture->globalTransform().toQTransform(viewTransform);
    painter->setOpacity(backgroundOpacity);
    // Capture coordinates have their origin in the centre. Qt applies the left factor first, so
    // the picture's corner is moved to (0, 0) before scaling and placement, and the target
    // rectangle can start at zero.
    painter->setTransform(QTransform::fromTranslate(-capture->halfWidth, -capture->halfHeight) * imageTransform);
    painter->drawPixmap(QRectF(0, 0, 2.0 * capture->halfWidth, 2.0 * capture->halfHeight), pixmap,
                        QRectF(pixmap.rect()));
    // The transform is reset, not restored. Callers must set their own afterwards, as paintEvent
    // does before the grid.
    painter->resetTransform();
    painter->setOpacity(1.0);
}

// ---- the design ----

namespace {

// The state a painter carries from one call to the next, as drawing code
// leaves it.
struct PainterState
{
    explicit PainterState(const QPainter &p)
        : pen(p.pen()), brush(p.brush()), brushOrigin(p.brushOrigin()), background(p.background()),
          backgroundMode(p.backgroundMode()), font(p.font()), hints(p.renderHints()), transform(p.transform()),
          opacity(p.opacity()), composition(p.compositionMode())
    {
    }
    void applyTo(QPainter &p) const
    {
        p.setPen(pen);
        p.setBrush(brush);
        p.setBrushOrigin(brushOrigin);
        p.setBackground(background);
        p.setBackgroundMode(backgroundMode);
        p.setFont(font);
        // setRenderHints changes just the flags it is given, so the hints absent from the saved
        // set have to be turned off separately.
        p.setRenderHints(~hints, false);
        p.setRenderHints(hints, true);
        p.setTransform(transform);
        p.setOpacity(opacity);
        p.setCompositionMode(composition);
    }

    QPen pen;
    QBrush brush;
    QPointF brushOrigin;
    QBrush background;
    Qt::BGMode backgroundMode;
    QFont font;
    QPainter::RenderHints hints;
    QTransform transform;
    qreal opacity;
    QPainter::CompositionMode composition;
};

} // namespace

// Draws the design, or puts back the picture kept from an earlier paint. In a run of unchanged
// paints after a change, the first draws directly, the second records a signature, draws and keeps
// the picture, and the third records again, finds a match and reuses it.
void EditWindow::drawDesign(QPainter &painter, const QList<Shape *> &shapes, bool filled)
{
    auto pass = [&](QPainter *p) {
        if (filled)
            drawShapesFilled(p, shapes, Matrix2::identity);
        else
            drawShapesWireframe(p, shapes, Matrix2::identity, 0, false, false);
    };
    // A pass onto a signature costs a share of a full one, so it is made only
    // while nothing seen from outside has changed since the last paint: the
    // pixels under the design, the history (every edit goes through it) and
    // the moving dashes. While the user drags or pans, passes are drawn
    // directly.
    const DrawingStamp stamp = DrawingStamp::now();
    // Must run before the design is drawn, while the image still holds nothing but the layers
    // beneath it. The size is compared first because it is cheap.
    const bool sameUnder = designUnder.size() == offscreen.size() && designUnder == offscreen;
    const bool steady = sameUnder && stamp == designStamp && animationCounter == designAnimation
                        && !painter.hasClipping();
    // Updated on all paths, so the next paint is compared with this one and not with the last
    // paint that was reused.
    designStamp = stamp;
    designAnimation = animationCounter;
    if (!sameUnder)
        designUnder = offscreen.copy();
    if (!steady) {
        // The kept picture belongs to an older state and must not match a signature later on.
        designKept = false;
        pass(&painter);
        return;
    }
    // The recording pass runs the same drawing code and so changes the counters and the remembered
    // pen colour. Both are saved so that they can be put back if a real pass has to follow.
    const CanvasPaintStats statsBefore = paintStats;
    const qint64 penBefore = lastPenColour;
    PaintSignature record(offscreen);
    QPainter dry(&record);
    // Recorded calls depend on the starting state, so the recorder begins exactly where the real
    // painter stands.
    PainterState(painter).applyTo(dry);
    pass(&dry);
    const PainterState after(dry);
    dry.end();
    if (designKept && record.comparable() && record.signature() == designSignature) {
        // The same calls over the same pixels: the kept picture is what they
        // would draw, and the painter is left as they would leave it.
        painter.resetTransform();
        painter.setOpacity(1.0);
        // The kept picture already contains the background, so its pixels replace those in the
        // image instead of being blended over them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, designPicture);
        after.applyTo(painter);
        ++designReuses;
        return;
    }
    // Without this the shapes would be counted twice, and the real painter could skip a pen that
    // had been set on the recorder alone.
    paintStats = statsBefore;
    lastPenColour = penBefore;
    pass(&painter);
    designKept = record.comparable();
    designSignature = record.signature();
    // A deep copy, because later drawing in this paint, such as markers and the tool overlay, goes
    // into the same image and must not enter the kept picture.
    if (designKept)
        designPicture = offscreen.copy();
}


// Draws shapes in list order and descends into groups with the accumulated matrix. A selected
// group passes its selection down to its children.
void EditWindow::drawShapesWireframe(QPainter *painter, const QList<Shape *> &shapes,
                                     const Matrix2 &parent, int depth, bool parentSelected,
                                     bool arrayCopy)
{
    for (Shape *shape : shapes) {
        // For array copies the test is skipped, since the bounds describe the place of the source
        // and say nothing about where the copy appears.
        if (!arrayCopy && !shape->bounds().intersects(visibleArea))
            continue;
        // The shape's own transform is applied first, then that of its parents.
        const Matrix2 world = shape->transform * parent;
        const bool selected = shape->isSelected() || parentSelected;
        switch (shape->type()) {
        case ShapeType::Group:
            drawShapesWireframe(painter, childrenOf(shape), world, depth + 1, selected, arrayCopy);
            break;
        case ShapeType::Bitmap:
            // drawBitmapShape and drawPathShape read imageTransform instead of taking a matrix, so
            // it has to be set right before each call.
            imageTransform = world.toQTransform(viewTransform);
            drawBitmapShape(painter, shape, depth > 0, selected, arrayCopy);
            break;
        case ShapeType::VirtualArray:
            // The callback gets a source shape and the matrix of one copy. Copies are drawn as
            // unselected, and a source that is itself an array is passed over.
            forEachArrayCopy(static_cast<ArrayShape *>(shape), shapes, world, depth,
                             [&](Shape *source, const Matrix2 &copyWorld) {
                                 if (source->type() == ShapeType::Group) {
                                     drawShapesWireframe(painter, childrenOf(source), copyWorld,
                                                         depth + 1, false, true);
                                 } else if (source->type() == ShapeType::Bitmap) {
                                     imageTransform = copyWorld.toQTransform(viewTransform);
                                     drawBitmapShape(painter, source, true, false, true);
                                 } else if (source->type() != ShapeType::VirtualArray) {
                                     imageTransform = copyWorld.toQTransform(viewTransform);
                                     // Two strokes: the solid outline in the layer colour, then
                                     // the contrasting dashes on top that mark it as a copy.
                                     drawPathShape(painter, source, true, false, false);
                                     drawPathShape(painter, source, true, false, true);
                                 }
                             });
            break;
        case ShapeType::Model:
            // A model not shown as wireframe is counted but gets no outline here; with the flag
            // set it is handled like any other path.
            if (!static_cast<ModelShape *>(shape)->asWireframe) {
                ++paintStats.shapes;
                break;
            }
            [[fallthrough]];
        default:
            imageTransform = world.toQTransform(viewTransform);
            drawPathShape(painter, shape, depth > 0, selected, false);
            if (arrayCopy)
                drawPathShape(painter, shape, depth > 0, selected, true);
            break;
        }
    }
}

// First half of the filled view: sorts the visible shapes by layer, so that drawShapesFilled can
// fill each layer in one go. The walk follows the same culling, nesting and array rules as
// drawShapesWireframe.
void EditWindow::collectLayerBuckets(const QList<Shape *> &shapes, const Matrix2 &parent, int depth,
                                     bool parentSelected, bool arrayCopy)
{
    auto add = [&](Shape *shape, const Matrix2 &world, bool selected, bool copy, int level) {
        CutSetting *layer = shape->layer;
        // The first shape met on a layer opens its bucket and enters the layer into the paint
        // order. Shapes without a layer share the bucket of the null key.
        auto bucket = layerBuckets.find(layer);
        if (bucket == layerBuckets.end()) {
            appendLayerInOrder(layerOrder, layer, layer ? shape->layerOrdinal() : ShapePainter::NoLayerOrdinal);
            bucket = layerBuckets.insert(layer, {});
        }
        uint8_t flags = 0;
        if (selected)
            flags |= CanvasShapeRecord::Selected;
        if (level > 0)
            flags |= CanvasShapeRecord::InGroup;
        if (copy)
            flags |= CanvasShapeRecord::ArrayCopy;
        // The world matrix is stored with the record because the walk over parents is over by the
        // time the shape is drawn.
        bucket->append({shape, flags, world});
    };
    for (Shape *shape : shapes) {
        if (!arrayCopy && !shape->bounds().intersects(visibleArea))
            continue;
        const Matrix2 world = shape->transform * parent;
        const bool selected = shape->isSelected() || parentSelected;
        switch (shape->type()) {
        case ShapeType::Group:
            collectLayerBuckets(childrenOf(shape), world, depth + 1, selected, arrayCopy);
            break;
        case ShapeType::VirtualArray:
            forEachArrayCopy(static_cast<ArrayShape *>(shape), shapes, world, depth,
                             [&](Shape *source, const Matrix2 &copyWorld) {
                                 if (source->type() == ShapeType::Group)
                                     collectLayerBuckets(childrenOf(source), copyWorld, depth + 1, false, true);
                                 else if (source->type() != ShapeType::VirtualArray)
                                     add(source, copyWorld, false, true, depth + 1);
                             });
            break;
        case ShapeType::Model:
            if (!static_cast<ModelShape *>(shape)->asWireframe) {
                ++paintStats.shapes;
                break;
            }
            [[fallthrough]];
        default:
            add(shape, world, selected, arrayCopy, depth);
            break;
        }
    }
}

// Paints layer by layer in the collected order. Within a fill layer the areas come first and
// outlines go over them; image layers draw bitmaps instead.
void EditWindow::drawShapesFilled(QPainter *painter, const QList<Shape *> &shapes, const Matrix2 &parent)
{
    const bool antialias = canvasPrefs().antialiasing;
    collectLayerBuckets(shapes, parent, 0, false, false);
    const bool blinkBlack = flashTicks & 1;
    for (auto it = layerOrder.cbegin(); it != layerOrder.cend(); ++it) {
        for (CutSetting *layer : *it) {
            const QList<CanvasShapeRecord> &records = layerBuckets[layer];
            auto place = [&](const CanvasShapeRecord &r) { imageTransform = r.world.toQTransform(viewTransform); };
            auto outline = [&](const CanvasShapeRecord &r, bool copy) {
                place(r);
                drawPathShape(painter, r.shape, r.flags & CanvasShapeRecord::InGroup,
                              r.flags & CanvasShapeRecord::Selected, copy);
            };
            const bool image = layer && layer->isImage();
            const bool fill = layer && layer->hasFillOrOffset() && !image;
            if (fill) {
                painter->setRenderHint(QPainter::Antialiasing, false);
                QPainterPath own;
                QPainterPath copies;
                for (const CanvasShapeRecord &r : records) {
                    PathShape *path = r.shape->toPath();
                    // An open shape is filled only if its path is continuous; loose segments
                    // enclose no area. Its outline is still drawn below.
                    if (!r.shape->isClosed() && !(path && path->isContinuous()))
                        continue;
                    place(r);
                    // Copies are gathered apart because they are filled in the faded colour even
                    // when the layer is output.
                    addOutlineToPath(r.flags & CanvasShapeRecord::ArrayCopy ? copies : own, r.shape);
                }
                const QColor colour = layerColour(layer);
                QColor fillColour = layer->doOutput ? colour : fadedColour(colour);
                if (layer == flashLayer && flashTicks > 0)
                    fillColour = blinkBlack ? QColor(Qt::black) : QColor(Qt::white);
                painter->setPen(Qt::NoPen);
                // All shapes of the layer form one path, filled by Qt's default odd-even rule. A
                // circle inside a square on the same layer therefore shows as a hole, which
                // separate fills would paint over.
                painter->fillPath(own, fillColour);
                painter->fillPath(copies, fadedColour(colour));
                for (const CanvasShapeRecord &r : records)
                    outline(r, false);
            }
            painter->setRenderHint(QPainter::Antialiasing, antialias);
            if (!image) {
                // With antialiasing on, a fill layer gets its outlines a second time, now
                // smoothed, over the hard edges of the first round. A fill layer without lines and
                // without antialiasing keeps the first round alone.
                if (!layer || layer->hasLine() || layer->isTool() || (fill && antialias)) {
                    for (const CanvasShapeRecord &r : records)
                        outline(r, false);
                }
                // The copy dashes come last so that no solid outline of the same layer covers
                // them.
                for (const CanvasShapeRecord &r : records) {
                    if (r.flags & CanvasShapeRecord::ArrayCopy)
                        outline(r, true);
                }
            } else {
                for (const CanvasShapeRecord &r : records) {
                    place(r);
                    // The group flag is passed as false, so a selected picture gets the dashed
                    // frame here even inside a group.
                    drawBitmapShape(painter, r.shape, false, r.flags & CanvasShapeRecord::Selected,
                                    r.flags & CanvasShapeRecord::ArrayCopy);
                }
            }
        }
    }
    // The records hold plain shape pointers, and the next pass appends to whatever is left. That
    // pass may follow at once, when drawDesign records first and then draws.
    layerBuckets.clear();
    layerOrder.clear();
}

void EditWindow::flushPolyline(QPainter *painter)
{
    // A single point makes no line and is dropped, as happens when a run is closed before a second
    // point arrives.
    if (pointBuffer.size() >= 2) {
        painter->drawPolyline(pointBuffer.constData(), int(pointBuffer.size()));
        paintStats.points += int(pointBuffer.size());
    }
    pointBuffer.clear();
}

// Appends points strictly between the ends, in order along the curve. The caller must already have
// added p0 and must add p3 afterwards.
void EditWindow::flattenCurve(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3,
                              int depth)
{
    const QPointF curve[4] = {p0, c1, c2, p3};
    QPointF first[4], second[4];
    bezierSplitHalfD(curve, first, second);
    const QPointF m = first[3];
    // Distance from the curve's midpoint to the middle of its chord, in pixels, used as the
    // measure of flatness.
    const QPointF d = m - (p0 + p3) * 0.5;
    const double dist2 = d.x() * d.x() + d.y() * d.y();
    if (!std::isfinite(dist2))
        return;
    bool flat = dist2 <= double(displayToleranceSq);
    if (flat && depth == 0) {
        // An S-curve's midpoint lies on its chord however far it strays.
        const QPointF chord = p3 - p0;
        // At the top level the chord must be short as well, which forces longer curves to be split
        // at least once. With a tolerance of 0.5 pixel the limit is 2 * 0.25 = 0.5 squared, a
        // chord of about 0.7 pixel.
        flat = chord.x() * chord.x() + chord.y() * chord.y() <= 2.0 * double(displayToleranceSq);
    }
    if (flat) {
        pointBuffer.append(m);
        return;
    }
    // Bounds the recursion for curves that never become flat, such as those with very distant
    // control points.
    if (depth >= 10)
        return;
    flattenCurve(first[0], first[1], first[2], first[3], depth + 1);
    pointBuffer.append(m);
    flattenCurve(second[0], second[1], second[2], second[3], depth + 1);
}

// Turns the path into runs of connected pixel points, sent to the painter or, when that is null,
// to the fill path, which must then be given. The caller sets imageTransform first. With chords
// set, curves are replaced by straight lines.
void EditWindow::walkOutline(PathShape &path, bool chords, bool thin, QPainter *painter, QPainterPath *fill)
{
    // Polylines go to the painter, or become subpaths of the fill path.
    auto flush = [&] {
        if (painter) {
            flushPolyline(painter);
            return;
        }
        for (qsizetype i = 0; i < pointBuffer.size(); ++i) {
            if (i == 0)
                fill->moveTo(pointBuffer[i]);
            else
                fill->lineTo(pointBuffer[i]);
        }
        paintStats.points += int(pointBuffer.size());
        pointBuffer.clear();
    };
    auto addPoint = [&](const QPointF &p) {
        if (thin && !pointBuffer.isEmpty()) {
            const QPointF last = pointBuffer.last();
            // Distance is measured from the last point kept, so small steps add up. Of x = 10.0,
            // 10.3 and 10.6 the middle one is dropped and the last is kept, being 0.6 away.
            if (std::fabs(p.x() - last.x()) + std::fabs(p.y() - last.y()) < 0.5)
                return;
        }
        pointBuffer.append(p);
    };
    const QList<Vert> &v = path.verts;
    int previousEnd = -1;
    pointBuffer.clear();
    for (const Prim &q : path.prims) {
        if (!validPrim(q, v.size()))
            continue;
        const Vert &a = v[q.start];
        const Vert &b = v[q.end];
        const QPointF end = imageTransform.map(QPointF(b.x, b.y));
        // A primitive that does not begin at the previous end starts a new run. For 0-1, 1-2, 5-6
        // the first two share a polyline and vertex 5 opens another.
        if (q.start != previousEnd) {
            flush();
            pointBuffer.append(imageTransform.map(QPointF(a.x, a.y)));
        }
        previousEnd = q.end;
        ++paintStats.lineSegments;
        if (q.isLine() || chords) {
            addPoint(end);
            continue;
        }
        // The outgoing handle belongs to the start vertex and the incoming one to the end vertex.
        const QPointF pts[4] = {imageTransform.map(QPointF(a.x, a.y)), imageTransform.map(QPointF(a.c0x, a.c0y)),
                                imageTransform.map(QPointF(b.c1x, b.c1y)), end};
        // A Bezier curve stays within the hull of its four control points. If their box misses the
        // widget, the curve cannot be seen and need not be flattened.
        double minX = pts[0].x(), maxX = minX, minY = pts[0].y(), maxY = minY;
        bool finite = true;
        for (const QPointF &p : pts) {
            finite = finite && finitePoint(p);
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        const bool touches = finite && maxX >= widgetArea.x && minX <= widgetArea.right()
                             && maxY >= widgetArea.y && minY <= widgetArea.top();
        if (touches) {
            flattenCurve(pts[0], pts[1], pts[2], pts[3], 0);
            // Added without thinning, so the run ends exactly on the vertex where the next
            // primitive begins.
            pointBuffer.append(end);
        } else {
            // Off the widget a curve is not drawn: the next run starts at its end.
            flush();
            pointBuffer.append(end);
        }
    }
    flush();
}

void EditWindow::drawPathShape(QPainter *painter, Shape *shape, bool inGroup, bool selected, bool arrayCopy)
{
    PathShape *path = shape->toPath();
    if (!path || path->prims.isEmpty() || shape->isLayerHidden())
        return;
    CutSetting *layer = shape->layer;
    const QColor colour = layerColour(layer);
    const bool toolLayer = layer && layer->isTool();
    const bool blinking = layer && layer == flashLayer && flashTicks > 0;
    // Describes a solid pen, the sort that neighbouring shapes can share.
    const bool plain = !selected && !arrayCopy && !toolLayer;
    QColor penColour;
    if (arrayCopy)
        penColour = colour.value() < 81 ? QColor(Qt::white) : QColor(Qt::black);
    else if (blinking)
        penColour = (flashTicks & 1) ? QColor(Qt::black) : QColor(Qt::white);
    else
        penColour = shape->isLayerOutput() || toolLayer ? colour : fadedColour(colour);
    // Runs of plain shapes in one colour keep the pen already set, which saves a pen change per
    // shape in large designs.
    if (!plain || qint64(penColour.rgba()) != lastPenColour) {
        QPen pen = cosmeticPen(penColour);
        const QList<QList<qreal>> &dashes = canvasDashPatterns();
        if (arrayCopy) {
            pen.setDashPattern(dashes[kDashCopy]);
        } else if (selected) {
            pen.setDashPattern(dashes[toolLayer ? (inGroup ? kDashToolInGroup : kDashTool)
                                                : (inGroup ? kDashSelectedInGroup : kDashSelected)]);
            // The counter moves the dashes along the path, and the sign follows the path's
            // direction.
            pen.setDashOffset(path->direction == 1 ? animationCounter : -animationCounter);
        } else if (toolLayer) {
            pen.setDashPattern(dashes[kDashTool]);
        }
        painter->setPen(pen);
        // A dashed pen is remembered as no colour, so the next plain shape sets its own pen even
        // if the colour is the same.
        lastPenColour = plain ? qint64(penColour.rgba()) : -1;
    }
    painter->setBrush(Qt::NoBrush);
    const bool antialias = painter->testRenderHint(QPainter::Antialiasing);
    // The hint is restored at the end of the method, so shapes on other layers are not affected.
    if (toolLayer && !arrayCopy)
        painter->setRenderHint(QPainter::Antialiasing, false);

    const Rect2 box = shape->bounds();
    const float scale = pixelsPerDesignUnit();
    const float w = box.width * scale;
    const float h = box.height * scale;
    ++paintStats.shapes;
    ++paintStats.paths;
    // A shape of at most one pixel both ways is reduced to a dot, which spares walking its
    // outline.
    if (w <= 1.0f && h <= 1.0f) {
        const QPointF c = viewTransform.map(QPointF(box.x + box.width / 2.0, box.y + box.height / 2.0));
        painter->drawPoint(c);
        ++paintStats.singlePointPaths;
        ++paintStats.points;
    } else {
        if (w <= 2.0f || h <= 2.0f)
            ++paintStats.smallPaths;
        // If either side is two pixels or less, curves would not show, so their chords are drawn.
        walkOutline(*path, w <= 2.0f || h <= 2.0f, true, painter, nullptr);
        if ((w > 3.0f || h > 3.0f) && !shape->getTabs(false, false).isEmpty())
            drawTabMarkers(painter, viewTransform, visibleArea, shape);
    }
    painter->setRenderHint(QPainter::Antialiasing, antialias);
}

void EditWindow::addOutlineToPath(QPainterPath &fill, Shape *shape)
{
    PathShape *path = shape->toPath();
    if (!path || shape->isLayerHidden())
        return;
    const Rect2 box = shape->bounds();
    const float scale = pixelsPerDesignUnit();
    const float w = box.width * scale;
    const float h = box.height * scale;
    // Too small to show an area, so the fill leaves it out; its outline or dot is drawn
    // separately.
    if (w <= 2.0f && h <= 2.0f)
        return;
    walkOutline(*path, w <= 2.0f || h <= 2.0f, true, nullptr, &fill);
}

void EditWindow::drawBitmapShape(QPainter *painter, Shape *shape, bool inGroup, bool selected, bool arrayCopy)
{
    if (shape->type() != ShapeType::Bitmap || shape->isLayerHidden())
        return;
    auto *bitmap = static_cast<BitmapShape *>(shape);
    PathShape *outline = bitmap->toPath();
    if (!outline)
        return;
    const double w = 2.0 * double(bitmap->halfWidth);
    const double h = 2.0 * double(bitmap->halfHeight);
    // The negated comparisons also turn away NaN sizes.
    if (!(w > 0.0) || !(h > 0.0))
        return;
    const QTransform t = QTransform::fromTranslate(-bitmap->halfWidth, -bitmap->halfHeight) * imageTransform;
    float kx = 1.0f, ky = 1.0f;
    pictureScale(t, bitmap, kx, ky);
    // The smaller factor is used when the picture is stretched unevenly.
    const QPixmap pixmap = bitmap->displayPixmap(std::min(kx, ky));
    const bool blinking = shape->layer && shape->layer == flashLayer && flashTicks > 0;
    ++paintStats.shapes;
    // A blinking picture is shown on odd ticks and left out on even ones.
    if (!pixmap.isNull() && !(blinking && !(flashTicks & 1))) {
        const QTransform saved = painter->transform();
        const qreal opacity = painter->opacity();
        painter->setTransform(t);
        painter->setRenderHint(QPainter::SmoothPixmapTransform,
                               kx >= 0.25f && ky >= 0.25f && (kx < 1.0f || ky < 1.0f));
        // A layer without output is dimmed to 0.2, and this takes precedence over the 0.5 of a
        // copy.
        painter->setOpacity(shape->isLayerOutput() ? (arrayCopy ? 0.5 : 1.0) : 0.2);
        painter->drawPixmap(QRectF(0, 0, w, h), pixmap, QRectF(pixmap.rect()));
        painter->setOpacity(opacity);
        painter->setTransform(saved);
    }
    if (selected) {
        QColor colour = layerColour(shape->layer);
        if (blinking)
            colour = (flashTicks & 1) ? QColor(Qt::black) : QColor(Qt::white);
        QPen pen = cosmeticPen(colour);
        pen.setStyle(inGroup ? Qt::DotLine : Qt::DashLine);
        pen.setDashOffset(animationCounter);
        painter->setPen(pen);
        // The frame's pen has replaced the one the outlines share, so the next plain shape must
        // set its own.
        lastPenColour = -1;
        walkOutline(*outline, false, true, painter, nullptr);
    }
}

// Marks each tab with a translucent dot, red for manual tabs and green otherwise, and descends
// into groups. It uses the shape's global transform, not imageTransform.
void EditWindow::drawTabMarkers(QPainter *painter, const QTransform &view, const Rect2 &visible, Shape *shape)
{
    if (!shape->bounds().intersects(visible))
        return;
    if (shape->type() == ShapeType::Group) {
        for (Shape *child : childrenOf(shape))
            drawTabMarkers(painter, view, visible, child);
        return;
    }
    if (!shape->hasVectorPath())
        return;
    const QList<Point2> tabs = shape->getTabs(false, false);
    if (tabs.isEmpty())
        return;
    const QTransform toPixels = shape->globalTransform().toQTransform(view);
    const QPen savedPen = painter->pen();
    const QTransform savedTransform = painter->transform();
    // Centres are mapped to pixels beforehand and the transform is cleared, so the dots keep a
    // radius of 5 pixels at any zoom.
    painter->resetTransform();
    painter->setPen(cosmeticPen(Qt::black));
    painter->setBrush(shape->activeTabsManual() ? QColor(255, 0, 0, 96) : QColor(0, 255, 0, 96));
    for (const Point2 &tab : tabs)
        painter->drawEllipse(toPixels.map(QPointF(tab.x, tab.y)), 5.0, 5.0);
    painter->setBrush(Qt::NoBrush);
    painter->setTransform(savedTransform);
    painter->setPen(savedPen);
    // Makes the next plain shape set its pen anew instead of relying on the one restored above.
    lastPenColour = -1;
}
