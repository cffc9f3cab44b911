// The planner model: blocks with junction-deviation cornering, a backward and
// a forward pass over a ring of 64, trapezoid and triangle block times, and
// the generator that turns plain paths, axis scans and wobble circles into
// blocks one at a time.

#include "job/sim/jobsimulator.h"

#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// The slot after the last wraps to the first, 63 to 0, so head, nextHead and tail can chase each
// other round the ring without end.
int nextIndex(int i)
{
    return (i + 1) % JobSimulator::kRingSize;
}

// Adding kRingSize - 1 instead of subtracting 1 keeps the dividend from going negative, since -1 %
// 64 is -1 in C++. Slot 0 gives 63 % 64 = 63.
int previousIndex(int i)
{
    return (i + JobSimulator::kRingSize - 1) % JobSimulator::kRingSize;
}

bool isFinite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool usableLimit(float v)
{
    return std::isfinite(v) && v >= JobSimulator::kMinLimit && v <= JobSimulator::kMaxLimit;
}

// Zero is let through for the few limits where it has a meaning of its own; anything else must
// pass the usual range test, so a NaN or a negative value is still refused.
bool usableLimitOrZero(float v)
{
    return v == 0.0f || usableLimit(v);
}

// The speed a layer asks for, kept where the time stays a number.
float layerSpeed(float speed)
{
    // The negated test also catches NaN, which fails every comparison. Zero, negative and
    // non-finite speeds get the slow fallback, while a positive speed out of range is just clamped
    // below.
    if (!(std::isfinite(speed) && speed > 0.0f))
        return JobSimulator::kMinLayerSpeed;
    return std::clamp(speed, JobSimulator::kMinLimit, JobSimulator::kMaxLimit);
}

// The angle brought into (-180, 180].
float normalizedAngle(float degrees)
{
    // fmod keeps the sign of its input and leaves a value strictly between -360 and 360, so a
    // single correction is enough: 270 becomes -90, and -180 becomes 180.
    float a = std::fmod(degrees, 360.0f);
    if (a > 180.0f)
        a -= 360.0f;
    else if (a <= -180.0f)
        a += 360.0f;
    return a;
}

// Expects an angle from normalizedAngle. There -180 has already become 180, so no separate test
// for it is needed.
bool isHorizontalScan(float a)
{
    return std::abs(a) < JobSimulator::kScanAngleTolerance
           || std::abs(a - 180.0f) < JobSimulator::kScanAngleTolerance;
}

bool isAxisScan(float degrees)
{
    // An infinite angle would turn into NaN in fmod, so non-finite angles are refused before
    // normalizing.
    if (!std::isfinite(degrees))
        return false;
    const float a = normalizedAngle(degrees);
    return isHorizontalScan(a)
           || std::abs(std::abs(a) - 90.0f) < JobSimulator::kScanAngleTolerance;
}

// Only the first sub-layer drives the model. Null covers both a missing layer and one without
// sub-layers, so callers need a single check.
const CutSubLayer *firstSubLayer(const CutSetting *layer)
{
    return layer && layer->subLayerCount() > 0 ? &layer->subLayer(0) : nullptr;
}

// On a bad index it returns false and leaves both outputs as they were. Callers rely on that to
// skip a primitive or keep a fallback point. The power comes from the vertex's c0x.
bool vertexAt(const PathShape *path, int index, Point2 &point, float &power)
{
    if (index < 0 || index >= path->verts.size())
        return false;
    const Vert &v = path->verts.at(index);
    point = Point2(v.x, v.y);
    power = v.c0x;
    return true;
}

// Packs the primitive index into the low 31 bits and the laser state into the top bit, which
// planPending takes apart again. Primitive 5 with the laser on gives 0x80000005.
SimPoint simPoint(const Point2 &p, float power, float speed, bool laserOn, int prim)
{
    SimPoint s;
    s.x = p.x;
    s.y = p.y;
    s.power = power;
    s.speed = speed;
    s.word = (uint32_t(prim) & SimPoint::PrimMask) | (laserOn ? SimPoint::LaserOn : 0u);
    return s;
}

// The squared speeds and times of a block, as both the time and the
// fraction read them.
struct Profile
{
    // These are plain speeds: profileOf has already taken the roots of the block's squared values.
    // a is the acceleration and L the length.
    float vIn, vCruise, vOut, a, L;
    // Entry, cruise and exit speeds are all equal, so there are no ramps and time is simply length
    // over speed.
    bool constant;
};

} // namespace

JobSimulator::JobSimulator()
{
    accelX = settings.maxAccelX;
    accelY = settings.maxAccelY;
    travelSpeed = cutSpeed = settings.rapidSpeed;
}

