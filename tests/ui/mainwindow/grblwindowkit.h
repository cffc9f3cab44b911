#pragma once

// A device on a fake GRBL's port, set up as a user would for a test: the
// port chosen, no homing or position polling at start, DTR on so the
// connect waits no settle second.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "fakes/fakegrbl.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"

#include <QFile>

class GrblWindowTest : public DeviceWindowTest
{
protected:
    // The fake as the only port, and a device of the type on it.
    LaserDevice *addGrblDevice(const FakeGrblPty &machine, const QString &type)
    {
        machine.injectAsOnlyPort();
        LaserDevice *device = addDevice(type, 0);
        device->setSettingString("CommPort", machine.record().name); // the port the user chose
        device->homeOnStartup = false;
        device->positionTimerEnable = false;
        device->setSettingBool("EnableDTR", true); // no settle second
        return device;
    }
    // The window shown, the device chosen in the device list; its G-code
    // protocol once the stream is idle, or null when it did not come up.
    Protocol_GCode_Base *chooseIdleGrbl(LaserDevice *device)
    {
        window().show();
        if (!chooseInDeviceList(device))
            return nullptr;
        auto *grbl = dynamic_cast<Protocol_GCode_Base *>(appState().protocol);
        if (!grbl || !pollUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs))
            return nullptr;
        return grbl;
    }
    // A 40 x 20 mm rectangle imported and put on the first cut layer, ready
    // for Start.
    void addDrawing()
    {
        const QString path = fixture->settingsPath(QStringLiteral("panel.svg"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"20mm\" "
                   "viewBox=\"0 0 40 20\"><rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" "
                   "fill=\"none\" stroke=\"#000000\"/></svg>");
        file.close();
        ASSERT_TRUE(window().importFile(path, Point2(200.0f, 150.0f), true, true));
        form().actionSelect_All->trigger();
        form().actionCut_1->trigger();
        // Where the bed lies is not what these tests are about.
        appState().prefs->discardOutOfBoundsShapes = false;
    }
};
