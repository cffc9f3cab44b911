// The TVK machine control: the card's state and the status answers, pause,
// resume and stop, the one-shot outline and the repeating red-light frame,
// the input and output ports, the focus light, the external motors and the
// neutral field correction. Each operation that talks to the card checks it
// first and answers in the negative when it cannot be reached.

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber.h"

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber_thread.h"
#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <cmath>
#include <utility>

namespace {

// These masks belong to two different words: this row is tested against the word from read_status,
// the next against the first word from get_status. The value 0x1 occurs in both rows with a
// different meaning, so a mask must not be applied to the other word.
constexpr uint32_t kListOpen = 0x1, kPausedBit = 0x10, kList1Running = 0x100, kList2Running = 0x200;
constexpr uint32_t kCardIdle = 0x1, kCardPresent = 0x2;

// A port bit as the settings give it: -1 (or any negative byte) and bits
// beyond the 16-bit word are not connected.
bool connectedBit(int bit)
{
    // The cast folds byte-sized settings, so 255 becomes -1 and is refused. 256 folds to 0 and
    // passes the first test, but fails the second, which looks at the uncast value.
    return int8_t(bit) >= 0 && bit <= 15;
}

} // namespace

// ---- card state ----

bool Protocol_TVKFiber::readCardState(bool &ready, bool &paused)
{
    return readCardStateImpl(ready, paused);
}

// Combines both status words with the job thread's state. The results count only when it returns
// true; on each failing path both are false, so a caller that ignores the return value sees
// neither ready nor paused.
bool Protocol_TVKFiber::readCardStateImpl(bool &ready, bool &paused)
{
    ready = paused = false;
    if (!checkCardStatus())
        return false;
    uint32_t s = 0;
    if (!listStatusWord(s))
        return false;
    paused = (s & kPausedBit) != 0;
    uint32_t a = 0;
    if (!presentCardWord(a)) {
        // paused was already taken from the first word, so it has to be cleared again when the
        // second word cannot be read.
        paused = false;
        return false;
    }
    // Ready needs three things at once: no list open for writing, the card idle, and no job held
    // by the thread. The last covers moments when the card's words alone would look free.
    ready = !(s & kListOpen) && (a & kCardIdle) && !jobThreadActive();
    return true;
}

bool Protocol_TVKFiber::listStatusWord(uint32_t &s)
{
    // Out-words start at 0 and count only after a call that succeeded.
    const uint32_t rc = kmx.read_status(&s);
    if (rc != 0) {
        // Only codes that mean a lost card give up the connection; another error fails this one
        // query and leaves the state as it is.
        if (isCardErrorCode(rc))
            releaseCards();
        return false;
    }
    return true;
}

// Succeeds only if the call worked and the word carries kCardPresent. A false return may already
// have changed the connection state, so callers must not go on using the card after it.
bool Protocol_TVKFiber::presentCardWord(uint32_t &a)
{
    uint32_t executed = 0;
    const uint32_t rc = kmx.get_status(&a, &executed);
    if (rc != 0) {
        // A lost card steps back to the library: the SDK starts afresh.
        if (isCardErrorCode(rc))
            sdkInitialised = cardReady = false;
        return false;
    }
    if (!(a & kCardPresent)) {
        releaseCards();
        return false;
    }
    return true;
}

bool Protocol_TVKFiber::isConnected() const
{
    return const_cast<Protocol_TVKFiber *>(this)->checkCardStatus();
}

// Asks the thread first, which needs no card access, then the list word, then the idle bit. A card
// that cannot be reached counts as not busy, which lets waitWhileBusy end when the connection is
// lost; false is therefore no proof that a job finished.
bool Protocol_TVKFiber::isBusyImpl()
{
    if (jobThreadActive())
        return true;
    if (!connectCard())
        return false;
    uint32_t s = 0;
    if (!listStatusWord(s))
        return false;
    if (s & (kListOpen | kList1Running | kList2Running))
        return true;
    uint32_t a = 0;
    return presentCardWord(a) && !(a & kCardIdle);
}

