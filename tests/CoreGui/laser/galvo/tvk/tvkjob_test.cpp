// The TVK job output: the SDK list calls a plan becomes, the layer
// parameters, the four pass modes, resume, the progress dialog, and a job
// whose list cannot be written whole, for a refusal or for memory.

#include "CoreGui/laser/galvo/galvoplan.h"
#include "CoreGui/laser/galvo/tvk/tvkrig.h"
#include "CoreGui/laser/protocolsupport.h"
#include "job/jobalerts.h"
#include "support/fakeprogressdialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using galvotest::Plan;
using Names = std::vector<std::string>;

namespace {

bool run(TvkRig &rig, Plan &plan, JobOptions options = {})
{
    QByteArray out;
    return rig.p.runGalvoJob(plan.plan, options, out, false, Point2(50, 50));
}

// The calls from the list's opening on, without the list's own frame.
Names listCalls(TvkRig &rig)
{
    Names all = rig.names();
    const auto open = std::find(all.begin(), all.end(), "set_start_list");
    Names out(open == all.end() ? all.end() : open + 3, all.end()); // start, jump home, enable
    const auto close = std::find(out.begin(), out.end(), "disable_laser");
    out.erase(close, out.end());
    return out;
}

const Names kLayer = {"set_jump_speed", "set_delay_mode",  "set_scanner_delays", "set_laser_delays",
                      "set_mark_speed", "set_laser_power", "set_laser_pulses"};

Names concat(std::initializer_list<Names> parts)
{
    Names out;
    for (const Names &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(TvkJob, APathBecomesOneListWithItsFrame)
{
    TvkRig rig;
    rig.p.settings.busyPortBit = 2;
    rig.p.settings.readyPortBit = 3;
    rig.sdk.answer("get_input_pointer", 480);
    Plan plan;
    plan.path(plan.layer(100, 50), {{40, 50}, {41, 50}, {41, 51}});
    ASSERT_TRUE(run(rig, plan));
    const Names expected = concat({
        {"write_io_port_mask", "write_io_port_mask"},
        {"set_scanahead_params", "set_manual_correction_params", "set_laser_control", "set_laser_mode",
         "set_jump_speed", "set_mark_speed", "home_position"},
        {"set_start_list", "jump_abs", "enable_laser"},
        kLayer,
        {"jump_abs", "mark_abs", "mark_abs"}, // two primitives sharing a vertex
        {"disable_laser", "jump_abs", "get_input_pointer", "set_end_of_list"},
    });
    EXPECT_EQ(rig.names(), expected);
    const auto io = rig.sdk.callsOf("write_io_port_mask");
    EXPECT_EQ(io[0].args, (Args{4, 4})); // busy on
    EXPECT_EQ(io[1].args, (Args{0, 8})); // ready off
    EXPECT_EQ(rig.sdk.callsOf("set_laser_control")[0].args, Args{1});
    EXPECT_EQ(rig.sdk.callsOf("set_laser_mode")[0].args, (Args{2, 0}));
    EXPECT_EQ(rig.sdk.callsOf("set_start_list")[0].args, Args{1});
    EXPECT_EQ(rig.sdk.callsOf("enable_laser")[0].args, Args{8000});
    EXPECT_EQ(rig.sdk.callsOf("disable_laser")[0].args, Args{8000});
    const auto jumps = rig.sdk.callsOf("jump_abs");
    EXPECT_EQ(jumps[0].args, (Args{0, 0}));
    EXPECT_EQ(jumps[1].args, (Args{-10, 0}));
    EXPECT_EQ(jumps[2].args, (Args{0, 0})); // the red dot's rest point
    EXPECT_EQ(rig.sdk.callsOf("mark_abs")[1].args, (Args{-9, 1}));
    // The layer parameters with the device's timings.
    EXPECT_EQ(rig.sdk.callsOf("set_delay_mode")[0].args, (Args{1, 200, 400, 10}));
    EXPECT_EQ(rig.sdk.callsOf("set_scanner_delays")[0].args, (Args{100, 100}));
    EXPECT_EQ(rig.sdk.callsOf("set_laser_delays")[0].args, (Args{100, 100}));
    EXPECT_EQ(rig.sdk.callsOf("set_mark_speed")[1].args, Args{100});
    // 20 kHz: a 50 µs period, 50 % of it for the width.
    EXPECT_EQ(rig.sdk.callsOf("set_laser_power")[0].args, Args{50});
    EXPECT_EQ(rig.sdk.callsOf("set_laser_pulses")[0].args, (Args{50, 25, 200}));
    // Handed to the thread: the length first, then the start.
    EXPECT_EQ(rig.p.thread->listLength, 480u);
    EXPECT_TRUE(rig.p.thread->startRequested);
}

TEST(TvkJob, LayerParametersOncePerLayerChange)
{
    TvkRig rig;
    Plan plan;
    CutSetting *a = plan.layer();
    CutSetting *b = plan.layer();
    plan.path(a, {{40, 50}, {41, 50}});
    plan.path(a, {{40, 52}, {41, 52}});
    plan.path(b, {{40, 54}, {41, 54}});
    ASSERT_TRUE(run(rig, plan));
    EXPECT_EQ(rig.sdk.count("set_delay_mode"), 2);
    EXPECT_EQ(listCalls(rig), concat({kLayer, {"jump_abs", "mark_abs", "jump_abs", "mark_abs"}, kLayer,
                                      {"jump_abs", "mark_abs"}}));
}

TEST(TvkJob, PassDelaysAndLayerTimings)
{
    TvkRig rig;
    Plan plan;
    CutSetting *l = plan.layer(100, 50, 3);
    CutSubLayer &s = plan.sub(l);
    s.startDelay = 0.5f;
    s.OverrideGalvoTimings = true;
    s.End_TC = 300;
    s.Polygon_TC = 40;
    s.LaserOn_TC = -20;
    s.LaserOff_TC = 60;
    s.JumpSpeed = 2500;
    s.MinJumpDelay = 15;
    s.MaxJumpDelay = 90;
    s.JumpDistLimit = 2.5f;
    s.speed = 9000; // above "MaxSpeed"
    plan.path(l, {{40, 50}, {41, 50}});
    ASSERT_TRUE(run(rig, plan));
    const Names pass = {"long_delay", "jump_abs", "mark_abs"};
    EXPECT_EQ(listCalls(rig), concat({kLayer, pass, pass, pass}));
    for (const auto &d : rig.sdk.callsOf("long_delay"))
        EXPECT_EQ(d.args, Args{500});
    EXPECT_EQ(rig.sdk.callsOf("set_scanner_delays")[0].args, (Args{300, 40}));
    EXPECT_EQ(rig.sdk.callsOf("set_laser_delays")[0].args, (Args{-20, 60}));
    EXPECT_EQ(rig.sdk.callsOf("set_delay_mode")[0].args, (Args{1, 15, 90, 2.5}));
    EXPECT_EQ(rig.sdk.callsOf("set_jump_speed")[1].args, Args{2500});
    EXPECT_EQ(rig.sdk.callsOf("set_mark_speed")[1].args, Args{7000});
}

TEST(TvkJob, PowerAndPulsesBySource)
{
    struct Case
    {
        int type;
        bool analog;
        int laser2;
        Names calls;
    };
    const Case cases[] = {
        {1, false, -1, {"set_laser_power", "set_laser_pulses"}},
        {0, false, -1, {"set_laser_power", "set_laser_pulses"}},
        {0, true, -1, {"set_laser_power", "write_da_x_list", "set_laser_pulses"}},
        {2, false, -1, {"set_laser_pulses"}},
        {3, false, -1, {}},
        {1, false, 6, {"set_laser_power", "set_laser_pulses", "write_da_x_list", "write_io_port_mask_list"}},
        {0, false, 6, {"set_laser_power", "set_laser_pulses", "write_io_port_mask_list"}},
    };
    for (const Case &c : cases) {
        TvkRig rig;
        rig.device.setSettingInt("Laser_Type", c.type); // the set-up reads it again
        rig.p.settings.laserType = c.type;
        rig.p.settings.analogEnabled = c.analog;
        rig.p.settings.chooseLaser2PortBit = c.laser2;
        Plan plan;
        CutSetting *l = plan.layer(100, 62.6f);
        plan.sub(l).QPulseWidth = 30.7f;
        plan.sub(l).useAltSource = true;
        plan.path(l, {{40, 50}, {41, 50}});
        ASSERT_TRUE(run(rig, plan)) << c.type;
        Names got = listCalls(rig);
        got.erase(got.begin(), got.begin() + 5); // speeds and delays
        got.erase(std::find(got.begin(), got.end(), "jump_abs"), got.end());
        EXPECT_EQ(got, c.calls) << c.type << " " << c.analog << " " << c.laser2;
        const auto pulses = rig.sdk.callsOf("set_laser_pulses");
        if (c.type == 2) {
            EXPECT_NEAR(pulses.at(0).args[1], 30.7, 1e-5);
        }
        if (c.type == 0 && c.analog) {
            EXPECT_EQ(rig.sdk.callsOf("write_da_x_list")[0].args, (Args{1, 63}));
            EXPECT_EQ(rig.sdk.callsOf("write_da_x_list").back().args, (Args{1, 0})); // at the end
        }
        if (c.laser2 == 6) {
            EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask_list")[0].args, (Args{64, 64}));
            EXPECT_EQ(rig.sdk.callsOf("write_io_port_mask_list").back().args, (Args{0, 64})); // off at the end
            if (c.type == 1) {
                EXPECT_EQ(rig.sdk.callsOf("write_da_x_list")[0].args, (Args{1, 63}));
            }
        }
        if (c.type == 1) {
            EXPECT_EQ(pulses.at(0).args[2], 30); // Q pulse width truncated
        }
    }
}

// The card takes the power as a byte and the pulse width in µs: at 20 kHz
// (a 50 µs period) a power is held to 0-100 % so that -5 % is no
// set_laser_power(251) and 300 % no 150 µs pulse, a laser always on; a power
// that is no number is none. A UV source's pulse width stops at the period.
TEST(TvkJob, PowerByteAndPulseWidthStayWithinTheCardsFields)
{
    struct Case
    {
        float power;
        double byte, width, analog;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {-5.0f, 0, 0, 0}, {0.0f, 0, 0, 0}, {100.0f, 100, 50, 100}, {150.0f, 100, 50, 100},
        {300.0f, 100, 50, 100}, {nan, 0, 0, 0}, {62.6f, 62, 31.3, 63},
    };
    for (const int type : {1, 0}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", power " << c.power);
            TvkRig rig;
            rig.device.setSettingInt("Laser_Type", type);
            rig.p.settings.laserType = type;
            rig.p.settings.analogEnabled = type == 0;
            Plan plan;
            plan.path(plan.layer(100, c.power), {{40, 50}, {41, 50}});
            ASSERT_TRUE(run(rig, plan));
            ASSERT_EQ(rig.sdk.callsOf("set_laser_power").size(), 1u);
            EXPECT_EQ(rig.sdk.callsOf("set_laser_power")[0].args, (Args{c.byte}));
            const auto pulses = rig.sdk.callsOf("set_laser_pulses");
            ASSERT_EQ(pulses.size(), 1u);
            EXPECT_DOUBLE_EQ(pulses[0].args[0], 50.0);
            EXPECT_NEAR(pulses[0].args[1], c.width, 1e-4);
            if (type == 0) {
                EXPECT_EQ(rig.sdk.callsOf("write_da_x_list").at(0).args, (Args{1, c.analog}));
            }
        }
    }
    TvkRig uv;
    uv.device.setSettingInt("Laser_Type", 2);
    uv.p.settings.laserType = 2;
    Plan plan;
    CutSetting *l = plan.layer(100, 50);
    plan.sub(l).QPulseWidth = 300.0f;
    plan.path(l, {{40, 50}, {41, 50}});
    ASSERT_TRUE(run(uv, plan));
    EXPECT_EQ(uv.sdk.callsOf("set_laser_pulses").at(0).args, (Args{50, 50, 0}));
}

TEST(TvkJob, DotsWobbleAndGrayscale)
{
    // A dot-mode cut layer: one dot at each primitive's start, none at the
    // open end; dotTime in ms, the dot in 10 µs units and at least 1.
    for (float dotTime : {0.004f, 0.0f, 0.5f}) {
        TvkRig rig;
        Plan plan;
        CutSetting *l = plan.layer();
        plan.sub(l).dotMode = true;
        plan.sub(l).dotTime = dotTime;
        plan.path(l, {{40, 50}, {41, 50}, {42, 50}});
        ASSERT_TRUE(run(rig, plan));
        EXPECT_EQ(listCalls(rig), concat({kLayer, {"jump_abs", "laser_on_list", "jump_abs", "laser_on_list"}}));
        for (const auto &d : rig.sdk.callsOf("laser_on_list"))
            EXPECT_EQ(d.args, Args{dotTime == 0.5f ? 50.0 : 1.0}) << dotTime;
    }
    // The image dot time: a dot per vertex, its power and time from the scale.
    {
        TvkRig rig;
        Plan plan;
        CutSetting *l = plan.layer(100, 80, 1, CutType_Image);
        l->ditherMode = 11;
        plan.sub(l).minPower = 20;
        plan.sub(l).startDelay = 0.1f;
        plan.sub(l).endDelay = 0.3f;
        plan.path(l, {{40, 50}, {41, 50}}, std::vector<float>{0.5f, 0.5f});
        ASSERT_TRUE(run(rig, plan));
        EXPECT_EQ(listCalls(rig), concat({kLayer, {"long_delay", "jump_abs", "set_laser_power", "set_laser_pulses",
                                                   "laser_on_list", "jump_abs", "laser_on_list", "long_delay"}}));
        EXPECT_EQ(rig.sdk.callsOf("laser_on_list")[0].args, Args{200}); // 100 + 200 × 0.5
        EXPECT_EQ(rig.sdk.callsOf("set_laser_power")[1].args, Args{50}); // 20 + 60 × 0.5
    }
    // Wobble 0.05 mm (r 0.025, not above it): 8 points and the closing one.
    {
        TvkRig rig;
        Plan plan;
        CutSetting *l = plan.layer();
        plan.sub(l).wobbleEnable = true;
        plan.sub(l).wobbleSize = 0.05f;
        plan.sub(l).wobbleStep = 0.5f;
        plan.path(l, {{40, 50}, {41, 50}});
        ASSERT_TRUE(run(rig, plan));
        const Names calls = listCalls(rig);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "jump_abs"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "mark_abs"), 2 * 9 - 1);
        const auto jump = rig.sdk.callsOf("jump_abs")[1].args; // the circle's top
        EXPECT_NEAR(jump[0], -10, 1e-5);
        EXPECT_NEAR(jump[1], 0.025, 1e-5);
    }
    // Grayscale: 1 mm at 0.1 mm becomes ten marks, each with its power.
    {
        TvkRig rig;
        Plan plan;
        CutSetting *l = plan.layer(100, 50, 1, CutType_Image);
        l->ditherMode = 9;
        plan.sub(l).interval = 0.1f;
        plan.path(l, {{40, 50}, {41, 50}}, std::vector<float>{0.4f, 0.8f});
        ASSERT_TRUE(run(rig, plan));
        const Names calls = listCalls(rig);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "mark_abs"), 10);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_laser_power"), 1 + 10);
        EXPECT_NEAR(rig.sdk.callsOf("mark_abs")[0].args[0], -9.9, 1e-5);
        EXPECT_EQ(rig.sdk.callsOf("set_laser_power")[1].args, Args{20});
    }
    // Varying power outside grayscale: the power follows each change.
    {
        TvkRig rig;
        Plan plan;
        plan.path(plan.layer(100, 50), {{40, 50}, {41, 50}, {42, 50}}, std::vector<float>{0.4f, 0.4f, 1.0f});
        ASSERT_TRUE(run(rig, plan));
        EXPECT_EQ(listCalls(rig), concat({kLayer, {"jump_abs", "set_laser_power", "set_laser_pulses", "mark_abs",
                                                   "mark_abs"}}));
    }
}

