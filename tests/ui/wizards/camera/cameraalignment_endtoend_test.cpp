// End to end: the alignment target, placed on the bed by the wizard, is
// "cut" onto a synthetic bed, seen by the camera through a known tilt,
// captured, and its four marks double-clicked in their numbered order; the
// camera dock's overlay made with the stored alignment then shows the marks
// (and a bolt head on the bed) within a millimetre of where they are, for
// each origin corner.

#include "ui_cameracontrolwidget.h"

#include "alignmentrig.h"

#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/textshape.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/widgets/bitmapinteractionwidget.h"

#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

constexpr int kBedPxPerMm = 3;
constexpr int kFrameW = 2592;
constexpr int kFrameH = 1944;

struct Mirror
{
    bool x, y;
};

class CameraAlignmentEndToEnd : public AlignmentRig, public ::testing::WithParamInterface<Mirror>
{
protected:
    // Bed millimetres to the bed picture's pixels as one looks down on it:
    // the origin's corner decides which way the axes run.
    QPointF onBedPicture(const Point2 &mm) const
    {
        const float x = prefs.mirrorX ? device.width - mm.x : mm.x;
        const float y = prefs.mirrorY ? mm.y : device.height - mm.y;
        return QPointF(x * kBedPxPerMm, y * kBedPxPerMm);
    }
    void click(QPushButton *button)
    {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    void markAt(const cv::Point2f &pixel)
    {
        BitmapInteractionWidget *view = form().bmPreview;
        const QPointF p(pixel.x, -pixel.y);
        view->center = Point2(float(p.x()), float(p.y()));
        view->zoom = view->maxZoom;
        view->updateViewTransform();
        QTest::mouseDClick(view, Qt::LeftButton, {}, view->viewTransform.map(p).toPoint());
        settle();
    }
};

Point2 centreOf(Shape *shape)
{
    return shape->globalTransform().map(Point2(0, 0));
}

// The darkness-weighted centre of the overlay's pixels within radius mm of
// near, in bed millimetres. With the window's origin rules the overlay keeps
// its picture in design order, columns along +x and rows along +y, about
// its placement.
Point2 inkCentre(const BitmapShape &overlay, const Point2 &near, float radius)
{
    const QImage image = overlay.imageToSave().convertToFormat(QImage::Format_Grayscale8);
    const double k = 1000.0 / image.dotsPerMeterX();
    const Point2 c = overlay.transform.map(Point2(0, 0));
    double sx = 0, sy = 0, sw = 0;
    for (int j = 0; j < image.height(); ++j) {
        const uchar *row = image.constScanLine(j);
        const double y = c.y + (j + 0.5 - image.height() / 2.0) * k;
        if (std::fabs(y - near.y) > radius)
            continue;
        for (int i = 0; i < image.width(); ++i) {
            const double x = c.x + (i + 0.5 - image.width() / 2.0) * k;
            if (std::hypot(x - near.x, y - near.y) > radius)
                continue;
            const double ink = std::max(0, 200 - int(row[i]));
            sx += ink * x;
            sy += ink * y;
            sw += ink;
        }
    }
    return sw > 0 ? Point2(float(sx / sw), float(sy / sw)) : Point2(-1e6f, -1e6f);
}

} // namespace

