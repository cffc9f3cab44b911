#pragma once

// Conversions between Qt images and OpenCV matrices for the calibration
// record, and the two homography helpers the camera overlay uses.

#include "app/core/rect2.h"

#include <QImage>

#include <opencv2/core/mat.hpp>

// The image (turned by +90° first when asked) as four 8-bit channels (the
// ARGB32 pixels with alpha forced to 255) or as one grey channel; *sizeOut
// (when given) gets its size. out is reused when its size and type fit.
void qImageToMat(const QImage &in, cv::Mat &out, cv::Size *sizeOut, bool colour, bool rotate90);
// A new ARGB32 (colour) or grey image of the matrix; a null image (logged)
// when the matrix is not four 8-bit channels, or one, as asked.
void matToQImage(const cv::Mat &in, QImage *out, bool colour);
// The form every camera matrix and homography of the record takes.
bool isMatrix3x3OfDoubles(const cv::Mat &m);
// T × H, with T the translation by (tx, ty). A matrix that is not 3 × 3 of
// doubles comes back as a plain copy.
cv::Mat translatedHomography(const cv::Mat &homography, float tx, float ty);
// The bounds of the part of the workspace that a frame of frameSize covers
// under the homography: the workspace itself when the mapped frame folds,
// collapses or leaves the finite plane; (0, 0, 0, 0) when it lies wholly
// outside.
Rect2 clipImageToWorkspace(const cv::Mat &homography, cv::Size frameSize, const Rect2 &workspace);
