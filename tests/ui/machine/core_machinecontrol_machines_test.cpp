// The machine-control service on real controller families: a jog step with
// Shift held and a +10 % speed override during a stream reach the fake GRBL
// as their bytes, and a continuous X+ jog on a mirrored Ruida sends a start
// key and the stop key of the same key.

#include "machinecontrolrig.h"

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "fakes/fakegrbl.h"
#include "fakes/recordingconnection.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"
#include "tests/CoreGui/laser/dsp/dspcontrolrig.h"

namespace {

// GRBL's protocol on a recording connection with the fake GRBL behind it.
struct GrblRig
{
    GrblRig()
    {
        device.homeOnStartup = false;
        device.positionTimerEnable = false;
        device.width = 400.0f;
        device.height = 300.0f;
        device.setSettingBool("EnableGrblJCommand", true);
        connection.onWrite = [this](const QByteArray &bytes) { connection.serve(grbl.feed(bytes)); };
        protocol.setDevice(&device);
    }
    ~GrblRig() { protocol.stopThread(); }

    bool receivedLine(const QByteArray &line)
    {
        return pollUntil([&] { return grbl.lines().contains(line); }, kHangMs);
    }

    LaserDevice device;
    RecordingConnection connection;
    FakeGrbl grbl;
    gcodetest::Owner<Protocol_GRBL> protocol;
};

} // namespace

TEST_F(MachineControlTest, GrblGetsTheShiftedStepAndTheOverrideByte)
{
    GrblRig rig;
    ASSERT_TRUE(gcodetest::connectAndWaitIdle(rig.protocol, rig.connection));
    appState().protocol = &rig.protocol;
    appState().device = &rig.device;

    // 10 mm with Shift is 50 mm, relative, at 25 mm/s (1500 mm/min).
    held = Qt::ShiftModifier;
    service->JogXPos_clicked();
    EXPECT_TRUE(rig.receivedLine("$J=G91G21  X50 Y0 F1500"));
    held = Qt::NoModifier;
    ASSERT_TRUE(pollUntil([&] { return gcodetest::streamIdle(rig.protocol); }, kHangMs));

    // Overrides exist only while a job streams: hold the firmware's answers
    // so the job stays in flight.
    EXPECT_FALSE(rig.protocol.supportsOverrides());
    rig.grbl.silent = true;
    ASSERT_EQ(rig.protocol.sendJobData("G1X1F600\nG1X2F600\nG1X3F600\n", false, false), 0);
    ASSERT_TRUE(rig.receivedLine("G1X3F600")); // in flight, unanswered
    ASSERT_TRUE(rig.protocol.supportsOverrides());
    service->OverrideSpeed_clicked(2);
    EXPECT_EQ(service->speedOverridePercent(), 110);
    EXPECT_TRUE(pollUntil([&] { return rig.grbl.received().contains('\x91'); }, kHangMs));
    rig.grbl.silent = false;
    rig.protocol.stop();
    appState().protocol = protocol.get();
    appState().device = device.get();
}

TEST_F(MachineControlTest, MirroredRuidaStopsTheKeyItStarted)
{
    dsptest::RuidaRig rig;
    rig.link.open(0);
    rig.protocol.controllerFound = true;
    device->mirrorX = true;
    prefs->mirrorX = true;
    appState().protocol = &rig.protocol;
    settings().setJogContinuous(true, nullptr);
    service->JogXPos_pressed();
    service->JogXPos_released();
    QList<QByteArray> keys;
    for (const QByteArray &p : rig.core.packets)
        if (p.startsWith(QByteArray("\xD9\xD8", 2)))
            keys << p;
    // The service turns X+ round for the mirror and the controller turns it
    // back: the X+ key starts and the X+ key's release stops.
    EXPECT_EQ(keys, (QList<QByteArray>{dsptest::bytes({0xD9, 0xD8, 0x21}), dsptest::bytes({0xD9, 0xD8, 0x31})}));
    appState().protocol = protocol.get();
}
