// The xTool job text: comment header, user scripts, the xTool machine header,
// the body per item and pass with the xTool line writers and the relative
// scan-line writer, the process-offset wrap of a rotary job, and the end moves.

#include "CoreGui/laser/xtool/protocol_xtool.h"

#include "CoreGui/laser/gcode/gcodepathwalk.h"
#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "app/core/units.h"
#include "job/plan/cutplan.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"

#include <QDebug>

#include <cmath>

namespace {

// Room for the first megabyte of job text, so short jobs never reallocate.
constexpr qsizetype kJobReserve = 1048576;
// Design-unit steps shorter than this are left out per axis in writeScanMove. Nothing is lost:
// posX and posY do not advance for them, so two drifts of 0.003 come out as one step of 0.006.
constexpr double kMinStep = 0.005;

// Adding 0 turns a negated zero into a plain one.
QByteArray general6(float v) { return QByteArray::number(double(v + 0.0f), 'g', 6); }

} // namespace

bool Protocol_XTool::GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool)
{
    return generateJob(plan.items, options, out);
}

// Settles the rotary axis, then the job origin, then the bounds, because each step reads members
// set by the one before. The text is appended to what out already holds. The header sets
// relativeMode, which the wrap, the body and the scan lines all go by.
bool Protocol_XTool::generateJob(const QList<Shape *> &items, const JobOptions &options,
                                 QByteArray &out)
{
    out.reserve(out.size() + kJobReserve);
    const int mode = int(options.startFromMode);
    setRotaryOutput(options.rotaryMode != 0, options.rotaryAxis, options.rotarySteps,
                    options.rotaryDiameter);
    // A job on an S1 drives U whatever axis was asked for.
    if (options.rotaryMode && firmwareEndsWithS1())
        rotaryLetter = 'U';

    jobOriginX = options.originX;
    jobOriginY = options.originY;
    const float offsetX = device ? device->processOffsetX : 0.0f;
    const float offsetY = device ? device->processOffsetY : 0.0f;
    // Lowering the origin raises the written coordinates: with origin 30 and offset 5 a point at
    // 50 comes out at 25 instead of 20. With a rotary only X is shifted here.
    if (device && device->enableProcessOffset) {
        jobOriginX -= offsetX;
        if (!rotaryOutput)
            jobOriginY -= offsetY;
    }

    Rect2 bounds = boundsOfShapes(items);
    // Mode 0 runs from where the head stands, so its bounds are given from the job origin; the
    // other modes keep design coordinates.
    if (mode == 0) {
        bounds.x -= jobOriginX;
        bounds.y -= jobOriginY;
    }
    jobBounds = bounds;

    out += "; " + programTitle().toLatin1() + '\n';
    out += "; " + name().toLatin1() + " device profile, " + gcodeOriginText(mode) + '\n';
    out += "; Bounds: X";
    gcodeFormatNumber(bounds.x, 2, false, out);
    out += " Y";
    gcodeFormatNumber(bounds.y, 2, false, out);
    out += " to X";
    gcodeFormatNumber(bounds.x + bounds.width, 2, false, out);
    out += " Y";
    gcodeFormatNumber(bounds.y + bounds.height, 2, false, out);
    out += '\n';

    // The user's script goes before the machine header, so the units, feed and distance mode that
    // the header writes override what the script leaves behind.
    QString script;
    if (device && device->getSettingString("StartGCode", script) && !script.isEmpty())
        out += "\n;USER START SCRIPT\n" + script.toLatin1() + "\n;USER START SCRIPT\n\n";

    writeHeader(mode, out);

    // A rotary on its own axis leaves the head's Y alone, so the process
    // offset is a move of the head around the body.
    const bool wrap = rotaryOutput && rotaryLetter != 'Y';
    auto wrapMove = [&](float x, float y) {
        out += "\nG91\nG0 X" + general6(x) + " Y" + general6(y) + '\n';
        // An absolute body must not run in the wrap's relative mode.
        if (!relativeMode)
            out += "G90\n";
    };
    // The body does not count this move in posX and posY, so the same move with opposite signs has
    // to follow it. Otherwise the footer's return move for mode 0 would end beside the starting
    // point.
    if (wrap)
        wrapMove(offsetX, offsetY);
    writeJobBody(items, options, out);
    if (wrap)
        wrapMove(-offsetX, -offsetY);
    writeFooter(mode, out);

    script.clear();
    if (device && device->getSettingString("EndGCode", script) && !script.isEmpty())
        out += "\n;USER END SCRIPT\n" + script.toLatin1() + "\n;USER END SCRIPT\n";
    out += "M18\n";
    return true;
}

