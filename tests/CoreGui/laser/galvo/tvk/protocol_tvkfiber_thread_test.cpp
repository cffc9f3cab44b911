// The TVK job thread turn by turn on the recording binding: the start of
// list 1, the progress in the SDK's byte counts, the end of a job with its
// outputs and message, a lost card, and a stopped job.

#include "CoreGui/laser/galvo/tvk/tvkrig.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

using T = Protocol_TVKFiber_Thread;
using Names = std::vector<std::string>;

namespace {

// A job handed over: the thread takes it on its next turn.
void handOver(TvkRig &rig, uint32_t length, int64_t &now)
{
    T &t = *rig.p.thread;
    t.clock = [&now] { return now; };
    t.listLength = length;
    t.startRequested = true;
    t.turn();
}

} // namespace

TEST(TvkThread, StartsTheListAndFollowsItInBytes)
{
    TvkRig rig;
    ASSERT_EQ(rig.p.statusBase, 100u * 4096u);
    T &t = *rig.p.thread;
    int64_t now = 1000;
    t.turn(); // nothing requested
    EXPECT_TRUE(rig.sdk.names().empty());
    handOver(rig, 18080, now);
    EXPECT_EQ(t.state, T::kRunning);
    EXPECT_FALSE(t.startRequested);
    EXPECT_EQ(t.progress, 0.0f);
    EXPECT_EQ(rig.sdk.names(), Names{"execute_list"});
    EXPECT_EQ(rig.sdk.calls()[0].args, Args{1});

    // 90 × 4 KB free: 40960 bytes still cached; 50000 executed.
    rig.sdk.words("read_status", {0x100});
    rig.sdk.words("get_status", {(90u << 24) | 3u, 50000});
    t.turn();
    EXPECT_FLOAT_EQ(t.progress, float((50000.0 - 40960.0) / 18080.0));
    EXPECT_EQ(t.state, T::kRunning);
    // Fewer executed than cached: nothing done yet.
    rig.sdk.words("get_status", {(90u << 24) | 3u, 100});
    t.turn();
    EXPECT_EQ(t.progress, 0.0f);
    now = 1000 + 2500;
    EXPECT_FLOAT_EQ(rig.p.elapsedJobTime(), 2.5f);
}

TEST(TvkThread, TheEndSwitchesTheLaserOffReportsAndFreesTheOutputs)
{
    TvkRig rig;
    rig.p.settings.busyPortBit = 1;
    rig.p.settings.readyPortBit = 0;
    T &t = *rig.p.thread;
    int64_t now = 0;
    handOver(rig, 1000, now);
    // Still executing list 1 although the card is idle: not the end.
    rig.sdk.words("read_status", {0x100});
    rig.sdk.words("get_status", {0x64000003u, 900});
    t.turn();
    EXPECT_EQ(t.state, T::kRunning);
    // A request made meanwhile waits for the end.
    t.startRequested = true;
    rig.sdk.words("read_status", {0});
    now = 64400; // rounds to 64 s
    rig.sdk.clear();
    t.turn();
    EXPECT_EQ(t.state, T::kIdle);
    EXPECT_EQ(t.progress, -1.0f);
    EXPECT_EQ(rig.names(), (Names{"set_laser_control", "write_io_port_mask", "write_io_port_mask"}));
    EXPECT_EQ(rig.sdk.callsOf("set_laser_control")[0].args, Args{0});
    EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask")[0].args, (Args{0, 2})); // busy off
    EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask")[1].args, (Args{1, 1})); // ready on
    EXPECT_EQ(rig.posted(), QStringList{QStringLiteral("Job completed in 1:04")});
    rig.sdk.clear();
    t.turn();
    EXPECT_EQ(t.state, T::kRunning);
    EXPECT_EQ(rig.sdk.names(), Names{"execute_list"});
}