TEST(TvkJob, ResumeSkipsItemsPassesAndPrimitives)
{
    TvkRig rig;
    Plan plan;
    CutSetting *l = plan.layer(100, 50, 2);
    for (int item = 0; item < 4; ++item) {
        std::vector<Point2> pts;
        for (int i = 0; i <= 8; ++i)
            pts.push_back(Point2(40.0f + float(i), 40.0f + 2.0f * float(item)));
        plan.path(l, pts);
    }
    JobOptions options;
    options.startFromHere = true;
    options.resumeItem = 2;
    options.resumePass = 1;
    options.resumePrimitive = 5;
    FakeProgressDialogs dialogs;
    rig.p.progressIntervalMs = -1;
    ASSERT_TRUE(run(rig, plan, options));
    EXPECT_EQ(rig.sdk.count("mark_abs"), 3 + 16);
    EXPECT_EQ(rig.sdk.callsOf("jump_abs")[1].args, (Args{45 - 50, 44 - 50}));
    // 3 + 16 primitives to write: each counts 10000 of their sum.
    ASSERT_EQ(dialogs.dialogs.size(), 1u);
    const std::vector<int> &values = dialogs.dialogs[0].values;
    ASSERT_EQ(values.size(), 1u + 19u + 1u);
    EXPECT_EQ(values[1], 10000 / 19);
    EXPECT_EQ(values[19], 10000);
}

