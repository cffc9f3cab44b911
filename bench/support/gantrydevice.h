/*
 * Answers each capability question with a constant and adds no state, so all instances describe
 * the same machine.
 */
#pragma once

// The machine the job benchmarks build for: a streamed gantry controller.

#include "job/jobdevice.h"

class GantryDevice : public JobDevice
{
public:
    bool isGalvo() const override { return false; }
    bool isStreamed() const override { return true; }
    bool supportsMinPower() const override { return true; }
    bool supportsFloodFill() const override { return false; }
    bool supportsFastPausing() const override { return true; }
    bool usesXToolDialect() const override { return false; }
    bool supportsOverscan() const override { return false; }
    // Returns false without writing the reference arguments, so they hold no result for the
    // caller.
    bool cylinderCorrection(bool &, int32_t &, float &, float &, bool &) override { return false; }
};
