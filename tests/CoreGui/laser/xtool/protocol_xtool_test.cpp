// The xTool protocol: its starting values and command texts, and end to end
// against the fake firmware playing an xTool on a pseudo-terminal: the M100
// handshake names the machine, the frame and the four direct moves reach it
// line for line, and homing picks its command by the machine's name.

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/xtool/protocol_xtool.h"
#include "fakes/fakegrbl.h"
#include "model/document/laserdevice.h"
#include "support/gcodestreamready.h"
#include "support/protocolmessages.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(XToolProtocol, StartingValuesAndAnswers)
{
    Protocol_XTool p;
    EXPECT_EQ(p.baudRateSetting, 230400);
    EXPECT_FALSE(p.enableDtr);
    EXPECT_EQ(p.targetBufferSize, 128);
    EXPECT_FLOAT_EQ(p.sMax, 1000.0f);
    EXPECT_DOUBLE_EQ(p.posZ, 100.0);
    EXPECT_FLOAT_EQ(p.lastFeed, 1.0f);
    EXPECT_FLOAT_EQ(p.lastPower, -1.0f);
    EXPECT_EQ(p.coordDecimals, 3);
    EXPECT_EQ(p.sDecimals, 1);
    EXPECT_EQ(p.motionState, -1);
    EXPECT_EQ(p.name(), "xTool");
    EXPECT_TRUE(p.usesXToolDialect());
    EXPECT_TRUE(p.hasZAxis());
    EXPECT_TRUE(p.supportsFire());
    EXPECT_FALSE(p.supportsCutThrough());
    EXPECT_FALSE(p.supportsContinuousFrame());
    EXPECT_FALSE(p.supportsUAxisControls());
    EXPECT_FALSE(p.supportsSValueScale());
    EXPECT_FALSE(p.supportsZJog());
    EXPECT_FALSE(p.supportsMaterialHeight());
    // "S_Scale" is never read.
    LaserDevice device;
    device.settings[QStringLiteral("S_Scale")] = 255.0;
    p.setDevice(&device);
    p.loadDeviceSettings();
    EXPECT_FLOAT_EQ(p.sMax, 1000.0f);
    // No connection, no thread.
    EXPECT_FALSE(p.init());
}

TEST(XToolProtocol, CommandTexts)
{
    Protocol_XTool p;
    LaserDevice device;
    p.setDevice(&device);

    struct Name
    {
        const char *firmware;
        const char *home;
    };
    const Name names[] = {{"xTool D1Pro", "M28\n"},      {"xTool F1 S1", "M111 S3\n"},
                          {"xTool S1 Pro", "M28\n"},     {"xTool F1 s1", "M28\n"},
                          {"", "M28\n"}};
    for (const Name &n : names) {
        p.controllerName = QString::fromLatin1(n.firmware);
        EXPECT_EQ(p.homeCommand(), QByteArray(n.home)) << n.firmware;
    }
    EXPECT_EQ(p.abortCommand(), "M108\n");
    EXPECT_EQ(p.toolCommand(true, true), "M4\n");
    EXPECT_EQ(p.toolCommand(true, false), "M3\n");
    EXPECT_EQ(p.toolCommand(false, true), "M5\nM9 S0 N0\n");
    p.constantPowerLayer = true;
    EXPECT_EQ(p.toolCommand(true, true), "M3\n");
    p.constantPowerLayer = false;
    EXPECT_EQ(p.laserModeCommand(), "M4");
    EXPECT_EQ(p.airCommand(true), "M15 S4\n");
    EXPECT_EQ(p.airCommand(false), "M15 S0\n");
    device.settings[QStringLiteral("AirAssistM7")] = true;
    EXPECT_EQ(p.airCommand(true), "\n");
    EXPECT_EQ(p.airCommand(false), "M15 S0\n");
    EXPECT_EQ(p.focusCommand(), "G91\nG21\nG0 X-21.5 Y12.5\nG90\nM368\n");
    EXPECT_EQ(p.positionQueryCommand(), "?\n");
    EXPECT_TRUE(p.statusQueryCommand().isEmpty());
    EXPECT_EQ(p.fireOnCommand(12.34f), "M3\nG1 F100 S123.4\n");
    EXPECT_EQ(p.fireOffCommand(), "S0\nG0\nM5\nM9 S0 N0\n");
}

