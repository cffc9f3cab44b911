// Writing a compiled custom G-code block: variable values in display units,
// optional words and gated lines, motion-word suppression, and the mode
// lines that put the machine back into the modes every block starts from.

#include "CoreGui/laser/gcode/gcodesettings.h"

#include "CoreGui/laser/gcode/gcodevariables.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"

#include <QDebug>

#include <map>
#include <set>

namespace {

bool isAxisSlot(int slot) { return slot >= 0 && slot <= 6; }

// An unset or out-of-range slot reads as 0, just like a real 0. Callers that must tell them apart
// also check isSet or motionKnown.
float valueOf(const GCodeVariables &vars, int slot)
{
    if (!vars.validIndex(slot))
        return 0.0f;
    const GCodeVariables::Entry &e = vars.entry(slot);
    return e.isSet[GCodeVariables::Absolute] ? e.value[GCodeVariables::Absolute] : 0.0f;
}

} // namespace

// Power is written unscaled. Speed goes from per second to per minute: in modes 4 and 5 a value of
// 25.4 becomes 25.4 * 60 / 25.4 = 60, otherwise lengthFactor applies. Speed also gets one decimal
// fewer than the coordinates.
void GCodeSettings::formatValue(int slot, float v, QByteArray &out) const
{
    const Units &u = appState().uiUnits;
    float scaled = v;
    int decimals = coordDecimals;
    if (slot == GCodeVariables::Power) {
        decimals = powerDecimals;
    } else if (slot == GCodeVariables::Speed) {
        scaled = (u.mode == 4 || u.mode == 5) ? v * 60.0f / 25.4f : v * 60.0f * u.lengthFactor;
        decimals = coordDecimals - 1;
    } else {
        scaled = v * u.lengthFactor;
    }
    gcodeFormatNumber(scaled, decimals, false, out);
}

// An empty text compiles to no entries, and then the fallback is used if it exists and compiled.
// Otherwise the block itself is returned. The pointer leads into blocks, so it must not be kept
// across setBlocks, which clears that map.
const GCodeBlockList *GCodeSettings::resolveBlock(const QString &key) const
{
    auto it = blocks.constFind(key);
    if (it == blocks.cend())
        return nullptr;
    if (it->entries.isEmpty()) {
        const auto fb = blocks.constFind(blockFallbacks.value(key));
        if (fb != blocks.cend() && fb->compiled)
            return &*fb;
    }
    return &*it;
}

// False means no such block, or one that did not compile; a block that had nothing to write still
// gives true.
bool GCodeSettings::emitBlock(const QString &key, QByteArray &out, GCodeVariables &vars,
                              bool force)
{
    const GCodeBlockList *block = resolveBlock(key);
    return block && render(*block, out, vars, force);
}

