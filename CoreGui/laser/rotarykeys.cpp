// The rotary keys shared by the G-code and galvo protocols.

#include "CoreGui/laser/rotarykeys.h"

#include "model/document/laserdevice.h"

// Carries the rotary settings between a device profile and the protocols, one pair of functions
// for all four keys and one for the mode alone. Both pairs use the same "rotaryMode" key, so a
// change through one is seen by the other. Outputs are left untouched when the device is null.
bool readRotaryKeys(const LaserDevice *device, bool &enabled, int32_t &axis, float &steps,
                    float &diameter)
{
    if (!device)
        return false;
    // The presets go in before the reads, because a read whose key is missing leaves its argument
    // as it is.
    enabled = false;
    axis = 1;
    steps = 360.0f;
    diameter = 50.0f;
    device->getSettingBool("rotaryMode", enabled);
    device->getSettingInt("rotaryAxis", axis);
    device->getHeldSettingFloat("rotarySteps", steps);
    device->getHeldSettingFloat("rotaryDiameter", diameter);
    return true;
}

bool writeRotaryKeys(LaserDevice *device, bool enabled, int32_t axis, float steps, float diameter)
{
    if (!device)
        return false;
    device->setSettingBool("rotaryMode", enabled);
    device->setSettingInt("rotaryAxis", axis);
    device->setSettingFloat("rotarySteps", steps);
    device->setSettingFloat("rotaryDiameter", diameter);
    return true;
}

bool readRotaryMode(const LaserDevice *device, bool &on)
{
    if (!device)
        return false;
    on = false;
    device->getSettingBool("rotaryMode", on);
    return true;
}

bool writeRotaryMode(LaserDevice *device, bool on)
{
    if (!device)
        return false;
    device->setSettingBool("rotaryMode", on);
    return true;
}
