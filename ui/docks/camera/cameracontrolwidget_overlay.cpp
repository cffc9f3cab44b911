// The camera overlay: a still of the bed, lens-corrected, projected into bed
// millimetres, cropped to the bed and laid under the design on the canvas,
// or for a camera on the head a mosaic of stills taken over a grid of head
// positions; with the user's fine scale and shift.

#include "ui/docks/camera/cameracontrolwidget.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/selection.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/editwindow.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/machine/heldmachine.h"
#include "vision/calibration/undistort.h"
#include "vision/cameracap.h"
#include "vision/overlay/overlaycapturegrid.h"

#include "ui_cameracontrolwidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Turns camera stills into the picture under the design. A fixed camera's still comes in through
// processCapturedImage and is projected, cropped and placed at once; with a head camera,
// captureOverlayGrid drives the head, waits for each still and blends it into a mosaic. The two
// sides meet in m_workingFrame, m_capturePending and m_stillsReceived, which the capture callbacks
// change while the grid loop runs events. Both paths store the placement in m_baseTransform, and
// applyOverlayAdjustments puts the user's scale and shift on top of it.
int evenDown(int v)
{
    // Clearing the lowest bit rounds towards minus infinity: 7 gives 6 and -3 gives -4. Even sizes
    // make the later halvings exact, so centres fall on whole pixels.
    return v & ~1;
}

} // namespace

void CameraControlWidget::on_pbUpdateOverlay_clicked()
{
    if (m_headCamera) {
        captureOverlayGrid();
        return;
    }
    // A trace may go ahead without a computed projection; projectFrameToOverlay then uses the
    // lens-corrected still as it is.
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
    // Only marks the wish. The tracing itself happens once the overlay has been placed, at the end
    // of projectFrameToOverlay or captureOverlayGrid.
    m_traceRequested = true;
    on_pbUpdateOverlay_clicked();
}

void CameraControlWidget::processCapturedImage(int requestId, QImage img)
{
    // A picture delivered again under the same request number is not processed twice, but it still
    // ends the pending state below.
    if (requestId != m_lastRequestId) {
        m_lastRequestId = requestId;
        const AppPrefs *prefs = appState().prefs;
        const bool rotate = prefs && prefs->cameraRotate90;
        const bool colour = (prefs && prefs->colorCameraView) || m_headCamera;
        cv::Mat corrected;
        m_calibration.UndistortImage(img, corrected, colour, rotate);
        m_workingFrame = corrected.clone(); // the record reuses its buffer
        // The size after rotation: a 1920 x 1080 still turned by 90 degrees is recorded as 1080 x
        // 1920. The projection matrix is scaled to this size.
        m_frameSize = rotate ? QSize(img.height(), img.width()) : img.size();
        if (!m_workingFrame.empty())
            ++m_stillsReceived;
        // A head camera's still stays in m_workingFrame, where the loop in captureOverlayGrid
        // picks it up together with the head position.
        if (!m_headCamera)
            projectFrameToOverlay(m_frameSize);
    }
    m_capturePending = false;
}

