// The ranges of a device profile's numbers: the boxes of the device
// settings dialog, the Move dock and Rotary Setup, in mm, mm/s and percent.

#include "model/document/laserdevice.h"

#include <algorithm>
#include <cmath>

namespace {

const DeviceValueRange kRanges[] = {
    {"ProcessOffsetX", false, -1000.0f, 1000.0f, 0.0f},
    {"ProcessOffsetY", false, -1000.0f, 1000.0f, 0.0f},
    {"Laser2OffsetX", false, -5000.0f, 5000.0f, 0.0f},
    {"Laser2OffsetY", false, -5000.0f, 5000.0f, 0.0f},
    {"MoveJogDistance", false, 0.0f, 10000.0f, 10.0f},
    {"MoveJogSpeed", false, 0.0f, 1000.0f, 100.0f},
    {"MoveJogZDistance", false, 0.0f, 5000.0f, 10.0f},
    {"MoveJogZSpeed", false, 0.0f, 100.0f, 10.0f},
    {"ToolPower", false, 0.0f, 100.0f, 0.0f},
    // A saved position's Z, as far as the Z jog reaches.
    {"ZPos", false, -5000.0f, 5000.0f, 0.0f},

    // S max 0 writes S0 on every cut: the job ends as done without firing.
    {"S_Scale", true, 1.0f, 100000.0f, 1000.0f},
    // The finish point is held to the bed as well where it is used.
    {"UserFinishX", true, 0.0f, LaserDevice::kMaxBedSize, 0.0f},
    {"UserFinishY", true, 0.0f, LaserDevice::kMaxBedSize, 0.0f},
    {"LaserFire_Power", true, 0.0f, LaserDevice::kMaxFirePower, 0.0f},
    {"ZFocusOffset", true, -50.0f, 50.0f, 0.0f},
    {"SkipWhiteSpeed", true, 0.0f, 1500.0f, 0.0f},
    // A diameter of 0 turns the rotary's scaling off; below 0 it mirrors.
    {"rotaryDiameter", true, 0.1f, 1000.0f, 50.0f},
    {"rotaryObjDiameter", true, 0.1f, 1000.0f, 50.0f},
    {"rotarySteps", true, 1.0f, 1000000.0f, 360.0f},
};

} // namespace

std::span<const DeviceValueRange> deviceValueRanges()
{
    return kRanges;
}

const DeviceValueRange *findDeviceValueRange(QAnyStringView key)
{
    for (const DeviceValueRange &r : kRanges)
        if (QAnyStringView::compare(key, QLatin1StringView(r.key)) == 0)
            return &r;
    return nullptr;
}

float heldDeviceValue(const DeviceValueRange &range, float value)
{
    if (!std::isfinite(value))
        return range.fallback;
    return std::clamp(value, range.low, range.high);
}

bool LaserDevice::isGalvoType(const QString &typeName)
{
    return typeName == QLatin1String("JCZFiber") || typeName == QLatin1String("TVKFiber");
}

bool LaserDevice::getHeldSettingFloat(const char *key, float &value) const
{
    float read = value;
    if (!getSettingFloat(key, read))
        return false;
    const DeviceValueRange *range = findDeviceValueRange(QLatin1StringView(key));
    value = range ? heldDeviceValue(*range, read) : read;
    return true;
}
