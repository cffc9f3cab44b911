// The card's list thread: a run turns the items of a list into executor
// commands, expands texts and subroutine calls in place, follows list jumps,
// loops and automatic list changes, and honours pause and stop. Also the
// travel time and delay of every jump and mark, polyline resampling with its
// corner delays, and the laser helpers items call.

#include "capi/cardmarker.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "executor/calibfunc.h"
#include "executor/executor.h"
#include "param/extparam.h"
#include "param/shape/wobblepathproc.h"
#include "utils/log/logger.h"
#include "utils/numeric/numeric.h"

namespace {

constexpr const char *kModule = "Unknown";

uint64_t weightOf(const ListItem &item)
{
    return CardMarker::kItemWeight + item.points.size();
}

uint64_t weightOf(const std::vector<ListItem> &items)
{
    uint64_t w = 0;
    for (const ListItem &i : items)
        w += weightOf(i);
    return w;
}

unsigned short clampWord(double v)
{
    if (!(v < 65535.0))
        return 0xFFFF;
    if (!(v > 0.0))
        return 0;
    return static_cast<unsigned short>(v);
}

// Walks the resampled points of a polyline one at a time, so that a long
// path needs no memory of its own: the first point, then for each following
// point p that is not closer than 0.0001 to the previous one, n - 1 points
// between them (n = ceil(d / M)) and p itself.
class Resampler {
public:
    Resampler(const std::vector<Point2d> &points, double maxLen)
        : m_points(points), m_maxLen(maxLen)
    {
    }

    bool next(Point2d &out)
    {
        if (!m_started) {
            m_started = true;
            if (m_points.empty())
                return false;
            m_prev = m_points[0];
            out = m_prev;
            return true;
        }
        for (;;) {
            if (m_n == 0) {
                if (m_seg >= m_points.size())
                    return false;
                const Point2d &p = m_points[m_seg];
                const double d = utils::_impl::distance(p.x - m_prev.x, p.y - m_prev.y);
                if (d < 0.0001) {
                    ++m_seg;
                    continue;
                }
                m_n = std::ceil(d / m_maxLen);
                m_k = 1;
            }
            const Point2d &p = m_points[m_seg];
            if (m_k < m_n) {
                out.x = m_prev.x + m_k * (p.x - m_prev.x) / m_n;
                out.y = m_prev.y + m_k * (p.y - m_prev.y) / m_n;
                m_k += 1;
                return true;
            }
            out = p;
            m_prev = p;
            ++m_seg;
            m_n = 0;
            return true;
        }
    }

private:
    const std::vector<Point2d> &m_points;
    const double m_maxLen;
    bool m_started = false;
    Point2d m_prev;
    size_t m_seg = 1;
    double m_k = 0;
    double m_n = 0; // 0: no segment in progress
};

} // namespace

SdkError CardMarker::executeList(uint32_t index, uint32_t position)
{
    Logger(LogLevel::Debug, kModule, "executeList pos=%u", unsigned(position));
    std::lock_guard<std::mutex> lock(mutex);
    if (!executor)
        return SdkError::NotReady;
    DevBaseState state;
    executor->getDevState(state, true);
    if (!state.bConnected)
        return SdkError::BoardStateUnreadable;
    if (!state.listDone)
        return SdkError::StateConflict;
    {
        std::lock_guard<std::mutex> records(recordsMutex);
        running = &lists[index];
        running->busy = true;
    }
    startPos = position;
    m_wake = true;
    cond.notify_all();
    return SdkError::Success;
}

void CardMarker::executeListCore()
{
    // The executor's waits and the log are no place for a stop to unwind
    // from: a stop is seen through shouldStop between runs only.
    utils::UnstoppableGuard unstoppable;
    std::unique_lock<std::mutex> lock(mutex);
    while (!utils::Thread::shouldStop()) {
        cond.wait(lock, [this] { return m_wake || utils::Thread::shouldStop(); });
        m_wake = false;
        if (!running)
            continue;
        try {
            run();
        } catch (const std::bad_alloc &) {
            error = uint32_t(SdkError::NoSpace);
        } catch (...) {
            error = uint32_t(SdkError::Failure);
        }
        m_wake = false; // a wake sent during the run is not remembered
    }
    Logger(LogLevel::Debug, kModule, "executeListCore finished");
}