TEST(XToolProtocol, LineWriters)
{
    Protocol_XTool p;
    QByteArray out;
    p.motionState = -1;
    p.speed = 10.0f;
    p.power = 50.0f;
    p.lastPower = -1.0f;
    p.lastFeed = -1.0f;
    // Two cuts write the laser word once; the rapid after them turns it off.
    p.writeMove(true, Point2(1, 2), out, false);
    p.writeMove(true, Point2(3, 2), out, false);
    p.writeMove(false, Point2(5, 5), out, false);
    // Unchanged S and F stay out; a forced move writes both.
    p.writeMove(true, Point2(6, 5), out, false);
    p.writeMove(true, Point2(7, 5), out, true);
    EXPECT_EQ(out.toStdString(), "M4\nG1 X1Y2S500F600\nG1 X3Y2\nM5 S0\nG0 X5Y5\nM4\n"
                                 "G1 X6Y5S500\nM4\nG1 X7Y5S500F600\n");
    // Within the comparison distance nothing is written.
    out.clear();
    p.writeMove(true, Point2(7.002f, 5.0f), out, false);
    EXPECT_TRUE(out.isEmpty());

    // A rotary on the Z axis never moves Z; relative Z steps and returns.
    p.rotaryLetter = 'Z';
    p.writeZ(4.0, out);
    EXPECT_TRUE(out.isEmpty());
    p.rotaryLetter = 'Y';
    p.relativeZOnly = true;
    p.relativeMode = false;
    p.posZ = 1.0;
    p.writeZ(3.5, out);
    EXPECT_EQ(out, "G91\nG0 Z2.5\nG90\n");
    EXPECT_DOUBLE_EQ(p.posZ, 3.5);
}

// The fake firmware playing an xTool, and a connected protocol.
struct XToolRig
{
    explicit XToolRig(const QByteArray &firmware = "xTool D1Pro")
        : fake(std::make_unique<FakeGrblPty>())
    {
        fake->grbl.setXToolName(firmware);
        fake->injectAsOnlyPort();
        device.homeOnStartup = false;
        device.positionTimerEnable = false;
        device.width = 400.0f;
        device.height = 300.0f;
        connection.enableDtr = true;
        protocol.setDevice(&device);
    }
    ~XToolRig()
    {
        protocol.stopThread();
        connection.close();
        setSerialPortLister({});
    }
    bool start()
    {
        protocol.setConnection(&connection);
        if (!protocol.init())
            return false;
        return pollUntil(
            [this] {
                QMutexLocker lock(&protocol.nameLock);
                return gcodetest::streamIdle(protocol) && !protocol.controllerName.isEmpty();
            },
            kHangMs);
    }
    bool idle()
    {
        return pollUntil([this] { return protocol.connectedReady.load() && !protocol.isBusy(); },
                         kHangMs);
    }
    // The lines the firmware took from the first line of the last text on,
    // as one text; the empty line after each position query's "?" is left out.
    QList<QByteArray> linesFrom(qsizetype start) const
    {
        QList<QByteArray> out = fake->grbl.lines().mid(start);
        out.removeAll(QByteArray());
        return out;
    }
    std::string textFrom(qsizetype start) const { return linesFrom(start).join('\n').toStdString(); }
    // Other lines (a late identification query) may come first.
    bool receivedLine(qsizetype start, const QByteArray &line)
    {
        return pollUntil([&] { return linesFrom(start).contains(line); }, kHangMs);
    }
    bool received(qsizetype start, const QList<QByteArray> &want)
    {
        return pollUntil([&] { return linesFrom(start).size() >= want.size(); }, kHangMs);
    }

