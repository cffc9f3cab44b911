#pragma once

// The lens calibration's two targets and the reprojection error of a solve;
// the rest of the solve is members of CameraCalibration (lenssolve.cpp).

#include <opencv2/core/types.hpp>

#include <map>
#include <vector>

class CameraCalibration;

// The asymmetric circle grid: 4 circles per row, 11 rows, 21.75 mm.
constexpr int kCircleGridColumns = 4;
constexpr int kCircleGridRows = 11;
constexpr float kCircleGridSpacing = 21.75f;
// The marker board: 6 × 9 AprilTag 36h11 markers at 30 mm, ids from 42.
constexpr int kMarkerBoardColumns = 6;
constexpr int kMarkerBoardRows = 9;
constexpr float kMarkerBoardSpacing = 30.0f;
constexpr int kMarkerBoardFirstId = 42;

// Marker id to its point on the target (z = 0), ordered by id.
using MarkerTargetMap = std::map<int, cv::Point3f>;

// Id firstId + columns × r + c maps to (c × spacing + xOffset,
// r × spacing + yOffset, 0); an id already there is overwritten.
void buildMarkerTargetMap(int columns, int rows, float spacing, int firstId, MarkerTargetMap &map, float xOffset,
                          float yOffset);
// The circle grid's 44 target points, row by row: circle j of row i at
// ((2j + i mod 2) × spacing, i × spacing, 0).
std::vector<cv::Point3f> circleGridTargets();

// Projects every view with its pose and the lens model; per-view errors are
// sqrt(e² / n) of the L2 distance e, the result sqrt(Σe² / Σn); 9999 (logged)
// when a projection fails.
double reprojectionErrors(bool fisheye, const std::vector<std::vector<cv::Point3f>> &objectPoints,
                          const std::vector<std::vector<cv::Point2f>> &imagePoints,
                          const std::vector<cv::Vec3d> &rotations, const std::vector<cv::Vec3d> &translations,
                          const cv::Mat &cameraMatrix, const cv::Mat &distortion, std::vector<float> &perViewErrors);