// A lost card ends the watch: no completion, no outputs touched, but the
// job is known not to have finished, and the user is told.
TEST(TvkThread, ALostCardEndsTheWatchAsACutOffJob)
{
    struct Case
    {
        const char *name;
        uint32_t readResult, statusResult, word;
        bool ends;
    };
    const Case cases[] = {
        {"read lost", 0x230004, 0, 0x64000003u, true},
        {"status lost", 0, 0x200001, 0x64000003u, true},
        {"absent", 0, 0, 0x64000001u, true},
        // Any other failure: tried again next turn, its words unread.
        {"other read failure", 7, 0, 0x64000003u, false},
        {"other status failure", 0, 0x230000, 0x64000003u, false},
    };
    for (const Case &c : cases) {
        TvkRig rig;
        rig.p.settings.readyPortBit = 0;
        T &t = *rig.p.thread;
        int64_t now = 0;
        handOver(rig, 1000, now);
        t.startRequested = true;
        rig.sdk.clear();
        if (c.readResult)
            rig.sdk.answerOnce("read_status", {c.readResult});
        if (c.statusResult)
            rig.sdk.answerOnce("get_status", {c.statusResult});
        rig.sdk.words("read_status", {0}); // would read as the end
        rig.sdk.words("get_status", {c.word, 0});
        t.turn();
        EXPECT_EQ(t.state, c.ends ? T::kEnding : T::kRunning) << c.name;
        EXPECT_EQ(rig.sdk.count("set_laser_control"), 0) << c.name;
        if (c.ends) {
            t.turn();
            EXPECT_EQ(t.state, T::kIdle) << c.name;
            EXPECT_EQ(t.progress, -1.0f) << c.name;
            EXPECT_FALSE(t.startRequested) << c.name; // dropped
        }
        EXPECT_EQ(rig.sdk.count("write_io_port_mask"), 0) << c.name;
        EXPECT_EQ(rig.p.lastJobCutOff(), c.ends) << c.name;
        EXPECT_EQ(rig.posted(), c.ends ? QStringList{QStringLiteral("The card was lost - the job did not finish")}
                                       : QStringList{})
            << c.name;
    }
}

// The door and stop inputs act while a list runs, as the JCZ board's do: a
// list that runs with the door open is paused, the stop input ends it once,
// without its completion message. Inactive inputs do nothing.
TEST(TvkThread, TheDoorPausesAndTheStopInputStopsARunningList)
{
    struct Case
    {
        const char *name;
        uint32_t inputs; // the port word
        uint32_t status; // read_status: 0x100 running, 0x10 paused
        int pauses, stops;
        bool stopMessage;
    };
    // Door on bit 3 active high, stop on bit 5 active low.
    const Case cases[] = {
        {"nothing active", 0x0020, 0x100, 0, 0, false},
        {"door open", 0x0028, 0x100, 1, 0, false},
        {"door open, already paused", 0x0028, 0x110, 0, 0, false},
        {"stop", 0x0000, 0x100, 0, 1, true},
        {"stop while paused", 0x0000, 0x110, 0, 1, true},
        {"door and stop", 0x0008, 0x100, 0, 1, true},
    };
    for (const Case &c : cases) {
        TvkRig rig;
        rig.p.settings.doorProtectPortBit = 3;
        rig.p.settings.doorProtectBitHigh = true;
        rig.p.settings.stopMarkPortBit = 5;
        rig.p.settings.stopMarkBitHigh = false;
        T &t = *rig.p.thread;
        int64_t now = 0;
        handOver(rig, 1000, now);
        rig.sdk.clear();
        rig.sdk.words("read_status", {c.status});
        rig.sdk.words("get_status", {0x64000002u, 0}); // present, busy
        rig.sdk.answer("read_io_port", c.inputs);
        for (int turn = 0; turn < 3; ++turn)
            t.turn();
        EXPECT_EQ(t.state, T::kRunning) << c.name;
        // The card here never reports the pause taken: each turn pauses again.
        EXPECT_EQ(rig.sdk.count("pause_list"), c.pauses * 3) << c.name;
        EXPECT_EQ(rig.sdk.count("stop_execution"), c.stops) << c.name;
        EXPECT_EQ(rig.sdk.count("restart_list"), c.stops && (c.status & 0x10) ? 1 : 0) << c.name;
        EXPECT_EQ(rig.posted().contains(QStringLiteral("External stop triggered")), c.stopMessage) << c.name;
        // The list ends: a stopped one without its completion message.
        rig.sdk.words("read_status", {0});
        rig.sdk.words("get_status", {0x64000003u, 0});
        t.turn();
        EXPECT_EQ(t.state, T::kIdle) << c.name;
        EXPECT_EQ(rig.posted().filter(QStringLiteral("Job completed")).size(), c.stops ? 0 : 1) << c.name;
    }
}

