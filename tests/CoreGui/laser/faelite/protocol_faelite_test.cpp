// The Faelite, FabKit and Orvix protocols: factory values and command texts
// per class, the connection set-up on a serial port, the Pro's network
// camera, the forced Z keys, the fixed simulation figures, the job-text
// hooks, the Orvix probe, and against the fake firmware on a pseudo-terminal
// the Pro's pause, resume and job files on its card.

#include "faelitecardrig.h"

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/gcode/protocol_fabkit.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "CoreGui/laser/udpcamerastream.h"
#include "app/core/appstate.h"
#include "fakes/fakegrbl.h"
#include "fakes/faelite/fakefaelitecard.h"
#include "fakes/recordingconnection.h"
#include "job/sim/simsettings.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QScopeGuard>
#include <QThread>

#include <functional>
#include <memory>

namespace {

// Creates the class the way the program does, by its type name. The factory hands over a raw
// pointer: a protocol that is no G-code one is deleted here and the result is null, so callers
// check it before use.
std::unique_ptr<Protocol_GCode_Base> make(const char *typeName)
{
    Protocol *p = ProtocolDescriptor::createProtocol(QString::fromLatin1(typeName));
    auto *g = dynamic_cast<Protocol_GCode_Base *>(p);
    if (!g)
        delete p;
    return std::unique_ptr<Protocol_GCode_Base>(g);
}

using faelitetest::Messages;

// Owns the layers and shapes of a hand-made job.
struct Job
{
    // The shapes go before the layers, as each shape holds a pointer to its layer. The pointers
    // that layer() hands out stay owned by the job.
    ~Job()
    {
        qDeleteAll(items);
        qDeleteAll(layers);
    }
    // Gives a line layer with one pass at 50 % power and the blower on, so that an air command
    // appears in the job text. Tests change the returned layer for their case before they build
    // the text.
    CutSetting *layer(const char *name)
    {
        auto *l = new CutSetting;
        l->name = QString::fromLatin1(name);
        CutSubLayer &s = l->subLayers[0];
        s.type = CutType_Line;
        s.speed = 10.0f;
        s.maxPower = 50.0f;
        s.numPasses = 1;
        s.runBlower = true;
        layers.append(l);
        return l;
    }
    // A path of two points joined by one line, from vertex 0 to vertex 1.
    void line(CutSetting *l, Point2 a, Point2 b)
    {
        auto *p = new PathShape;
        p->verts.append(Vert(a.x, a.y));
        p->verts.append(Vert(b.x, b.y));
        p->verts[0].c0x = p->verts[1].c0x = 1.0f;
        p->prims.append(Prim(Prim::Line, 0, 1));
        p->layer = l;
        items.append(p);
    }
    // Sets up the protocol as a connection to the machine would: the profile first, then its
    // settings read, then the text built. The profile belongs to the job, so a setting changed on
    // it holds for every later call.
    QByteArray text(Protocol_GCode &p, StartFromMode mode = StartFromMode::AbsoluteCoords)
    {
        p.setDevice(&device);
        p.loadDeviceSettings();
        JobOptions options;
        options.startFromMode = mode;
        QByteArray out;
        EXPECT_TRUE(p.generateJob(items, options, out));
        return out;
    }
    LaserDevice device;
    QList<Shape *> items;
    QList<CutSetting *> layers;
};

} // namespace