void JobSimulator::useSoundLimits(bool log)
{
    const SimSettings defaults;
    struct Field
    {
        float SimSettings::*field;
        const char *name;
        bool zeroAllowed;
    };
    // Zero is refused for the accelerations because the profiles and the overscan divide by them,
    // and for the speeds and the factors because a block could then never finish. A zero corner
    // tolerance just leaves corners at minCornerSpeed, and a zero there means a full stop.
    static constexpr Field kFields[] = {
        {&SimSettings::maxSpeedX, "Sim_MaxSpeedX", false},
        {&SimSettings::maxSpeedY, "Sim_MaxSpeedY", false},
        {&SimSettings::maxAccelX, "Sim_MaxAccelX", false},
        {&SimSettings::maxAccelY, "Sim_MaxAccelY", false},
        {&SimSettings::scanAccelX, "Sim_ScanAccelX", false},
        {&SimSettings::scanAccelY, "Sim_ScanAccelY", false},
        {&SimSettings::rapidSpeed, "Sim_RapidSpeed", false},
        {&SimSettings::cornerTolerance, "Sim_CornerTolerance", true},
        {&SimSettings::globalFactor, "Sim_GlobalFactor", false},
        {&SimSettings::speedFactor, "Sim_SpeedFactor", false},
        {&SimSettings::minCornerSpeed, "Sim_MinCornerSpeed", true},
        // 0 is a setting of its own: white scans at the rapid speed.
        {&SimSettings::fastWhiteScanSpeed, "Sim_FastWhiteScanSpeed", true},
    };
    QStringList replaced;
    for (const Field &f : kFields) {
        // The table holds pointers to members, so the same entry reads the live value here and the
        // default from a fresh SimSettings below.
        float &v = settings.*f.field;
        if (f.zeroAllowed ? usableLimitOrZero(v) : usableLimit(v))
            continue;
        replaced.append(QString::fromLatin1(f.name));
        v = defaults.*f.field;
    }
    if (log && !replaced.isEmpty())
        qDebug().noquote() << "JobSimulator: unusable limits, defaults used for"
                           << replaced.join(QLatin1String(", "));
}

void JobSimulator::loadDeviceSettings(const LaserDevice *device)
{
    // The flags are cleared before the null check, so a null device keeps the limits but drops
    // whatever behaviour an earlier device switched on.
    streamedDevice = false;
    straightScanDetection = false;
    jumpSpeedInUse = false;
    if (device) {
        settings.readFromDevice(device);
        // The cached answers of the device's protocol: protocolFlag is
        // whether it streams its jobs.
        streamedDevice = device->protocolFlag;
        const bool galvo = device->protocolIsGalvo;
        if (galvo) {
            // On a galvo the jump speed takes the place of the rapid speed, so every move that
            // uses rapidSpeed follows it. jumpSpeedInUse also opens the way to wobble items in
            // simulateSegments.
            float jump = kDefaultJumpSpeed;
            device->getSettingFloat("Default_JumpSpeed", jump);
            settings.rapidSpeed = jump;
            jumpSpeedInUse = true;
        }
        if (!streamedDevice && !galvo)
            straightScanDetection = true;
        bool swap = false;
        if (streamedDevice && device->getSettingBool("SwapXYOutput", swap) && swap) {
            std::swap(settings.maxAccelX, settings.maxAccelY);
            std::swap(settings.maxSpeedX, settings.maxSpeedY);
            std::swap(settings.scanAccelX, settings.scanAccelY);
        }
    }
    // The check comes after the jump speed and the axis swap, so it sees the values as they will
    // be used. The accelerations are copied afterwards and therefore come from checked limits.
    useSoundLimits(true);
    accelX = settings.maxAccelX;
    accelY = settings.maxAccelY;
}