void CardMarker::run()
{
    Executor *e = executor;
    std::vector<ListItem> work;
    // Whatever ends the run, the list is no longer busy.
    struct Done {
        CardMarker *self;
        ~Done()
        {
            std::lock_guard<std::mutex> records(self->recordsMutex);
            if (self->running)
                self->running->busy = false;
        }
    } done{this};
    if (!e)
        return;
    if (e->getProtVer() == 5)
        m_runCmdSize = 12;
    e->setStartMark();
    {
        std::lock_guard<std::mutex> records(recordsMutex);
        work = std::move(running->items);
        running->items.clear();
    }
    uint64_t weight = 0; // added by expansion in this run
    executedBytes = 0;
    itemIndex = startPos;
    while (itemIndex < work.size()) {
        if (stop) {
            work.clear();
            resetAutoChange();
            break;
        }
        if (pause) {
            utils::Thread::sleep(pollMs);
            continue;
        }
        {
            std::lock_guard<std::mutex> records(recordsMutex);
            running->busy = true;
        }
        if (!executeItem(work, weight)) {
            // The working copy would pass its bound: end as a stop does.
            error = uint32_t(SdkError::NoSpace);
            work.clear();
            resetAutoChange();
            break;
        }
        ++itemIndex;
    }
    if (!loop && home) {
        if (e->isStopRun())
            e->setStartMark();
        moveToAbs(homePos);
        e->sendDelayTime(1);
    }
    // Commands that never reached the board must not pass for a finished run.
    const bool flushed = e->exeCurCmd(true);
    if (e->takeSendFailure() || !flushed)
        error = uint32_t(SdkError::Timeout);
    work.clear();
}

void CardMarker::resetAutoChange()
{
    std::lock_guard<std::mutex> records(recordsMutex);
    for (auto &l : lists)
        l.second.autoChangePos = -1;
}

bool CardMarker::expand(std::vector<ListItem> &work, uint64_t &weight, std::vector<ListItem> insert)
{
    // Only what expansion adds counts: the caller's own lists have no limit,
    // but a subroutine that calls itself would grow the copy without end.
    const uint64_t added = weightOf(insert);
    if (added > workBound - std::min(weight, workBound))
        return false;
    weight += added;
    const auto at = work.begin() + std::ptrdiff_t(itemIndex);
    work.insert(at + 1, std::make_move_iterator(insert.begin()),
                std::make_move_iterator(insert.end()));
    work.erase(work.begin() + std::ptrdiff_t(itemIndex));
    --itemIndex; // wraps below 0 as the index does: the next item is the first inserted
    return true;
}

bool CardMarker::changeList(std::vector<ListItem> &work, uint64_t &weight)
{
    Executor *e = executor;
    int32_t v;
    {
        std::lock_guard<std::mutex> records(recordsMutex);
        v = running->autoChangePos;
    }
    if (v < 0) {
        if (!e->exeCurCmd(true))
            error = uint32_t(SdkError::Timeout);
        return true;
    }
    if (!e->exeCurCmd(false)) {
        error = uint32_t(SdkError::Timeout);
        return true;
    }
    std::unique_lock<std::mutex> records(recordsMutex);
    if (!loop)
        running->autoChangePos = -1;
    ListStore &other = lists[running->number == 0 ? 1u : 0u];
    // A stop must not wait for a writer that never closes the list.
    while (other.open && !stop && !utils::Thread::shouldStop()) {
        records.unlock();
        utils::Thread::sleep(pollMs);
        records.lock();
    }
    if (other.open)
        return true; // stopped: the run loop sees the stop next
    if (!other.items.empty()) {
        other.busy = true;
        running->busy = false;
        running = &other;
        work = std::move(other.items);
        other.items.clear();
        weight = 0;
    }
    itemIndex = uint32_t(v);
    return true;
}

