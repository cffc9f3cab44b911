// The fixed G-code flavours' job text: the entry with header, comments and
// scripts, the preamble, the body over the plan's items, and the job end.

#include "CoreGui/laser/gcode/gcodecluster.h"
#include "CoreGui/laser/gcode/gcodepathwalk.h"
#include "CoreGui/laser/gcode/protocol_gcode.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"

#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "app/core/debuglog.h"
#include "app/core/units.h"
#include "job/plan/cutplan.h"
#include "job/preview/jobpreviewimage.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"

#include <QBuffer>
#include <QDebug>
#include <QScopeGuard>

#include <cmath>

namespace {

// Six significant digits without trailing zeros: 0.5 gives "0.5" and 12 gives "12". From a million
// up the 'g' format turns to an exponent, as in 1e+06.
QByteArray dccText(float value)
{
    return QByteArray::number(double(value), 'g', 6);
}

} // namespace

// An empty job or a side outside 1 to kGCodePreviewMaxSide gives a null image; the caller then
// leaves out the thumbnail rather than failing the job.
QImage gcodeJobPreviewImage(const QList<Shape *> &items, int widthPx, int heightPx)
{
    if (items.isEmpty() || widthPx <= 0 || heightPx <= 0 || widthPx > kGCodePreviewMaxSide ||
        heightPx > kGCodePreviewMaxSide)
        return {};
    JobPreviewImage preview;
    preview.setSize(widthPx, heightPx);
    preview.setShapes(items);
    preview.render(true, true);
    return preview.image;
}

bool Protocol_GCode::GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool)
{
    return generateJob(plan.items, options, out);
}

// Appends header, start script, preamble, body, job end and end script to out. The order matters
// beyond the file: the preamble leaves relativeMode and coordDecimals behind for the body.
bool Protocol_GCode::generateJob(const QList<Shape *> &items, JobOptions &options, QByteArray &out)
{
    beginJob(options, out);
    const int mode = int(options.startFromMode);


    Rect2 bounds = boundsOfShapes(items);
    // Mode 0 reports the bounds from the shifted origin: a left edge at 120 with a shift of 100 is
    // written as X20.
    if (mode == 0) {
        bounds.x -= originShiftX;
        bounds.y -= originShiftY;
    }
    jobBounds = bounds;

    // Offset in out where the line total goes once it is known; -1 means there is no such field.
    // It stays valid because later text is only appended behind it.
    qsizetype lineCountAt = -1;
    if (snapmakerOutput) {
        out += ";Header Start\n;header_type: laser\n;file_total_lines:";
        lineCountAt = out.size();
        out += "\n;max_x(mm): ";
        formatNumber(bounds.x + bounds.width, 2, out);
        out += "\n;max_y(mm): ";
        formatNumber(bounds.y + bounds.height, 2, out);
        out += "\n;max_z(mm): 0\n;min_x(mm): ";
        formatNumber(bounds.x, 2, out);
        out += "\n;min_y(mm): ";
        formatNumber(bounds.y, 2, out);
        out += "\n;min_z(mm): 0\n";
        // Without a device both sides are 0, which makes the preview null, so the header goes
        // without a thumbnail.
        const int w = device ? int(device->width) : 0;
        const int h = device ? int(device->height) : 0;
        const QImage preview = gcodeJobPreviewImage(items, w, h);
        QByteArray png;
        if (!preview.isNull()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            preview.save(&buffer, "PNG");
        }
        if (!png.isEmpty())
            out += ";thumbnail: data:image/png;base64," + png.toBase64() + '\n';
        out += ";Header End\n";
    }

    out += "; " + programTitle().toUtf8() + '\n';
    out += "; " + name().toUtf8() + " device profile, " + gcodeOriginText(mode) + '\n';
    out += "; Bounds: X";
    formatNumber(bounds.x, 2, out);
    out += " Y";
    formatNumber(bounds.y, 2, out);
    out += " to X";
    formatNumber(bounds.x + bounds.width, 2, out);
    out += " Y";
    formatNumber(bounds.y + bounds.height, 2, out);
    out += '\n';

    QString script;
    // The script goes in ahead of the preamble, so the units and distance mode written there
    // override what it sets.
    if (device && device->getSettingString("StartGCode", script) && !script.isEmpty())
        out += "\n;USER START SCRIPT\n" + script.toUtf8() + "\n;USER START SCRIPT\n\n";

    if (name() == QLatin1String("Orvix")) {
        out += "M101 P";
        lineCountAt = out.size();
        out += '\n';
    }

    writePreamble(items, mode, out);
    writeJobBody(items, out);
    writeJobEnd(items, mode, out);

    script.clear();
    if (device && device->getSettingString("EndGCode", script) && !script.isEmpty())
        out += "\n;USER END SCRIPT\n" + script.toUtf8() + "\n;USER END SCRIPT\n";
    // M2 ends the program, so it has to follow the user's end script or that script would not run.
    if (endsWithM2())
        out += "M2\n";

    // Counted only now, when every line is in place. The inserted digits bring no newline, so the
    // total still holds afterwards.
    if (lineCountAt >= 0)
        out.insert(lineCountAt, QByteArray::number(out.count('\n')));
    return true;
}