// Writes the set-up commands and chooses the distance mode. relativeMode has to match the last G90
// or G91 written, since the body decides by it whether scan lines need their own G91.
void Protocol_XTool::writeHeader(int startFromMode, QByteArray &out)
{
    out += "M9 S0 N0\nM101\nM17 S1\nM106 S0\nM3 S0\n";
    motionState = 0;
    out += "G0 F3000\nG21\n";
    coordDecimals = 3;
    relativeMode = false;
    switch (startFromMode) {
    case 0:
        out += "G91\n";
        relativeMode = true;
        break;
    // Mode 1 travels to the user origin in absolute coordinates first and only then turns
    // relative, so the body's steps count from that origin.
    case 1:
        if (firmwareStartsWithD1())
            out += "M28\nM17 S1\n";
        out += "G90\nG0 X";
        gcodeFormatNumber(userOriginX, coordDecimals, false, out);
        out += " Y";
        gcodeFormatNumber(userOriginY, coordDecimals, false, out);
        out += "\nG91\n";
        relativeMode = true;
        break;
    case 2:
        if (firmwareStartsWithD1())
            out += "M28\nM17 S1\n";
        out += "G90\n";
        relativeMode = false;
        break;
    default:
        break;
    }
}

// Runs the items in order and keeps the modal state in members: position, feed, power and motion
// word. The line writers compare against these to leave out words that have not changed, so they
// are reset here before the first move.
void Protocol_XTool::writeJobBody(const QList<Shape *> &items, const JobOptions &options,
                                  QByteArray &out)
{
    constantPowerLayer = true;
    posX = posY = posZ = 0.0;
    bool zEnabled = false;
    // Per job: an earlier job's relative text must not decide this one's Z.
    relativeZOnly = false;
    negativeZ = false;
    if (device) {
        device->getSettingBool("EnableZ", zEnabled);
        device->getSettingBool("RelativeZOnly", relativeZOnly);
        device->getSettingBool("NegativeZ", negativeZ);
    }
    if (relativeMode)
        relativeZOnly = true;
    // No real height equals this value, so the first absolute Z target differs from the remembered
    // one. Relative Z starts from 0 instead.
    if (!relativeZOnly)
        posZ = -10000.0;
    // Negative values match no real speed or power, so the first cutting line states both its F
    // and its S.
    lastFeed = -1.0f;
    lastPower = -1.0f;
    motionState = -1;
    const float zSign = negativeZ ? -1.0f : 1.0f;
    const bool withZ = hasZAxis() && zEnabled;
    materialHeight = options.startZ;
    const Units &u = appState().uiUnits;
    const bool resume = options.startFromHere;

    CutSetting *describedLayer = nullptr;
    CutSetting *commentLayer = nullptr;
    int commentPass = -1;
    const int count = int(items.size());
    for (int i = 0; i < count; ++i) {
        // Skipped items write nothing, not even their layer description; that appears with the
        // first item that does run.
        if (resume && i < options.resumeItem)
            continue;
        Shape *shape = items[i];
        CutSetting *layer = jobItemLayer(shape);
        if (!layer)
            continue;
        const CutSubLayer &sub = layer->subLayers.first();
        currentLayer = layer;
        // Only the previously described layer is remembered. Items from layers A, B, A therefore
        // give three descriptions, and the air command is renewed with each.
        if (layer != describedLayer) {
            out += "; " + layer->modeName().toLatin1() + " @ ";
            gcodeFormatNumber(sub.speed * u.speedFactor, coordDecimals, false, out);
            out += ' ' + u.speedAbbrev.toLatin1() + ", ";
            gcodeFormatNumber(sub.maxPower, 1, false, out);
            out += "% power\n";
            out += airCommand(sub.runBlower);
            describedLayer = layer;
        }
        const auto [base, span, startDelay, endDelay] = jobItemPower(*layer, sub);
        PathShape *path = jobItemPath(shape);
        if (!path)
            continue;
        // speed and power are members that the line writers read, so both have to be set before
        // the first move of the item.
        speed = sub.speed;
        power = base;
        writeMove(false, vertexPoint(*path, path->prims.first().start), out, true);
        constantPowerLayer = sub.forceConstantPower;
        // No vertex has index -1, so the first primitive starts with a positioning call. Where the
        // head is already there, writeScanMove drops that call as too short.
        m_lastVertex = -1;
        if (withZ)
            writeZ((materialHeight - sub.zOffset) * zSign, out);
        auto dwell = [&](float ms) {
            if (ms <= 0.0f)
                return;
            // The pause is entered from G0 and not from a running G1. motionState follows, so the
            // remembered motion word stays the one last written.
            if (motionState == 1) {
                out += "G0\n";
                motionState = 0;
            }
            out += "G4 P";
            gcodeFormatNumber(ms, 0, false, out);
            out += '\n';
        };
        dwell(startDelay);

        const int passes = sub.numPasses;
        const bool scan = sub.type == CutType_Fill || sub.type == CutType_Image;
        // An open path is run to and fro: pass 1 over vertices 0, 1, 2 ends at 2, and pass 2
        // starts from 2 without travelling back. A closed chain ends where it began and keeps its
        // direction. Scan passes do not use this.
        const bool reverseOdd = passes > 1 && !isClosedChain(*path);
        for (int p = 0; p < passes; ++p) {
            // A negative result means that this pass was finished before the resume point.
            const int firstPrim = resumedFirstPrim(resume && i == options.resumeItem, p, options.resumePass,
                                                   options.resumePrimitive);
            if (firstPrim < 0)
                continue;
            if (layer != commentLayer || p != commentPass) {
                out += "; Layer " + layer->name.toLatin1();
                if (passes > 1)
                    out += " Pass " + QByteArray::number(p + 1) + " of " +
                           QByteArray::number(passes);
                out += '\n';
                commentLayer = layer;
                commentPass = p;
            }
            // Each pass moves the height by zPerPass: material height 10, offset 2 and 0.5 per
            // pass give 8, 7.5 and 7. With NegativeZ the same heights are written as -8, -7.5 and
            // -7.
            if (withZ)
                writeZ((materialHeight - sub.zOffset - float(p) * sub.zPerPass) * zSign, out);
            if (scan) {
                writeScanPass(path, firstPrim, base, span, shape->powerScale, out);
            } else {
                writeVectorPass(path, firstPrim, reverseOdd && (p % 2) == 1, base, span,
                                shape->powerScale, out);
                if (p == passes - 1 && sub.overcut > 0.0f && path->isClosed())
                    writeOvercut(path, sub.overcut, base, span, shape->powerScale, out);
            }
        }
        dwell(endDelay);
        if (withZ && (!optimizeZ || i == count - 1))
            writeZ(materialHeight * zSign, out);
    }
    out += airCommand(false);
    constantPowerLayer = false;
}

