/*
 * Keeps a sliding window of corner samples for each marker id and answers reads with their means.
 * A frame first records its time, then drops the times beyond the depth together with their
 * samples, and last stores its own points. Changed corners are only marked dirty, and the mean is
 * worked out at the next read. The mutex is not recursive, so dropFrame and averagedCorners run
 * under the caller's lock and must not take it again.
 */
#include "vision/markers/visionmarkers.h"

#include <QDateTime>
#include <QMutexLocker>

VisionMarkers::VisionMarkers() : clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

VisionMarkers::~VisionMarkers() = default;

void VisionMarkers::addFrame(const std::vector<std::vector<cv::Point2f>> &corners, const std::vector<int> &ids_)
{
    QMutexLocker lock(&mutex);
    if (corners.size() != ids_.size())
        return;
    const int depthNow = historyDepth;
    const int64_t time = clock();
    // A frame without detections counts too, so a marker gone from view ages out: at depth 8 its
    // last sample leaves with the eighth frame after it.
    frameTimes.push_back(time);
    // Loops because the depth may have been lowered: from 8 to 3, the next frame makes nine times
    // and drops six.
    while (int(frameTimes.size()) > depthNow) {
        const int64_t oldest = frameTimes.front();
        frameTimes.pop_front();
        dropFrame(oldest);
    }
    for (size_t i = 0; i < ids_.size(); ++i) {
        const std::vector<cv::Point2f> &c = corners[i];
        // A detection always has four corners; anything else is not one.
        if (c.size() < 4)
            continue;
        const int id = ids_[i];
        auto it = tracks.find(id);
        if (it != tracks.end()) {
            MarkerTrack &track = it->second;
            for (int k = 0; k < 4; ++k) {
                track.corners[k].samples.push_back({time, c[k].x, c[k].y});
                track.corners[k].dirty = true;
            }
            if (time > track.lastSeen)
                track.lastSeen = time;
        } else if (learnNewMarkers) {
            MarkerTrack track;
            track.id = id;
            for (int k = 0; k < 4; ++k) {
                track.corners[k].samples.push_back({time, c[k].x, c[k].y});
                track.corners[k].dirty = true;
            }
            track.lastSeen = time;
            ids.push_back(id);
            tracks.emplace(id, std::move(track));
        }
    }
}

void VisionMarkers::dropFrame(int64_t t)
{
    for (int id : ids) {
        MarkerTrack &track = tracks[id];
        for (CornerHistory &history : track.corners) {
            // Samples are matched by time, so frames stamped with the same millisecond leave
            // together.
            while (!history.samples.empty() && history.samples.front().time <= t) {
                history.samples.pop_front();
                history.dirty = true;
            }
        }
    }
}

std::vector<cv::Point2f> VisionMarkers::averagedCorners(MarkerTrack &track)
{
    std::vector<cv::Point2f> out;
    out.reserve(4);
    for (CornerHistory &history : track.corners) {
        if (history.dirty) {
            double sx = 0, sy = 0;
            for (const TimedPoint &p : history.samples) {
                sx += p.x;
                sy += p.y;
            }
            const size_t n = history.samples.size();
            // The zero only avoids dividing by an empty count; markers() returns an empty list for
            // such a track and does not call here.
            history.meanX = n ? float(sx / double(n)) : 0.0f;
            history.meanY = n ? float(sy / double(n)) : 0.0f;
            history.dirty = false;
        }
        out.emplace_back(history.meanX, history.meanY);
    }
    return out;
}

MarkerCorners VisionMarkers::markers()
{
    QMutexLocker lock(&mutex);
    MarkerCorners out;
    for (int id : ids) {
        MarkerTrack &track = tracks[id];
        // The four corners gain and lose samples together, so the first one speaks for the whole
        // track.
        if (track.corners[0].samples.empty())
            out[id] = {};
        else
            out[id] = averagedCorners(track);
    }
    return out;
}

void VisionMarkers::clearHistory()
{
    QMutexLocker lock(&mutex);
    // frameTimes is left alone, so the old times still leave the window one by one as new frames
    // come.
    for (int id : ids) {
        for (CornerHistory &history : tracks[id].corners) {
            history.samples.clear();
            history.dirty = true;
        }
    }
}

void VisionMarkers::setHistoryDepth(int depth_)
{
    QMutexLocker lock(&mutex);
    historyDepth = depth_;
}

int VisionMarkers::depth()
{
    QMutexLocker lock(&mutex);
    return historyDepth;
}

void VisionMarkers::setLearnNewMarkers(bool learn)
{
    QMutexLocker lock(&mutex);
    learnNewMarkers = learn;
}

bool VisionMarkers::learning()
{
    QMutexLocker lock(&mutex);
    return learnNewMarkers;
}
