// The G-code family's shared settings, number writer, thread readings and
// the hand-over of commands to the stream thread.

#include "CoreGui/laser/gcode/protocol_gcode_base.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/protocolsupport.h"
#include "CoreGui/laser/rotarykeys.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

#include <cmath>
#include <cstdint>

namespace {

// Larger than any bed in any unit; beyond it a number is a fault of the plan.
constexpr float kLargestWrittenValue = 1.0e9f;

// Indexed by the number of decimals, 0 to 9. gcodeFormatNumber limits its decimals to 9 to stay
// inside this table, so the two must change together.
constexpr int64_t kPow10[] = {1,      10,      100,      1000,      10000,
                              100000, 1000000, 10000000, 100000000, 1000000000};

} // namespace

Protocol_GCode_Base::Protocol_GCode_Base() = default;

// The thread has to end before the members it works with, such as the pending command and its
// lock, are destroyed.
Protocol_GCode_Base::~Protocol_GCode_Base() { stopStreamThread(); }

QByteArray Protocol_GCode_Base::networkReply() const
{
    // Only this thread class keeps a network reply. The cast gives null for another class and for
    // no thread, and the answer is then empty. The reply is copied while its lock is still held.
    auto *thread = qobject_cast<Protocol_GCode_Thread_Faelite3 *>(streamThread);
    if (!thread)
        return {};
    QMutexLocker lock(&thread->replyLock);
    return thread->lastNetworkReply;
}

void Protocol_GCode_Base::clearNetworkReply()
{
    auto *thread = qobject_cast<Protocol_GCode_Thread_Faelite3 *>(streamThread);
    if (!thread)
        return;
    QMutexLocker lock(&thread->replyLock);
    thread->lastNetworkReply.clear();
}

QString Protocol_GCode_Base::homingOffText()
{
    return tr("Homing is off in the controller's settings ($22): Home does nothing.");
}

bool Protocol_GCode_Base::mayHome()
{
    if (!streamThread)
        return true;
    if (streamThread->homingUnavailable) {
        if (msgCallback)
            msgCallback->postMessage(homingOffText(), -1);
        return false;
    }
    // Asking also records the request on the thread, so call this only when a home command will
    // follow. A controller known to have homing off is refused above with a message, and without a
    // thread nothing stands against homing.
    streamThread->homeRequested = true;
    return true;
}

void Protocol_GCode_Base::stopStreamThread()
{
    if (!streamThread)
        return;
    // Every wait of the run loop is short and ends on the quit request.
    stopWorker(streamThread, streamThread->quitRequested, streamStopNoticeMs);
    // Deleted only after stopWorker has returned, then set to null, because the state queries in
    // this class test the pointer before using it. A second call finds null and does nothing.
    delete streamThread;
    streamThread = nullptr;
}

void Protocol_GCode_Base::setConnection(Connection *c)
{
    connection = c;
    if (c && allowsCommunication())
        c->start();
}

void Protocol_GCode_Base::startConnection(Connection *c, const GCodeSerialSetup &serial)
{
    connection = c;
    if (!c)
        return;
    // The serial options apply only to a connection that is of type 0 and really a
    // Connection_Serial; others go straight to start.
    if (auto *port = c->connectionType() == 0 ? dynamic_cast<Connection_Serial *>(c) : nullptr) {
        // With keepPortLines the port's present baud rate, DTR and flow control stay as they are.
        // The text mode and greetings below are set in either case.
        if (!serial.keepPortLines) {
            port->baudRate = serial.baudRate;
            port->enableDtr = serial.enableDtr;
            port->hardwareFlow = serial.hardwareFlow;
        }
        port->textBased = serial.textBased;
        // The greetings the stream thread identifies a controller by: one
        // that arrives while the port settles is not lost with the stale bytes.
        port->greetingStarts = {QByteArrayLiteral("Grbl "), QByteArrayLiteral("Smoothie"),
                                QByteArrayLiteral("[WeCreat")};
        // An empty list never clears the port's own. With idsOnlyWhenNone, a port that already
        // allows some ids keeps them; without it the given list replaces them.
        if (!serial.allowedIds.isEmpty() && !(serial.idsOnlyWhenNone && !port->allowedIds.isEmpty()))
            port->setAllowedDevices(serial.allowedIds);
    }
    // Started last, so that the options above are in place before the port opens.
    c->start();
}

void Protocol_GCode_Base::setDevice(LaserDevice *d)
{
    device = d;
    // Without a device status polling is off. The device's other settings are not read here; init
    // or loadDeviceSettings does that.
    pollStatus = d ? d->positionTimerEnable : false;
}