TEST(Faelite, FactoryValuesPerClass)
{
    struct Row
    {
        const char *type;
        float sMax;
        int sDecimals, buffer;
        bool compact, home, sScale, dwellMs, pulses;
        int rotaryAxes; // supportsRotaryAxis for 1, 2, 3 as bits
        float finishX, finishY;
    };
    const Row rows[] = {
        {"Faelite 1 A3", 1000.0f, 1, 127, false, true, true, false, true, 0b001, 0, 0},
        {"Faelite 1 A4", 1000.0f, 1, 127, false, true, true, false, true, 0b001, 0, 0},
        {"Faelite 2 / Core", 1.0f, 3, 248, true, false, false, true, false, 0b001, 0, 300},
        {"Faelite Pro", 100.0f, 1, 248, true, false, false, true, false, 0b001, 0, 320},
        {"FabKit", 1.0f, 3, 248, false, true, false, true, false, 0b111, 0, 0},
        {"Orvix", 1000.0f, 1, 250, false, true, true, false, true, 0b111, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.type);
        std::unique_ptr<Protocol_GCode_Base> p = make(r.type);
        ASSERT_TRUE(p);
        auto *g = dynamic_cast<Protocol_GCode *>(p.get());
        ASSERT_TRUE(g);
        EXPECT_EQ(p->name(), QString::fromLatin1(r.type));
        EXPECT_EQ(p->sMax, r.sMax);
        EXPECT_EQ(p->sDecimals, r.sDecimals);
        EXPECT_EQ(p->targetBufferSize, r.buffer);
        EXPECT_EQ(p->omitLeadingZero, r.compact);
        EXPECT_FALSE(p->suppressRepeatedMotion);
        EXPECT_EQ(p->homeOnConnect.load(), r.home);
        EXPECT_EQ(p->supportsSValueScale(), r.sScale);
        EXPECT_EQ(g->dwellInMilliseconds(), r.dwellMs);
        EXPECT_EQ(g->pulsesCutThrough(), r.pulses);
        // Axis 1 is checked against the lowest bit, axis 3 against the value 4. So 0b001 means
        // that only axis 1 is supported, and 0b111 means all three.
        for (int axis = 1; axis <= 3; ++axis)
            EXPECT_EQ(p->supportsRotaryAxis(axis), bool(r.rotaryAxes & (1 << (axis - 1)))) << axis;
        EXPECT_EQ(p->userFinishX, r.finishX);
        EXPECT_EQ(p->userFinishY, r.finishY);
        quint16 port = 0;
        EXPECT_TRUE(p->GetTCPPort(port));
        EXPECT_EQ(port, 23);
        // Only the Faelite 1 reports its baud rate.
        EXPECT_EQ(p->baudRate() != 0, QByteArray(r.type).startsWith("Faelite 1"));
    }

    // The Pro keeps its scale whatever the profile holds.
    Protocol_Faelite3 pro;
    LaserDevice device;
    device.setSettingFloat("S_Scale", 255.0f);
    pro.setDevice(&device);
    // A wrong value on purpose. Loading the settings has to bring back 100, neither keeping this 5
    // nor taking the 255 from the profile.
    pro.sMax = 5.0f;
    pro.loadDeviceSettings();
    EXPECT_EQ(pro.sMax, 100.0f);

    Protocol_GRBL_Orvix orvix;
    EXPECT_EQ(orvix.zFocusOffset, 6.0f);
    // The flag starts out set, so that the first refresh reads the offset from the profile.
    EXPECT_TRUE(orvix.zFocusOffsetChanged);
    EXPECT_EQ(orvix.zFocusOffsetDefault(), 6.0f);
    EXPECT_TRUE(orvix.supportsZFocusOffset());
    EXPECT_TRUE(Protocol_Faelite1A3().wakeWithNewline.load());
}

TEST(Faelite, CommandTextsPerClass)
{
    // Some of the texts depend on the display units, which are shared by all tests in the program.
    // Mode 0 adds no switch to inches.
    appState().uiUnits.setMode(0);
    struct Row
    {
        const char *type;
        QByteArray home, abort, toolOn, toolOff, airOn, airOff, focus, query, pause, resume;
    };
    const QByteArray faelite2Home = "G21 G90 ; mm, absolute\nG1 Z60 F1250 S0 ; Z to top\n"
                                    "G28.3Z50 ; set Z pos\nG28.2XY ; Home XY\n"
                                    "M911 G4P0.1\nM912 G4P0.05\nM911 G4P0.1\nM912\n";
    // The single byte 0x18 is the soft reset of GRBL. It is taken in real time, outside the line
    // buffer, so no line end follows it; the Pro aborts with the line M25 instead.
    const QByteArray reset(1, '\x18');
    // An empty text means that the method returns nothing to send, as for the focus probe of three
    // classes and the pause and resume of the Faelite 2 and the FabKit. "!" and "~" are real-time
    // bytes without a line end, while the Pro's M600 and M601 are ordinary lines.
    const Row rows[] = {
        {"Faelite 1 A3", "$H\n", reset, "M4\n", "M5\n", "M8\n", "M9\n", "", "?\n", "!", "~"},
        {"Faelite 2 / Core", faelite2Home, reset, "M3\n", "M5\n", "M08\n", "M09\n", "",
         "G21\n?\n", "", ""},
        {"Faelite Pro", "M23 /system/on_boot.gcode\n", "M25\n", "M3\n", "M5\n", "M08\n", "M09\n",
         "", "?\n", "M600\n", "M601\n"},
        {"FabKit", "$X\nG28.2 XY\n", reset, "M3\n", "M5\n", "M106\n", "M107\n",
         "G28.2Z\nG92 Z0\n", "?\n", "", ""},
        {"Orvix", "$H\n", reset, "M4\n", "M5\n", "M8\n", "M9\n",
         "G21G91G0X48\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\nG90G92Z-10.0\nG0Z0\nG91G0X-48\nG90\n",
         "?\n", "!", "~"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.type);
        std::unique_ptr<Protocol_GCode_Base> p = make(r.type);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->homeCommand(), r.home);
        EXPECT_EQ(p->abortCommand(), r.abort);
        EXPECT_EQ(p->toolCommand(true, true), r.toolOn);
        EXPECT_EQ(p->toolCommand(false, true), r.toolOff);
        EXPECT_EQ(p->airCommand(true), r.airOn);
        EXPECT_EQ(p->airCommand(false), r.airOff);
        EXPECT_EQ(p->focusCommand(), r.focus);
        EXPECT_EQ(p->statusQueryCommand(), r.query);
        EXPECT_EQ(p->positionQueryCommand(), r.query);
        EXPECT_EQ(p->pauseCommand(), r.pause);
        EXPECT_EQ(p->resumeCommand(), r.resume);
    }

    // The Faelite 2 pauses with the real-time bytes only when told it is a Pro.
    Protocol_Faelite2 f2;
    LaserDevice device;
    f2.setDevice(&device);
    // The key is set after setDevice, so the commands have to look at the profile at the time they
    // are asked for, not at a value kept from before.
    device.setSettingBool("IsFaelite3", true);
    EXPECT_EQ(f2.pauseCommand(), "!");
    EXPECT_EQ(f2.resumeCommand(), "~");
    // Inches switch back after homing.
    appState().uiUnits.setMode(2);
    // The homing text itself is written in millimetres, so G20 may only come once the moves are
    // done. Here it stands between the homing and the closing signal.
    EXPECT_TRUE(f2.homeCommand().contains("G28.2XY ; Home XY\nG20\nM911 G4P0.1\n"));
    // Back to millimetres, or the tests that run later would get G20 in their texts.
    appState().uiUnits.setMode(0);
}