// Sets coordDecimals together with the unit word, so it has to run before coordinates are
// formatted. Inches get a fourth decimal because 0.001 in is already 0.0254 mm.
void Protocol_GCode::writeModeLine(QByteArray &out)
{
    out += "G00 G17 G40 ";
    if (units().mode > 1) {
        out += "G20 ";
        coordDecimals = 4;
    } else {
        out += "G21 ";
        coordDecimals = 3;
    }
    out += "G54\n";
}

void Protocol_GCode::writePreamble(const QList<Shape *> &, int startFromMode, QByteArray &out)
{
    writeModeLine(out);
    // The mode line just written contains G00, so rapid motion is in force.
    motionState = 0;
    // Mode 1 first makes an absolute rapid to the user origin, and only then does the G91 below
    // make the body relative to that point. In the other order the origin would be read as a
    // distance.
    if (startFromMode == 1) {
        const float scale = lengthFactor() * axisSign;
        out += "G90\nG0 ";
        out += xLetter;
        formatNumber(scale * userOriginX, coordDecimals, out);
        out += ' ';
        out += yLetter;
        formatNumber(scale * userOriginY, coordDecimals, out);
        out += '\n';
    }
    if (startFromMode == 0 || startFromMode == 1) {
        out += "G91\n";
        relativeMode = true;
    } else {
        // Mode 2, and any unknown mode: absolute, so no earlier job's G91
        // decides how the body is read.
        out += "G90\n";
        relativeMode = false;
    }
    if (clustering) {
        out += "; GCode clustering enabled (max " + QByteArray::number(clusterMax) + ")\n";
        out += "G4 P1\n";
    }
    // In this mode the tool is switched on ahead of the moves; writeJobBody repeats the command
    // just when constant power changes between layers.
    if (variablePowerMode == 1)
        out += toolCommand(true, true);
}

void Protocol_GCode::writeJobEnd(const QList<Shape *> &, int startFromMode, QByteArray &out)
{
    out += finishMoveCommand(startFromMode);
}

