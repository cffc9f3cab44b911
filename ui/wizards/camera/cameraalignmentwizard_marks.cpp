// The overhead camera alignment's marks and result: the four marks clicked
// in the captured picture, their order check, and on Finish the perspective
// and map scale stored with the device and, for the machines that keep
// them, on the machine.

#include "ui/wizards/camera/cameraalignmentwizard.h"

#include "app/core/laserevent.h"
#include "app/core/point2.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/widgets/bitmapinteractionwidget.h"
#include "ui/wizards/camera/cameramachinedata.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

float distance(const QPointF &a, const QPointF &b)
{
    return Point2(float(a.x() - b.x()), float(a.y() - b.y())).length();
}

// Below this the matrix's columns are as good as dependent: the picture
// would be folded onto a line.
constexpr double kSingularBound = 1e-9;

} // namespace

// The shortest side between the marks gives the millimetres per pixel, which are then adjusted to
// the bed before the perspective is built on them. Anything but four marks and a non-empty picture
// returns the default result, valid false. Example with scale 1, no automatic capture, a 2592 x
// 1944 picture, a 400 x 300 mm bed and sides of 900 pixels: 180 / 900 is 0.2 mm per pixel, the
// field is 518.4 x 388.8 mm, xs and ys are about 1.178, mmPerPixel drops to about 0.170,
// pixelsPerMm is about 5.89 and mapScale about 1.016.
CameraAlignmentResult CameraAlignmentWizard::computeAlignment(const QList<QPointF> &marks, QSize picture,
                                                              float bedWidth, float bedHeight, float scale,
                                                              bool autoCapture)
{
    CameraAlignmentResult r;
    if (marks.size() != 4 || picture.isEmpty())
        return r;
    const float w = float(picture.width());
    const float h = float(picture.height());
    std::vector<cv::Point2f> src;
    // Content Y runs upwards, so points on the picture have a negative Y, while OpenCV counts rows
    // downwards; the sign is flipped here.
    for (const QPointF &p : marks)
        src.emplace_back(float(p.x()), float(-p.y()));
    float m = 0.0f;
    // The modulo closes the square from the fourth mark to the first. Dividing by the scale gives
    // the length at 100 %: 450 pixels at scale 0.5 count as 900. Two neighbouring marks on one
    // spot give length 0, which leaves no finite map scale and so an invalid result.
    for (int k = 0; k < 4; ++k) {
        const cv::Point2f d = src[size_t(k)] - src[size_t((k + 1) % 4)];
        const float length = std::sqrt(d.x * d.x + d.y * d.y) / scale;
        m = k == 0 ? length : std::min(m, length);
    }
    qDebug() << "scale:" << scale * 100.0f << "diff:" << m;
    r.mmPerPixel = kTargetSide / m;
    r.fieldWidth = w * r.mmPerPixel;
    r.fieldHeight = h * r.mmPerPixel;
    qDebug() << "I2W" << r.mmPerPixel << "W" << r.fieldWidth << "H" << r.fieldHeight;
    // The field measured against the bed plus a tenth. These ratios and the field size keep their
    // values when mmPerPixel is changed below.
    r.xs = r.fieldWidth / (1.1f * bedWidth);
    r.ys = r.fieldHeight / (1.1f * bedHeight);
    if (autoCapture)
        r.mmPerPixel *= 1.14f;
    const float smaller = std::min(r.xs, r.ys);
    // Only a field larger than the enlarged bed in both directions is refined, and the tighter
    // direction then covers exactly 1.1 beds: in the example 2592 pixels span 440 mm, which is 1.1
    // x 400. A smaller field is left as it is.
    if (smaller > 1.0f)
        r.mmPerPixel /= smaller;
    qDebug() << "xs" << r.xs << "ys" << r.ys << "nI2W" << r.mmPerPixel;
    r.pixelsPerMm = 1.0f / r.mmPerPixel;
    qDebug() << "imgScale" << r.pixelsPerMm;
    // The scale was divided out of the measured sides, so it has to come back here to give half
    // the target's real cut side in output pixels.
    const float half = scale * kTargetSide * 0.5f * r.pixelsPerMm;
    const float cx = float(picture.width() / 2);
    const float cy = float(picture.height() / 2);
    // Corners are paired with the marks by index: mark 1 lands at the top left and the others
    // follow clockwise as seen in the picture.
    const std::vector<cv::Point2f> dst{{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half},
                                       {cx - half, cy + half}};
    // A throwing solve becomes an empty matrix, which usablePerspective() turns down by its size,
    // so the caller sees an ordinary invalid result.
    try {
        r.perspective = cv::getPerspectiveTransform(src, dst, cv::DECOMP_LU);
    } catch (const cv::Exception &e) {
        qDebug() << "perspective not solved:" << e.what();
        r.perspective = cv::Mat();
    }
    r.dpm = r.pixelsPerMm * 1000.0f;
    qDebug() << "DPM:" << r.dpm;
    r.mapScale = r.dpm / (w / 2592.0f * 5800.0f);
    r.valid = usablePerspective(r.perspective, src) && std::isfinite(r.mapScale) && r.mapScale > 0.0f;
    return r;
}

