#pragma once

// Stand-in for the numeric entry of the property widgets, which the quick
// settings use for the interval, shown in millimetres or inches.

#include <QDoubleSpinBox>

// A spin box that keeps one range per unit set (0 metric, 1 inch) and
// converts lengths in millimetres to the set it shows.
class QNumEntry : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit QNumEntry(QWidget *parent = nullptr);

    // set 0 metric, 1 inch, anything else both.
    void setRange(double minimum, double maximum, double step, int decimals, int set);
    // Shows value unchanged, clamped to the range.
    void setDisplayValue(double value);
    // value in millimetres (unit 0) or inches (1), shown in the entry's unit.
    void setValueInUnits(double value, int unit);
    // The shown value in millimetres.
    double valueInUnits() const;

    // The unit set shown; switching applies that set's range.
    void setInchUnits(bool inch);
    bool inchUnits() const { return m_inch; }

private:
    struct RangeSet
    {
        double minimum = 0.0;
        double maximum = 99.99;
        double step = 1.0;
        int decimals = 2;
    };
    void applySet();

    RangeSet m_sets[2];
    bool m_inch = false;
};