bool Protocol_TVKFiber::isBusy() const
{
    return const_cast<Protocol_TVKFiber *>(this)->isBusyImpl();
}

bool Protocol_TVKFiber::canSend() const
{
    if (debugLogFlag)
        qDebug().noquote() << QStringLiteral("canSend check");
    bool ready = false, paused = false;
    // The cast is needed because reading the state is not a pure query: a failed read can release
    // the card or clear the connection flags.
    return const_cast<Protocol_TVKFiber *>(this)->readCardStateImpl(ready, paused) && ready;
}

float Protocol_TVKFiber::jobProgress() const
{
    // -1 stands for no running job, including a job that is handed over but not yet started, since
    // the state is then not kRunning.
    return thread && thread->state == Protocol_TVKFiber_Thread::kRunning ? float(thread->progress) : -1.0f;
}

float Protocol_TVKFiber::elapsedJobTime() const
{
    return jobThreadActive() ? float(thread->elapsedMs()) / 1000.0f : -1.0f;
}

bool Protocol_TVKFiber::isPaused() const
{
    bool ready = false, paused = false;
    return const_cast<Protocol_TVKFiber *>(this)->readCardStateImpl(ready, paused) && paused;
}

// ---- job control ----

bool Protocol_TVKFiber::pause()
{
    // Only a job can be paused, so a frame loop is refused here. A failed state read or a list
    // already paused also gives false, without sending anything to the card.
    if (!jobThreadActive())
        return false;
    bool ready = false, paused = false;
    if (!readCardStateImpl(ready, paused) || paused)
        return false;
    kmx.pause_list();
    return true;
}

bool Protocol_TVKFiber::resume()
{
    if (!checkCardStatus() || !jobThreadActive())
        return false;
    kmx.restart_list();
    return true;
}

bool Protocol_TVKFiber::lastJobCutOff() const
{
    return thread && thread->jobCutOff;
}

// Handles three cases: no job (nothing to do, true), a job handed over but not started (withdrawn
// here), and a running list (stopped on the card). It does not wait for the list to end; the
// thread sees stopRequested and finishes the job.
bool Protocol_TVKFiber::stop()
{
    if (!checkCardStatus())
        return false;
    if (!jobThreadActive())
        return true;
    thread->stopRequested = true;
    // The exchange takes the request back atomically, so either this call or the thread gets it,
    // not both. If it was still set, the thread has not taken up the job, and the laser control
    // and the busy and ready outputs are reset here.
    if (thread->startRequested.exchange(false)) {
        // A list that never started: the outputs say the machine is free again.
        kmx.set_laser_control(false);
        setOutputBit(false, settings.busyPortBit, settings.busyBitHigh);
        setOutputBit(true, settings.readyPortBit, settings.readyBitHigh);
    }
    // An idle thread has no list running on the card, so no stop needs to be sent.
    if (thread->state == Protocol_TVKFiber_Thread::kIdle)
        return true;
    bool ready = false, paused = false;
    readCardStateImpl(ready, paused);
    // A paused list is restarted first, or the stop would leave it paused.
    if (paused)
        kmx.restart_list();
    kmx.stop_execution();
    return true;
}

// Polls every stepMs until the card is free or busyWaitLimitMs has passed. It returns nothing, so
// a caller cannot tell a free card from a wait that ran out.
void Protocol_TVKFiber::waitWhileBusy(int stepMs, const char *what)
{
    QElapsedTimer timer;
    timer.start();
    while (isBusyImpl()) {
        if (timer.elapsed() >= busyWaitLimitMs) {
            if (debugLogFlag)
                qDebug().noquote() << QStringLiteral("TVK card still busy after %1 ms (%2)")
                                          .arg(busyWaitLimitMs)
                                          .arg(QLatin1String(what));
            return;
        }
        QThread::msleep(unsigned(stepMs));
    }
}

// ---- frames ----

