#pragma once

// Reading and writing the layer editor's fields: the machine facts the
// editor asks at every load, and the way a box's value goes back into the
// layer.

#include "app/core/appstate.h"
#include "app/core/units.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting_fields.h"

#include "CoreGui/laser/protocol.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace cutsettings {

inline bool beginnerMode()
{
    const AppPrefs *prefs = appState().prefs;
    return prefs && prefs->simpleMode;
}

inline const Units &displayUnits()
{
    return appState().uiUnits;
}

// Unit modes 4 and 5 show inch lengths but keep line intervals in mm.
inline bool intervalConverted()
{
    const int mode = displayUnits().mode;
    return mode >= 0 && mode <= 3;
}

inline float intervalFactor()
{
    return intervalConverted() ? displayUnits().lengthFactor : 1.0f;
}

// The machine the editor edits for: the protocol's own device, else the
// program's current one.
inline LaserDevice *editorDevice(const Protocol *protocol)
{
    if (protocol && protocol->device)
        return protocol->device;
    return appState().device;
}

// A missing device or setting counts as off.
inline bool deviceFlag(const Protocol *protocol, const char *key)
{
    bool value = false;
    if (const LaserDevice *device = editorDevice(protocol))
        device->getSettingBool(key, value);
    return value;
}

inline bool isFaelitePro(const Protocol *protocol)
{
    return protocol && protocol->name() == QLatin1String("Faelite Pro");
}

// The galvo head's speed limit: the device's "MaxSpeed", else 7000 mm/s.
inline float galvoMaxSpeed(const Protocol *protocol)
{
    float maxSpeed = 7000.0f;
    if (protocol && protocol->device)
        protocol->device->getSettingFloat("MaxSpeed", maxSpeed);
    return maxSpeed;
}

// The laser editor's range of a layer field, from the layer range table the
// loader holds to; shown x factor.
inline void setLaserRange(QDoubleSpinBox *box, const char *key, double factor = 1.0)
{
    const CutFieldBounds b = laserFieldBounds(QLatin1StringView(key));
    box->setRange(b.low * factor, b.high * factor);
}

inline void setLaserRange(QSpinBox *box, const char *key)
{
    const CutFieldBounds b = laserFieldBounds(QLatin1StringView(key));
    box->setRange(int(b.low), int(b.high));
}

// What the box shows for value: its rounding to the box's decimals.
inline double shownAs(const QDoubleSpinBox *box, double value)
{
    return QString::number(value, 'f', box->decimals()).toDouble();
}

// A box that shows stored x factor gives stored back while it still shows
// what loading put there: its decimals and range would otherwise change an
// untouched value on every OK (100 mm/s comes back as 99.999 in inches, a
// new layer's tab count of -1 as 1), and every layer would count as edited.
inline double storedValue(const QDoubleSpinBox *box, double stored, double factor)
{
    const double shown = std::clamp(stored * factor, box->minimum(), box->maximum());
    if (std::isfinite(stored) && shownAs(box, shown) == box->value())
        return stored;
    return box->value() / factor;
}

inline float storedFloat(const QDoubleSpinBox *box, float stored, float factor = 1.0f)
{
    return float(storedValue(box, double(stored), double(factor)));
}

// An integer box showing a truncated float.
inline float storedFloat(const QSpinBox *box, float stored)
{
    if (std::isfinite(stored) && std::clamp(int(stored), box->minimum(), box->maximum()) == box->value())
        return stored;
    return float(box->value());
}

inline qint32 storedInt(const QSpinBox *box, qint32 stored)
{
    return std::clamp(stored, box->minimum(), box->maximum()) == box->value() ? stored : box->value();
}

// Frequencies are kept in Hz and shown in kHz.
inline qint32 storedFrequency(const QDoubleSpinBox *box, qint32 storedHz)
{
    const double shown = std::clamp(double(storedHz) / 1000.0, box->minimum(), box->maximum());
    if (shownAs(box, shown) == box->value())
        return storedHz;
    return qint32(std::lround(box->value() * 1000.0));
}

} // namespace cutsettings