// Derives speeds, accelerations and pass count for the item at itemIndex. Past the last item it
// changes nothing, so callers may step itemIndex first and call this without a test.
void JobSimulator::beginItem()
{
    if (itemIndex < 0 || itemIndex >= items.size())
        return;
    PathShape *path = items.at(itemIndex).first;
    const CutSetting *layer = items.at(itemIndex).second;
    alternatePasses = false;
    const CutSubLayer *sub = firstSubLayer(layer);
    if (!path || !sub) {
        travelSpeed = cutSpeed = settings.rapidSpeed;
        return;
    }
    const float speed = layerSpeed(sub->speed);
    const bool lineRule = layer->hasLine() || layer->hasOffset();
    const bool fillRule = layer->isImage() || layer->hasFill();
    // A layer of old Scan+Cut sub-layers only goes by the item: fill items
    // are scans, the rest lines.
    const bool asLine = lineRule
                        || (!fillRule && !(path->pathFlags & PathShape::RasterOutlineFlag));
    cutSpeed = speed;
    // At least one pass, so that a pass count of zero or less still runs the item once and the
    // end-of-pass tests work.
    passes = std::max(1, sub->numPasses);
    if (asLine) {
        travelSpeed = settings.rapidSpeed;
        accelX = settings.maxAccelX;
        accelY = settings.maxAccelY;
        // Streamed devices run every second pass of an open path backwards, starting where the
        // last pass ended. A continuous path ends at its start, so it gains nothing from this.
        alternatePasses = streamedDevice && passes >= 2 && !path->isContinuous();
    } else {
        // Fills and images use the scan accelerations, which queueScanRun also needs for its
        // overscan length.
        accelX = settings.scanAccelX;
        accelY = settings.scanAccelY;
        // White space is crossed at the cut speed unless a faster white
        // scan applies.
        if (settings.fastWhiteScan && settings.fastWhiteScanSpeed == 0.0f)
            travelSpeed = settings.rapidSpeed;
        else if (settings.fastWhiteScan && settings.fastWhiteScanSpeed > cutSpeed)
            travelSpeed = settings.fastWhiteScanSpeed;
        else
            travelSpeed = speed;
    }
    // Both speeds get the global factor, but only cutting gets the speed factor. With a speed of
    // 100, a global factor of 0.5 and a speed factor of 2, travel at layer speed runs at 50 and
    // cutting at 100.
    travelSpeed *= settings.globalFactor;
    cutSpeed *= settings.globalFactor * settings.speedFactor;
}

// Loops because many steps plan nothing: zero-length moves, missing vertices, and the calls that
// just fill the pending queue. planLine adds at most one block per turn, so the result is 0 or 1,
// and 0 means the items are used up.
int JobSimulator::simulateSegments()
{
    int plannedNow = 0;
    while (plannedNow == 0 && itemIndex < items.size()) {
        PathShape *path = items.at(itemIndex).first;
        const CutSetting *layer = items.at(itemIndex).second;
        const int count = path ? int(path->prims.size()) : 0;
        const bool hasPending = pendingIndex < pending.size();
        if (primIndex < count || hasPending) {
            const CutSubLayer *sub = firstSubLayer(layer);
            // True only before the first step of an item's first pass. The scan and wobble modes
            // chosen here then hold for all its passes and are cleared when the item ends.
            const bool atStart = passIndex == 0 && primIndex == 0 && subStep == 0 && !hasPending;
            if (atStart && straightScanDetection && sub && (layer->hasFill() || layer->isImage())
                && isAxisScan(path->scanAngle)) {
                // The item's speeds and accelerations are needed at once, because queueScanRun
                // writes them into its points. Plain paths call beginItem later, after the move to
                // their start.
                scanItem = true;
                beginItem();
            }
            if (atStart && jumpSpeedInUse && sub && sub->wobbleEnable && sub->wobbleSize > 0.0f
                && std::isfinite(sub->wobbleSize) && sub->wobbleStep > 0.0f)
                wobbleItem = true;

            // Queued points come before anything new is generated. They must also be drained when
            // primIndex has already reached count, which is why the outer test looks at both.
            if (hasPending)
                plannedNow += planPending(count);
            else if (scanItem && sub)
                queueScanRun(path, *sub, count);
            else if (wobbleItem && sub)
                startWobble(path, *sub, count);
            else
                plannedNow += stepPlainPath(path, count);
        } else {
            // Reached when the primitives are used up and nothing is queued, as with a null or
            // empty path. Counting passes here keeps the loop moving towards the next item.
            ++passIndex;
            primIndex = subStep = 0;
            if (passIndex >= passes) {
                passIndex = 0;
                ++itemIndex;
                scanItem = false;
                wobbleItem = false;
            }
        }
    }
    return plannedNow;
}

// Each call does half a primitive: subStep 0 travels to its near end with the laser off, subStep 1
// cuts to the far end. A start that coincides with the current position needs no travel block, so
// joined primitives run on.
int JobSimulator::stepPlainPath(PathShape *path, int count)
{
    int prim = primIndex;
    bool atEnd = subStep == 1;
    // A backward pass mirrors both the order and the ends. With 3 primitives, primIndex 0 selects
    // primitive 2, travels to its end and cuts to its start.
    if (alternatePasses && (passIndex & 1)) {
        prim = count - 1 - primIndex;
        atEnd = subStep == 0;
    }
    const Prim &p = path->prims.at(prim);
    Point2 target;
    float power = 0.0f;
    int plannedNow = 0;
    if (vertexAt(path, atEnd ? p.end : p.start, target, power)) {
        const bool passStart = subStep == 0 && primIndex == 0;
        if (target != position) {
            if (passStart) {
                // The move to the start of a pass runs at the unscaled rapid speed. beginItem
                // follows planLine because the block has by then stored its own speed and
                // acceleration, so the item's values affect only later moves.
                travelSpeed = cutSpeed = settings.rapidSpeed;
                plannedNow = planLine(target, power, settings.rapidSpeed, false, itemIndex,
                                      passIndex, prim);
                beginItem();
            } else if (subStep == 0) {
                plannedNow = planLine(target, power, travelSpeed, false, itemIndex, passIndex, prim);
            } else {
                plannedNow = planLine(target, power, cutSpeed, true, itemIndex, passIndex, prim);
            }
        } else if (passStart) {
            // Already there: the item's own speeds all the same, not those
            // left by the item before.
            beginItem();
        }
    }
    // The step advances even if the vertex was missing or nothing was planned; otherwise
    // simulateSegments would repeat it forever.
    subStep ^= 1;
    if (subStep == 0 && ++primIndex >= count) {
        ++passIndex;
        primIndex = 0;
        if (passIndex >= passes) {
            passIndex = 0;
            ++itemIndex;
            beginItem();
        }
    }
    return plannedNow;
}

