// The TVK job thread's loop and its watch over a running list.

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber_thread.h"

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>

namespace {

constexpr uint32_t kPausedBit = 0x10;

// A port bit as the settings give it; -1 and bits beyond the word are not
// connected.
bool inputActive(uint32_t word, int bit, bool high)
{
    if (int8_t(bit) < 0 || bit > 15)
        return false;
    return bool((word >> bit) & 1u) == high;
}

int64_t monotonicMs()
{
    static QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

} // namespace

Protocol_TVKFiber_Thread::Protocol_TVKFiber_Thread(Protocol_TVKFiber *o) : owner(o), clock(&monotonicMs) {}

int64_t Protocol_TVKFiber_Thread::elapsedMs() const
{
    return clock() - startedAtMs;
}

void Protocol_TVKFiber_Thread::run()
{
    while (!quit) {
        turn();
        QThread::msleep(unsigned(loopMs));
    }
}

void Protocol_TVKFiber_Thread::turn()
{
    switch (state) {
    case kIdle:
        if (startRequested) {
            // Active from here on; a stop may still take the start back.
            state = kRunning;
            if (!startRequested.exchange(false)) {
                state = kIdle;
                break;
            }
            progress = 0.0f;
            startedAtMs = clock();
            QMutexLocker lock(&owner->sdkMutex);
            owner->kmx.execute_list(1);
            // A stop that came while the start was being taken.
            if (stopRequested)
                owner->kmx.stop_execution();
        }
        break;
    case kRunning:
        monitorJob();
        break;
    case kEnding:
        startRequested = false;
        progress = -1.0f;
        state = kIdle;
        break;
    default:
        state = kIdle;
        break;
    }
}

void Protocol_TVKFiber_Thread::monitorJob()
{
    // The words count only after a call that wrote them; another failure is
    // tried again on the next turn.
    uint32_t s = 0, a = 0, b = 0;
    uint32_t rc = 0;
    {
        QMutexLocker lock(&owner->sdkMutex);
        rc = owner->kmx.read_status(&s);
    }
    if (rc != 0) {
        if (Protocol_TVKFiber::isCardErrorCode(rc))
            cutOff();
        return;
    }
    {
        QMutexLocker lock(&owner->sdkMutex);
        rc = owner->kmx.get_status(&a, &b);
    }
    if (rc != 0) {
        if (Protocol_TVKFiber::isCardErrorCode(rc))
            cutOff();
        return;
    }
    // The card no longer reports itself present.
    if (!(a & 2u)) {
        cutOff();
        return;
    }
    // Bytes: still in the card's cache, and executed of the list.
    const int64_t used = int64_t(owner->statusBase) - int64_t(a >> 24) * 4096;
    const int64_t done = int64_t(b) < used ? 0 : int64_t(b) - used;
    const uint32_t length = listLength;
    progress = length > 0 ? float(double(done) / double(length)) : 0.0f;
    if (!(s & 0x100u) && (a & 1u)) {
        endJob();
        return;
    }
    watchInputs(s);
    if (watchMs > 0)
        QThread::msleep(unsigned(watchMs));
}

void Protocol_TVKFiber_Thread::cutOff()
{
    // The list's end was never seen: the job did not finish.
    jobCutOff = true;
    state = kEnding;
    if (owner->msgCallback)
        owner->msgCallback->postMessage(
            QCoreApplication::translate("tvk_fiber_thread", "The card was lost - the job did not finish"), 0);
}

void Protocol_TVKFiber_Thread::watchInputs(uint32_t s)
{
    Protocol_TVKFiber &p = *owner;
    const GalvoSettings &g = p.settings;
    if (g.stopMarkPortBit == -1 && g.doorProtectPortBit == -1)
        return;
    QMutexLocker lock(&p.sdkMutex);
    const uint32_t word = p.kmx.read_io_port();
    if (inputActive(word, g.stopMarkPortBit, g.stopMarkBitHigh)) {
        if (stopRequested.exchange(true))
            return;
        // A paused list is restarted first, or the stop would leave it paused.
        if (s & kPausedBit)
            p.kmx.restart_list();
        p.kmx.stop_execution();
        if (p.msgCallback)
            p.msgCallback->postMessage(QCoreApplication::translate("jcz_fiber_thread", "External stop triggered"), 0);
        return;
    }
    if (inputActive(word, g.doorProtectPortBit, g.doorProtectBitHigh) && !(s & kPausedBit) && !stopRequested)
        p.kmx.pause_list();
}

void Protocol_TVKFiber_Thread::endJob()
{
    Protocol_TVKFiber &p = *owner;
    {
        QMutexLocker lock(&p.sdkMutex);
        p.kmx.set_laser_control(false);
    }
    // A stopped job did not complete.
    if (!stopRequested && p.msgCallback)
        p.msgCallback->postMessage(Protocol_Galvo::jobCompletedText(elapsedMs()), 0);
    {
        QMutexLocker lock(&p.sdkMutex);
        p.setOutputBit(false, p.settings.busyPortBit, p.settings.busyBitHigh);
        p.setOutputBit(true, p.settings.readyPortBit, p.settings.readyBitHigh);
    }
    progress = -1.0f;
    state = kIdle;
}