TEST(Faelite, SerialSetUpPerClass)
{
    // An empty port list keeps the real ports of the computer running the test out of it.
    setSerialPortLister([] { return QList<SerialPortRecord>{}; });
    struct Row
    {
        const char *type;
        int baud;
        bool dtr, flow;
        QList<uint32_t> ids;
    };
    // Packs a USB id the way the connection stores it, with the vendor in the upper 16 bits and
    // the product in the lower: product 9025 of vendor 67 gives 67 * 65536 + 9025 = 4399937.
    const auto id = [](uint32_t pid, uint32_t vid) { return (vid << 16) | pid; };
    const Row rows[] = {
        // The Faelite 1 keeps the rate and lines the port was given.
        {"Faelite 1 A4", 57600, false, false, {id(9025, 67)}},
        {"Faelite 2 / Core", 250000, true, true, {id(33241, 8137), id(24597, 7504)}},
        {"Faelite Pro", 250000, true, true, {id(33241, 8137), id(24597, 7504)}},
        {"FabKit", 115200, true, true, {id(24597, 7504)}},
        {"Orvix", 115200, false, false, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.type);
        std::unique_ptr<Protocol_GCode_Base> p = make(r.type);
        ASSERT_TRUE(p);
        Connection_Serial_Sync port;
        // A rate that no class sets by itself, so a kept rate can be told from a chosen one. Only
        // the Faelite 1 row expects 57600 afterwards.
        port.baudRate = 57600;
        p->setConnection(&port);
        EXPECT_EQ(p->connection, &port);
        EXPECT_EQ(port.baudRate, r.baud);
        EXPECT_EQ(port.enableDtr, r.dtr);
        EXPECT_EQ(port.hardwareFlow, r.flow);
        EXPECT_TRUE(port.textBased);
        EXPECT_EQ(port.allowedIds, r.ids);
        // The port is declared after the protocol and so is destroyed first. Clearing the pointer
        // keeps the protocol's destructor from reaching a port that is gone.
        p->connection = nullptr;
    }
    // Ids the user chose for a Faelite 1 stay.
    Protocol_Faelite1A3 f1;
    Connection_Serial_Sync port;
    // The text gives the product before the vendor, so "1:2" becomes vendor 2 in the upper half
    // and product 1 in the lower.
    port.setAllowedDevices(QStringLiteral("1:2"));
    f1.setConnection(&port);
    EXPECT_EQ(port.allowedIds, QList<uint32_t>({(2u << 16) | 1u}));
    setSerialPortLister({});
}