void Protocol_GCode_Base::setOutputAxes(int swap, bool negative)
{
    // Swapping changes only the letters, not the values: with swap on, the X value is written
    // under Y. A negative workspace sets axisSign to -1, so 10 becomes -10 wherever the sign is
    // applied.
    swapXY = swap != 0;
    negativeWorkspace = negative;
    xLetter = swapXY ? 'Y' : 'X';
    yLetter = swapXY ? 'X' : 'Y';
    axisSign = negative ? -1.0f : 1.0f;
}

bool Protocol_GCode_Base::readBool(const char *key, bool &field) const
{
    // Without a device the field is left untouched and the result is false. The loaders rely on
    // this, setting a default first and ignoring the result. readFloat and readInt work the same
    // way.
    return device && device->getSettingBool(key, field);
}

bool Protocol_GCode_Base::readFloat(const char *key, float &field) const
{
    return device && device->getSettingFloat(key, field);
}

bool Protocol_GCode_Base::readInt(const char *key, int32_t &field) const
{
    return device && device->getSettingInt(key, field);
}

void Protocol_GCode_Base::readOutputSettings()
{
    readFloat("UserOriginX", userOriginX);
    readFloat("UserOriginY", userOriginY);
    readBool("EnableUserFinish", enableUserFinish);
    // Held to their boxes: S max past them writes S words GRBL refuses or a
    // job that never fires, a finish point past the bed drives into the
    // frame.
    if (device) {
        device->getHeldSettingFloat("UserFinishX", userFinishX);
        device->getHeldSettingFloat("UserFinishY", userFinishY);
        // On the bed, where the record has one.
        if (device->width > 0.0f)
            userFinishX = device->clampX(userFinishX);
        // Each side is clamped only if the device has a size for it, as a zero height gives no
        // range to hold the point in.
        if (device->height > 0.0f)
            userFinishY = device->clampY(userFinishY);
        if (supportsSValueScale())
            device->getHeldSettingFloat("S_Scale", sMax);
    }
    // Reset before reading, so a device without the key does not inherit the flag from the one
    // loaded before. Fields read without a reset, such as enableGrblJog, keep their present value
    // instead.
    skipWhite = false;
    readBool("SkipWhiteFlag", skipWhite);
    skipWhiteSpeed = 0.0f;
    readFloat("SkipWhiteSpeed", skipWhiteSpeed);
    // A speed of exactly 0 with skipping on means rapid moves over white; a speed of 200 means
    // feed moves at that speed. It must follow both reads above.
    skipWhiteRapid = skipWhite && skipWhiteSpeed == 0.0f;
    useG0ForOverscan = false;
    readBool("UseG0ForOverscan", useG0ForOverscan);
    readBool("EnableGrblJCommand", enableGrblJog);
    readBool("ForceSValueOutput", forceSValue);
    optimizeZ = false;
    readBool("OptimizeZ", optimizeZ);
}

void Protocol_GCode_Base::loadBaseSettings()
{
    readOutputSettings();
    readBool("SmoothieClustering", clustering);
    // Two keys feed one field, and the later read wins: with both present, GCodeClustering
    // decides.
    readBool("GCodeClustering", clustering);
    if (device)
        homeOnConnect = device->homeOnStartup;
    transferModeSetting = 0;
    if (device) {
        const QJsonValue v = device->settings.value(QStringLiteral("TransferMode"));
        // Any nonzero number becomes 1, so 2 gives 1. A JSON true is not a number and leaves the 0
        // set above.
        if (v.isDouble())
            transferModeSetting = v.toDouble() != 0.0 ? 1 : 0;
    }
    bool swap = false, negative = false;
    // The axis flags come from the application's current device, not from this object's own.
    // Without one, both stay false and setOutputAxes restores the plain X and Y letters.
    if (LaserDevice *current = appState().device) {
        current->getSettingBool("NegativeWorkspace", negative);
        current->getSettingBool("SwapXYOutput", swap);
    }
    setOutputAxes(swap ? 1 : 0, negative);
}

void Protocol_GCode_Base::loadDeviceSettings() { loadBaseSettings(); }

bool Protocol_GCode_Base::init()
{
    // Loaded before the connection test, so the settings are fresh even when init then fails. A
    // later call with a thread already running only reloads them.
    loadDeviceSettings();
    if (!connection)
        return false;
    if (!streamThread) {
        streamThread = createStreamThread();
        if (!streamThread)
            return false;
        streamThread->start(QThread::HighPriority);
    }
    return true;
}

