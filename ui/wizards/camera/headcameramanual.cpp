// The head-camera wizard's manual procedure (states 0 to 7): the user marks
// the grid target's centre and two crossings by double-clicks; the wizard
// derives scale, rotation and offset, centres the target, and solves the
// perspective from four markers the user sets on grid corners.
//
// Points are preview marker coordinates: x the frame column, y the negated
// frame row.

#include "ui/wizards/camera/headcameraalignmentwizard.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/matrix2.h"
#include "model/document/appprefs.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/wizards/camera/headcameraalignmentform.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;
// Upper limit of the corner search in state 6, counted in grid pitches from the target's centre: 7
// × 3.125 mm gives a half side of at most 21.875 mm.
constexpr int kCornerSearchPitches = 7;

float length(QPointF v)
{
    return float(std::hypot(v.x(), v.y()));
}

// Applied to jog vectors as well as to frame points. Without loaded preferences the point passes
// through unchanged.
Point2 mirroredByOrigin(Point2 p)
{
    if (const AppPrefs *prefs = appState().prefs)
        return prefs->toDeviceCoords(p);
    return p;
}

QString noMoveNote()
{
    return QCoreApplication::translate("HeadCameraAlignmentWizard",
                                       "The measured scale is zero: the head was not moved. Go back and mark the "
                                       "crossings again.");
}

} // namespace

// Guards each division by the scale. The scales start at zero and become zero again when a
// corrected crossing coincides with the centre. The average is tested too, because the sum of two
// finite floats can still overflow.
bool HeadCameraAlignmentWizard::usableScale() const
{
    const float s = (m_scaleX + m_scaleY) / 2.0f;
    return std::isfinite(m_scaleX) && std::isfinite(m_scaleY) && m_scaleX > 0.0f && m_scaleY > 0.0f
           && std::isfinite(s) && s > 0.0f;
}

// The fallback keeps the marker convention of a negated row: a 640 × 480 frame gives (320, -240).
QPointF HeadCameraAlignmentWizard::currentMarker() const
{
    const QList<QPointF> &markers = ui->bmPreview->markerPoints;
    if (!markers.isEmpty())
        return markers.first();
    return QPointF(m_previewImage.width() / 2.0, -m_previewImage.height() / 2.0);
}

void HeadCameraAlignmentWizard::setOnlyMarker(const QPointF &p)
{
    ui->bmPreview->markerPoints = {p};
    ui->bmPreview->update();
}

