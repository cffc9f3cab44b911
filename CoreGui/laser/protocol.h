#pragma once

// Stand-in for the controller protocol base until the protocol layer replaces
// it, so that the project file and the layer list can already ask the device.

#include "model/document/projectsettings.h"

#include <QObject>
#include <QString>

// Only the rotary and cylinder-correction exchange the project file uses is
// here, with the base protocol's answers (no device: false, nothing stored).
class Protocol : public QObject
{
    Q_OBJECT
public:
    Protocol() = default;
    ~Protocol() override = default;

    virtual bool isGalvo() const { return false; }

    // What the layer list and the quick layer settings ask of a device; the
    // answers here are the base protocol's.
    virtual QString displayName() const { return QString(); }
    virtual int laserSourceCount() const { return 1; }
    virtual int enabledLaserMask() const { return 1; }
    virtual bool supportsMinPower() const { return false; }
    virtual bool supportsQPulseWidth() const { return false; }
    virtual bool supportsPowerField() const { return true; }
    virtual bool supportsDefaultSpeed() const { return false; }
    virtual bool supportsDefaultPower() const { return false; }
    // The detected controller model of the DSP families (Ruida: 6 and 7 have
    // high/low air assist); 0 when unknown or not a DSP controller.
    virtual int controllerModelNumber() const { return 0; }
    virtual bool supportsRotary() const { return true; }
    virtual bool supportsCylinderCorrection() const { return isGalvo(); }

    virtual bool getRotarySettings(bool &enabled, int32_t &axis, float &steps, float &diameter)
    {
        Q_UNUSED(enabled) Q_UNUSED(axis) Q_UNUSED(steps) Q_UNUSED(diameter)
        return false;
    }
    virtual bool setRotarySettings(bool enabled, int32_t axis, float steps, float diameter)
    {
        Q_UNUSED(enabled) Q_UNUSED(axis) Q_UNUSED(steps) Q_UNUSED(diameter)
        return false;
    }
    virtual bool getRotaryEnabled(bool &enabled) { Q_UNUSED(enabled) return false; }
    virtual void setRotaryEnabled(bool enabled) { Q_UNUSED(enabled) }
    virtual bool getGalvoRotarySettings(GalvoRotaryConfig &config) { Q_UNUSED(config) return false; }
    virtual void setGalvoRotarySettings(const GalvoRotaryConfig &config) { Q_UNUSED(config) }
    virtual bool getCylinderCorrection(bool &enabled, int32_t &axis, float &diameter, float &focus, bool &convex)
    {
        Q_UNUSED(enabled) Q_UNUSED(axis) Q_UNUSED(diameter) Q_UNUSED(focus) Q_UNUSED(convex)
        return false;
    }
    virtual bool setCylinderCorrection(bool enabled, int32_t axis, float diameter, float focus, bool convex)
    {
        Q_UNUSED(enabled) Q_UNUSED(axis) Q_UNUSED(diameter) Q_UNUSED(focus) Q_UNUSED(convex)
        return false;
    }
};
