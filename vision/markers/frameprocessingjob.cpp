/*
 * Turns one camera frame into a matrix with optional lens correction, the tags found in it and a
 * preview picture. The work step takes the frame's matrix form, or its picture where there is
 * none, and runs the detection on the pixels left after any correction. Detected corners go into
 * the marker history when the job has one, and the match count is read back from there. The
 * results stay in the job's fields.
 */
#include "vision/markers/frameprocessingjob.h"

#include "vision/calibration/undistort.h"

#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// The frame in one of the two forms the image conversions take: one grey or
// four 8-bit channels.
cv::Mat frameMatrix(const VisionFrame &frame)
{
    if (!frame)
        return cv::Mat();
    cv::Mat m = frame->matrix();
    if (m.empty()) {
        const QImage picture = frame->image();
        if (picture.isNull())
            return cv::Mat();
        const bool grey = picture.format() == QImage::Format_Grayscale8;
        qImageToMat(picture, m, nullptr, !grey, false);
        return m;
    }
    if (m.depth() != CV_8U)
        return cv::Mat();
    cv::Mat out;
    switch (m.channels()) {
    // These share pixels with the frame's cached matrix, so drawing into them would change the
    // frame for others; the three-channel case gets its own buffer.
    case 1:
    case 4:
        return m;
    case 3:
        cv::cvtColor(m, out, cv::COLOR_BGR2BGRA);
        return out;
    default:
        return cv::Mat();
    }
}

} // namespace

TargetLayout targetLayout(const FrameProcessingJob &job)
{
    TargetLayout layout;
    buildMarkerTargetMap(job.columns, job.rows, job.tagSize + job.tagGap, job.firstTagId, layout, 0.0f, 0.0f);
    return layout;
}

void detectTargetTags(const cv::Mat &image, std::vector<std::vector<cv::Point2f>> &corners, std::vector<int> &ids)
{
    corners.clear();
    ids.clear();
    if (image.empty())
        return;
    // Built once, on first use, with the language guarding the initialisation between threads; the
    // parameters are made anew for each call.
    static const cv::Ptr<cv::aruco::Dictionary> dictionary =
        cv::aruco::getPredefinedDictionary(cv::aruco::DICT_APRILTAG_36h11);
    const cv::Ptr<cv::aruco::DetectorParameters> parameters = cv::aruco::DetectorParameters::create();
    parameters->cornerRefinementMethod = cv::aruco::CORNER_REFINE_CONTOUR;
    std::vector<std::vector<cv::Point2f>> rejected;
    // The detector takes one or three channels only; the camera frames come
    // with four.
    if (image.channels() == 4) {
        cv::Mat grey;
        cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
        cv::aruco::detectMarkers(grey, dictionary, corners, ids, parameters, rejected);
        return;
    }
    cv::aruco::detectMarkers(image, dictionary, corners, ids, parameters, rejected);
}

void processCapturedTags(FrameProcessingJob &job)
{
    std::vector<std::vector<cv::Point2f>> corners;
    std::vector<int> ids;
    detectTargetTags(job.image, corners, ids);
    if (job.markers)
        job.markers->addFrame(corners, ids);
    job.ids = ids;
    job.corners = corners;
    const TargetLayout layout = targetLayout(job);
    int matched = 0;
    if (job.markers) {
        const MarkerCorners averaged = job.markers->markers();
        // Counted from the history's averages, not from this frame's ids. Ids outside the layout
        // are passed over, and without a history the count stays 0.
        for (const auto &[id, points] : averaged)
            if (points.size() == 4 && layout.count(id))
                ++matched;
    }
    job.matchedTags = matched;
}

void *FrameProcessingJob::work()
{
    cv::Mat m = frameMatrix(frame);
    // Tested once, after the conversion: a cancelled job gets a null preview and keeps image, ids
    // and matchedTags as they were.
    if (!cancel.isCancelled()) {
        if (undistort && model && model->lensValid && !m.empty()) {
            cv::Mat corrected;
            model->UndistortImage(m, corrected);
            // The record's buffer is reused by its next frame.
            m = corrected.clone();
        }
        // Must be set before the detection, which reads job.image.
        image = m;
        width = float(image.cols);
        height = float(image.rows);
        if (detectTags)
            processCapturedTags(*this);
        QImage out;
        if (!image.empty())
            matToQImage(image, &out, image.channels() != 1);
        preview = out;
    } else {
        preview = QImage();
    }
    return nullptr;
}
