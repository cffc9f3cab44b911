// The custom flavour's template variables and their setters.

#include "CoreGui/laser/gcode/gcodevariables.h"

#include <cmath>

// Keeps an absolute, a relative and a last written value per variable, each with its own set flag
// that decides whether the number counts. Setters store the number and raise the flag; the reading
// functions treat an unset value as 0 or as different. An index out of range is ignored when
// setting and handled like an unset value when reading.
GCodeVariables::GCodeVariables() = default;

void GCodeVariables::clear()
{
    // Only the flags fall; the old numbers stay in place, so code using entry() directly must
    // check isSet first.
    for (Entry &e : m_entries)
        e.isSet = {false, false, false};
    motionKnown = false;
    verbose = true;
}

bool GCodeVariables::isSame(int index, float value) const
{
    if (!validIndex(index))
        return false;
    const Entry &e = m_entries[size_t(index)];
    // Compares with the absolute value, not the written one: against a stored 10, 10.002 is the
    // same and 10.003 is not.
    return e.isSet[Absolute] && std::fabs(e.value[Absolute] - value) < 0.0025f;
}

float GCodeVariables::feedValue() const
{
    const Entry &e = m_entries[Speed];
    return e.isSet[Absolute] ? e.value[Absolute] : 0.0f;
}

void GCodeVariables::setValue(int index, float value, bool relative)
{
    if (!validIndex(index))
        return;
    Entry &e = m_entries[size_t(index)];
    const int slot = relative ? Relative : Absolute;
    e.value[size_t(slot)] = value;
    e.isSet[size_t(slot)] = true;
}

void GCodeVariables::setSpeed(float value) { setValue(Speed, value, false); }
void GCodeVariables::setPower(float value) { setValue(Power, value, false); }
void GCodeVariables::setDwell(float value) { setValue(Dwell, value, false); }

void GCodeVariables::setLastWritten(int index, float value)
{
    if (!validIndex(index))
        return;
    Entry &e = m_entries[size_t(index)];
    e.value[Written] = value;
    e.isSet[Written] = true;
}

void GCodeVariables::clearOutputMark(int index)
{
    if (!validIndex(index))
        return;
    Entry &e = m_entries[size_t(index)];
    // Drops the absolute and relative flags along with the written one.
    e.isSet = {false, false, false};
}

bool GCodeVariables::relativeOrUnset() const
{
    const Entry &e = m_entries[Distance];
    return !e.isSet[Absolute] || e.value[Absolute] == 0.0f;
}

void GCodeVariables::clearRelative(int index)
{
    if (validIndex(index))
        m_entries[size_t(index)].isSet[Relative] = false;
}

float gcodeParamValue(const GCodeVariables &vars, int index, bool relative)
{
    if (!vars.validIndex(index))
        return 0.0f;
    const GCodeVariables::Entry &e = vars.entry(index);
    const int slot = relative ? GCodeVariables::Relative : GCodeVariables::Absolute;
    // The two values never stand in for each other: asking for the relative one gives 0 even when
    // the absolute one is set.
    return e.isSet[size_t(slot)] ? e.value[size_t(slot)] : 0.0f;
}