TEST(Faelite, ProStreamsItsCameraOnlyOverTheNetwork)
{
    QStringList calls;
    // The hooks note the calls instead of opening a stream. They write to the local list by
    // reference, so they must be taken out again before the test ends.
    setUdpCameraStreamHooks(
        {[&](const QString &a, const QString &n) { calls << "start " + a + " " + n; },
         [&](const QString &a) { calls << "stop " + a; }});
    LaserDevice device;
    // The profile's info text holds the machine's address, which names the stream both when it
    // starts and when it stops.
    device.info = QStringLiteral("10.0.0.7");
    {
        Protocol_Faelite3 pro;
        pro.setDevice(&device);
        RecordingConnection tcp; // type 3
        pro.setConnection(&tcp);
        EXPECT_EQ(pro.cameraSourceName, device.info);
        EXPECT_EQ(calls, QStringList({"start 10.0.0.7 Faelite Camera"}));
        // A new connection stops the stream first; a serial one starts none.
        setSerialPortLister([] { return QList<SerialPortRecord>{}; });
        Connection_Serial_Sync serial;
        pro.setConnection(&serial);
        // The name is emptied with the switch to serial, so nothing goes on showing a stream that
        // has ended.
        EXPECT_TRUE(pro.cameraSourceName.isEmpty());
        EXPECT_EQ(calls, QStringList({"start 10.0.0.7 Faelite Camera", "stop 10.0.0.7"}));
        // Back on the network the stream starts a second time, which gives the destructor below
        // something to stop.
        pro.setConnection(&tcp);
        // The connections are declared after the protocol and end before it, so its destructor
        // must not find one still set.
        pro.connection = nullptr;
        setSerialPortLister({});
    }
    // The destructor stops the stream it had started.
    EXPECT_EQ(calls.last(), QStringLiteral("stop 10.0.0.7"));
    // Start, stop, start, stop. The switch from serial back to the network adds no extra stop, as
    // no stream was running then.
    EXPECT_EQ(calls.size(), 4);
    setUdpCameraStreamHooks({});
    // Without hooks nothing happens.
    startUdpCameraStream(QStringLiteral("10.0.0.7"), QStringLiteral("x"));
    stopUdpCameraStream(QStringLiteral("10.0.0.7"));
}

TEST(Faelite, CardMachinesForceTheirZAndFixTheirMotion)
{
    for (Protocol_GCode_Base *p :
         std::initializer_list<Protocol_GCode_Base *>{new Protocol_Faelite2, new Protocol_Faelite3}) {
        // Takes over the object made in the list above, so that it is freed at the end of each
        // round.
        std::unique_ptr<Protocol_GCode_Base> owned(p);
        SCOPED_TRACE(p->name().toStdString());
        LaserDevice device;
        // All three keys are set to the opposite of what the machine needs, so setDevice has to
        // overwrite them and not just fill in missing ones.
        device.setSettingBool("EnableZ", false);
        device.setSettingBool("RelativeZOnly", true);
        device.setSettingBool("NegativeZ", true);
        p->setDevice(&device);
        // These start out opposite to the expected results, so a read that leaves them untouched
        // fails as well.
        bool enableZ = false, relative = true, negative = true;
        EXPECT_TRUE(device.getSettingBool("EnableZ", enableZ) && enableZ);
        EXPECT_TRUE(device.getSettingBool("RelativeZOnly", relative) && !relative);
        EXPECT_TRUE(device.getSettingBool("NegativeZ", negative) && !negative);

        ASSERT_TRUE(p->supportsReadSimParams());
        SimSettings s;
        // A value left from before. It has to be back at its default after the read, so
        // readSimParams resets the settings and does not only fill in the figures it knows.
        s.cornerTolerance = 7.0f;
        ASSERT_TRUE(p->readSimParams(s));
        EXPECT_NEAR(s.maxSpeedX, 166.6667f, 1e-3);
        EXPECT_NEAR(s.maxSpeedY, 166.6667f, 1e-3);
        EXPECT_NEAR(s.rapidSpeed, 58.3333f, 1e-3);
        EXPECT_EQ(s.maxAccelX, 1200.0f);
        EXPECT_EQ(s.maxAccelY, 1200.0f);
        EXPECT_EQ(s.scanAccelX, 1200.0f);
        EXPECT_EQ(s.scanAccelY, 1200.0f);
        EXPECT_EQ(s.cornerTolerance, SimSettings().cornerTolerance);
    }
    // The FabKit leaves the profile alone and has no figures to read.
    Protocol_FabKit fab;
    LaserDevice device;
    device.setSettingBool("EnableZ", false);
    fab.setDevice(&device);
    bool enableZ = true;
    // Still false: unlike the two card machines, this class must not write its own Z keys into the
    // profile.
    EXPECT_TRUE(device.getSettingBool("EnableZ", enableZ) && !enableZ);
    SimSettings s;
    EXPECT_FALSE(fab.readSimParams(s));
}