TEST(TvkJob, TheProgressDialogAsTheWriterAsksForIt)
{
    TvkRig rig;
    FakeProgressDialogs dialogs;
    Plan empty;
    ASSERT_TRUE(run(rig, empty));
    ASSERT_EQ(dialogs.dialogs.size(), 1u);
    const FakeDialogRecord &d = dialogs.dialogs[0];
    EXPECT_EQ(d.context, "RuidaProtocol");
    EXPECT_EQ(d.label, "Building job...");
    EXPECT_EQ(d.minimum, 0);
    EXPECT_EQ(d.maximum, 10000);
    EXPECT_EQ(d.minimumWidth, 300);
    EXPECT_EQ(d.minimumDurationMs, 100);
    EXPECT_FALSE(d.cancelButton);
    // Nothing to write: no division, and the dialog ends at its maximum.
    EXPECT_EQ(d.values, (std::vector<int>{0, 10000}));
    EXPECT_FALSE(rig.p.jobProgressDialog);
}

TEST(TvkJob, AListCallThatFailsEndsTheJobUnstarted)
{
    for (const char *failing : {"set_laser_pulses", "mark_abs", "set_end_of_list", "set_start_list"}) {
        TvkRig rig;
        rig.p.settings.busyPortBit = 2;
        rig.p.settings.readyPortBit = 3;
        FakeProgressDialogs dialogs;
        rig.sdk.answer(failing, Protocol_TVKFiber::kNotReady);
        Plan plan;
        plan.path(plan.layer(), {{40, 50}, {41, 50}, {42, 50}});
        EXPECT_FALSE(run(rig, plan)) << failing;
        EXPECT_FALSE(rig.p.thread->startRequested) << failing;
        EXPECT_FALSE(rig.p.jobProgressDialog);
        // Nothing written after the failure but the list's close.
        const Names names = rig.names();
        const auto at = std::find(names.begin(), names.end(), failing);
        ASSERT_NE(at, names.end());
        EXPECT_EQ(Names(at + 1, names.end()),
                  (Names{"set_end_of_list", "set_laser_control", "write_io_port_mask", "write_io_port_mask"}))
            << failing;
        const auto io = rig.sdk.callsOf("write_io_port_mask");
        EXPECT_EQ(io[io.size() - 2].args, (Args{0, 4})); // busy off
        EXPECT_EQ(io.back().args, (Args{8, 8}));         // ready on
        EXPECT_EQ(rig.sdk.callsOf("set_laser_control").back().args, Args{0});
    }
}

