#pragma once

// A device setting read with the value to use when it is missing or of
// another type, for the forms that show or act on many of them.

#include "model/document/laserdevice.h"

#include <cstdint>

inline bool settingBool(const LaserDevice &device, const char *key, bool fallback)
{
    bool value = fallback;
    device.getSettingBool(key, value);
    return value;
}

inline float settingFloat(const LaserDevice &device, const char *key, float fallback)
{
    float value = fallback;
    device.getSettingFloat(key, value);
    return value;
}

inline int settingInt(const LaserDevice &device, const char *key, int fallback)
{
    int32_t value = fallback;
    device.getSettingInt(key, value);
    return value;
}
