// The TVK job thread's loop and its watch over a running list.

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber_thread.h"

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber.h"

#include <QElapsedTimer>
#include <QMutexLocker>

namespace {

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
            state = kEnding;
        return;
    }
    {
        QMutexLocker lock(&owner->sdkMutex);
        rc = owner->kmx.get_status(&a, &b);
    }
    if (rc != 0) {
        if (Protocol_TVKFiber::isCardErrorCode(rc))
            state = kEnding;
        return;
    }
    // The card no longer reports itself present.
    if (!(a & 2u)) {
        state = kEnding;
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
    if (watchMs > 0)
        QThread::msleep(unsigned(watchMs));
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