bool CardMarker::executeItem(std::vector<ListItem> &work, uint64_t &weight)
{
    Executor *e = executor;
    const uint32_t s = m_runCmdSize;
    ListItem &item = work[itemIndex];
    PenParam &p = pen();
    LaserParam &laser = lmc.laserParam;
    switch (item.kind) {
    case ListItemKind::Nop:
        break;
    case ListItemKind::Delay:
        e->sendDelayTime(unsigned(item.i1));
        executedBytes += s;
        break;
    case ListItemKind::QSwitchDelay:
        setOpenBehind(item.i1);
        executedBytes += s;
        break;
    case ListItemKind::MarkText:
    case ListItemKind::MarkTextShifted: {
        const bool shifted = item.kind == ListItemKind::MarkTextShifted;
        const std::string text = item.text;
        std::vector<ListItem> insert;
        Point2d v = logicalPos;
        {
            std::lock_guard<std::mutex> records(recordsMutex);
            uint64_t w = 0;
            for (unsigned char c : text) {
                auto it = chars.find(int32_t(c));
                if (it == chars.end())
                    continue;
                const size_t first = insert.size();
                for (const ListItem &ci : it->second.items) {
                    w += weightOf(ci);
                    if (w > workBound)
                        return false;
                    insert.push_back(ci);
                }
                if (!shifted)
                    continue;
                const Point2d shift = v;
                for (size_t i = first; i < insert.size(); ++i) {
                    if (insert[i].kind != ListItemKind::Polyline)
                        continue;
                    for (Point2d &pt : insert[i].points) {
                        pt.x += shift.x;
                        pt.y += shift.y;
                    }
                    if (!insert[i].points.empty())
                        v = insert[i].points.back();
                }
            }
        }
        executedBytes += s;
        return expand(work, weight, std::move(insert));
    }
    case ListItemKind::SubCall: {
        std::vector<ListItem> insert;
        {
            std::lock_guard<std::mutex> records(recordsMutex);
            auto it = subs.find(item.i1);
            if (it == subs.end()) {
                ListStore &created = subs[item.i1];
                created.number = uint32_t(item.i1);
            } else {
                if (weightOf(it->second.items) > workBound)
                    return false;
                insert = it->second.items;
            }
        }
        executedBytes += s;
        return expand(work, weight, std::move(insert));
    }
    case ListItemKind::Polyline:
        if (p.wobble.bEnable) {
            WobblePathProc proc;
            proc.setWobblePar(p.wobble);
            std::vector<Point2d> path;
            proc.doWobble(item.points, path);
            markPolyline(path);
        } else {
            markPolyline(item.points);
        }
        break;
    case ListItemKind::LaserOn:
        laserOnFor(item.i1);
        executedBytes += s;
        break;
    case ListItemKind::IncMarkCount:
        e->sendCountOnce();
        executedBytes += s;
        break;
    case ListItemKind::LaserPower:
        setPower(item.b1);
        executedBytes += s;
        break;
    case ListItemKind::FirstPulseKiller:
        laser.yagPar.fpsEnable = true;
        laser.yagPar.fpsTime = item.i1;
        laser.uvPar.fpsEnable = true;
        laser.uvPar.fpsTime = item.i1;
        if (laser.laserType == UV || laser.laserType == YAG)
            e->sendPreionFPS(laser);
        executedBytes += s;
        break;
    case ListItemKind::Standby:
        setStandby(item.d1, item.d2);
        executedBytes += s;
        break;
    case ListItemKind::LaserPulses:
        setPwm(item.d1, item.d2, item.w);
        executedBytes += s;
        break;
    case ListItemKind::EnableLaser:
    case ListItemKind::DisableLaser:
        e->sendMOSignal(item.kind == ListItemKind::EnableLaser, static_cast<unsigned short>(item.i1));
        executedBytes += s;
        break;
    case ListItemKind::WriteIo:
        e->sendOutPortStateAll(unsigned(item.i2), unsigned(item.i1));
        executedBytes += s;
        break;
    case ListItemKind::WriteDa:
        setDA(item.i1, item.i2);
        executedBytes += s;
        break;
    case ListItemKind::Offset:
        lmc.galvoParam.offset = {item.d1, item.d2};
        break;
    case ListItemKind::Angle:
        lmc.galvoParam.rotateAngle = item.f;
        break;
    case ListItemKind::CorTable:
        lmc.galvoParam.bUseCorFile = item.b1 != 0;
        break;
    case ListItemKind::Wobble:
        p.wobble = item.wobble;
        break;
    case ListItemKind::MarkSpeed:
        p.runSpeed = item.f;
        break;
    case ListItemKind::JumpSpeed:
        p.jumpSpeed = item.f;
        break;
    case ListItemKind::LaserDelays:
        p.openDelay = item.i1;
        p.shutDelay = item.i2;
        e->sendLightOnDelay(p);
        executedBytes += s;
        break;
    case ListItemKind::ScannerDelays:
        p.endDelay = item.i1;
        p.cornerDelay = item.i2;
        break;
    case ListItemKind::AxisMove:
        // The distance was checked when the item was written: it fits.
        e->sendMovePulse(AxisID(item.i1), item.flag, item.b1 != 0, unsigned(std::trunc(item.d1)),
                         item.b2 != 0, float(item.d3), float(item.d2), item.w);
        executedBytes += s;
        break;
    case ListItemKind::EndOfList:
        return changeList(work, weight);
    case ListItemKind::JumpAbs:
        itemIndex = uint32_t(item.i1);
        break;
    case ListItemKind::JumpRel:
        itemIndex += uint32_t(item.i1);
        break;
    case ListItemKind::Repeat:
        m_repeatMarker = itemIndex;
        break;
    case ListItemKind::Until: {
        const int32_t count = item.i1;
        item.i1 = int32_t(uint32_t(count) - 1u);
        if (count != 0)
            itemIndex = m_repeatMarker;
        break;
    }
    case ListItemKind::IfCond: {
        GpiPar &gpi = lmc.ioParam.triggerMarkGpi;
        gpi.bEnable = true;
        gpi.index = item.b1;
        e->sendPortPara(lmc.ioParam);
        e->sendHardwareBlock(item.b1, false);
        executedBytes += s;
        break;
    }
    }
    return true;
}

