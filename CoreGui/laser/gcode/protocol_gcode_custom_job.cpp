// The custom G-code flavour's job text: the preamble, the body over the
// plan's items, and the moves, raster steps, Z steps and pulses, each
// written through the selected profile's blocks.

#include "CoreGui/laser/gcode/protocol_gcode_custom.h"

#include "CoreGui/laser/gcode/gcodepathwalk.h"
#include "CoreGui/laser/powerpercent.h"
#include "app/core/appstate.h"
#include "app/core/units.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

// Raster steps shorter than this, in millimetres, are left out of the block. The stored position
// is not advanced for them, so the remainder is added to the next segment instead of being lost.
constexpr float kTol = 0.0025f;

bool moved(const GCodeVariables &v, int index, float value) { return !v.isSame(index, value); }

float axisValue(const GCodeVariables &v, int index) { return gcodeParamValue(v, index, false); }

void forgetWritten(GCodeVariables &v, int index)
{
    v.entry(index).isSet[GCodeVariables::Written] = false;
}

} // namespace

float Protocol_GCode_Custom::roundAxis(float mm) const
{
    // Rounded as written, in display units, and kept in millimetres.
    static constexpr float kScale[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
    const float lf = lengthFactor();
    const float scale = kScale[std::clamp(settings->coordDecimals, 0, 9)];
    return lf > 0.0f ? std::round(mm * lf * scale) / scale / lf : mm;
}

// Stores one axis target in the job's variables for the next block. An unchanged target is dropped
// unless force is set, and force also clears the Written flag so the word is not held back as a
// repeat.
void Protocol_GCode_Custom::setAxis(int index, float target, bool force)
{
    GCodeVariables &v = *jobVariables;
    if (!force && !moved(v, index, target))
        return;
    if (force)
        forgetWritten(v, index);
    // The absolute value kept is the start plus the rounded step, not the target, so rounding
    // errors do not add up. With 3 decimals and targets 1.0006 and 2.0012 from zero, the first
    // step is 1.001 and the second 2.0012 - 1.001, rounded to 1.000. That ends at 2.001, where
    // rounding each distance alone would end at 2.002.
    if (relativeMode) {
        const float from = axisValue(v, index);
        const float step = roundAxis(target - from);
        v.setValue(index, step, true);
        v.setValue(index, from + step, false);
    } else {
        v.setValue(index, roundAxis(target), false);
    }
}

// To be called after a block has gone out: it makes the axis's absolute value the last written
// one, which later comparisons build on. An axis without an absolute value is left alone.
void Protocol_GCode_Custom::keepWritten(int index)
{
    GCodeVariables &v = *jobVariables;
    if (v.entry(index).isSet[GCodeVariables::Absolute])
        v.setLastWritten(index, axisValue(v, index));
}

// Sets up units, plane and distance mode and decides relativeMode, which the job body and the move
// writers read, so it has to run before them. Mode 1 goes to the user origin in absolute
// coordinates and then turns relative, mode 2 stays absolute, and other values are relative from
// the current position.
void Protocol_GCode_Custom::writePreamble(const QList<Shape *> &, int startFromMode,
                                          QByteArray &out)
{
    GCodeVariables &v = *jobVariables;
    out += "G00 G17 G40 ";
    settings->emitModeLine(appState().uiUnits.mode >= 2 ? 4 : 3, out, v);
    out += "G54\n";
    motionState = 0;
    if (startFromMode == 1) {
        settings->emitModeLine(1, out, v);
        // Clearing comes before the verbose flag and the origin are set, since these have to be
        // present when the move_rapid block is expanded.
        v.clear();
        v.verbose = verboseOutput;
        v.setValue(GCodeVariables::X, userOriginX, false);
        v.setValue(GCodeVariables::Y, userOriginY, false);
        emitInto("move_rapid", out, v, false);
        settings->emitModeLine(2, out, v);
        relativeMode = true;
    } else if (startFromMode == 2) {
        settings->emitModeLine(1, out, v);
        relativeMode = false;
    } else {
        settings->emitModeLine(2, out, v);
        relativeMode = true;
    }
    if (relativeMode) {
        // Relative output counts from where the head stands now.
        v.clearOutputMark(GCodeVariables::X);
        v.clearOutputMark(GCodeVariables::Y);
    }
    // With an automatic tool state the tool is switched on once here. writeMove and
    // writeRasterSegment then leave their tool blocks out.
    if (toolStateIsAutomatic)
        emitInto(useAltToolOn ? "alt_tool_on" : "tool_on", out, v, false);
}

// Leaves the cutting state before waiting: with variablePowerMode 0 the tool goes off first, then
// a bare G0 makes the motion rapid. The next cut then finds motionState 0 and writes its tool
// block again. The profile chooses the unit, so 250 ms is handed over as 250 or as 0.25.
void Protocol_GCode_Custom::writeCustomDwell(float milliseconds, QByteArray &out)
{
    GCodeVariables &v = *jobVariables;
    if (motionState == 1) {
        if (variablePowerMode == 0)
            out += toolCommand(false, true);
        out += "G0\n";
        motionState = 0;
    }
    v.setDwell(dwellIsMilliseconds ? milliseconds : milliseconds / 1000.0f);
    emitInto("dwell", out, v, false);
}

// Walks the plan's items in order. For each one it writes a layer header when the layer changes, a
// forced rapid to the start, the start delay, the passes, an overcut if asked for, the end delay
// and the Z return. Items without a layer or a path are skipped, and so are those before the
// resume point.
void Protocol_GCode_Custom::writeJobBody(const QList<Shape *> &items, QByteArray &out)
{
    // The layers are the plan's, gone once the job is written.
    const auto forgetLayer = qScopeGuard([this] { currentLayer = nullptr; });
    GCodeVariables &v = *jobVariables;
    bool zEnabled = false;
    bool negativeZ = false;
    readBool("EnableZ", zEnabled);
    readBool("RelativeZOnly", relativeZ);
    readBool("NegativeZ", negativeZ);
    bool qPulse = false;
    readBool("EnableQPulse", qPulse);
    // In a relative job a plain Z value would be read as a step, so Z has to be relative too.
    if (relativeMode)
        relativeZ = true;
    outputOffsetX = originShiftX;
    outputOffsetY = originShiftY;
    outputOffsetZ = axisValue(v, GCodeVariables::Z);
    lastZ = outputOffsetZ;
    // Neither rapid (0) nor cutting (1), so the first move in either direction counts as a change
    // of state and writes its tool block.
    motionState = -1;
    const float zSign = negativeZ ? -1.0f : 1.0f;
    const bool withZ = zEnabled && hasZAxis();
    const Units &u = appState().uiUnits;

    CutSetting *previousLayer = nullptr;
    CutSetting *commentLayer = nullptr;
    int commentPass = -1;
    const int count = int(items.size());
    for (int i = 0; i < count; ++i) {
        if (resumeFromHere && i < resumeEntry)
            continue;
        Shape *shape = items[i];
        CutSetting *layer = jobItemLayer(shape);
        if (!layer)
            continue;
        const CutSubLayer &sub = layer->subLayers.first();
        currentLayer = layer;
        // Written once for each run of neighbouring items that share a layer. useAltToolOn has to
        // be settled here, before op_start and before the tool blocks that choose between tool_on
        // and alt_tool_on.
        if (layer != previousLayer) {
            QByteArray text = layer->modeName().toUtf8() + " @ ";
            formatCustomNumber(u.speedFactor * sub.speed, settings->coordDecimals, text);
            text += ' ' + u.speedAbbrev.toUtf8() + ", ";
            formatCustomNumber(sub.maxPower, 1, text);
            text += "% power\n";
            out += settings->lineBytes(text);
            out += airCommand(sub.runBlower);
            if (qPulse) {
                v.setQPulse(sub.QPulseWidth);
                v.setFrequency(float(sub.frequency));
            }
            useAltToolOn = laserCount() == 2 && sub.enableLaser2;
            emitInto("op_start", out, v, false);
        }
        previousLayer = layer;
        speed = sub.speed;
        // The writers below compute power as powerScale * span * the vertex's own factor + base.
        // With base 10, span 40, a powerScale of 1 and a vertex factor of 0.5 this gives 30
        // percent.
        const auto [base, span, startDelay, endDelay] = jobItemPower(*layer, sub);
        PathShape *path = jobItemPath(shape);
        if (!path)
            continue;
        power = base;
        m_lastVertex = vertexPoint(*path, path->prims.first().start);
        // Forced, so both axis words go out even when the head already stands on the start point,
        // and the power level is the base until a vertex sets its own.
        writeMove(0, m_lastVertex.x - outputOffsetX, m_lastVertex.y - outputOffsetY, out,
                  kGCodeAxisNotGiven, true);
        if (withZ)
            moveZ((startZ - sub.zOffset) * zSign, out);
        if (startDelay > 0.0f) {
            if (sub.enableCutThroughStart && supportsFire())
                firePulse(sub.throughPower, startDelay, out);
            else
                writeCustomDwell(startDelay, out);
        }

        const int passes = sub.numPasses;
        const bool chain = isClosedChain(*path);
        const bool raster = layer->isImage() || layer->hasFill();
        for (int p = 0; p < passes; ++p) {
            // A negative result means the resumed job had already finished this pass, so the whole
            // pass is left out.
            const int firstPrim =
                resumedFirstPrim(resumeFromHere && i == resumeEntry, p, resumePass, resumePrimitive);
            if (firstPrim < 0)
                continue;
            // Single-pass items of one layer share a label. With several passes each item runs
            // through all of its own before the next begins, so the label comes back for every
            // item.
            if (layer != commentLayer || p != commentPass) {
                QByteArray text = "Layer " + layer->name.toUtf8();
                if (passes >= 2)
                    text += " Pass " + QByteArray::number(p + 1) + " of " +
                            QByteArray::number(passes);
                out += settings->lineBytes(text);
                if (!toolStateIsAutomatic || laserCount() == 2) {
                    // The block switches the tool on at this layer's power,
                    // not at the last layer's or at none.
                    v.setPower(heldPowerPercent(shape->powerScale * span + base) / 100.0f * sMax);
                    emitInto(useAltToolOn ? "alt_tool_on" : "tool_on", out, v, false);
                }
                commentLayer = layer;
                commentPass = p;
            }
            // Each pass shifts by zPerPass. With startZ 10, zOffset 2 and zPerPass 0.5 the passes
            // run at 8, 7.5 and 7, and with NegativeZ at -8, -7.5 and -7. Pass 0 has the height
            // already set before the start delay.
            if (withZ)
                moveZ((startZ - sub.zOffset - float(p) * sub.zPerPass) * zSign, out);
            if (!raster) {
                // Odd passes over an open chain run from its end to its start, which saves the
                // travel back. A closed chain ends where it began and keeps its direction.
                const bool backwards = passes >= 2 && (p % 2) == 1 && !chain;
                writeCustomPasses(path, firstPrim, backwards, base, span, shape->powerScale, out);
            } else {
                writeCustomRaster(path, firstPrim, base, span, shape->powerScale, out);
            }
        }

        if (!raster && passes >= 1 && sub.overcut > 0.0f && path->isClosed())
            writeCustomOvercut(path, sub.overcut, base, span, shape->powerScale, out);

        if (endDelay > 0.0f) {
            if (sub.enableCutThroughEnd && supportsFire())
                firePulse(sub.throughPower, endDelay, out);
            else
                writeCustomDwell(endDelay, out);
        }
        if (variablePowerMode == 0) {
            power = 0.0f;
            writeMove(1, axisValue(v, GCodeVariables::X), axisValue(v, GCodeVariables::Y), out,
                      kGCodeAxisNotGiven, false);
        }
        // With optimizeZ set, only the item at the list's last index returns to startZ; the ones
        // between go straight to the next height.
        if (withZ && (!optimizeZ || i == count - 1))
            moveZ(startZ * zSign, out);
    }
    if (variablePowerMode == 0)
        out += toolCommand(false, true);
    out += airCommand(false);
}

// Writes each valid primitive as one straight cut between its two ends, with a rapid in front when
// it does not start at m_lastVertex. firstPrim counts in the direction of travel: with 4
// primitives, backwards and firstPrim 1, the order is 2, 1, 0.
void Protocol_GCode_Custom::writeCustomPasses(PathShape *path, int firstPrim, bool backwards,
                                              float base, float span, float powerScale,
                                              QByteArray &out)
{
    const int n = int(path->prims.size());
    for (int k = firstPrim; k < n; ++k) {
        const Prim &prim = path->prims[backwards ? n - 1 - k : k];
        if (!validPrim(*path, prim))
            continue;
        const int from = backwards ? prim.end : prim.start;
        const int to = backwards ? prim.start : prim.end;
        const Point2 a = vertexPoint(*path, from);
        if (!(a == m_lastVertex)) {
            power = base;
            writeMove(0, a.x - outputOffsetX, a.y - outputOffsetY, out, kGCodeAxisNotGiven,
                      false);
        }
        // The factor belongs to the vertex the cut ends on, which on a backwards pass is the
        // primitive's start.
        power = powerScale * span * path->verts[to].c0x + base;
        m_lastVertex = vertexPoint(*path, to);
        writeMove(1, m_lastVertex.x - outputOffsetX, m_lastVertex.y - outputOffsetY, out,
                  kGCodeAxisNotGiven, false);
    }
}

// Continues along the path beyond its closing point for the overcut length. walkOvercut supplies
// the primitives and the fraction t of each to cover, and a step that stops part way still uses
// the power of its primitive's end vertex.
void Protocol_GCode_Custom::writeCustomOvercut(PathShape *path, float overcut, float base,
                                               float span, float powerScale, QByteArray &out)
{
    walkOvercut(*path, overcut, [&](const Prim &prim, const Point2 &a, const Point2 &b, float t, bool) {
        power = powerScale * span * path->verts[prim.end].c0x + base;
        // Every step's end is worked out from its start, the full ones too.
        m_lastVertex = pointAlong(a, b, t);
        writeMove(1, m_lastVertex.x - outputOffsetX, m_lastVertex.y - outputOffsetY, out, kGCodeAxisNotGiven,
                  false);
    });
}

// Writes the scan lines as relative steps whatever the job's mode. An absolute job is switched to
// G91 first and back at the end, and relativeAxes has to be set for exactly that stretch, or the
// blocks would disagree with the mode the machine is in.
void Protocol_GCode_Custom::writeCustomRaster(PathShape *path, int firstPrim, float base,
                                              float span, float powerScale, QByteArray &out)
{
    const bool wasRelative = relativeMode;
    if (!wasRelative)
        out += "G91\n";
    settings->relativeAxes = true;
    const int n = int(path->prims.size());
    bool afterG0Dot = false;
    for (int k = firstPrim; k < n; ++k) {
        const Prim &prim = path->prims[k];
        if (!validPrim(*path, prim))
            continue;
        const Point2 a = vertexPoint(*path, prim.start);
        const Point2 b = vertexPoint(*path, prim.end);
        if (!(a == m_lastVertex)) {
            const bool dot = a == b;
            power = base;
            bool rapid = skipWhiteRapid;
            // A zero-length primitive is a dot. The gap leading to it, and the first gap after it,
            // may be rapid through useG0ForOverscan even when skipWhiteRapid is off; afterG0Dot
            // carries that permission over one gap.
            if (dot || afterG0Dot)
                rapid = useG0ForOverscan || skipWhiteRapid;
            writeRasterSegment(0, a, out, rapid, true);
            afterG0Dot = dot && useG0ForOverscan;
        } else {
            afterG0Dot = false;
        }
        power = powerScale * span * path->verts[prim.end].c0x + base;
        writeRasterSegment(1, b, out, false, true);
        m_lastVertex = b;
    }
    settings->relativeAxes = false;
    if (!wasRelative)
        settings->emitModeLine(1, out, *jobVariables);
}

// Fills the job's variables with power, feed and axes, then expands the tool block if the state
// changes and the move block after it. An axis equal to kGCodeAxisNotGiven is left out. With
// rotary letter A the Y value is multiplied by rotaryScale and goes to A.
void Protocol_GCode_Custom::writeMove(int motion, float x, float y, QByteArray &out, float z,
                                      bool force)
{
    GCodeVariables &v = *jobVariables;
    const bool hasX = x != kGCodeAxisNotGiven;
    const bool hasY = y != kGCodeAxisNotGiven;
    const bool hasZ = z != kGCodeAxisNotGiven;
    const int yIndex = rotaryLetter == 'A' ? GCodeVariables::A : GCodeVariables::Y;
    const float yValue = rotaryLetter == 'A' && hasY ? y * rotaryScale : y;
    const float s = heldPowerPercent(power) / 100.0f * sMax;
    const bool anyMoved = (hasX && moved(v, GCodeVariables::X, x)) ||
                          (hasY && moved(v, yIndex, yValue)) ||
                          (hasZ && moved(v, GCodeVariables::Z, z));
    // A cut with no movement is still written when its power differs from the last one, since the
    // change would otherwise be lost.
    if (!force && !anyMoved &&
        ((motion == 0 && motionState == 0) ||
         (motion != 0 && motionState == 1 && v.isSame(GCodeVariables::Power, s))))
        return;
    if (motion != 0) {
        if (force || forceSValue || !v.isSame(GCodeVariables::Power, s)) {
            v.setPower(s);
            if (force || forceSValue)
                forgetWritten(v, GCodeVariables::Power);
        }
        float feed = speed;
        // Feed is worked out before the axes are set below, because the distances are measured
        // from the old position. Dividing by rotaryScale returns A to the drawing's scale: at
        // scale 2, a Y step of 10 is 20 on A and 10 again here.
        if (rotaryOutput && rotaryLetter == 'A' && hasY) {
            const double dx = hasX ? double(x) - axisValue(v, GCodeVariables::X) : 0.0;
            const double dy = rotaryScale != 0.0f
                                  ? (double(yValue) - axisValue(v, yIndex)) / rotaryScale
                                  : 0.0;
            feed = rotaryFeed(dx, dy);
        }
        if (force || std::fabs(v.feedValue() - feed) > 0.01f) {
            v.setSpeed(feed);
            if (force)
                forgetWritten(v, GCodeVariables::Speed);
        }
    }
    auto axis = [&](int index, bool given, float value) {
        if (given)
            setAxis(index, value, force);
        else
            v.clearOutputMark(index);
    };
    axis(GCodeVariables::X, hasX, x);
    axis(yIndex, hasY, yValue);
    axis(GCodeVariables::Z, hasZ, z);
    if (motion == 0) {
        if (!toolStateIsAutomatic && (motionState != 0 || force))
            emitInto("tool_off", out, v, false);
        emitInto("move_rapid", out, v, false);
        motionState = 0;
    } else {
        if (!toolStateIsAutomatic && (motionState != 1 || force))
            emitInto(useAltToolOn ? "alt_tool_on" : "tool_on", out, v, false);
        emitInto("move_cut", out, v, false);
        motionState = 1;
    }
    keepWritten(GCodeVariables::X);
    keepWritten(yIndex);
    keepWritten(GCodeVariables::Z);
}

// Moves Z with the beam off and remembers the height in lastZ. When Z carries the rotary there is
// no height to move, so nothing is written.
void Protocol_GCode_Custom::moveZ(float z, QByteArray &out)
{
    if (rotaryLetter == 'Z')
        return;
    GCodeVariables &v = *jobVariables;
    // A move without Z leaves the variable unset; the head is still where
    // the last Z move left it, and a relative step counts from there.
    const bool known = v.entry(GCodeVariables::Z).isSet[GCodeVariables::Absolute];
    const float from = known ? axisValue(v, GCodeVariables::Z) : float(lastZ);
    bool wrap = false;
    if (relativeZ) {
        // Steps are rounded to hundredths. A difference of 0.004 gives zero and returns without
        // touching lastZ, so small differences gather until they make a step.
        const float dz = std::round((z - from) * 100.0f) / 100.0f;
        if (dz == 0.0f)
            return;
        v.setValue(GCodeVariables::Z, dz, true);
        v.setValue(GCodeVariables::Z, from + dz, false);
        // A relative Z step in an absolute job needs its own switch to relative before the move
        // and back after it.
        wrap = !relativeMode;
    } else {
        if (v.isSame(GCodeVariables::Z, z))
            return;
        v.setValue(GCodeVariables::Z, z, false);
    }
    lastZ = axisValue(v, GCodeVariables::Z);
    if (wrap)
        settings->emitModeLine(2, out, v);
    if (variablePowerMode == 0 && motionState != 0)
        out += toolCommand(false, true);
    motionState = 0;
    emitInto("move_rapid", out, v, false);
    keepWritten(GCodeVariables::Z);
    if (wrap)
        settings->emitModeLine(1, out, v);
}

// Writes one burn (on is 1) or gap (on is 0) as a relative step, while the absolute position is
// kept alongside for the next difference. A gap may be a rapid, or a cut at zero power when
// rapidForBlank is false.
void Protocol_GCode_Custom::writeRasterSegment(int on, const Point2 &target, QByteArray &out,
                                               bool rapidForBlank, bool raster)
{
    GCodeVariables &v = *jobVariables;
    const int yIndex = rotaryLetter == 'A' ? GCodeVariables::A : GCodeVariables::Y;
    const float tx = target.x - outputOffsetX;
    const float ty = rotaryLetter == 'A' ? (target.y - outputOffsetY) * rotaryScale
                                         : target.y - outputOffsetY;
    const float dx = roundAxis(tx - axisValue(v, GCodeVariables::X));
    const float dy = roundAxis(ty - axisValue(v, yIndex));
    auto step = [&](int index, float d) {
        if (std::fabs(d) < kTol)
            return;
        v.setValue(index, d, true);
        v.setValue(index, axisValue(v, index) + d, false);
    };
    step(GCodeVariables::X, dx);
    step(yIndex, dy);
    const bool cut = on == 1 || !rapidForBlank;
    if (cut) {
        // Only gaps longer than 1 on either axis are sped up to skipWhiteSpeed, and only if that
        // beats the current feed. The next burn sees the difference and sets its own feed again.
        const bool fastSkip = on == 0 && skipWhite && v.feedValue() < skipWhiteSpeed &&
                              (std::fabs(dx) > 1.0f || std::fabs(dy) > 1.0f);
        float feed = fastSkip ? skipWhiteSpeed : speed;
        if (on == 1 && rotaryOutput && rotaryLetter == 'A' && rotaryScale != 0.0f)
            feed = rotaryFeed(dx, dy / rotaryScale);
        if (std::fabs(v.feedValue() - feed) > 0.01f)
            v.setSpeed(feed);
        const float s = on == 1 ? heldPowerPercent(power) / 100.0f * sMax : 0.0f;
        if (!v.isSame(GCodeVariables::Power, s))
            v.setPower(s);
    }
    const int newState = cut ? 1 : 0;
    // With the job's variables: the tool goes on at the power just set.
    if (!toolStateIsAutomatic && variablePowerMode == 0 && motionState != newState)
        emitInto(cut ? (useAltToolOn ? "alt_tool_on" : "tool_on") : "tool_off", out, v, false);
    motionState = newState;
    // Blank steps written as cuts take the raster block too: a profile whose
    // plain cut move carries no power word (Marlin's M106 lasers) would
    // otherwise burn the gaps at the last power set.
    if (!cut)
        emitInto("move_rapid", out, v, false);
    else
        emitInto(raster ? "raster" : "move_cut", out, v, false);
    keepWritten(GCodeVariables::X);
    keepWritten(yIndex);
}

// Uses the separate action variables, cleared first, so the pulse's power and dwell do not replace
// the position, power and feed that the job compares its next move with.
void Protocol_GCode_Custom::firePulse(float powerPercent, float milliseconds, QByteArray &out)
{
    GCodeVariables &v = *actionVariables;
    v.clear();
    v.setPower(heldPowerPercent(powerPercent) / 100.0f * sMax);
    v.setDwell(dwellIsMilliseconds ? milliseconds : milliseconds / 1000.0f);
    emitInto("fire_on", out, v, false);
}