// Writes each item as layer comment, travel, delays, passes, overcut and closing move. The
// tracking members are reset first, because those of an earlier job describe a head position that
// no longer holds.
void Protocol_GCode::writeJobBody(const QList<Shape *> &items, QByteArray &out)
{
    // The layers are the plan's, gone once the job is written; the stream
    // thread asks for the air text later.
    const auto forgetLayer = qScopeGuard([this] { currentLayer = nullptr; });
    constantPowerLayer = false;
    lastX = 0.0;
    lastY = 0.0;
    lastZ = startZ;
    zEnabled = false;
    negativeZ = false;
    readBool("EnableZ", zEnabled);
    readBool("RelativeZOnly", relativeZ);
    readBool("NegativeZ", negativeZ);
    const QString display = name();
    const bool faelite2 = display == QLatin1String("Faelite 2 / Core");
    const bool faelitePro = display == QLatin1String("Faelite Pro");
    // G91 governs Z as well as X and Y, so a relative job can't send absolute heights, whatever
    // the setting says.
    if (relativeMode)
        relativeZ = true;
    if (!relativeZ)
        lastZ = -10000.0;
    // lastX and lastY are kept with this shift removed; adding it back gives the plan coordinates
    // that writeMove takes.
    outputOffsetX = originShiftX;
    outputOffsetY = originShiftY;
    outputOffsetZ = float(lastZ);
    lastFeed = -1.0f;
    lastPower = -1.0f;
    motionState = -1;
    m_hasLastVertex = false;
    const float zSign = negativeZ ? -1.0f : 1.0f;
    const bool withZ = zEnabled && hasZAxis();
    const Units &u = units();

    CutSetting *previousLayer = nullptr;
    CutSetting *commentLayer = nullptr;
    int commentPass = -1;
    const int count = int(items.size());
    for (int i = 0; i < count; ++i) {
        // Skipping before the layer handling leaves previousLayer null at the resume entry, so its
        // layer comment and air command are still written.
        if (resumeFromHere && i < resumeEntry)
            continue;
        Shape *shape = items[i];
        CutSetting *layer = jobItemLayer(shape);
        if (!layer)
            continue;
        // Only the first sublayer supplies settings, and the list must not be empty.
        const CutSubLayer &sub = layer->subLayers.first();
        currentLayer = layer;
        if (layer != previousLayer) {
            out += "; " + layer->modeName().toUtf8() + " @ ";
            formatNumber(u.speedFactor * sub.speed, coordDecimals, out);
            out += ' ' + u.speedAbbrev.toUtf8() + ", ";
            formatNumber(sub.maxPower, 1, out);
            out += "% power\n";
            out += airCommand(sub.runBlower);
        }
        previousLayer = layer;
        speed = sub.speed;
        const bool imageLayer = layer->isImage();
        // base is the power at a vertex scale of 0, span what a scale of 1 adds. With base 10,
        // span 30 and shape scale 1, a c0x of 0.5 gives 30 * 0.5 + 10 = 25.
        const auto [base, span, startDelay, endDelay] = jobItemPower(*layer, sub);
        PathShape *path = jobItemPath(shape);
        if (!path)
            continue;
        power = base;
        writeMove(0, vertexPoint(*path, path->prims.first().start), out, false, 0.0f, true);
        // Remembering the vertex lets the passes see that the head already stands there, so they
        // write no second travel.
        m_lastVertex = vertexPoint(*path, path->prims.first().start);
        m_hasLastVertex = true;
        if (variablePowerMode == 1) {
            const bool before = constantPowerLayer;
            constantPowerLayer = sub.forceConstantPower;
            if (constantPowerLayer != before)
                out += toolCommand(true, true);
        }
        if (faelitePro) {
            constantPowerLayer = sub.forceConstantPower;
            out += (constantPowerLayer ? "M902S" : "M901S") + dccText(sub.dccValue) + '\n';
        }
        // The height comes before the start delay, so that piercing happens at the height of the
        // first pass.
        if (withZ)
            moveZ((startZ - sub.zOffset) * zSign, out);
        if (startDelay > 0.0f) {
            if (sub.enableCutThroughStart && pulsesCutThrough())
                firePulse(sub.throughPower, startDelay, out);
            else
                writeDwell(startDelay, out);
        }

        const int passes = sub.numPasses;
        const bool chain = isClosedChain(*path);
        const bool raster = imageLayer || layer->hasFill();
        // A cluster line carries its powers as S words: a flavour that
        // switches its tool per move, or sets power by a command of its own,
        // would get rows that burn nothing.
        const bool clustered = clustering && imageLayer && !layer->usePen && powerRidesOnMoves();
        for (int p = 0; p < passes; ++p) {
            // On the resume entry this gives the primitive to begin with; a negative result skips
            // the pass along with its comment and Z move.
            const int firstPrim =
                resumedFirstPrim(resumeFromHere && i == resumeEntry, p, resumePass, resumePrimitive);
            if (firstPrim < 0)
                continue;
            // Neighbouring single-pass items of one layer share a comment; with two passes the
            // number alternates, so each item gets both.
            if (layer != commentLayer || p != commentPass) {
                out += "; Layer " + layer->name.toUtf8();
                if (passes >= 2)
                    out += " Pass " + QByteArray::number(p + 1) + " of " + QByteArray::number(passes);
                out += '\n';
                commentLayer = layer;
                commentPass = p;
            }
            // Each pass shifts by zPerPass: startZ 10, zOffset 2 and zPerPass 0.5 give 8, 7.5 and
            // 7, before the sign.
            if (withZ)
                moveZ((startZ - sub.zOffset - float(p) * sub.zPerPass) * zSign, out);
            if (!raster) {
                // An open path is cut back and forth, so an odd pass starts where the one before
                // ended. A closed chain is back at its start anyway and keeps its direction.
                const bool backwards = passes >= 2 && (p % 2) == 1 && !chain;
                writeVectorPasses(path, i, p, firstPrim, backwards, base, span, shape->powerScale, out);
            } else {
                writeRaster(path, firstPrim, clustered, base, span, shape->powerScale, out);
            }
        }
        if (!raster && passes >= 1 && sub.overcut > 0.0f && path->isClosed())
            writeOvercut(path, sub.overcut, base, span, shape->powerScale, out);

        if (endDelay > 0.0f) {
            if (sub.enableCutThroughEnd && pulsesCutThrough())
                firePulse(sub.throughPower, endDelay, out);
            else
                writeDwell(endDelay, out);
        }
        // The zero power ends a cut in force; after an end delay the tool is
        // off already, and the move would only switch it on where the head
        // stands.
        if ((variablePowerMode == 0 || constantPowerLayer) && motionState == 1) {
            // A move to where the head already stands, just to carry zero power: lastX 20 with a
            // shift of 100 is passed as 120.
            power = 0.0f;
            writeMove(1, Point2(float(lastX + outputOffsetX), float(lastY + outputOffsetY)), out,
                      false, 0.0f, false);
        }
        if (withZ) {
            const bool last = i == count - 1;
            // With optimizeZ the height is held between items and returned to startZ behind the
            // last one, except on the two Faelite flavours.
            if (!optimizeZ || (last && !faelite2 && !faelitePro))
                moveZ(startZ * zSign, out);
        }
    }
    if (variablePowerMode == 0)
        out += toolCommand(false, true);
    // Sent whatever the last layer used, so the blower does not run on after the job.
    out += airCommand(false);
    constantPowerLayer = false;
}