unsigned short CardMarker::travelTime(double length, double speed) const
{
    const double v = speed > 0 ? speed : 0.1;
    double t = std::trunc(length * 1000000.0 / v);
    if (!(t < 65535.0))
        t = 65535.0;
    if (!(t >= 1.0))
        t = 1.0;
    return static_cast<unsigned short>(t);
}

SdkError CardMarker::moveToAbs(Point2d target)
{
    Executor *e = executor;
    if (!e)
        return SdkError::NotReady;
    Logger(LogLevel::Debug, kModule, "moveToAbs ");
    const PenParam &p = pen();
    const double v = markCtrl.bRedLightMark ? lmc.redParam.speed : p.jumpSpeed;
    const double length = utils::_impl::distance(target.x - logicalPos.x, target.y - logicalPos.y);
    const unsigned short time = travelTime(length, v);
    // A jump of length 0 gets the delay of a jump of length 0, also when the
    // length limit is 0 (the formula's 0 / 0).
    double delay;
    if (length == 0.0)
        delay = p.jumpMinDelay;
    else if (length <= p.jumpMaxDist)
        delay = std::trunc(double(p.jumpMaxDelay - p.jumpMinDelay) * length / p.jumpMaxDist +
                           p.jumpMinDelay);
    else
        delay = p.jumpMaxDelay;
    Point2dConcept<int> device;
    CalibFunc::LP2DPEX(markCtrl.markType, target, device, lmc.galvoParam, lmc.redParam,
                       markCtrl.bRedLightMark, dynamic_cast<const MRPara *>(markCtrl.extParam.get()));
    e->sendMoveToAbs(device, time, clampWord(delay));
    logicalPos = target;
    return SdkError::Success;
}

SdkError CardMarker::markToAbs(Point2d target, int32_t delay)
{
    Executor *e = executor;
    if (!e)
        return SdkError::NotReady;
    const double v = markCtrl.bRedLightMark ? lmc.redParam.speed : pen().runSpeed;
    const double length = utils::_impl::distance(target.x - logicalPos.x, target.y - logicalPos.y);
    const unsigned short time = travelTime(length, v);
    Point2dConcept<int> device;
    CalibFunc::LP2DPEX(markCtrl.markType, target, device, lmc.galvoParam, lmc.redParam,
                       markCtrl.bRedLightMark, dynamic_cast<const MRPara *>(markCtrl.extParam.get()));
    e->sendLineToAbs(device, time, clampWord(delay));
    logicalPos = target;
    return SdkError::Success;
}

void CardMarker::markPolyline(const std::vector<Point2d> &points)
{
    if (points.empty())
        return;
    const PenParam &p = pen();
    double v = markCtrl.bRedLightMark ? lmc.redParam.speed : p.runSpeed;
    if (!(v > 0))
        v = 0.1;
    float m = float(v) * 0.065535f;
    if (p.stepMark.bEnable && p.stepMark.stepLen <= m)
        m = p.stepMark.stepLen;
    if (m > lmc.markParam.markLineMaxLen)
        m = lmc.markParam.markLineMaxLen;
    // A piece length of 0 or less (a step length of 0) would split every
    // segment without end.
    if (!(m >= 0.0001f))
        m = 0.0001f;
    Resampler points_(points, m);
    Point2d cur;
    if (!points_.next(cur))
        return;
    moveToAbs(cur);
    executedBytes += m_runCmdSize;
    Point2d next;
    bool haveNext = points_.next(next);
    while (haveNext) {
        // A path long enough to take hours must still give way to a stop.
        if (stop)
            return;
        const Point2d pt = next;
        haveNext = points_.next(next);
        int32_t delay;
        if (!haveNext) {
            delay = p.shutDelay;
        } else if (p.bChangeCornerDelay) {
            const double a = utils::_impl::radianOf3Point(logicalPos.x, logicalPos.y, pt.x, pt.y,
                                                          next.x, next.y);
            const double d = std::trunc((1.0 - std::cos(M_PI - a)) * p.cornerDelay + 0.5);
            delay = d < 65535.0 ? (d > 0 ? int32_t(d) : 0) : 0xFFFF;
        } else {
            delay = p.cornerDelay;
        }
        markToAbs(pt, delay);
        executedBytes += m_runCmdSize;
    }
}