TEST(Faelite, JobTextHooks)
{
    appState().uiUnits.setMode(0);
    Job job;
    // The two layers differ in the points the hooks look at. This one sets its own blower speed
    // and asks for constant power; the second does neither, so each text below can be traced to
    // one of them.
    CutSetting *air = job.layer("Air");
    air->subLayers[0].blowerSpeedOverride = true;
    air->subLayers[0].blowerSpeedPercent = 40.0f;
    air->subLayers[0].forceConstantPower = true;
    air->subLayers[0].dccValue = 12.5f;
    job.line(air, {10, 10}, {20, 10});
    CutSetting *plain = job.layer("Plain");
    // One third of a hundred has no end in decimals, so the text shows the rounding: 33.3333 with
    // four places, while 12.5 above is written without added zeros.
    plain->subLayers[0].dccValue = 100.0f / 3.0f;
    job.line(plain, {30, 10}, {40, 10});

    Protocol_Faelite2 f2;
    QByteArray text = job.text(f2);
    // 40 % of 255 is 102.
    EXPECT_TRUE(text.contains("% power\nM08 S102\n")) << text.constData();
    // The second layer sets no blower speed, so its air command carries no S value at all.
    EXPECT_TRUE(text.contains("% power\nM08\n"));
    EXPECT_FALSE(text.contains("M913"));
    EXPECT_TRUE(text.endsWith("G1 S0\nM5\nM2\nG21\nG0 Z50\n"
                              "; return to user-defined finish pos\nG0 X0 Y300\n"
                              "; beeeep-beep-beep\nM911 G4P0.5\nM912 G4P0.1\nM911 G4P0.1\n"
                              "M912 G4P0.05\nM911 G4P0.1\nM912\nM2\n"))
        << text.constData();

    Protocol_Faelite3 pro;
    text = job.text(pro);
    // The Pro takes the blower speed as the percentage itself, where the Faelite 2 scales the same
    // 40 to 102.
    EXPECT_TRUE(text.contains("% power\nM08 S40\n"));
    // The layer with constant power gets M902 with its value, the other one M901 with its own.
    EXPECT_TRUE(text.contains("M902S12.5\n"));
    EXPECT_TRUE(text.contains("M901S33.3333\n"));
    const qsizetype preamble = text.indexOf("G00 G17 G40");
    // Needed before the next line, which steps five characters back: with nothing found, or the
    // preamble at the very start, there would be no text there to compare.
    ASSERT_GT(preamble, 0);
    // "M913" and its line end are five characters, so this checks that the command stands directly
    // in front of the preamble.
    EXPECT_EQ(text.mid(preamble - 5, 5), "M913\n");
    EXPECT_TRUE(text.endsWith("; return to user-defined finish pos\nG0 X0 Y320\nM914\nM2\n"));

    // Mode 3 has no return; inches switch back at the end; no finish without the switch.
    job.device.setSettingBool("EnableUserFinish", false);
    appState().uiUnits.setMode(2);
    text = job.text(pro, StartFromMode::ControllerSetting);
    EXPECT_TRUE(text.endsWith("G1 S0\nM5\nM2\nM914\nM2\n")) << text.constData();
    text = job.text(pro, StartFromMode::UserOrigin);
    // The lift to Z50 is meant in millimetres, so G21 goes before it and G20 after it, which
    // leaves the controller in the user's units. With inches in force Z50 would be fifty inches.
    EXPECT_TRUE(text.endsWith("G1 S0\nM5\nM2\nG21\nG0 Z50\nG20\nM914\nM2\n")) << text.constData();
    appState().uiUnits.setMode(0);

    Protocol_FabKit fab;
    text = job.text(fab);
    EXPECT_TRUE(text.contains("% power\nM106\n"));
    EXPECT_FALSE(text.contains("M08"));
}

TEST(Faelite, OrvixProbeFollowsItsFirmwareAndFocusOffset)
{
    LaserDevice device;
    // Differs from the class's default of 6, so the check below can tell that the value came from
    // the profile.
    device.setSettingFloat("ZFocusOffset", 4.5f);
    Protocol_GRBL_Orvix orvix;
    orvix.setDevice(&device);
    // The first boards probe 48 mm aside and set -10 whatever the offset.
    orvix.firmwareVersion = "1.0";
    orvix.refreshZFocusOffset();
    EXPECT_EQ(orvix.zFocusOffset, 4.5f);
    // The refresh uses up the flag. Until something sets it again, later refreshes leave the
    // offset alone.
    EXPECT_FALSE(orvix.zFocusOffsetChanged);
    EXPECT_EQ(orvix.focusCommand(), "G21G91G0X48\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\n"
                                    "G90G92Z-10.0\nG0Z0\nG91G0X-48\nG90\n");
    orvix.firmwareVersion = "1.2";
    // Newer firmware probes 40.5 mm aside and uses the offset: 4.5 from the profile becomes
    // Z-4.50. The way back must be as long as the way out, or the head would end beside its
    // starting point.
    EXPECT_EQ(orvix.focusCommand(), "G21G91G0X40.5\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\n"
                                    "G90G92Z-4.50\nG0Z0\nG91G0X-40.5\nG90\n");
    // Read once: a later change of the profile waits for the next change flag.
    device.setSettingFloat("ZFocusOffset", 3.0f);
    orvix.refreshZFocusOffset();
    EXPECT_EQ(orvix.zFocusOffset, 4.5f);
    // Missing key: the default stays.
    Protocol_GRBL_Orvix fresh;
    LaserDevice bare;
    fresh.setDevice(&bare);
    fresh.refreshZFocusOffset();
    // With a version this new the offset goes into the text, so the default of 6 shows up as
    // Z-6.00, with two decimals.
    fresh.firmwareVersion = "2.0";
    EXPECT_TRUE(fresh.focusCommand().contains("G90G92Z-6.00\n"));
}

