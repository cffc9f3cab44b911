#pragma once

// The head camera's tag field drawn as the frame job reads it, for the job's
// and the wizard's tests.

#include <opencv2/aruco.hpp>
#include <opencv2/core/mat.hpp>

#include <cmath>

namespace headcamerafield {

inline constexpr float kPixelsPerMm = 12.0f;
inline constexpr int kWidth = 800, kHeight = 600;

// The tag field as the job reads it: tag 327 + r × 7 + c has its corner at
// layout (c × p, r × p) mm (y down), seen mirrored in x at 12 px/mm, the
// frame centre over layout point (centreX, centreY). Ids given in skip are
// drawn with the id replace instead.
inline cv::Mat drawField(float centreX, float centreY, float tag = 4.0f, int skip = -1, int replace = 0)
{
    cv::Mat img(kHeight, kWidth, CV_8UC1, cv::Scalar(255));
    const cv::Ptr<cv::aruco::Dictionary> dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_APRILTAG_36h11);
    const float pitch = tag * 1.5f;
    const int side = int(std::lround(tag * kPixelsPerMm));
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 7; ++c) {
            const int id = 327 + r * 7 + c;
            cv::Mat marker;
            cv::aruco::drawMarker(dictionary, id == skip ? replace : id, side, marker, 1);
            // The picture's left edge is the layout's x + t.
            const float left = kWidth / 2.0f - (c * pitch + tag - centreX) * kPixelsPerMm;
            const float top = kHeight / 2.0f + (r * pitch - centreY) * kPixelsPerMm;
            marker.copyTo(img(cv::Rect(int(std::lround(left)), int(std::lround(top)), side, side)));
        }
    }
    return img;
}

} // namespace headcamerafield