    struct Owner : Protocol_XTool
    {
        void stopThread() { stopStreamThread(); }
    };
    std::unique_ptr<FakeGrblPty> fake;
    LaserDevice device;
    Connection_Serial_Async connection;
    Owner protocol;
};

QList<QByteArray> lines(const char *text)
{
    QList<QByteArray> out = QByteArray(text).split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

TEST(XToolMachine, HandshakeFrameAndDirectMovesReachTheFirmware)
{
    XToolRig rig;
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.connection.baudRate, 230400);
    EXPECT_FALSE(rig.connection.enableDtr);
    EXPECT_TRUE(rig.fake->grbl.lines().contains("M100"));
    {
        QMutexLocker lock(&rig.protocol.nameLock);
        EXPECT_EQ(rig.protocol.controllerName, "xTool D1Pro");
    }
    ASSERT_TRUE(rig.idle());

    // A frame in absolute coordinates from a head at 0, 0: a rapid to the
    // first corner, the outline, no return.
    rig.fake->grbl.setStatusFields("MPos:0.000,0.000,0.000|FS:0,0");
    FrameOptions absolute;
    absolute.mode = 2;
    const QList<Point2> square{{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    qsizetype at = rig.fake->grbl.lines().size();
    ASSERT_TRUE(rig.protocol.frame(square, absolute, 50.0f, 0.0f, false, true));
    QList<QByteArray> want = lines("M17 S1\nM106 S1\nG0\nG21\nG54\nG90\nM5 S0\nG0 X10Y10\nM4\n"
                                   "G1 X20Y10F3000\nG1 X20Y20\nG1 X10Y20\nG1 X10Y10\nG90\nM18\n");
    ASSERT_TRUE(rig.received(at, want));
    EXPECT_EQ(rig.textFrom(at), want.join('\n').toStdString());
    ASSERT_TRUE(rig.idle());

    // The head within 0.1 of the first corner: no rapid, and the first cut
    // carries F and S.
    rig.fake->grbl.setStatusFields("MPos:10.050,9.950,0.000|FS:0,0");
    at = rig.fake->grbl.lines().size();
    ASSERT_TRUE(rig.protocol.frame(square, absolute, 50.0f, 0.0f, false, true));
    want = lines("M17 S1\nM106 S1\nG0\nG21\nG54\nG90\nM4\nG1 X20Y10S0F3000\nG1 X20Y20\n"
                 "G1 X10Y20\nG1 X10Y10\nG90\nM18\n");
    ASSERT_TRUE(rig.received(at, want));
    EXPECT_EQ(rig.textFrom(at), want.join('\n').toStdString());
    ASSERT_TRUE(rig.idle());

    // From the head, with power: the laser on after the first corner, off
    // at the end, and a rapid back to where the frame began.
    FrameOptions relative;
    relative.mode = 0;
    relative.startX = 5.0f;
    relative.startY = 5.0f;
    at = rig.fake->grbl.lines().size();
    ASSERT_TRUE(rig.protocol.frame(square, relative, 50.0f, 1.0f, false, true));
    want = lines("M17 S1\nM106 S1\nG0\nG21\nG54\nG91\nM5 S0\nG0 X5Y5\nM4\nM4\n"
                 "G1 X10Y0S10F3000\nG1 X0Y10\nG1 X-10Y0\nG1 X0Y-10\nM5\nM9 S0 N0\nM5 S0\n"
                 "G0 X-5Y-5\nG0\nG90\nM18\n");
    ASSERT_TRUE(rig.received(at, want));
    EXPECT_EQ(rig.textFrom(at), want.join('\n').toStdString());
    ASSERT_TRUE(rig.idle());

    struct Move
    {
        const char *what;
        std::function<bool()> run;
        const char *text;
    };
    XToolRig::Owner &p = rig.protocol;
    const Move moves[] = {
        {"JogXY", [&] { return p.JogXY(10, 20, 50, 10, 0); },
         "M17 S1\nM106 S1\nG21\nG91\nG1  X10 Y20 F3000 S100\nG90\nM18\n"},
        {"JogZ", [&] { return p.JogZ(5, 10, 0, 1); }, "G21\nG54\nG90\nG1 Z 5F600 S0\nG90\n"},
        {"JogA", [&] { return p.JogA(90, 0, 0, 0); }, "G21\nG54\nG91\nG0  A90\nG90\n"},
        {"JogXYZ", [&] { return p.JogXYZ(1, 2, 3, 10, 5, 20, 1); },
         "M17 S1\nM106 S1\nG21\nG54\nG90\nG1  X1 Y2 F600 S200\nG1  Z3 F300\nG90\nM2\n"},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.what);
        at = rig.fake->grbl.lines().size();
        ASSERT_TRUE(m.run());
        want = lines(m.text);
        ASSERT_TRUE(rig.received(at, want));
        EXPECT_EQ(rig.textFrom(at), want.join('\n').toStdString());
        ASSERT_TRUE(rig.idle());
    }

    // Homing on a D1 is M28.
    at = rig.fake->grbl.lines().size();
    ASSERT_TRUE(p.home(0.0f));
    EXPECT_TRUE(rig.receivedLine(at, "M28"));
}

TEST(XToolMachine, FirmwareEndingS1HomesWithM111)
{
    XToolRig rig("xTool F1 S1");
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.idle());
    const qsizetype at = rig.fake->grbl.lines().size();
    ASSERT_TRUE(rig.protocol.home(0.0f));
    EXPECT_TRUE(rig.receivedLine(at, "M111 S3"));
    EXPECT_FALSE(rig.linesFrom(at).contains("M28"));
}

