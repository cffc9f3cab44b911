// The GRBL and Marlin machine-settings rows, in the order the editor shows
// them.

#include "CoreGui/laser/gcode/gcodefirmwaresettings.h"

namespace {

using T = ControllerSettingType;

// Appends rows to one cleared list, so the code below reads like the table.
class RowWriter
{
public:
    // The list is held by reference, so it must outlive the writer. Clearing it here means that
    // building a layout twice into the same list does not double its rows.
    explicit RowWriter(QList<ControllerSetting> &rows) : out(rows) { out.clear(); }

    // Group, flag and text rows share one builder without a range; the type alone tells them
    // apart.
    void group(int32_t key, const QString &name) { out.append(makeFlagSetting(key, name, T::Group)); }
    void flag(int32_t key, const QString &name) { out.append(makeFlagSetting(key, name, T::Bool)); }
    void text(int32_t key, const QString &name) { out.append(makeFlagSetting(key, name, T::Text)); }
    void integer(int32_t key, const QString &name, double minimum, double maximum)
    {
        // The last argument is the number of decimals, so an integer row is a number row with
        // none.
        out.append(makeNumberSetting(key, name, T::Int, minimum, maximum, 0));
    }
    void number(int32_t key, const QString &name, double minimum, double maximum, uint32_t decimals)
    {
        out.append(makeNumberSetting(key, name, T::Double, minimum, maximum, decimals));
    }
    void choice(int32_t key, const QString &name, const ControllerSettingOptions &options)
    {
        out.append(makeChoiceSetting(key, name, options));
    }

private:
    QList<ControllerSetting> &out;
};

// The names must be read as UTF-8 because the Marlin list holds a "µ". Read as Latin-1, its two
// bytes would show as two characters.
QString s(const char *text) { return QString::fromUtf8(text); }

} // namespace

void grblSettingsLayout(QList<ControllerSetting> &rows)
{
    RowWriter w(rows);
    // Several groups carry this same key, so it does not identify a group. A row is tied to its
    // group by its place after the group row, so the order of the calls matters.
    w.group(kTopGroupKey, s("General config"));
    ControllerSettingOptions reporting;
    clearOptionList(reporting);
    appendSettingOption(reporting, makeSettingOption(0, s("Workspace Position")));
    appendSettingOption(reporting, makeSettingOption(1, s("Machine Position")));
    // Register $10 is spread over two rows: bit 0 is this choice, whose option numbers are the
    // bit's values, and bit 1 is the flag below. Machine position with buffer data shown is 1 + 2
    // = 3.
    w.choice(grblFieldKey(10, 0), s("Status: Position reporting ($10)"), reporting);
    w.flag(grblFieldKey(10, 1), s("Status: Show buffer data ($10)"));
    // Rows that stand for a whole setting use the GRBL number itself as their key, so this one is
    // $11.
    w.number(11, s("Junction deviation (mm) ($11)"), 0, 5, 4);
    w.number(12, s("Arc tolerance (mm) ($12)"), 0, 5, 4);
    w.flag(13, s("Report inches ($13)"));

    w.group(kTopGroupKey, s("Homing and Limits"));
    w.flag(20, s("Soft limits ($20)"));
    w.flag(21, s("Hard limits ($21)"));
    w.flag(22, s("Homing cycle ($22)"));
    w.number(24, s("Homing feed rate (slow) (mm/min) ($24)"), 0, 10000, 2);
    w.number(25, s("Homing seek rate (fast) (mm/min) ($25)"), 0, 10000, 2);
    w.integer(26, s("Homing debounce (ms) ($26)"), 0, 1000);
    w.number(27, s("Homing pull-off (mm) ($27)"), 0, 100, 3);
    w.integer(30, s("Max spindle speed (RPM), S-Value max ($30)"), 0, 60000);
    w.integer(31, s("Min spindle speed (RPM), S-Value min ($31)"), 0, 60000);
    w.flag(32, s("Laser mode enable ($32)"));
    w.integer(33, s("PWM Frequency (hz) ($33)"), 0, 20000);
    w.integer(34, s("PWM off value (%) ($34)"), 0, 100);
    w.integer(35, s("PWM min value (%) ($35)"), 0, 100);
    w.integer(36, s("PWM max value (%) ($36)"), 0, 100);

    // Wrong values here can stall or crash the machine: the editor keeps
    // this group closed behind its warning.
    w.group(kVendorGroupKey, s("Outputs setup"));
    w.integer(0, s("Step pulse (microseconds) ($0)"), 0, 10000);
    w.integer(1, s("Step idle delay (ms) ($1)"), 0, 1000);
    w.flag(4, s("Step enable invert ($4)"));
    w.flag(5, s("Limit pins invert ($5)"));
    w.flag(6, s("Probe pin invert ($6)"));

    static const char kLetters[] = "XYZA";
    // The index serves as bit position and as last digit of the setting number. For A, i = 3 gives
    // bit 3 of $2, $3 and $23, and the keys 103, 113, 123, 133 and 143.
    for (uint32_t i = 0; i < 4; ++i) {
        const QString l = QString(QLatin1Char(kLetters[i]));
        const QString n = QString::number(i);
        w.flag(grblFieldKey(2, i), l + s(" Step pin invert ($2)"));
        w.flag(grblFieldKey(3, i), l + s(" Direction pin invert ($3)"));
        w.flag(grblFieldKey(23, i), l + s(" Homing direction invert ($23)"));
        // The label is glued together from "$10" and the digit, so i = 2 shows "$102" beside key
        // 102. Change the key base and the label text together.
        w.number(100 + int32_t(i), l + s(" Steps per mm ($10") + n + s(")"), 0, 10000, 3);
        w.number(110 + int32_t(i), l + s(" Max rate (mm/min) ($11") + n + s(")"), 0, 100000, 3);
        w.number(120 + int32_t(i), l + s(" Acceleration (mm/sec^2) ($12") + n + s(")"), 0, 100000, 3);
        w.number(130 + int32_t(i), l + s(" Max travel (mm) ($13") + n + s(")"), 0, 100000, 3);
        w.number(140 + int32_t(i), l + s(" driver current (amps) ($14") + n + s(")"), 0, 5, 3);
    }
}