void CameraControlWidget::DisplayCaptureError(QString errorString)
{
    qDebug().noquote() << "Capture error:" << errorString;
    // Ends the wait in captureOverlayGrid. As m_stillsReceived has not grown, the loop knows that
    // this position has no picture.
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
    // Dots per metre of the projected picture, in proportion to the still's width. A width of 1296
    // and a map scale of 1 give 0.5 * 5800 = 2900.
    const double dpm = (w / 2592.0) * 5800.0 * double(m_calibration.mapScale);
    // A zero map scale from a damaged profile, or an empty still, would put
    // infinities into the overlay's placement.
    if (m_workingFrame.empty() || !std::isfinite(dpm) || dpm <= 0.0) {
        qDebug() << "CAMERA_CONTROL: no overlay: frame" << w << "x" << h << "map scale" << m_calibration.mapScale;
        setStatusText(tr("The camera picture cannot be projected: check the camera alignment"));
        return;
    }
    // Bed size in picture pixels: 400 mm at 5800 dots per metre is 400 * 5800 / 1000 = 2320.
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
        // The bed is centred in the frame: with w = 2592 and a bed 2320 pixels wide it starts at x
        // = 136. A bed larger than the frame gets a negative start.
        Rect2 bed(float((w - bedPxW) / 2), float((h - bedPxH) / 2), float(bedPxW), float(bedPxH));
        // A negative size is turned into the same rectangle measured from its other edge: x 100
        // with width -40 becomes x 60 with width 40.
        if (bed.width < 0) {
            bed.x += bed.width;
            bed.width = -bed.width;
        }
        if (bed.height < 0) {
            bed.y += bed.height;
            bed.height = -bed.height;
        }
        const Rect2 visible = clipImageToWorkspace(perspective, cv::Size(w, h), bed);
        // Rounded outwards so that partly covered edge pixels count: 10.4 to 50.2 becomes 10 to
        // 51. The width of 41 is then cut to the even 40.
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
        // The output starts at pixel (left, top) of the projected picture, so the matrix is
        // shifted by the same amount to bring that pixel to the origin.
        const cv::Mat shifted = translatedHomography(perspective, float(-left), float(-top));
        // Distance between the output's centre and the bed's centre, in millimetres. With a bed
        // centre at 1296, left = 200 and outW = 2000, the output centre is 1200, and -96 pixels at
        // 5800 dots per metre make about -16.6 mm.
        offX = ((outW / 2 + left) - (int(bed.width) / 2 + bed.x)) * 1000.0 / dpm;
        offY = ((outH / 2 + top) - (int(bed.height) / 2 + bed.y)) * 1000.0 / dpm;
        if (mirrorX)
            offX = -offX;
        // The test is the reverse of the one for X: Y is negated when it is not mirrored, because
        // picture rows count downwards.
        if (!mirrorY)
            offY = -offY;
        // Fills the places the still does not reach, with a shade that follows the canvas
        // background. A single-channel still uses just the first number.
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
    // QImage holds whole dots per metre, so the fraction is dropped. The crop below therefore
    // computes with the image's own value and not with dpm.
    const int dots = int(dpm);
    image.setDotsPerMeterX(dots);
    image.setDotsPerMeterY(dots);
    const size_t rowBytes = size_t(output.cols) * (fourChannels ? 4 : 1);
    // Copied row by row because the two buffers can have different row lengths: QImage pads each
    // row to four bytes, so 1002 grey pixels take up 1004.
    for (int y = 0; y < output.rows; ++y)
        std::memcpy(image.scanLine(y), output.ptr(y), rowBytes);

    const double imageWidthMm = double(image.width()) / image.dotsPerMeterX() * 1000.0;
    const double imageHeightMm = double(image.height()) / image.dotsPerMeterY() * 1000.0;
    // Pixels beyond the bed, taken off half on each side. An image 2600 pixels wide at 5800 dots
    // per metre over a 400 mm bed loses 280, which is 140 left and right. An image smaller than
    // the bed gives a negative number, raised to 0.
    const int cropW = std::max(evenDown(image.width() - int(bedW / imageWidthMm * image.width())), 0);
    const int cropH = std::max(evenDown(image.height() - int(bedH / imageHeightMm * image.height())), 0);
    if (cropW > 0 || cropH > 0) {
        image = image.copy(cropW / 2, cropH / 2, image.width() - cropW, image.height() - cropH);
        qDebug() << "cropped size:" << image.width() << "," << image.height();
    }

    // Placement without the user's scale and shift: the bed's middle plus the offset. It is kept
    // apart so that the adjustments can be reapplied without a new still.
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
    // A hidden overlay has opacity 0, so a new picture would not be seen; checking the box brings
    // the opacity back.
    if (!m_ui->cbShowBackground->isChecked())
        m_ui->cbShowBackground->setChecked(true);
    if (m_traceRequested) {
        // Cleared before tracing, so that one press traces one picture and the next plain update
        // does not trace again.
        m_traceRequested = false;
        if (c->backgroundCapture)
            if (CanvasHost *h = host())
                h->traceBitmap(c->backgroundCapture);
    }
}

