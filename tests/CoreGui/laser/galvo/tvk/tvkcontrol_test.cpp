// The TVK machine control on the recording binding: the card state and the
// status answers, job control, the frames, the ports, the focus light and
// the external motors.

#include "CoreGui/laser/galvo/tvk/tvkrig.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using T = Protocol_TVKFiber_Thread;
using Names = std::vector<std::string>;

TEST(TvkControl, CardStateFromTheTwoStatusWords)
{
    struct Case
    {
        uint32_t s, a;
        bool threadActive;
        bool ok, ready, paused;
    };
    const Case cases[] = {
        {0x00, 0x64000003, false, true, true, false},
        {0x10, 0x64000003, false, true, true, true},   // paused: bit 4
        {0x01, 0x64000003, false, true, false, false}, // a list open
        {0x00, 0x64000002, false, true, false, false}, // the card not idle
        {0x00, 0x64000003, true, true, false, false},  // the job thread busy
    };
    for (const Case &c : cases) {
        TvkRig rig;
        rig.sdk.words("read_status", {c.s});
        rig.sdk.words("get_status", {c.a, 0});
        rig.p.thread->startRequested = c.threadActive;
        bool ready = !c.ready, paused = !c.paused;
        EXPECT_EQ(rig.p.readCardState(ready, paused), c.ok);
        EXPECT_EQ(ready, c.ready) << c.s << " " << c.a;
        EXPECT_EQ(paused, c.paused) << c.s << " " << c.a;
        EXPECT_EQ(rig.p.canSend(), c.ready);
        EXPECT_EQ(rig.p.isPaused(), c.paused);
    }

    // A card that no longer reports itself present is reset.
    TvkRig gone;
    gone.sdk.words("get_status", {0x64000001, 0});
    bool ready = true, paused = true;
    EXPECT_FALSE(gone.p.readCardState(ready, paused));
    EXPECT_FALSE(ready);
    EXPECT_FALSE(paused);
    EXPECT_EQ(gone.sdk.count("release_card"), 1);
    EXPECT_FALSE(gone.p.cardReady);

    // A lost card on the second word steps back to the library.
    TvkRig lost;
    lost.sdk.answerOnce("get_status", {0, 0x220004});
    EXPECT_FALSE(lost.p.readCardState(ready, paused));
    EXPECT_FALSE(lost.p.sdkInitialised);
    EXPECT_FALSE(lost.p.cardReady);
    // Any other failure reads nothing it did not write.
    TvkRig failed;
    failed.sdk.answerOnce("read_status", {0x230000});
    failed.sdk.words("read_status", {0x10});
    EXPECT_FALSE(failed.p.readCardState(ready, paused));
    EXPECT_FALSE(paused);
    EXPECT_TRUE(failed.p.cardReady);
}

TEST(TvkControl, BusyWhileAJobOrTheCardSaysSo)
{
    struct Case
    {
        uint32_t s, a;
        bool busy;
    };
    const Case cases[] = {
        {0x000, 0x64000003, false}, {0x001, 0x64000003, true}, {0x100, 0x64000003, true},
        {0x200, 0x64000003, true},  {0x010, 0x64000003, false}, {0x000, 0x64000002, true},
    };
    for (const Case &c : cases) {
        TvkRig rig;
        rig.sdk.words("read_status", {c.s});
        rig.sdk.words("get_status", {c.a, 0});
        EXPECT_EQ(rig.p.isBusy(), c.busy) << c.s << " " << c.a;
    }
    TvkRig rig;
    rig.p.thread->state = T::kRunning;
    rig.sdk.clear();
    EXPECT_TRUE(rig.p.isBusy());
    EXPECT_TRUE(rig.sdk.names().empty()); // no card call needed
    // A lost or absent card is not busy, and is reset.
    TvkRig absent;
    absent.sdk.words("get_status", {0x64000001, 0});
    EXPECT_FALSE(absent.p.isBusy());
    EXPECT_FALSE(absent.p.cardReady);
    TvkRig failing;
    failing.sdk.answerOnce("read_status", {0x230004});
    EXPECT_FALSE(failing.p.isBusy());
    EXPECT_EQ(failing.sdk.count("release_card"), 1);
}

