// DSP start-up against the fake controller: the Ruida scramble-value search
// and model detection, the TopWisdom and Trocen key checks over USB and
// UDP, the Trocen position and firmware reads, and the start-up messages.

#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/connection/connection_tcprelay.h"
#include "CoreGui/laser/connection/connection_udp.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "app/core/appstate.h"
#include "app/core/toolmodel.h"
#include "fakes/dsp/fakedsp.h"
#include "fakes/dsp/fakedspusb.h"
#include "fakes/tcppeer.h"
#include "model/document/laserdevice.h"
#include "tests/CoreGui/laser/connection/connectionlogcapture.h"
#include "tests/CoreGui/laser/dsp/dspcontrolrig.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using dsptest::bytes;
using dsptest::kSerial;
using dsptest::kShortWaitMs;
using dsptest::kUdp;

struct Messages : ProtocolMsgCallback
{
    void postMessage(const QString &text, int kind) override
    {
        texts << text;
        kinds << kind;
    }
    QStringList texts;
    QList<int> kinds;
};

// Puts the family tables back after a test changed them.
struct TableGuard
{
    ~TableGuard()
    {
        ruidaScrambleTable() = RuidaScrambleTable();
        topwisdomScrambleTable() = TopwisdomScrambleTable();
        trocenScrambleTable() = TrocenScrambleTable();
        editableRuidaModelTable()[QStringLiteral("RDLC220")].scramble.reset();
    }
};

// The Ruida packets asking for one register, as the fake unscrambled them.
int requestsOf(const FakeDspCore &core, uint16_t address)
{
    const QByteArray want = bytes({0xDA, 0x00, address >> 8, address & 0xFF});
    int n = 0;
    for (const QByteArray &p : core.packets)
        n += p == want;
    return n;
}

struct RuidaRig
{
    explicit RuidaRig(int type = kUdp) : core(DspFamily::Ruida), link(core, type)
    {
        core.registers[0x057E] = int32_t(0x65000000);
        protocol.setConnection(&link);
        protocol.msgCallback = &messages;
        protocol.ackWaitMs = kShortWaitMs;
    }
    FakeDspCore core;
    FakeDspConnection link;
    Protocol_Ruida protocol;
    Messages messages;
};

} // namespace

