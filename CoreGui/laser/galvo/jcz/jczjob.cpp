// The JCZ job output: a cut plan becomes one list of board commands on the
// thread's pending list, handed over packet by packet as it fills, with the
// laser source set up per layer and every path written in one of four pass
// modes (constant power, varying power with grayscale splitting, dot image,
// wobble), then the return to the field centre and the padded last packet.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/galvo/jcz/jczopcodes.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"
#include "CoreGui/laser/powerpercent.h"

#include "app/core/appstate.h"
#include "app/core/units.h"
#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathwalker.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cmath>

using JczThread = Protocol_JCZFiber_Thread;

namespace {

// Clamping comes before the cast, since converting a double outside the word's range is undefined;
// any fraction is dropped.
uint16_t word16(double v)
{
    return uint16_t(std::clamp(v, 0.0, 65535.0));
}

// Writes one job's list. write() walks the plan, calls layerSetup() when the layer changes, sends
// every pass of a path to one of the path writers and finishes with end(). What was last sent is
// remembered in two places: delays and period on the thread, power, pulse width and oscillator
// state here. A command queued around these caches would leave them stale and suppress a later one
// that is needed.
class JczJobWriter
{
public:
    // Without the on-demand setting the oscillator counts as open from the start, so
    // sourceTiming() queues no command to open it. The protocol and its settings are held by
    // reference and must outlive the writer.
    JczJobWriter(Protocol_JCZFiber &p, const Point2 &offset)
        : m_p(p), m_t(*p.thread), m_s(p.settings), m_offset(offset),
          m_oscillatorOn(!p.settings.oscillatorOnDemand)
    {
    }

    void write(CutPlan &plan, const JobOptions &options);

private:
    void layerSetup(CutSetting *layer, float p0);
    void sourceTiming(const CutSubLayer &sub);
    void delay(uint16_t opcode, int32_t d, int32_t &last);
    void constantPower(const PathShape &path, int first);
    void varyingPower(const PathShape &path, int first);
    void dotImage(const PathShape &path);
    void dotsAlongCut(const PathShape &path, int first);
    void wobble(PathShape &path);
    void end(const CutPlan &plan, const JobOptions &options);

    // Plan coordinates become field coordinates with the job's offset point at (0, 0), which is
    // why end() can return to the centre with a plain zero.
    Point2 local(const Vert &v) const { return Point2(v.x - m_offset.x, v.y - m_offset.y); }
    void jumpTo(const Point2 &mm)
    {
        const Point2 q = m_p.galvoTransform.map(mm);
        m_t.queueJumpTo(q.x, q.y, true);
    }
    void markTo(const Point2 &mm) { m_p.queueMoveTo(true, mm); }
    void command(uint16_t opcode, uint16_t p1 = 0, uint16_t p2 = 0, uint16_t p3 = 0, uint16_t p4 = 0)
    {
        m_t.queueListCommand(opcode, p1, p2, p3, p4);
    }
    float level(float v) const
    {
        // Maps a vertex's power fraction onto the layer's range: with 20 to 80 percent, 0 gives
        // 20, 0.5 gives 50 and 1 gives 80, before the hold is applied.
        return heldPowerPercent((m_copy.maxPower - m_copy.minPower) * v + m_copy.minPower);
    }
    static bool validPrim(const PathShape &path, const Prim &prim)
    {
        const int n = int(path.verts.size());
        return prim.start >= 0 && prim.start < n && prim.end >= 0 && prim.end < n;
    }

    Protocol_JCZFiber &m_p;
    JczThread &m_t;
    const GalvoSettings &m_s;
    Point2 m_offset;

