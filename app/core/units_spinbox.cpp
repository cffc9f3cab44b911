// The spin-box set-up of Units, apart from the rest because it needs widgets
// and is built into the widget library.

#include "app/core/units.h"

#include <QDoubleSpinBox>

namespace {
// Set-up is not an edit: connected code must not see a valueChanged.
void applySetup(QDoubleSpinBox *box, double value, double min, double max, double step, int decimals)
{
    if (value > max)
        value = max;
    else if (value < min)
        value = min;
    const bool wasBlocked = box->blockSignals(true);
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setValue(value);
    box->blockSignals(wasBlocked);
}

// The box's current value is in millimetres (or mm/s) before the call.
void applyScaled(QDoubleSpinBox *box, double min, double max, double step, int decimals, float factor)
{
    const double f = factor;
    applySetup(box, box->value() * f, min * f, max * f, step * f, Units::convertedDecimals(decimals, factor));
}
} // namespace

void Units::setupSpinBox(QDoubleSpinBox *box, double min, double max, double step, int decimals)
{
    applySetup(box, box->value(), min, max, step, decimals);
}

void Units::setupLengthSpinBox(QDoubleSpinBox *box, double min, double max, double step, int decimals) const
{
    applyScaled(box, min, max, step, decimals, lengthFactor);
}

void Units::setupSpeedSpinBox(QDoubleSpinBox *box, double min, double max, double step, int decimals) const
{
    applyScaled(box, min, max, step, decimals, speedFactor);
}
