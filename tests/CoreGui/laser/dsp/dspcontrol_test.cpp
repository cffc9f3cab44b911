// DSP machine control against the fake controller: the packets of moves,
// continuous jogs, home, focus, user origin, pause, resume and stop for the
// three families, and the tool position that follows the moves.

#include "CoreGui/laser/connection/connection_udp.h"
#include "tests/CoreGui/laser/dsp/dspcontrolrig.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/dsptoolmove.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "app/core/appstate.h"
#include "app/core/toolmodel.h"
#include "fakes/dsp/fakedsp.h"
#include "model/document/laserdevice.h"

#include <gtest/gtest.h>

namespace {

using dsptest::bytes;
using dsptest::kSerial;
using dsptest::kShortWaitMs;
using dsptest::kUdp;
using dsptest::with35;

QByteArray with14(QByteArray head, int32_t value)
{
    dsp::append14(head, value);
    return head;
}

ToolState &tool() { return appState().toolModel.state(); }

// Puts the head at a known machine position with no work offset.
void placeHead(float x, float y, float z, float u)
{
    tool().setPositions(ToolPosition(x, y, z, u), nullptr);
    tool().setWorkOffset(ToolPosition(0, 0, 0, 0), nullptr);
}

// The profile the jogs read their mirroring from.
struct DeviceGuard
{
    DeviceGuard() { appState().device = &device; }
    ~DeviceGuard() { appState().device = nullptr; }
    LaserDevice device;
};

// What was sent apart from register reads.
struct RuidaRig : dsptest::RuidaRig
{
    using dsptest::RuidaRig::RuidaRig;
    QList<QByteArray> commands() const
    {
        QList<QByteArray> out;
        for (const QByteArray &p : core.packets)
            if (!(p.size() == 4 && uint8_t(p[0]) == 0xDA && p[1] == 0))
                out << p;
        return out;
    }
};

const QByteArray kSpeed = bytes({0xC9, 0x02});
QByteArray ruidaPowers(float percent)
{
    const int32_t p = dsp::ruidaPower(percent);
    return with14(bytes({0xC6, 0x01}), p) + with14(bytes({0xC6, 0x21}), p);
}

} // namespace

TEST(DspRuidaControl, RelativeJogSendsSpeedPowersAndOneCombinedMove)
{
    RuidaRig rig;
    placeHead(100, 50, 3, 0);
    ASSERT_TRUE(rig.protocol.JogXY(10, 0, 25, 10, Relative));
    const QList<QByteArray> sent = rig.commands();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0], with35(kSpeed, {25000}));
    EXPECT_EQ(sent[1] + sent[2], ruidaPowers(10));
    EXPECT_EQ(sent[3], with35(bytes({0xD9, 0x10, 0x02}), {10000, 0}));
    const ToolPosition p = tool().position(Machine);
    EXPECT_FLOAT_EQ(p.x(), 110.0f);
    EXPECT_FLOAT_EQ(p.y(), 50.0f);
    EXPECT_FLOAT_EQ(p.z(), 3.0f);

    // Absolute targets go with mode 00 and become the head position.
    rig.core.packets.clear();
    ASSERT_TRUE(rig.protocol.JogXY(20.5f, -4, 25, 0, Work));
    EXPECT_EQ(rig.commands().last(), with35(bytes({0xD9, 0x10, 0x00}), {20500, -4000}));
    EXPECT_FLOAT_EQ(tool().position(Machine).x(), 20.5f);
    // The fake's head followed, and a read brings the same position back.
    float x = 0, y = 0;
    ASSERT_TRUE(rig.protocol.positionXY(x, y));
    EXPECT_FLOAT_EQ(x, 20.5f);
    EXPECT_FLOAT_EQ(y, -4.0f);
}

// A jog's power words hold 14 bits as the frame's do: held to 0 (-1 %) and
// full power 16383 (120 %), never wrapped to 99 % or 20 %.
TEST(DspRuidaControl, JogPowerWordsStayWithinTheirFourteenBits)
{
    for (const auto &[power, word] : {std::pair{-1.0f, 0}, std::pair{120.0f, 16383}}) {
        SCOPED_TRACE(power);
        RuidaRig rig;
        placeHead(100, 50, 3, 0);
        ASSERT_TRUE(rig.protocol.JogXY(10, 0, 25, power, Relative));
        const QList<QByteArray> sent = rig.commands();
        ASSERT_EQ(sent.size(), 4);
        EXPECT_EQ(sent[1], with14(bytes({0xC6, 0x01}), word));
        EXPECT_EQ(sent[2], with14(bytes({0xC6, 0x21}), word));
    }
}

