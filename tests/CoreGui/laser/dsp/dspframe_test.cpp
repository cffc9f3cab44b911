// DSP framing, the Ruida rotary registers, the scanning-offset table read
// and the machine statistics against the fake controller.

#include "CoreGui/laser/dsp/dspframe.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/protocolsupport.h"
#include "model/document/scanoffset.h"
#include "fakes/dsp/fakedsp.h"
#include "job/joboptions.h"
#include "model/document/laserdevice.h"
#include "tests/CoreGui/laser/dsp/dspcontrolrig.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using dsptest::bytes;
using dsptest::kSerial;
using dsptest::kShortWaitMs;
using dsptest::kUdp;
using dsptest::with35;

const QList<Point2> kCorners = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};

struct RuidaRig : dsptest::RuidaRig
{
    explicit RuidaRig(uint16_t hardware = 0x6500) : dsptest::RuidaRig(hardware)
    {
        protocol.frameBoundsCheck = false;
        protocol.frameSettleMs = 1;
        protocol.framePollMs = 1;
        protocol.frameWaitLimitMs = 20;
    }
    // The XY moves sent, as (x, y) in µm; single-axis moves keep the other.
    QList<QByteArray> moves() const
    {
        QList<QByteArray> out;
        for (const QByteArray &p : core.packets)
            if (p.size() >= 3 && uint8_t(p[0]) == 0xD9)
                out << p;
        return out;
    }
};

QByteArray xy(int32_t x, int32_t y) { return with35(bytes({0xD9, 0x10, 0x00}), {x, y}); }

struct QuestionGuard
{
    explicit QuestionGuard(bool answer)
    {
        setQuestionHook([this, answer](const QString &title, const QString &text) {
            asked << title + QLatin1Char('|') + text;
            return answer;
        });
    }
    ~QuestionGuard() { setQuestionHook({}); }
    QStringList asked;
};

} // namespace

TEST(DspFrame, TraceStartsAtTheNearestCornerAndCloses)
{
    const QList<Point2> trace = frameTrace(kCorners, Point2(95, 45), Point2(0, 0));
    EXPECT_EQ(trace, (QList<Point2>{{100, 50}, {0, 50}, {0, 0}, {100, 0}, {100, 50}}));
    // Equally near: the first wins.
    EXPECT_EQ(frameTrace(kCorners, Point2(50, 0), Point2(1, 1)).first(), Point2(1, 1));
    EXPECT_EQ(formatDuration(3723), QStringLiteral("1:02:03"));
}

TEST(DspRuidaFrame, FourCornersFromTheHeadThenBackToTheStart)
{
    const struct
    {
        int mode;
        Point2 origin;
        QList<QByteArray> want;
    } rows[] = {
        // Absolute: no offset; the corner nearest (95, 45) first.
        {2, {0, 0}, {xy(100000, 50000), xy(0, 50000), xy(0, 0), xy(100000, 0), xy(100000, 50000), xy(95000, 45000)}},
        // From the head: the origin point lands on the head.
        {0, {0, 0}, {xy(95000, 45000), xy(195000, 45000), xy(195000, 95000), xy(95000, 95000), xy(95000, 45000)}},
        // From the user origin (20, 30) with the job origin at (100, 50).
        {1, {100, 50}, {xy(20000, 30000), xy(-80000, 30000), xy(-80000, -20000), xy(20000, -20000), xy(20000, 30000),
                        xy(95000, 45000)}},
    };
    for (const auto &r : rows) {
        RuidaRig rig;
        rig.core.registers[0x0421] = 95000;
        rig.core.registers[0x0431] = 45000;
        rig.core.registers[0x0424] = 20000;
        rig.core.registers[0x0434] = 30000;
        FrameOptions options;
        options.mode = r.mode;
        options.startX = r.origin.x;
        options.startY = r.origin.y;
        ASSERT_TRUE(rig.protocol.frame(kCorners, options, 40, 10, false, false)) << r.mode;
        EXPECT_EQ(rig.moves(), r.want) << r.mode;
        // Speed 0 and the four powers first, the frame speed after the first
        // corner, 0 again before the return.
        QList<QByteArray> speeds;
        for (const QByteArray &p : rig.core.packets)
            if (p.startsWith(bytes({0xC9, 0x02})) || p.startsWith(bytes({0xC6})))
                speeds << p;
        const int32_t power = dsp::ruidaPower(10);
        QByteArray c6;
        dsp::append14(c6, power);
        EXPECT_EQ(speeds, (QList<QByteArray>{with35(bytes({0xC9, 0x02}), {0}), bytes({0xC6, 0x01}) + c6,
                                             bytes({0xC6, 0x02}) + c6, bytes({0xC6, 0x21}) + c6,
                                             bytes({0xC6, 0x22}) + c6, with35(bytes({0xC9, 0x02}), {40000}),
                                             with35(bytes({0xC9, 0x02}), {0})}));
    }
}

