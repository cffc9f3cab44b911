#pragma once

// One frame's processing for the camera wizards: lens correction, the tag
// detection on the marker board, and the preview picture. A job is built on
// the GUI thread, worked on a task-queue thread and completed on the GUI
// thread, one thread at a time; only its marker history is shared.

#include "vision/calibration/cameracalibration.h"
#include "vision/calibration/lenssolve.h"
#include "vision/device/visionframe.h"
#include "vision/markers/visionmarkers.h"
#include "vision/tasks/cancellable.h"

#include <QImage>

#include <opencv2/core/mat.hpp>

#include <memory>
#include <vector>

// Tag id to the tag's point on the printed target, ordered by id: the lens
// solve's marker board.
using TargetLayout = MarkerTargetMap;

struct FrameProcessingJob
{
    static constexpr float kTagSize = 20.0f;
    static constexpr float kTagGap = 10.0f;
    static_assert(kTagSize + kTagGap == kMarkerBoardSpacing, "the job's target is the lens solve's board");

    // Returns no result: everything the completion reads is in the job.
    void *work();

    VisionFrame frame;
    Cancellable cancel;
    cv::Mat image;
    float width = 0;
    float height = 0;
    QImage preview;
    bool detectTags = false;
    std::shared_ptr<VisionMarkers> markers;
    std::vector<int> ids;
    std::vector<std::vector<cv::Point2f>> corners;
    int matchedTags = 0;
    std::shared_ptr<CameraCalibration> model;
    bool undistort = false;
    float tagSize = kTagSize;
    float tagGap = kTagGap;
    int firstTagId = kMarkerBoardFirstId;
    int columns = kMarkerBoardColumns;
    int rows = kMarkerBoardRows;
};

// Ids firstTagId + row × columns + column at (column × pitch, row × pitch, 0),
// pitch = tagSize + tagGap.
TargetLayout targetLayout(const FrameProcessingJob &job);

// The AprilTag 36h11 detector with contour corner refinement, as every
// board reader in the program runs it. An empty image finds nothing.
void detectTargetTags(const cv::Mat &image, std::vector<std::vector<cv::Point2f>> &corners,
                      std::vector<int> &ids);

// Detects the tags of job.image, adds them to the job's history and counts
// the layout's tags whose averaged corners are complete.
void processCapturedTags(FrameProcessingJob &job);