// Memory running out while the list is written (here at the fake card's
// first mark) ends at the job door: the list is closed unstarted as a
// refused one is, the outputs say the machine is free, and the box says
// where memory ran out.
TEST(TvkJob, MemoryRunningOutWritingTheListClosesItUnstarted)
{
    TvkRig rig;
    rig.p.settings.busyPortBit = 2;
    rig.p.settings.readyPortBit = 3;
    FakeProgressDialogs dialogs;
    QStringList boxes;
    JobAlertHooks hooks;
    hooks.critical = [&](const QString &title, const QString &text) { boxes << title + QStringLiteral(" | ") + text; };
    setJobAlertHooks(hooks);
    rig.sdk.onCall = [](const FakeTvkSdk::Call &call) {
        if (call.name == "mark_abs")
            throw std::bad_alloc();
    };
    Plan plan;
    plan.path(plan.layer(), {{40, 50}, {41, 50}, {42, 50}});
    JobOptions options;
    QByteArray out;
    EXPECT_EQ(rig.p.writeGalvoJob(plan.plan, options, out, false, Point2(50, 50)), Protocol::JobWrite::OutOfMemory);
    rig.sdk.onCall = nullptr;
    setJobAlertHooks({});
    EXPECT_TRUE(plan.plan.aborted);
    EXPECT_FALSE(rig.p.thread->startRequested);
    EXPECT_FALSE(rig.p.jobProgressDialog);
    const Names names = rig.names();
    const auto at = std::find(names.begin(), names.end(), "mark_abs");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(Names(at + 1, names.end()),
              (Names{"set_end_of_list", "set_laser_control", "write_io_port_mask", "write_io_port_mask"}));
    const auto io = rig.sdk.callsOf("write_io_port_mask");
    EXPECT_EQ(io[io.size() - 2].args, (Args{0, 4})); // busy off
    EXPECT_EQ(io.back().args, (Args{8, 8}));         // ready on
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Out of memory error | There is not enough memory to build the job.\n\n"
                                                "It ran out while writing the job for the machine.")});
}

