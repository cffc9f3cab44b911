#pragma once

// The template variables of the custom G-code flavour: one entry per
// variable a command block may name, each with its absolute, relative and
// last written value.

#include <QString>
#include <QStringList>

#include <array>

// A coordinate argument of this value means "axis not given".
inline constexpr float kGCodeAxisNotGiven = -1e26f;

class GCodeVariables
{
public:
    // Slot numbers as block texts name them; Distance and Motion have no
    // name and are set by the mode lines.
    enum Index : int {
        X = 0,
        Y,
        Z,
        A, // the rotary axis
        XProbe,
        YProbe,
        ZProbe,
        Speed,
        Power,
        Dwell,
        Tool,
        Distance,
        Motion,
        Frequency,
        QPulse,
        Count
    };
    // A compiled entry without a variable.
    static constexpr int NoSlot = 16;
    // The three values of an entry.
    enum Slot : int { Absolute = 0, Relative = 1, Written = 2 };

    struct Entry
    {
        std::array<float, 3> value{0.0f, 0.0f, 0.0f};
        std::array<bool, 3> isSet{false, false, false};
        bool enabled = true;
    };

    GCodeVariables();

    // Every value unset; the two state flags back to their first values.
    void clear();
    // Set and within 0.0025 of value.
    bool isSame(int index, float value) const;
    // The speed entry's value when set, else 0.
    float feedValue() const;

    void setValue(int index, float value, bool relative);
    void setSpeed(float value);
    void setPower(float value);
    void setDwell(float value);
    void setLastWritten(int index, float value);
    void clearOutputMark(int index);
    void setFrequency(float value) { setValue(Frequency, value, false); }
    void setQPulse(float value) { setValue(QPulse, value, false); }
    void setMotionLinear() { setValue(Motion, 1.0f, false); }
    void setMotionRapid() { setValue(Motion, 0.0f, false); }
    // Slot 11 unset or 0 (relative).
    bool relativeOrUnset() const;
    // The relative value is used by one written entry only.
    void clearRelative(int index);

    Entry &entry(int index) { return m_entries[size_t(index)]; }

    const Entry &entry(int index) const { return m_entries[size_t(index)]; }
    bool validIndex(int index) const { return index >= 0 && index < Count; }

    // A G0 or G1 has been written since the last clear.
    bool motionKnown = false;
    // Motion words are never suppressed.
    bool verbose = true;
    QStringList names{QString()};

private:
    std::array<Entry, Count> m_entries;
};

// With relative: the relative value when set, else 0; without: the
// absolute value when set, else 0.
float gcodeParamValue(const GCodeVariables &vars, int index, bool relative);
