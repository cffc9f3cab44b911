// The DSP controllers' machine-settings rows, family by family, in the order
// the editor shows them.

#include "CoreGui/laser/dsp/dspsettings.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/dsp/ruidamodel.h"

#include <bit>

namespace {

using T = ControllerSettingType;

// Appends rows to one list; the table code below reads like the table.
class RowWriter
{
public:
    explicit RowWriter(QList<ControllerSetting> &rows) : out(rows) { out.clear(); }

    void group(int32_t key, const char *name) { out.append(makeFlagSetting(key, label(name), T::Group)); }
    void flag(int32_t key, const char *name) { out.append(makeFlagSetting(key, label(name), T::Bool)); }
    void integer(int32_t key, const char *name, double minimum, double maximum)
    {
        out.append(makeNumberSetting(key, label(name), T::Int, minimum, maximum, 0));
    }
    void number(int32_t key, const char *name, double minimum, double maximum, uint32_t decimals)
    {
        out.append(makeNumberSetting(key, label(name), T::Double, minimum, maximum, decimals));
    }
    void choice(int32_t key, const char *name, const ControllerSettingOptions &options)
    {
        out.append(makeChoiceSetting(key, label(name), options));
    }

    // The axis blocks put the axis letter in front of the label.
    QString prefix;

private:
    QString label(const char *name) const { return prefix + QString::fromUtf8(name); }
    QList<ControllerSetting> &out;
};

ControllerSettingOptions options(std::initializer_list<std::pair<int32_t, const char *>> choices)
{
    ControllerSettingOptions list;
    clearOptionList(list);
    for (const auto &[value, text] : choices)
        appendSettingOption(list, makeSettingOption(value, QString::fromUtf8(text)));
    return list;
}

const char *const kAxisGroups[] = {"X Axis Settings", "Y Axis Settings", "Z Axis Settings",
                                   "U Axis Settings", "V Axis Settings"};
const char kAxisLetters[] = "XYZUV";

} // namespace

bool isRdc6445Class(int model)
{
    switch (model) {
    case RDC658XG:
    case RDC6445G:
    case RDC6640_Y_Cloud:
    case RDC6445S:
    case RDC6445H:
    case RDC6445G_AEON:
    case RDC8445S:
        return true;
    default:
        return false;
    }
}

bool isRuidaAxisFlagRegister(int32_t registerNumber)
{
    return registerNumber == 32 || registerNumber == 48 || registerNumber == 64 ||
           registerNumber == 80;
}

int32_t ruidaFieldKey(int32_t registerNumber, uint32_t mask)
{
    if (isRuidaAxisFlagRegister(registerNumber) && std::has_single_bit(mask) && mask > 0x80)
        return controllerFieldKey(registerNumber, uint32_t(std::countr_zero(mask) - 7));
    return controllerFieldKey(registerNumber, mask);
}

uint32_t ruidaFieldMask(int32_t key)
{
    const int32_t reg = int32_t(uint32_t(key) >> 16);
    const uint32_t selector = uint32_t(key) & 0xFFFFu;
    if (key < 0x10000)
        return 0; // a whole register
    if (isRuidaAxisFlagRegister(reg))
        return selector >= 1 && selector <= 8 ? 0x80u << selector : 0u;
    return selector;
}