TEST(DspRuidaStartup, ValueComesFromTheControllersOwnAckOverLoopbackUdp)
{
    TableGuard guard;
    const uint8_t theirs = 0x3B;
    ruidaScrambleTable().moreCandidates[4] = theirs; // candidate 5
    FakeDspCore core(DspFamily::Ruida);
    core.scrambleValue = theirs;
    core.registers[0x057E] = int32_t(0x65000000);
    core.registers[0x0026] = 600000;
    core.registers[0x0036] = 400000;
    FakeDspUdpPeer peer(core);
    ASSERT_NE(peer.port(), 0);
    Connection_UDP udp;
    udp.setPorts(0, peer.port()); // an ephemeral local port
    udp.setHost(QStringLiteral("127.0.0.1"));
    Protocol_Ruida protocol;
    protocol.setConnection(&udp);
    Messages messages;
    protocol.msgCallback = &messages;

    LogCapture log;
    ASSERT_TRUE(protocol.init());
    EXPECT_EQ(messages.texts, QStringList{"Found RDC644XG"});
    EXPECT_EQ(messages.kinds, QList<int>{0});
    EXPECT_EQ(protocol.scrambleValue, theirs);
    EXPECT_EQ(protocol.ackByte, ruidaAckByte(theirs));
    EXPECT_EQ(protocol.candidateIndex, 5);
    EXPECT_FALSE(protocol.detectionNeeded);
    EXPECT_TRUE(protocol.isReady());
    EXPECT_EQ(protocol.model, RDC644XG);
    EXPECT_EQ(protocol.modelTag, QStringLiteral("644XG"));
    EXPECT_FLOAT_EQ(protocol.bedWidth, 600.0f);
    EXPECT_FLOAT_EQ(protocol.bedHeight, 400.0f);
    EXPECT_EQ(core.checksumErrors, 0);

    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains("Sending initial test query"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Found magic: %1 (0x%2)").arg(theirs).arg(theirs, 0, 16)));
    EXPECT_TRUE(lines.contains("Checking key 5"));
    EXPECT_TRUE(lines.contains("Hardware: 0x65000000"));
    EXPECT_TRUE(lines.contains("StartCommand success"));
    EXPECT_TRUE(lines.contains("Tube enable mask: 0"));

    // Known now: the next detection only confirms the value.
    const qsizetype before = core.packets.size();
    ASSERT_TRUE(protocol.detectController());
    EXPECT_EQ(core.packets.size() - before, 3); // 057E, then 057E and 0004
}

TEST(DspRuidaStartup, SilentControllerGivesUpAndRestoresTheDefault)
{
    TableGuard guard;
    // Three empty attempts after the test query, or the network time-out
    // when that comes first.
    const struct
    {
        int networkTimeoutMs;
        int packets;
    } rows[] = {{5000, 4}, {kShortWaitMs + kShortWaitMs / 2, 2}};
    for (const auto &r : rows) {
        RuidaRig rig;
        rig.core.silent = true;
        rig.protocol.networkTimeoutMs = r.networkTimeoutMs;
        rig.protocol.setScrambleValue(0x11);
        LogCapture log;
        EXPECT_FALSE(rig.protocol.init());
        EXPECT_EQ(rig.core.packets.size(), r.packets) << r.networkTimeoutMs;
        EXPECT_EQ(rig.protocol.scrambleValue, 0x88);
        EXPECT_EQ(rig.protocol.ackByte, 0xC6);
        EXPECT_FALSE(rig.protocol.isReady());
        EXPECT_EQ(rig.messages.texts, QStringList{"No device found"});
        EXPECT_TRUE(log.lines().contains("StartCommand failed"));
    }
}

TEST(DspRuidaStartup, KnownValueIsOnlyConfirmedAndKeptWhenTheControllerFallsSilent)
{
    RuidaRig rig;
    ASSERT_TRUE(rig.protocol.init());
    rig.core.packets.clear();
    rig.core.silent = true;
    EXPECT_FALSE(rig.protocol.detectController());
    // Two tries with the same value, no test query; nothing is undone.
    EXPECT_EQ(rig.core.packets.size(), 2);
    EXPECT_EQ(rig.protocol.scrambleValue, 0x88);
    EXPECT_TRUE(rig.protocol.isReady());
    EXPECT_FALSE(rig.protocol.detectionNeeded);
}

TEST(DspRuidaStartup, SerialSearchWalksTheCandidatesWithoutATestQuery)
{
    TableGuard guard;
    ruidaScrambleTable().moreCandidates = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    RuidaRig rig(kSerial);
    rig.core.scrambleValue = 3; // candidate 3
    rig.protocol.candidateIndex = 1;
    ASSERT_TRUE(rig.protocol.detectController());
    EXPECT_EQ(rig.protocol.candidateIndex, 3);
    EXPECT_EQ(rig.protocol.scrambleValue, 3);
    // Two wrong keys, then 057E, 057E and 0004 with the right one.
    EXPECT_EQ(rig.core.packets.size(), 5);

    // A controller that answers no candidate: all twelve are tried once.
    RuidaRig lost(kSerial);
    lost.core.scrambleValue = 0x77;
    EXPECT_FALSE(lost.protocol.detectController());
    EXPECT_EQ(lost.core.packets.size(), 12);
    EXPECT_EQ(lost.protocol.scrambleValue, 0x88);
    EXPECT_EQ(lost.protocol.candidateIndex, 0); // wrapped round
}

TEST(DspRuidaStartup, HardwareCodesSelectModelMessageAndTag)
{
    const struct
    {
        uint32_t hardware;
        int model;
        const char *message; // empty: none is posted
        const char *tag;
        bool detectionNeeded;
        int checkReads; // requests of 0x0004 during detection and start-up
    } rows[] = {
        {0x6500, RDC644XG, "Found RDC644XG", "644XG", false, 2},
        {0x2200, RDLC220, "Found RDLC220", "RDLC220", false, 2},
        {0x3200, RDLC320, "Found RDLC320", "RDLC320-A", false, 2},
        {0xF239, RDLC320, "Found RDLC320", "RDLC320-A", false, 2},
        {0x0DC6, RDLC420, "", "unrecognized", false, 2},
        {0x6300, RDC6332G, "Found RDC6332G", "6332G", false, 2},
        {0x6302, RDC6332G, "Found RDC6332G", "6332G", false, 2},
        {0x630A, RDC6332M, "Found RDC6332M", "6332M", false, 2},
        {0x6517, RDC644XG_LY, "Found Kelvadra RDC644XG-LY", "644XG", false, 2},
        {0x6528, RDC644XG_LY_1Gb, "Found Kelvadra RDC644XG-LY-1Gb", "644XG1G", false, 2},
        {0x6510, RDC644XS, "Found RDC644XS", "644XS", false, 3},
        {0x6511, RDC644XS, "Found RDC644XS", "644XS", false, 3},
        {0x6530, RDV644XG, "Found RDV644XG", "644XG-V", false, 2},
        {0x6533, RDV644XG, "Found RDV644XG", "644XG-V", false, 2},
        {0x6514, R5_DSP, "Found R5-DSP (RDC644XG)", "R5-DSP", false, 2},
        {0x6710, RDC658XG, "Found RDC658XG", "658XG", false, 2},
        {0x7210, RDC6445G, "Found RDC6445G", "6445G", false, 2},
        {0x7240, RDC6640_Y_Cloud, "Found RDC6640_Y-Cloud", "6640_Y-Cloud", false, 2},
        {0x7910, RDC6445S, "Found RDC6445S", "6445S", false, 2},
        {0x7E10, RDC6445H, "Found RDC6445H", "6445H", false, 2},
        {0x7710, KT332N, "Found KT332N", "KT332N", false, 2},
        {0x7205, RDC6445G_AEON, "Found RDC6445G-AEON", "6445G-AEON", false, 2},
        {0x9010, RDC8445S, "Found RDC8445S", "8445S", false, 2},
        // Not in the table: the common model, and the search stays armed.
        {0x1234, RDC644XG, "Found RDC644XG", "644XG", true, 2},
    };
    for (const auto &r : rows) {
        RuidaRig rig;
        rig.core.registers[0x057E] = int32_t(r.hardware << 16 | 0x0102);
        ASSERT_TRUE(rig.protocol.init()) << std::hex << r.hardware;
        EXPECT_EQ(rig.protocol.model, r.model) << std::hex << r.hardware;
        EXPECT_EQ(rig.protocol.controllerModelNumber(), r.model);
        EXPECT_EQ(rig.messages.texts, *r.message ? QStringList{r.message} : QStringList{}) << std::hex << r.hardware;
        EXPECT_EQ(rig.protocol.modelTag, QString::fromLatin1(r.tag));
        EXPECT_EQ(rig.protocol.detectionNeeded, r.detectionNeeded);
        EXPECT_TRUE(rig.protocol.combinedXYMove);
        EXPECT_EQ(requestsOf(rig.core, 0x0004), r.checkReads) << std::hex << r.hardware;
        for (uint16_t address : {0x0026, 0x0036, 0x0021, 0x0031, 0x0010, 0x001E})
            EXPECT_EQ(requestsOf(rig.core, address), 1) << std::hex << address;
    }
}

TEST(DspRuidaStartup, Rdc5121ReadsItsFirmwareTextAlwaysAndDropsCombinedMoves)
{
    RuidaRig rig;
    rig.core.registers[0x057E] = int32_t(0x70000000);
    rig.core.textRegisters[0x057F] = "V8.01";
    LogCapture log;
    debugLogFlag = false; // this line is written even so
    ASSERT_TRUE(rig.protocol.init());
    EXPECT_EQ(rig.protocol.model, RDC5121);
    EXPECT_FALSE(rig.protocol.combinedXYMove);
    EXPECT_EQ(rig.messages.texts, QStringList{"Found RDC5121"});
    EXPECT_TRUE(log.lines().contains("5121 FW Ver: V8.01"));
    EXPECT_FALSE(log.lines().contains("StartCommand success"));
}

TEST(DspRuidaStartup, TubeMaskFollowsLaser2EnabledAndTheLaserCount)
{
    const struct
    {
        uint32_t hardware;
        bool laser2;
        int32_t tubes;
        int mask;
        const char *tubeLine;
    } rows[] = {
        {0x6300, true, 0x6000 | 0x8000, 3, "Tube enable mask: 3"}, // RDC6332G, two lasers
        {0x6300, true, 0x6000, 3, "Tube enable mask: 1"},           // second tube not fitted
        {0x6300, false, 0xE000, 1, "Tube enable mask: 3"},
        {0x7710, true, 0xE000, 1, "Tube enable mask: 3"}, // KT332N has one laser
    };
    for (const auto &r : rows) {
        RuidaRig rig;
        LaserDevice device;
        device.settings.insert(QStringLiteral("Laser2Enabled"), r.laser2);
        rig.protocol.setDevice(&device);
        rig.core.registers[0x057E] = int32_t(r.hardware << 16);
        rig.core.registers[0x0010] = r.tubes;
        LogCapture log;
        ASSERT_TRUE(rig.protocol.init());
        EXPECT_EQ(rig.protocol.laserMask, r.mask) << std::hex << r.hardware << " " << r.tubes;
        EXPECT_TRUE(log.lines().contains(r.tubeLine)) << log.lines().join('|').toStdString();
        EXPECT_EQ(log.lines().contains("forcing to 3"), r.mask == 3);
    }
}

TEST(DspRuidaStartup, VoccellNeedsItsOwnConfiguredValue)
{
    TableGuard guard;
    {
        RuidaRig rig; // no value configured: the plain name
        rig.core.registers[0x057E] = int32_t(0x22000000);
        ASSERT_TRUE(rig.protocol.init());
        EXPECT_EQ(rig.messages.texts, QStringList{"Found RDLC220"});
    }
    editableRuidaModelTable()[QStringLiteral("RDLC220")].scramble = 0x21;
    ruidaScrambleTable().moreCandidates[0] = 0x21;
    RuidaRig rig;
    rig.core.scrambleValue = 0x21;
    rig.core.registers[0x057E] = int32_t(0x22000000);
    ASSERT_TRUE(rig.protocol.init());
    EXPECT_EQ(rig.messages.texts, QStringList{"Found Voccell DLS (RDLC220)"});
}

TEST(DspRuidaStartup, FailedReadsAfterDetectionEndSilently)
{
    RuidaRig rig;
    rig.core.replyShort = true; // every register reply loses a byte
    EXPECT_FALSE(rig.protocol.init());
    // A short reply is no answer: no candidate is taken.
    EXPECT_EQ(rig.messages.texts, QStringList{"No device found"});

    // Detection answers, the bed width register does not.
    RuidaRig late;
    late.core.dropAckOfPacket = 4; // the test query, 057E, 057E, 0004, then 0026
    EXPECT_FALSE(late.protocol.init());
    EXPECT_EQ(late.messages.texts, QStringList{"Found RDC644XG"});
    EXPECT_TRUE(late.protocol.isReady());
}

TEST(DspRuidaStartup, BridgeMessages)
{
    {
        RefusingPort refused;
        Connection_TCP_Relay relay;
        relay.setPorts(refused.port(), refused.port());
        relay.setHost(QStringLiteral("127.0.0.1"));
        Protocol_Ruida protocol;
        protocol.setConnection(&relay);
        Messages messages;
        protocol.msgCallback = &messages;
        EXPECT_FALSE(protocol.init());
        EXPECT_EQ(messages.texts, QStringList{"Vantor Bridge not found"});
    }
    {
        // The bridge answers, the controller behind it does not.
        TcpPeer bridge(false);
        Connection_TCP_Relay relay;
        relay.setPorts(bridge.port(), bridge.port());
        relay.setHost(QStringLiteral("127.0.0.1"));
        Protocol_Ruida protocol;
        protocol.setConnection(&relay);
        protocol.ackWaitMs = kShortWaitMs;
        Messages messages;
        protocol.msgCallback = &messages;
        EXPECT_FALSE(protocol.init());
        EXPECT_EQ(messages.texts, QStringList{"No device connected to Vantor Bridge"});
    }
}

namespace {

struct UsbRig
{
    UsbRig(DspFamily family, uint16_t vendor, uint16_t product) : core(family), bus(core, vendor, product) {}
    FakeDspCore core;
    FakeDspUsbBus bus; // installed before the connection is made
    Connection_LibUSB link;
    Messages messages;
};

} // namespace

TEST(DspTopwisdomStartup, FindsTheControllerOverUsbAndReadsTheBed)
{
    TableGuard guard;
    topwisdomScrambleTable().defaultValue = 0x4C;
    UsbRig rig(DspFamily::Topwisdom, 0x1FC9, 0x201E);
    rig.core.registers[0x0026] = 900000;
    rig.core.registers[0x0036] = 600000;
    Protocol_Topwisdom protocol;
    protocol.setConnection(&rig.link);
    protocol.msgCallback = &rig.messages;
    LogCapture log;
    ASSERT_TRUE(protocol.init());
    EXPECT_EQ(rig.messages.texts, QStringList{"Found TopWisdom device"});
    EXPECT_TRUE(protocol.isReady());
    EXPECT_FALSE(protocol.detectionNeeded);
    EXPECT_FLOAT_EQ(protocol.bedWidth, 900.0f);
    EXPECT_FLOAT_EQ(protocol.bedHeight, 600.0f);
    EXPECT_EQ(rig.core.packets.value(0), bytes({0xD4, 0, 0, 0x26, 0xD4, 0, 0, 0x36}));
    ASSERT_FALSE(rig.bus.writes.empty());
    EXPECT_EQ(rig.bus.writes.front().endpoint, 0x02);
    EXPECT_TRUE(log.lines().contains("Checking key 0"));
    EXPECT_TRUE(log.lines().contains("Init success"));
}

TEST(DspTopwisdomStartup, SilentOrWrongValueGivesNoDeviceFound)
{
    TableGuard guard;
    for (bool silent : {true, false}) {
        UsbRig rig(DspFamily::Topwisdom, 0x1FC9, 0x201E);
        rig.core.silent = silent;
        rig.core.scrambleValue = 0x66; // not the candidate
        Protocol_Topwisdom protocol;
        protocol.setConnection(&rig.link);
        protocol.msgCallback = &rig.messages;
        protocol.ackWaitMs = kShortWaitMs;
        EXPECT_FALSE(protocol.init());
        EXPECT_EQ(rig.messages.texts, QStringList{"No device found"});
        EXPECT_EQ(rig.core.packets.size(), 2); // two attempts
        EXPECT_FALSE(protocol.isReady());
    }
}

namespace {

// A Trocen fake's position and firmware registers.
void trocenRegisters(FakeDspCore &core)
{
    core.registers[0x0421] = 12500;
    core.registers[0x0431] = -2000;
    core.registers[0x0441] = 3000;
    core.registers[0x0451] = 0;
    core.registers[0x076D] = 0xAAAA;
}

// A Trocen device on the fake USB bus, its replies waited for briefly.
struct TrocenUsbRig : UsbRig
{
    TrocenUsbRig() : UsbRig(DspFamily::Trocen, 0x1FC9, 0x0085)
    {
        protocol.setConnection(&link);
        protocol.msgCallback = &messages;
        protocol.usbReplyWaitMs = kShortWaitMs;
    }
    Protocol_Trocen protocol;
};

} // namespace

TEST(DspTrocenStartup, SecondCandidateIsTheLightObjectBoardOverUsb)
{
    TableGuard guard;
    trocenScrambleTable().defaultValue = 0x5A;
    trocenScrambleTable().lightObjectValue = 0x2D;
    UsbRig rig(DspFamily::Trocen, 0x1FC9, 0x0083);
    rig.core.scrambleValue = 0x2D;
    trocenRegisters(rig.core);
    Protocol_Trocen protocol;
    protocol.setConnection(&rig.link);
    protocol.msgCallback = &rig.messages;
    protocol.usbReplyWaitMs = kShortWaitMs;
    LogCapture log;
    ASSERT_TRUE(protocol.init());
    EXPECT_EQ(rig.messages.texts, QStringList{"Found LightObject X7-DSP Device"});
    EXPECT_EQ(protocol.candidateIndex, 1);
    EXPECT_EQ(protocol.scrambleValue, 0x2D);
    EXPECT_TRUE(protocol.isReady());
    EXPECT_TRUE(protocol.supportsStartFromModes()); // 0xAAAA: the newer firmware
    EXPECT_TRUE(log.lines().contains("Init (GetPositions) success"));
    EXPECT_TRUE(log.lines().contains("New FW version: true"));

    // The full position read, and what the head state now holds.
    const QByteArray full = bytes({0xD7, 0, 0x04, 0x21, 0xD7, 0, 0x04, 0x31, 0xD7, 0, 0x04, 0x41, 0xD7, 0, 0x04, 0x51});
    EXPECT_TRUE(rig.core.packets.contains(full));
    EXPECT_EQ(rig.core.packets.last(), bytes({0xD7, 0, 0x07, 0x6D})); // the firmware query comes last
    const ToolPosition head = appState().toolModel.state().position(Machine);
    EXPECT_FLOAT_EQ(head.x(), 12.5f);
    EXPECT_FLOAT_EQ(head.y(), -2.0f);
    EXPECT_FLOAT_EQ(head.z(), 3.0f);
    float x = 0.0f, y = 0.0f;
    std::optional<float> z, u;
    ASSERT_TRUE(protocol.position(x, y, z, u));
    EXPECT_EQ(z, 3.0f);
    EXPECT_EQ(u, 0.0f);
    ASSERT_TRUE(protocol.positionXY(x, y));
    EXPECT_EQ(rig.core.packets.last(), full.left(8));
}

TEST(DspTrocenStartup, DefaultValueOverLoopbackUdp)
{
    TableGuard guard;
    trocenScrambleTable().defaultValue = 0x5A;
    trocenScrambleTable().lightObjectValue = 0x2D;
    FakeDspCore core(DspFamily::Trocen);
    trocenRegisters(core);
    core.registers[0x076D] = 1; // the older firmware
    core.registers[0x0026] = 700000;
    core.registers[0x0036] = 500000;
    FakeDspUdpPeer peer(core);
    ASSERT_NE(peer.port(), 0);
    Connection_UDP udp;
    udp.setPorts(0, peer.port());
    udp.setHost(QStringLiteral("127.0.0.1"));
    Protocol_Trocen protocol;
    protocol.setConnection(&udp);
    EXPECT_EQ(protocol.replyHeaderLength, 4);
    Messages messages;
    protocol.msgCallback = &messages;
    ASSERT_TRUE(protocol.init());
    EXPECT_EQ(messages.texts, QStringList{"Found Trocen/AWC device"});
    EXPECT_EQ(protocol.candidateIndex, 0);
    EXPECT_FALSE(protocol.supportsStartFromModes());

    ASSERT_TRUE(protocol.readBedSize());
    EXPECT_FLOAT_EQ(protocol.bedWidth, 700.0f);
    EXPECT_FLOAT_EQ(protocol.bedHeight, 500.0f);
    EXPECT_EQ(core.packets.last(), bytes({0xD7, 0, 0, 0x26, 0xD7, 0, 0, 0x36}));
}

TEST(DspTrocenStartup, FailuresRestoreTheDefaultOrEndSilently)
{
    TableGuard guard;
    trocenScrambleTable().defaultValue = 0x5A;
    trocenScrambleTable().lightObjectValue = 0x2D;
    {
        // Neither candidate answers: back to the default, no message.
        TrocenUsbRig rig;
        rig.core.silent = true;
        rig.protocol.setScrambleValue(0x2D);
        EXPECT_FALSE(rig.protocol.init());
        EXPECT_EQ(rig.protocol.scrambleValue, 0x5A);
        EXPECT_EQ(rig.core.packets.size(), 2);
        EXPECT_TRUE(rig.messages.texts.isEmpty());
        EXPECT_FALSE(rig.protocol.isReady());
    }
    {
        // XY answers, the full read does not: false without a message.
        TrocenUsbRig rig;
        trocenRegisters(rig.core);
        rig.core.dropAckOfPacket = 1;
        EXPECT_FALSE(rig.protocol.init());
        EXPECT_TRUE(rig.messages.texts.isEmpty());
        EXPECT_FALSE(rig.protocol.detectionNeeded);
    }
    {
        // The firmware query fails: the older firmware is assumed, the
        // controller is still found, and the line is written regardless.
        TrocenUsbRig rig;
        trocenRegisters(rig.core);
        rig.core.dropAckOfPacket = 2;
        LogCapture log;
        debugLogFlag = false;
        ASSERT_TRUE(rig.protocol.init());
        EXPECT_FALSE(rig.protocol.supportsStartFromModes());
        EXPECT_TRUE(log.lines().contains("New FW version query failed"));
        EXPECT_EQ(rig.messages.texts, QStringList{"Found Trocen/AWC device"});
    }
    {
        // With the value known, two reads with it, then the full read
        // decides: the value is kept.
        TrocenUsbRig rig;
        rig.core.silent = true;
        rig.protocol.detectionNeeded = false;
        rig.protocol.candidateIndex = 1;
        EXPECT_FALSE(rig.protocol.init());
        EXPECT_EQ(rig.core.packets.size(), 3);
        EXPECT_EQ(rig.protocol.scrambleValue, 0x2D);
        EXPECT_EQ(rig.protocol.candidateIndex, 1);
    }
    Protocol_Trocen bare;
    EXPECT_FALSE(bare.init());
    float x = 0.0f, y = 0.0f;
    EXPECT_FALSE(bare.positionXY(x, y));
    bool flag = true;
    EXPECT_FALSE(bare.readNewFirmwareFlag(flag));
}
