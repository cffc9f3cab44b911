#pragma once

#include <cstdint>

// What job building asks of the machine it builds for. The controller
// protocols sit above job building, so they answer through this interface.

class JobDevice
{
public:
    virtual ~JobDevice() = default;
    virtual bool isGalvo() const = 0;
    // The job goes out line by line (the G-code family).
    virtual bool isStreamed() const = 0;
    virtual bool supportsMinPower() const = 0;
    virtual bool supportsFloodFill() const = 0;
    // True when the controller pauses at once; otherwise jobs are sliced so a
    // pause takes effect within a slice.
    virtual bool supportsFastPausing() const = 0;
    // Raster rows turn at their ends with a corner vertex (xTool firmware).
    virtual bool usesXToolDialect() const = 0;
    virtual bool supportsOverscan() const = 0;
    // The cylinder the job is wrapped round; false when the device keeps none.
    virtual bool cylinderCorrection(bool &enabled, int32_t &axis, float &diameter, float &focus,
                                    bool &convex) = 0;
};