void ruidaSettingsLayout(int model, QList<ControllerSetting> &rows)
{
    const bool wide = isRdc6445Class(model);
    const auto field = ruidaFieldKey;
    const ControllerSettingOptions lowHigh = options({{0, "Low"}, {1, "High"}});
    const ControllerSettingOptions tubes =
        options({{0, "Glass Tube"}, {1, "RF (no pre-ignition)"}, {2, "RF (with pre-ignition)"}});
    ControllerSettingOptions returnTo =
        options({{0, "Absolute Origin"}, {1, "No Return"}, {2, "Origin"}});
    if (wide)
        appendSettingOption(returnTo, makeSettingOption(3, QStringLiteral("Docking point")));

    RowWriter w(rows);
    w.group(kTopGroupKey, "Cut Parameters");
    w.number(5, "Idle speed (mm/s)", 0, 1000, 3);
    w.number(522, "Idle acceleration (mm/s^2)", 0, 100000, 3);
    w.number(515, "Idle delay (ms)", 0, 10000, 3);
    w.number(513, "Start speed (mm/s)", 0, 1000, 3);
    w.number(521, "Min acceleration (mm/s^2)", 0, 100000, 3);
    w.number(514, "Max acceleration (mm/s^2)", 0, 100000, 3);
    w.integer(538, "Accel factor % (0 to 200)", 0, 200);
    w.integer(540, "G0 accel factor % (0 to 200)", 0, 200);
    w.integer(539, "Speed factor % (0 to 200)", 0, 200);

    w.group(kTopGroupKey, "Engraving Parameters");
    w.number(548, "X start speed (mm/sec)", 0, 2000, 3);
    w.number(564, "Y start speed (mm/sec)", 0, 2000, 3);
    w.number(549, "X acceleration (mm/s^2)", 0, 100000, 3);
    w.number(565, "Y acceleration (mm/s^2)", 0, 100000, 3);
    w.number(14, "Line shift speed (mm/sec)", 0, 10000, 3);
    w.number(11, "Facula Size (50 - 99%)", 50, 99, 3);
    w.integer(567, "Engraving factor % (0 to 100)", 0, 100);

    w.group(kTopGroupKey, "Rotary Parameters");
    w.flag(field(550, 0x1), "Enable Rotary");
    w.number(543, "Pulses per rotation", 0, 100000000, 3);
    w.number(545, "Diameter", 0, 1000000, 3);

    w.group(kTopGroupKey, "Miscellaneous");
    w.number(526, "Focus Distance", 0, 1000000, 3);
    w.number(32 + 11, "X Axis Backlash (mm)", -1000, 1000, 3);
    w.number(48 + 11, "Y Axis Backlash (mm)", -1000, 1000, 3);
    w.flag(field(550, 0x4), "Enable wireless panel speed shift");
    w.number(561, "Wireless panel speed fast (mm/sec)", 0, 1000000, 3);
    w.number(562, "Wireless panel speed slow (mm/sec)", 0, 1000000, 3);
    if (wide) {
        w.number(533, "X Axis docking position (mm)", 0, 20000, 3);
        w.number(534, "Y Axis docking position (mm)", 0, 20000, 3);
        w.number(557, "Z Axis docking position (mm)", 0, 20000, 3);
        w.number(563, "Reset delay (ms)", 0, 1000, 3);
        w.number(568, "Status on delay (ms)", 0, 1000, 3);
        w.number(849, "Status off delay (ms)", 0, 1000, 3);
        w.number(850, "Finish delay (ms)", 0, 1000, 3);
        w.flag(field(783, 0x1), "Focus Enabled");
        w.flag(field(783, 0x8), "Z Axis return to docking");
        w.choice(field(783, 0x600), "Air Assist Mode",
                 options({{0, "On/off with laser"}, {1, "On/off by layer"}}));
    }
    w.choice(field(16, 0x400), "Engraving Mode", options({{0, "Common Mode"}, {1, "Special Mode"}}));
    w.choice(512, "Return Position", returnTo);

    w.group(kVendorGroupKey, "Vendor Settings");
    w.number(12, "Homing Speed (mm/sec)", 0, 1000000, 3);
    w.choice(field(4, 0x200), "Laser 1 Output Signal", lowHigh);
    w.choice(field(4, 0x400), "Laser 2 Output Signal", lowHigh);
    w.flag(field(4, 0x20), "Water Protect Enable, Laser 1");
    w.flag(field(4, 0x40), "Water Protect Enable, Laser 2");
    w.flag(field(4, 0x2), "Enable air-assist output");
    w.flag(field(4, 0x1), "Enable door open protect");

    for (int axis = 0; axis < 4; ++axis) {
        const int32_t b = 32 + 16 * axis;
        w.group(kSubGroupKey, kAxisGroups[axis]);
        w.flag(field(b, 0x8000), "Enable Homing");
        w.flag(field(b, 0x4000), "Limit Trigger");
        w.flag(field(b, 0x1000), "Invert Keypad Direction");
        w.flag(field(b, 0x0800), "PWM Rising Edge Valid");
        w.flag(field(b, 0x0400), "Limiter Polarity");
        w.flag(field(b, 0x0200), "Direction Polarity");
        w.number(b + 1, "Step length (um)", 0, 10000, 6);
        w.number(b + 3, "Max speed (mm/sec)", 0, 1000000, 3);
        w.number(b + 4, "Jumpoff speed (mm/s)", 0, 1000000, 3);
        w.number(b + 5, "Max acceleration (mm/s^2)", 0, 1000000, 3);
        w.number(b + 6, "Max travel (mm)", 0, 1000000, 6);
        w.number(b + 7, "Keypad jumpoff speed (mm/sec)", 0, 1000000, 3);
        w.number(b + 8, "Keypad acceleration (mm/s^2)", 0, 1000000, 3);
        w.number(b + 9, "E-Stop acceleration (mm/s^2)", 0, 1000000, 3);
        w.number(b + 10, "Home offset (mm)", 0, 1000000, 3);
        if (wide && axis == 2) {
            w.number(576, "Z Home Speed (mm/sec)", 0, 1000000, 3);
            w.number(577, "Z Work Speed (mm/sec)", 0, 1000000, 3);
        }
        if (wide && axis == 3) {
            w.number(578, "U Home Speed (mm/sec)", 0, 1000000, 3);
            w.number(579, "U Work Speed (mm/sec)", 0, 1000000, 3);
        }
    }

    w.group(kSubGroupKey, "Laser Settings");
    w.choice(field(16, 0x3), "Tube Type", tubes);
    if (model == RDC6445G_AEON)
        w.choice(field(16, 0xC), "Tube 2 Type", tubes);
    w.flag(field(16, 0x8000), "Multi-Tube Enable");
    w.flag(field(16, 0x2000), "Laser 1 Enabled");
    w.flag(field(16, 0x4000), "Laser 2 Enabled");
    w.integer(18, "Laser 1 minimum power (%)", 0, 100);
    w.integer(19, "Laser 1 maximum power (%)", 0, 100);
    w.integer(17, "Laser 1 frequency (hz)", 0, 100000);
    w.integer(26, "Laser 1 pre-ignition frequency (hz)", 0, 100000);
    w.integer(27, "Laser 1 pre-ignition percent (%)", 0, 100);
    w.integer(24, "Laser 2 minimum power (%)", 0, 100);
    w.integer(25, "Laser 2 maximum power (%)", 0, 100);
    w.integer(23, "Laser 2 frequency (hz)", 0, 100000);
    w.integer(28, "Laser 2 pre-ignition frequency (hz)", 0, 100000);
    w.integer(29, "Laser 2 pre-ignition percent (%)", 0, 100);
}

