// Test fire, tool, coolant, vacuum, focus and the overrides through the
// machine-control service against the recording protocol.

#include "machinecontrolrig.h"

#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "support/gcodecontrollerrig.h"


TEST_F(MachineControlTest, TestFire)
{
    // Fire is a toggle that follows the laser state shown: a click sends the on command while it
    // is off and the off command while it is on.
    protocol->canFire = true;
    service->Fire_clicked();
    // No "LaserFire_Power" in the device: power 0.
    EXPECT_EQ(protocol->take(), QStringList{"sendCommand(FIRE ON 0, no wait)"});
    EXPECT_TRUE(toolState().isLaserOn());
    service->Fire_clicked();
    // The off is waited for: whatever runs next finds the laser off.
    EXPECT_EQ(protocol->take(), QStringList{"sendCommand(FIRE OFF, wait)"});
    EXPECT_FALSE(toolState().isLaserOn());
    EXPECT_FLOAT_EQ(toolState().laserPower(), 0);

    // The power is read from the device at the click, so a setting changed after the service was
    // built still counts.
    device->setSettingFloat("LaserFire_Power", 12.5f);
    service->Fire_clicked();
    EXPECT_EQ(protocol->take(), QStringList{"sendCommand(FIRE ON 12.5, no wait)"});
    EXPECT_FLOAT_EQ(toolState().laserPower(), 12.5f);

    // The off is always taken: a controller that stays busy gets it after
    // the fire-off wait, one that is not ready is sent it all the same.
    Core_MachineControl::setFireOffWaitMs(20);
    for (const bool busy : {true, false}) {
        protocol->busy = busy;
        // The passes are busy but ready, then idle but not ready, so each has just one obstacle.
        protocol->ready = busy;
        // The first pass relies on the 12.5 fire above and the second on the laser switched on
        // again at the end of this loop.
        ASSERT_TRUE(toolState().isLaserOn());
        service->Fire_clicked();
        EXPECT_EQ(protocol->take(), QStringList{"sendCommand(FIRE OFF, wait)"}) << busy;
        EXPECT_FALSE(toolState().isLaserOn()) << busy;
        // The fire-on is not: nothing happens.
        service->Fire_clicked();
        EXPECT_TRUE(protocol->take().isEmpty()) << busy;
        EXPECT_FALSE(toolState().isLaserOn()) << busy;
        // Set directly in the state, since a click could not light the laser under these
        // conditions.
        toolState().setLaserOn(true, nullptr);
    }
    Core_MachineControl::setFireOffWaitMs(Core_MachineControl::kFireOffWaitMs);
}

// A command the controller did not take leaves the laser shown as it was:
// on after a failed fire-off, so the next click tries to switch it off again.
TEST_F(MachineControlTest, AFailedFireCommandChangesNothing)
{
    protocol->canFire = true;
    device->setSettingFloat("LaserFire_Power", 40);
    service->Fire_clicked();
    ASSERT_TRUE(toolState().isLaserOn());
    // Empties the log of the successful fire-on, so the next comparison holds the refused off
    // alone.
    protocol->take();

    protocol->sendAnswer = false;
    service->Fire_clicked();
    EXPECT_EQ(protocol->take(), QStringList{"sendCommand(FIRE OFF, wait)"});
    EXPECT_TRUE(toolState().isLaserOn());
    // The power stays at 40 together with the on state; a refused off must not clear one without
    // the other.
    EXPECT_FLOAT_EQ(toolState().laserPower(), 40);
    EXPECT_TRUE(log->has("Fire failed"));
    // A second off, not an on, proves that the refused command left the toggle where it was.
    service->Fire_clicked();
    EXPECT_EQ(protocol->take(), QStringList{"sendCommand(FIRE OFF, wait)"});

    // A refused fire-on leaves it off.
    reset();
    protocol->canFire = true;
    protocol->sendAnswer = false;
    service->Fire_clicked();
    EXPECT_FALSE(toolState().isLaserOn());
    EXPECT_FLOAT_EQ(toolState().laserPower(), 0);

    // With no fire-off text there is nothing to refuse: the state changes.
    reset();
    protocol->canFire = true;
    service->Fire_clicked();
    // Cleared between the clicks, so the fire-on still goes out normally. The list below then
    // holds one command for two clicks.
    protocol->fireOff.clear();
    service->Fire_clicked();
    EXPECT_EQ(protocol->take(), QStringList{"sendCommand(FIRE ON 0, no wait)"});
    EXPECT_FALSE(toolState().isLaserOn());

    // Without fire support nothing is sent and nothing changes.
    reset();
    service->Fire_clicked();
    EXPECT_TRUE(protocol->take().isEmpty());
    EXPECT_FALSE(toolState().isLaserOn());

    // Nor with fire support but no fire-on text: nothing went out, so the
    // laser is not shown lit.
    reset();
    protocol->canFire = true;
    // An empty fire-on text is treated as a failure, unlike the empty fire-off above: a laser
    // shown as lit must have been sent a command.
    protocol->fireOn.clear();
    service->Fire_clicked();
    EXPECT_TRUE(protocol->take().isEmpty());
    EXPECT_FALSE(toolState().isLaserOn());
    EXPECT_TRUE(log->has("Fire failed: the machine has no fire-on command."));
}