TEST(DspRuidaControl, RunningControllerRefusesMovesBeforeAnyCommand)
{
    RuidaRig rig;
    rig.core.busy = true;
    placeHead(0, 0, 0, 0);
    EXPECT_FALSE(rig.protocol.JogXY(10, 0, 25, 0, Relative));
    EXPECT_FALSE(rig.protocol.JogZ(1, 5, 0, Relative));
    EXPECT_FALSE(rig.protocol.JogXYZ(1, 1, 1, 5, 5, 0, Relative));
    EXPECT_FALSE(rig.protocol.jog('X', 1, 10));
    EXPECT_FALSE(rig.protocol.home(50));
    EXPECT_FALSE(rig.protocol.focusZ(1));
    EXPECT_TRUE(rig.commands().isEmpty());
    EXPECT_FLOAT_EQ(tool().position(Machine).x(), 0.0f);

    // A silent controller fails the read; nothing moves either.
    RuidaRig silent;
    silent.core.silent = true;
    EXPECT_FALSE(silent.protocol.JogXY(1, 1, 1, 0, Relative));
    float x = 0, y = 0;
    EXPECT_FALSE(silent.protocol.positionXY(x, y));
    silent.core.silent = false;
    silent.core.missingRegisters = {0x0431};
    EXPECT_FALSE(silent.protocol.positionXY(x, y));
}

TEST(DspRuidaControl, SingleAxisMovesByModel)
{
    // RDC5121 moves X and Y one at a time; KT332N runs Z on the fourth axis.
    RuidaRig single(0x7000);
    placeHead(0, 0, 0, 0);
    ASSERT_TRUE(single.protocol.JogXY(1, 2, 10, 0, Machine));
    QList<QByteArray> sent = single.commands();
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent[3], with35(bytes({0xD9, 0x00, 0x00}), {1000}));
    EXPECT_EQ(sent[4], with35(bytes({0xD9, 0x01, 0x00}), {2000}));

    const struct
    {
        uint16_t hardware;
        int kind;
        QByteArray head;
        int axis; // the tool axis that follows
    } rows[] = {
        {0x6500, Relative, bytes({0xD9, 0x02, 0x02}), ToolPosition::Z},
        {0x6500, Machine, bytes({0xD9, 0x02, 0x00}), ToolPosition::Z},
        {0x7710, Relative, bytes({0xD9, 0x03, 0x02}), ToolPosition::U},
        {0x7710, Work, bytes({0xD9, 0x03, 0x00}), ToolPosition::U},
    };
    for (const auto &r : rows) {
        RuidaRig rig(r.hardware);
        placeHead(5, 5, 2, 2);
        ASSERT_TRUE(rig.protocol.JogZ(1.5f, 4, 0, r.kind)) << r.hardware;
        sent = rig.commands();
        ASSERT_EQ(sent.size(), 4);
        EXPECT_EQ(sent[0], with35(kSpeed, {4000}));
        EXPECT_EQ(sent[3], with35(r.head, {1500}));
        EXPECT_FLOAT_EQ(tool().position(Machine).value(r.axis), r.kind == Relative ? 3.5f : 1.5f);
    }

    RuidaRig a;
    placeHead(0, 0, 0, 7);
    ASSERT_TRUE(a.protocol.JogA(-2, 4, 0, Relative));
    EXPECT_EQ(a.commands().last(), with35(bytes({0xD9, 0x03, 0x02}), {-2000}));
    EXPECT_FLOAT_EQ(tool().position(Machine).u(), 5.0f);
}

TEST(DspRuidaControl, XyzMoveCarriesTheZSpeedInTheXyPacket)
{
    for (uint16_t hardware : {uint16_t(0x6500), uint16_t(0x7710)}) {
        RuidaRig rig(hardware);
        placeHead(0, 0, 0, 0);
        ASSERT_TRUE(rig.protocol.JogXYZ(1, 2, 3, 20, 5, 50, Relative));
        const QList<QByteArray> sent = rig.commands();
        ASSERT_EQ(sent.size(), 5);
        EXPECT_EQ(sent[0], with35(kSpeed, {20000}));
        EXPECT_EQ(sent[1] + sent[2], ruidaPowers(50));
        EXPECT_EQ(sent[3], with35(bytes({0xD9, 0x10, 0x02}), {1000, 2000}) + with35(kSpeed, {5000}));
        const int axis = hardware == 0x7710 ? 0x03 : 0x02;
        EXPECT_EQ(sent[4], with35(bytes({0xD9, axis, 0x02}), {3000}));
        const ToolPosition p = tool().position(Machine);
        EXPECT_FLOAT_EQ(p.y(), 2.0f);
        EXPECT_FLOAT_EQ(p.value(hardware == 0x7710 ? ToolPosition::U : ToolPosition::Z), 3.0f);
    }
}