SdkError CardMarker::laserOnFor(int32_t time)
{
    Executor *e = executor;
    if (!e)
        return SdkError::NotReady;
    int32_t rest = time;
    if (time > kLaserOnPiece) {
        for (int32_t i = 0; i < time / kLaserOnPiece; ++i)
            e->sendLineToRel({0, 0}, 0, kLaserOnPiece);
        rest = time % kLaserOnPiece;
    }
    if (rest > 0)
        e->sendLineToRel({0, 0}, 0, static_cast<unsigned short>(rest));
    return SdkError::Success;
}

void CardMarker::setPower(uint8_t power)
{
    PenParam &p = pen();
    Logger(LogLevel::Debug, kModule, "setPower uPower=%u laserFreq=%g", unsigned(power),
           double(p.laserFreq));
    p.laserPower = power;
    executor->sendFiberPower(lmc.laserParam.laserType, p.laserFreq, p.pulseWidth, power, 20);
}

void CardMarker::setPwm(double frequency, double pulseWidth, uint16_t mopaPulse)
{
    PenParam &p = pen();
    LaserParam &laser = lmc.laserParam;
    Executor *e = executor;
    p.laserFreq = float(frequency);
    p.pulseWidth = float(pulseWidth);
    if (laser.laserType == Mopa)
        e->sendMOPALaser(Mopa, mopaPulse);
    const int ver = e->getProtVer();
    if (ver == 5) {
        Logger(LogLevel::Debug, kModule, "setPwm sendFiberPower freq%g pulseWidth%g mopaPulse%u",
               frequency, pulseWidth, unsigned(mopaPulse));
        e->sendFiberPower(laser.laserType, frequency, pulseWidth,
                          static_cast<unsigned short>(p.laserPower), 20);
    } else if (ver == 7) {
        if (laser.laserType == Fiber || laser.laserType == Mopa) {
            Logger(LogLevel::Debug, kModule, "setPwm sendPRRSignal + sendPWMSignal freq%g mopaPulse%u",
                   frequency, unsigned(mopaPulse));
            e->sendPRRSignal(laser.laserType, float(frequency), 1.0);
            e->sendPWMSignal(laser, frequency, 0, false, false);
        } else {
            Logger(LogLevel::Debug, kModule, "setPwm sendPWMSignal freq%g pulseWidth%g mopaPulse%u",
                   frequency, pulseWidth, unsigned(mopaPulse));
            e->sendPWMSignal(laser, frequency, pulseWidth, false, false);
        }
    }
}

void CardMarker::setStandby(double frequency, double pulseWidth)
{
    LaserParam &laser = lmc.laserParam;
    laser.co2Par.preionEnable = true;
    // The width came from an unsigned argument: keep it inside the field.
    const double w = std::trunc(pulseWidth);
    laser.co2Par.preionPw = w < 2147483647.0 ? int32_t(w) : 2147483647;
    laser.co2Par.preionFreq = float(frequency);
    if (laser.laserType != CO2)
        return;
    const int ver = executor->getProtVer();
    if (ver == 5)
        executor->sendCO2PreionFPS(laser, pen().laserFreq);
    else if (ver == 7)
        executor->sendPreionFPS(laser);
}

void CardMarker::setDA(int32_t index, int32_t value)
{
    Logger(LogLevel::Debug, kModule, "setDA index=%d value=%d", int(index), int(value));
    if (index == 1)
        executor->sendDASignal(static_cast<unsigned short>(value), false, false);
    else if (index == 2)
        executor->sendDA2Signal(static_cast<unsigned short>(value), false, false);
}

void CardMarker::setOpenBehind(int32_t delay)
{
    Logger(LogLevel::Debug, kModule, "setOpenBehind delay=%d", int(delay));
    PenParam &p = pen();
    p.openBehind = delay;
    executor->sendLightOnDelay(p);
}
