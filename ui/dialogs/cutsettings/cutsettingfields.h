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

// A box's range from the layer box table (cutFieldBoxes), which the loader
// holds files to: the editor's row of the box by its object name.
inline CutFieldBounds boxBounds(quint8 editor, const QAbstractSpinBox *box)
{
    return cutBoxBounds(editor, box->objectName());
}

inline void setBoxRange(quint8 editor, QDoubleSpinBox *box)
{
    const CutFieldBounds b = boxBounds(editor, box);
    box->setRange(b.low, b.high);
}

inline void setBoxRange(quint8 editor, QSpinBox *box)
{
    const CutFieldBounds b = boxBounds(editor, box);
    box->setRange(int(b.low), int(b.high));
}

// Every box of a form that has a row takes its range, as the form is built.
void applyBoxRanges(quint8 editor, QWidget *form);

// A narrowed box's range: the part of its row the machine allows; the row
// alone where the two do not meet.
inline CutFieldBounds narrowedTo(CutFieldBounds row, CutFieldBounds machine)
{
    const double low = std::max(row.low, machine.low);
    const double high = std::min(row.high, machine.high);
    return low <= high ? CutFieldBounds{low, high} : row;
}

// A galvo frequency box in kHz: the device's Min and Max Freq (20 and 80
// without them) within the box's row.
inline CutFieldBounds galvoFrequencyRange(quint8 editor, const QAbstractSpinBox *box, const LaserDevice *device)
{
    float minFreq = 20.0f, maxFreq = 80.0f;
    if (device) {
        device->getSettingFloat("Laser_MinFreq", minFreq);
        device->getSettingFloat("Laser_MaxFreq", maxFreq);
    }
    return narrowedTo(boxBounds(editor, box), {double(minFreq), double(maxFreq)});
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
