// The machine commands the G-code flavours build outside a job: test fire,
// tool, air, coolant and vacuum switches, and the custom flavour's abort,
// each only as text for the caller to send.

#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/powerpercent.h"

namespace {

// S(p) = p x scale x 0.01, one decimal; p held to 0-100 % as the job's are.
void appendScaledPower(const Protocol_GCode_Base &p, float percent, QByteArray &out)
{
    // With sMax 255, 12.5 % gives 31.875 and is written as 31.9.
    p.formatNumber(heldPowerPercent(percent) * p.sMax * 0.01f, 1, out);
}

} // namespace

// ---- GRBL family ----

QByteArray Protocol_GRBL::fireOnCommand(float powerPercent) const
{
    // G1 F100 is modal and stays in force after this text, which is why fireOffCommand has to send
    // a G0 as well as switching the power off.
    QByteArray out = "M3\nG1 F100 S";
    appendScaledPower(*this, powerPercent, out);
    out += '\n';
    return out;
}

QByteArray Protocol_GRBL::fireOffCommand() const { return QByteArrayLiteral("S0\nG0\nM5\n"); }

// ---- Marlin family ----

QByteArray Protocol_Marlin::powerText(float powerPercent) const
{
    QByteArray out;
    // This form carries the power twice: P is the plain percentage and S the scaled value. 50 %
    // with sMax 255 becomes "M03 P50 S127.5".
    if (snapmakerOutput) {
        out = "M03 P";
        formatNumber(heldPowerPercent(powerPercent), 1, out);
        out += " S";
    } else {
        out = marlinUseM3 || marlinInlinePower ? "M03 " : "M106 ";
        // Tool 0 gets no P word. The index is added as a single character, so it has to be 1 to 9.
        // Tool 2 at 50 % with sMax 255 and neither M3 option set gives "M106 P2 S127.5".
        if (marlinToolIndex != 0) {
            out += 'P';
            out += char('0' + marlinToolIndex);
            out += ' ';
        }
        out += 'S';
    }
    appendScaledPower(*this, powerPercent, out);
    out += '\n';
    return out;
}

QByteArray Protocol_LinuxCNC::fireOnCommand(float powerPercent) const
{
    QByteArray out = "M67 E0 Q";
    appendScaledPower(*this, powerPercent, out);
    out += '\n';
    return out;
}

// ---- Smoothieware ----

QByteArray Protocol_Smoothie::fireOnCommand(float powerPercent) const
{
    QByteArray out = "fire ";
    // The percentage itself is sent, with up to two decimals; sMax plays no part here.
    formatNumber(heldPowerPercent(powerPercent), 2, out);
    out += '\n';
    return out;
}

// ---- custom ----

namespace {

// The power of fire and tool blocks goes in through the action variables.
QByteArray powerBlock(const Protocol_GCode_Custom &p, const QString &key, float percent)
{
    // The variables object outlives the call, so it is emptied first; otherwise values set for an
    // earlier block could show up in this one. 40 % with sMax 1000 sets a power of 400.
    p.actionVariables->clear();
    p.actionVariables->setPower(heldPowerPercent(percent) / 100.0f * p.sMax);
    QByteArray out;
    // A block that fails gives an empty text, even if something had already been appended to out.
    if (!p.settings->emitBlock(key, out, *p.actionVariables, false))
        return {};
    return out;
}

} // namespace

QByteArray Protocol_GCode_Custom::fireOnCommand(float powerPercent) const
{
    return powerBlock(*this, QStringLiteral("fire_on"), powerPercent);
}

QByteArray Protocol_GCode_Custom::fireOffCommand() const
{
    return blockCommand(QStringLiteral("fire_off"));
}

QByteArray Protocol_GCode_Custom::toolOnCommand(float powerPercent) const
{
    return powerBlock(*this, useAltToolOn ? QStringLiteral("alt_tool_on") : QStringLiteral("tool_on"),
                      powerPercent);
}

QByteArray Protocol_GCode_Custom::toolOffCommand() const
{
    return blockCommand(QStringLiteral("tool_off"));
}

QByteArray Protocol_GCode_Custom::airOnCommand() const { return blockCommand(QStringLiteral("air_on")); }

QByteArray Protocol_GCode_Custom::airOffCommand() const
{
    return blockCommand(QStringLiteral("air_off"));
}

QByteArray Protocol_GCode_Custom::coolantOnCommand() const
{
    // Without the feature the text is empty, so abortCommand can append it without asking
    // hasCoolant itself.
    return hasCoolant ? blockCommand(QStringLiteral("coolant_on")) : QByteArray();
}

QByteArray Protocol_GCode_Custom::coolantOffCommand() const
{
    return hasCoolant ? blockCommand(QStringLiteral("coolant_off")) : QByteArray();
}

QByteArray Protocol_GCode_Custom::vacuumOnCommand() const
{
    return hasVacuum ? blockCommand(QStringLiteral("vacuum_on")) : QByteArray();
}

QByteArray Protocol_GCode_Custom::vacuumOffCommand() const
{
    return hasVacuum ? blockCommand(QStringLiteral("vacuum_off")) : QByteArray();
}

QByteArray Protocol_GCode_Custom::abortCommand() const
{
    QByteArray out;
    // The switch-off texts go ahead of the abort block, vacuum first, then coolant. Each needs its
    // own abort option as well as the feature.
    if (abortVacOff)
        out += vacuumOffCommand();
    if (abortCoolantOff)
        out += coolantOffCommand();
    out += blockCommand(QStringLiteral("abort"));
    return out;
}