// The frame's power words hold 14 bits: -1 % would wrap to 16220 (99 %) and
// 120 % to 3276 (20 %). Held as a job's powers are, -1 % (and a power that
// is no number) frames at none and 120 % at full power (16383).
TEST(DspRuidaFrame, FramePowerWordsStayWithinTheirFourteenBits)
{
    const struct
    {
        float power;
        int32_t word;
    } rows[] = {{-1.0f, 0}, {120.0f, 16383}, {std::numeric_limits<float>::quiet_NaN(), 0}, {20.0f, 3277}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.power);
        RuidaRig rig;
        FrameOptions options;
        options.mode = 2;
        ASSERT_TRUE(rig.protocol.frame(kCorners, options, 40, r.power, false, false));
        QByteArray word;
        dsp::append14(word, r.word);
        QList<QByteArray> powers;
        for (const QByteArray &p : rig.core.packets)
            if (p.startsWith(bytes({0xC6})))
                powers << p;
        EXPECT_EQ(powers, (QList<QByteArray>{bytes({0xC6, 0x01}) + word, bytes({0xC6, 0x02}) + word,
                                             bytes({0xC6, 0x21}) + word, bytes({0xC6, 0x22}) + word}));
    }
}

TEST(DspRuidaFrame, BoundsQuestionRunningControllerAndSingleAxisModels)
{
    LaserDevice bed;
    bed.width = 50;
    bed.height = 50;
    FrameOptions absolute;
    absolute.mode = 2;
    {
        // Off: past the bed without asking.
        QuestionGuard question(false);
        RuidaRig rig;
        rig.protocol.setDevice(&bed);
        ASSERT_TRUE(rig.protocol.frame(kCorners, absolute, 40, 10, false, false));
        EXPECT_TRUE(question.asked.isEmpty());
        EXPECT_FALSE(rig.moves().isEmpty());

        // On and declined: success, and no move.
        RuidaRig asked;
        asked.protocol.setDevice(&bed);
        asked.protocol.frameBoundsCheck = true;
        ASSERT_TRUE(asked.protocol.frame(kCorners, absolute, 40, 10, false, false));
        EXPECT_EQ(question.asked, QStringList{"Out of bounds|Running this frame might exceed the bounds of your "
                                              "machine - are you sure?"});
        EXPECT_TRUE(asked.moves().isEmpty());
    }
    RuidaRig busy;
    busy.core.busy = true;
    EXPECT_FALSE(busy.protocol.frame(kCorners, absolute, 40, 10, false, false));
    EXPECT_TRUE(busy.moves().isEmpty());

    // RDC5121: one axis at a time, unchanged axes left out.
    RuidaRig single(0x7000);
    single.core.registers[0x0421] = 95000;
    single.core.registers[0x0431] = 45000;
    ASSERT_TRUE(single.protocol.frame(kCorners, absolute, 40, 10, false, false));
    const auto x = [](int32_t v) { return with35(bytes({0xD9, 0x00, 0x00}), {v}); };
    const auto y = [](int32_t v) { return with35(bytes({0xD9, 0x01, 0x00}), {v}); };
    EXPECT_EQ(single.moves(), (QList<QByteArray>{x(100000), y(50000), x(0), y(0), x(100000), y(50000), x(95000),
                                                 y(45000)}));

    // The wait ends within its limit while the controller keeps framing.
    RuidaRig waiting;
    waiting.core.registers[0x0400] = 0x20000;
    EXPECT_TRUE(waiting.protocol.frame(kCorners, absolute, 40, 10, false, true));
}