// Turns neighbouring primitives on one row or column into a single sweep with run-up and run-out,
// instead of a stop at each primitive. Nothing is planned here; the points go into pending.
void JobSimulator::queueScanRun(PathShape *path, const CutSubLayer &sub, int count)
{
    const bool horizontal = isHorizontalScan(normalizedAngle(path->scanAngle));
    const int first = primIndex;
    Point2 runStart;
    float power = 0.0f;
    pending.clear();
    pendingIndex = 0;
    // Without a start point there is no row to follow. The primitive is skipped and the queue
    // stays empty, so the caller's loop goes on with the next one.
    if (!vertexAt(path, path->prims.at(first).start, runStart, power)) {
        primIndex = first + 1;
        return;
    }
    // The run: at least this primitive, then every one ending on its row.
    int last = first;
    while (last + 1 < count) {
        Point2 end;
        if (!vertexAt(path, path->prims.at(last + 1).end, end, power))
            break;
        // The comparison is exact, so an end off the row by any amount starts a new run.
        if ((horizontal ? end.y : end.x) != (horizontal ? runStart.y : runStart.x))
            break;
        ++last;
    }
    // If the last end cannot be read, runEnd stays at runStart; the sign below is then positive
    // and the shift still has a direction.
    Point2 runEnd = runStart;
    vertexAt(path, path->prims.at(last).end, runEnd, power);

    const float acceleration = horizontal ? accelX : accelY;
    const float speed = layerSpeed(sub.speed);
    // The distance needed to reach the speed from rest, v² / 2a. At 500 mm/s and 5000 mm/s² that
    // is 250000 / 10000 = 25 mm. A run from x = 10 to x = 60 then goes from -15 to 85, with the
    // laser off in both added parts.
    const float overscan = speed * speed / (2.0f * acceleration);
    const float along = horizontal ? runEnd.x - runStart.x : runEnd.y - runStart.y;
    const float sign = along < 0.0f ? -1.0f : 1.0f;
    const Point2 shift = horizontal ? Point2(sign * overscan, 0.0f) : Point2(0.0f, sign * overscan);

    // Only the approach to the item's first run uses the travel speed; moves between later rows
    // run at the cut speed.
    const bool firstMove = first == 0 && passIndex == 0;
    pending.append(simPoint(runStart - shift, 0.0f, firstMove ? travelSpeed : cutSpeed, false, first));
    for (int k = first; k <= last; ++k) {
        const Prim &p = path->prims.at(k);
        for (int end = 0; end < 2; ++end) {
            Point2 point;
            if (!vertexAt(path, end ? p.end : p.start, point, power))
                continue;
            // A primitive that starts where the last one ended would add a point of zero length,
            // so it is dropped. Real gaps keep their start point, reached with the laser off.
            const SimPoint &before = pending.constLast();
            if (point.x == before.x && point.y == before.y)
                continue;
            pending.append(simPoint(point, power, cutSpeed, end == 1, k));
        }
    }
    pending.append(simPoint(runEnd + shift, 0.0f, cutSpeed, false, last));
    subStep = 0;
    // Marks the whole run as taken. finishPassOfPending compares this with count to tell whether
    // another row follows in this pass.
    primIndex = last + 1;
}