// ---- against the fake firmware ----

namespace {

using CardRig = faelitetest::CardRig<Protocol_Faelite3>;

} // namespace

TEST(FaeliteCard, ProPausesResumesAndReportsItsState)
{
    CardRig rig;
    ASSERT_TRUE(rig.start());
    // The card reads the line on its own thread: wait for it to arrive.
    EXPECT_TRUE(rig.protocol.pause());
    EXPECT_TRUE(pollUntil([&] { return rig.card.commands().contains("M600"); }, kHangMs));
    // Resume waits for the pause's exchange to end, so that the two commands do not meet in the
    // stream.
    ASSERT_TRUE(rig.idle());
    EXPECT_TRUE(rig.protocol.resume());
    EXPECT_TRUE(pollUntil([&] { return rig.card.commands().contains("M601"); }, kHangMs));
    ASSERT_TRUE(rig.idle());
    rig.card.refuse("M600");
    // The false shows that pause() waits for the card's answer and does not report success as soon
    // as the line is sent.
    EXPECT_FALSE(rig.protocol.pause());
    ASSERT_TRUE(rig.idle());

    // The machine's own state word says whether it is paused.
    EXPECT_FALSE(rig.protocol.isPaused());
    rig.fake->grbl.setStatusFields("MPos:0,0,0|MSTA:PAUSED");
    // The rig connects with the position timer off, so the state has to be asked for here or the
    // new status fields would not be read.
    rig.protocol.sendCommandWithTimeout("?\n", true);
    EXPECT_TRUE(pollUntil([&] { return rig.protocol.isPaused(); }, kHangMs));
}

// A job the program streams (a test pattern's Start, the command channel's
// START) keeps every other command out; Pause and Resume still reach the
// card, as answered lines between the job's lines: M600, the stream holds,
// M601, and the job runs to its end. Buffered and line by line.
TEST(FaeliteCard, ProPausesAndResumesAStreamedJob)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "line by line" : "buffered");
        faelitetest::CardRig<Protocol_Faelite3> rig(4000); // bytes per second: the job takes a while
        rig.device.setSettingInt("TransferMode", mode);
        ASSERT_TRUE(rig.start());
        QByteArray job;
        // The lines are 11 or 12 bytes long with their line end, 8330 bytes in all. At 4000 bytes
        // a second that takes about two seconds, long enough for the pause to fall inside the job.
        for (int i = 0; i < 700; ++i)
            job += "G1X" + QByteArray::number(i % 100) + "Y5F600\n";
        ASSERT_EQ(rig.protocol.sendJobData(job, false, false), 0);
        FakeGrbl &grbl = rig.fake->grbl;
        // Waits until the job is well under way. A pause sent before its first lines would not
        // test the hold between them.
        ASSERT_TRUE(pollUntil([&] { return grbl.lineCount > 30; }, kHangMs));
        ASSERT_TRUE(rig.protocol.isBusy());

        ASSERT_TRUE(rig.protocol.pause());
        ASSERT_TRUE(pollUntil([&] { return rig.card.commands().contains("M600"); }, kHangMs));
        EXPECT_TRUE(pollUntil([&] { return rig.protocol.isPaused(); }, kHangMs));
        // What was in flight lands; then nothing more until the resume.
        QThread::msleep(200);
        // The first wait lets lines that were already on their way arrive. Only then is the count
        // taken; if it grew during the second wait, the stream would not be holding.
        const int held = grbl.lineCount;
        QThread::msleep(300);
        EXPECT_EQ(grbl.lineCount, held);
        // A paused job still owns the machine, so other commands stay shut out until it ends.
        EXPECT_TRUE(rig.protocol.isBusy());

        ASSERT_TRUE(rig.protocol.resume());
        ASSERT_TRUE(rig.idle());
        EXPECT_FALSE(rig.protocol.isPaused());
        // The job's lines whole and in order, the pause and the resume once
        // each between them, and every line answered: the job ran to its end.
        QList<QByteArray> lines = grbl.lines();
        // Drops what the set-up sent. The same line comes back every hundred moves, but indexOf
        // finds the first one, where the job begins.
        lines = lines.mid(lines.indexOf("G1X0Y5F600"));
        const qsizetype paused = lines.indexOf("M600"), resumed = lines.indexOf("M601");
        ASSERT_GT(paused, 0);
        ASSERT_GT(resumed, paused);
        // The later line is taken out first: removing the pause before it would move the resume up
        // by one and make its index wrong.
        lines.removeAt(resumed);
        lines.removeAt(paused);
        // Trimming takes off the last line end, which would otherwise leave an empty entry at the
        // end of the split list. Equal lists mean that no line was lost, doubled or moved by the
        // pause.
        EXPECT_EQ(lines, job.trimmed().split('\n'));
        EXPECT_EQ(grbl.overflowed, 0);
        EXPECT_TRUE(rig.protocol.lastReplyOk.load());
    }
}