TEST_P(CameraAlignmentEndToEnd, TheOverlayPutsTheMarksWithinAMillimetre)
{
    prefs.mirrorX = GetParam().x;
    prefs.mirrorY = GetParam().y;
    device.mirrorX = prefs.mirrorX;
    device.mirrorY = prefs.mirrorY;
    storeLens(kFrameW, kFrameH);
    open();
    form().sbScale->setValue(150);
    // Frame places the target on the bed as the job will cut it.
    click(form().pbFrame);
    ASSERT_TRUE(wizard->targetLoaded);
    auto *group = static_cast<GroupShape *>(appState().document->firstShape());
    QList<Point2> centres;
    QList<Point2> numbers(4);
    float ring = 0;
    for (Shape *leaf : group->leafShapes()) {
        if (leaf->type() == ShapeType::Ellipse) {
            const Point2 c = centreOf(leaf);
            ring = std::max(ring, static_cast<EllipseShape *>(leaf)->radiusX * 1.5f);
            bool known = false;
            for (const Point2 &k : centres)
                known = known || (k - c).length() < 0.01f;
            if (!known)
                centres << c;
        } else if (leaf->type() == ShapeType::Text) {
            numbers[static_cast<TextShape *>(leaf)->text.toInt() - 1] = centreOf(leaf);
        }
    }
    ASSERT_EQ(centres.size(), 4);
    // Mark n is the one its number stands beside.
    QList<Point2> marks;
    for (const Point2 &n : numbers) {
        Point2 best = centres[0];
        for (const Point2 &c : centres)
            if ((c - n).length() < (best - n).length())
                best = c;
        marks << best;
    }

    // The cut target on a light bed, with a bolt head at (150, 100) mm.
    QImage bed(int(device.width) * kBedPxPerMm, int(device.height) * kBedPxPerMm, QImage::Format_RGB32);
    bed.fill(QColor(225, 225, 225));
    {
        QPainter p(&bed);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(30, 30, 30), 2.0));
        for (int i = 0; i < 4; ++i) {
            // QPainter's pixel centres sit at +0.5.
            const QPointF at = onBedPicture(marks[i]) + QPointF(0.5, 0.5);
            p.drawEllipse(at, ring * kBedPxPerMm, ring * kBedPxPerMm);
            p.drawEllipse(at, 1.5 * 1.5 * kBedPxPerMm, 1.5 * 1.5 * kBedPxPerMm);
            const QPointF n = onBedPicture(numbers[i]);
            p.drawText(QRectF(n.x() - 20, n.y() - 20, 40, 40), Qt::AlignCenter, QString::number(i + 1));
        }
        p.setBrush(QColor(20, 20, 20));
        p.setPen(Qt::NoPen);
        p.drawEllipse(onBedPicture(Point2(150, 100)) + QPointF(0.5, 0.5), 4.0 * kBedPxPerMm, 4.0 * kBedPxPerMm);
    }
    // The camera looks down at a slant, turned a little.
    const std::vector<cv::Point2f> bedCorners{
        {0, 0}, {float(bed.width()), 0}, {float(bed.width()), float(bed.height())}, {0, float(bed.height())}};
    const std::vector<cv::Point2f> seen{{310, 140}, {2330, 230}, {2240, 1810}, {360, 1700}};
    const cv::Mat camera = cv::getPerspectiveTransform(bedCorners, seen);
    const QImage bedGrey = bed.convertToFormat(QImage::Format_RGB32);
    cv::Mat bedMat(bedGrey.height(), bedGrey.width(), CV_8UC4, const_cast<uchar *>(bedGrey.constBits()),
                   size_t(bedGrey.bytesPerLine()));
    cv::Mat frameMat;
    cv::warpPerspective(bedMat, frameMat, camera, cv::Size(kFrameW, kFrameH), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(90, 90, 90, 255));
    QImage frame(kFrameW, kFrameH, QImage::Format_RGB32);
    for (int y = 0; y < kFrameH; ++y)
        std::memcpy(frame.scanLine(y), frameMat.ptr(y), size_t(kFrameW) * 4);

    // Capture and mark.
    click(form().pbNext);
    ASSERT_EQ(page(), 3);
    click(form().pbCapture);
    deliver(frame);
    click(form().pbNext);
    ASSERT_EQ(page(), 5);
    std::vector<cv::Point2f> onBed, inFrame;
    for (const Point2 &m : marks) {
        const QPointF b = onBedPicture(m);
        onBed.emplace_back(float(b.x()), float(b.y()));
    }
    cv::perspectiveTransform(onBed, inFrame, camera);
    for (const cv::Point2f &p : inFrame)
        markAt(p);
    ASSERT_EQ(form().bmPreview->markerPoints.size(), 4);
    click(form().pbNext);
    click(form().pbNext);
    ASSERT_EQ(wizard->result(), int(QDialog::Accepted));
    wizard.reset();

    // The dock projects the same frame with what was stored; the overlay
    // follows the origin corner as the window has bitmaps do.
    BitmapShape::setPrefsReader([this] { return BitmapPrefs{true, true, prefs.mirrorX, prefs.mirrorY, 1.0f}; });
    CameraControlWidget dock;
    dock.applyDeviceCameraDefaults();
    QMetaObject::invokeMethod(&dock, "processCapturedImage", Q_ARG(int, 41), Q_ARG(QImage, frame));
    BitmapShape *overlay = canvas.backgroundCapture;
    ASSERT_NE(overlay, nullptr);
    for (int i = 0; i < 4; ++i) {
        const Point2 seenAt = inkCentre(*overlay, marks[i], ring + 2.0f);
        EXPECT_LT((seenAt - marks[i]).length(), 1.0f)
            << "mark " << i + 1 << " at " << marks[i].x << ", " << marks[i].y << " seen at " << seenAt.x << ", "
            << seenAt.y;
    }
    const Point2 bolt = inkCentre(*overlay, Point2(150, 100), 8.0f);
    EXPECT_LT((bolt - Point2(150, 100)).length(), 1.0f) << bolt.x << ", " << bolt.y;
    canvas.clearBackgroundCapture();
    BitmapShape::setPrefsReader({});
}

INSTANTIATE_TEST_SUITE_P(Origins, CameraAlignmentEndToEnd,
                         ::testing::Values(Mirror{false, false}, Mirror{true, false}, Mirror{false, true},
                                           Mirror{true, true}),
                         [](const ::testing::TestParamInfo<Mirror> &info) {
                             return std::string(info.param.x ? "MirrorX" : "NoMirrorX")
                                 + (info.param.y ? "MirrorY" : "NoMirrorY");
                         });
