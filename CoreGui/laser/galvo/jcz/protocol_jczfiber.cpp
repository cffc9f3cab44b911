// The JCZ protocol object: construction and teardown, the USB set-up, the
// settings handed to the board thread, the status answers, job control, the
// external axis, the status outputs and the neutral field correction.

#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"

#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/galvo/jcz/corfile.h"
#include "model/document/laserdevice.h"
#include "platform/timerfunctions.h"

#include <QElapsedTimer>
#include <QThread>

#include <cmath>

using JczThread = Protocol_JCZFiber_Thread;

// Stands between the GUI and the board thread: it copies settings into the thread's fields, hands
// it work through a single request word and answers status questions from the fields the thread
// keeps. init creates the thread, fills in its settings and only then starts it. postRequest needs
// an empty request word, pause and resume replace anything but a stop, and a stop replaces
// whatever is there. Most calls return before the board has acted; galvoAxisValue and
// RestoreStatusOutputs wait, each with a time limit.
Protocol_JCZFiber::Protocol_JCZFiber() : Protocol_Galvo(GalvoKind::JCZ)
{
    updateTransform();
    // Held for the life of the object and given back in the destructor, after the thread has
    // ended.
    useFineTimerResolution(true);
}

Protocol_JCZFiber::~Protocol_JCZFiber()
{
    // The thread goes first: its loop may still read the correction tables.
    // Its own destructor asks it to quit and waits for the shutdown sequence.
    thread.reset();
    useFineTimerResolution(false);
}

Protocol *createProtocol_JCZFiber()
{
    return new Protocol_JCZFiber();
}

bool Protocol_JCZFiber::usbIds(QList<quint32> &ids) const
{
    // Vendor in the high 16 bits, product in the low: 0x1234 and 0x5678 make 0x12345678. The cast
    // comes before the shift, which would otherwise work on a signed int.
    ids.append(quint32(JczThread::kVendorId) << 16 | JczThread::kProductId);
    ids.append(quint32(JczThread::kVendorId) << 16 | JczThread::kDriverlessProductId);
    return true;
}

void Protocol_JCZFiber::setConnection(Connection *c)
{
    // Stored before the type is tested, so null and other connection types are recorded too; init
    // refuses to start on null.
    connection = c;
    if (!c || c->connectionType() != 5)
        return;
    auto *usb = dynamic_cast<Connection_LibUSB *>(c);
    if (!usb)
        return;
    usb->outEndpoint = JczThread::kOutEndpoint;
    usb->inEndpoint = JczThread::kInEndpoint;
    QList<quint32> ids;
    usbIds(ids);
    // Emptied first, so setting a connection again does not pile up duplicates.
    usb->allowedIds.clear();
    for (quint32 id : ids)
        usb->allowedIds.append(id);
}

void Protocol_JCZFiber::loadDeviceSettings()
{
    Protocol_Galvo::loadDeviceSettings();
    // Must be saved before updateTransform, which overwrites both scales with 1.0 when the
    // correction file is valid and not overridden. speedFactor still needs the configured values.
    m_configuredScale1 = settings.galvo1Scale;
    m_configuredScale2 = settings.galvo2Scale;
    // The rest point is mapped through the transform of the settings just
    // read, which depends on whether the named correction file is valid.
    CorFile file;
    file.setPath(settings.correctionFile);
    corValid = file.isValid();
    updateTransform();
    copySettingsToThread();
    buildCorrectionTables();
    updateTransform();
}

