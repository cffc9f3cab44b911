#pragma once

// One head-camera frame's processing: lens correction, in the tag states the
// detection of the alignment target's AprilTags with two homographies (the
// target to the frame, and the observed measuring cross to an ideal one),
// and the preview picture, corrected by a perspective when asked. Built on
// the GUI thread, worked on a task-queue thread, completed on the GUI
// thread; only its marker history is shared while it works.

#include "vision/calibration/cameracalibration.h"
#include "vision/device/visionframe.h"
#include "vision/markers/visionmarkers.h"
#include "vision/tasks/cancellable.h"

#include <QImage>
#include <QPolygonF>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include <memory>
#include <vector>

struct HeadCameraFrameProcessingJob
{
    // The tag target: ids from 327, 7 columns by 5 rows, a gap of half a tag.
    static constexpr int kFirstTagId = 327;
    static constexpr int kTagColumns = 7;
    static constexpr int kTagRows = 5;
    static constexpr float kDefaultTagSize = 4.0f;

    // The work step; returns no result (everything is in the job).
    void *work();
    float pitch() const { return tagSize + tagGap; }
    // The target centre in tag-layout millimetres (y down).
    cv::Point2f targetCenter() const;

    VisionFrame frame;
    Cancellable cancel;
    bool detectTags = false;
    std::shared_ptr<VisionMarkers> markers;
    std::vector<int> tagIds;
    std::vector<std::vector<cv::Point2f>> tagCorners;
    cv::Point2f centerOffset{0.0f, 0.0f}; // mm, x right, y down
    cv::Mat targetToImage, imageToTarget;
    cv::Mat correctionInverse, correction;
    std::vector<cv::Point2f> crossTarget, crossImage;
    cv::Mat undistorted;
    float frameWidth = 0.0f;
    float frameHeight = 0.0f;
    QImage image;
    float tagSize = kDefaultTagSize;
    float tagGap = kDefaultTagSize / 2.0f;
    int firstTagId = kFirstTagId;
    int tagColumns = kTagColumns;
    int tagRows = kTagRows;
    bool scaleMode = false;
    bool warpPreview = false;
    float userPixelsPerMM = 0.0f;
    float measuredPixelsPerMM = 0.0f;
    // The lens model of the stream, held by its jobs only while one runs.
    std::shared_ptr<CameraCalibration> calibration;
    // The machine was idle when the frame came: only then are tags read.
    bool notBusy = true;
};

// Tag detection and the two homographies of job.undistorted.
void processCapturedTags(HeadCameraFrameProcessingJob &job);

// The frame as an OpenCV image, converted once and kept by the frame (from
// its native data where it has a converter, else from its picture); the
// caller gets a copy. Empty without a frame.
cv::Mat frameToMat(const VisionFrame &frame);
// n points per side along the border of a w × h frame, clockwise from the
// top-left, undistorted by the calibration for that size; as they stand
// without a valid calibration.
std::vector<cv::Point2f> undistortedBorderPoints(int w, int h, CameraCalibration *calibration, int n);
// The points mapped by the homography, then scaled by s and offset.
QPolygonF mapPolygon(const cv::Mat &matrix, const std::vector<cv::Point2f> &points, float s, QPointF offset);
std::vector<cv::Point2f> rectCorners(float x, float y, float w, float h);
// Each point times s plus offset; points with a coordinate that is not
// finite are left out.
QPolygonF pointsToPolygon(const std::vector<cv::Point2f> &points, float s, QPointF offset);