// The shape and type test must come first, because at<double>() reads the matrix without
// converting it.
bool CameraAlignmentWizard::usablePerspective(const cv::Mat &m, const std::vector<cv::Point2f> &src)
{
    if (m.rows != 3 || m.cols != 3 || m.type() != CV_64F)
        return false;
    double columns = 1.0;
    for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        for (int r = 0; r < 3; ++r) {
            const double v = m.at<double>(r, c);
            if (!std::isfinite(v))
                return false;
            sum += v * v;
        }
        columns *= std::sqrt(sum);
    }
    // Hadamard: |det| never exceeds the product of the column lengths, so
    // the ratio is a scale-free measure of how far from singular it is.
    const double det = cv::determinant(m);
    // The identity scores a ratio of 1, a matrix with two equal columns 0. A column of zeros makes
    // the product 0 and is refused as well.
    if (!std::isfinite(det) || columns <= 0.0 || std::fabs(det) <= kSingularBound * columns)
        return false;
    // Every mark in front of the horizon, on the same side.
    int positive = 0;
    // This is the divisor of the projection for each mark: 0 would send the mark to infinity, and
    // mixed signs would put the horizon between the marks. All negative is as good as all
    // positive, since the sign cancels in the division.
    for (const cv::Point2f &p : src) {
        const double wv = m.at<double>(2, 0) * p.x + m.at<double>(2, 1) * p.y + m.at<double>(2, 2);
        if (!std::isfinite(wv) || wv == 0.0)
            return false;
        positive += wv > 0.0 ? 1 : 0;
    }
    return positive == 0 || positive == int(src.size());
}

// Walks the closed outline and compares the direction of the turn at each corner. Marks at (0,0),
// (100,0), (100,-100), (0,-100) turn the same way four times and pass; with the last two swapped
// the outline crosses itself, the signs differ and the order is refused. Either direction round
// passes.
bool CameraAlignmentWizard::marksInOrder(const QList<QPointF> &marks)
{
    if (marks.size() != 4)
        return false;
    int signs[4];
    for (int k = 0; k < 4; ++k) {
        const QPointF &a = marks[k];
        const QPointF &b = marks[(k + 1) % 4];
        const QPointF &c = marks[(k + 2) % 4];
        Point2 u(float(b.x() - a.x()), float(b.y() - a.y()));
        Point2 v(float(c.x() - b.x()), float(c.y() - b.y()));
        u.normalize();
        v.normalize();
        signs[k] = (u.x * v.y - u.y * v.x) >= 0.0f ? 1 : -1;
    }
    return signs[0] == signs[1] && signs[1] == signs[2] && signs[2] == signs[3];
}

void CameraAlignmentWizard::on_image_doubleClicked(QPointF &pt)
{
    BitmapInteractionWidget *view = m_form.bmPreview;
    QList<QPointF> &marks = view->markerPoints;
    // A whole-number division: a picture 2592 pixels wide gives a radius of 81 pixels.
    const float radius = float(capturedImage.width() / 32);
    for (QPointF &mark : marks) {
        // A click near an existing mark moves it instead of adding one. The mark keeps its place
        // in the list and thus its number, so the count, the buttons and the prompt need no
        // update.
        if (distance(pt, mark) < radius) {
            mark = pt;
            view->update();
            return;
        }
    }
    if (marks.size() < 4) {
        marks.append(pt);
        view->update();
    }
    if (marks.size() == 4) {
        view->connectPoints = true;
        if (!marksInOrder(marks)) {
            showAlertWarning(tr("Marker order incorrect?"),
                             tr("It appears you have clicked the markers out of order.\nYou will need to redo this "
                                "and click them in numbered order."),
                             false, false, this);
            // Cleared before the count is read below, so Next goes off again and the prompt
            // returns to mark 1.
            marks.clear();
            view->update();
        }
    }
    setNextEnabled(marks.size() == 4);
    m_form.pbUndoLast->setEnabled(true);
    updateMarkerPrompt();
}

