// The Orvix's factory values, focus offset and probe sequence.

#include "CoreGui/laser/gcode/protocol_orvix.h"

#include "model/document/laserdevice.h"

Protocol_GRBL_Orvix::Protocol_GRBL_Orvix()
{
    sMax = 1000.0f;
    sDecimals = 1;
    targetBufferSize = 250;
    omitLeadingZero = false;
    suppressRepeatedMotion = false;
    zFocusOffset = kDefaultZFocusOffset;
    zFocusOffsetChanged = true;
}

Protocol_GRBL_Orvix::~Protocol_GRBL_Orvix() = default;

void Protocol_GRBL_Orvix::refreshZFocusOffset()
{
    if (!zFocusOffsetChanged)
        return;
    readFloat("ZFocusOffset", zFocusOffset);
    zFocusOffsetChanged = false;
}

QByteArray Protocol_GRBL_Orvix::focusCommand() const
{
    // The first boards (version "1.0", or one that never said) have their
    // probe 48 mm from the lens and a fixed focus.
    if (firmwareVersion.isEmpty() || firmwareVersion == "1.0")
        return QByteArrayLiteral("G21G91G0X48\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\n"
                                 "G90G92Z-10.0\nG0Z0\nG91G0X-48\nG90\n");
    QByteArray out = "G21G91G0X40.5\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\nG90G92Z";
    out += QByteArray::number(double(-zFocusOffset), 'f', 2);
    out += "\nG0Z0\nG91G0X-40.5\nG90\n";
    return out;
}