TEST(TvkControl, JobControlNeedsARunningJob)
{
    TvkRig rig;
    T &t = *rig.p.thread;
    EXPECT_FALSE(rig.p.pause());
    EXPECT_FALSE(rig.p.resume());
    // No job on a card that answers: nothing to stop, and that is no failure.
    EXPECT_TRUE(rig.p.stop());
    EXPECT_EQ(rig.sdk.count("pause_list") + rig.sdk.count("restart_list") + rig.sdk.count("stop_execution"), 0);
    // Only the start requested: no progress yet.
    t.startRequested = true;
    EXPECT_EQ(rig.p.jobProgress(), -1.0f);
    t.startRequested = false;
    t.state = T::kRunning;
    t.progress = 0.25f;
    EXPECT_EQ(rig.p.jobProgress(), 0.25f);
    ASSERT_TRUE(rig.p.pause());
    EXPECT_EQ(rig.sdk.count("pause_list"), 1);
    rig.sdk.words("read_status", {0x110});
    EXPECT_FALSE(rig.p.pause()); // already paused
    EXPECT_EQ(rig.sdk.count("pause_list"), 1);
    ASSERT_TRUE(rig.p.resume());
    EXPECT_EQ(rig.sdk.count("restart_list"), 1);
    t.state = T::kIdle;
    EXPECT_EQ(rig.p.elapsedJobTime(), -1.0f);
    EXPECT_EQ(rig.p.jobProgress(), -1.0f);
    // A card that does not answer cannot be told to stop.
    rig.p.releaseCards();
    rig.sdk.answer("count_cards", 0);
    EXPECT_FALSE(rig.p.stop());
}

TEST(TvkControl, OneShotFrameTracesForItsTimeAndWaitsBounded)
{
    TvkRig rig;
    rig.p.settings.redLightPortBit = 4;
    rig.p.frameTraceMs = 30;
    // The card stays busy: the wait ends at its limit.
    rig.sdk.words("read_status", {0x100});
    rig.p.busyWaitLimitMs = 60;
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(rig.p.frame({Point2(60, 60), Point2(70, 60)}, FrameOptions(), 0, 0, false, false));
    EXPECT_GE(timer.elapsed(), 90);
    EXPECT_LT(timer.elapsed(), 3000);
    const Names names = rig.names();
    const Names head = {"set_laser_control", "set_laser_mode",     "set_start_list",   "write_io_port_mask_list",
                        "set_delay_mode",    "set_scanner_delays", "set_laser_delays", "set_jump_speed",
                        "set_mark_speed",    "jump_abs",           "mark_abs",         "set_end_of_list",
                        "execute_list",      "set_start_list"};
    ASSERT_GT(names.size(), head.size());
    EXPECT_EQ(Names(names.begin(), names.begin() + long(head.size())), head);
    const Names tail = {"set_start_list", "write_io_port_mask_list", "set_end_of_list", "execute_list",
                        "set_laser_control"};
    EXPECT_EQ(Names(names.end() - long(tail.size()), names.end()), tail);
    EXPECT_EQ(rig.sdk.callsOf("set_laser_mode")[0].args, (Args{2, 1}));
    EXPECT_EQ(rig.sdk.callsOf("set_delay_mode")[0].args, (Args{0, 0, 0, 10}));
    EXPECT_EQ(rig.sdk.callsOf("set_jump_speed")[0].args, Args{4000});
    EXPECT_EQ(rig.sdk.callsOf("jump_abs")[0].args, (Args{10, 10})); // less half the bed
    EXPECT_EQ(rig.sdk.callsOf("mark_abs")[0].args, (Args{20, 10}));
    EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask_list")[0].args, (Args{16, 16}));
    EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask_list").back().args, (Args{0, 16}));
    EXPECT_EQ(rig.sdk.callsOf("set_laser_control").back().args, Args{0});

    // Not while a job runs.
    rig.p.thread->startRequested = true;
    EXPECT_FALSE(rig.p.frame({Point2(1, 1)}, FrameOptions(), 0, 0, false, false));
}