void Protocol_GCode::writeVectorPasses(PathShape *path, int, int, int firstPrim, bool backwards,
                                       float base, float span, float powerScale, QByteArray &out)
{
    const int n = int(path->prims.size());
    // k counts in cutting order, not storage order, so firstPrim serves both directions: with 4
    // primitives, k = 1 going backwards is index 2.
    for (int k = firstPrim; k < n; ++k) {
        const Prim &prim = path->prims[backwards ? n - 1 - k : k];
        if (!validPrim(*path, prim))
            continue;
        const int from = backwards ? prim.end : prim.start;
        const int to = backwards ? prim.start : prim.end;
        const Point2 a = vertexPoint(*path, from);
        // Travel is written just across gaps; the comparison is exact, so primitives count as
        // joined when their ends are identical.
        if (!m_hasLastVertex || !(a == m_lastVertex)) {
            power = base;
            writeMove(0, a, out, false, 0.0f, false);
        }
        // The power comes from the vertex being cut towards, which on a backwards pass is the
        // primitive's start.
        power = powerScale * span * path->verts[to].c0x + base;
        m_lastVertex = vertexPoint(*path, to);
        m_hasLastVertex = true;
        writeMove(1, m_lastVertex, out, false, 0.0f, false);
    }
}

void Protocol_GCode::writeOvercut(PathShape *path, float overcut, float base, float span,
                                  float powerScale, QByteArray &out)
{
    // No travel is written here, so the head has to stand where the walk begins. Whole primitives
    // run to b; the last one is cut short.
    walkOvercut(*path, overcut, [&](const Prim &prim, const Point2 &a, const Point2 &b, float t, bool last) {
        power = powerScale * span * path->verts[prim.end].c0x + base;
        m_lastVertex = last ? pointAlong(a, b, t) : b;
        writeMove(1, m_lastVertex, out, false, 0.0f, false);
    });
}