TEST_F(MachineControlTest, ToolFollowsTheMachineState)
{
    // Set before the connection below, so this change does not add a sender to the list.
    settings().setToolPower(35, nullptr);
    QList<void *> senders;
    // Records who made each change. The service passes itself as the sender, which the comparison
    // further down expects once for each click.
    QObject::connect(&settings(), &ToolSettings::updated, [&](void *sender) { senders << sender; });
    service->ToolEnable_clicked();
    EXPECT_EQ(protocol->take(), QStringList{"sendCommand(TOOL ON 35, no wait)"});
    EXPECT_TRUE(settings().toolOn());
    EXPECT_TRUE(toolState().isLaserOn());
    service->ToolEnable_clicked();
    EXPECT_EQ(protocol->take(), QStringList{"sendCommand(TOOL OFF, no wait)"});
    EXPECT_FALSE(settings().toolOn());
    EXPECT_FALSE(toolState().isLaserOn());
    // The settings outlive this test and the lambda holds a reference to the local list. Without
    // the disconnect, the changes made by reset() below would be added to it too.
    QObject::disconnect(&settings(), &ToolSettings::updated, nullptr, nullptr);
    EXPECT_EQ(senders, (QList<void *>{service.get(), service.get()}));

    // Refused or empty: the request is set, the machine state stays off, so
    // the next click asks again.
    for (bool empty : {false, true}) {
        reset();
        // In the first pass the command exists and is refused; in the second the answer would be
        // yes but there is no command text to send.
        protocol->sendAnswer = empty;
        if (empty)
            protocol->toolOn.clear();
        service->ToolEnable_clicked();
        // The request is already set at this point. A toggle that followed the request would now
        // send TOOL OFF; one that follows the machine state sends TOOL ON again.
        service->ToolEnable_clicked();
        EXPECT_TRUE(settings().toolOn());
        EXPECT_FALSE(toolState().isLaserOn());
        const QStringList expected =
            empty ? QStringList() : QStringList{"sendCommand(TOOL ON 0, no wait)", "sendCommand(TOOL ON 0, no wait)"};
        EXPECT_EQ(protocol->take(), expected);
    }
}

