#pragma once

// The zoomable picture view of the camera wizards and the image adjustment
// dialog: one picture the user pans and zooms, double-clicks reported in
// content coordinates, marker points drawn as red crosses, and overlay
// layers stacked over the picture.
//
// Three coordinate systems: image pixels (y down), content coordinates
// (image pixels through imageTransform; by default y is negated, so the
// picture covers y from -height to 0) and widget pixels. The view has no
// model of its own: its users write the members below and then call
// updateViewTransform and update.

#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "vision/markers/visionmarkers.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QTransform>
#include <QWidget>

#include <vector>

class QPainter;

// A width and a height in content units.
struct ViewSize
{
    float width = 1.0f;
    float height = 1.0f;
};

// Something drawn over the picture. Its owner keeps it alive while it is in
// a view's layers and takes it out before destroying it.
class BitmapInteractionLayer
{
public:
    virtual ~BitmapInteractionLayer() = default;
    // imageToScreen maps image pixels to widget pixels.
    virtual void draw(QTransform imageToScreen, QPainter &painter) = 0;

    bool visible = true;
};

// Two green lines, through points 0 and 1 and through points 2 and 3.
class GridcrossInteractionLayer : public BitmapInteractionLayer
{
public:
    void draw(QTransform imageToScreen, QPainter &painter) override;

    std::vector<Point2> points; // image pixels; the first four are drawn
};

// The averaged outline and id of every tag of the history; tags seen in the
// newest frame are drawn stronger. Frame jobs add to the history from the
// task-queue thread, so drawing holds the history's mutex. Held by shared
// ownership between its wizard and the frame jobs.
class VisionMarkersInteractionLayer : public BitmapInteractionLayer, public VisionMarkers
{
public:
    void draw(QTransform imageToScreen, QPainter &painter) override;
};

class BitmapInteractionWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr float kFitZoom = 0.92f;
    static constexpr int kWheelStep = 40;
    static constexpr float kZoomInFactor = 1.1764705f;
    static constexpr float kZoomOutFactor = 0.85f;
    static constexpr float kSnapWindow = 0.08f;
    static constexpr float kHalfImageBelow = 0.75f;
    static constexpr float kSmoothBelow = 0.99f;
    static constexpr int kCrossHalf = 10;

    explicit BitmapInteractionWidget(QWidget *parent = nullptr);

    // Installs the picture and, without a logical size, fits the view to it.
    // No repaint.
    void setImage(const QImage &image);
    // Installs the picture keeping the view: inverted first when invertImage
    // is set, its half-size copy made when pixelSnap is set.
    void replaceImage(const QImage &image);
    // The picture's size in content units from now on. Without resetView the
    // view centre keeps its place relative to the bounds.
    void setLogicalSize(float width, float height, bool resetView);
    void setImageTransform(QTransform transform);
    // A zoom step of the buttons, within the limits; emits viewScaleChanged.
    void zoomBy(float factor);
    // Recomputes scale and the view transforms; neither repaints nor emits.
    void updateViewTransform();

    // ((center - bounds origin) / bounds size), a zero size counted as 1.
    Point2 normalizedCenter() const;
    // The picture as last installed (after inverting).
    const QImage &picture() const { return m_picture; }
    // Whether a picture is shown at all.
    bool hasImage() const { return !image.isNull(); }

    QList<QPointF> markerPoints; // content coordinates
    QList<BitmapInteractionLayer *> layers; // not owned
    float minZoom = 1.0f;
    float maxZoom = 20.0f;
    Rect2 bounds;
    ViewSize contentSize;
    Point2 center;
    float zoom = kFitZoom;
    float unitsPerPixel = 1.0f;
    float scale = 1.0f;
    ViewSize logicalSize;
    Point2 axisSign{1.0f, -1.0f};
    int wheelRemainder = 0;
    bool interactive = true;
    bool dragging = false;
    bool hasLogicalSize = false;
    bool pixelSnap = false;
    bool connectPoints = false;
    bool invertImage = false;
    Point2 lastMouse;
    QTransform imageTransform;
    QTransform inverseImageTransform;
    QTransform viewTransform;
    QTransform inverseViewTransform;
    QPixmap image;
    QPixmap halfImage;

signals:
    void imageDoubleClicked(QPointF &pt);
    void viewCenterChanged(Point2 newCenter);
    void viewScaleChanged(float newScale);
    void viewCenterAndScaleChanged(Point2 newCenter, float newScale);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The view stays centred on the widget when a layout resizes it.
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintContents(QPainter &painter);

    QImage m_picture;
};
