#pragma once

// The device the add-a-device wizard is creating: its work area and the
// settings object of its device type. A least form for the importers until
// the wizard itself lands; the wizard owns it and replaces this header.

#include <QJsonObject>

struct NewDeviceInfo
{
    float width = 0.0f;  // mm; a galvo's field size
    float height = 0.0f; // mm
    QJsonObject settings;
};
