// The generated calibration views.

#include "calibrationviews.h"

#include "vision/calibration/lenssolve.h"

#include <opencv2/aruco.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Draws the two targets as flat pictures and renders them as a camera would see them. The drawing
// code and render() share one rule, pixel = (mm + marginMm) * pxPerMm, and must change together.
// ViewRenderer's constructor undistorts every pixel once; render() then follows each of these rays
// back to the target plane, samples the picture there and adds blur and noise. render() takes its
// pose from poseVectors(), so a test calling that gets the very pose behind a view.
cv::Matx33d rotation(double rxDeg, double ryDeg, double rzDeg)
{
    const double a = rxDeg * CV_PI / 180, b = ryDeg * CV_PI / 180, c = rzDeg * CV_PI / 180;
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a));
    const cv::Matx33d ry(std::cos(b), 0, std::sin(b), 0, 1, 0, -std::sin(b), 0, std::cos(b));
    const cv::Matx33d rz(std::cos(c), -std::sin(c), 0, std::sin(c), std::cos(c), 0, 0, 0, 1);
    // Applied from the right: the turn about x comes first, then y, then z. Another order would
    // give a different pose for the same three angles.
    return rz * ry * rx;
}

TargetPicture blankPicture(cv::Size2d sizeMm, double pxPerMm, double marginMm)
{
    TargetPicture t;
    t.pxPerMm = pxPerMm;
    t.marginMm = marginMm;
    t.sizeMm = sizeMm;
    // The margin counts on both sides, and rounding up keeps the last part of a pixel. At 4 px per
    // mm, a width of 152.25 mm with 20 mm margins gives 192.25 * 4 = 769 pixels.
    t.image = cv::Mat(int(std::ceil((sizeMm.height + 2 * marginMm) * pxPerMm)),
                      int(std::ceil((sizeMm.width + 2 * marginMm) * pxPerMm)), CV_8UC1, cv::Scalar(255));
    return t;
}

void drawMarker(TargetPicture &t, int id, double xMm, double yMm, double markerMm)
{
    static const cv::Ptr<cv::aruco::Dictionary> dictionary =
        cv::aruco::getPredefinedDictionary(cv::aruco::DICT_APRILTAG_36h11);
    // 22 mm at 4 px per mm is a side of 88 pixels.
    const int side = int(std::lround(markerMm * t.pxPerMm));
    cv::Mat marker;
    cv::aruco::drawMarker(dictionary, id, side, marker, 1);
    const int x = int(std::lround((xMm + t.marginMm) * t.pxPerMm));
    const int y = int(std::lround((yMm + t.marginMm) * t.pxPerMm));
    // Copies into the picture itself, through a view of the same size and type. The square must
    // lie wholly inside the image, or OpenCV throws.
    marker.copyTo(t.image(cv::Rect(x, y, side, side)));
}

} // namespace

TargetPicture circleGridPicture(double radiusMm, double pxPerMm)
{
    // The grid's centres span 7 by 10 spacings. The discs reach beyond them by their radius, so
    // the 20 mm margin has to hold that too.
    TargetPicture t = blankPicture({7 * kCircleGridSpacing, 10 * kCircleGridSpacing}, pxPerMm, 20);
    constexpr int shift = 4; // sub-pixel centres
    for (const cv::Point3f &p : circleGridTargets()) {
        // cv::circle() reads centre and radius as fixed-point numbers with the same shift, so both
        // are scaled by 16. A centre at x = 0 becomes 20 * 4 * 16 = 1280, which is pixel 80.
        const cv::Point centre(int(std::lround((p.x + t.marginMm) * pxPerMm * (1 << shift))),
                               int(std::lround((p.y + t.marginMm) * pxPerMm * (1 << shift))));
        cv::circle(t.image, centre, int(std::lround(radiusMm * pxPerMm * (1 << shift))), cv::Scalar(0), cv::FILLED,
                   cv::LINE_AA, shift);
    }
    return t;
}

// Ids in drawIds that are not on the board are ignored. Extra markers start again at the first
// column after kMarkerBoardColumns of them, so further ones would cover the earlier ones.
TargetPicture markerBoardPicture(double markerMm, double pxPerMm, const std::vector<int> &drawIds,
                                 const std::vector<int> &extraIds)
{
    const double pitch = kMarkerBoardSpacing;
    // The additional pitch in the height is room for the row of foreign markers. It is there even
    // when none are drawn, and as poseVectors() centres on sizeMm, it counts in the pose.
    TargetPicture t = blankPicture({(kMarkerBoardColumns - 1) * pitch + markerMm,
                                    (kMarkerBoardRows - 1) * pitch + markerMm + pitch},
                                   pxPerMm, 15);
    for (int r = 0; r < kMarkerBoardRows; ++r)
        for (int c = 0; c < kMarkerBoardColumns; ++c) {
            // Ids run along the rows: row 1, column 2 is 42 + 6 + 2 = 50.
            const int id = kMarkerBoardFirstId + kMarkerBoardColumns * r + c;
            if (drawIds.empty() || std::find(drawIds.begin(), drawIds.end(), id) != drawIds.end())
                drawMarker(t, id, c * pitch, r * pitch, markerMm);
        }
    // Foreign markers go in a row of their own under the board.
    for (size_t i = 0; i < extraIds.size(); ++i)
        drawMarker(t, extraIds[i], double(i % kMarkerBoardColumns) * pitch, kMarkerBoardRows * pitch, markerMm);
    return t;
}

