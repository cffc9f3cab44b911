#pragma once

// Camera views of the two calibration targets, made by mapping every pixel
// of the view back through a known camera (intrinsics and distortion, normal
// or fisheye) and a known pose onto a flat picture of the target.

#include <opencv2/core.hpp>

#include <vector>

struct TestCamera
{
    cv::Size size;
    cv::Mat K; // 3 × 3 doubles
    cv::Mat D; // 5 (normal) or 4 (fisheye) doubles
    bool fisheye = false;
};

// Board at the origin of the target, seen with the board's centre at
// (dx, dy, distance) in camera coordinates, turned by rx and ry degrees.
struct TestPose
{
    double rx = 0, ry = 0, rz = 0;
    double dx = 0, dy = 0, distance = 500;
};

// A flat picture of a target with its scale (pixels per millimetre) and
// where the target's origin lies in it.
struct TargetPicture
{
    cv::Mat image; // 8-bit grey, white background
    double pxPerMm = 4;
    double marginMm = 20;
    cv::Size2d sizeMm; // extent of the target's points
};

// The asymmetric circle grid (4 × 11 at 21.75 mm, discs of radiusMm).
TargetPicture circleGridPicture(double radiusMm = 6.0, double pxPerMm = 4);
// The marker board: ids 42 + 6r + c at (30c, 30r); a marker's top-left
// corner is its point, its side markerMm. drawIds limits the ids drawn
// (empty: all); extraIds adds markers of other ids in the gaps below.
TargetPicture markerBoardPicture(double markerMm = 22.0, double pxPerMm = 4, const std::vector<int> &drawIds = {},
                                 const std::vector<int> &extraIds = {});
// The four true corners of board marker (c, r), in the detector's order.
std::vector<cv::Point3f> markerCorners(int c, int r, double markerMm = 22.0);

// Renders views of one camera; the camera's pixel rays are found once.
class ViewRenderer
{
public:
    explicit ViewRenderer(const TestCamera &camera);
    // A view with a little blur and noise (seeded, so views repeat).
    cv::Mat render(const TargetPicture &target, const TestPose &pose, unsigned seed) const;
    // The pose as rotation and translation vectors of the target.
    static void poseVectors(const TargetPicture &target, const TestPose &pose, cv::Vec3d &rvec, cv::Vec3d &tvec);

private:
    TestCamera m_camera;
    cv::Mat m_rays; // CV_32FC2: normalised image coordinates of each pixel
};

// The poses the solve tests use: tilts to every side at a few distances.
std::vector<TestPose> calibrationPoses(double distance);