// firstPrim counts in running order, so a backwards pass resumed at 2 starts with the third
// primitive from the end. A travel move is written only where a primitive does not begin at the
// vertex just reached.
void Protocol_XTool::writeVectorPass(PathShape *path, int firstPrim, bool backwards, float base,
                                     float span, float powerScale, QByteArray &out)
{
    const int n = int(path->prims.size());
    for (int k = firstPrim; k < n; ++k) {
        const Prim &prim = path->prims[backwards ? n - 1 - k : k];
        if (!validPrim(*path, prim))
            continue;
        const int from = backwards ? prim.end : prim.start;
        const int to = backwards ? prim.start : prim.end;
        if (from != m_lastVertex) {
            power = base;
            writeMove(false, vertexPoint(*path, from), out, false);
        }
        // The power comes from the vertex being approached: base 10, span 40, scale 1 and a vertex
        // value of 0.5 give 30.
        power = powerScale * span * path->verts[to].c0x + base;
        writeMove(true, vertexPoint(*path, to), out, false);
        m_lastVertex = to;
    }
}

// Writes cutting moves only and no travel, so it has to follow directly on the last pass, while
// the head still stands at the path's closing point.
void Protocol_XTool::writeOvercut(PathShape *path, float overcut, float base, float span,
                                  float powerScale, QByteArray &out)
{
    walkOvercut(*path, overcut, [&](const Prim &prim, const Point2 &a, const Point2 &b, float t, bool last) {
        power = powerScale * span * path->verts[prim.end].c0x + base;
        writeMove(true, last ? pointAlong(a, b, t) : b, out, false);
        // A cut short ends between vertices.
        m_lastVertex = last ? -1 : prim.end;
    });
}

void Protocol_XTool::writeScanPass(PathShape *path, int firstPrim, float base, float span,
                                   float powerScale, QByteArray &out)
{
    // writeScanMove writes differences, not positions, so an absolute job is switched to relative
    // for this pass and back again at its end.
    if (!relativeMode)
        out += "G91\n";
    const int n = int(path->prims.size());
    bool afterSinglePoint = false;
    for (int k = firstPrim; k < n; ++k) {
        const Prim &prim = path->prims[k];
        if (!validPrim(*path, prim))
            continue;
        if (prim.start != m_lastVertex) {
            const Point2 a = vertexPoint(*path, prim.start);
            // A primitive without length only positions the head. With useG0ForOverscan both the
            // travel to such a point and the next travel after it are rapid; the cut to its own
            // end is too short to be written.
            const bool single = prim.start == prim.end || a == vertexPoint(*path, prim.end);
            power = base;
            bool rapid = skipWhiteRapid;
            if (single || (useG0ForOverscan && afterSinglePoint))
                rapid = useG0ForOverscan || skipWhiteRapid;
            writeScanMove(false, a, out, rapid);
            afterSinglePoint = single;
        } else {
            afterSinglePoint = false;
        }
        power = powerScale * span * path->verts[prim.end].c0x + base;
        writeScanMove(true, vertexPoint(*path, prim.end), out, false);
        m_lastVertex = prim.end;
    }
    if (!relativeMode)
        out += "G90\n";
}