// Runs on entry to each manual state. States 1, 2 and 4 first take over the marker on show as
// their point, so pressing Next without a double-click still leaves a defined value;
// do_image_doubleClicked overwrites it later. States 3, 5, 6 and 7 compute from the points
// gathered before them, so the order matters.
bool HeadCameraAlignmentWizard::enterManualState()
{
    const QPointF m = currentMarker();
    const float w = float(m_previewImage.width()), h = float(m_previewImage.height());
    const Point2 bed = appState().workspace.activeSize;
    // Shows an extrapolated point if it lies in the frame. If it does not, the state is refused,
    // but the caller has already stored the point, so state 6 can still measure with it.
    auto predicted = [&](QPointF q) {
        if (q.x() < 0.0 || -q.y() < 0.0 || q.x() >= w || -q.y() >= h)
            return false;
        setOnlyMarker(q);
        return true;
    };
    // State 7 disables Next after a failed solve, so each entry has to enable it again.
    ui->pbNext->setEnabled(true);
    switch (m_state) {
    case 0:
        m_cameraRotation = 0.0f;
        if (Core_MachineControl *control = appState().machineControl)
            control->SetLaserPosition(Point2(bed.x / 2.0f, bed.y / 2.0f));
        ui->lblInstructions->setText(tr("Use the arrow buttons to jog until the target pattern is roughly in the "
                                        "middle of the preview.  Click Next when ready."));
        return true;
    case 1:
        m_centerPoint = m;
        ui->lblInstructions->setText(
            tr("Double-click the center of the target pattern.  When the marker is accurately placed, click Next."));
        return true;
    case 2:
        m_crossing1Point = m;
        ui->lblInstructions->setText(
            tr("Double-click the line crossing labeled '1', near the center of the pattern."));
        return true;
    case 3:
        // Crossing 1 is taken as the midpoint between the centre and the crossing to be measured,
        // so doubling the step predicts the latter. Centre (400, -300) and crossing (450, -300)
        // give (500, -300). The longer distance makes a marking error weigh less in the scale.
        m_crossing1Corrected = 2.0 * m_crossing1Point - m_centerPoint;
        if (!predicted(m_crossing1Corrected))
            return false;
        ui->lblInstructions->setText(tr("Double-click to align the marker with the new grid location."));
        return true;
    case 4:
        m_crossing2Point = m;
        ui->lblInstructions->setText(
            tr("Double-click the line crossing labeled '2', near the center of the pattern."));
        return true;
    case 5:
        m_crossing2Corrected = 2.0 * m_crossing2Point - m_centerPoint;
        if (!predicted(m_crossing2Corrected))
            return false;
        ui->lblInstructions->setText(tr("Double-click to align the marker with the new grid location."));
        return true;
    case 6: {
        // Coming back from state 7, the button would otherwise still read Finish.
        ui->pbNext->setText(tr("Next"));
        const QPointF d1 = m_crossing1Corrected - m_centerPoint;
        const QPointF d2 = m_crossing2Corrected - m_centerPoint;
        // Pixels per millimetre, one value for each measured direction: a corrected crossing 100
        // pixels from the centre gives 100 / 6.25 = 16.
        m_scaleX = length(d1) / kMeasuredDistance;
        m_scaleY = length(d2) / kMeasuredDistance;
        const bool scaled = usableScale();
        float px = 0.0f, py = 0.0f;
        Protocol *protocol = appState().protocol;
        // The position must be read before the jogs below, because the marked centre belongs to
        // the head position at which the frame was seen. If it can't be read, the previous offset
        // stays.
        if (scaled && protocol && protocol->positionXY(px, py)) {
            // Head position plus the marked centre's distance from the frame centre, in
            // millimetres. With the head at 150, a 1280-pixel frame, the mark at column 720 and
            // scale 16, this is 150 + 80 / 16 = 155; on a bed 300 wide the offset becomes 5.
            const float pxc = px + (float(m_centerPoint.x()) - w / 2.0f) / m_scaleX;
            const float pyc = py + (float(-m_centerPoint.y()) - h / 2.0f) / m_scaleY;
            m_cameraOffsetX = pxc - bed.x / 2.0f;
            m_cameraOffsetY = pyc - bed.y / 2.0f;
        }
        const float angle1 = float(std::atan2(d1.y(), d1.x())) * kDegreesPerRadian;
        // The second direction is measured from the downward frame axis, so both angles are zero
        // for an upright target and turn the same way when it is rotated. Averaging them spreads
        // the marking error over both crossings.
        const float angle2 = float(std::atan2(d2.x(), -d2.y())) * kDegreesPerRadian;
        m_cameraRotation = (angle1 + angle2) / 2.0f;
        qDebug() << "angle1:" << angle1 << "angle2:" << angle2;
        qDebug() << "camRotation:" << m_cameraRotation;
        qDebug() << "camOffset:" << m_cameraOffsetX << m_cameraOffsetY;
        qDebug() << "camScale:" << m_scaleX << m_scaleY;

        Matrix2 R;
        R.setRotation(m_cameraRotation * kRadiansPerDegree);
        const int iw = m_previewImage.width(), ih = m_previewImage.height();
        if (scaled) {
            // The opposite sign to the offset above: this is the way from the marked centre to the
            // frame centre, turned by the camera rotation before it is jogged one axis at a time.
            const float u = (float(iw / 2) - float(m_centerPoint.x())) / m_scaleX;
            const float v = (float(ih / 2) + float(m_centerPoint.y())) / m_scaleY;
            const Point2 d = R.map(Point2(u, v));
            if (d.x != 0.0f)
                jogXY(d.x, 0.0f);
            if (d.y != 0.0f)
                jogXY(0.0f, d.y);
        }

        // The largest grid rectangle whose four corners stay in the frame.
        ui->bmPreview->markerPoints.clear();
        const float s = scaled ? (m_scaleX + m_scaleY) / 2.0f : 0.0f;
        Point2 best(0.0f, 0.0f);
        float bestLength = 0.0f;
        // Tries each pair of half sides and keeps the one with the longest half diagonal; on a tie
        // the first found stays. At 16 pixels per millimetre a pitch is 50 pixels, so an unrotated
        // 640 × 480 frame yields j = 6 and i = 4, a half size of 18.75 × 12.5 mm. Without a usable
        // scale the loop is skipped.
        for (int i = kCornerSearchPitches; i >= 1 && scaled; --i) {
            for (int j = kCornerSearchPitches; j >= 1; --j) {
                const float hx = float(j) * kGridPitch * s, hy = float(i) * kGridPitch * s;
                bool inside = true;
                for (const Point2 &corner : {Point2(-hx, -hy), Point2(hx, -hy), Point2(hx, hy), Point2(-hx, hy)}) {
                    const Point2 q = R.map(corner) + Point2(w / 2.0f, h / 2.0f);
                    // A corner counts only after rotation, since a tilted rectangle can leave the
                    // frame although its upright form fits.
                    if (!(q.x >= 0.0f && q.x < w && q.y >= 0.0f && q.y < h))
                        inside = false;
                }
                const float len = std::hypot(hx, hy);
                if (inside && len > bestLength) {
                    bestLength = len;
                    best = Point2(hx, hy);
                    m_gridHalfSize = QPointF(double(j) * kGridPitch, double(i) * kGridPitch);
                }
            }
        }
        // The corners run upper left, upper right, lower right, lower left. State 7 pairs them by
        // index with its destination corners, so both lists must keep this order. If no rectangle
        // fitted, all four markers fall on the frame centre.
        for (const Point2 &corner :
             {Point2(-best.x, -best.y), Point2(best.x, -best.y), Point2(best.x, best.y), Point2(-best.x, best.y)}) {
            const Point2 q = R.map(corner) + Point2(w / 2.0f, h / 2.0f);
            ui->bmPreview->markerPoints << QPointF(double(q.x), double(-q.y));
        }
        ui->bmPreview->connectPoints = true;
        ui->bmPreview->update();
        ui->lblInstructions->setText(
            scaled ? tr("Double-click near the four markers to align them to the center of the nearest grid corners.")
                   : noMoveNote());
        return true;
    }
    case 7: {
        ui->pbNext->setText(tr("Finish"));
        // One scale for both axes, so the corrected picture has square millimetres;
        // jogToPreviewPoint divides by the same average.
        const float s = (m_scaleX + m_scaleY) / 2.0f;
        const float gx = float(m_gridHalfSize.x()), gy = float(m_gridHalfSize.y());
        const QList<QPointF> markers = ui->bmPreview->markerPoints;
        // The destination is upright and centred on the frame, so the solved matrix also takes out
        // the camera's rotation.
        const std::vector<cv::Point2f> destination{{w / 2.0f - s * gx, h / 2.0f - s * gy},
                                                   {w / 2.0f + s * gx, h / 2.0f - s * gy},
                                                   {w / 2.0f + s * gx, h / 2.0f + s * gy},
                                                   {w / 2.0f - s * gx, h / 2.0f + s * gy}};
        // Cleared before the attempt, so that a skipped or failed solve can't leave an older
        // matrix in force. Next then stays disabled.
        m_perspectiveValid = false;
        m_perspective = cv::Mat();
        if (markers.size() >= 4 && usableScale()) {
            std::vector<cv::Point2f> source;
            // Markers hold negated rows; the solver gets true frame rows, as in the destination.
            for (int k = 0; k < 4; ++k)
                source.push_back({float(markers.at(k).x()), float(-markers.at(k).y())});
            // Four markers on one spot, or three on a line, solve to a matrix
            // that warps every later frame to nothing.
            if (std::fabs(cv::contourArea(source)) > 1.0 && std::fabs(cv::contourArea(destination)) > 1.0) {
                try {
                    const cv::Mat p = cv::getPerspectiveTransform(source, destination, cv::DECOMP_LU);
                    // Rejects matrices with infinite or undefined entries and those too close to
                    // singular to be inverted.
                    if (cv::checkRange(p) && std::fabs(cv::determinant(p)) > 1e-12) {
                        m_perspective = p;
                        m_perspectiveValid = true;
                    }
                } catch (const cv::Exception &e) {
                    qDebug().noquote() << "getPerspectiveTransform:" << e.what();
                }
            }
        }
        ui->bmPreview->markerPoints.clear();
        ui->bmPreview->connectPoints = false;
        for (const cv::Point2f &d : destination) {
            const Point2 q = mirroredByOrigin(Point2(d.x, d.y));
            ui->bmPreview->markerPoints << QPointF(double(q.x), double(-q.y));
        }
        ui->bmPreview->update();
        ui->pbNext->setEnabled(m_perspectiveValid);
        ui->lblInstructions->setText(
            m_perspectiveValid
                ? tr("Alignment complete. Double-click a point in the view to jog there and verify the accuracy.")
                : tr("Bad Alignment. Please go back and try again."));
        return true;
    }
    default:
        return true;
    }
}