void JobSimulator::startWobble(PathShape *path, const CutSubLayer &sub, int count)
{
    const float r = sub.wobbleSize / 2.0f;
    double n = 4.0;
    // A circle no larger than the permitted chord error keeps the minimum of 4, since the arc
    // cosine below could get an argument out of its range.
    if (r > kWobbleChordError) {
        // Half the angle a chord may span while staying within the error. For a wobble size of 1,
        // r is 0.5, acos(0.95) is about 0.318, and the count is 9.9, rounded up to 10.
        const double half = std::acos(double(r - kWobbleChordError) / double(r));
        n = half > 0.0 ? std::ceil(double(kTwoPi) / (2.0 * half)) : double(kMaxWobblePoints);
        n = std::clamp(n, 4.0, double(kMaxWobblePoints));
    }
    // Goes up to the next higher multiple of 4, so 10 gives 12 and 4 gives 8. The cap below brings
    // 4100 back to 4096.
    const int points = (int(n) / 4) * 4 + 4;
    m_wobbleRadius = r;
    m_wobblePoints = std::min(points, kMaxWobblePoints);
    m_wobbleStep = std::max(sub.wobbleStep, kMinWobbleStep);
    m_wobblePower = sub.maxPower;
    m_wobbleWalker.wrap = false;
    m_wobbleWalker.setShape(path);
    m_wobbleWalking = true;
    subStep = 0;
    // All primitives count as taken, because the walker covers the path from here on. Once the
    // walk is over, finishPassOfPending sees the pass as done.
    primIndex = count;
    pending.clear();
    pendingIndex = 0;
    queueWobbleCircle(true);
}

bool JobSimulator::queueWobbleCircle(bool first)
{
    if (!m_wobbleWalking)
        return false;
    // The first circle sits where the walker starts, so it is queued without advancing. Later
    // calls advance first, and a failed advance ends the walk.
    if (!first && !m_wobbleWalker.advanceByChord(m_wobbleStep, false)) {
        m_wobbleWalking = false;
        return false;
    }
    const Point2 c = m_wobbleWalker.position();
    const float delta = kTwoPi / float(m_wobblePoints);
    const int prim = m_wobbleWalker.index;
    pending.clear();
    pendingIndex = 0;
    // The bound is inclusive: the extra point at a full turn closes the circle. It starts at the
    // +y side of the centre, as sin 0 is 0 and cos 0 is 1.
    for (int i = 0; i <= m_wobblePoints; ++i) {
        const float angle = float(i) * delta;
        const Point2 p = c + Point2(std::sin(angle), std::cos(angle)) * m_wobbleRadius;
        // After a jump the laser is off on the way to the new circle. Otherwise the link from the
        // previous circle is burned like the rest.
        if (i == 0 && m_wobbleWalker.jumped)
            pending.append(simPoint(p, m_wobblePower, travelSpeed, false, prim));
        else
            pending.append(simPoint(p, m_wobblePower, cutSpeed, true, prim));
    }
    return true;
}

int JobSimulator::planPending(int count)
{
    // A reference into the queue, so the point must be planned before finishPassOfPending clears
    // or refills it.
    const SimPoint &p = pending.at(pendingIndex);
    const int plannedNow = planLine(Point2(p.x, p.y), p.power, p.speed, (p.word & SimPoint::LaserOn) != 0,
                                    itemIndex, passIndex, int(p.word & SimPoint::PrimMask));
    if (++pendingIndex >= pending.size())
        finishPassOfPending(count);
    return plannedNow;
}

// Runs when the queue is drained. A wobble item queues its next circle, a scan with primitives
// left returns so that the next row is built, and anything else ends the pass and perhaps the
// item.
void JobSimulator::finishPassOfPending(int count)
{
    pending.clear();
    pendingIndex = 0;
    if (wobbleItem && queueWobbleCircle(false))
        return;
    if (primIndex < count)
        return;
    ++passIndex;
    primIndex = 0;
    if (passIndex >= passes) {
        passIndex = 0;
        ++itemIndex;
        scanItem = false;
        wobbleItem = false;
    }
}

