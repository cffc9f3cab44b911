#pragma once

// What the tag benchmarks share: a picture as a camera frame that already
// holds its matrix, and the contrib detector alone as the camera wizards
// call it (AprilTag 36h11, contour refinement), their common baseline.

#include "vision/device/visionframe.h"

#include <opencv2/aruco.hpp>

#include <QSize>

#include <memory>
#include <vector>

namespace tagbench {

inline VisionFrame frameOf(const cv::Mat &image)
{
    auto data = std::make_shared<VisionFrameData>();
    data->size = QSize(image.cols, image.rows);
    data->cachedMatrix = image;
    return VisionFrame{data};
}

// One detection on a grey picture; the number of tags found.
inline size_t detectAlone(const cv::Mat &grey)
{
    static const cv::Ptr<cv::aruco::Dictionary> dictionary =
        cv::aruco::getPredefinedDictionary(cv::aruco::DICT_APRILTAG_36h11);
    const cv::Ptr<cv::aruco::DetectorParameters> parameters = cv::aruco::DetectorParameters::create();
    parameters->cornerRefinementMethod = cv::aruco::CORNER_REFINE_CONTOUR;
    std::vector<std::vector<cv::Point2f>> corners, rejected;
    std::vector<int> ids;
    cv::aruco::detectMarkers(grey, dictionary, corners, ids, parameters, rejected);
    return ids.size();
}

} // namespace tagbench