// A card job the program started holds moves, Frame and Start with the
// poll off: the hold asks for the card's reports itself, and ends when one
// reads Idle, at a Stop, or, once the card answers no query, after a bounded
// number of them (shortened here), with a word.
TEST(FaeliteCard, ProCardJobHoldsTheMachineWithThePollOff)
{
    enum End { ReportsIdle, Stop, Silent };
    const struct
    {
        const char *name;
        End end;
    } cases[] = {{"the card reports Idle", ReportsIdle}, {"Stop", Stop}, {"the card falls silent", Silent}};
    const int limitWas = Protocol_GCode_Thread_Faelite3::queriesUnansweredLimit;
    // The limit is static and shared by every stream of this class. The guard puts it back even
    // when an ASSERT leaves the test early.
    const auto putBack = qScopeGuard([limitWas] { Protocol_GCode_Thread_Faelite3::queriesUnansweredLimit = limitWas; });
    Protocol_GCode_Thread_Faelite3::queriesUnansweredLimit = 2;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CardRig rig;
        rig.card.setJobs({"BADGE"});
        // The card reports Idle at first, so that start() can finish, and is set to report Running
        // once a job plays. The hold must therefore last until the test changes something.
        rig.card.reportState("Idle");
        rig.card.playState("Running");
        ASSERT_TRUE(rig.start());
        ASSERT_FALSE(rig.protocol.pollStatus.load());
        FakeGrbl &grbl = rig.fake->grbl;
        const int queries = grbl.statusQueries;
        ASSERT_TRUE(rig.protocol.runControllerFileByName("BADGE"));
        EXPECT_TRUE(rig.protocol.isBusy());
        // With the poll off, two further queries can only come from the hold itself. The machine
        // must still be busy after them, as the answers say Running.
        ASSERT_TRUE(pollUntil([&] { return grbl.statusQueries >= queries + 2; }, kHangMs));
        EXPECT_TRUE(rig.protocol.isBusy());
        // From here on nothing but refused calls follow, so the log of commands must not grow.
        const qsizetype from = rig.card.commands().size();
        EXPECT_FALSE(rig.protocol.JogXY(10, 0, 100, 0, 0));
        EXPECT_FALSE(rig.protocol.frame({Point2(0, 0), Point2(10, 0), Point2(10, 10)}, FrameOptions(), 10, 0, false,
                                        false));
        EXPECT_EQ(rig.protocol.sendJobData("G1X5F600\n", false, false), 2);
        // The card reads on its own thread. The pause gives a line that was sent in spite of the
        // refusal time to show up in the log.
        QThread::msleep(100);
        EXPECT_EQ(rig.card.commands().mid(from), QList<QByteArray>());
        switch (c.end) {
        case ReportsIdle:
            rig.card.reportState("Idle");
            break;
        case Stop:
            EXPECT_TRUE(rig.protocol.stop());
            EXPECT_TRUE(rig.card.commands().contains("M25"));
            // After a Stop the machine is free at once, without waiting for another report from
            // the card.
            EXPECT_FALSE(rig.protocol.isBusy());
            break;
        case Silent:
            // Queries are no longer answered at all, so with the limit set to 2 the hold gives up
            // after a few of them and does not last for ever.
            rig.card.silentStatus = true;
            break;
        }
        EXPECT_TRUE(pollUntil([&] { return !rig.protocol.isBusy(); }, kHangMs));
        const QString silent = QStringLiteral("The machine no longer reports whether its card job runs: moves and "
                                              "jobs are taken again. Make sure the job has ended before you move "
                                              "the head.");
        // The warning belongs to the silent card alone, and once: the other two endings are known
        // for certain and need no word to the user.
        EXPECT_EQ(rig.messages.at(1).count(silent), c.end == Silent ? 1 : 0);
        // Free again: the jog goes out.
        ASSERT_TRUE(rig.idle());
        const qsizetype free = rig.card.commands().size();
        EXPECT_TRUE(rig.protocol.JogXY(10, 0, 100, 0, 0));
        EXPECT_TRUE(pollUntil([&] { return rig.card.commands().size() > free; }, kHangMs));
    }
}