void CameraControlWidget::captureOverlayGrid()
{
    // The capture processes events while it waits; a second press then must
    // not start a capture inside this one.
    if (m_gridRunning)
        return;
    AppState &state = appState();
    // The capture drives only the machine it started on: its waits run the
    // window's events, and a device picked meanwhile ends it.
    const HeldMachine held;
    if (EditWindow *c = canvas())
        c->clearBackgroundCapture();

    const Point2 bed = state.workspace.bedSize;
    // The whole bed is covered unless shapes are selected; then only their bounds are
    // photographed.
    Rect2 area(0.0f, 0.0f, bed.x, bed.y);
    if (CanvasHost *h = host())
        if (!h->selection().shapes.isEmpty())
            area = boundsOfShapes(h->selection().shapes);

    OverlayCaptureGrid mosaic;
    // Offset, frame size and scale go in before plan(), and the captureArea, step, rows and
    // columns read below are taken after it.
    mosaic.setCameraOffset(m_cameraOffsetX, m_cameraOffsetY);
    mosaic.setFrameSize(m_cameraResolutionX, m_cameraResolutionY);
    mosaic.setCameraScale(m_cameraScale, m_cameraScale);
    mosaic.plan(area, 16.0f);

    const AppPrefs *prefs = state.prefs;
    const bool mirrorX = prefs && prefs->mirrorX;
    const bool mirrorY = prefs && prefs->mirrorY;
    const Rect2 centres = mosaic.captureArea;
    const int rows = int(mosaic.rows);
    const int columns = int(mosaic.columns);
    QList<CapturePosition> grid;
    qDebug() << "capture grid:";
    for (int r = 0; r < rows; ++r) {
        // Row 0 lies at the high end of Y unless Y is mirrored. With centres.y = 50, height 200
        // and step 100 the rows lie at 250, 150 and 50; mirrored, they lie at 50, 150 and 250.
        const float y = mirrorY ? centres.y + float(r) * mosaic.step.y
                                : centres.y + centres.height - float(r) * mosaic.step.y;
        QString line = QStringLiteral("[%1]:  ").arg(r);
        for (int c = 0; c < columns; ++c) {
            // The head runs back and forth to avoid a long return after each row: with three
            // columns, row 0 takes k = 0, 1, 2 and row 1 takes 2, 1, 0.
            const int k = (r % 2 == 0) ? c : columns - 1 - c;
            const float x = mirrorX ? centres.x + centres.width - float(k) * mosaic.step.x
                                    : centres.x + float(k) * mosaic.step.x;
            // The position is limited to the bed, and the limited value is also what places the
            // tile later, so the picture goes where the head was sent. The stored column is the
            // order of travel in the row, not k.
            const CapturePosition p{std::clamp(x, 0.0f, bed.x), std::clamp(y, 0.0f, bed.y), c, r};
            grid.append(p);
            line += QStringLiteral("  [%1,%2](%3,%4)").arg(c).arg(r).arg(p.x).arg(p.y);
        }
        qDebug().noquote() << line;
    }
    // The first move reads grid[0], so an empty plan has to end here, before anything is switched
    // on.
    if (grid.isEmpty())
        return;
    // The first move is the dock's own (the rest go through the service):
    // the test fire goes off before it.
    if (!Core_MachineControl::testFireOffBeforeMove(
            "CAMERA_CONTROL: overlay capture canceled: the test fire did not go off."))
        return;

    const int n = int(grid.size());
    ProgressDialogRequest request;
    request.context = "CameraControlWidget";
    request.label = QT_TRANSLATE_NOOP("CameraControlWidget", "Capturing overlay...");
    // Four steps per position: start, arrival, photo and blending. Six positions make 24, the last
    // of them runs from 20 to 23, and the final 24 is set after the loop.
    request.maximum = 4 * n;
    request.minimumWidth = 300;
    request.minimumDurationMs = 200;
    // Set after the last early return. From here on the loop is left by break, so the cleanup
    // below it is reached; a return in between would leave the flag up and block later captures.
    m_gridRunning = true;
    m_gridProgress = openProgressDialog(request);
    m_gridProgressMaximum = 4 * n;
    // Without a dialog factory the capture runs on, uncancellable.
    Progress *progress = m_gridProgress.get();
    const auto setProgress = [progress](int value) {
        if (progress)
            progress->setValue(value);
    };
    const auto cancelled = [progress] { return progress && progress->wasCanceled(); };
    setProgress(0);

    setStreamRequest(GridCaptureRequest, true);
    QElapsedTimer elapsed;
    elapsed.start();
    const auto machineChanged = [&held] {
        if (held.protocol())
            return false;
        qDebug() << "CAMERA_CONTROL: overlay capture stopped: the device changed";
        return true;
    };
    if (Protocol *protocol = held.protocol())
        moveHeadToCapturePosition(*protocol, Point2(grid[0].x, grid[0].y));

    const auto pause = [] {
        QThread::msleep(kGridPollMs);
        QCoreApplication::processEvents();
    };
    for (int k = 0; k < n; ++k) {
        const CapturePosition &p = grid[k];
        const int timeout = k == 0 ? gridFirstArrivalMs : gridArrivalMs;
        setProgress(4 * k);
        elapsed.restart();
        bool arrived = false;
        while (elapsed.elapsed() < timeout) {
            // Fetched anew on each pass, because pause() runs events and the device can change
            // during them. A pointer kept from before the wait could belong to the old machine.
            Protocol *protocol = held.protocol();
            if (!protocol || !protocol->isConnected())
                break;
            float x = 0.0f;
            float y = 0.0f;
            // Arrival needs both an idle machine and a position within the tolerance on both axes,
            // since an idle report alone could come before the move has begun.
            if (!protocol->isBusy() && protocol->positionXY(x, y) && std::fabs(x - p.x) < kGridArrivalToleranceMm
                && std::fabs(y - p.y) < kGridArrivalToleranceMm) {
                arrived = true;
                break;
            }
            pause();
        }
        QCoreApplication::processEvents();
        setProgress(4 * k + 1);
        QCoreApplication::processEvents();
        if (machineChanged())
            break;
        if (!arrived || !cameraCap().hasDevice() || cancelled()) {
            qDebug() << "CAMERA_CONTROL: overlay capture stopped at" << p.column << p.row
                     << (arrived ? "" : "(the head did not arrive)");
            break;
        }

        elapsed.restart();
        // Raised before the request, so that a still or an error delivered while TakePhoto runs
        // can lower it again.
        m_capturePending = true;
        QCoreApplication::processEvents();
        // Read after the events above have run, so a late still from before is not taken for the
        // one requested now.
        const int stillsBefore = m_stillsReceived;
        // A refused request skips the wait but not the rest: the head still goes on to the next
        // position and this one is left empty.
        if (!cameraCap().TakePhoto(2))
            m_capturePending = false;
        setProgress(4 * k + 2);
        while (m_capturePending && cameraCap().hasDevice() && !cancelled())
            pause();
        if (!cameraCap().hasDevice() || cancelled()) {
            m_capturePending = false;
            break;
        }

        // The head travels while this still is warped and blended.
        if (machineChanged())
            break;
        // The next move is sent only after the wait for this still is over, so the head stands
        // while the picture is taken. The last position has no move after it.
        if (k + 1 < n) {
            if (Core_MachineControl *control = state.machineControl)
                control->SetLaserPosition(Point2(grid[k + 1].x, grid[k + 1].y));
            qDebug() << "Pos:" << p.x << p.y << "- took:" << elapsed.elapsed();
        }

        // A still that never came (an error, a refusal) leaves its place
        // empty: the working frame is the last position's picture.
        if (m_stillsReceived == stillsBefore || m_workingFrame.empty()) {
            qDebug() << "CAMERA_CONTROL: no still at" << p.column << p.row;
            setProgress(4 * k + 3);
            continue;
        }
        cv::Mat warped;
        if (m_calibration.hasPerspective) {
            // The matrix is scaled to the size of this still after rotation, as recorded by
            // processCapturedImage.
            const cv::Mat m = m_calibration.scaledPerspective(cv::Size(m_frameSize.width(), m_frameSize.height()));
            if (!m.empty())
                cv::warpPerspective(m_workingFrame, warped, m, m_workingFrame.size(), cv::INTER_LINEAR,
                                    cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
        }
        matToQImage(warped, &m_lastTile, true);
        // The tile goes in at the position the head was sent to. The two flags tell whether a row
        // came before this one and whether this row runs in the forward direction.
        mosaic.addTile(m_lastTile, Point2(p.x, p.y), p.row > 0, p.row % 2 == 0);
        setProgress(4 * k + 3);
        showOverlayImage(mosaic.composite, Point2(area.x + area.width / 2, area.y + area.height / 2), true);
    }

    // Read while the dialog still exists: the lambdas hold a plain pointer to it, so neither
    // cancelled() nor setProgress() may be called after the reset below.
    const bool wasCancelled = cancelled();
    if (!wasCancelled)
        setProgress(m_gridProgressMaximum);
    m_gridProgress.reset();
    m_gridRunning = false;
    setStreamRequest(GridCaptureRequest, false);
    // Drawn once more without the quick setting used for the intermediate pictures. After a break
    // this shows the tiles gathered so far.
    showOverlayImage(mosaic.composite, Point2(area.x + area.width / 2, area.y + area.height / 2), false);
    if (m_traceRequested && !wasCancelled)
        if (EditWindow *c = canvas(); c && c->backgroundCapture)
            if (CanvasHost *h = host())
                h->traceBitmap(c->backgroundCapture);
    // Dropped in every case, so a cancelled trace does not carry over to the next plain update.
    m_traceRequested = false;
}

void CameraControlWidget::moveHeadToCapturePosition(Protocol &protocol, const Point2 &p)
{
    AppState &state = appState();
    LaserDevice *device = state.device;
    // Both flags start as false, so a setting from an earlier device does not stay in force when
    // this one has no Z axis or lacks the key.
    m_enableZ = false;
    m_relativeZOnly = false;
    if (device && protocol.hasZAxis()) {
        bool flag = false;
        if (device->getSettingBool("EnableZ", flag))
            m_enableZ = flag;
        if (device->getSettingBool("RelativeZOnly", flag))
            m_relativeZOnly = flag;
    }
    const ToolSettings &tool = state.toolModel.settings();
    // m_enableZ can be true only when there is a device, so the pointer is not tested again
    // inside.
    if (m_enableZ && !m_relativeZOnly) {
        float z = 0.0f;
        device->getSettingFloat("cameraHeadZStart", z);
        // Heights add up: a start of 20 with supports of 5 and material of 3 gives 28. Each part
        // counts only if the protocol supports it.
        if (protocol.supportsFocusHeight() && state.prefs)
            z += state.prefs->supportHeight();
        if (protocol.supportsMaterialHeight() && state.document)
            z += state.document->materialHeight;
        // The height is set by this first move alone; the later moves of the grid pass just X and
        // Y.
        protocol.JogXYZ(p.x, p.y, z, tool.effectiveJogSpeed(), tool.effectiveJogZSpeed(), 0, 1);
    } else {
        protocol.JogXY(p.x, p.y, tool.effectiveJogSpeed(), 0, 1);
    }
}

void CameraControlWidget::showOverlayImage(const QImage &image, const Point2 &centre, bool quick)
{
    EditWindow *c = canvas();
    if (!c)
        return;
    const AppPrefs *prefs = appState().prefs;
    const bool colour = prefs && prefs->colorCameraView;
    m_baseTransform = Matrix2::fromTranslation(centre);
    if (c->backgroundCapture) {
        BitmapShape *overlay = c->backgroundCapture;
        // The old overlay still carries the user's scale and shift from the previous tile.
        // Identity takes them off while the picture is exchanged, and the new placement follows.
        overlay->setTransform(Matrix2::identity);
        overlay->setImage(image, true, colour, quick);
        overlay->setTransform(m_baseTransform);
        c->update();
    } else {
        auto *overlay = new BitmapShape;
        overlay->setEmbedFlag(true, false);
        overlay->setImage(image, true, colour, quick);
        overlay->setTransform(m_baseTransform);
        c->setBackgroundCapture(overlay);
    }
    applyOverlayAdjustments();
}

void CameraControlWidget::applyOverlayAdjustments()
{
    EditWindow *c = canvas();
    if (!c || !c->backgroundCapture)
        return;
    const AppPrefs *prefs = appState().prefs;
    // The boxes hold percent differences: 2 gives a factor of 1.02 and -5 gives 0.95.
    float sx = float(1.0 + m_ui->sbWidth->value() / 100.0);
    float sy = float(1.0 + m_ui->sbHeight->value() / 100.0);
    // Only the mosaic is mirrored through the scale's sign. For a fixed camera the mirror settings
    // act on the offset in projectFrameToOverlay.
    if (m_headCamera && prefs && prefs->mirrorX)
        sx = -sx;
    if (m_headCamera && prefs && prefs->mirrorY)
        sy = -sy;
    Matrix2 adjust = Matrix2::identity;
    adjust.scale(sx, sy);
    adjust.translate(Point2(float(m_ui->sbXShift->value()), float(m_ui->sbYShift->value())));
    // Always built from the stored base and not from the overlay's current transform, so changes
    // do not pile up: going from 2 to 3 percent gives 1.03, not 1.02 * 1.03.
    c->backgroundCapture->setTransform(adjust * m_baseTransform);
    c->update();
}

// The argument is not used in any of the four handlers: applyOverlayAdjustments reads all four
// boxes itself, so each change applies the complete set.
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
    // Changing the fade also brings a hidden overlay back, whichever way the box is switched.
    m_ui->cbShowBackground->setChecked(true);
    setOverlayOpacity(arg1 == Qt::Checked ? 0.5f : 1.0f);
}

void CameraControlWidget::on_cbShowBackground_stateChanged(int checked)
{
    // Hiding works through the opacity alone. The bitmap and its placement stay on the canvas, so
    // showing it again needs no new still, just the opacity the fade box asks for.
    if (checked != Qt::Checked)
        setOverlayOpacity(0.0f);
    else
        setOverlayOpacity(m_ui->cbFade->isChecked() ? 0.5f : 1.0f);
}