TEST(DspRuidaControl, ContinuousJogKeysWithMirroring)
{
    DeviceGuard profile;
    const struct
    {
        char axis;
        float direction;
        bool mirrorX, mirrorY;
        uint16_t hardware;
        int start, stop;
    } rows[] = {
        {'X', 1, true, false, 0x6500, 0x20, 0x30}, // the stop pairs with the mirrored start
        {'X', 1, false, false, 0x6500, 0x21, 0x31},
        {'X', -1, false, false, 0x6500, 0x20, 0x30},
        {'Y', 0, false, false, 0x6500, 0x22, 0x32}, // 0 counts as positive
        {'Y', 1, false, true, 0x6500, 0x23, 0x33},
        {'Z', -1, true, true, 0x6500, 0x25, 0x35},
        {'A', 1, false, false, 0x6500, 0x26, 0x36},
        {'Z', 1, false, false, 0x7710, 0x26, 0x36}, // Z on the fourth axis
    };
    for (const auto &r : rows) {
        profile.device.mirrorX = r.mirrorX;
        profile.device.mirrorY = r.mirrorY;
        RuidaRig rig(r.hardware);
        ASSERT_TRUE(rig.protocol.jog(r.axis, r.direction, 30)) << r.axis;
        ASSERT_TRUE(rig.protocol.jogCancel());
        const QList<QByteArray> sent = rig.commands();
        ASSERT_EQ(sent.size(), 3);
        EXPECT_EQ(sent[0], with35(kSpeed, {30000}));
        EXPECT_EQ(sent[1], bytes({0xD9, 0xD8, r.start})) << r.axis << r.direction;
        EXPECT_EQ(sent[2], bytes({0xD9, 0xD8, r.stop})) << r.axis << r.direction;
    }
    RuidaRig rig;
    EXPECT_FALSE(rig.protocol.jog('B', 1, 30));
    EXPECT_FALSE(rig.protocol.jogCancel()); // no jog running
    EXPECT_TRUE(rig.core.packets.isEmpty());
}

TEST(DspRuidaControl, HomeFocusAndUserOrigin)
{
    RuidaRig rig;
    EXPECT_FALSE(rig.protocol.home(0));
    EXPECT_FALSE(rig.protocol.focusZ(0));
    EXPECT_TRUE(rig.core.packets.isEmpty());

    ASSERT_TRUE(rig.protocol.home(40));
    QList<QByteArray> sent = rig.commands();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0], with35(kSpeed, {40000}));
    EXPECT_EQ(sent[1], bytes({0xC6, 0x01, 0, 0}));
    EXPECT_EQ(sent[2], bytes({0xC6, 0x21, 0, 0}));
    EXPECT_EQ(sent[3], bytes({0xD9, 0x10, 0x00}) + QByteArray(10, '\0'));

    rig.core.packets.clear();
    ASSERT_TRUE(rig.protocol.focusZ(1));
    EXPECT_EQ(rig.commands(), QList<QByteArray>{bytes({0xD8, 0x2E})});

    // The controller keeps its own origin: the position is refreshed, the
    // answer is false by design.
    rig.core.registers[0x0421] = 12000;
    rig.core.packets.clear();
    EXPECT_FALSE(rig.protocol.setUserOriginHere(Machine));
    EXPECT_FLOAT_EQ(tool().position(Machine).x(), 12.0f);
    EXPECT_FALSE(rig.protocol.clearUserOrigin());
    EXPECT_TRUE(rig.commands().isEmpty());
}