// Writes into the slot at head without testing for room, so callers check ringFull first. A target
// that is not finite or equals the position returns false and leaves ring, position and direction
// untouched.
bool JobSimulator::planLine(const Point2 &target, float power, float speed, bool laserOn, int item,
                            int pass, int prim)
{
    if (!isFinite(target))
        return false;
    const Point2 delta = target - position;
    const float L = delta.length();
    if (!(L > 0.0f) || !std::isfinite(L))
        return false;

    MotionBlock &b = ring[size_t(head)];
    // A huge starting value that the axis limits below bring down; a unit direction has at least
    // one non-zero part, so at least one of them applies.
    float acceleration = kStartAcceleration;
    b.length = L;
    b.start = position;
    b.target = target;
    b.itemIndex = item;
    b.passIndex = pass;
    b.primIndex = prim;
    b.power = laserOn ? power : -1.0f;

    const Point2 u = delta / L;
    float c = 0.0f;
    // Limits along the move are scaled so that no axis exceeds its own. For direction (0.6, 0.8)
    // with limits 300 and 200, the candidates are 500 and 250; at 250 the y axis runs at exactly
    // 200. c collects the negative dot product with the last direction: -1 is straight on, 1 a
    // reversal.
    if (u.x != 0.0f) {
        speed = std::min(speed, settings.maxSpeedX / std::abs(u.x));
        acceleration = std::min(acceleration, accelX / std::abs(u.x));
        c = -u.x * prevDirection.x;
    }
    if (u.y != 0.0f) {
        speed = std::min(speed, settings.maxSpeedY / std::abs(u.y));
        acceleration = std::min(acceleration, accelY / std::abs(u.y));
        c += -u.y * prevDirection.y;
    }
    b.acceleration = acceleration;

    const float minCornerSqr = settings.minCornerSpeed * settings.minCornerSpeed;
    float junction = 0.0f;
    // With nothing before it in the ring, the machine is taken to be at rest, so the block starts
    // from zero.
    if (ringEmpty()) {
        b.entrySpeedSqr = 0.0f;
        junction = 0.0f;
    } else if (c > kStraightCosine) {
        junction = minCornerSqr;
    } else {
        // The lower bound keeps s below 1 on a straight line, where 1 - s would otherwise be zero.
        // For a right angle s is 0.707 and s / (1 - s) is 2.41; with acceleration 3000 and
        // tolerance 0.05 the squared speed is 362, about 19 mm/s.
        const float cc = std::max(c, -kStraightCosine);
        const float s = std::sqrt((1.0f - cc) / 2.0f);
        junction = std::max(acceleration * settings.cornerTolerance * s / (1.0f - s), minCornerSqr);
    }
    b.nominalSpeedSqr = speed * speed;
    b.maxEntrySpeedSqr = std::min({junction, prevNominalSpeedSqr, b.nominalSpeedSqr});

    prevDirection = u;
    prevNominalSpeedSqr = b.nominalSpeedSqr;
    position = target;
    // head must move before recalculate, which finds the newest block as the slot before head.
    // nextHead stays one ahead, and ringFull depends on that.
    head = nextHead;
    nextHead = nextIndex(nextHead);
    recalculate();
    return true;
}

// Blocks up to and including planned have final entry speeds, so both passes work only on those
// after it. That keeps the cost of adding a block small.
void JobSimulator::recalculate()
{
    const int newest = previousIndex(head);
    if (newest == planned)
        return;
    MotionBlock &last = ring[size_t(newest)];
    // The newest block must be able to stop at its own end, because nothing is known to follow.
    // With acceleration 1000 and length 2 the squared entry is at most 4000, about 63 mm/s.
    last.entrySpeedSqr = std::min(last.maxEntrySpeedSqr, 2.0f * last.acceleration * last.length);

    // Backward: each block's entry low enough to slow down for the next.
    int next = newest;
    for (int i = previousIndex(newest); i != planned; i = previousIndex(i)) {
        MotionBlock &cur = ring[size_t(i)];
        // An entry already at its maximum is left alone: a further block can only raise what is
        // allowed, never lower it.
        if (cur.entrySpeedSqr != cur.maxEntrySpeedSqr)
            cur.entrySpeedSqr = std::min(cur.maxEntrySpeedSqr,
                                         ring[size_t(next)].entrySpeedSqr
                                             + 2.0f * cur.acceleration * cur.length);
        next = i;
    }

    // Forward: no entry faster than the block before can reach.
    int cur = planned;
    for (int i = nextIndex(planned); i != head; i = nextIndex(i)) {
        const MotionBlock &c = ring[size_t(cur)];
        MotionBlock &n = ring[size_t(i)];
        if (c.entrySpeedSqr < n.entrySpeedSqr) {
            const float reachable = c.entrySpeedSqr + 2.0f * c.acceleration * c.length;
            if (n.entrySpeedSqr > reachable) {
                // The block before is then accelerating all the way, so no later block can raise
                // this entry, and planned moves up to it. From rest with acceleration 1000 and
                // length 2, an entry of 9000 drops to 4000.
                n.entrySpeedSqr = reachable;
                planned = i;
            }
        }
        if (n.entrySpeedSqr == n.maxEntrySpeedSqr)
            planned = i;
        cur = i;
    }
}

