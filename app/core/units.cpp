// Unit modes to factors and translated abbreviations, and the decimals a
// converted field needs; free of widgets, so the model may use it.

#include "app/core/units.h"

#include <QObject>

#include <cmath>

Units::Units()
{
    setMode(0);
}

void Units::setMode(int newMode)
{
    mode = newMode;
    if (static_cast<unsigned>(newMode) > 5u)
        return;

    const bool inches = newMode >= 2;
    lengthFactor = inches ? 1.0f / 25.4f : 1.0f;
    if (inches) {
        lengthAbbrev = QObject::tr("in", "abbreviation for inches");
        lengthName = QObject::tr("inches", "imperial unit of measurement");
    } else {
        lengthAbbrev = QObject::tr("mm", "abbreviation for millimeters");
        lengthName = QObject::tr("millimeters", "metric unit of measurement");
    }

    switch (newMode) {
    case 0:
    case 4:
        speedFactor = 1.0f;
        speedAbbrev = QObject::tr("mm/sec", "abbreviation for millmeters per second");
        speedShortAbbrev = QObject::tr("mm/s", "abbreviation for millimeters per second, but shorter than mm/sec");
        break;
    case 1:
    case 5:
        speedFactor = 60.0f;
        speedAbbrev = QObject::tr("mm/min", "abbreviation for millmeters per minute");
        speedShortAbbrev = QObject::tr("mm/m", "abbreviation for millmeters per minute, but shorter than mm/min");
        break;
    case 2:
        speedFactor = 1.0f / 25.4f;
        speedAbbrev = QObject::tr("in/sec", "abbreviation for inches per second");
        speedShortAbbrev = QObject::tr("in/s", "abbreviation for inches per second, but shorter than in/sec");
        break;
    case 3:
        speedFactor = 60.0f / 25.4f;
        speedAbbrev = QObject::tr("in/min", "abbreviation for inches per minute");
        speedShortAbbrev = QObject::tr("in/m", "abbreviation for inches per minute, but shorter than in/min");
        break;
    }
}

int Units::convertedDecimals(int decimals, float factor)
{
    // Single precision on purpose: the box precision must match what users
    // have always seen for each unit.
    const float scaled = std::pow(10.0f, static_cast<float>(decimals)) / factor;
    return static_cast<int>(std::ceil(std::log10(scaled)));
}