TEST(DspRuidaControl, PositionReadsByModel)
{
    RuidaRig rig;
    rig.core.registers[0x0421] = 1000;
    rig.core.registers[0x0431] = -2500;
    rig.core.registers[0x0441] = 7000;
    rig.core.registers[0x0451] = 9000;
    float x = 0, y = 0;
    std::optional<float> z, u;
    ASSERT_TRUE(rig.protocol.position(x, y, z, u));
    EXPECT_FLOAT_EQ(y, -2.5f);
    ASSERT_TRUE(z && u);
    EXPECT_FLOAT_EQ(*z, 7.0f);
    EXPECT_FLOAT_EQ(*u, 9.0f);
    EXPECT_FLOAT_EQ(tool().position(Machine).u(), 9.0f);

    RuidaRig kt(0x7710);
    kt.core.registers = rig.core.registers;
    kt.core.registers[0x057E] = int32_t(0x77100000);
    ASSERT_TRUE(kt.protocol.position(x, y, z, u));
    EXPECT_FLOAT_EQ(*z, 9.0f);
    EXPECT_FLOAT_EQ(*u, 0.0f);
}

TEST(DspRuidaControl, PauseAndResumeFollowTheStatusWordStopDoesNot)
{
    const struct
    {
        uint32_t status;
        bool paused, pause, resume, stop;
    } rows[] = {
        // Stop goes out whatever the word says.
        {0x0, false, false, false, true},
        {0x1, false, true, false, true},
        {0x3, true, false, true, true},
        {0x2, false, false, false, true},
    };
    for (const auto &r : rows) {
        RuidaRig rig;
        rig.core.registers[0x0400] = int32_t(r.status);
        EXPECT_EQ(rig.protocol.isPaused(), r.paused) << r.status;
        EXPECT_EQ(rig.protocol.pause(), r.pause) << r.status;
        EXPECT_EQ(rig.protocol.resume(), r.resume) << r.status;
        EXPECT_EQ(rig.protocol.stop(), r.stop) << r.status;
        QList<QByteArray> want;
        if (r.pause)
            want << bytes({0xD8, 0x02});
        if (r.resume)
            want << bytes({0xD8, 0x03});
        if (r.stop)
            want << bytes({0xD8, 0x01});
        EXPECT_EQ(rig.commands(), want) << r.status;
    }
}

TEST(DspRuidaControl, JogOverLoopbackUdp)
{
    FakeDspCore core(DspFamily::Ruida);
    core.registers[0x057E] = int32_t(0x65000000);
    FakeDspUdpPeer peer(core);
    ASSERT_NE(peer.port(), 0);
    Connection_UDP udp;
    udp.setPorts(0, peer.port());
    udp.setHost(QStringLiteral("127.0.0.1"));
    Protocol_Ruida protocol;
    protocol.setConnection(&udp);
    protocol.detectionNeeded = false;
    placeHead(0, 0, 0, 0);
    ASSERT_TRUE(protocol.JogXY(3, 4, 10, 0, Relative));
    float x = 0, y = 0;
    ASSERT_TRUE(protocol.positionXY(x, y));
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_FLOAT_EQ(y, 4.0f);
    EXPECT_EQ(core.checksumErrors, 0);
}

namespace {

// TopWisdom over a serial link: no header, no acknowledgement of commands.
struct TopwisdomRig
{
    TopwisdomRig() : core(DspFamily::Topwisdom), link(core, kSerial)
    {
        protocol.setConnection(&link);
        protocol.ackWaitMs = kShortWaitMs;
    }
    FakeDspCore core;
    FakeDspConnection link;
    Protocol_Topwisdom protocol;
};

QByteArray topwisdomMove(float speed, int32_t x, int32_t y)
{
    QByteArray out = with35(bytes({0xC5, 0x02}), {dsp::micrometres(speed)}, dsp::kMask35Topwisdom);
    for (int laser : {0x01, 0x02, 0x08, 0x03})
        out += bytes({0xC0, laser, 0, 0});
    return out + with35(bytes({0x85}), {x, y}, dsp::kMask35Topwisdom);
}

} // namespace

