#pragma once

// Where a camera image's corners land under a perspective matrix: the camera
// overlay's crop and the undistort-and-warp step of the capture need it.

#include "app/core/point2.h"

#include <QList>

#include <opencv2/core/mat.hpp>

// The corners (0, 0), (w, 0), (w, h), (0, h), in this order, through the
// 3 × 3 matrix with the division by the third coordinate. A matrix that is
// not 3 × 3 of one float or double channel gives an empty list.
QList<Point2> transformImageCorners(const cv::Mat &matrix, int width, int height);