void HeadCameraAlignmentWizard::jogToPreviewPoint(const QPointF &p)
{
    Protocol *protocol = appState().protocol;
    float px = 0.0f, py = 0.0f;
    // The position serves only as a test that the machine can report one; the jog itself is
    // relative. Without it the click merely moves the marker.
    if (!protocol || !protocol->positionXY(px, py)) {
        setOnlyMarker(p);
        return;
    }
    const int iw = m_previewImage.width(), ih = m_previewImage.height();
    if (!usableScale()) {
        // A jog divided by a zero scale would be infinitely long.
        ui->lblInstructions->setText(noMoveNote());
        return;
    }
    const float s = (m_scaleX + m_scaleY) / 2.0f;
    // From the frame centre to the click in millimetres. In a 640 × 480 frame at scale 16, a click
    // at (400, -240) gives (5, 0) before the origin mapping.
    const Point2 r = mirroredByOrigin(
        Point2((float(p.x()) - float(iw / 2)) / s, (float(ih / 2) - float(-p.y())) / s));
    qDebug() << "jog relative:" << r.x << r.y;
    // The head must not travel with the test fire still on, so a failure here cancels the jog and
    // only marks the point.
    if (!Core_MachineControl::testFireOffBeforeMove("Jog canceled: the test fire did not go off.")) {
        setOnlyMarker(p);
        return;
    }
    protocol->JogXY(r.x, r.y, 0.0f, 0.0f, Relative);
    // After the move the chosen point should lie under the frame centre, so the marker goes there
    // instead of staying at the click.
    setOnlyMarker(QPointF(iw / 2, -(ih / 2)));
}