namespace {

Profile profileOf(const MotionBlock &b, float exitSpeedSqr)
{
    Profile p;
    p.vIn = std::sqrt(std::max(0.0f, b.entrySpeedSqr));
    p.vCruise = std::sqrt(std::max(0.0f, b.nominalSpeedSqr));
    p.vOut = std::sqrt(std::max(0.0f, exitSpeedSqr));
    p.a = b.acceleration;
    p.L = b.length;
    // Compared on the stored squares rather than the roots, so rounding in sqrt plays no part.
    p.constant = b.entrySpeedSqr == b.nominalSpeedSqr && exitSpeedSqr == b.nominalSpeedSqr;
    return p;
}

// Where a triangle profile peaks: the ramp from the lower to the higher end
// speed, then the rest up to the peak and back.
struct Triangle
{
    float hi, lo, t1, rest, peak;
};

Triangle triangleOf(const Profile &p)
{
    Triangle t;
    t.hi = std::max(p.vIn, p.vOut);
    t.lo = std::min(p.vIn, p.vOut);
    // t1 is the ramp between the two end speeds; rest is the length left for climbing to the peak
    // and coming back to hi, half each. With a = 1000, L = 10 and ends 0 and 100, t1 is 0.1, rest
    // is 5 and the peak is sqrt(15000), about 122.
    t.t1 = (t.hi - t.lo) / p.a;
    t.rest = p.L - (t.lo + t.hi) / 2.0f * t.t1;
    t.peak = std::sqrt(std::max(0.0f, p.a * t.rest + t.hi * t.hi));
    return t;
}

// A time that is not a positive finite number counts as zero, so one odd block cannot spoil the
// running total.
float finiteTime(float t)
{
    return std::isfinite(t) && t > 0.0f ? t : 0.0f;
}

} // namespace

float JobSimulator::blockTime(int index) const
{
    const MotionBlock &b = ring[size_t(index)];
    const int after = nextIndex(index);
    // The newest block has no successor and is taken to end at rest. Its time can therefore change
    // when another block is planned, which is why callers top up the ring before asking.
    const Profile p = profileOf(b, after != head ? ring[size_t(after)].entrySpeedSqr : 0.0f);
    if (p.constant)
        return finiteTime(p.L / p.vCruise);
    const float tA = (p.vCruise - p.vIn) / p.a;
    const float tD = (p.vCruise - p.vOut) / p.a;
    // dR is the length used by both ramps. With a = 1000, cruise 100 and both ends at rest, each
    // ramp takes 0.1 s and 5 mm, so 30 mm takes 0.2 + 0.2 = 0.4 s. Below 10 mm the cruise speed is
    // never reached and the triangle applies.
    const float dR = (p.a / 2.0f * tA + p.vIn) * tA + (p.vCruise - p.a / 2.0f * tD) * tD;
    if (p.L >= dR)
        return finiteTime((p.L - dR) / p.vCruise + tA + tD);
    const Triangle t = triangleOf(p);
    const float mean = (t.peak + t.hi) / 2.0f;
    return finiteTime(mean > 0.0f ? t.rest / mean + t.t1 : t.t1);
}

float JobSimulator::blockFraction(int index) const
{
    // Time since the tail block began. It relies on blockDuration having been set for this same
    // block, as advance does just before the call.
    const float e = simTime - elapsedTime;
    if (e >= blockDuration)
        return 1.0f;
    if (!(e > 0.0f))
        return 0.0f;
    const MotionBlock &b = ring[size_t(index)];
    const int after = nextIndex(index);
    const Profile p = profileOf(b, after != head ? ring[size_t(after)].entrySpeedSqr : 0.0f);
    if (p.constant)
        return std::clamp(e / blockDuration, 0.0f, 1.0f);
    const float tA = (p.vCruise - p.vIn) / p.a;
    const float tD = (p.vCruise - p.vOut) / p.a;
    const float dR = (p.a / 2.0f * tA + p.vIn) * tA + (p.vCruise - p.a / 2.0f * tD) * tD;
    float d = 0.0f;
    // The result is the share of length, not of time. For 30 mm at cruise 100 with ramps of 0.1 s,
    // 0.2 s gives 5 + 10 = 15 mm, or one half.
    if (p.L >= dR) {
        const float dA = (p.a / 2.0f * tA + p.vIn) * tA;
        const float tC = (p.L - dR) / p.vCruise;
        if (e <= tA) {
            d = p.vIn * e + p.a / 2.0f * e * e;
        } else if (e <= tA + tC) {
            d = dA + (e - tA) * p.vCruise;
        } else {
            const float e2 = e - tA - tC;
            d = dA + (p.L - dR) + p.vCruise * e2 - p.a / 2.0f * e2 * e2;
        }
    } else {
        const Triangle t = triangleOf(p);
        const float half = t.rest / 2.0f;
        const float mean = (t.peak + t.hi) / 2.0f;
        const float t2 = mean > 0.0f ? half / mean : 0.0f;
        // With the lower speed at entry, the ramp to hi and the climb to the peak form one
        // acceleration from lo. Otherwise the block starts at hi, and the fall from the peak to lo
        // is the single long ramp.
        if (p.vIn < p.vOut) {
            if (e <= t.t1 + t2) {
                d = t.lo * e + p.a / 2.0f * e * e;
            } else {
                const float e2 = e - t.t1 - t2;
                d = (t.lo + t.hi) / 2.0f * t.t1 + half + t.peak * e2 - p.a / 2.0f * e2 * e2;
            }
        } else if (e <= t2) {
            d = t.hi * e + p.a / 2.0f * e * e;
        } else {
            const float e2 = e - t2;
            d = half + t.peak * e2 - p.a / 2.0f * e2 * e2;
        }
    }
    const float fraction = d / p.L;
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
}