TEST(TvkJob, NoJobWithoutACard)
{
    TvkRig rig;
    rig.sdk.answerOnce("get_status", {0x230004});
    Plan plan;
    plan.path(plan.layer(), {{40, 50}, {41, 50}});
    EXPECT_FALSE(run(rig, plan));
    EXPECT_EQ(rig.sdk.count("set_start_list"), 0);
    // Nor over a running list.
    TvkRig running;
    running.p.thread->state = Protocol_TVKFiber_Thread::kRunning;
    EXPECT_FALSE(run(running, plan));
    EXPECT_EQ(running.sdk.count("set_start_list"), 0);
    // A skipped entry: not a path, or empty.
    TvkRig ok;
    Plan odd;
    CutSetting *l = odd.layer();
    auto *empty = new PathShape;
    empty->layer = l;
    odd.plan.items.append(empty);
    odd.path(l, {{40, 50}, {41, 50}});
    ASSERT_TRUE(run(ok, odd));
    EXPECT_EQ(ok.sdk.count("mark_abs"), 1);
}

// The card's field is the device's width: at 0 mm the card would place
// every mark on one spot. No list is started, and a box says why.
TEST(TvkJob, NoJobOntoAFieldOfZero)
{
    QStringList boxes;
    setAlertBoxHook([&](const QString &title, const QString &, bool, int) {
        boxes << title;
        return 0;
    });
    TvkRig rig;
    rig.p.settings.fieldSize = 0.0f;
    Plan plan;
    plan.path(plan.layer(), {{40, 50}, {41, 50}});
    EXPECT_FALSE(run(rig, plan));
    EXPECT_EQ(rig.sdk.count("set_start_list"), 0);
    EXPECT_EQ(rig.sdk.count("mark_abs"), 0);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("No usable field")});
    setAlertBoxHook({});
}