bool Protocol_TVKFiber::frame(const QList<Point2> &points, const FrameOptions &, float, float, bool, bool)
{
    if (!checkCardStatus() || jobThreadActive())
        return false;
    kmx.set_laser_control(true);
    kmx.set_laser_mode(2, true);
    const float w = device ? device->width : settings.fieldSize;
    const float h = device ? device->height : settings.fieldSize;
    // Points arrive measured from the field's corner, the card counts from its centre. With a
    // width of 110, hx is 55 and a point at x = 0 goes out as -55.
    const double hx = double(w) / 2.0, hy = double(h) / 2.0;
    QElapsedTimer timer;
    timer.start();
    kmx.set_start_list(1);
    // Written into the list, so the light comes on when the card executes it. Only the first list
    // switches it on; the repeats hold just the path.
    setOutputBitList(true, settings.redLightPortBit, settings.redLightBitHigh);
    kmx.set_delay_mode(false, 0, 0, 10.0);
    kmx.set_scanner_delays(0, 0);
    kmx.set_laser_delays(0, 0);
    kmx.set_jump_speed(4000.0);
    kmx.set_mark_speed(4000.0);
    // Traced at least once, then again until the time is up.
    do {
        for (int i = 0; i < int(points.size()); ++i) {
            const Point2 &p = points.at(i);
            if (i == 0)
                kmx.jump_abs(double(p.x) - hx, double(p.y) - hy);
            else
                kmx.mark_abs(double(p.x) - hx, double(p.y) - hy);
        }
        kmx.set_end_of_list();
        kmx.execute_list(1);
        // List 1 is opened again straight away for the next round. After the last round this open
        // list takes the command that switches the light off.
        kmx.set_start_list(1);
    } while (timer.elapsed() < frameTraceMs);
    setOutputBitList(false, settings.redLightPortBit, settings.redLightBitHigh);
    kmx.set_end_of_list();
    kmx.execute_list(1);
    waitWhileBusy(20, "frame");
    kmx.set_laser_control(false);
    return true;
}

void Protocol_TVKFiber::galvoPrepare()
{
    if (!checkCardStatus() || jobThreadActive())
        return;
    const float w = device ? device->width : settings.fieldSize;
    const float h = device ? device->height : settings.fieldSize;
    // The shift from plan to field centre with the red dot's own offset added. For a width of 100
    // and a dot offset of 2 it is -48, so a point at x = 60 lands at 12 before scaling.
    frameOffset = Point2(settings.redDotOffsetX - w / 2.0f, settings.redDotOffsetY - h / 2.0f);
    framePath.clear();
    frameRunning = false;
}

void Protocol_TVKFiber::galvoSetParams(const QList<Point2> &path, const Point2 &offset)
{
    // The old loop must be stopped before the new path is stored, because galvoStopFrameLoop
    // clears framePath.
    if (frameRunning)
        galvoStopFrameLoop();
    framePath = path;
    const float w = device ? device->width : settings.fieldSize;
    const float h = device ? device->height : settings.fieldSize;
    frameOffset = Point2(settings.redDotOffsetX - w / 2.0f + offset.x, settings.redDotOffsetY - h / 2.0f + offset.y);
}

