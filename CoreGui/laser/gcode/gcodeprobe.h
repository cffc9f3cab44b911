#pragma once

// The probe result a GRBL controller reports in a "[PRB:...]" line.

#include <QByteArray>

#include <array>

struct ProbeResult
{
    std::array<float, 4> axes{0.0f, 0.0f, 0.0f, 0.0f}; // X, Y, Z, A
    int axisCount = 0;
    float success = 0.0f; // 1 when the probe touched
};

// Reads the text after "[PRB:" ("1.000,2.000,3.000:1]"); false, with out
// left unusable, for a reply it cannot read.
bool parseProbePosition(const QByteArray &text, ProbeResult &out);
