// The corner mapping through OpenCV's perspective transform.

#include "geometry/misc/imagecorners.h"

#include <opencv2/core.hpp>

#include <vector>

QList<Point2> transformImageCorners(const cv::Mat &matrix, int width, int height)
{
    // OpenCV throws on a matrix of the wrong shape; calibration data is read
    // from files, so a bad one is refused here instead.
    if (matrix.rows != 3 || matrix.cols != 3 || matrix.channels() != 1
        || (matrix.depth() != CV_32F && matrix.depth() != CV_64F))
        return {};
    const double w = width;
    const double h = height;
    const std::vector<cv::Point2d> corners{{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::vector<cv::Point2d> mapped;
    cv::perspectiveTransform(corners, mapped, matrix);
    QList<Point2> out;
    out.reserve(qsizetype(mapped.size()));
    for (const cv::Point2d &p : mapped)
        out.append(Point2(float(p.x), float(p.y)));
    return out;
}