// Writes the path once into list 1 and lets the card repeat it, so the method returns while the
// frame is still running. It does nothing with an empty path, a loop already running or a job in
// hand. galvoStopFrameLoop ends the loop.
void Protocol_TVKFiber::galvoStartFrameLoop()
{
    // A frame list would replace a job's list 1.
    if (!checkCardStatus() || framePath.isEmpty() || frameRunning || jobThreadActive())
        return;
    const GalvoSettings &s = settings;
    setOutputBit(true, s.busyPortBit, s.busyBitHigh);
    setOutputBit(false, s.readyPortBit, s.readyBitHigh);
    setupBoard(true, true);
    setOutputBit(true, s.redLightPortBit, s.redLightBitHigh);
    kmx.set_start_list(1);
    kmx.start_loop();
    kmx.auto_change();
    kmx.set_jump_speed(s.frameSpeed);
    kmx.set_mark_speed(s.frameSpeed);
    const bool blank = s.redLightBlanking && s.redLightPortBit != -1;
    for (int i = 0; i < int(framePath.size()); ++i) {
        const Point2 &p = framePath.at(i);
        // A negative x marks a point to jump to, with both coordinates stored negated; subtracting
        // it undoes the sign. With an offset of -50, a stored -80 gives -50 + 80 = 30 before
        // scaling.
        if (p.x < 0.0f) {
            if (blank) {
                // The delays on both sides of the jump sit before each switch of the light, so the
                // mirrors get time to finish the line before it goes off and to arrive before it
                // comes on.
                kmx.long_delay(s.redLightJumpDelay);
                setOutputBitList(false, s.redLightPortBit, s.redLightBitHigh);
            }
            kmx.jump_abs(double((frameOffset.x - p.x) * s.redDotScaleX), double((frameOffset.y - p.y) * s.redDotScaleY));
            if (blank) {
                kmx.long_delay(s.redLightJumpDelay);
                setOutputBitList(true, s.redLightPortBit, s.redLightBitHigh);
            }
            continue;
        }
        // The scale is applied after the offset, so it stretches the frame about the field centre:
        // an offset point at 30 with a scale of 1.1 goes to 33.
        const double qx = double((p.x + frameOffset.x) * s.redDotScaleX);
        const double qy = double((p.y + frameOffset.y) * s.redDotScaleY);
        if (i == 0)
            kmx.jump_abs(qx, qy);
        else
            kmx.mark_abs(qx, qy);
    }
    kmx.set_end_of_list();
    kmx.execute_list(1);
    frameRunning = true;
}

void Protocol_TVKFiber::galvoStopFrameLoop()
{
    // Cleared before the card is checked, so a lost card does not leave the loop marked as
    // running, which would block the next start.
    frameRunning = false;
    framePath.clear();
    if (!checkCardStatus())
        return;
    const GalvoSettings &s = settings;
    kmx.quit_loop();
    kmx.stop_execution();
    QThread::msleep(10);
    // The loop must have come to rest before the beam is sent to its rest position and the laser
    // control is taken away.
    waitWhileBusy(10, "frame stop");
    kmx.goto_xy(s.redDotRestX, s.redDotRestY);
    setOutputBit(s.redLightAlways, s.redLightPortBit, s.redLightBitHigh);
    QThread::msleep(10);
    kmx.set_laser_control(false);
    setOutputBit(false, s.busyPortBit, s.busyBitHigh);
    setOutputBit(true, s.readyPortBit, s.readyBitHigh);
}

void Protocol_TVKFiber::setRedLight(bool on)
{
    // Changes the output at the next connection or frame stop.
    if (!checkCardStatus())
        return;
    settings.redLightAlways = on;
    if (device)
        device->setSettingBool("RedLightAlways", on);
}

// ---- ports ----

bool Protocol_TVKFiber::readInputBit(int bit, bool high)
{
    if (!sdkInitialised || !cardReady || !connectedBit(bit))
        return false;
    // The shift relies on connectedBit above having limited bit to 0 to 15. With high false the
    // input is active low, so a 0 on the port answers true.
    const uint32_t v = (kmx.read_io_port() >> bit) & 1u;
    return high ? v != 0 : v == 0;
}

bool Protocol_TVKFiber::externalInput(int bit, bool high)
{
    if (!sdkInitialised || !cardReady || bit == -1)
        return false;
    return readInputBit(bit, high);
}

bool Protocol_TVKFiber::externalFrameTriggered()
{
    return externalInput(settings.startFramePortBit, settings.startFrameBitHigh);
}

bool Protocol_TVKFiber::externalStartTriggered()
{
    if (!sdkInitialised || !cardReady || !connectedBit(settings.startMarkPortBit))
        return false;
    // A press held over several reads (the window's poll, then the framing
    // dialog's) starts once; a switch held since before is no press.
    if (!readInputBit(settings.startMarkPortBit, settings.startMarkBitHigh)) {
        startInputReleased = true;
        return false;
    }
    // Returns the old flag and clears it, so the first active read after a released one gives true
    // and further ones give false until the input is seen released again.
    return std::exchange(startInputReleased, false);
}

bool Protocol_TVKFiber::externalStopTriggered()
{
    return externalInput(settings.stopMarkPortBit, settings.stopMarkBitHigh);
}

