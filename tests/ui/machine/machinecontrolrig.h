#pragma once

// The machine-control service on a recording protocol, a 300 x 200 mm
// device and known head positions, with the modifiers the test holds, the
// boxes it would have shown and its debug log; the program-wide state is put
// back afterwards.

#include "app/core/appstate.h"
#include "fakes/recordingprotocol.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/CoreGui/laser/connection/connectionlogcapture.h"
#include "ui/alerts/alertbox.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/machine/keyboardmodifiers.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failures of the call lists.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class MachineControlTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        AppState &s = appState();
        protocolBefore = s.protocol;
        deviceBefore = s.device;
        prefsBefore = s.prefs;
        setKeyboardModifiersReader([this] { return held; });
        setAlertHandler([this](const AlertBoxRequest &r) {
            boxes << r;
            return 0;
        });
        reset();
    }

    void TearDown() override
    {
        AppState &s = appState();
        s.protocol = protocolBefore;
        s.device = deviceBefore;
        s.prefs = prefsBefore;
        setKeyboardModifiersReader({});
        setAlertHandler({});
        ToolSettings &t = s.toolModel.settings();
        t.setJogContinuous(false, nullptr);
        t.setToolOn(false, nullptr);
        s.toolModel.state().setLaserOn(false, nullptr);
    }

    // A fresh protocol, device, preferences and service, and the tool model
    // as a fresh start has it: jogs of 10 mm (Z 1 mm) at 25 mm/s (Z 5), the
    // head at (100, 100, 0, 0) with no work offset, everything off.
    void reset()
    {
        AppState &s = appState();
        protocol = std::make_unique<RecordingProtocol>();
        device = std::make_unique<LaserDevice>();
        device->width = 300.0f;
        device->height = 200.0f;
        prefs = std::make_unique<AppPrefs>();
        service = std::make_unique<Core_MachineControl>();
        s.protocol = protocol.get();
        s.device = device.get();
        s.prefs = prefs.get();
        ToolSettings &t = s.toolModel.settings();
        t.setJogDistance(10, nullptr);
        t.setJogZDistance(1, nullptr);
        t.setJogSpeed(25, nullptr);
        t.setJogZSpeed(5, nullptr);
        t.setJogContinuous(false, nullptr);
        t.setToolOn(false, nullptr);
        t.setToolPower(0, nullptr);
        t.setCoolantRequested(false, nullptr);
        t.setVacuumRequested(false, nullptr);
        placeHead(100, 100, 0, 0);
        ToolState &state = s.toolModel.state();
        state.setLaserOn(false, nullptr);
        state.setLaserPower(0, nullptr);
        state.setCoolantOn(false, nullptr);
        state.setVacuumOn(false, nullptr);
        state.setWorkOriginZeroed(false);
        held = Qt::NoModifier;
        boxes.clear();
        log.reset(); // one capture at a time
        log = std::make_unique<LogCapture>();
    }

    // The head at a machine position with the given work offset.
    static void placeHead(float x, float y, float z, float u, float offsetX = 0, float offsetY = 0)
    {
        ToolState &state = appState().toolModel.state();
        state.setWorkOffset(ToolPosition(offsetX, offsetY, 0, 0), nullptr);
        state.setPosition(ToolPosition(x, y, z, u), Machine, nullptr);
        state.setPosition(ToolPosition(x - offsetX, y - offsetY, z, u), Work, nullptr);
    }

    static ToolSettings &settings() { return appState().toolModel.settings(); }
    static ToolState &toolState() { return appState().toolModel.state(); }

    std::unique_ptr<RecordingProtocol> protocol;
    std::unique_ptr<LaserDevice> device;
    std::unique_ptr<AppPrefs> prefs;
    std::unique_ptr<Core_MachineControl> service;
    std::unique_ptr<LogCapture> log;
    Qt::KeyboardModifiers held = Qt::NoModifier;
    QList<AlertBoxRequest> boxes;

private:
    Protocol *protocolBefore = nullptr;
    LaserDevice *deviceBefore = nullptr;
    AppPrefs *prefsBefore = nullptr;
};