TEST(TvkThread, AStoppedJobEndsWithoutItsCompletionMessage)
{
    TvkRig rig;
    rig.p.settings.readyPortBit = 0;
    T &t = *rig.p.thread;
    int64_t now = 0;
    handOver(rig, 1000, now);
    rig.sdk.words("read_status", {0x110}); // running, paused
    rig.sdk.clear();
    ASSERT_TRUE(rig.p.stop());
    EXPECT_EQ(rig.names(), (Names{"restart_list", "stop_execution"}));
    rig.sdk.words("read_status", {0});
    t.turn();
    EXPECT_EQ(t.state, T::kIdle);
    EXPECT_TRUE(rig.posted().isEmpty());
    EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask").back().args, (Args{1, 1})); // ready on
}

TEST(TvkThread, AStopBeforeTheStartIsTakenCancelsIt)
{
    TvkRig rig;
    rig.p.settings.busyPortBit = 1;
    T &t = *rig.p.thread;
    t.startRequested = true;
    ASSERT_TRUE(rig.p.stop());
    EXPECT_FALSE(t.startRequested);
    EXPECT_EQ(rig.names(), (Names{"set_laser_control", "write_io_port_mask"}));
    t.turn();
    EXPECT_EQ(t.state, T::kIdle);
    EXPECT_EQ(rig.sdk.count("execute_list"), 0);
}

TEST(TvkThread, AStopWhileAnotherJobWaitsStopsBoth)
{
    TvkRig rig;
    rig.p.settings.readyPortBit = 0;
    T &t = *rig.p.thread;
    int64_t now = 0;
    handOver(rig, 1000, now);
    t.startRequested = true; // the next job, queued behind the running one
    rig.sdk.clear();
    ASSERT_TRUE(rig.p.stop());
    EXPECT_FALSE(t.startRequested);
    EXPECT_EQ(rig.names(), (Names{"set_laser_control", "write_io_port_mask", "stop_execution"}));
    t.turn(); // the card reports the end
    EXPECT_EQ(t.state, T::kIdle);
    EXPECT_TRUE(rig.posted().isEmpty());
    t.turn();
    EXPECT_EQ(rig.sdk.count("execute_list"), 0);
}

TEST(TvkThread, TheLoopRunsAndQuits)
{
    TvkRig rig;
    T &t = *rig.p.thread;
    t.loopMs = 1;
    t.start();
    t.listLength = 10;
    t.startRequested = true;
    ASSERT_TRUE(pollUntil([&] { return rig.sdk.count("execute_list") == 1; }, kHangMs));
    // The healthy card reports the list done at once.
    ASSERT_TRUE(pollUntil([&] { return t.state == T::kIdle; }, kHangMs));
    ASSERT_TRUE(pollUntil([&] { return rig.posted().size() == 1; }, kHangMs));
    t.quit = true;
    EXPECT_TRUE(t.wait(kHangMs));
    EXPECT_EQ(T::kLoopMs, 20);
    EXPECT_EQ(T::kWatchMs, 50);
}