    CutSetting *m_lastLayer = nullptr;
    CutSubLayer m_copy;
    GalvoTiming m_timing{};
    bool m_isDot = false, m_dotImage = false;
    bool m_varying = false, m_grayscale = false;
    // The power fraction last taken from a vertex, not a percentage; -1 forces the next one to be
    // sent.
    float m_lastPower = -1.0f;
    // The percentage belonging to the last fraction, kept because grayscale sends it again for
    // every piece of a line.
    float m_level = 0.0f;
    int m_lastQPulse = 0;
    bool m_oscillatorOn;
    bool m_openDelayDone = false;
    // Index of the vertex the beam stands on within the current path, -1 for none. A primitive
    // starting there needs no jump.
    int m_lastVertex = -1;
};

void JczJobWriter::write(CutPlan &plan, const JobOptions &options)
{
    const bool resume = options.startFromHere;
    for (int i = 0; i < int(plan.items.size()); ++i) {
        // Skipped items do not touch the layer state, so the first item written still gets its
        // full layer set-up.
        if (resume && i < options.resumeItem)
            continue;
        PathShape *path = galvoItemPath(plan.items.at(i));
        if (!path)
            continue;
        CutSetting *layer = path->layer;
        const float p0 = path->verts.first().c0x;
        m_varying = galvoPowerVaries(*path);
        m_grayscale = m_varying && layer->isImage() && layer->ditherMode == kGalvoImageModeGrayscale;
        // Cleared for every path, so that a varying path sends its first power even if it equals
        // the previous path's last one.
        m_lastPower = -1.0f;
        if (layer != m_lastLayer) {
            layerSetup(layer, p0);
            m_lastLayer = layer;
        }
        // Paths of one layer can carry different fractions while layerSetup() runs only on a layer
        // change, so the power is set again here: a maximum of 60 with a fraction of 0.5 gives 30.
        // Laser type 2 is left out because its power command carries the pulse width.
        if (!m_varying && p0 != -1.0f && m_s.laserType != 2) {
            m_t.queueLaserPower(m_copy.maxPower * p0, false);
            m_lastPower = p0;
        }

        const CutSubLayer &sub = layer->subLayers.first();
        // Vertex indices mean nothing in another path, so the mark is cleared per path. It
        // survives from pass to pass: a closed path whose last primitive ends on its first vertex
        // starts the next pass without a jump.
        m_lastVertex = -1;
        for (int k = 0; k < m_copy.numPasses; ++k) {
            int first = 0;
            // Resuming at pass 1, primitive 40 of a three-pass path skips pass 0, runs pass 1 from
            // primitive 40 and pass 2 from the beginning. Wobble and dot images take no start
            // primitive and run the resumed pass whole.
            if (resume && i == options.resumeItem) {
                if (k < options.resumePass)
                    continue;
                if (k == options.resumePass)
                    first = std::max(0, options.resumePrimitive);
            }
            if (m_copy.startDelay > 0.0f)
                m_t.queueLongDelay(int64_t(m_copy.startDelay * 1000.0f));
            // The order of the tests matters. Wobble wins over the dot modes, and the dot image is
            // tested before m_isDot because that flag is set for dot images too. Laser type 2
            // takes the constant path even when the power varies, as it has no power to change
            // along the way.
            if (sub.wobbleEnable)
                wobble(*path);
            else if (m_dotImage)
                dotImage(*path);
            else if (m_isDot)
                dotsAlongCut(*path, first);
            else if (!m_varying || m_s.laserType == 2)
                constantPower(*path, first);
            else
                varyingPower(*path, first);
            if (m_copy.endDelay > 0.0f)
                m_t.queueLongDelay(int64_t(m_copy.endDelay * 1000.0f));
        }
    }
    end(plan, options);
}

void JczJobWriter::layerSetup(CutSetting *layer, float p0)
{
    // A copy of the first sublayer, which the path writers read until the next layer change.
    m_copy = layer->subLayers.first();
    m_dotImage = layer->isImage() && layer->ditherMode == kGalvoImageModeDots;
    m_isDot = (m_copy.dotMode && layer->hasLine()) || m_dotImage;
    m_timing = galvoTimingOf(m_copy, m_s);

    // The pulse width of a MOPA source, which needs the oscillator closed.
    if ((m_s.fiberType == 1 || m_s.fiberType == 3) && m_s.qPulseWidthEnabled) {
        const int q = int(std::lround(m_copy.QPulseWidth));
        // An unchanged width is skipped, which also saves the long wait and the closing and
        // reopening of the oscillator.
        if (q != m_lastQPulse) {
            command(JczOp::kListOscillator, 0);
            command(JczOp::kListMopaWidth, 0, word16(q));
            m_t.queueLongDelay(100000);
            command(JczOp::kListOscillator, 1);
            m_lastQPulse = q;
            m_t.queueLongDelay(int64_t(m_s.openMODelay));
            // The opening delay has just been queued, so both flags are set to keep sourceTiming()
            // from opening and waiting again.
            m_openDelayDone = m_oscillatorOn = true;
        }
    }
    sourceTiming(m_copy);

    // The period is already queued by now. For laser type 2 the pulse width goes out in place of
    // the power; for the others a dot layer, or a first vertex without a fraction (-1), starts at
    // the full maximum.
    if (m_s.laserType == 2)
        m_t.queueLaserPower(m_copy.QPulseWidth, false);
    else
        m_t.queueLaserPower(m_copy.maxPower * (m_isDot || p0 == -1.0f ? 1.0f : p0), false);
    m_t.queueJumpSpeed(m_timing.jumpSpeed);
    m_t.queueMarkSpeed(std::min(m_copy.speed, m_s.maxSpeed));
    // These go through the change-only caches on the thread, so a layer with the same delays as
    // the one before adds no commands.
    delay(JczOp::kListLaserOnDelay, m_timing.laserOnTC, m_t.lastLaserOnDelay);
    delay(JczOp::kListLaserOffDelay, m_timing.laserOffTC, m_t.lastLaserOffDelay);
    // Held to the word like the on and off delays: a wrapped word stands
    // still for most of a second at every corner.
    const int32_t polygon = std::clamp(m_timing.polygonTC / 10, 0, 65535);
    if (polygon != m_t.lastPolygonDelay) {
        m_t.lastPolygonDelay = polygon;
        command(JczOp::kListPolygonDelay, uint16_t(polygon));
    }
    // The limit is a length in mm; the jumps it is compared with are board units.
    m_t.minJumpDelay = m_timing.minJumpDelay;
    m_t.maxJumpDelay = m_timing.maxJumpDelay;
    // With 600 board units to the millimetre, a limit of 10 mm becomes 6000.
    m_t.maxJumpDistance = int32_t(std::lround(double(m_timing.jumpDistLimit) * m_p.unitsPerMm()));
    if (m_s.chooseLaser2PortBit == 16)
        command(JczOp::kListLaserSource, m_copy.useAltSource ? 1 : 0);
}

void JczJobWriter::sourceTiming(const CutSubLayer &sub)
{
    // The test below is written as "not greater than zero" so that a NaN returns as well, before
    // anything is divided by it.
    const double f = heldLayerFrequency(sub, m_s);
    // A layer without a frequency has no period to send.
    if (!(f > 0.0))
        return;
    switch (m_s.laserType) {
    case 1: {
        if (!m_oscillatorOn) {
            command(JczOp::kListOscillator, 1);
            m_oscillatorOn = true;
        }
        // Queued once per job, also when the oscillator was already counted as open at the start.
        if (!m_openDelayDone) {
            m_t.queueLongDelay(int64_t(m_s.openMODelay));
            m_openDelayDone = true;
        }
        // The period is counted in steps of 50 ns: 30000 Hz gives 667. Frequencies below about 305
        // Hz are held at 65535 steps, and the lower bound keeps the word from becoming zero.
        const int32_t period = int32_t(std::clamp(std::round(2e7 / f), 1.0, 65535.0));
        if (period != m_t.lastPeriod) {
            m_t.lastPeriod = period;
            m_t.pulsePeriodNs = std::round(1e9 / f);
            command(JczOp::kListQPeriod, uint16_t(period));
        }
        break;
    }
    case 0:
    case 2: {
        // Here the step is 100 ns, so 20000 Hz gives 500 and a pulse period of 50000 ns.
        const int32_t period = int32_t(std::clamp(std::round(1e7 / f), 1.0, 65535.0));
        if (period != m_t.lastPeriod) {
            m_t.pulsePeriodNs = std::round(1e9 / f);
            m_t.lastPeriod = period;
            command(JczOp::kListPeriod, uint16_t(period));
        }
        // Start and increment are percentages of the pulse period, sent in steps of 50 ns: 40
        // percent of 50000 ns is 20000 ns, or 400. The command is not cached and goes out at every
        // layer set-up that has a frequency.
        const double ns = m_t.pulsePeriodNs;
        command(JczOp::kListFirstPulseKiller, word16(std::round(ns * m_s.co2FPKStart / 100.0 / 50.0)),
                word16(std::round(ns * m_s.co2FPKIncrement / 100.0 / 50.0)), 0, m_s.co2FPKEnable ? 1 : 0);
        break;
    }
    case 3: {
        const int32_t period = int32_t(std::clamp(std::round(1e7 / f), 1.0, 65535.0));
        if (period != m_t.lastPeriod) {
            m_t.pulsePeriodNs = std::round(1e9 / f);
            m_t.lastPeriod = period;
            command(JczOp::kListPeriod, uint16_t(period));
            // The pulse word equals the period word, so both must change together under the one
            // cached period.
            command(JczOp::kListPulse, uint16_t(period));
        }
        break;
    }
    default:
        break;
    }
}

void JczJobWriter::delay(uint16_t opcode, int32_t d, int32_t &last)
{
    if (d == last)
        return;
    last = d;
    // The size and the sign travel in separate words: -50 is sent as 50 and 0x8000. The size is
    // held to 15 bits, and the 64-bit step keeps the absolute value from overflowing.
    const int64_t magnitude = std::min<int64_t>(std::abs(int64_t(d)), 32767);
    command(opcode, uint16_t(magnitude), d < 0 ? 0x8000 : 0);
}

// Power and speeds are already queued when this runs; it adds only jumps, marks and the delays
// between contours.
void JczJobWriter::constantPower(const PathShape &path, int first)
{
    // A point far outside any field, so the first primitive cannot be mistaken for a continuation.
    Point2 lastEnd(-1e6f, -1e6f);
    for (int p = first; p < int(path.prims.size()); ++p) {
        const Prim &prim = path.prims.at(p);
        if (!validPrim(path, prim))
            continue;
        if (prim.start != m_lastVertex) {
            const Point2 s = local(path.verts.at(prim.start));
            // A different vertex at exactly the same coordinates also counts as connected, and the
            // line goes on without a jump.
            if (s.x != lastEnd.x || s.y != lastEnd.y) {
                // The end delay belongs to the contour just finished, so there is none ahead of
                // the first one.
                if (p != first)
                    m_t.queueLongDelay(m_timing.endTC);
                jumpTo(s);
            }
        }
        const Point2 e = local(path.verts.at(prim.end));
        markTo(e);
        lastEnd = e;
        m_lastVertex = prim.end;
    }
    m_t.queueLongDelay(m_timing.endTC);
}

void JczJobWriter::varyingPower(const PathShape &path, int first)
{
    Point2 lastEnd(-1e6f, -1e6f);
    for (int p = first; p < int(path.prims.size()); ++p) {
        const Prim &prim = path.prims.at(p);
        if (!validPrim(path, prim))
            continue;
        const Point2 s = local(path.verts.at(prim.start));
        if (prim.start != m_lastVertex && (s.x != lastEnd.x || s.y != lastEnd.y)) {
            // Between contours the order is fixed: the laser-off delay passes inside the switched
            // run, then the run is closed, the end delay follows, and only then are the jump speed
            // restored and the power dropped to zero for the move.
            if (p != first) {
                m_t.queueLongDelay(m_timing.laserOffTC);
                command(JczOp::kListSwitchedRun, 0);
                m_t.queueLongDelay(m_timing.endTC);
                m_t.queueJumpSpeed(m_copy.JumpSpeed);
                m_t.queueLaserPower(0.0, false);
                m_lastPower = 0.0f;
                m_level = 0.0f;
            }
            jumpTo(s);
            // Queued after the jump, so the jump itself still travels at the speed set before it.
            // The switched run opens once the beam is at the start of the contour.
            m_t.queueJumpSpeed(m_copy.speed);
            command(JczOp::kListSwitchedRun, 10);
        }
        // A primitive takes its power from its start vertex alone; the value at its end counts for
        // the next primitive.
        const float v = path.verts.at(prim.start).c0x;
        if (v != m_lastPower) {
            m_lastPower = v;
            m_level = level(v);
            // Grayscale holds the level back and sends it with each piece below.
            if (!m_grayscale)
                m_t.queueLaserPower(m_level, false);
        }
        const Point2 e = local(path.verts.at(prim.end));
        lastEnd = e;
        if (m_grayscale) {
            const Point2 d(e.x - s.x, e.y - s.y);
            const double interval = double(m_copy.interval);
            // The line is cut into pieces about one interval long: 1 mm at an interval of 0.1 mm
            // gives ten, nine from the loop and the last from the common markTo() below, which
            // lands on the exact end point. An interval of zero, or a line shorter than half of
            // one, leaves a single piece.
            const int n = interval > 0.0 ? int(std::lround(std::hypot(d.x, d.y) / interval)) : 0;
            for (int j = 1; j < n; ++j) {
                m_t.queueLaserPower(m_level, true);
                const float t = float(j) / float(n);
                markTo(Point2(s.x + d.x * t, s.y + d.y * t));
            }
            m_t.queueLaserPower(m_level, true);
        }
        markTo(e);
        m_lastVertex = prim.end;
    }
    // The last contour is closed here in the same order as at a gap, since the loop closes a run
    // only when another follows.
    m_t.queueLongDelay(m_timing.laserOffTC);
    command(JczOp::kListSwitchedRun, 0);
    m_t.queueLongDelay(m_timing.endTC);
}

void JczJobWriter::dotImage(const PathShape &path)
{
    // In a dot image the layer's start and end delays also serve as the dwell of the lightest and
    // the fullest dot. With 0.1 and 0.5, a fraction of 0.5 gives 300, sent as a dwell of 30.
    const double tMin = double(m_copy.startDelay) * 1000.0;
    const double tMax = double(m_copy.endDelay) * 1000.0;
    for (int i = 0; i < int(path.verts.size()); ++i) {
        const Vert &v = path.verts.at(i);
        // A nonzero flag starts a new switched run. The previous run is closed first, except at
        // the first vertex, where there is none.
        if (uint8_t(v.flag) != 0) {
            if (i != 0) {
                command(JczOp::kListSwitchedRun, 0);
                m_t.queueJumpSpeed(m_copy.JumpSpeed);
            }
            command(JczOp::kListSwitchedRun, 10);
            m_t.queueLaserPower(0.0, false);
            m_lastPower = 0.0f;
            m_t.queueJumpSpeed(m_copy.speed);
        }
        jumpTo(local(v));
        // The power changes after the jump is queued, so a dot's power does not apply on the way
        // to it.
        if (v.c0x != m_lastPower) {
            m_lastPower = v.c0x;
            if (m_s.laserType != 2)
                m_t.queueLaserPower(level(v.c0x), false);
        }
        const double dwell = std::trunc(std::trunc(tMin + (tMax - tMin) * double(v.c0x)) / 10.0);
        command(JczOp::kListDot, uint16_t(std::clamp(dwell, 0.0, 32767.0)));
    }
    command(JczOp::kListSwitchedRun, 0);
    // Inside a run the jumps go at the layer's marking speed, so the jump speed is put back for
    // whatever follows.
    m_t.queueJumpSpeed(m_copy.JumpSpeed);
}

void JczJobWriter::dotsAlongCut(const PathShape &path, int first)
{
    // One timed dot at the start of each primitive; dotTime is in ms and the
    // dwell in 10 µs units.
    const double dwell = std::clamp(std::max(1.0, std::round(double(m_copy.dotTime) * 100.0)), 1.0, 32767.0);
    for (int p = first; p < int(path.prims.size()); ++p) {
        const Prim &prim = path.prims.at(p);
        if (!validPrim(path, prim))
            continue;
        if (prim.start != m_lastVertex)
            jumpTo(local(path.verts.at(prim.start)));
        command(JczOp::kListDot, uint16_t(dwell));
        // Nothing is marked along the primitive, so the beam stays at its start and the next
        // primitive needs a jump even when connected. An open path of three primitives gets three
        // dots and none at its far end.
        m_lastVertex = prim.start;
    }
}

void JczJobWriter::wobble(PathShape &path)
{
    constexpr double kTwoPi = 6.2831855;
    const double r = double(m_copy.wobbleSize) / 2.0;
    int n = 4;
    // Picks enough segments to keep the chords within 0.025 of the true circle. Smaller radii keep
    // the minimum of 4, as the division and the arc cosine break down near zero.
    if (r > 0.025)
        n = std::max(int(std::ceil(kTwoPi / (2.0 * std::acos((r - 0.025) / r)))), 4);
    // Rounds up to a multiple of four, always above n: a radius of 0.5 gives n = 10 and m = 12, a
    // step of 30 degrees.
    const int m = 4 * (n / 4) + 4;
    const double angleStep = kTwoPi / m;
    const float step = m_copy.wobbleStep;
    PathWalker walker;
    walker.setShape(&path);
    do {
        const Point2 c = walker.position();
        // Runs to m inclusive, so the last point falls on the first and closes the circle.
        for (int j = 0; j <= m; ++j) {
            const double theta = j * angleStep;
            const Point2 q(float(c.x + r * std::sin(theta) - m_offset.x),
                           float(c.y + r * std::cos(theta) - m_offset.y));
            // Only the first point of a circle after a break in the path is jumped to; otherwise
            // the circles are joined by a marked line.
            if (j == 0 && walker.jumped)
                jumpTo(q);
            else
                markTo(q);
        }
        // A step that does not move along would circle on one spot for ever.
    } while (step > 1e-6f && walker.advanceByChord(step, false));
}

void JczJobWriter::end(const CutPlan &plan, const JobOptions &options)
{
    if (m_s.laserType != 1 && m_oscillatorOn && m_s.oscillatorOnDemand)
        command(JczOp::kListOscillator, 0);
    if (!options.rotaryMode) {
        // With no items no layer set-up has run, so the jump speed and delays for the move to the
        // centre come from the device settings.
        if (plan.items.isEmpty()) {
            m_t.minJumpDelay = m_s.minJumpDelay;
            m_t.maxJumpDelay = m_s.maxJumpDelay;
            m_t.maxJumpDistance = int32_t(std::lround(double(m_s.maxJumpDistance) * m_p.unitsPerMm()));
            m_t.queueJumpSpeed(m_s.jumpSpeed);
            const int32_t d = std::clamp(m_s.maxJumpDelay / 10, 0, 65535);
            if (d != m_t.lastJumpDelay) {
                m_t.lastJumpDelay = d;
                command(JczOp::kListJumpDelay, uint16_t(d));
            }
        }
        // Back to the field centre, the point the offset names.
        jumpTo(Point2(0.0f, 0.0f));
    }
    {
        QMutexLocker lock(&m_t.listMutex);
        // The last packet is always a full one.
        do
            JczThread::encodeCommand(m_t.pendingList, JczOp::kListNop);
        while (m_t.pendingList.size() < JczThread::kPacketBytes);
    }
    m_t.flushListBuffer(true);
}

} // namespace

