// The shape preview canvas.

#include "ui/widgets/previewwidget.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"
#include "ui/theme/core_theme.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Draws a list of shapes into an image kept between paints, one time-limited slice per paint, so
// long jobs appear step by step. setShapes counts the steps of a pass, drawSlice draws them and
// remembers where it stopped, and the timer asks for repaints until the two numbers agree. Changes
// of view or shading call restartDrawing, after which paintEvent clears the image and computes the
// view afresh. The mouse and wheel handlers pan and zoom by changing the centre and the zoom
// factor, or drag a rectangle that is painted over the image.
constexpr int kBackgroundRole = 62; // "ImageTraceBackground"
constexpr int kLineRole = 63;       // "ImageTraceLine"
// The reciprocal of kZoomOut (1 / 0.85), so equal turns in and out cancel.
constexpr float kZoomIn = 1.1764705f;
constexpr float kZoomOut = 0.85f;
constexpr float kCubicTolerance = 0.5f;

// Only these paths are counted, and so only these are drawn: a pass must
// end exactly when it has drawn what was counted.
PathShape *countedPath(Shape *shape)
{
    if (!shape || shape->type() != ShapeType::Path || !shape->layer || shape->layer->subLayers.isEmpty() ||
        shape->layer->subLayers.first().numPasses < 1)
        return nullptr;
    return static_cast<PathShape *>(shape);
}

int greyOf(float fraction)
{
    // The argument runs from 0 to 255, not to 1: 0 gives white, 127 gives 128 and 255 black;
    // values beyond are clamped.
    return std::clamp(255 - int(fraction), 0, 255);
}

QColor themeColor(int role, const QColor &fallback)
{
    const Core_Theme *theme = appState().theme;
    return theme ? theme->workspaceColor(role) : fallback;
}

} // namespace

