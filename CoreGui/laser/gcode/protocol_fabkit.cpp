// The FabKit's factory values, connection set-up and command texts.

#include "CoreGui/laser/gcode/protocol_fabkit.h"

#include "CoreGui/laser/gcode/protocol_gcode_thread.h"

// Sets the output parameters that the inherited move and raster writers use, and supplies the
// device's serial set-up, stream thread, tool and air commands. With sMax at 1, power goes out as
// a fraction instead of a larger scale.
Protocol_FabKit::Protocol_FabKit()
{
    sMax = 1.0f;
    sDecimals = 3;
    targetBufferSize = 248;
    omitLeadingZero = false;
    suppressRepeatedMotion = false;
}

Protocol_FabKit::~Protocol_FabKit() = default;

void Protocol_FabKit::setConnection(Connection *c)
{
    GCodeSerialSetup serial;
    // Taken from the setting at this moment and handed over with the call below.
    serial.baudRate = baudRateSetting;
    serial.enableDtr = true;
    serial.hardwareFlow = true;
    serial.allowedIds = QStringLiteral("24597:7504");
    startConnection(c, serial);
}

Protocol_GCode_Thread *Protocol_FabKit::createStreamThread()
{
    return new Protocol_GCode_Thread_Smoothie(this);
}

// The second argument is ignored: dynamic or not, the tool is switched on with M3.
QByteArray Protocol_FabKit::toolCommand(bool on, bool) const
{
    return on ? QByteArrayLiteral("M3\n") : QByteArrayLiteral("M5\n");
}

QByteArray Protocol_FabKit::airCommand(bool on) const
{
    return on ? QByteArrayLiteral("M106\n") : QByteArrayLiteral("M107\n");
}