bool Protocol_TVKFiber::isDoorOpen()
{
    return externalInput(settings.doorProtectPortBit, settings.doorProtectBitHigh);
}

int Protocol_TVKFiber::readInputPorts()
{
    if (!sdkInitialised || !cardReady)
        return 0;
    return int(kmx.read_io_port() & 0xFFFFu);
}

// Turns a logical on or off into a port level and writes that one bit, leaving the others to the
// mask. Switching off an active-low output on bit 3 gives value 0x8 with mask 0x8. An unconnected
// bit writes nothing and leaves result at 0, so setOutputBitList reports success and a job is not
// refused for an unwired output.
void Protocol_TVKFiber::writeOutputMask(bool on, int bit, bool high, bool inList, uint32_t &result)
{
    result = 0;
    if (!connectedBit(bit))
        return;
    const bool level = high ? on : !on;
    const uint16_t value = uint16_t((level ? 1u : 0u) << bit);
    const uint16_t mask = uint16_t(1u << bit);
    result = inList ? kmx.write_io_port_mask_list(value, mask) : kmx.write_io_port_mask(value, mask);
}

void Protocol_TVKFiber::setOutputBit(bool on, int bit, bool high)
{
    uint32_t result = 0;
    writeOutputMask(on, bit, high, false, result);
}

bool Protocol_TVKFiber::setOutputBitList(bool on, int bit, bool high)
{
    uint32_t result = 0;
    writeOutputMask(on, bit, high, true, result);
    return result == 0;
}

void Protocol_TVKFiber::SetFocusLight(bool on)
{
    if (checkCardStatus())
        setOutputBit(on, settings.focusLightPortBit, settings.focusLightBitHigh);
}

// ---- external motors ----

bool Protocol_TVKFiber::moveGalvoAxis(GalvoAxisMove &move)
{
    if (move.axis < 0 || move.axis > 1 || !checkCardStatus() || !thread || jobThreadActive())
        return false;
    double &position = axisPosition[move.axis];
    const double target = double(move.target);
    const double next = move.relative ? position + target : target;
    // The card takes a length and a direction. From position 10 to an absolute target of 4 the
    // distance is -6, sent as 6 with the direction flag true.
    const double distance = move.relative ? target : target - position;
    // Recorded only once the card took the whole move: the rotary runner
    // marks the next slice where it believes the object stands.
    if (kmx.set_start_list(1) != 0 ||
        kmx.set_axis_move(move.axis, std::fabs(distance), distance < 0.0, double(move.maxSpeed),
                          double(move.minSpeed), uint16_t(move.accelTimeMs)) != 0 ||
        kmx.set_end_of_list() != 0 || kmx.execute_list(1) != 0)
        return false;
    position = next;
    lastMovedAxis = move.axis;
    return true;
}

bool Protocol_TVKFiber::galvoAxisValue(int axis, int, int &out)
{
    if (axis < 0 || axis > 1 || !checkCardStatus())
        return false;
    // This is the position kept in software by moveGalvoAxis, not one read from the card. It is
    // the target as soon as the move is accepted, and the fraction is cut off: 2.9 gives 2.
    out = int(axisPosition[axis]);
    return true;
}

// True means that the axis moved last has come to rest. False means either still moving or no
// answer from the card, so a caller that polls needs its own limit.
bool Protocol_TVKFiber::galvoQuery()
{
    if (!connectCard())
        return false;
    uint32_t flags = 0, p0 = 0, p1 = 0;
    const uint32_t rc = kmx.get_axis_status(&flags, &p0, &p1);
    if (rc != 0) {
        if (isCardErrorCode(rc))
            releaseCards();
        return false;
    }
    // Axis 1's flags sit in bits 8 to 11.
    const uint32_t moving = lastMovedAxis == 1 ? 0x100u : 0x1u;
    return !(flags & moving);
}

// ---- correction ----

void Protocol_TVKFiber::ResetFieldCorrection()
{
    settings.resetToNeutralField();
    // A correction file loaded before must give way to the neutral manual one.
    correctionLoaded = false;
}