PreviewWidget::PreviewWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewWidget"));
    resize(400, 300);
    setWindowTitle(tr("Preview"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    lineColor = themeColor(kLineRole, Qt::black);
    background = themeColor(kBackgroundRole, Qt::white);
    m_timer = startTimer(TimerInterval, Qt::CoarseTimer);
}

PreviewWidget::~PreviewWidget() = default;

void PreviewWidget::setShapes(const QList<Shape *> *shapes, bool resetView)
{
    // Only the pointer is kept, and later paints read through it, so the list and its shapes must
    // live until the next setShapes.
    m_shapes = shapes;
    m_stepTotal = 0;
    restartDrawing();
    // Starts at the origin as m_lastVertex does in paintEvent; the counting here must match
    // drawSlice step for step, or a pass would end early or never.
    Point2 previous(0.0f, 0.0f);
    bool any = false;
    Rect2 bounds;
    if (shapes) {
        for (Shape *shape : *shapes) {
            if (!shape)
                continue;
            const Rect2 box = shape->bounds();
            if (any)
                bounds.unite(box);
            else
                bounds = box;
            any = true;
            PathShape *path = countedPath(shape);
            if (!path)
                continue;
            for (const Prim &prim : path->prims) {
                if (prim.start < 0 || prim.end < 0 || prim.start >= path->verts.size() ||
                    prim.end >= path->verts.size())
                    continue;
                const Vert &s = path->verts.at(prim.start);
                const Point2 start(s.x, s.y);
                // A jump to a new start is a step and so is the primitive itself: lines (10,
                // 0)-(20, 0) and (20, 0)-(20, 10) make three steps, the first being the move from
                // the origin.
                if (start != previous) {
                    ++m_stepTotal;
                    previous = start;
                }
                if (prim.start != prim.end) {
                    ++m_stepTotal;
                    const Vert &e = path->verts.at(prim.end);
                    previous = Point2(e.x, e.y);
                }
            }
        }
    }
    m_bounds = any ? bounds : Rect2(0.0f, 0.0f, 100.0f, 100.0f);
    // Without a reset the scale and centre stay, so shapes can change under an unmoved view. A fit
    // to an empty list leaves m_viewSet false, so the next call fits again.
    if (resetView || !m_viewSet) {
        m_extentWidth = m_bounds.width;
        m_extentHeight = m_bounds.height;
        m_viewCenter = m_bounds.anchorPoint(1, 1);
        m_viewSet = any;
    }
    update();
}

void PreviewWidget::restartDrawing()
{
    // Zero steps drawn is what tells paintEvent to clear the image and compute the view; the
    // indexes go back with it so that the pass begins at the first shape.
    m_drawnSteps = 0;
    m_shapeIndex = 0;
    m_stepIndex = 0;
}

void PreviewWidget::setShowTraversals(bool show)
{
    m_showTraversals = show;
    restartDrawing();
    update();
}

void PreviewWidget::setShadeByPower(bool shade)
{
    m_shadeByPower = shade;
    restartDrawing();
    update();
}

void PreviewWidget::computeView()
{
    const AppPrefs *prefs = appState().prefs;
    const bool mirrorX = prefs && prefs->mirrorX;
    const bool mirrorY = prefs && prefs->mirrorY;
    // A straight line or a single point has no extent to fit.
    const float extentW = m_extentWidth > 0.0f ? m_extentWidth : 1.0f;
    const float extentH = m_extentHeight > 0.0f ? m_extentHeight : 1.0f;
    // The tighter side decides: a 400 by 300 widget and a 100 by 100 extent give min(4, 3) = 3
    // pixels per unit at zoom 1.
    const double s = std::min(double(width()) / extentW, double(height()) / extentH) * m_zoom;
    m_view.reset();
    // QTransform applies the last call first: a point is shifted by the centre, scaled, then moved
    // to the widget's middle. The negative y scale makes world y point up unless mirrored.
    m_view.translate(width() / 2.0, height() / 2.0);
    m_view.scale(mirrorX ? -s : s, mirrorY ? s : -s);
    m_view.translate(-m_viewCenter.x, -m_viewCenter.y);
    m_inverse = m_view.inverted();
    m_unitsPerPixel = float(std::abs(m_inverse.m11()));
}

void PreviewWidget::drawBitmap(QPainter &painter, Shape *shape)
{
    auto *bitmap = static_cast<BitmapShape *>(shape);
    QImage image = bitmap->processedImage();
    if (image.isNull() && bitmap->sourceImage)
        image = *bitmap->sourceImage;
    if (image.isNull())
        return;
    // In view coordinates one world unit is one image pixel; otherwise the
    // picture lies where the canvas shows it, over the shape's centred box.
    QRectF target(0, 0, image.width(), image.height());
    if (imageInViewCoords) {
        painter.setTransform(m_view);
    } else {
        target = QRectF(0, 0, 2.0 * bitmap->halfWidth, 2.0 * bitmap->halfHeight);
        // Moves the box from (0, 0) onto the shape's centre: with halfWidth 50, x from 0 to 100
        // becomes -50 to 50, before the shape's and the view's transforms.
        painter.setTransform(QTransform::fromTranslate(-bitmap->halfWidth, -bitmap->halfHeight) *
                             bitmap->globalTransform().toQTransform() * m_view);
    }
    painter.setOpacity(imageAlpha / 255.0);
    // Rebuilt first when the shape marks it out of date.
    const QPixmap pixmap = bitmap->displayPixmap(1.0f);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    // drawSlice maps its points itself and needs an untransformed painter.
    painter.setTransform(QTransform());
    painter.setOpacity(1.0);
}

void PreviewWidget::drawSlice(QPainter &painter)
{
    QPen shapePen(lineColor);
    QPen movePen(QColor(255, 0, 0, 64));
    QElapsedTimer slice;
    slice.start();
    const QList<Shape *> &shapes = *m_shapes;
    // A lone bitmap has no counted steps, so the loop below does not run and it is drawn here.
    if (shapes.size() == 1 && shapes.first() && shapes.first()->type() == ShapeType::Bitmap)
        drawBitmap(painter, shapes.first());

    bool sliceUsed = false;
    while (m_shapeIndex < shapes.size() && !sliceUsed && m_drawnSteps < m_stepTotal) {
        Shape *shape = shapes.at(m_shapeIndex);
        if (shape && shape->type() == ShapeType::Bitmap) {
            drawBitmap(painter, shape);
            ++m_shapeIndex;
            continue;
        }
        PathShape *path = countedPath(shape);
        if (!path) {
            ++m_shapeIndex;
            m_stepIndex = 0;
            continue;
        }
        int grey = -1;
        if (m_shadeByPower) {
            grey = greyOf(float(std::trunc(path->layer->subLayers.first().maxPower * 255.0f / 100.0f)));
            shapePen.setColor(QColor(grey, grey, grey));
        } else {
            shapePen.setColor(lineColor);
        }
        painter.setPen(shapePen);
        // Mapped by hand rather than through the painter, so the pen width is not scaled with the
        // zoom.
        const QTransform toWidget = path->globalTransform().toQTransform() * m_view;
        const int count = int(path->prims.size());
        for (; m_stepIndex < count; ++m_stepIndex) {
            const Prim &prim = path->prims.at(m_stepIndex);
            if (prim.start < 0 || prim.end < 0 || prim.start >= path->verts.size() ||
                prim.end >= path->verts.size())
                continue;
            const Vert &s = path->verts.at(prim.start);
            const Vert &e = path->verts.at(prim.end);
            const QPointF start = toWidget.map(QPointF(s.x, s.y));
            const QPointF end = toWidget.map(QPointF(e.x, e.y));
            // Compared in the path's own coordinates, as in setShapes, since mapped points could
            // differ and upset the count.
            if (Point2(s.x, s.y) != m_lastVertex) {
                if (m_showTraversals) {
                    painter.setPen(movePen);
                    painter.drawLine(m_lastPoint, start);
                    painter.setPen(shapePen);
                }
                ++m_drawnSteps;
                m_lastVertex = Point2(s.x, s.y);
                m_lastPoint = start;
                if (m_drawnSteps >= m_stepTotal) {
                    ++m_stepIndex;
                    break;
                }
            }
            if (prim.start != prim.end) {
                if (m_shadeByPower) {
                    // In this mode the start vertex's c0x is read as a fraction from 0 to 1: 0.5
                    // gives 127, grey 128.
                    const int g = greyOf(float(std::trunc(255.0f * s.c0x)));
                    if (g != grey) {
                        grey = g;
                        shapePen.setColor(QColor(grey, grey, grey));
                        painter.setPen(shapePen);
                    }
                }
                if (showPoints)
                    painter.drawRect(QRectF(start.x() - PointMarkSize / 2.0, start.y() - PointMarkSize / 2.0,
                                            PointMarkSize, PointMarkSize));
                if (prim.type == Prim::Line) {
                    painter.drawLine(start, end);
                } else if (prim.type == Prim::Cubic) {
                    const QPointF c0 = toWidget.map(QPointF(s.c0x, s.c0y));
                    const QPointF c1 = toWidget.map(QPointF(e.c1x, e.c1y));
                    QList<Point2> points;
                    flattenBezier(Point2(float(start.x()), float(start.y())), Point2(float(c0.x()), float(c0.y())),
                                  Point2(float(c1.x()), float(c1.y())), Point2(float(end.x()), float(end.y())),
                                  kCubicTolerance, points);
                    for (int i = 1; i < points.size(); ++i)
                        painter.drawLine(QPointF(points[i - 1].x, points[i - 1].y), QPointF(points[i].x, points[i].y));
                }
                ++m_drawnSteps;
                m_lastVertex = Point2(e.x, e.y);
            }
            m_lastPoint = end;
            // Tested after a primitive is drawn, so a slice gets ahead even when the time limit is
            // very small.
            if (m_drawnSteps >= m_stepTotal || slice.elapsed() >= sliceLimitMs) {
                // break skips the loop's own increment; without this the next slice would draw the
                // primitive again.
                ++m_stepIndex;
                sliceUsed = true;
                break;
            }
        }
        if (m_stepIndex >= count) {
            ++m_shapeIndex;
            m_stepIndex = 0;
        }
    }
}

void PreviewWidget::paintEvent(QPaintEvent *)
{
    if (m_image.isNull() || m_image.size() != size()) {
        m_image = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        restartDrawing();
    }
    const bool empty = !m_shapes || m_shapes->isEmpty();
    if (m_drawnSteps == 0 || empty) {
        m_image.fill(background);
        computeView();
    }
    {
        QPainter painter(&m_image);
        const AppPrefs *prefs = appState().prefs;
        painter.setRenderHint(QPainter::Antialiasing, !prefs || prefs->antialiasing);
        // The pass starts from the world origin, which setShapes assumed when it counted.
        if (m_drawnSteps == 0) {
            m_lastPoint = m_view.map(QPointF(0.0, 0.0));
            m_lastVertex = Point2(0.0f, 0.0f);
        }
        if (!empty)
            drawSlice(painter);
    }

    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
    // Painted on the widget and not into the image, so a moving rectangle leaves the drawn slices
    // as they are.
    if (dragEnabled && hasDragRect) {
        const Point2 a = dragRect.anchorPoint(0, 0);
        const Point2 b = dragRect.anchorPoint(2, 2);
        const QPointF p = m_view.map(QPointF(a.x, a.y));
        const QPointF q = m_view.map(QPointF(b.x, b.y));
        painter.setPen(QPen(QColor(255, 0, 0, 128)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(p, q).normalized());
        painter.setPen(QPen(QColor(0, 0, 0, 128)));
        for (const QPointF &corner : {p, QPointF(q.x(), p.y()), QPointF(p.x(), q.y()), q})
            painter.drawRect(QRect(int(corner.x() - HandleSize / 2), int(corner.y() - HandleSize / 2), HandleSize,
                                   HandleSize));
    }
}

void PreviewWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer) {
        QWidget::timerEvent(event);
        return;
    }
    // Nothing at all to draw repaints on every tick (a bitmap alone).
    const bool done = m_drawnSteps >= m_stepTotal && (m_stepTotal != 0 || m_drawnSteps != 0);
    if (!done)
        update();
}

