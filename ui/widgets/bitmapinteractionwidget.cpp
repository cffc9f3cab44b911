#include "ui/widgets/bitmapinteractionwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

BitmapInteractionWidget::BitmapInteractionWidget(QWidget *parent) : QWidget(parent) {}

void BitmapInteractionWidget::replaceImage(const QImage &image)
{
    m_image = image;
    if (invertDisplay && !m_image.isNull())
        m_image.invertPixels();
    m_pixmap = QPixmap::fromImage(m_image);
    m_half = QPixmap();
    if (keepHalfSize && !m_pixmap.isNull())
        m_half = m_pixmap.scaled(m_pixmap.width() / 2, m_pixmap.height() / 2, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
}

void BitmapInteractionWidget::setImage(const QImage &image)
{
    replaceImage(image);
    if (!m_sizeSet) {
        contentOrigin = Point2(0.0f, -float(image.height()));
        contentSize = Point2(float(image.width()), float(image.height()));
    }
    zoom = 0.92f;
    viewCenter = Point2(contentOrigin.x + contentSize.x / 2, contentOrigin.y + contentSize.y / 2);
    updateViewTransform();
}

Point2 BitmapInteractionWidget::centerFraction() const
{
    const float w = contentSize.x == 0.0f ? 1.0f : contentSize.x;
    const float h = contentSize.y == 0.0f ? 1.0f : contentSize.y;
    return Point2((viewCenter.x - contentOrigin.x) / w, (viewCenter.y - contentOrigin.y) / h);
}

void BitmapInteractionWidget::setLogicalSize(float width, float height, bool fit)
{
    const Point2 fraction = centerFraction();
    contentOrigin = Point2(0.0f, -height);
    contentSize = Point2(width, height);
    m_sizeSet = true;
    if (fit) {
        zoom = 0.92f;
        viewCenter = Point2(width / 2, -height / 2);
        updateViewTransform();
    } else {
        viewCenter = Point2(contentOrigin.x + contentSize.x * fraction.x,
                            contentOrigin.y + contentSize.y * fraction.y);
        updateViewTransform();
        update();
    }
}

void BitmapInteractionWidget::setImageTransform(const QTransform &transform)
{
    m_imageTransform = transform;
    update();
}

void BitmapInteractionWidget::zoomBy(float factor)
{
    if ((factor < 1.0f && zoom == minZoom) || (factor > 1.0f && zoom == maxZoom))
        return;
    zoom = std::clamp(zoom * factor, minZoom, maxZoom);
    updateViewTransform();
    update();
    emit viewScaleChanged(zoom);
}

void BitmapInteractionWidget::updateViewTransform()
{
    const float cw = contentSize.x > 0.0f ? contentSize.x : 1.0f;
    const float ch = contentSize.y > 0.0f ? contentSize.y : 1.0f;
    m_scale = std::min(float(width()) / cw, float(height()) / ch) * zoom;
    if (keepHalfSize && !m_image.isNull()) {
        const float shown = m_sizeSet ? m_scale * contentSize.x / float(m_image.width()) : m_scale;
        if (shown > 0.92f && shown < 1.08f) {
            zoom /= shown;
            m_scale /= shown;
        }
    }
    QTransform t;
    t.translate(width() / 2.0, height() / 2.0);
    t.scale(m_scale * xSign, m_scale * ySign);
    t.translate(-viewCenter.x, -viewCenter.y);
    m_view = t;
}

void BitmapInteractionWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (m_pixmap.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(m_imageTransform * m_view);
    const float perPixel = m_sizeSet && m_image.width() > 0 ? m_scale * contentSize.x / m_image.width() : m_scale;
    if (!m_half.isNull() && perPixel < 0.75f)
        painter.drawPixmap(QRectF(0, 0, m_pixmap.width(), m_pixmap.height()), m_half, m_half.rect());
    else
        painter.drawPixmap(0, 0, m_pixmap);
}

void BitmapInteractionWidget::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_lastPos = event->position();
}

void BitmapInteractionWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || m_scale == 0.0f)
        return;
    const QPointF delta = event->position() - m_lastPos;
    m_lastPos = event->position();
    viewCenter.x -= float(delta.x()) / (m_scale * xSign);
    viewCenter.y -= float(delta.y()) / (m_scale * ySign);
    updateViewTransform();
    update();
    emit viewCenterChanged(centerFraction());
}

void BitmapInteractionWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void BitmapInteractionWidget::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0)
        zoomBy(delta > 0 ? 1.25f : 0.8f);
}

void BitmapInteractionWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateViewTransform();
}