std::vector<cv::Point3f> markerCorners(int c, int r, double markerMm)
{
    const float x = float(c * kMarkerBoardSpacing), y = float(r * kMarkerBoardSpacing), s = float(markerMm);
    // Clockwise from the top left, with y pointing down. Marker (1, 0) gives (30, 0), (52, 0),
    // (52, 22), (30, 22).
    return {{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}};
}

ViewRenderer::ViewRenderer(const TestCamera &camera) : m_camera(camera)
{
    const int w = camera.size.width, h = camera.size.height;
    cv::Mat pixels(h * w, 1, CV_32FC2);
    // The pixels are listed row by row, as the undistort functions take a list of points. The
    // reshape at the end relies on this order to get back one ray per (y, x).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.at<cv::Vec2f>(y * w + x) = cv::Vec2f(float(x), float(y));
    cv::Mat rays;
    // The two lens models read D differently, so the flag must fit the coefficients. No new camera
    // matrix is passed, so the results are normalised coordinates and not pixels.
    if (camera.fisheye)
        cv::fisheye::undistortPoints(pixels, rays, camera.K, camera.D, cv::noArray(), cv::noArray(),
                                     cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 30, 1e-10));
    else
        cv::undistortPoints(pixels, rays, camera.K, camera.D, cv::noArray(), cv::noArray(),
                            cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 30, 1e-10));
    m_rays = rays.reshape(2, h);
}

void ViewRenderer::poseVectors(const TargetPicture &target, const TestPose &pose, cv::Vec3d &rvec, cv::Vec3d &tvec)
{
    const cv::Matx33d r = rotation(pose.rx, pose.ry, pose.rz);
    const cv::Vec3d centre(target.sizeMm.width / 2, target.sizeMm.height / 2, 0);
    // Chosen so that r * centre + tvec = (dx, dy, distance): the target turns about its centre,
    // not its corner. Unturned at 500 mm, a centre of (76.125, 108.75) gives tvec = (dx - 76.125,
    // dy - 108.75, 500).
    tvec = cv::Vec3d(pose.dx, pose.dy, pose.distance) - r * centre;
    cv::Rodrigues(cv::Mat(r), rvec);
}

cv::Mat ViewRenderer::render(const TargetPicture &target, const TestPose &pose, unsigned seed) const
{
    cv::Vec3d rvec, tvec;
    poseVectors(target, pose, rvec, tvec);
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    // Target plane (X, Y, 1) to normalised image coordinates, and back.
    const cv::Matx33d h(r(0, 0), r(0, 1), tvec[0], r(1, 0), r(1, 1), tvec[1], r(2, 0), r(2, 1), tvec[2]);
    // The inverse exists as long as the target's plane does not pass through the camera's centre.
    const cv::Matx33d back = h.inv();
    const int w = m_camera.size.width, hgt = m_camera.size.height;
    cv::Mat mapX(hgt, w, CV_32FC1), mapY(hgt, w, CV_32FC1);
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x) {
            const cv::Vec2f n = m_rays.at<cv::Vec2f>(y, x);
            const cv::Vec3d b = back * cv::Vec3d(n[0], n[1], 1);
            // A place outside the picture, so rays that miss the target get the white border
            // colour.
            float u = -1, v = -1;
            if (b[2] > 0) { // in front of the camera
                // Dividing by b[2] gives millimetres on the target, then the drawing rule gives
                // the picture's pixel: X = 0 with a 20 mm margin at 4 px per mm is u = 80.
                u = float((b[0] / b[2] + target.marginMm) * target.pxPerMm);
                v = float((b[1] / b[2] + target.marginMm) * target.pxPerMm);
            }
            mapX.at<float>(y, x) = u;
            mapY.at<float>(y, x) = v;
        }
    cv::Mat view;
    // The border is as white as the picture's background, so the picture's edge leaves no line in
    // the view.
    cv::remap(target.image, view, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    cv::GaussianBlur(view, view, cv::Size(3, 3), 0.7);
    // Signed, because the noise lies around zero and half of it is negative.
    cv::Mat noise(view.size(), CV_16SC1);
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::NORMAL, 0, 2.0);
    cv::Mat wide;
    view.convertTo(wide, CV_16SC1);
    wide += noise;
    // The conversion saturates: white plus 3 stays 255 and does not wrap round to 2.
    wide.convertTo(view, CV_8UC1);
    return view;
}

// The values are rx, ry, rz, dx, dy and distance. Tilts matter because views that all face the
// target squarely cannot tell focal length from distance. At 500 mm the factor 1.1 gives 550.
std::vector<TestPose> calibrationPoses(double distance)
{
    return {
        {0, 0, 0, 0, 0, distance},
        {25, 0, 0, -20, 10, distance},
        {-25, 0, 0, 20, -10, distance * 1.1},
        {0, 25, 0, 15, 15, distance},
        {0, -25, 0, -15, -15, distance * 1.1},
        {18, 18, 8, 0, 0, distance * 1.05},
        {-18, -18, -8, 10, 5, distance},
    };
}
