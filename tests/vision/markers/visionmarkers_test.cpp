/*
 * Feeds hand-made square tags into VisionMarkers and checks the averaged corners, ids and times it
 * keeps. Record swaps the clock for a counter, so frame times are known numbers. A learned id
 * stays in the result and gets an empty corner list once no frame in the history holds it. The
 * last test writes from one thread while another reads.
 */
#include "vision/markers/visionmarkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Corners = std::vector<std::vector<cv::Point2f>>;

// A square tag whose top-left corner is at (x, y).
std::vector<cv::Point2f> square(float x, float y, float side = 10)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// Frames at 1000, 2000, ... ms.
struct Record
{
    // The lambda holds the address of this Record, so the object must stay where it was built. The
    // counter moves before it is returned, which makes the first frame 1000.
    Record() { markers.clock = [this] { return now += 1000; }; }
    void add(const Corners &corners, const std::vector<int> &ids) { markers.addFrame(corners, ids); }
    VisionMarkers markers;
    int64_t now = 0;
};

} // namespace

TEST(VisionMarkers, StartsEmptyWithDepthEightAndLearning)
{
    VisionMarkers m;
    EXPECT_EQ(m.historyDepth, 8);
    EXPECT_TRUE(m.learnNewMarkers);
    EXPECT_TRUE(m.ids.empty());
    EXPECT_TRUE(m.markers().empty());
}

TEST(VisionMarkers, DepthOneGivesTheLastFrameAndEmptiesTagsAbsentFromIt)
{
    Record r;
    r.markers.setHistoryDepth(1);
    r.add({square(0, 0), square(50, 0)}, {50, 51});
    r.add({square(4, 2)}, {50});
    const MarkerCorners m = r.markers.markers();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m.at(50), square(4, 2));
    EXPECT_TRUE(m.at(51).empty());
    // The frame at 1000 has left the history, yet track 51 keeps that time as its own lastSeen.
    EXPECT_EQ(r.markers.frameTimes, (std::deque<int64_t>{2000}));
    EXPECT_EQ(r.markers.tracks.at(50).lastSeen, 2000);
    EXPECT_EQ(r.markers.tracks.at(51).lastSeen, 1000);
}

TEST(VisionMarkers, DepthEightAveragesTheLastEightFrames)
{
    Record r;
    for (int frame = 1; frame <= 10; ++frame)
        r.add({square(float(frame), 2.0f * float(frame))}, {60});
    // Frames 3..10: mean 6.5 in x, 13 in y.
    EXPECT_EQ(r.markers.markers().at(60), square(6.5f, 13.0f));
    EXPECT_EQ(r.markers.frameTimes.size(), 8u);
    EXPECT_EQ(r.markers.tracks.at(60).corners[0].samples.size(), 8u);
}

TEST(VisionMarkers, FramesWithoutDetectionsAgeTheHistoryAndBadFramesAddNothing)
{
    Record r;
    r.markers.historyDepth = 3;
    r.add({square(0, 0)}, {70});
    r.add({}, {});
    EXPECT_EQ(r.markers.markers().at(70), square(0, 0));
    // Unequal lists: not even the time counts, so the tag survives them.
    r.add({square(9, 9)}, {});
    r.add({}, {70, 71});
    EXPECT_EQ(r.markers.frameTimes.size(), 2u);
    EXPECT_EQ(r.markers.ids, (std::vector<int>{70}));
    // This is the third frame that counts, so at depth 3 the sighting of tag 70 is still held. The
    // fourth one below pushes it out.
    r.add({}, {});
    EXPECT_EQ(r.markers.markers().at(70), square(0, 0));
    r.add({}, {});
    EXPECT_TRUE(r.markers.markers().at(70).empty());
    // A detection with fewer than four corners is not read.
    r.add({{{1, 1}, {2, 2}}}, {72});
    EXPECT_EQ(r.markers.tracks.count(72), 0u);
}

TEST(VisionMarkers, UnlearnedTagsAreIgnoredAndKnownOnesStillFollowed)
{
    Record r;
    r.add({square(0, 0)}, {80});
    r.markers.setLearnNewMarkers(false);
    r.add({square(2, 0), square(40, 40)}, {80, 81});
    EXPECT_EQ(r.markers.ids, (std::vector<int>{80}));
    // The mean of x = 0 and x = 2; with learning off, the known tag still gains samples.
    EXPECT_EQ(r.markers.markers().at(80), square(1, 0));
}

TEST(VisionMarkers, ClearHistoryKeepsTheIdsWithEmptyLists)
{
    Record r;
    r.add({square(0, 0), square(20, 0)}, {91, 90});
    r.markers.clearHistory();
    const MarkerCorners m = r.markers.markers();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_TRUE(m.at(90).empty());
    EXPECT_TRUE(m.at(91).empty());
    // The ids stay in the order they were first given, 91 before 90, not sorted.
    EXPECT_EQ(r.markers.ids, (std::vector<int>{91, 90}));
    // A later sighting starts from that one frame alone.
    r.add({square(6, 6)}, {90});
    EXPECT_EQ(r.markers.markers().at(90), square(6, 6));
}

TEST(VisionMarkers, ReadersOnAnotherThreadSeeWholeAverages)
{
    VisionMarkers m;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            for (const auto &[id, points] : m.markers()) {
                // Every frame moves all four corners together, so a
                // consistent read keeps the square's shape.
                if (points.size() == 4 && std::abs((points[1].x - points[0].x) - 10.0f) > 1e-3f)
                    ++torn;
            }
            // ids and tracks are read directly here, so this thread must hold the mutex itself for
            // the whole pass, including the averagedCorners calls.
            QMutexLocker lock(&m.mutex);
            for (int id : m.ids)
                m.averagedCorners(m.tracks[id]);
        }
    });
    for (int i = 0; i < 3000; ++i) {
        // Ids 42, 43 and 44 take turns, so each is absent from two frames in three while tag 50 is
        // in every one.
        m.addFrame({square(float(i % 17), 0), square(0, float(i % 5))}, {42 + i % 3, 50});
        if (i % 500 == 0)
            m.clearHistory();
        // Reached with i = 0, 700, 1400, 2100 and 2800, which sets depths 1, 5, 1, 5 and 1, so the
        // history both shrinks and grows under the reader.
        if (i % 700 == 0)
            m.setHistoryDepth(1 + i % 8);
    }
    // Must come before the join, because the reader's loop ends only when it sees this flag.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}
