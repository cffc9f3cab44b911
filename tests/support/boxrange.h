#pragma once

// The range a number box shows, and how near a value must come to it: a
// decimal box rounds its ends to its decimals.

#include "ui/widgets/qnumentry.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

#include <cmath>
#include <optional>

struct BoxRange
{
    double low = 0.0;
    double high = 0.0;
    double tolerance = 0.0;
};

// Empty for a widget that is no number box.
inline std::optional<BoxRange> boxRange(const QWidget *w)
{
    if (auto *d = qobject_cast<const QDoubleSpinBox *>(w))
        return BoxRange{d->minimum(), d->maximum(), 0.5 * std::pow(10.0, -d->decimals())};
    if (auto *i = qobject_cast<const QSpinBox *>(w))
        return BoxRange{double(i->minimum()), double(i->maximum()), 0.5};
    if (auto *e = qobject_cast<const QNumEntry *>(w))
        return BoxRange{double(e->minimum()), double(e->maximum()), 1e-6};
    return std::nullopt;
}
