#include "ui/widgets/bitmapinteractionwidget.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"

#include <QApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QPolygonF>
#include <QWheelEvent>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <new>

BitmapInteractionWidget::BitmapInteractionWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BitmapInteractionWidget"));
    resize(400, 300);
    setWindowTitle(QString());
    QMetaObject::connectSlotsByName(this);
    imageTransform = QTransform::fromScale(1, -1);
    inverseImageTransform = imageTransform.inverted();
    updateViewTransform();
}

void BitmapInteractionWidget::replaceImage(const QImage &picture)
{
    QImage copy = picture;
    if (invertImage && !copy.isNull())
        copy.invertPixels();
    m_picture = copy;
    image = QPixmap::fromImage(copy);
    halfImage = QPixmap();
    if (pixelSnap && !copy.isNull())
        halfImage = QPixmap::fromImage(
            copy.scaled(copy.width() / 2, copy.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void BitmapInteractionWidget::setImage(const QImage &picture)
{
    replaceImage(picture);
    if (hasLogicalSize)
        return;
    const float w = float(picture.width());
    const float h = float(picture.height());
    bounds = Rect2(0.0f, -h, w, h);
    contentSize = {w, h};
    center = Point2(w / 2, -h / 2);
    zoom = kFitZoom;
    updateViewTransform();
}

Point2 BitmapInteractionWidget::normalizedCenter() const
{
    const float w = bounds.width == 0.0f ? 1.0f : bounds.width;
    const float h = bounds.height == 0.0f ? 1.0f : bounds.height;
    return Point2((center.x - bounds.x) / w, (center.y - bounds.y) / h);
}

void BitmapInteractionWidget::setLogicalSize(float width, float height, bool resetView)
{
    const Point2 n = normalizedCenter();
    logicalSize = {width, height};
    contentSize = {width, height};
    hasLogicalSize = true;
    bounds = Rect2(0.0f, -height, width, height);
    if (!resetView) {
        center = Point2(n.x * width, n.y * height - height);
        updateViewTransform();
        update();
    } else {
        zoom = kFitZoom;
        center = Point2(width / 2, height / 2 - height);
        updateViewTransform();
    }
}

void BitmapInteractionWidget::setImageTransform(QTransform transform)
{
    imageTransform = transform;
    inverseImageTransform = transform.inverted();
    update();
}

void BitmapInteractionWidget::zoomBy(float factor)
{
    if ((factor < 1.0f && zoom == minZoom) || (factor > 1.0f && zoom == maxZoom))
        return;
    zoom *= factor;
    if (zoom < minZoom)
        zoom = minZoom;
    if (zoom > maxZoom)
        zoom = maxZoom;
    updateViewTransform();
    update();
    emit viewScaleChanged(zoom);
}

void BitmapInteractionWidget::updateViewTransform()
{
    const float w = float(width());
    const float h = float(height());
    // An empty picture has no size; fitting it must not divide by zero.
    const float cw = contentSize.width > 0.0f ? contentSize.width : 1.0f;
    const float ch = contentSize.height > 0.0f ? contentSize.height : 1.0f;
    QTransform t;
    t.translate(w / 2, h / 2);
    scale = std::min((w / cw) * zoom, h / ch * zoom);
    if (pixelSnap && image.width() >= 1) {
        const float r = (hasLogicalSize ? logicalSize.width : float(image.width())) / float(image.width());
        if (std::abs(scale * r - 1.0f) < kSnapWindow) {
            const float k = 1.0f / (scale * r);
            zoom *= k;
            scale *= k;
        }
    }
    t.scale(scale * axisSign.x, scale * axisSign.y);
    t.translate(-center.x, -center.y);
    viewTransform = t;
    inverseViewTransform = t.inverted();
    unitsPerPixel = float(std::abs(inverseViewTransform.m11()));
}

void BitmapInteractionWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton)
        return;
    dragging = true;
    lastMouse = Point2(float(event->position().x()), float(event->position().y()));
}

void BitmapInteractionWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        dragging = false;
}

void BitmapInteractionWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging || !interactive)
        return;
    updateViewTransform();
    const Point2 pos(float(event->position().x()), float(event->position().y()));
    const float dx = (pos.x - lastMouse.x) * unitsPerPixel;
    const float dy = (pos.y - lastMouse.y) * unitsPerPixel;
    center.x -= dx * axisSign.x;
    center.y -= dy * axisSign.y;
    center.x = std::min(std::max(center.x, bounds.x), bounds.x + bounds.width);
    center.y = std::min(std::max(center.y, bounds.y), bounds.y + bounds.height);
    updateViewTransform();
    lastMouse = pos;
    update();
    emit viewCenterChanged(normalizedCenter());
}

void BitmapInteractionWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        QPointF pt = inverseViewTransform.map(event->position());
        emit imageDoubleClicked(pt);
    } else if (event->button() == Qt::MiddleButton && interactive) {
        zoom = kFitZoom;
        center = Point2(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
        updateViewTransform();
        update();
        emit viewCenterAndScaleChanged(normalizedCenter(), zoom);
    }
}