void CameraAlignmentWizard::on_pbUndoLast_clicked()
{
    BitmapInteractionWidget *view = m_form.bmPreview;
    QList<QPointF> &marks = view->markerPoints;
    if (!marks.isEmpty()) {
        marks.removeLast();
        view->update();
    }
    m_form.pbUndoLast->setEnabled(!marks.isEmpty());
    setNextEnabled(marks.size() == 4);
    updateMarkerPrompt();
}

void CameraAlignmentWizard::updateMarkerPrompt()
{
    const int n = int(m_form.bmPreview->markerPoints.size());
    // The prompt belongs to the marking page and goes away once all four marks are set; with two
    // marks placed it asks for 3.
    const bool show = m_form.stackedWidget->currentIndex() == 5 && n != 4;
    m_form.lblPleaseClick->setVisible(show);
    m_form.lblNextMarker->setVisible(show);
    if (show)
        m_form.lblNextMarker->setText(
            QStringLiteral("<html><head/><body><p><span style=\" font-size:28pt; font-weight:600;\">%1</span></p>"
                           "</body></html>")
                .arg(std::min(n + 1, 4)));
}

CameraAlignmentResult CameraAlignmentWizard::currentResult() const
{
    // Without a device the bed is 0 x 0, the ratios become infinite and the result comes out
    // invalid.
    const float bedWidth = m_device ? m_device->width : 0.0f;
    const float bedHeight = m_device ? m_device->height : 0.0f;
    return computeAlignment(m_form.bmPreview->markerPoints, capturedImage.size(), bedWidth, bedHeight, targetScale,
                            autoCaptureDevice);
}

bool CameraAlignmentWizard::finishAllowed()
{
    // Fewer than four marks may pass, because the accepted slot then returns before storing
    // anything.
    if (m_form.bmPreview->markerPoints.size() != 4 || currentResult().valid)
        return true;
    // A folded or infinite picture would make every later overlay lie: the
    // device and the machine keep what they had, and the user marks again.
    qDebug() << "alignment not stored: the marks give no usable perspective";
    showAlertWarning(tr("Alignment not stored"),
                     tr("These four marks do not give a usable alignment, so nothing was stored.\nPlease mark the "
                        "four corners again, each in its numbered order."),
                     false, false, this);
    m_form.bmPreview->markerPoints.clear();
    m_form.bmPreview->connectPoints = false;
    m_form.bmPreview->update();
    // The page index is set before SetupPage() so that the widgets are set up for the marking page
    // and its prompt, now back at mark 1.
    m_form.stackedWidget->setCurrentIndex(5);
    SetupPage();
    return false;
}

void CameraAlignmentWizard::on_CameraAlignmentWizard_accepted()
{
    if (m_form.bmPreview->markerPoints.size() != 4)
        return;
    // Recorded before the checks below, so lastResult also holds a result that was not stored.
    lastResult = currentResult();
    if (!m_device)
        return;
    if (!lastResult.valid) {
        qDebug() << "alignment not stored: the marks give no usable perspective";
        return;
    }
    // The picture's size goes in with the perspective, whose source coordinates are pixels of
    // exactly that picture.
    calibration.writeAlignmentJson(m_device, lastResult.perspective,
                                   cv::Size(capturedImage.width(), capturedImage.height()));
    m_device->setSettingBool("isHeadCamera", false);
    m_device->setSettingFloat("mapScale", lastResult.mapScale);
    // The reload on CameraDefaultsChanged reads the machine's copy of a
    // machine that keeps one, so the machine has the new alignment first.
    writeCalibrationToMachine();
    LaserEvent::send(DeviceChanged);
    LaserEvent::send(CameraDefaultsChanged);
}

void CameraAlignmentWizard::writeCalibrationToMachine()
{
    writeCameraDataToMachine(m_protocol, this);
}
