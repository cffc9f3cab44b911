#include "ui/dialogs/jobroadhost.h"

#include "fakes/recordingjobroadhost.h"
#include "ui/galvo/galvowindowhost.h"

#include <gtest/gtest.h>

// Without a window the job road runs nothing and every option reads off;
// the live framing leaves the caller's values as they were.
TEST(JobRoadHost, WithoutAWindowNothingRunsAndTheCallersValuesStay)
{
    JobRoadHost bare;
    EXPECT_FALSE(bare.setCutSelected(true));
    EXPECT_FALSE(bare.swapOptimizeCuts(true));
    bool started = true;
    Point2 offset(3.0f, 4.0f);
    bare.runAdvancedFraming(nullptr, {}, started, offset);
    EXPECT_TRUE(started);
    EXPECT_EQ(offset, Point2(3.0f, 4.0f));
}

// The galvo dialogs reach the job road through the same declarations: a
// galvo host is a job-road host, and a test host of either records what
// arrives through the program's pointer.
TEST(JobRoadHost, TheInstalledHostGetsEveryCallWithItsArguments)
{
    static_assert(std::is_base_of_v<JobRoadHost, GalvoWindowHost>);
    RecordingJobRoadHost host;
    host.cutSelected = true;
    host.startRequested = true;
    host.offset = Point2(1.5f, -2.0f);
    setJobRoadHost(&host);
    JobRoadHost *road = jobRoadHost();
    ASSERT_EQ(road, &host);
    EXPECT_TRUE(road->setCutSelected(false));
    EXPECT_FALSE(road->swapOptimizeCuts(true));
    road->frameRectangle(Rect2(0, 0, 50, 40), Rect2(10, 10, 20, 20), 0.0f, false);
    road->sendGCodeToController("G0 X1", false, true, true);
    road->outputJob(0, nullptr);
    bool started = false;
    Point2 offset;
    road->runAdvancedFraming(nullptr, {}, started, offset);
    setJobRoadHost(nullptr);
    EXPECT_EQ(jobRoadHost(), nullptr);

    EXPECT_EQ(host.calls, (QStringList{"setCutSelected(off)", "swapOptimizeCuts(on)",
                                       "frameRectangle(0 0 50 40, 10 10 20 20, 0, once)",
                                       "sendGCodeToController(G0 X1, text, upload, last)", "outputJob(0, null)",
                                       "runAdvancedFraming(null, 0 shapes)"}));
    EXPECT_TRUE(started);
    EXPECT_EQ(offset, Point2(1.5f, -2.0f));
}