bool GCodeSettings::render(const GCodeBlockList &block, QByteArray &out, GCodeVariables &vars,
                           bool force)
{
    if (!block.compiled) {
        qDebug() << "Custom G-code block not written:" << block.error;
        return false;
    }
    // Written straight into out; start marks where this block begins.
    QByteArray &buf = out;
    const qsizetype start = out.size();
    // An earlier block may have left other modes behind than the baseline. If it switched to
    // relative while the baseline is absolute, this block starts with a G90 line.
    if (imperialUnits != imperialBaseline)
        emitModeLine(imperialBaseline ? 4 : 3, buf, vars);
    if (absoluteMode != absoluteBaseline)
        emitModeLine(absoluteBaseline ? 1 : 2, buf, vars);

    auto relativeAxis = [&](int slot) { return relativeAxes && isAxisSlot(slot); };
    // A relative axis counts as changed only while a relative value is pending, because its
    // absolute value is not what gets written.
    auto changed = [&](int slot) {
        if (!vars.validIndex(slot))
            return false;
        const GCodeVariables::Entry &e = vars.entry(slot);
        if (e.isSet[GCodeVariables::Relative])
            return true;
        return !relativeAxis(slot) && e.isSet[GCodeVariables::Absolute] &&
               (!e.isSet[GCodeVariables::Written] ||
                e.value[GCodeVariables::Absolute] != e.value[GCodeVariables::Written]);
    };

    std::set<int> dropped;
    // A plain reference whose variable holds no value would leave its word
    // bare ("M106 S" is full power on a Marlin laser): its line is left out.
    if (!force) {
        for (const GCodeBlockEntry &e : block.entries) {
            // An optional word can drop out by itself, so it does not cost the whole line.
            if (!e.hasVariable || e.hasCommand || e.isDirective)
                continue;
            const bool known = vars.validIndex(e.slot) &&
                               (vars.entry(e.slot).isSet[GCodeVariables::Absolute] ||
                                vars.entry(e.slot).isSet[GCodeVariables::Relative]);
            // insert reports a line as new only once, so a line with two empty variables is logged
            // once.
            if (!known && dropped.insert(e.lineIndex).second && debugLogFlag)
                qDebug().noquote() << "Custom G-code line left out: {" + e.variableName + "} has no value in"
                                   << block.sourceText;
        }
    }
    // One changed gate is enough to keep a line: of two starred variables on it, either will do.
    // This has to be settled before the writing loop, which updates the state that changed
    // compares with.
    if (!force && block.hasGates) {
        std::map<int, bool> gated; // line index -> one of its slots changed
        for (const GCodeBlockEntry &e : block.entries)
            if (e.gatesLine && e.hasVariable)
                gated[e.lineIndex] = gated[e.lineIndex] || changed(e.slot);
        for (const auto &[line, keep] : gated)
            if (!keep)
                dropped.insert(line);
    }

    for (const GCodeBlockEntry &e : block.entries) {
        // A skipped comment leaves its line break to be written, as that is a separate entry.
        if ((!dropped.empty() && dropped.count(e.lineIndex)) ||
            (suppressComments && e.isComment))
            continue;
        if (e.isDirective) {
            // Distance is 1 for absolute and 0 for relative, as emitModeLine sets it. Without
            // force, REL needs G91 only if Distance is set and not 0, and ABS needs G90 unless it
            // is 1. Neither changes Distance, so RESTORE still reads the mode in force before
            // them.
            const float distance = valueOf(vars, GCodeVariables::Distance);
            const bool distanceSet =
                vars.entry(GCodeVariables::Distance).isSet[GCodeVariables::Absolute];
            QString word;
            if (e.directive == 0 && (force || (distanceSet && distance != 0.0f)))
                word = QStringLiteral("G91");
            else if (e.directive == 1 && (force || distance != 1.0f))
                word = QStringLiteral("G90");
            else if (e.directive == 2)
                word = vars.relativeOrUnset() ? QStringLiteral("G91") : QStringLiteral("G90");
            if (!word.isEmpty())
                buf += e.text.arg(word).toUtf8();
            continue;
        }
        bool write = !e.hasVariable;
        float v = 0.0f;
        bool valueSet = false;
        if (e.hasVariable && vars.validIndex(e.slot)) {
            GCodeVariables::Entry &slot = vars.entry(e.slot);
            valueSet = slot.isSet[GCodeVariables::Absolute];
            if (valueSet && !relativeAxis(e.slot))
                v = slot.value[GCodeVariables::Absolute];
            if (force)
                write = true;
            // A pending relative value wins over the absolute one and is written even when it
            // equals the last value.
            if (slot.isSet[GCodeVariables::Relative]) {
                v = slot.value[GCodeVariables::Relative];
                write = true;
                vars.clearRelative(e.slot);
            }
        } else if (e.hasVariable) {
            write = force;
        }
        // G0 and G1 stay in force until changed, so repeating the current one is left out.
        // motionKnown is needed because an unset motion also reads as 0 and would pass for rapid.
        if (!vars.verbose && !force && vars.motionKnown) {
            const float motion = valueOf(vars, GCodeVariables::Motion);
            if ((e.modalCode == 5 && motion == 0.0f) || (e.modalCode == 6 && motion == 1.0f))
                write = false;
        }
        // A plain reference is written whenever its absolute value is set, a bracketed one only
        // when that differs from the last written: with 20 written before and 20 now, "[S]{power}"
        // adds nothing.
        if (!write && e.hasVariable && vars.validIndex(e.slot) && !relativeAxis(e.slot) &&
            valueSet) {
            const GCodeVariables::Entry &slot = vars.entry(e.slot);
            write = !e.hasCommand || !slot.isSet[GCodeVariables::Written] ||
                    v != slot.value[GCodeVariables::Written];
        }
        if (!write)
            continue;
        // The tracked motion changes only for words really written; setting it for a skipped word
        // would put it out of step with the output.
        if (e.modalCode == 5) {
            vars.setMotionRapid();
            vars.motionKnown = true;
        } else if (e.modalCode == 6) {
            vars.setMotionLinear();
            vars.motionKnown = true;
        }
        if (!e.hasVariable) {
            for (const QByteArray &piece : e.pieces)
                buf += piece;
        } else {
            // The value goes between neighbouring pieces: for "S" and an empty piece, that is S
            // followed by the number.
            for (qsizetype k = 0; k < e.pieces.size(); ++k) {
                if (k > 0)
                    formatValue(e.slot, v, buf);
                buf += e.pieces[k];
            }
            // The value is stored as it was before unit scaling, so later comparisons do not
            // depend on the display units.
            if (vars.validIndex(e.slot))
                vars.setLastWritten(e.slot, v);
        }
        // Only the current modes move here, not the baselines; that difference makes the next
        // render write a mode line.
        if (e.modalCode == 1)
            absoluteMode = true;
        else if (e.modalCode == 2)
            absoluteMode = false;
        else if (e.modalCode == 3)
            imperialUnits = false;
        else if (e.modalCode == 4)
            imperialUnits = true;
    }
    // start was taken before any mode line, so a block that began with one has 'G' as its first
    // byte and gets its line end. '~' and '!' are GRBL realtime characters, acted on when
    // received, without a line end.
    if (out.size() > start && !out.endsWith('\n')) {
        const char first = out.at(start);
        const bool realtime = (flavour == 1 || flavour == 2) && (first == '~' || first == '!');
        if (!realtime)
            out += '\n';
    }
    return true;
}