// Leaves simTime as it is, so a caller that wants to replay from the start sets it too. Totals are
// kept unless clearTotals is given, but elapsedTime is cleared either way.
void JobSimulator::rewind(bool clearTotals)
{
    itemIndex = passIndex = primIndex = subStep = pendingIndex = planned = consumedCount = 0;
    pending.clear();
    scanItem = wobbleItem = alternatePasses = false;
    m_wobbleWalking = false;
    elapsedTime = 0.0f;
    blockDuration = 0.0f;
    tail = head = 0;
    nextHead = 1;
    prevNominalSpeedSqr = 0.0f;
    passes = 1;
    if (clearTotals) {
        segmentCount = 0;
        totalDistance = travelDistance = burnDistance = 0.0f;
        burnTime = travelTime = averageSpeed = 0.0f;
    }
    // Limits set by hand since the last load are held to the same bounds.
    useSoundLimits(false);

    while (itemIndex < items.size()
           && (!items.at(itemIndex).first || items.at(itemIndex).first->prims.isEmpty()))
        ++itemIndex;
    if (itemIndex < items.size()) {
        // Follows useSoundLimits because the item's speeds and accelerations are derived from the
        // settings that it may have replaced.
        beginItem();
        prevDirection = Point2(0.0f, 0.0f);
        position = startPosition;
    }
    // Fills the look-ahead before any time is read, up to 63 blocks, because a block's exit speed
    // depends on those after it.
    while (!ringFull() && simulateSegments() > 0) {
    }
}

void JobSimulator::consumeTail()
{
    // planned must not fall behind tail: the backward pass in recalculate stops at it and would
    // otherwise run over consumed slots. When the last block goes, planned ends up at head.
    if (planned == tail)
        planned = nextIndex(tail);
    tail = nextIndex(tail);
}

bool JobSimulator::advance(Point2 &start, Point2 &end, float &power, float &fraction)
{
    if (ringEmpty()) {
        start = end = position;
        power = -1.0f;
        fraction = 0.0f;
        return false;
    }
    // One new block per call makes up for the one a call may consume, and it is added before the
    // tail is timed.
    if (!ringFull())
        simulateSegments();
    const MotionBlock &b = ring[size_t(tail)];
    blockDuration = blockTime(tail);
    start = b.start;
    end = b.target;
    power = b.power;
    fraction = simTime - elapsedTime >= blockDuration ? 1.0f : blockFraction(tail);
    // The strict comparison means that at exactly the block's end the fraction is 1 but the block
    // stays. Otherwise elapsedTime becomes the start time of the next block, and the caller can
    // call again until it gets false.
    if (simTime > elapsedTime + blockDuration) {
        elapsedTime += blockDuration;
        blockDuration = 0.0f;
        consumeTail();
        ++consumedCount;
        return true;
    }
    return false;
}

bool JobSimulator::currentSegmentValues(int &item, int &pass, int &prim) const
{
    if (head == tail)
        return false;
    const MotionBlock &b = ring[size_t(tail)];
    item = b.itemIndex;
    pass = b.passIndex;
    prim = b.primIndex;
    return true;
}

float JobSimulator::timeReport()
{
    rewind(true);
    while (!ringEmpty()) {
        // A block is added before each one is timed, so the look-ahead stays filled until the
        // items run out.
        if (!ringFull())
            simulateSegments();
        const MotionBlock &b = ring[size_t(tail)];
        const float t = blockTime(tail);
        ++segmentCount;
        elapsedTime += t;
        totalDistance += b.length;
        // Travel blocks carry -1, so a block with the laser on at power 0 still counts as burning.
        if (b.power >= 0.0f) {
            burnDistance += b.length;
            burnTime += t;
        } else {
            travelDistance += b.length;
            travelTime += t;
        }
        consumeTail();
    }
    // An empty job has no speed rather than 0 / 0.
    averageSpeed = elapsedTime > 0.0f ? totalDistance / elapsedTime : 0.0f;

    // The cap keeps the conversion to int within range for very long totals. The hundredths are
    // cut off, not rounded: 125.678 s prints as 2:05.67.
    const double clamped = std::min(double(elapsedTime), 1e9);
    const int whole = int(clamped);
    const int minutes = whole / 60;
    const int seconds = whole - minutes * 60;
    const int hundredths = int(std::fmod(std::floor(clamped * 100.0), 100.0));
    qDebug().noquote() << "total time:" << QString::asprintf("%d:%02d.%02d", minutes, seconds, hundredths)
                       << "distance:" << totalDistance << "avg speed:" << averageSpeed
                       << "segments:" << segmentCount;
    return elapsedTime;
}