TEST_F(MachineControlTest, CoolantAndVacuum)
{
    // Without commands: the box, the request already toggled, the state not.
    service->Coolant_clicked();
    // Stops before boxes[0] is read if no box was shown.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Warning);
    EXPECT_EQ(boxes[0].title, "Missing gcode command");
    EXPECT_EQ(boxes[0].text, "The command to modify the coolant state is not defined in the device settings.");
    EXPECT_FALSE(boxes[0].yesNo);
    EXPECT_EQ(boxes[0].parent, nullptr);
    EXPECT_TRUE(settings().coolantRequested());
    EXPECT_FALSE(toolState().isCoolantOn());
    EXPECT_TRUE(protocol->take().isEmpty());

    reset();
    protocol->coolantOn = "M8";
    protocol->coolantOff = "M9";
    service->Coolant_clicked();
    EXPECT_TRUE(toolState().isCoolantOn());
    service->Coolant_clicked();
    EXPECT_FALSE(toolState().isCoolantOn());
    // On the third click coolant is off, so M8 is sent again. Its refusal leaves the request on
    // and the state off.
    protocol->sendAnswer = false;
    service->Coolant_clicked();
    EXPECT_TRUE(settings().coolantRequested());
    EXPECT_FALSE(toolState().isCoolantOn());
    EXPECT_EQ(protocol->take(), (QStringList{"sendCommand(M8, no wait)", "sendCommand(M9, no wait)",
                                             "sendCommand(M8, no wait)"}));
    EXPECT_TRUE(boxes.isEmpty());

    // The rows follow the checks in their order: protocol, busy, ready, then the position query.
    // The first three fail before position() is called, so their lists are empty.
    const struct
    {
        const char *what;
        std::function<void(MachineControlTest &)> setup;
        QString logLine;
        QStringList calls;
    } vacuum[] = {
        {"no protocol", [](auto &) { appState().protocol = nullptr; }, "Machine not ready - no protocol.", {}},
        {"busy", [](auto &t) { t.protocol->busy = true; }, "Machine not ready - serial port busy.", {}},
        {"not ready", [](auto &t) { t.protocol->ready = false; }, "Machine not ready - cannot send command.", {}},
        {"no position", nullptr, "Machine not ready - failed to query position", {"position()"}},
        {"switched on",
         [](auto &t) {
             // A known head position is what gets past the query; the row before leaves it out and
             // stops there.
             t.protocol->head = ToolPosition(1, 2, 0, 0);
             t.protocol->vacuumOn = "M10";
         },
         "", {"position()", "sendCommand(M10, no wait)"}},
    };
    for (const auto &v : vacuum) {
        SCOPED_TRACE(v.what);
        reset();
        if (v.setup)
            v.setup(*this);
        service->Vacuum_clicked();
        EXPECT_EQ(protocol->take(), v.calls);
        // A log line marks a row that must fail. Failing one of these checks leaves the request
        // untouched, whereas a missing command, tried after the loop, is found only after the
        // request was toggled.
        if (!v.logLine.isEmpty()) {
            EXPECT_TRUE(log->lines().contains(v.logLine));
            EXPECT_FALSE(settings().vacuumRequested());
        } else {
            EXPECT_TRUE(toolState().isVacuumOn());
        }
    }
    reset();
    // With the position known but no vacuum command, the click passes all the checks and ends at
    // the box.
    protocol->head = ToolPosition(1, 2, 0, 0);
    service->Vacuum_clicked();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "The command to modify the vacuum state is not defined in the device settings.");
    EXPECT_TRUE(settings().vacuumRequested());
    EXPECT_FALSE(toolState().isVacuumOn());
}

TEST_F(MachineControlTest, Focus)
{
    protocol->busy = true;
    protocol->ready = false;
    service->Focus_clicked(); // neither readiness nor idleness is asked
    EXPECT_EQ(protocol->take(), QStringList{"focusZ(5)"});
    // Focus needs both the focus and the Z jog capability. Each is taken away in turn with the
    // other present, which gives the two log lines counted below.
    protocol->canFocus = false;
    service->Focus_clicked();
    protocol->canFocus = true;
    protocol->canJogZ = false;
    service->Focus_clicked();
    EXPECT_TRUE(protocol->take().isEmpty());
    EXPECT_EQ(log->lines().count("Focus Z canceled: unsupported by protocol."), 2);
    appState().protocol = nullptr;
    service->Focus_clicked();
    EXPECT_TRUE(log->lines().contains("Focus Z canceled: Null protocol provided."));
}