void marlinSettingsLayout(QList<ControllerSetting> &rows)
{
    RowWriter w(rows);
    w.group(kTopGroupKey, s("General config"));
    w.text(kMarlinUnitKey, s("Marlin Unit Type"));

    w.group(kTopGroupKey, s("Homing and Limits"));
    static const char kLetters[] = "XYZ";
    for (int i = 0; i < 3; ++i) {
        const QString l = QString(QLatin1Char(kLetters[i]));
        // Each axis has a block of 16 keys and uses the first three: X starts at 256, Y at 272, Z
        // at 288. The last one used is 290, clear of the 304 below.
        const int32_t base = 256 + 16 * i;
        w.number(base, l + s(" Steps per <unit>"), 0, 10000, 3);
        w.number(base + 1, l + s(" Max feedrate (<unit>/sec)"), 0, 100000, 3);
        w.number(base + 2, l + s(" Max Acceleration (<unit>/sec^2)"), 0, 100000, 3);
        // Home offsets lie outside the axis blocks, at 368 to 370, one key per axis.
        w.number(368 + i, l + s(" Home Offset"), 0, 100000, 3);
    }
    // Unlike the GRBL keys, these are not shown in the labels as firmware numbers. Code that reads
    // or writes Marlin values by key has to use the same ones.
    w.number(304, s("Tool starting acceleration (<unit>/s^2)"), 0, 10000, 3);
    w.number(305, s("Travel starting acceleration (<unit>/s^2)"), 0, 10000, 3);

    w.group(kTopGroupKey, s("Advanced Settings"));
    w.number(336, s("Minimum segment time (µs)"), 0, 1000000, 3);
    w.number(337, s("Minimum tool feedrate (<unit>/s)"), 0, 10000, 3);
    w.number(338, s("Minimum travel feedrate (<unit>/s)"), 0, 10000, 3);
    w.number(339, s("Junction deviation"), 0, 10000, 3);
    w.number(340, s("X jerk"), 0, 10000, 3);
    w.number(341, s("Y jerk"), 0, 10000, 3);
    w.number(342, s("Z jerk"), 0, 10000, 3);
}
