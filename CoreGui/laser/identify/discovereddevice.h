#pragma once

// One controller the discovery probes found: what the new device profile is
// built from once the user picks it.

#include "job/sim/simsettings.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>

struct DiscoveredDevice
{
    QString typeName;    // device-type registry name that will drive it
    QString port;        // port or device name the probe opened
    float width = 0.0f;  // mm
    float height = 0.0f; // mm
    QString description; // model shown to the user
    int32_t sValueMax = 0;        // GRBL $30
    int32_t statusReportMask = 0; // GRBL $10
    int32_t laserMode = -1;       // GRBL $32, -1 unknown
    int32_t connectionType = 0;   // connection-type registry id
    bool perMinuteSpeeds = false;
    int32_t baudRate = 115200; // 0 keeps the device type's default
    bool homingEnabled = true;
    bool enableDTR = true;
    bool isDSP = false;
    bool isGalvo = false;
    bool isSupported = true;
    // Top-level profile keys plus a "Settings" object, merged into the profile.
    QJsonObject settings;
    SimSettings simSettings;
};
