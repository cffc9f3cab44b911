#pragma once

// A list of shapes (usually one bitmap, then traced paths) in a pannable and
// zoomable view of its own, with a rectangle the user may drag over it.
// Paths are drawn into an off-screen picture a slice at a time, so a pass
// over a million segments never blocks the event loop; a timer keeps
// repainting until the pass has drawn every step. The image trace dialog
// takes the dragged rectangle as its boundary.

#include "app/core/point2.h"
#include "app/core/rect2.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QTransform>
#include <QWidget>

class Shape;

class PreviewWidget : public QWidget
{
    Q_OBJECT
public:
    // The repaint timer's period and the drawing slice of one paint, ms.
    static constexpr int TimerInterval = 100;
    static constexpr int SliceMilliseconds = 101;
    static constexpr float InitialZoom = 0.92f;
    static constexpr float MinimumZoom = 0.001f;
    static constexpr float MaximumZoom = 5000.0f;
    // One wheel step of zoom is this much of the wheel's angle.
    static constexpr int WheelStep = 40;
    static constexpr int HandleSize = 6;
    static constexpr int PointMarkSize = 4;

    explicit PreviewWidget(QWidget *parent = nullptr);
    ~PreviewWidget() override;

    // The caller's list (not owned; it must outlive the widget or be
    // replaced first). The view fits the shapes' bounds when reset is set or
    // no view was set yet.
    void setShapes(const QList<Shape *> *shapes, bool resetView);
    // The next paint clears the picture and draws from the start.
    void restartDrawing();
    void setShowTraversals(bool show);
    void setShadeByPower(bool shade);

    int stepTotal() const { return m_stepTotal; }
    int drawnSteps() const { return m_drawnSteps; }
    float zoom() const { return m_zoom; }
    Point2 viewCenter() const { return m_viewCenter; }
    Rect2 contentBounds() const { return m_bounds; }
    bool viewSet() const { return m_viewSet; }
    const QTransform &viewTransform() const { return m_view; }

    // Set by the owner, who then restarts the drawing or repaints.
    bool dragEnabled = false;
    bool hasDragRect = false;
    Rect2 dragRect;
    bool imageInViewCoords = false;
    QColor lineColor;
    QColor background;
    int imageAlpha = 255;
    bool showPoints = false;
    // A paint stops after the first primitive that ends this long after its
    // slice began (tests shorten it to force several paints per pass).
    int sliceLimitMs = SliceMilliseconds;

signals:
    void dragRectChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void computeView();
    void drawBitmap(QPainter &painter, Shape *shape);
    // Draws from the saved place until the slice is used up or every step
    // is drawn.
    void drawSlice(QPainter &painter);

    const QList<Shape *> *m_shapes = nullptr;
    int m_stepTotal = 0;
    int m_drawnSteps = 0;
    int m_shapeIndex = 0;
    int m_stepIndex = 0;
    QPointF m_lastPoint;   // widget pixels
    Point2 m_lastVertex;   // the design point the steps were counted from
    Rect2 m_bounds{0.0f, 0.0f, 100.0f, 100.0f};
    float m_extentWidth = 100.0f;
    float m_extentHeight = 100.0f;
    Point2 m_viewCenter{50.0f, 50.0f};
    bool m_viewSet = false;
    float m_zoom = InitialZoom;
    QTransform m_view;
    QTransform m_inverse;
    float m_unitsPerPixel = 1.0f;
    int m_wheelRemainder = 0;
    bool m_panning = false;
    QPointF m_lastMouse;
    Point2 m_dragAnchor;
    Point2 m_dragPoint;
    bool m_dragging = false;
    bool m_showTraversals = true;
    bool m_shadeByPower = false;
    QImage m_image;
    int m_timer = 0;
};