TEST_F(MachineControlTest, AnOrvixReadsItsInformationBeforeItsFirstFocus)
{
    // This test uses the real Orvix protocol against a scripted controller, since the recording
    // protocol has no information query of its own.
    gcodetest::ControllerRig<Protocol_GRBL_Orvix> rig;
    const QByteArray infoQuery("\xB2", 1);
    // The reply has to be in place before the rig starts, so that the query is answered whenever
    // the protocol sends it.
    rig.controller.reply(infoQuery, "INFO:NM:Orvix A1,HV:2.0,SV:1.3\r\nok\r\n");
    ASSERT_TRUE(rig.start());
    appState().protocol = rig.protocol.get();
    service->Focus_clicked();
    // The exchange must have ended before the version and the lines sent are looked at.
    ASSERT_TRUE(rig.idle());
    // The version is the SV field of the reply, 1.3, and not the HV field, 2.0.
    EXPECT_EQ(rig.protocol->firmwareVersion, "1.3");
    const QList<QByteArray> first = rig.controller.lines();
    const qsizetype at = first.indexOf(infoQuery);
    // indexOf gives -1 when the query was never sent, and the comparison with at + 1 would then
    // mean nothing.
    ASSERT_GE(at, 0);
    EXPECT_GT(first.size(), at + 1); // the focus routine followed
    service->Focus_clicked();
    ASSERT_TRUE(rig.idle());
    // Still one query after two focus runs: the information is read once and kept.
    EXPECT_EQ(rig.controller.lines().count(infoQuery), 1);
    // The rig is a local and is destroyed when this body ends, before TearDown runs. The
    // program-wide pointer must not be left on its protocol.
    appState().protocol = protocol.get();
}

TEST_F(MachineControlTest, Overrides)
{
    QList<int> speed, power;
    QObject::connect(service.get(), &Core_MachineControl::speedOverridePercentUpdated,
                     [&](int percent) { speed << percent; });
    QObject::connect(service.get(), &Core_MachineControl::powerOverridePercentUpdated,
                     [&](int percent) { power << percent; });
    // The fixture's protocol has no override support by default, so this click may change nothing:
    // no signal, no call and still 100 percent.
    service->OverridePower_clicked(2);
    EXPECT_TRUE(log->lines().contains("Device does not support override"));
    EXPECT_EQ(power.count(), 0);
    EXPECT_EQ(service->powerOverridePercent(), 100);
    EXPECT_TRUE(protocol->take().isEmpty());

    protocol->overrides = true;
    // Step 2 adds 10 points, so ten clicks go from 100 to 200 with one signal each.
    for (int i = 0; i < 10; ++i)
        service->OverrideSpeed_clicked(2);
    EXPECT_EQ(service->speedOverridePercent(), 200);
    ASSERT_EQ(speed.count(), 10);
    EXPECT_EQ(speed.last(), 200);
    // Step 0 goes straight back to 100 from any value, and sends the eleventh speed signal counted
    // at the end.
    service->OverrideSpeed_clicked(0);
    EXPECT_EQ(service->speedOverridePercent(), 100);

    // Steps of -2, -1, 1 and an unknown one; no bounds.
    const struct
    {
        int step;
        int percent;
    } steps[] = {{-2, 90}, {-1, 89}, {1, 90}, {7, 90}, {-2, 80}};
    for (const auto &s : steps) {
        service->OverridePower_clicked(s.step);
        EXPECT_EQ(service->powerOverridePercent(), s.percent) << s.step;
    }
    EXPECT_EQ(power.count(), 5); // the unknown step too, unchanged
    // The log holds every override call since the last take(); only the first two are compared,
    // and they carry the step clicked, not the resulting percentage.
    EXPECT_EQ(protocol->take().mid(0, 2), (QStringList{"setSpeedOverride(2)", "setSpeedOverride(2)"}));

    // A refused override keeps the old percentage and sends no signal, so the counts stay at 11
    // for speed and 5 for power.
    protocol->overrideAnswer = false;
    service->OverrideSpeed_clicked(1);
    service->OverridePower_clicked(1);
    EXPECT_TRUE(log->lines().contains("failed to set speed override"));
    EXPECT_TRUE(log->lines().contains("failed to set power override"));
    EXPECT_EQ(speed.count(), 11);
    EXPECT_EQ(power.count(), 5);
    EXPECT_EQ(service->speedOverridePercent(), 100);
}
