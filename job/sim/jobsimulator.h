#pragma once

// The job simulator: a plan's path items replayed through a model of a
// motion controller's look-ahead planner, for the job-time estimate and for
// replaying the job over time in the simulation view.

#include "app/core/point2.h"
#include "job/sim/simsettings.h"
#include "model/shapes/pathwalker.h"

#include <QList>

#include <array>
#include <cstdint>
#include <utility>

class CutSetting;
struct CutSubLayer;
class LaserDevice;
class PathShape;

// One planned move. Speeds are kept squared.
struct MotionBlock
{
    float entrySpeedSqr = 0.0f;
    float maxEntrySpeedSqr = 0.0f;
    float nominalSpeedSqr = 0.0f;
    float acceleration = 0.0f;
    float length = 0.0f; // mm
    float power = -1.0f; // -1: laser off
    Point2 start;
    Point2 target;
    int32_t itemIndex = 0;
    int32_t passIndex = 0;
    int32_t primIndex = 0;
};

// A generated point of a scan run or a wobble item, waiting to be planned.
struct SimPoint
{
    static constexpr uint32_t LaserOn = 0x80000000u;
    static constexpr uint32_t PrimMask = 0x7fffffffu;

    float x = 0.0f;
    float y = 0.0f;
    float power = 0.0f;
    float speed = 0.0f;
    uint32_t word = 0; // primitive index, and LaserOn
};

// Reusable: rewind or timeReport start over from the same items. Borrows
// the items' paths and layers. GUI thread only.
class JobSimulator
{
public:
    static constexpr int kRingSize = 64; // one slot stays free
    static constexpr float kStartAcceleration = 1e23f;
    // Cosines beyond this count as straight on.
    static constexpr float kStraightCosine = 0.999999f;
    // Scan angles this close to 0, 180 or +-90 degrees are axis scans.
    static constexpr float kScanAngleTolerance = 1e-5f;
    // Chord error of the wobble circles, mm.
    static constexpr float kWobbleChordError = 0.025f;
    static constexpr float kDefaultJumpSpeed = 4000.0f; // mm/s
    // Limits, speeds and factors outside this range are taken as damaged:
    // they would make a time infinite or not a number.
    static constexpr float kMinLimit = 1e-3f;
    static constexpr float kMaxLimit = 1e9f;
    // A layer speed that is not a positive number runs at this, mm/s.
    static constexpr float kMinLayerSpeed = 0.1f;
    // Wobble steps below this many mm are taken as this, and no circle has
    // more points than the cap.
    static constexpr float kMinWobbleStep = 0.001f;
    static constexpr int kMaxWobblePoints = 4096;

    JobSimulator();

    // The device's "Sim_" limits and cached protocol answers; null keeps the
    // current limits.
    void loadDeviceSettings(const LaserDevice *device);
    // Consumes the whole job from a rewind with cleared totals and returns
    // the total time in seconds; logs one line with the figures.
    float timeReport();
    void rewind(bool clearTotals);
    // True when the tail block ended before simTime and was consumed; the
    // outputs describe that block (fraction 1). False when simTime falls
    // inside the tail block (fraction: the share covered) or when nothing
    // is left (start = end = position, power -1, fraction 0).
    bool advance(Point2 &start, Point2 &end, float &power, float &fraction);
    // The tail block's indices; false when the ring is empty.
    bool currentSegmentValues(int &item, int &pass, int &prim) const;

    // The model's steps.
    void beginItem();
    // Plans one block, or none once the job is done; returns how many.
    int simulateSegments();
    bool planLine(const Point2 &target, float power, float speed, bool laserOn, int item,
                  int pass, int prim);
    void recalculate();
    // Of the ring slot index; the exit speed is the next block's entry.
    float blockTime(int index) const;
    float blockFraction(int index) const;

    SimSettings settings;
    float totalDistance = 0.0f;
    float travelDistance = 0.0f;
    float burnDistance = 0.0f;
    float elapsedTime = 0.0f;
    float burnTime = 0.0f;
    float travelTime = 0.0f;
    float averageSpeed = 0.0f;
    int32_t segmentCount = 0;
    QList<std::pair<PathShape *, CutSetting *>> items; // borrowed
    QList<SimPoint> pending;
    int32_t pendingIndex = 0;
    float accelX = 0.0f;
    float accelY = 0.0f;
    float travelSpeed = 0.0f;
    float cutSpeed = 0.0f;
    int32_t passes = 1;
    bool streamedDevice = false;
    bool alternatePasses = false;
    bool straightScanDetection = false;
    bool scanItem = false;
    bool jumpSpeedInUse = false;
    bool wobbleItem = false;
    float prevNominalSpeedSqr = 0.0f;
    Point2 position;
    Point2 prevDirection;
    Point2 startPosition;
    std::array<MotionBlock, kRingSize> ring;
    int32_t tail = 0;
    int32_t head = 0;
    int32_t nextHead = 1;
    int32_t planned = 0;
    int32_t consumedCount = 0;
    int32_t itemIndex = 0;
    int32_t passIndex = 0;
    int32_t primIndex = 0;
    int32_t subStep = 0;
    float blockDuration = 0.0f;
    float simTime = 0.0f;

private:
    // Replaces damaged limits by their defaults; with log, says which.
    void useSoundLimits(bool log);
    int stepPlainPath(PathShape *path, int count);
    void queueScanRun(PathShape *path, const CutSubLayer &sub, int count);
    void startWobble(PathShape *path, const CutSubLayer &sub, int count);
    // The circle at the wobble walker's place; false once the walk is over.
    bool queueWobbleCircle(bool first);
    int planPending(int count);
    void finishPassOfPending(int count);
    void consumeTail();
    bool ringEmpty() const { return head == tail; }
    bool ringFull() const { return tail == nextHead; }

    // The walk of a wobble item, one circle queued at a time.
    PathWalker m_wobbleWalker;
    bool m_wobbleWalking = false;
    float m_wobbleRadius = 0.0f;
    float m_wobbleStep = 0.0f;
    float m_wobblePower = 0.0f;
    int m_wobblePoints = 0;
};