// States 1 to 5 store the click in the field that the following states read, then show it as the
// single marker. In other states without a case, such as 0, only the marker moves, and state 1
// picks it up as its first guess for the centre.
void HeadCameraAlignmentWizard::do_image_doubleClicked(QPointF &pt)
{
    const QPointF p = pt;
    switch (m_state) {
    case 1:
        m_centerPoint = p;
        break;
    case 2:
        m_crossing1Point = p;
        break;
    case 3:
        m_crossing1Corrected = p;
        break;
    case 4:
        m_crossing2Point = p;
        break;
    case 5:
        m_crossing2Corrected = p;
        break;
    case 6: {
        // Catch radius in pixels, 20 for a frame 640 wide. A click farther from all four markers
        // is ignored.
        const float reach = float(m_previewImage.width() / 32);
        QList<QPointF> &markers = ui->bmPreview->markerPoints;
        for (QPointF &marker : markers) {
            if (length(marker - p) < reach) {
                // Replaced in place, because the list order tells state 7 which corner this is.
                // Only the first marker within reach moves.
                marker = p;
                ui->bmPreview->update();
                break;
            }
        }
        return;
    }
    case 7:
    case 10:
        jogToPreviewPoint(p);
        return;
    default:
        break;
    }
    setOnlyMarker(p);
}