void topwisdomSettingsLayout(QList<ControllerSetting> &rows)
{
    const ControllerSettingOptions negPos = options({{0, "Negative"}, {1, "Positive"}});
    const ControllerSettingOptions edges = options({{0, "Falling Edge"}, {1, "Rising Edge"}});

    RowWriter w(rows);
    w.group(kTopGroupKey, "User Settings");
    w.number(536, "Key speed (mm/s)", 0, 1000, 3);
    w.number(521, "Idle speed (mm/s)", 0, 1000, 3);
    w.number(522, "Idle acceleration (mm/s^2)", 0, 100000, 3);
    w.number(535, "Idle jerk (mm/s^3)", 0, 10000000, 3);
    w.number(529, "Min acceleration (mm/s^2)", 0, 100000, 3);
    w.number(530, "Speed rate (0.1 to 5.0)", 0.1, 5, 2);
    w.integer(518, "Back speed (mm/s)", 1, 100);
    w.number(531, "Framing speed (mm/s)", 0, 1000, 3);
    w.number(23, "Focus height (mm)", 0, 100, 3);

    w.group(kTopGroupKey, "Rotary Settings");
    w.number(12, "Rotary diameter (mm)", 0, 10000, 3);
    w.number(10, "Reference diameter (mm)", 0, 100000, 3);
    w.number(11, "Reference resolution", 0, 1000000, 8);
    w.choice(controllerFieldKey(1, 0x70), "Machine Mode (rotary, etc)",
             options({{0, "Normal"}, {32, "Rotary mode"}, {48, "Metal cutting"}, {64, "Rotating knife"}}));

    w.group(kVendorGroupKey, "Manufacturer Settings");
    for (int axis = 0; axis < 5; ++axis) {
        const int32_t b = 32 + 16 * axis;
        w.group(kSubGroupKey, kAxisGroups[axis]);
        w.prefix = QString(QChar::fromLatin1(kAxisLetters[axis])) + QLatin1Char(' ');
        w.choice(controllerFieldKey(b, 0x4000), "Pulse Edge", edges);
        w.flag(controllerFieldKey(b, 0x2000), "Limit Enabled");
        w.choice(controllerFieldKey(b, 0x1000), "Keypad Direction", negPos);
        w.choice(controllerFieldKey(b, 0x0400), "Homing Direction", negPos);
        w.choice(controllerFieldKey(b, 0x0200), "Limit Switch Polarity", negPos);
        w.number(b + 1, "Step length (um)", 0, 1000, 6);
        w.number(b + 3, "Max Speed (mm/sec)", 0, 10000, 3);
        w.number(b + 4, "Corner Speed (mm/sec)", 0, 1000, 3);
        w.number(b + 5, "Max Accel (mm/sec^2)", 0, 100000, 3);
        w.number(b + 6, "Range (mm)", 0, 10000, 3);
        w.number(b + 8, "Max Jerk (mm/sec^3)", 0, 100000, 3);
        w.prefix.clear();
    }

    w.group(kSubGroupKey, "Laser Settings");
    w.choice(controllerFieldKey(16, 0x18), "Tube Type",
             options({{0, "Glass Tube"}, {8, "Coherent"}, {16, "RF"}}));
    w.integer(17, "Laser pwm rate (hz)", 0, 100);
    w.integer(18, "Laser minimum power (%)", 0, 100);
    w.integer(19, "Laser maximum power (%)", 0, 100);
    w.choice(controllerFieldKey(22, 0x1), "PWM polarity", negPos);
    w.flag(controllerFieldKey(4, 0x1), "Door Protect Enable");
    w.flag(controllerFieldKey(4, 0x4), "Water Protect Enable");
    // The same register as "Idle acceleration (mm/s^2)".
    w.number(522, "Pulse time (ms)", 0, 5000, 3);
}