TEST(DspTopwisdomControl, RelativeJogReadsThePositionAndMovesAbsolutely)
{
    TopwisdomRig rig;
    rig.core.registers[0x0421] = 30000;
    rig.core.registers[0x0431] = 5000;
    placeHead(0, 0, 1, 1);
    ASSERT_TRUE(rig.protocol.JogXY(-10, 2, 50, 80, Relative));
    ASSERT_EQ(rig.core.packets.size(), 2);
    EXPECT_EQ(rig.core.packets[0], bytes({0xD4, 0, 0x04, 0x21, 0xD4, 0, 0x04, 0x31}));
    EXPECT_EQ(rig.core.packets[1], topwisdomMove(50, 20000, 7000));
    const ToolPosition p = tool().position(Machine);
    EXPECT_FLOAT_EQ(p.x(), 20.0f);
    EXPECT_FLOAT_EQ(p.y(), 7.0f);

    // The four-axis read.
    rig.core.registers[0x0441] = -1500;
    rig.core.packets.clear();
    float x = 0, y = 0;
    std::optional<float> z, u;
    ASSERT_TRUE(rig.protocol.position(x, y, z, u));
    EXPECT_EQ(rig.core.packets.first().size(), 16);
    EXPECT_FLOAT_EQ(x, 20.0f);
    ASSERT_TRUE(z && u);
    EXPECT_FLOAT_EQ(*z, -1.5f);
    EXPECT_FLOAT_EQ(tool().position(Machine).z(), -1.5f);
    // Without X the read fails; so does the relative jog, before moving.
    rig.core.missingRegisters = {0x0421};
    rig.core.packets.clear();
    EXPECT_FALSE(rig.protocol.JogXY(1, 1, 50, 0, Relative));
    EXPECT_EQ(rig.core.packets.size(), 1);

    TopwisdomRig home;
    ASSERT_TRUE(home.protocol.home(0));
    ASSERT_TRUE(home.protocol.clearUserOrigin());
    EXPECT_EQ(home.core.packets,
              (QList<QByteArray>{topwisdomMove(0, 0, 0), topwisdomMove(0, 0, 0), bytes({0xD1, 0x12})}));
}

TEST(DspTopwisdomControl, JogKeysPauseToggleAndStop)
{
    DeviceGuard profile;
    const struct
    {
        char axis;
        float direction;
        bool mirrorX;
        int start, stop;
    } rows[] = {
        {'X', 1, false, 0x41, 0x60}, {'X', 1, true, 0x40, 0x60}, {'X', 0, false, 0x41, 0x60},
        {'Y', -1, false, 0x43, 0x61}, {'Z', 1, false, 0x45, 0x62}, {'Z', -1, true, 0x44, 0x62},
        {'A', 1, false, 0x47, 0x63},  {'A', -1, false, 0x46, 0x63},
    };
    for (const auto &r : rows) {
        profile.device.mirrorX = r.mirrorX;
        TopwisdomRig rig;
        ASSERT_TRUE(rig.protocol.jog(r.axis, r.direction, 10));
        ASSERT_TRUE(rig.protocol.jogCancel());
        EXPECT_EQ(rig.core.packets, (QList<QByteArray>{bytes({0xD1, r.start, 0}), bytes({0xD1, r.stop})}))
            << r.axis << r.direction;
    }

    TopwisdomRig rig;
    EXPECT_FALSE(rig.protocol.jog('Q', 1, 10));
    EXPECT_FALSE(rig.protocol.jogCancel());
    // The one toggle byte: paused from the toggle sent; a second pause is
    // refused (it would resume) and so is a resume of what is not paused.
    ASSERT_TRUE(rig.protocol.pause());
    EXPECT_TRUE(rig.protocol.isPaused());
    EXPECT_FALSE(rig.protocol.pause());
    ASSERT_TRUE(rig.protocol.resume());
    EXPECT_FALSE(rig.protocol.isPaused());
    EXPECT_FALSE(rig.protocol.resume());
    ASSERT_TRUE(rig.protocol.pause());
    ASSERT_TRUE(rig.protocol.stop());
    EXPECT_FALSE(rig.protocol.isPaused());
    EXPECT_EQ(rig.core.packets, (QList<QByteArray>{bytes({0xCE}), bytes({0xCE}), bytes({0xCE}), bytes({0xD1, 0x01})}));
}

namespace {

// Trocen over UDP: replies carry their four-byte header.
struct TrocenRig
{
    TrocenRig() : core(DspFamily::Trocen), link(core, kUdp)
    {
        protocol.setConnection(&link);
        protocol.ackWaitMs = kShortWaitMs;
    }
    QList<QByteArray> commands() const
    {
        QList<QByteArray> out;
        for (const QByteArray &p : core.packets)
            if (p.isEmpty() || uint8_t(p[0]) != 0xD7)
                out << p;
        return out;
    }
    FakeDspCore core;
    FakeDspConnection link;
    Protocol_Trocen protocol;
};

} // namespace