// A Stop is under way until its tool-off has gone out: the first moment
// the protocol is not busy, it has been written (the console echo is what
// was written).
TEST(XToolMachine, AStopIsBusyUntilItsToolOffIsWritten)
{
    gcodetest::Messages messages; // outlives the rig's thread
    XToolRig rig;
    rig.protocol.msgCallback = &messages;
    rig.protocol.setConsoleEcho(true);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.idle());
    rig.fake->grbl.blockTimeMs = 5;
    QByteArray job = "M4 S300\nG90\n";
    for (int i = 0; i < 2000; ++i)
        job += "G1X" + QByteArray::number(i % 40) + "F600\n";
    const int before = rig.fake->grbl.lineCount;
    {
        QMutexLocker lock(&rig.protocol.jobLock);
        rig.protocol.jobSegments = {job};
    }
    rig.protocol.handOverCommand({}, true);
    ASSERT_TRUE(pollUntil([&] { return rig.protocol.isBusy() && rig.fake->grbl.lineCount > before + 20; }, kHangMs));
    const qsizetype at = [&] {
        QMutexLocker lock(&messages.mutex);
        return messages.texts.size();
    }();
    ASSERT_TRUE(rig.protocol.stop());
    ASSERT_TRUE(pollUntil([&] { return !rig.protocol.isBusy(); }, kHangMs));
    QMutexLocker lock(&messages.mutex);
    EXPECT_TRUE(messages.texts.mid(at).contains(QStringLiteral("M5\nM9 S0 N0\n")))
        << messages.texts.mid(at).join(" | ").toStdString();
}

TEST(XToolMachine, OperationsRefuseWhileDisconnected)
{
    Protocol_XTool p;
    float x = 0, y = 0;
    std::optional<float> z, u;
    EXPECT_FALSE(p.position(x, y, z, u));
    EXPECT_FALSE(p.JogXY(1, 1, 0, 0, 0));
    EXPECT_FALSE(p.home(0));
    EXPECT_FALSE(p.frame({{0, 0}, {1, 1}}, FrameOptions{}, 10, 0, false, false));
    // Without a thread pause and stop have nothing to stop.
    EXPECT_TRUE(p.pause());
    EXPECT_TRUE(p.stop());
    EXPECT_TRUE(p.resume());
}

} // namespace