TEST(FaeliteCard, ProJobFilesByNameIndexAndAll)
{
    CardRig rig;
    rig.card.setJobs({"alpha", "beta"});
    ASSERT_TRUE(rig.start());

    QList<ControllerFile> files;
    ASSERT_TRUE(rig.protocol.listControllerFiles(files, false));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].name, "alpha");
    EXPECT_EQ(files[1].name, "beta");

    // The index counts from zero in the order of the listing, so 1 is "beta".
    EXPECT_TRUE(rig.protocol.runControllerFileByIndex(1));
    EXPECT_TRUE(rig.card.commands().contains("M23 /jobs/beta.gcode"));
    // One line end: an empty line's own answer would hide a refusal.
    EXPECT_TRUE(rig.fake->grbl.received().contains("M23 /jobs/beta.gcode\n"));
    EXPECT_FALSE(rig.fake->grbl.received().contains("M23 /jobs/beta.gcode\n\n"));
    // Its job holds the machine until the card's reports let it go.
    EXPECT_TRUE(rig.protocol.isBusy());
    ASSERT_TRUE(pollUntil([&] { return !rig.protocol.isBusy(); }, kHangMs));
    ASSERT_TRUE(rig.idle());
    // With two jobs on the card the valid indexes are 0 and 1. Past the end, negative and unknown
    // names must all be turned down.
    EXPECT_FALSE(rig.protocol.runControllerFileByIndex(2));
    EXPECT_FALSE(rig.protocol.runControllerFileByIndex(-1));
    EXPECT_FALSE(rig.protocol.runControllerFileByName("missing"));
    ASSERT_TRUE(rig.idle());

    EXPECT_TRUE(rig.protocol.deleteControllerFileByIndex(0));
    // Index 0 was "alpha", so only that file may be gone.
    EXPECT_EQ(rig.card.jobs(), QList<QByteArray>({"beta"}));
    ASSERT_TRUE(rig.idle());

    // A refused delete ends the delete-all with false.
    rig.card.setJobs({"a", "b", "c"});
    // With the middle file refused, "a" is deleted, "b" stays and "c" is never tried, which is why
    // both remain below.
    rig.card.refuse("rm /jobs/b.gcode");
    EXPECT_FALSE(rig.protocol.deleteAllControllerFiles());
    EXPECT_EQ(rig.card.jobs(), QList<QByteArray>({"b", "c"}));
    ASSERT_TRUE(rig.idle());
    // With the refusal lifted a second call clears the two files that are left.
    rig.card.refuse(QByteArray());
    EXPECT_TRUE(rig.protocol.deleteAllControllerFiles());
    EXPECT_TRUE(rig.card.jobs().isEmpty());
    ASSERT_TRUE(rig.idle());

    // Nothing to delete: true, and no command beyond the listing.
    const qsizetype before = rig.card.commands().size();
    EXPECT_TRUE(rig.protocol.deleteAllControllerFiles());
    const QList<QByteArray> after = rig.card.commands().mid(before);
    for (const QByteArray &c : after)
        EXPECT_FALSE(c.startsWith("rm")) << c.constData();
    EXPECT_TRUE(after.contains("ls /jobs"));
}

TEST(FaeliteCard, UnsafeJobNamesNeverReachTheConsole)
{
    CardRig rig;
    rig.card.setJobs({"ok"});
    ASSERT_TRUE(rig.start());
    const qsizetype before = rig.card.commands().size();
    // One name for each thing the console could take wrongly: a step out of the folder, both kinds
    // of slash, a semicolon that could start a second command, a line break that would do so, and
    // a control character.
    const QByteArray names[] = {"../system/on_boot", "a/b", "a\\b", "x;reset", "two\nlines",
                                "bell\x07"};
    for (const QByteArray &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(rig.protocol.runControllerFileByName(name));
        EXPECT_FALSE(rig.protocol.deleteControllerFileByName(name));
    }
    EXPECT_EQ(rig.card.commands().size(), before);
    const auto posted = rig.messages.all();
    int refusals = 0;
    for (const auto &m : posted)
        refusals += m.second == 2 && m.first.contains("can't be used");
    // Six names, each tried once to run and once to delete, must give twelve messages, so no
    // refusal is silent and none is told twice.
    EXPECT_EQ(refusals, 12);
    // Other names pass unchanged, blanks and dots included.
    EXPECT_TRUE(rig.protocol.runControllerFileByName("ok"));
    EXPECT_TRUE(rig.card.commands().contains("M23 /jobs/ok.gcode"));
}