bool Protocol_JCZFiber::fieldTransformFinite() const
{
    // A single NaN or infinity here would spoil every coordinate mapped through the transform, and
    // a speed factor of zero or less would leave no usable speed word.
    const Matrix2 &m = galvoTransform;
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
           && std::isfinite(m.e) && std::isfinite(m.f) && std::isfinite(speedFactor()) && speedFactor() > 0.0;
}

QStringList Protocol_JCZFiber::cappedSpeeds(const CutPlan &plan) const
{
    QStringList lines;
    const double factor = speedFactor();
    if (!std::isfinite(factor) || factor <= 0.0)
        return lines;
    // The word's largest and smallest values, as speeds; a word rounds
    // below half of its smallest one.
    const double fastest = 65535.0 / factor;
    // With a factor of 10 the fastest speed is 6553.5 mm/s. A speed of 0.04 mm/s is below the
    // limit of 0.05 and is reported as running at 0.1, the speed of word 1.
    const double slowest = 0.5 / factor;
    const Units &units = appState().uiUnits;
    const auto shown = [&](double mmPerSecond) {
        return QString::number(mmPerSecond * double(units.speedFactor), 'f', 0) + QLatin1Char(' ') + units.speedAbbrev;
    };
    // Three significant digits instead of whole numbers, because a very slow speed would otherwise
    // be shown as 0.
    const auto shownFine = [&](double mmPerSecond) {
        return QString::number(mmPerSecond * double(units.speedFactor), 'g', 3) + QLatin1Char(' ') + units.speedAbbrev;
    };
    // Keeps a layer used by many shapes from being reported more than once.
    QList<const CutSetting *> seen;
    for (Shape *item : plan.items) {
        const CutSetting *layer = item ? item->layer : nullptr;
        if (!layer || layer->subLayers.isEmpty() || seen.contains(layer))
            continue;
        seen.append(layer);
        const CutSubLayer &sub = layer->subLayers.first();
        // The same cap as in layerSetup(), so the message is about the speed that would really be
        // queued.
        const double mark = std::min(sub.speed, settings.maxSpeed);
        const double jump = galvoTimingOf(sub, settings).jumpSpeed;
        for (const auto &[what, speed] : {std::pair{tr("mark speed"), mark}, std::pair{tr("jump speed"), jump}})
            if (speed > fastest)
                lines.append(tr("Layer '%1': %2 %3 runs at %4, the fastest this field size allows.")
                                 .arg(layer->name, what, shown(speed), shown(fastest)));
            else if (speed < slowest)
                lines.append(tr("Layer '%1': %2 %3 runs at %4, the slowest this field size allows.")
                                 .arg(layer->name, what, shownFine(speed), shownFine(1.0 / factor)));
    }
    return lines;
}