TEST(TvkControl, RepeatingFrameBlanksItsJumpsAndStopsToRest)
{
    TvkRig rig;
    // A zero frame offset: the red dot's offset is half the bed.
    rig.device.setSettingFloat("RedDotOffsetX", 50.0f);
    rig.device.setSettingFloat("RedDotOffsetY", 50.0f);
    rig.device.setSettingInt("RedLightPortBit", 2);
    rig.device.setSettingInt("BusyPortBit", 0);
    rig.device.setSettingFloat("RedDotRestX", 1.0f);
    rig.p.loadDeviceSettings();
    rig.p.galvoPrepare();
    EXPECT_EQ(rig.p.frameOffset, Point2(0, 0));
    rig.p.galvoSetParams({Point2(10, 10), Point2(-20, -10), Point2(30, 10)}, Point2(0, 0));
    rig.sdk.clear();
    rig.p.galvoStartFrameLoop();
    ASSERT_TRUE(rig.p.frameRunning);
    Names names = rig.names();
    const auto list = std::find(names.begin(), names.end(), "set_start_list");
    ASSERT_NE(list, names.end());
    EXPECT_EQ(Names(list, names.end()),
              (Names{"set_start_list", "start_loop", "auto_change", "set_jump_speed", "set_mark_speed", "jump_abs",
                     "long_delay", "write_io_port_mask_list", "jump_abs", "long_delay", "write_io_port_mask_list",
                     "mark_abs", "set_end_of_list", "execute_list"}));
    const auto jumps = rig.sdk.callsOf("jump_abs");
    EXPECT_EQ(jumps[0].args, (Args{10, 10}));
    EXPECT_EQ(jumps[1].args, (Args{20, 10})); // the blank jump
    EXPECT_EQ(rig.sdk.callsOf("mark_abs")[0].args, (Args{30, 10}));
    EXPECT_EQ(rig.sdk.callsOf("long_delay")[0].args, Args{100});
    EXPECT_EQ(rig.sdk.callsOf("set_jump_speed").back().args, Args{4000});
    // Busy on before the set-up, the red light on at once.
    const auto io = rig.sdk.callsOf("write_io_port_mask");
    ASSERT_GE(io.size(), 2u);
    EXPECT_EQ(io[0].args, (Args{1, 1}));
    EXPECT_EQ(io.back().args, (Args{4, 4}));
    // Running: a second start does nothing.
    rig.sdk.clear();
    rig.p.galvoStartFrameLoop();
    EXPECT_TRUE(rig.names().empty());

    // A new path stops the running frame first.
    rig.p.galvoSetParams({Point2(5, 5)}, Point2(1, 2));
    EXPECT_FALSE(rig.p.frameRunning);
    EXPECT_EQ(rig.p.frameOffset, Point2(1, 2));
    EXPECT_EQ(rig.names(), (Names{"quit_loop", "stop_execution", "goto_xy", "write_io_port_mask", "set_laser_control",
                                  "write_io_port_mask"}));
    EXPECT_EQ(rig.sdk.callsOf("goto_xy")[0].args, (Args{1, 0}));
    EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask")[0].args, (Args{0, 4})); // the red light as "RedLightAlways"
    EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask")[1].args, (Args{0, 1})); // busy off
    EXPECT_EQ(rig.p.framePath.size(), 1);

    // No frame over a job's list.
    rig.p.thread->state = T::kRunning;
    rig.sdk.clear();
    rig.p.galvoStartFrameLoop();
    EXPECT_FALSE(rig.p.frameRunning);
    EXPECT_EQ(rig.sdk.count("execute_list"), 0);
}

TEST(TvkControl, InputsAndOutputsByBitAndLevel)
{
    TvkRig rig;
    GalvoSettings &s = rig.p.settings;
    s.startMarkPortBit = 3;
    s.startMarkBitHigh = false;
    // The input is a level: a press is taken once, and only after the
    // input was seen released (a switch held since before is no press).
    const struct
    {
        uint32_t port;
        bool start;
    } reads[] = {{0xFFF7, false}, {0x0008, false}, {0xFFF7, true}, {0xFFF7, false},
                 {0xFFF7, false}, {0x0008, false}, {0x0008, false}, {0xFFF7, true}};
    for (const auto &r : reads) {
        rig.sdk.answer("read_io_port", r.port);
        EXPECT_EQ(rig.p.externalStartTriggered(), r.start) << std::hex << r.port;
    }
    rig.sdk.answer("read_io_port", 0x12345678);
    EXPECT_EQ(rig.p.readInputPorts(), 0x5678);
    s.doorProtectPortBit = 4;
    rig.sdk.answer("read_io_port", 0x10);
    EXPECT_TRUE(rig.p.isDoorOpen());
    EXPECT_FALSE(rig.p.externalStopTriggered()); // not wired
    EXPECT_FALSE(rig.p.readInputBit(-1, true));

    rig.sdk.clear();
    rig.p.setOutputBit(true, -1, true);
    EXPECT_TRUE(rig.sdk.names().empty());
    rig.p.setOutputBit(true, 3, false);
    rig.p.setOutputBit(false, 3, false);
    rig.p.setOutputBit(true, 15, true);
    EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask")[0].args, (Args{0, 8}));
    EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask")[1].args, (Args{8, 8}));
    EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask")[2].args, (Args{0x8000, 0x8000}));

    // The focus light.
    EXPECT_FALSE(rig.p.HasFocusLight());
    s.focusLightPortBit = 6;
    EXPECT_TRUE(rig.p.HasFocusLight());
    rig.sdk.clear();
    rig.p.SetFocusLight(true);
    EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask").at(0).args, (Args{64, 64}));

    // Without a card nothing is read.
    TvkRig none(false);
    none.p.settings.startMarkPortBit = 3;
    EXPECT_FALSE(none.p.externalStartTriggered());
    EXPECT_EQ(none.p.readInputPorts(), 0);
    EXPECT_TRUE(none.sdk.names().empty());
}