// A device file's "MaxSpeed" of 0 (the dialog holds 100 to 20000 mm/s) made
// every mark speed min(layer, 0) = 0 with the laser on; held, the card gets
// the least the dialog allows.
TEST(TvkJob, AMarkSpeedLimitPastTheDialogIsHeldOnLoading)
{
    for (const auto &[limit, speed] : {std::pair{0.0, 100.0}, std::pair{-50.0, 100.0}, std::pair{1e9, 300.0}}) {
        SCOPED_TRACE(limit);
        TvkRig rig(false);
        rig.device.settings.insert(QStringLiteral("MaxSpeed"), limit);
        rig.p.loadDeviceSettings();
        rig.p.libraryLoaded = rig.p.loadKmxLibrary() == 0;
        rig.p.thread = std::make_unique<Protocol_TVKFiber_Thread>(&rig.p);
        rig.p.thread->watchMs = 0;
        ASSERT_TRUE(rig.p.checkCardStatus());
        rig.sdk.clear();
        Plan plan;
        plan.path(plan.layer(300, 50), {{40, 50}, {41, 50}});
        ASSERT_TRUE(run(rig, plan));
        // The layer's, after the list's frame set-up.
        const auto calls = rig.sdk.callsOf("set_mark_speed");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().args, Args{speed});
    }
}

// A dot time and a pass delay past the list calls' 32-bit argument (never
// from a file: a loaded dot time is held to 5000 ms) go out at its most, not
// wrapped round to a negative wait or a dot of 10 µs.
TEST(TvkJob, DotsAndDelaysStayWithinTheListCallsArgument)
{
    TvkRig rig;
    Plan plan;
    CutSetting *l = plan.layer();
    plan.sub(l).dotMode = true;
    plan.sub(l).dotTime = 3.0e7f;    // 3e9 in 10 µs units
    plan.sub(l).startDelay = 3.0e6f; // 3e9 µs
    plan.path(l, {{40, 50}, {41, 50}});
    ASSERT_TRUE(run(rig, plan));
    const double most = std::numeric_limits<int32_t>::max();
    ASSERT_FALSE(rig.sdk.callsOf("laser_on_list").empty());
    for (const auto &d : rig.sdk.callsOf("laser_on_list"))
        EXPECT_EQ(d.args, Args{most});
    ASSERT_FALSE(rig.sdk.callsOf("long_delay").empty());
    for (const auto &d : rig.sdk.callsOf("long_delay"))
        EXPECT_EQ(d.args, Args{most});
}