void BitmapInteractionWidget::wheelEvent(QWheelEvent *event)
{
    if (!interactive)
        return;
    const int angle = event->angleDelta().y();
    const AppPrefs *prefs = appState().prefs;
    const int a = prefs && prefs->invertMouseZoom ? wheelRemainder - angle : wheelRemainder + angle;
    const int s = a / kWheelStep; // truncates toward zero
    wheelRemainder = a - kWheelStep * s;
    if (s == 0)
        return;
    const float e = float(s) / 3.0f;
    const float f = e >= 0 ? std::pow(kZoomInFactor, e) : std::pow(kZoomOutFactor, -e);
    if ((f < 1.0f && zoom == minZoom) || (f > 1.0f && zoom == maxZoom))
        return;
    // The content point under the mouse keeps its place for the factor asked.
    const QPointF p = inverseViewTransform.map(event->position());
    const float px = float(p.x()) - center.x;
    const float py = float(p.y()) - center.y;
    center.x += px - px / f;
    center.y += py - py / f;
    zoom *= f;
    if (zoom < minZoom)
        zoom = minZoom;
    if (zoom > maxZoom)
        zoom = maxZoom;
    updateViewTransform();
    update();
    emit viewCenterAndScaleChanged(normalizedCenter(), zoom);
}

void BitmapInteractionWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateViewTransform();
}

void BitmapInteractionWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    try {
        paintContents(painter);
    } catch (const std::bad_alloc &e) {
        qDebug().noquote() << QString::fromLocal8Bit(e.what()) + QStringLiteral(": ran out of memory allocating output data");
    } catch (...) {
        qDebug().noquote() << "something non-memory related died";
    }
}

void BitmapInteractionWidget::paintContents(QPainter &painter)
{
    painter.fillRect(rect(), palette().window());
    const AppPrefs *prefs = appState().prefs;
    painter.setRenderHint(QPainter::Antialiasing, prefs && prefs->antialiasing);
    const QTransform imageToScreen = imageTransform * viewTransform;
    painter.setTransform(imageToScreen);
    const QRectF r(0, 0, image.width(), image.height());
    if (!pixelSnap) {
        painter.drawPixmap(r, image, r);
    } else if (!r.isNull()) {
        // Widget pixels per image pixel.
        const double q = imageToScreen.mapRect(r).width() / r.width();
        if (q < kHalfImageBelow) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawPixmap(r, halfImage, QRectF(halfImage.rect()));
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, q < kSmoothBelow);
            painter.drawPixmap(r, image, r);
        }
    }
    painter.resetTransform();
    for (BitmapInteractionLayer *layer : std::as_const(layers)) {
        layer->draw(imageToScreen, painter);
        painter.resetTransform();
    }

    const QTransform points = QTransform::fromScale(1, -1) * imageTransform * viewTransform;
    if (connectPoints && markerPoints.size() >= 2) {
        QPolygonF line;
        for (const QPointF &p : std::as_const(markerPoints))
            line << points.map(p);
        painter.setPen(QColor(255, 0, 0, 64));
        painter.drawPolyline(line);
    }
    painter.setPen(QColor(255, 0, 0, 255));
    for (const QPointF &p : std::as_const(markerPoints)) {
        const QPointF m = points.map(p);
        painter.drawLine(QPointF(m.x() - kCrossHalf, m.y()), QPointF(m.x() + kCrossHalf, m.y()));
        painter.drawLine(QPointF(m.x(), m.y() - kCrossHalf), QPointF(m.x(), m.y() + kCrossHalf));
    }
}

void GridcrossInteractionLayer::draw(QTransform imageToScreen, QPainter &painter)
{
    if (!visible || points.size() < 4)
        return;
    painter.resetTransform();
    QPointF m[4];
    for (int i = 0; i < 4; ++i)
        m[i] = imageToScreen.map(QPointF(points[size_t(i)].x, points[size_t(i)].y));
    painter.setPen(QColor(0, 255, 0, 196));
    painter.drawLine(m[0], m[1]);
    painter.drawLine(m[2], m[3]);
}

void VisionMarkersInteractionLayer::draw(QTransform imageToScreen, QPainter &painter)
{
    if (!visible)
        return;
    QMutexLocker lock(&mutex);
    if (frameTimes.empty())
        return;
    const int64_t newest = frameTimes.back();
    for (int id : ids) {
        MarkerTrack &track = tracks[id];
        if (track.corners[0].samples.empty())
            continue;
        const std::vector<cv::Point2f> corners = averagedCorners(track);
        const bool current = track.lastSeen == newest;

        painter.resetTransform();
        QPolygonF outline;
        for (const cv::Point2f &c : corners)
            outline << imageToScreen.map(QPointF(c.x, c.y));
        painter.setPen(QColor(0, 255, 0, current ? 255 : 64));
        painter.setBrush(QColor(0, 255, 0, 64));
        painter.drawPolygon(outline, Qt::OddEvenFill);
        painter.setBrush(Qt::NoBrush);

        painter.setTransform(imageToScreen);
        const cv::Rect box = cv::boundingRect(corners);
        const int pixelSize = box.height / 4;
        // A tag a few pixels high has no room for its number.
        if (pixelSize < 1)
            continue;
        painter.setPen(QColor(255, 255, 255, current ? 196 : 128));
        QFont font = QApplication::font();
        font.setPixelSize(pixelSize);
        painter.setFont(font);
        painter.drawText(QRect(box.x, box.y, box.width, box.height), Qt::AlignCenter, QString::number(id));
    }
}
