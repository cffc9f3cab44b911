#pragma once

// Least form of the zoomable picture view (owner: the camera subsystem,
// which replaces the bodies in place): exactly what the image adjustment
// dialog needs, under the camera view's own operation names.

#include "app/core/point2.h"

#include <QImage>
#include <QPixmap>
#include <QTransform>
#include <QWidget>

class BitmapInteractionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BitmapInteractionWidget(QWidget *parent = nullptr);

    // The image, with the invert-display flag applied; fits the view to it
    // unless a logical size was set. Emits nothing.
    void setImage(const QImage &image);
    // Only the picture changes; no repaint, nothing emitted.
    void replaceImage(const QImage &image);
    // Content x 0..width, y -height..0. With fit: zoom 0.92 centred; without,
    // the centre keeps its relative place. Emits nothing.
    void setLogicalSize(float width, float height, bool fit);
    void setImageTransform(const QTransform &transform);
    // Clamped to the limits; emits viewScaleChanged.
    void zoomBy(float factor);
    void updateViewTransform();

    const QImage &image() const { return m_image; }
    // Whether the view has a picture to show.
    bool hasImage() const { return !m_pixmap.isNull(); }

    // Fields the dialog's view link sets directly, so nothing echoes.
    Point2 contentOrigin{0.0f, 0.0f};
    Point2 contentSize{0.0f, 0.0f};
    Point2 viewCenter{0.0f, 0.0f};
    float zoom = 1.0f;
    float minZoom = 1.0f;
    float maxZoom = 20.0f;
    float xSign = 1.0f;
    float ySign = -1.0f;
    bool invertDisplay = false;
    bool keepHalfSize = false;

    QTransform viewTransform() const { return m_view; }

signals:
    void viewCenterChanged(const Point2 &fraction);
    void viewScaleChanged(float zoom);
    void viewCenterAndScaleChanged(const Point2 &fraction, float zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Point2 centerFraction() const;

    QImage m_image;
    QPixmap m_pixmap;
    QPixmap m_half;
    QTransform m_imageTransform;
    QTransform m_view;
    float m_scale = 1.0f;
    bool m_sizeSet = false;
    bool m_dragging = false;
    QPointF m_lastPos;
};
