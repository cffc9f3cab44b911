#pragma once

// The rotary keys of the device profile ("rotaryMode", "rotaryAxis",
// "rotarySteps", "rotaryDiameter") as the G-code and galvo protocols read
// and write them. Each answers false without a device.

#include <cstdint>

class LaserDevice;

// Presets false, 1, 360, 50 before the keys; a missing key keeps its preset.
bool readRotaryKeys(const LaserDevice *device, bool &enabled, int32_t &axis, float &steps,
                    float &diameter);
bool writeRotaryKeys(LaserDevice *device, bool enabled, int32_t axis, float steps, float diameter);
// "rotaryMode" alone; false before the key is read.
bool readRotaryMode(const LaserDevice *device, bool &on);
bool writeRotaryMode(LaserDevice *device, bool on);
