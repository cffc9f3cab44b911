#pragma once

// Stand-in for the device record: only the fields the head model and the work
// area use so far. The device-profile code replaces it.
class LaserDevice
{
public:
    float width = 0.0f;
    float height = 0.0f;
    float jogSpeed = 100.0f;
    float jogZSpeed = 10.0f;
    float jogDistance = 10.0f;
    float jogZDistance = 10.0f;
    float toolPower = 0.0f;
    bool jogFromOrigin = true;
    bool jogContinuous = false;
};