void Protocol_GCode_Base::setBaudRate(int rate)
{
    baudRateSetting = rate;
    // baudRate() prefers the device's value to the field, so setting the field alone would be
    // undone at the next query.
    if (device)
        device->setSettingInt("BaudRate", rate);
}

void Protocol_GCode_Base::setSValueScale(float scale)
{
    // Limited to the key's range, when one is defined, before it is stored. The field and the
    // device thus receive the same value, and sValueScale() reads back what was set.
    if (const DeviceValueRange *range = findDeviceValueRange(u"S_Scale"))
        scale = heldDeviceValue(*range, scale);
    sMax = scale;
    if (device)
        device->setSettingFloat("S_Scale", scale);
}

bool Protocol_GCode_Base::setRotarySettings(bool enabled, int32_t axis, float steps, float diameter)
{
    return writeRotaryKeys(device, enabled, axis, steps, diameter);
}

bool Protocol_GCode_Base::setRotaryEnabled(bool on)
{
    return writeRotaryMode(device, on);
}

bool Protocol_GCode_Base::setAuxiliaryMode(bool on)
{
    if (!device)
        return false;
    auxiliaryMode = on;
    return true;
}

bool Protocol_GCode_Base::isConnected() const
{
    return streamThread && streamThread->connected.load();
}

bool Protocol_GCode_Base::hasAnswered() const
{
    // isConnected comes first because it also proves that streamThread is not null.
    return isConnected() && streamThread->replySeen.load();
}

bool Protocol_GCode_Base::isBusy() const
{
    // A Stop is under way until its reset and tool-off are written: the
    // thread waits before each without its busy flag, and nothing may start
    // or take the device away in between. The tool-off's answer is awaited
    // busy, as any command's.
    return streamThread
           && (streamThread->busy.load() || streamThread->resetRequired.load() || streamThread->stopping.load());
}

bool Protocol_GCode_Base::isPaused() const
{
    // Paused once the pause has reached the controller, not when it was
    // asked for: until then the machine still runs.
    return streamThread && streamThread->pauseApplied.load();
}

bool Protocol_GCode_Base::isInAlarm() const
{
    // The connection is tested too, so an alarm state left from before a disconnect does not
    // count.
    return streamThread && streamThread->connected.load()
           && streamThread->machineState.load() == Protocol_GCode_Thread::stateCode("Alarm");
}

bool Protocol_GCode_Base::reportsToolOn() const
{
    return isConnected() && streamThread->reportsSpindleOn();
}

std::optional<bool> Protocol_GCode_Base::canHome() const
{
    // No value means not known, which a caller must keep apart from a known false.
    if (!streamThread || !streamThread->connected.load())
        return std::nullopt;
    return streamThread->homingKnown();
}

bool Protocol_GCode_Base::refreshState()
{
    // The poll keeps the state at most a poll old.
    if (pollStatus.load() || !readyForCommand())
        return false;
    const QByteArray query = statusQueryCommand();
    // False does not have to mean a failure: it is also the answer while polling is on, or when
    // the flavour has no status query.
    return !query.isEmpty() && sendCommandWithTimeout(query, true);
}

bool Protocol_GCode_Base::isStopping() const
{
    return streamThread && streamThread->stopping.load();
}

float Protocol_GCode_Base::jobProgress() const
{
    // -1 means there is no stream thread, which differs from a job at 0. The two time queries
    // below use the same mark.
    return streamThread ? streamThread->progress.load() : -1.0f;
}

float Protocol_GCode_Base::elapsedJobTime() const
{
    return streamThread ? streamThread->elapsedSeconds.load() : -1.0f;
}

float Protocol_GCode_Base::remainingJobTime() const
{
    return streamThread ? streamThread->remainingSeconds.load() : -1.0f;
}

void Protocol_GCode_Base::checkMachineSize(float bedWidth, float bedHeight, float travelX,
                                           float travelY)
{
    // Rounded to whole units so that small differences do not count: a bed of 400.3 matches a
    // travel of 399.8, while 400.6 rounds to 401 and does not match 400.
    float w = std::round(bedWidth), h = std::round(bedHeight);
    float tx = std::round(travelX), ty = std::round(travelY);
    bool swap = false;
    if (device)
        device->getSettingBool("SwapXYOutput", swap);
    // The bed is in the program's axes and the travel in the machine's. With swapped output, a 400
    // by 300 bed matches a travel of 300 by 400.
    if (swap)
        std::swap(tx, ty);
    // Any difference counts, including a travel larger than the bed. The rounded figures are kept
    // whether or not they match.
    machineSizeMismatch = w != tx || h != ty;
    machineBedWidth = w;
    machineTravelX = tx;
    machineTravelY = ty;
    if (machineSizeMismatch && msgCallback)
        msgCallback->postMessage(tr("Machine size mismatch"), -3);
}