void PreviewWidget::mousePressEvent(QMouseEvent *event)
{
    const QPointF position = event->position();
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        m_panning = true;
        m_lastMouse = position;
        return;
    }
    if (event->button() != Qt::LeftButton || !dragEnabled)
        return;
    const QPointF world = m_inverse.map(position);
    const Point2 press(float(world.x()), float(world.y()));
    m_dragAnchor = press;
    if (hasDragRect) {
        // One pixel right and down in world units; five such diagonals, about 7 pixels, is how
        // near a press must be to a corner. At 3 pixels per unit the radius is about 2.36 units.
        const QPointF step = m_inverse.map(position + QPointF(1.0, 1.0)) - world;
        const float radius = 5.0f * float(std::hypot(step.x(), step.y()));
        const Point2 corners[4] = {dragRect.anchorPoint(0, 0), dragRect.anchorPoint(2, 0), dragRect.anchorPoint(0, 2),
                                   dragRect.anchorPoint(2, 2)};
        for (int i = 0; i < 4; ++i) {
            if (std::hypot(press.x - corners[i].x, press.y - corners[i].y) < radius) {
                // The opposite corner: 3 - i pairs 0 with 3 and 1 with 2, so the grabbed corner
                // moves and this one stays.
                m_dragAnchor = corners[3 - i];
                break;
            }
        }
    }
    m_dragPoint = press;
    m_dragging = true;
    // Set again by the first move, so a click without a drag removes the rectangle.
    hasDragRect = false;
    update();
}

void PreviewWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF position = event->position();
    if (m_panning) {
        computeView();
        const QPointF moved = position - m_lastMouse;
        const AppPrefs *prefs = appState().prefs;
        Point2 delta(float(moved.x()), float(moved.y()));
        if (prefs)
            delta = prefs->toDeviceCoords(delta);
        // Against the mouse, so the picture follows it: unmirrored at 3 pixels per unit, 30 pixels
        // to the right lower x by 10. The sign of y differs because world y points up.
        m_viewCenter.x -= delta.x * m_unitsPerPixel;
        m_viewCenter.y += delta.y * m_unitsPerPixel;
        computeView();
        restartDrawing();
        m_lastMouse = position;
        update();
        return;
    }
    if (m_dragging && dragEnabled) {
        const QPointF world = m_inverse.map(position);
        m_dragPoint = Point2(float(world.x()), float(world.y()));
        dragRect.setFromPoints(m_dragAnchor, m_dragPoint);
        hasDragRect = true;
        update();
    }
}

void PreviewWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        m_panning = false;
        return;
    }
    if (event->button() == Qt::LeftButton && dragEnabled) {
        m_dragging = false;
        emit dragRectChanged();
        update();
    }
}

void PreviewWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton && event->button() != Qt::MiddleButton) {
        // The base class passes a double click on as a press, so a left one can start a drag.
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_zoom = InitialZoom;
    m_viewCenter = m_bounds.anchorPoint(1, 1);
    computeView();
    restartDrawing();
    update();
}

void PreviewWidget::wheelEvent(QWheelEvent *event)
{
    const AppPrefs *prefs = appState().prefs;
    const int delta = event->angleDelta().y();
    m_wheelRemainder += prefs && prefs->invertMouseZoom ? -delta : delta;
    // Whole steps are used and the rest is kept, so a fine wheel's small turns add up; division
    // towards zero treats both directions alike.
    const int steps = m_wheelRemainder / WheelStep;
    m_wheelRemainder -= steps * WheelStep;
    if (steps == 0)
        return;
    // Three steps make one kZoomIn or kZoomOut; a single step in gives about 1.056.
    const float factor = steps > 0 ? std::pow(kZoomIn, steps / 3.0f) : std::pow(kZoomOut, -steps / 3.0f);
    computeView();
    const QPointF world = m_inverse.map(event->position());
    const Point2 p(float(world.x()), float(world.y()));
    // Keeps the world point under the mouse: with p.x 10, centre 0 and factor 2 the new centre is
    // 5, half the distance at twice the scale.
    m_viewCenter = Point2(p.x - (p.x - m_viewCenter.x) / factor, p.y - (p.y - m_viewCenter.y) / factor);
    m_zoom = std::clamp(m_zoom * factor, MinimumZoom, MaximumZoom);
    restartDrawing();
    // Done here and not left to the paint, so that m_inverse is right for a mouse event that comes
    // before it.
    computeView();
    update();
}