// Writes one relative line from the remembered position to the point. Feed and power are added
// only to G1 lines, and the position is advanced at the end by what was written.
void Protocol_XTool::writeScanMove(bool cutting, const Point2 &point, QByteArray &out,
                                   bool overscanRapid)
{
    const double px = double(point.x) - double(jobOriginX);
    const double py = double(point.y) - double(jobOriginY);
    if (nearlyEqual(float(px), float(posX)) && nearlyEqual(float(py), float(posY)))
        return;
    const double sx = px - posX;
    const double sy = py - posY;
    if (std::fabs(sx) < kMinStep && std::fabs(sy) < kMinStep)
        return;
    const bool g1 = cutting || !overscanRapid;
    if (g1) {
        out += "G1 ";
        motionState = 1;
    } else {
        out += "G0 ";
        motionState = 0;
    }
    double wx = 0.0, wy = 0.0;
    if (std::fabs(sx) >= kMinStep) {
        out += 'X';
        wx = gcodeFormatNumber(float(sx), coordDecimals, false, out);
    }
    if (std::fabs(sy) >= kMinStep) {
        // The rotary factor applies to the written number alone and is divided out again for the
        // position: a step of 5 at scale 2 is written as 10 but counts as 5.
        out += rotaryLetter;
        const int d = rotaryLetter == 'A' ? 3 : coordDecimals;
        wy = double(gcodeFormatNumber(float(sy * double(rotaryScale)), d, false, out)) /
             double(rotaryScale);
    }
    if (g1) {
        // A blank G1 stretch longer than 1 on either axis may run at the skip speed, provided that
        // is the faster one. The normal feed is then held back, because the skip feed takes its
        // place on the same line.
        const bool fast = !cutting && (std::fabs(wx) > 1.0 || std::fabs(wy) > 1.0) && skipWhite &&
                          skipWhiteSpeed > speed;
        float feed = speed;
        if (cutting && rotaryOutput && rotaryLetter == 'A')
            feed = rotaryFeed(wx, wy);
        if (!fast && !nearlyEqual(feed, lastFeed)) {
            out += 'F';
            // Speeds are kept per second and F is per minute, so 100 becomes 6000.
            gcodeFormatNumber(feed * 60.0f, coordDecimals - 1, false, out);
            lastFeed = feed;
        }
        if (cutting) {
            if (!nearlyEqual(power, lastPower)) {
                out += 'S';
                writeSValue(power, out);
                lastPower = power;
            }
        } else {
            if (fast && skipWhiteSpeed > lastFeed) {
                out += 'F';
                gcodeFormatNumber(skipWhiteSpeed * 60.0f, coordDecimals - 1, false, out);
                lastFeed = skipWhiteSpeed;
            }
            out += "S0";
            // Remembering the zero makes the next cut with power state its S again, even when it
            // equals the power before the gap.
            lastPower = 0.0f;
        }
    }
    out += '\n';
    // Advancing by the written values keeps rounding from adding up. Two steps of 0.0334 with
    // three decimals give 0.033 and then 0.034, as the second includes the remainder of the first.
    posX += wx;
    posY += wy;
}

void Protocol_XTool::writeFooter(int startFromMode, QByteArray &out)
{
    out += jobEndText(startFromMode);
}

// Relies on the position left by the body, so it has to be built after the last move. Power goes
// to zero first, before any closing travel.
QByteArray Protocol_XTool::jobEndText(int startFromMode)
{
    QByteArray out = QByteArrayLiteral("G1 S0\n") + toolCommand(false, true);
    if (startFromMode != 2) {
        bool zEnabled = false;
        if (device && hasZAxis() && device->getSettingBool("EnableZ", zEnabled) && zEnabled)
            writeZ(0.0, out);
    }
    switch (startFromMode) {
    // The job is still in relative mode here, so the negated sum of all steps leads back to the
    // start: a head at 12.5 gets X-12.5.
    case 0:
        out += "; return to starting pos\nG0 X";
        gcodeFormatNumber(float(-posX), coordDecimals, false, out);
        out += rotaryLetter;
        gcodeFormatNumber(float(-posY * double(rotaryScale)), coordDecimals, false, out);
        out += '\n';
        break;
    case 1:
    case 2:
        out += "G90\n";
        if (enableUserFinish) {
            out += "; return to user-defined finish pos\nG0 X";
            gcodeFormatNumber(userFinishX, coordDecimals, false, out);
            out += " Y";
            gcodeFormatNumber(userFinishY, coordDecimals, false, out);
            out += '\n';
        }
        break;
    default:
        break;
    }
    return out;
}