QByteArray Protocol_GCode_Base::toolCommand(bool, bool) const { return {}; }
QByteArray Protocol_GCode_Base::airCommand(bool) const { return {}; }

QList<double> Protocol_GCode_Base::airCodes(bool on) const
{
    QList<double> codes;
    for (const QByteArray &word : airCommand(on).simplified().split(' ')) {
        bool read = false;
        // Only M words that read fully as a number are kept: "M106 P1 S255" gives just 106. The
        // size test drops a bare M and guards the index on an empty word.
        const double code = word.size() > 1 && (word[0] == 'M' || word[0] == 'm') ? word.mid(1).toDouble(&read) : 0.0;
        if (read && !codes.contains(code))
            codes.append(code);
    }
    const bool coolant = codes.contains(7.0) || codes.contains(8.0) || codes.contains(9.0);
    // One coolant code replaces the whole list, so M7 and M8 count as the same air assist: "M8"
    // gives 7 and 8 for on, and "M9" gives 9 for off.
    if (coolant)
        codes = on ? QList<double>{7.0, 8.0} : QList<double>{9.0};
    return codes;
}
QByteArray Protocol_GCode_Base::finishMoveCommand(int) { return {}; }

void Protocol_GCode_Base::fetchMachineSettings()
{
    if (!streamThread)
        return;
    if (debugLogFlag)
        qDebug() << "issuing settings query";
    // The text has to be in place before sendCommandBuffer is called. No settings are returned
    // here; the readers fetch them from the thread.
    setPendingCommand(QByteArrayLiteral("$$\n"));
    streamThread->sendCommandBuffer();
}

// The tolerance is absolute, whatever the size of the numbers: 10 and 10.002 are equal, 10 and
// 10.003 are not. NaN equals nothing.
bool Protocol_GCode_Base::nearlyEqual(float a, float b) { return std::fabs(a - b) < 0.0025f; }

float Protocol_GCode_Base::formatNumber(float value, int decimals, QByteArray &out) const
{
    return gcodeFormatNumber(value, decimals, omitLeadingZero, out);
}

const char *gcodeOriginText(int startFromMode)
{
    switch (startFromMode) {
    case 0:
        return "current position";
    case 1:
        return "user origin";
    case 2:
        return "absolute coords";
    default:
        return "origin type unset (error)";
    }
}

float gcodeFormatNumber(float value, int decimals, bool omitLeadingZero, QByteArray &out)
{
    const int d = std::min(std::abs(decimals), 9);
    // NaN, infinity and oversized values would not survive the integer conversions below. They are
    // written as 0, and 0 is returned, so the caller's tracking agrees with the text.
    if (!std::isfinite(value) || std::fabs(value) > kLargestWrittenValue) {
        qWarning() << "G-code number out of range, written as 0:" << value;
        out += '0';
        return 0.0f;
    }
    const int64_t scale = kPow10[d];
    int64_t whole = int64_t(value); // truncates toward zero
    int64_t fraction = std::llround(std::fabs(value - float(whole)) * float(scale));
    // Rounding can fill the fraction: 1.9996 with 3 decimals gives 1000 thousandths, which must
    // carry to 2, and -1.9996 to -2. Without the carry, the digit loop below would meet a fraction
    // too large for its places.
    if (fraction >= scale) {
        fraction = 0;
        whole += value < 0.0f ? -1 : 1;
    }
    char buf[32];
    int n = 0;
    // The sign comes from the value, since the whole part of -0.5 is 0 and has lost it.
    if (value < 0.0f)
        buf[n++] = '-';
    char digits[20];
    int nd = 0;
    uint64_t w = uint64_t(whole < 0 ? -whole : whole);
    // Digits come out lowest first and are copied back in reverse. The loop runs at least once, so
    // a whole part of 0 still gives a digit.
    do {
        digits[nd++] = char('0' + w % 10);
        w /= 10;
    } while (w);
    const bool leadingZeroOnly = nd == 1 && digits[0] == '0';
    const bool hasFraction = d > 0 && fraction > 0;
    // The zero is dropped only when a fraction follows: 0.5 becomes .5, but 0 stays 0 and does not
    // vanish.
    if (!(omitLeadingZero && leadingZeroOnly && hasFraction))
        while (nd)
            buf[n++] = digits[--nd];
    if (hasFraction) {
        buf[n++] = '.';
        int64_t rest = fraction;
        // Stops when nothing is left, which drops trailing zeros but keeps inner ones: with 3
        // decimals, 250 gives .25 and 50 gives .05.
        for (int k = d - 1; k >= 0 && rest; --k) {
            buf[n++] = char('0' + rest / kPow10[k]);
            rest %= kPow10[k];
        }
    }
    out.append(buf, n);
    const float fscale = float(scale);
    // Returns the value as rounded in the text, 1.235 for 1.23456 at 3 decimals. A caller that
    // tracks this and not its input does not build up rounding error over relative moves.
    return std::round(value * fscale) / fscale;
}

