// The camera overlay: a still of the bed, lens-corrected, projected into bed
// millimetres, cropped to the bed and laid under the design on the canvas,
// with the user's fine scale and shift.

#include "ui/docks/camera/cameracontrolwidget.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/shapes/bitmapshape.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/editwindow.h"
#include "vision/calibration/undistort.h"
#include "vision/cameracap.h"

#include "ui_cameracontrolwidget.h"

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>

namespace {

int evenDown(int v)
{
    return v & ~1;
}

} // namespace

void CameraControlWidget::on_pbUpdateOverlay_clicked()
{
    if (m_headCamera) {
        captureOverlayGrid();
        return;
    }
    if (!m_calibration.hasPerspective && !m_traceRequested) {
        setStatusText(tr("Use the 'Camera Alignment Wizard' to compute the projection first"));
        return;
    }
    setStatusText(QString());
    if (cameraCap().TakePhoto(0))
        m_capturePending = true;
    if (CanvasHost *h = host())
        h->setStartFromMode(2, false);
}

void CameraControlWidget::on_pbTrace_clicked()
{
    m_traceRequested = true;
    on_pbUpdateOverlay_clicked();
}

void CameraControlWidget::processCapturedImage(int requestId, QImage img)
{
    if (requestId != m_lastRequestId) {
        m_lastRequestId = requestId;
        const AppPrefs *prefs = appState().prefs;
        const bool rotate = prefs && prefs->cameraRotate90;
        const bool colour = (prefs && prefs->colorCameraView) || m_headCamera;
        cv::Mat corrected;
        m_calibration.UndistortImage(img, corrected, colour, rotate);
        m_workingFrame = corrected.clone(); // the record reuses its buffer
        m_frameSize = rotate ? QSize(img.height(), img.width()) : img.size();
        if (!m_headCamera)
            projectFrameToOverlay(m_frameSize);
    }
    m_capturePending = false;
}

void CameraControlWidget::DisplayCaptureError(QString errorString)
{
    qDebug().noquote() << "Capture error:" << errorString;
    m_capturePending = false;
}