void Protocol_JCZFiber::copySettingsToThread()
{
    if (!thread)
        return;
    JczThread &t = *thread;
    const GalvoSettings &s = settings;
    // The narrowing keeps -1, which stands for an input or output that is not wired.
    t.readyPortBit = int8_t(s.readyPortBit);
    t.busyPortBit = int8_t(s.busyPortBit);
    t.readyBitHigh = s.readyBitHigh;
    t.busyBitHigh = s.busyBitHigh;
    t.doorProtectPortBit = int8_t(s.doorProtectPortBit);
    t.doneMarkPortBit = int8_t(s.doneMarkPortBit);
    t.doorProtectBitHigh = s.doorProtectBitHigh;
    t.doneMarkBitHigh = s.doneMarkBitHigh;
    t.doneMarkDuration = s.doneMarkDuration;
    t.redLightPortBit = int8_t(s.redLightPortBit);
    t.startFramePortBit = int8_t(s.startFramePortBit);
    t.startMarkPortBit = int8_t(s.startMarkPortBit);
    t.stopMarkPortBit = int8_t(s.stopMarkPortBit);
    t.oscillatorOnDemand = s.oscillatorOnDemand;
    t.redLightBitHigh = s.redLightBitHigh;
    t.startFrameBitHigh = s.startFrameBitHigh;
    t.startMarkBitHigh = s.startMarkBitHigh;
    t.stopMarkBitHigh = s.stopMarkBitHigh;
    t.markLatch.releaseMode = s.startMarkPulseMode;
    t.redLightAlways = s.redLightAlways;
    t.laserType = s.laserType;
    t.fiberType = s.fiberType;
    t.pwmEnabled = s.pwmEnabled;
    t.qPulseWidthEnabled = s.qPulseWidthEnabled;
    t.maxFreq = s.maxFreq;
    t.ticklePulse = s.ticklePulse;
    t.tickleFreq = s.tickleFreq;
    t.tickleEnable = s.tickleEnable;
    t.uvMinPulse = std::trunc(s.uvMinPulse);
    t.uvMaxPulse = std::trunc(s.uvMaxPulse);
    t.spiSimmer = s.spiSimmer;
    // Derived from the level: any simmer value other than zero turns it on.
    t.simmerOn = s.spiSimmer != 0.0f;
    t.defaultJumpSpeed = s.jumpSpeed;
    copyFieldToThread();
    // The thread gets the rest point in board units, so the transform must be up to date here.
    // With a 110 mm field, scales and signs of 1 and no rotation or offset, 10 mm becomes about
    // 5958.
    const Point2 rest = galvoTransform.map(Point2(s.redDotRestX, s.redDotRestY));
    t.redDotRestX = rest.x;
    t.redDotRestY = rest.y;
}

void Protocol_JCZFiber::copyFieldToThread()
{
    if (!thread)
        return;
    thread->fieldSize = settings.fieldSize;
    thread->galvo1IsX = settings.galvo1IsX;
    // The configured scales, not those in settings, which may have been forced to 1.0 for a
    // correction file.
    thread->galvo1Scale = m_configuredScale1;
    thread->galvo2Scale = m_configuredScale2;
    // A 110 mm field with scale 1 gives 595.77 × 1.278 / 1000, about 0.761 per mm/s.
    thread->speedFactor = speedFactor();
}

bool Protocol_JCZFiber::init()
{
    if (!connection)
        return false;
    // One thread per protocol object.
    if (thread)
        return true;
    // The object has to exist before the settings load, because copySettingsToThread does nothing
    // without it, and it starts afterwards so that its loop begins with them in place. True means
    // the thread was started, not that a board was found; isConnected tells that.
    thread = std::make_unique<JczThread>(this);
    loadDeviceSettings();
    thread->start(QThread::HighPriority);
    return true;
}

int Protocol_JCZFiber::boardType() const
{
    if (!connection || !thread)
        return 0;
    return thread->boardKind;
}

QString Protocol_JCZFiber::boardName(int type)
{
    switch (type) {
    case 1: return QStringLiteral("LMC2-Lite");
    case 2: return QStringLiteral("LMC2-Lite-Digital");
    case 3: return QStringLiteral("USB-Lite");
    case 4: return QStringLiteral("LMC4");
    case 5: return QStringLiteral("LMC4-Digital");
    case 6: return QStringLiteral("LMC-Dynamic");
    case 7: return QStringLiteral("USB-Lite (dual source)");
    default: return QString();
    }
}

// ---- requests ----

bool Protocol_JCZFiber::postRequest(int32_t request)
{
    if (!thread)
        return false;
    int32_t expected = JczThread::kNoRequest;
    // Claims the word only if it is empty, in one atomic step. The strong form is used because a
    // spurious failure would be taken for a pending request.
    if (!thread->request.compare_exchange_strong(expected, request))
        return false;
    thread->requestDone = false;
    return true;
}

// The caller must have checked that the thread exists. A failed exchange reloads r, so a stop that
// arrives during the loop ends it and is kept.
void Protocol_JCZFiber::overrideRequest(int32_t request)
{
    int32_t r = thread->request;
    while (r != JczThread::kStop && !thread->request.compare_exchange_weak(r, request)) {
    }
}

// ---- status ----

bool Protocol_JCZFiber::isConnected() const
{
    if (!thread)
        return false;
    const int32_t s = thread->linkState;
    return s == JczThread::kIdle || s == JczThread::kExecuting;
}

bool Protocol_JCZFiber::isBusy() const
{
    // Without a link nothing counts as busy, so a wait on isBusy ends when the board goes away.
    if (!thread || thread->linkState == JczThread::kDisconnected)
        return false;
    // requestDone covers the time when the request word is already empty but the work is not
    // finished.
    return thread->boardBusy || thread->boardPaused || thread->request != JczThread::kNoRequest ||
           thread->linkState != JczThread::kIdle || !thread->requestDone;
}

