#pragma once

// Stand-in for the device record: only the fields the head model and the work
// area use so far, with the constructor values and profile keys of the real
// record. The device-profile code replaces it.
#include <QString>

class LaserDevice
{
public:
    QString displayName;         // shown in lists and by variable text
    float width = 0.0f;          // "Width", mm
    float height = 0.0f;         // "Height", mm
    float jogSpeed = 100.0f;     // "MoveJogSpeed", mm/s
    float jogZSpeed = 10.0f;     // "MoveJogZSpeed", mm/s
    float jogDistance = 10.0f;   // "MoveJogDistance", mm
    float jogZDistance = 10.0f;  // "MoveJogZDistance", mm
    float toolPower = 0.0f;      // "ToolPower", percent
    bool jogFromOrigin = true;   // "MoveJogFromOrigin"
    bool jogContinuous = false;  // "JogContinuous"
    float tabPulseWidth = 0.05f; // "TabPulseWidth", mm: pitch of the marks cut inside tabs
};

// "TabPulseWidth" of the current device, or its default without one.
float tabPulseWidth();
