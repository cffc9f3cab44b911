// The numeric entry's unit switching: which range set applies and the
// millimetre-inch conversion of the values it shows.

#include "ui/widgets/qnumentry.h"

#include <algorithm>

namespace {
constexpr double kMmPerInch = 25.4;
}

QNumEntry::QNumEntry(QWidget *parent) : QDoubleSpinBox(parent)
{
    applySet();
}

void QNumEntry::setRange(double minimum, double maximum, double step, int decimals, int set)
{
    for (int i = 0; i < 2; ++i) {
        if (set == i || (set != 0 && set != 1))
            m_sets[i] = {minimum, maximum, step, decimals};
    }
    applySet();
}

void QNumEntry::applySet()
{
    const RangeSet &r = m_sets[m_inch ? 1 : 0];
    setDecimals(r.decimals);
    QDoubleSpinBox::setRange(r.minimum, r.maximum);
    setSingleStep(r.step);
}

void QNumEntry::setInchUnits(bool inch)
{
    const double mm = valueInUnits();
    m_inch = inch;
    applySet();
    setValueInUnits(mm, 0);
}

void QNumEntry::setDisplayValue(double value)
{
    setValue(std::clamp(value, minimum(), maximum()));
}

void QNumEntry::setValueInUnits(double value, int unit)
{
    const double mm = unit == 1 ? value * kMmPerInch : value;
    setDisplayValue(m_inch ? mm / kMmPerInch : mm);
}

double QNumEntry::valueInUnits() const
{
    return m_inch ? value() * kMmPerInch : value();
}