TEST(TvkControl, RedLightAlwaysNeedsACard)
{
    TvkRig none(false);
    none.p.setRedLight(true);
    EXPECT_FALSE(none.p.settings.redLightAlways);
    bool stored = false;
    EXPECT_FALSE(none.device.getSettingBool("RedLightAlways", stored));
    TvkRig rig;
    rig.p.setRedLight(true);
    EXPECT_TRUE(rig.p.settings.redLightAlways);
    ASSERT_TRUE(rig.device.getSettingBool("RedLightAlways", stored));
    EXPECT_TRUE(stored);
}

TEST(TvkControl, MotorMovesRecordOnlyWhatTheCardTook)
{
    TvkRig rig;
    GalvoAxisMove move{0, 100, 2000, 150, 1000, true};
    ASSERT_TRUE(rig.p.moveGalvoAxis(move));
    ASSERT_TRUE(rig.p.moveGalvoAxis(move));
    EXPECT_EQ(rig.p.axisPosition[0], 2000.0);
    EXPECT_EQ(rig.names(), (Names{"set_start_list", "set_axis_move", "set_end_of_list", "execute_list",
                                  "set_start_list", "set_axis_move", "set_end_of_list", "execute_list"}));
    for (const auto &c : rig.sdk.callsOf("set_axis_move"))
        EXPECT_EQ(c.args, (Args{0, 1000, 0, 2000, 100, 150}));
    // Absolute to 500 from 2000: 1500 backwards.
    rig.sdk.clear();
    GalvoAxisMove back{0, 100, 2000, 70000, 500, false};
    ASSERT_TRUE(rig.p.moveGalvoAxis(back));
    EXPECT_EQ(rig.sdk.callsOf("set_axis_move")[0].args, (Args{0, 1500, 1, 2000, 100, double(uint16_t(70000))}));
    EXPECT_EQ(rig.p.axisPosition[0], 500.0);
    int out = 0;
    ASSERT_TRUE(rig.p.galvoAxisValue(0, 0, out));
    EXPECT_EQ(out, 500);

    // A refused move leaves the record.
    for (const char *failing : {"set_start_list", "set_axis_move", "set_end_of_list", "execute_list"}) {
        TvkRig r;
        r.sdk.answerOnce(failing, {Protocol_TVKFiber::kNotReady});
        GalvoAxisMove m{1, 100, 2000, 150, 800, true};
        EXPECT_FALSE(r.p.moveGalvoAxis(m)) << failing;
        EXPECT_EQ(r.p.axisPosition[1], 0.0) << failing;
    }
    // Refusals: no thread, a job running, an axis that does not exist.
    TvkRig busy;
    busy.p.thread->state = T::kRunning;
    EXPECT_FALSE(busy.p.moveGalvoAxis(move));
    GalvoAxisMove third{2, 100, 2000, 150, 800, true};
    EXPECT_FALSE(rig.p.moveGalvoAxis(third));
    EXPECT_FALSE(rig.p.galvoAxisValue(2, 0, out));
}

TEST(TvkControl, AxisMovingLooksAtTheLastMovedAxis)
{
    TvkRig rig;
    // Axis 0 done (bit 0 set), axis 1 still moving (bit 8 clear).
    rig.sdk.words("get_axis_status", {0x001, 0, 0});
    EXPECT_FALSE(rig.p.galvoQuery());
    GalvoAxisMove move{1, 100, 2000, 150, 800, true};
    ASSERT_TRUE(rig.p.moveGalvoAxis(move));
    EXPECT_TRUE(rig.p.galvoQuery());
    rig.sdk.words("get_axis_status", {0x100, 0, 0});
    EXPECT_FALSE(rig.p.galvoQuery());
    rig.sdk.answerOnce("get_axis_status", {0x220003});
    EXPECT_FALSE(rig.p.galvoQuery());
    EXPECT_FALSE(rig.p.cardReady);
}
