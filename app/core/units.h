#pragma once

// The units lengths and speeds are shown and typed in (mm or inches, per
// second or minute): one set for the interface, one for the device.

#include <QString>

class QDoubleSpinBox;

// One display unit set. Lengths are kept in millimetres and speeds in mm/s;
// display value = stored value * factor.
class Units
{
public:
    Units();

    // 0 mm + mm/s, 1 mm + mm/min, 2 in + in/s, 3 in + in/min, 4 in + mm/s,
    // 5 in + mm/min. Any other mode is stored but keeps the previous set.
    void setMode(int mode);

    // The spin-box helpers are built into the widget library.
    static void setupSpinBox(QDoubleSpinBox *box, double min, double max, double step, int decimals);
    void setupLengthSpinBox(QDoubleSpinBox *box, double min, double max, double step, int decimals) const;
    void setupSpeedSpinBox(QDoubleSpinBox *box, double min, double max, double step, int decimals) const;

    // Decimals needed to show `decimals` millimetre digits after scaling by factor.
    static int convertedDecimals(int decimals, float factor);

    qint32 mode = 0;
    float lengthFactor = 1.0f;
    float speedFactor = 1.0f;
    QString lengthAbbrev;
    QString lengthName;
    QString speedAbbrev;
    QString speedShortAbbrev;
};