// Modes 1 to 4 set the current mode and the baseline together, so the next render sees no
// difference, and they end as a line. Modes 5 and 6 end in a blank, so that more words can follow
// on the same line. Any other number writes nothing and returns false.
bool GCodeSettings::emitModeLine(int mode, QByteArray &out, GCodeVariables &vars)
{
    QByteArray line;
    switch (mode) {
    case 1:
        line = "G90" + lineText(QStringLiteral("Restore absolute mode"));
        absoluteMode = absoluteBaseline = true;
        vars.setValue(GCodeVariables::Distance, 1.0f, false);
        break;
    case 2:
        line = "G91" + lineText(QStringLiteral("Restore relative mode"));
        absoluteMode = absoluteBaseline = false;
        vars.setValue(GCodeVariables::Distance, 0.0f, false);
        break;
    case 3:
    case 4:
        if (flavour == 8)
            return true; // UCCNC keeps its units
        if (mode == 3) {
            line = "G21" + lineText(QStringLiteral("Restore metric mode"));
            imperialUnits = imperialBaseline = false;
            coordDecimals = 3;
        } else {
            line = "G20" + lineText(QStringLiteral("Restore imperial mode"));
            imperialUnits = imperialBaseline = true;
            // Inches need the extra decimal: a step of 0.001 inch is 0.0254 mm, one of 0.0001 inch
            // is 0.00254 mm.
            coordDecimals = 4;
        }
        break;
    case 5:
        line = "G0";
        vars.setMotionRapid();
        break;
    case 6:
        line = "G1";
        vars.setMotionLinear();
        break;
    default:
        return false;
    }
    if (!line.endsWith('\n'))
        line += mode <= 4 ? '\n' : ' ';
    out += line;
    return true;
}
