#pragma once

// What a project file exchanges with the active controller: its cylinder
// correction and rotary settings, which the file carries. Protocols sit above
// the document, so the protocol layer installs the provider of the active
// controller's link; without one (or without an active protocol) a file is
// read and written with no machine section.

#include "model/document/projectsettings.h"

#include <cstdint>

class MachineLink
{
public:
    virtual ~MachineLink();

    virtual bool isGalvo() const = 0;
    virtual bool supportsRotary() const = 0;
    virtual bool supportsCylinderCorrection() const = 0;

    virtual bool getRotarySettings(bool &enabled, int32_t &axis, float &steps, float &diameter) = 0;
    virtual bool setRotarySettings(bool enabled, int32_t axis, float steps, float diameter) = 0;
    virtual bool getRotaryEnabled(bool &enabled) = 0;
    virtual void setRotaryEnabled(bool enabled) = 0;
    virtual bool getGalvoRotarySettings(GalvoRotaryConfig &config) = 0;
    virtual void setGalvoRotarySettings(const GalvoRotaryConfig &config) = 0;
    virtual bool getCylinderCorrection(bool &enabled, int32_t &axis, float &diameter, float &focus,
                                       bool &convex) = 0;
    virtual bool setCylinderCorrection(bool enabled, int32_t axis, float diameter, float focus,
                                       bool convex) = 0;

protected:
    MachineLink() = default;
    MachineLink(const MachineLink &) = default;
    MachineLink &operator=(const MachineLink &) = default;
};

// The active controller's link, or null.
MachineLink *activeMachineLink();
using MachineLinkProvider = MachineLink *(*)();
void setMachineLinkProvider(MachineLinkProvider provider);