void trocenSettingsLayout(QList<ControllerSetting> &rows)
{
    const ControllerSettingOptions negPos = options({{0, "Negative"}, {1, "Positive"}});
    const ControllerSettingOptions edges = options({{0, "Falling Edge"}, {1, "Rising Edge"}});

    RowWriter w(rows);
    w.group(kTopGroupKey, "User Settings");
    w.number(5, "Idle speed (mm/s)", 0, 1000, 3);
    w.number(513, "Start speed (mm/s)", 0, 1000, 3);
    w.number(521, "Min acceleration (mm/s^2)", 0, 10000, 3);
    w.number(522, "Idle acceleration (mm/s^2)", 0, 100000, 3);
    w.number(514, "Cutting acceleration (mm/s^2)", 0, 100000, 3);
    w.number(549, "Engraving acceleration (mm/s^2)", 0, 100000, 3);
    w.number(532, "Idle jerk limit (mm/s^3)", 0, 10000000, 3);
    w.number(529, "Cutting jerk limit (mm/s^3)", 0, 10000000, 3);
    w.number(530, "Speed factor", 0.1, 5, 1);
    w.number(12, "X/Y homing speed (mm/s)", 0.1, 1000, 3);
    w.number(112, "Z homing speed (mm/s)", 0.1, 1000, 3);
    w.number(113, "U homing speed (mm/s)", 0.1, 1000, 3);
    w.number(259, "Z axis speed (mm/s)", 0.1, 1000, 3);
    w.number(260, "U axis speed (mm/s)", 0.1, 1000, 3);
    w.number(257, "Keypad move speed (mm/s)", 0.1, 1000, 3);
    w.number(1402, "Frame move speed (mm/s)", 0.1, 1000, 3);
    w.number(1403, "Frame cut speed (mm/s)", 0.1, 1000, 3);

    w.group(kVendorGroupKey, "Manufacturer Settings");
    for (int axis = 0; axis < 4; ++axis) {
        const int32_t b = 32 + 16 * axis;
        w.group(kSubGroupKey, kAxisGroups[axis]);
        w.prefix = QString(QChar::fromLatin1(kAxisLetters[axis])) + QLatin1Char(' ');
        w.choice(controllerFieldKey(b, 0x2000), "Pulse Edge", edges);
        w.choice(controllerFieldKey(b, 0x1000), "Keypad Direction", negPos);
        w.choice(controllerFieldKey(b, 0x0400), "Limit Switch Polarity", negPos);
        w.choice(controllerFieldKey(b, 0x0200), "Homing Direction", negPos);
        w.number(b + 1, "Step length (um)", 0, 1000, 6);
        w.number(b + 3, "Max Speed (mm/sec)", 0, 10000, 3);
        w.number(b + 4, "Start Speed (mm/sec)", 0, 1000, 3);
        w.number(b + 5, "Max Accel (mm/sec^2)", 0, 100000, 3);
        w.number(b + 6, "Range (mm)", 0, 10000, 3);
        w.prefix.clear();
    }
}

void Protocol_Ruida::machineSettingsLayout(QList<ControllerSetting> &rows) const
{
    ruidaSettingsLayout(model, rows);
}

void Protocol_Topwisdom::machineSettingsLayout(QList<ControllerSetting> &rows) const
{
    topwisdomSettingsLayout(rows);
}

void Protocol_Trocen::machineSettingsLayout(QList<ControllerSetting> &rows) const
{
    trocenSettingsLayout(rows);
}