float Protocol_JCZFiber::jobProgress() const
{
    // -1 means no progress to show; the test for zero also guards the division. 3 of 12 packets
    // sent gives 0.25.
    if (!thread || !thread->boardBusy || thread->packetsQueued == 0)
        return -1.0f;
    return float(thread->packetsSent) / float(thread->packetsQueued);
}

float Protocol_JCZFiber::elapsedJobTime() const
{
    if (!thread || !thread->boardBusy || !thread->executionStarted || !thread->jobMode)
        return -1.0f;
    return float(thread->jobTimer.elapsed()) / 1000.0f;
}

bool Protocol_JCZFiber::isPaused() const
{
    return thread && thread->boardPaused;
}

bool Protocol_JCZFiber::pause()
{
    if (!thread || thread->boardPaused)
        return false;
    // A list the board has not begun yet cannot be paused: the caller asks
    // again once it runs.
    if (!thread->boardBusy)
        return false;
    // A pending stop is never turned into a pause.
    if (thread->request == JczThread::kStop)
        return false;
    overrideRequest(JczThread::kPause);
    return true;
}

bool Protocol_JCZFiber::resume()
{
    if (!thread || !thread->boardPaused || thread->request == JczThread::kStop)
        return false;
    overrideRequest(JczThread::kResume);
    return true;
}

bool Protocol_JCZFiber::stop()
{
    // A board off the link cannot be told: it may mark on by itself.
    if (!thread || thread->linkState == JczThread::kDisconnected)
        return false;
    JczThread &t = *thread;
    // A list queued or still being handed over is stopped as one that runs.
    const bool listUnderWay = t.boardBusy || t.boardPaused || t.linkState == JczThread::kExecuting ||
                              t.request == JczThread::kStartList;
    // Written directly, so a pending start, pause or resume is replaced. With nothing under way no
    // request is left behind, and the answer is still true.
    if (listUnderWay)
        t.request = JczThread::kStop;
    return true;
}

// ---- external axis ----

bool Protocol_JCZFiber::moveGalvoAxis(GalvoAxisMove &move)
{
    // Tested before the fields are written, as they may belong to an axis command still in
    // progress.
    if (!thread || thread->boardBusy || thread->axisBusy || thread->request != JczThread::kNoRequest)
        return false;
    JczThread &t = *thread;
    t.axisIndex = move.axis;
    t.axisParam1 = move.minSpeed;
    t.axisParam2 = move.maxSpeed;
    t.axisParam3 = move.accelTimeMs;
    t.axisTarget = move.target;
    t.axisPrepare = move.relative;
    // Posted last, so the thread finds every parameter in place when it sees the request.
    return postRequest(JczThread::kMoveAxis);
}

bool Protocol_JCZFiber::galvoAxisValue(int axis, int timeoutMs, int &out)
{
    if (!thread || thread->boardBusy || thread->axisBusy || thread->request != JczThread::kNoRequest)
        return false;
    thread->axisIndex = axis;
    if (!postRequest(JczThread::kReadAxis))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // The result comes back in axisTarget, the field that also carries a move's target. A
        // failed read does not end the wait early: it runs to the timeout and returns false with
        // out unchanged.
        if (thread->request == JczThread::kNoRequest && thread->requestDone &&
            thread->axisTarget != JczThread::kAxisReadFailed) {
            out = thread->axisTarget;
            return true;
        }
        QThread::msleep(1);
    }
    return false;
}

// ---- outputs and field ----

void Protocol_JCZFiber::setRedLight(bool on)
{
    // Kept in three places: the settings in use, the device's stored settings and the thread's
    // copy. No request is posted.
    settings.redLightAlways = on;
    if (device)
        device->setSettingBool("RedLightAlways", on);
    if (thread)
        thread->redLightAlways = on;
}

void Protocol_JCZFiber::RestoreStatusOutputs()
{
    if (!thread)
        return;
    postRequest(JczThread::kRestoreOutputs);
    QElapsedTimer timer;
    timer.start();
    // Blocks the GUI thread until the board is idle or the limit is reached, yielding rather than
    // sleeping.
    while (isBusy() && timer.elapsed() < waits.restoreOutputsMs)
        QThread::yieldCurrentThread();
}

void Protocol_JCZFiber::ResetFieldCorrection()
{
    settings.resetToNeutralField();
    // Reset along with the settings and before the copy, since the thread's scales and speed
    // factor are taken from these two.
    m_configuredScale1 = m_configuredScale2 = 1.0f;
    copyFieldToThread();
    buildCorrectionTables();
    updateTransform();
}
