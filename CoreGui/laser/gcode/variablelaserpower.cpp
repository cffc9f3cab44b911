// The flavour rule of the "VariableLaserPower" default.

#include "CoreGui/laser/gcode/variablelaserpower.h"

#include "CoreGui/laser/gcode/gcodesettings.h"

bool defaultVariableLaserPower(int flavour)
{
    static const int grblM3 = gcodeFlavorIdForKey(QStringLiteral("grbl_m3"));
    return flavour != grblM3;
}