TEST(DspTrocenControl, MovesJogsAndJobCommands)
{
    TrocenRig rig;
    rig.core.registers[0x0421] = 1000;
    rig.core.registers[0x0431] = 2000;
    placeHead(0, 0, 0, 0);
    ASSERT_TRUE(rig.protocol.JogXY(5, 5, 10, 0, Relative));
    EXPECT_EQ(rig.commands(), QList<QByteArray>{with35(bytes({0xD8, 0x72}), {6000, 7000})});
    EXPECT_FLOAT_EQ(tool().position(Machine).x(), 6.0f);
    EXPECT_FLOAT_EQ(tool().position(Machine).y(), 7.0f);

    // Direction 0 is negative here; only X, Y and Z jog.
    const struct
    {
        char axis;
        float direction;
        char key;
    } rows[] = {{'X', 0, 'F'}, {'X', 1, 'G'}, {'Y', -1, 'H'}, {'Y', 2, 'I'}, {'Z', 1, 'P'}, {'Z', -1, 'Q'}};
    for (const auto &r : rows) {
        rig.core.packets.clear();
        ASSERT_TRUE(rig.protocol.jog(r.axis, r.direction, 10));
        ASSERT_TRUE(rig.protocol.jogCancel());
        EXPECT_EQ(rig.commands(), (QList<QByteArray>{bytes({0xD8, r.key}), bytes({0xD8, 0x54})})) << r.axis;
    }
    EXPECT_FALSE(rig.protocol.jog('A', 1, 10));

    rig.core.packets.clear();
    EXPECT_FALSE(rig.protocol.home(0));
    ASSERT_TRUE(rig.protocol.home(10));
    ASSERT_TRUE(rig.protocol.clearUserOrigin());
    // Idle: the toggle goes out but nothing is paused, so nothing resumes.
    ASSERT_TRUE(rig.protocol.pause());
    EXPECT_FALSE(rig.protocol.isPaused());
    EXPECT_FALSE(rig.protocol.resume());
    ASSERT_TRUE(rig.protocol.stop());
    EXPECT_EQ(rig.commands(), (QList<QByteArray>{bytes({0xD8, 0x5E}), with35(bytes({0xD8, 0x72}), {0, 0}),
                                                 bytes({0xD8, 0x55}), bytes({0xD8, 0x44}), bytes({0xD8, 0x45})}));

    // A running job (the panel's too): paused from the toggle sent, and a
    // second pause is refused rather than toggled back; the job's end or a
    // stop ends the pause.
    rig.core.busy = true;
    rig.core.packets.clear();
    ASSERT_TRUE(rig.protocol.pause());
    EXPECT_TRUE(rig.protocol.isPaused());
    EXPECT_FALSE(rig.protocol.pause());
    ASSERT_TRUE(rig.protocol.resume());
    EXPECT_FALSE(rig.protocol.isPaused());
    ASSERT_TRUE(rig.protocol.pause());
    ASSERT_TRUE(rig.protocol.stop());
    EXPECT_FALSE(rig.protocol.isPaused());
    EXPECT_EQ(rig.commands(), (QList<QByteArray>{bytes({0xD8, 0x44}), bytes({0xD8, 0x44}), bytes({0xD8, 0x44}),
                                                 bytes({0xD8, 0x45})}));

    // No status word: no move, no jog, no pause.
    TrocenRig mute;
    mute.core.missingRegisters = {0x0651};
    EXPECT_FALSE(mute.protocol.JogXY(1, 1, 10, 0, Machine));
    EXPECT_FALSE(mute.protocol.jog('X', 1, 10));
    EXPECT_FALSE(mute.protocol.pause());
    EXPECT_TRUE(mute.commands().isEmpty());
}

TEST(DspToolMove, RelativeAddsToKnownAxesAbsoluteMergesThroughTheWorkOffset)
{
    placeHead(1, 2, 0, 0);
    tool().setWorkOffset(ToolPosition(10, 0, 0, 0), nullptr);
    applyToolMove(ToolPosition(1, 1), Relative);
    ToolPosition m = tool().position(Machine);
    EXPECT_FLOAT_EQ(m.x(), 2.0f);
    EXPECT_FLOAT_EQ(m.y(), 3.0f);

    // A work-coordinate X of 5 is machine X 15; Y keeps its value.
    applyToolMoveX(5, Work);
    m = tool().position(Machine);
    EXPECT_FLOAT_EQ(m.x(), 15.0f);
    EXPECT_FLOAT_EQ(m.y(), 3.0f);
    applyToolMoveZ(4, Machine);
    EXPECT_FLOAT_EQ(tool().position(Machine).z(), 4.0f);
    tool().setWorkOffset(ToolPosition(0, 0, 0, 0), nullptr);
}