void Protocol_GCode::writeRaster(PathShape *path, int firstPrim, bool clustered, float base,
                                 float span, float powerScale, QByteArray &out)
{
    const bool wasRelative = relativeMode;
    // Rows are written as distances, so an absolute job is switched to G91 here and back to G90 at
    // the end. relativeMode has to change along with the text.
    if (!wasRelative)
        out += "G91\n";
    relativeMode = true;
    const int n = int(path->prims.size());
    bool afterG0Dot = false;
    GCodeCluster cluster;
    Point2 clusterStart;
    Point2 clusterEnd;
    auto flush = [&]() {
        if (cluster.count == 0)
            return;
        // The end is rebuilt from start, step and count: X 10 with a step of 0.1 and 5 values
        // gives 10.5.
        const Point2 target(clusterStart.x + cluster.step.x * float(cluster.count),
                            clusterStart.y + cluster.step.y * float(cluster.count));
        writeClusterSegment(1, target, cluster.count, cluster.values.data(), out, false);
        cluster.count = 0;
        clusterStart = clusterEnd;
    };
    auto add = [&](const Point2 &to, float value) {
        if (cluster.count == 0)
            clusterStart = clusterEnd;
        // A value that doesn't fit the running cluster closes it and is then offered again to the
        // emptied one, so it isn't lost.
        if (!addToCluster(*this, cluster.count, cluster.values.data(), cluster.step, to,
                          clusterEnd, value)) {
            flush();
            clusterStart = clusterEnd;
            addToCluster(*this, cluster.count, cluster.values.data(), cluster.step, to,
                         clusterEnd, value);
        }
        clusterEnd = to;
    };
    clusterEnd = m_lastVertex;
    clusterStart = m_lastVertex;
    for (int k = firstPrim; k < n; ++k) {
        const Prim &prim = path->prims[k];
        if (!validPrim(*path, prim))
            continue;
        const Point2 a = vertexPoint(*path, prim.start);
        const Point2 b = vertexPoint(*path, prim.end);
        if (!(a == m_lastVertex)) {
            // A zero-length primitive is a dot. The gap leading to it may go as a rapid, and with
            // useG0ForOverscan so may the gap right after it; other gaps follow skipWhiteRapid.
            const bool dot = a == b;
            power = base;
            if (dot || afterG0Dot || !clustered) {
                // Pending values must go out before the blank move, or the output would run out of
                // order. Unclustered, the count stays 0 and this does nothing.
                flush();
                bool rapid = skipWhiteRapid;
                if (dot || afterG0Dot)
                    rapid = useG0ForOverscan || skipWhiteRapid;
                writeRasterSegment(0, a, out, rapid);
                clusterEnd = a;
                clusterStart = a;
            } else {
                // Inside a cluster a gap is one more value at base power, so the row need not be
                // broken up.
                add(a, base);
            }
            afterG0Dot = dot && useG0ForOverscan;
        } else {
            afterG0Dot = false;
        }
        const float value = powerScale * span * path->verts[prim.end].c0x + base;
        if (clustered) {
            add(b, value);
        } else {
            power = value;
            writeRasterSegment(1, b, out, false);
        }
        m_lastVertex = b;
    }
    // The last cluster is still held back here; without this the end of the raster would be
    // missing.
    if (clustered)
        flush();
    relativeMode = wasRelative;
    if (!wasRelative)
        out += "G90\n";
}
