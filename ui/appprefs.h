#pragma once

#include <QJsonObject>

// Stand-in for the preferences record: only the fields the application core
// reads, until the preferences store lands and replaces this file.
class AppPrefs
{
public:
    AppPrefs() = default;

    // Every preference under its key (members in key order once serialised).
    QJsonObject toJson() const;

    float outputTolerance = 0.05f; // "OutputTolerance": cubic flattening, mm
    float curveTolerance = 1.0f;   // display and mask flattening, pixels
    bool useImageCache = true;
    bool mirrorX = false; // copies of the current device's origin flags, not stored
    bool mirrorY = false;
};