void Protocol_GCode_Base::setPendingCommand(const QByteArray &text)
{
    QMutexLocker lock(&commandLock);
    pendingCommand = text;
}

QByteArray Protocol_GCode_Base::takePendingCommand() const
{
    QMutexLocker lock(&commandLock);
    // Returns a copy and leaves the text in place, so a second call gives the same command until
    // setPendingCommand replaces it.
    return pendingCommand;
}

void Protocol_GCode_Base::handOverCommand(const QByteArray &text, bool stream)
{
    setPendingCommand(text);
    sendIsStream = stream;
    // Must stay last: the release store publishes the text and the stream flag, so a thread that
    // reads the request with acquire sees both.
    sendRequested.store(true, std::memory_order_release);
}

namespace {
// Room for the first megabyte of job text, so short jobs never reallocate.
constexpr qsizetype kJobReserve = 1048576;
} // namespace

// What every flavour's job text starts from: the cluster size the thread
// asks for, the rotary output of the job options and the origin shift.
void Protocol_GCode_Base::beginJob(const JobOptions &options, QByteArray &out)
{
    // Without clustering or a thread, clusterMax keeps its earlier value.
    if (clustering && streamThread)
        clusterMax = int32_t(streamThread->clusterSize.load());
    out.reserve(out.size() + kJobReserve);
    setRotaryOutput(options.rotaryMode != 0, options.rotaryAxis, options.rotarySteps,
                    options.rotaryDiameter);
    originShiftX = options.originX;
    originShiftY = options.originY;
    // Every job says where it starts: a job from the preview's point, or
    // the whole job again.
    resumeFromHere = options.startFromHere;
    resumeEntry = options.resumeItem;
    resumePass = options.resumePass;
    resumePrimitive = options.resumePrimitive;
    if (device && device->enableProcessOffset) {
        // Subtracted from the shift just assigned, so offsets do not add up from job to job: an
        // origin of 10 with an offset of 2 gives 8.
        originShiftX -= device->processOffsetX;
        originShiftY -= device->processOffsetY;
    }
}

void Protocol_GCode_Base::setRotaryOutput(bool on, int axis, float stepsPerTurn, float diameter)
{
    // Letter and scale go back to plain Y and 1, so a job after a rotary one is not stretched.
    if (!on) {
        rotaryOutput = false;
        rotaryLetter = 'Y';
        rotaryScale = 1.0f;
        return;
    }
    rotaryOutput = true;
    // An axis number outside the known letters falls back to Y and does not index past them.
    rotaryLetter = (axis >= 0 && axis < axisLetters.size()) ? axisLetters[axis] : 'Y';
    rotaryCircumference = diameter * 3.1415927f;
    // Turns millimetres on the surface into axis units: 360 per turn on a circumference of 100
    // gives 3.6. A zero diameter gives 1 instead of a division by zero.
    rotaryScale = rotaryCircumference != 0.0f ? stepsPerTurn / rotaryCircumference : 1.0f;
}

float Protocol_GCode_Base::rotaryFeed(double dx, double dy) const
{
    const double da = dy * double(rotaryScale);
    // With no rotary travel the plain speed is already right.
    if (da == 0.0)
        return speed;
    // Takes the axis units as degrees and turns them back into surface millimetres, so the length
    // below mixes like with like.
    const double surface = da * double(rotaryCircumference) / 360.0;
    // The time the move takes at the set surface speed. The lower limit keeps the division below
    // from meeting zero on a move of no length.
    const double t = std::max(std::sqrt(surface * surface + dx * dx) / double(speed), 1e-6);
    // The feed follows X when X moves, else the rotary. At speed 100, scale 3.6 and circumference
    // 100, dx 40 with dy 30 is 50 mm in 0.5 s, giving 80; dy 30 alone is 108 degrees in 0.3 s,
    // giving 360.
    return dx == 0.0 ? float(std::fabs(da) / t) : float(std::fabs(dx) / t);
}