void CameraControlWidget::projectFrameToOverlay(QSize frameSize)
{
    LaserDevice *device = appState().device;
    if (!device)
        return;
    const AppPrefs *prefs = appState().prefs;
    const bool colour = prefs && prefs->colorCameraView;
    const bool dark = prefs && prefs->darkBackground;
    const bool mirrorX = prefs && prefs->mirrorX;
    const bool mirrorY = prefs && prefs->mirrorY;

    const int w = m_workingFrame.cols;
    const int h = m_workingFrame.rows;
    const double bedW = device->width;
    const double bedH = device->height;
    const double dpm = (w / 2592.0) * 5800.0 * double(m_calibration.mapScale);
    // A zero map scale from a damaged profile, or an empty still, would put
    // infinities into the overlay's placement.
    if (m_workingFrame.empty() || !std::isfinite(dpm) || dpm <= 0.0) {
        qDebug() << "CAMERA_CONTROL: no overlay: frame" << w << "x" << h << "map scale" << m_calibration.mapScale;
        setStatusText(tr("The camera picture cannot be projected: check the camera alignment"));
        return;
    }
    const int bedPxW = evenDown(int(std::ceil(bedW * dpm / 1000.0)));
    const int bedPxH = evenDown(int(std::ceil(bedH * dpm / 1000.0)));

    cv::Mat output;
    double offX = 0.0;
    double offY = 0.0;
    const cv::Mat perspective = m_calibration.hasPerspective
                                    ? m_calibration.scaledPerspective(cv::Size(frameSize.width(), frameSize.height()))
                                    : cv::Mat();
    if (perspective.empty()) {
        output = m_workingFrame.clone();
    } else {
        qDebug() << "workspace size:" << bedPxW << "," << bedPxH;
        Rect2 bed(float((w - bedPxW) / 2), float((h - bedPxH) / 2), float(bedPxW), float(bedPxH));
        if (bed.width < 0) {
            bed.x += bed.width;
            bed.width = -bed.width;
        }
        if (bed.height < 0) {
            bed.y += bed.height;
            bed.height = -bed.height;
        }
        const Rect2 visible = clipImageToWorkspace(perspective, cv::Size(w, h), bed);
        int left = int(std::floor(visible.x));
        int top = int(std::floor(visible.y));
        int right = int(std::ceil(visible.x + visible.width));
        int bottom = int(std::ceil(visible.y + visible.height));
        if (right < left)
            std::swap(left, right);
        if (bottom < top)
            std::swap(top, bottom);
        const int outW = evenDown(right - left);
        const int outH = evenDown(bottom - top);
        const cv::Mat shifted = translatedHomography(perspective, float(-left), float(-top));
        offX = ((outW / 2 + left) - (int(bed.width) / 2 + bed.x)) * 1000.0 / dpm;
        offY = ((outH / 2 + top) - (int(bed.height) / 2 + bed.y)) * 1000.0 / dpm;
        if (mirrorX)
            offX = -offX;
        if (!mirrorY)
            offY = -offY;
        const cv::Scalar border = dark ? cv::Scalar(72, 72, 72, 255) : cv::Scalar(248, 248, 248, 255);
        if (outW > 0 && outH > 0)
            cv::warpPerspective(m_workingFrame, output, shifted, cv::Size(outW, outH), cv::INTER_LINEAR,
                                cv::BORDER_CONSTANT, border);
    }
    if (output.empty()) {
        qDebug() << "CAMERA_CONTROL: no overlay: the frame misses the bed";
        return;
    }

    const bool fourChannels = output.channels() == 4;
    QImage image(output.cols, output.rows, fourChannels ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    const int dots = int(dpm);
    image.setDotsPerMeterX(dots);
    image.setDotsPerMeterY(dots);
    const size_t rowBytes = size_t(output.cols) * (fourChannels ? 4 : 1);
    for (int y = 0; y < output.rows; ++y)
        std::memcpy(image.scanLine(y), output.ptr(y), rowBytes);

    const double imageWidthMm = double(image.width()) / image.dotsPerMeterX() * 1000.0;
    const double imageHeightMm = double(image.height()) / image.dotsPerMeterY() * 1000.0;
    const int cropW = std::max(evenDown(image.width() - int(bedW / imageWidthMm * image.width())), 0);
    const int cropH = std::max(evenDown(image.height() - int(bedH / imageHeightMm * image.height())), 0);
    if (cropW > 0 || cropH > 0) {
        image = image.copy(cropW / 2, cropH / 2, image.width() - cropW, image.height() - cropH);
        qDebug() << "cropped size:" << image.width() << "," << image.height();
    }

    m_baseTransform = Matrix2::fromTranslation(Point2(float(bedW / 2 + offX), float(bedH / 2 + offY)));
    EditWindow *c = canvas();
    if (!c)
        return;
    if (!c->backgroundCapture) {
        auto *overlay = new BitmapShape;
        overlay->setTransform(m_baseTransform);
        overlay->setEmbedFlag(true, false);
        overlay->setImage(image, true, colour, false);
        c->setBackgroundCapture(overlay);
    } else {
        BitmapShape *overlay = c->backgroundCapture;
        overlay->setTransform(m_baseTransform);
        overlay->setEmbedFlag(true, false);
        overlay->setImage(image, true, colour, false);
        c->update();
    }
    applyOverlayAdjustments();
    if (!m_ui->cbShowBackground->isChecked())
        m_ui->cbShowBackground->setChecked(true);
    if (m_traceRequested) {
        m_traceRequested = false;
        if (c->backgroundCapture)
            if (CanvasHost *h = host())
                h->traceBitmap(c->backgroundCapture);
    }
}

void CameraControlWidget::captureOverlayGrid()
{
    // Stand-in: the head camera's mosaic comes with the overlay's grid
    // capture (issue 91); until then it asks for nothing.
    setStatusText(tr("Head camera overlays are not available yet"));
}

void CameraControlWidget::applyOverlayAdjustments()
{
    EditWindow *c = canvas();
    if (!c || !c->backgroundCapture)
        return;
    const AppPrefs *prefs = appState().prefs;
    float sx = float(1.0 + m_ui->sbWidth->value() / 100.0);
    float sy = float(1.0 + m_ui->sbHeight->value() / 100.0);
    if (m_headCamera && prefs && prefs->mirrorX)
        sx = -sx;
    if (m_headCamera && prefs && prefs->mirrorY)
        sy = -sy;
    Matrix2 adjust = Matrix2::identity;
    adjust.scale(sx, sy);
    adjust.translate(Point2(float(m_ui->sbXShift->value()), float(m_ui->sbYShift->value())));
    c->backgroundCapture->setTransform(adjust * m_baseTransform);
    c->update();
}

void CameraControlWidget::on_sbWidth_valueChanged(double)
{
    applyOverlayAdjustments();
}

void CameraControlWidget::on_sbHeight_valueChanged(double)
{
    applyOverlayAdjustments();
}

void CameraControlWidget::on_sbXShift_valueChanged(double)
{
    applyOverlayAdjustments();
}

void CameraControlWidget::on_sbYShift_valueChanged(double)
{
    applyOverlayAdjustments();
}

void CameraControlWidget::setOverlayOpacity(float opacity)
{
    if (EditWindow *c = canvas()) {
        c->backgroundOpacity = opacity;
        c->update();
    }
}

void CameraControlWidget::on_cbFade_stateChanged(int arg1)
{
    m_ui->cbShowBackground->setChecked(true);
    setOverlayOpacity(arg1 == Qt::Checked ? 0.5f : 1.0f);
}

void CameraControlWidget::on_cbShowBackground_stateChanged(int checked)
{
    if (checked != Qt::Checked)
        setOverlayOpacity(0.0f);
    else
        setOverlayOpacity(m_ui->cbFade->isChecked() ? 0.5f : 1.0f);
}