TEST(DspRuidaMachine, StatisticsRotaryAndScanningOffsets)
{
    RuidaRig rig;
    rig.core.registers[0x0401] = 3723;
    rig.core.registers[0x0402] = 7200;
    rig.core.registers[0x0408] = 61005;
    rig.core.registers[0x0403] = 12;
    rig.core.registers[0x0423] = 345;
    rig.core.textRegisters[0x057F] = "FW-1.2";
    QString text = QStringLiteral("Model\n");
    ASSERT_TRUE(rig.protocol.controllerInfo(text));
    const QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[1], "Total 'on' time (HH:MM:SS): 1:02:03");
    EXPECT_EQ(lines[2], "Total job processing time (HH:MM:SS): 2:00:00");
    EXPECT_EQ(lines[3], "Previous job processing time (HH:MM:SS.msec): 0:01:01.  5");
    EXPECT_EQ(lines[5], "Total job count: 12");
    EXPECT_EQ(lines[6], "X Total travel (M): 345");
    EXPECT_EQ(lines[8], "Mainboard firmware version: FW-1.2");

    // The table header: the marker and at most 16 entries.
    QList<ScanOffset> table;
    rig.core.registers[0x0544] = int32_t(0x77885511);
    EXPECT_FALSE(rig.protocol.canReadScanOffsets());
    EXPECT_FALSE(rig.protocol.readScanOffsets(table));
    rig.core.registers[0x0544] = int32_t(0x77885502);
    rig.core.registers[0x0545] = 100000;
    rig.core.registers[0x0555] = int32_t(uint32_t(250) << 16 | 0xFF06u);
    rig.core.registers[0x0546] = 200000;
    ASSERT_TRUE(rig.protocol.canReadScanOffsets());
    ASSERT_TRUE(rig.protocol.readScanOffsets(table));
    ASSERT_EQ(table.size(), 2);
    EXPECT_FLOAT_EQ(table[0].speed, 100.0f);
    EXPECT_FLOAT_EQ(table[0].lineShift, 0.25f);
    EXPECT_FLOAT_EQ(table[0].startAdjust, -0.25f);
    EXPECT_FLOAT_EQ(table[1].speed, 200.0f);

    // Rotary: the LY model keeps it on the fourth axis and clears two more
    // registers.
    RuidaRig ly(0x6517);
    ly.core.registers[0x0226] = 0x10;
    ly.core.registers[0x0207] = 5;
    bool on = false;
    ASSERT_TRUE(ly.protocol.rotaryEnabled(on));
    EXPECT_FALSE(on);
    ly.core.packets.clear();
    EXPECT_FALSE(ly.protocol.setRotarySettings(true, 1, 1000, 60));
    EXPECT_TRUE(ly.core.packets.isEmpty());
    EXPECT_FALSE(ly.protocol.setRotarySettings(true, 3, 3e9f, 60)); // steps past the register
    ASSERT_TRUE(ly.protocol.setRotarySettings(true, 3, 1600.5f, 60));
    EXPECT_EQ(ly.core.writes, (QList<QPair<uint16_t, int32_t>>{
                                  {0x0226, 0x11}, {0x021F, 1600500}, {0x0221, 60000}, {0x0207, 0}, {0x020B, 0}}));
    bool enabled = false;
    int32_t axis = 0;
    float steps = 0, diameter = 0;
    ASSERT_TRUE(ly.protocol.rotarySettings(enabled, axis, steps, diameter));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(axis, 3);
    EXPECT_FLOAT_EQ(steps, 1600.5f);
    EXPECT_FLOAT_EQ(diameter, 60.0f);
}

TEST(DspTopwisdomFrame, SpeedPacketThenOneMovePerCorner)
{
    FakeDspCore core(DspFamily::Topwisdom);
    FakeDspConnection link(core, kSerial);
    Protocol_Topwisdom protocol;
    protocol.setConnection(&link);
    core.registers[0x0421] = 95000;
    core.registers[0x0431] = 45000;
    FrameOptions absolute;
    absolute.mode = 2;
    ASSERT_TRUE(protocol.frame(kCorners, absolute, 30, 0, false, false));
    ASSERT_EQ(core.packets.size(), 1 + 1 + 6);
    QByteArray speed = with35(bytes({0xC5, 0x02}), {30000}, dsp::kMask35Topwisdom);
    for (int laser : {0x01, 0x02, 0x08, 0x03})
        speed += bytes({0xC0, laser, 0, 0});
    EXPECT_EQ(core.packets[1], speed);
    EXPECT_EQ(core.packets[2], with35(bytes({0x85}), {100000, 50000}, dsp::kMask35Topwisdom));
    EXPECT_EQ(core.packets.last(), with35(bytes({0x85}), {95000, 45000}, dsp::kMask35Topwisdom));

    // From the user origin that cannot be read: no frame.
    core.packets.clear();
    core.missingRegisters = {0x0432};
    FrameOptions fromOrigin;
    fromOrigin.mode = 1;
    EXPECT_FALSE(protocol.frame(kCorners, fromOrigin, 30, 0, false, false));
    EXPECT_EQ(core.packets.size(), 2); // the position and the origin read
}

TEST(DspTrocenFrame, ControllerModeDecidesAndAnUnknownModeFramesNothing)
{
    FakeDspCore core(DspFamily::Trocen);
    FakeDspConnection link(core, kUdp);
    Protocol_Trocen protocol;
    protocol.setConnection(&link);
    protocol.ackWaitMs = kShortWaitMs;
    protocol.framePollMs = 1;
    protocol.frameCornerLimitMs = 20;
    core.registers[0x0421] = 95000;
    core.registers[0x0431] = 45000;
    const auto pairs = [&core] {
        QList<QByteArray> out;
        for (const QByteArray &p : core.packets)
            if (p.startsWith(bytes({0xD8, 0x72})))
                out << p;
        return out;
    };
    FrameOptions controller;
    controller.mode = 3;
    core.registers[0x0579] = 0x6; // a mode the controller does not name
    EXPECT_FALSE(protocol.frame(kCorners, controller, 0, 0, false, false));
    EXPECT_TRUE(pairs().isEmpty());
    core.silent = true; // no answer at all: no frame either
    EXPECT_FALSE(protocol.frame(kCorners, controller, 0, 0, false, false));
    core.silent = false;

    core.registers[0x0579] = 0x0; // absolute
    ASSERT_TRUE(protocol.frame(kCorners, controller, 0, 0, false, false));
    const QList<QByteArray> sent = pairs();
    ASSERT_EQ(sent.size(), 6);
    EXPECT_EQ(sent.first(), with35(bytes({0xD8, 0x72}), {100000, 50000}));
    EXPECT_EQ(sent.last(), with35(bytes({0xD8, 0x72}), {95000, 45000}));
}