bool Protocol_JCZFiber::runGalvoJob(CutPlan &plan, JobOptions &options, QByteArray &, bool, const Point2 &offset)
{
    // A job for a board that is not started would run by itself once the
    // board comes back; one for a board that executes would replace the
    // rest of the running list.
    if (!thread || thread->linkState != JczThread::kIdle || !fieldReadyForJob())
        return false;
    JczThread &t = *thread;
    // A request the idle thread carries out goes first: the start must not
    // be lost behind it, and a stop would drop the new list with its own.
    QElapsedTimer wait;
    wait.start();
    auto takenByIdle = [&t] {
        const int32_t r = t.request;
        return r == JczThread::kResendParameters || r == JczThread::kStop || r == JczThread::kMoveAxis ||
               r == JczThread::kReadAxis || r == JczThread::kRestoreOutputs;
    };
    // Bounded by the time limit, and left early if the thread ends or loses the board, as nobody
    // would then clear the request.
    while (takenByIdle() && t.isRunning() && t.linkState != JczThread::kDisconnected &&
           wait.elapsed() < t.timing.idleBoardLimitMs)
        QThread::msleep(1);

    t.resetList();
    // The field centre stands in if the position cannot be read although the link is still up. The
    // word is offset by 0x8000: 0x8000 becomes 0 and 0x7000 becomes -4096.
    uint16_t x = 0x8000, y = 0x8000;
    if (!t.readPosition(x, y) && (t.linkError || (t.connection && !t.connection->isOpen()))) {
        // The link failed under the read: the board thread reconnects and
        // starts the board afresh, which no list may outrun.
        return false;
    }
    t.lastX = int32_t(x) - 0x8000;
    t.lastY = int32_t(y) - 0x8000;
    t.queueListCommand(JczOp::kListBegin);
    t.jobCutOff = false;
    // The modes are set before the start is posted, because startJobExecution() reads them for its
    // outputs and the oscillator.
    t.jobMode = true;
    t.frameMode = false;
    // The start is posted before the list is written. The thread does not begin while its packet
    // queue is empty, so it starts on the first full packet and a long job runs while the rest is
    // still being written. A start that was already waiting serves as well.
    if (!postRequest(JczThread::kStartList) && t.request != JczThread::kStartList) {
        // Nobody would run it: a later start must not find it queued.
        t.resetList();
        return false;
    }
    JczJobWriter writer(*this, offset);
    writer.write(plan, options);
    // True means the list has been written, not that the board has finished it.
    return true;
}
