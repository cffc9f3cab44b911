#pragma once

// The history of detected tag corners over the last frames, averaged per tag
// id: single-frame detections jitter by a pixel or so, their mean over a few
// frames does not. Frame jobs add detections on the task-queue thread while
// the GUI thread reads and draws the same record, so every operation holds
// the record's mutex.

#include "vision/calibration/cameracalibration.h"

#include <QMutex>

#include <opencv2/core/types.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

struct TimedPoint
{
    int64_t time = 0; // ms since the epoch
    float x = 0;
    float y = 0;
};

struct CornerHistory
{
    std::deque<TimedPoint> samples; // oldest first
    bool dirty = false;
    float meanX = 0;
    float meanY = 0;
};

struct MarkerTrack
{
    int id = 0;
    std::array<CornerHistory, 4> corners; // in the detector's corner order
    int64_t lastSeen = 0;
};

class VisionMarkers
{
public:
    static constexpr int kDefaultHistoryDepth = 8;

    VisionMarkers();
    virtual ~VisionMarkers();
    VisionMarkers(const VisionMarkers &) = delete;
    VisionMarkers &operator=(const VisionMarkers &) = delete;

    // One frame's detections, corners parallel to ids. Lists of unequal
    // length add nothing, not even the frame's time.
    void addFrame(const std::vector<std::vector<cv::Point2f>> &corners, const std::vector<int> &ids);
    // Every known id to its averaged corners; an id whose history has
    // emptied maps to an empty list.
    MarkerCorners markers();
    // The four cached means of one track, recomputed where dirty. Callers
    // hold the mutex.
    std::vector<cv::Point2f> averagedCorners(MarkerTrack &track);
    // Empties every corner history; the ids and tracks stay.
    void clearHistory();

    // Locked accessors of the two settings below.
    void setHistoryDepth(int depth);
    int depth();
    void setLearnNewMarkers(bool learn);
    bool learning();

    std::vector<int> ids; // in order of first sighting
    std::map<int, MarkerTrack> tracks;
    std::deque<int64_t> frameTimes; // oldest first
    QMutex mutex;
    int historyDepth = kDefaultHistoryDepth;
    bool learnNewMarkers = true;
    // The time of each added frame; tests replace it to add frames at
    // chosen times.
    std::function<int64_t()> clock;

protected:
    // Removes corner entries not newer than t. Callers hold the mutex.
    void dropFrame(int64_t t);
};
