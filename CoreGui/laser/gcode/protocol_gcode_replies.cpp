// What the stream thread makes of the controller's reply lines: the one
// classifier, the connect greeting, the buffered streamer's reply reader,
// the position request, and each firmware's status and probe parsers, which
// publish to the tool state.

#include "CoreGui/laser/gcode/gcodeprobe.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"

#include "CoreGui/laser/connection/connection.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr int kReplyWindowMs = 200;
constexpr int kIdleSleepMs = 5;
constexpr float kMmPerInch = 25.4f;
constexpr int kMaxClusterSize = 16;

QString threadText(const char *text)
{
    return QCoreApplication::translate("gcode_thread", text);
}

void trimTrailing(QByteArray &t)
{
    while (!t.isEmpty() && std::isspace(uchar(t.back())))
        t.chop(1);
}

// A reply such as a JSON object directly before "ok" answers as the "ok".
void stripBracePrefix(QByteArray &t)
{
    if (!t.startsWith('{'))
        return;
    const qsizetype close = t.indexOf('}', 1);
    if (close > 0)
        t.remove(0, close + 1);
}

// GRBL's alarms 6 to 9: a homing cycle that failed.
bool isHomingFailure(const QByteArray &line)
{
    if (!line.startsWith("ALARM:"))
        return false;
    bool ok = false;
    const int code = line.mid(6).toInt(&ok);
    return ok && code >= 6 && code <= 9;
}

// GRBL's alarm 1: a hard limit stopped the machine at once, so the position
// is likely lost. (A soft limit, alarm 2, stops before the limit and keeps it.)
bool isHardLimit(const QByteArray &line)
{
    return line == "ALARM:1";
}

// What GRBL says after a reset that leaves it locked: at power-up with
// homing on, and after an alarm.
bool isLockMessage(const QByteArray &line)
{
    return line == "[MSG:'$H'|'$X' to unlock]" || line == "['$H'|'$X' to unlock]" ||
           line == "ALARM:Abort during cycle" || line == "ALARM: Abort during cycle";
}

// A reset stopped the head while it ran: GRBL 1.1's alarm 3, and the older
// words for it.
bool isResetInMotion(const QByteArray &line)
{
    return line == "ALARM:3" || line == "ALARM:Abort during cycle" || line == "ALARM: Abort during cycle";
}

// GRBL's word that "$X" lifted the alarm (1.1, and before it).
bool isUnlockedMessage(const QByteArray &line)
{
    return line == "[MSG:Caution: Unlocked]" || line == "[Caution: Unlocked]";
}

bool isHelpBanner(const QByteArray &line)
{
    if (!line.startsWith("Grbl "))
        return false;
    const qsizetype pos = line.indexOf("['$' for help]", std::max<qsizetype>(0, line.size() - 15));
    return pos > 0;
}

bool startsWithNoCase(const QByteArray &text, const char *prefix)
{
    const qsizetype n = qsizetype(qstrlen(prefix));
    return text.size() >= n && qstrnicmp(text.constData(), prefix, n) == 0;
}

// The status report's fields: '|'-separated, or in the older comma format
// the text from "mpos:" (else "wpos:") on as the only field.
QList<QByteArray> statusFields(const QByteArray &line)
{
    QByteArray t = line;
    if (t.startsWith('<'))
        t.remove(0, 1);
    if (t.endsWith('>'))
        t.chop(1);
    if (t.contains('|'))
        return t.split('|');
    const QByteArray lower = t.toLower();
    qsizetype at = lower.indexOf("mpos:");
    if (at < 0)
        at = lower.indexOf("wpos:");
    if (at < 0)
        return {};
    return {t.mid(at)};
}

// Items of a position field after its five-character name, each without a
// leading ',' or a trailing '>'; valid per item when it reads.
int readPositionItems(const QByteArray &field, int maxItems, float *values, bool *valid,
                      bool trim)
{
    const QList<QByteArray> items = field.mid(5).split(',');
    if (items.size() < 2)
        return -1;
    const int n = std::min<int>(maxItems, int(items.size()));
    for (int i = 0; i < n; ++i) {
        QByteArray item = items[i];
        if (item.startsWith(','))
            item.remove(0, 1);
        else if (item.endsWith('>'))
            item.chop(1);
        if (trim)
            item = item.trimmed();
        bool ok = false;
        const float v = item.toFloat(&ok);
        if (ok) {
            values[i] = v;
            valid[i] = true;
        }
    }
    return n;
}

ToolState &toolState() { return appState().toolModel.state(); }

void publishRaw(const float *values, const bool *valid, int count, int kind, void *sender)
{
    ToolPosition p;
    p.invalidate();
    for (int i = 0; i < count; ++i)
        if (valid[i])
            p.set(i, values[i]);
    toolState().setPosition(p, kind, sender);
}

} // namespace

// ---- classifier ----

bool Protocol_GCode_Thread::classifyReply(const QByteArray &in, bool echoOk, bool echoOther)
{
    QByteArray line = in;
    trimTrailing(line);
    if (line.isEmpty())
        return false;
    stripBracePrefix(line);

    if (line.startsWith("ok")) {
        noteAnswer(true);
        owner->lastReplyOk = true;
        // A homing that ended well: the machine homes, and is out of alarm.
        const bool homed = homingAtConnect.exchange(false) | homeRequested.exchange(false);
        if (homed && owner->isGrblController()) {
            noteHoming(true);
            alarmEnded();
        }
        if (echoOk)
            post(QString::fromUtf8(line), 0);
        collectReplies = false;
        if (m100Mode && line.size() > 2 && line[2] == ':') {
            const QByteArray rest = line.mid(3);
            if (rest == "WORKING_ONLINE")
                onlineState = true;
            else if (rest == "IDLE")
                onlineState = false;
        }
        return true;
    }

    if (line.size() >= 2 && (line.startsWith("er") || line.startsWith("AL"))) {
        // An alarm comes of itself; only an error answers a line.
        if (line.startsWith("er"))
            noteAnswer(false);
        else
            alarmSeen = true;
        owner->lastReplyOk = false;
        if (isHomingFailure(line))
            homingFailed = true;
        if (isHardLimit(line))
            hardLimitHit = true;
        if (line == "ALARM:2")
            softLimitHit = true;
        if (isResetInMotion(line))
            resetInMotion = true;
        // An alarm puts GRBL in its alarm state at once, whatever the poll.
        if (line.startsWith("AL") && owner->isGrblController())
            machineState = stateCode("Alarm");
        // Locked out while the controller still starts up: not worth a word.
        if (state == Connecting && line == "error:9")
            return true;
        // A machine without homing refuses the connect's "$H" every time:
        // the connect goes on without it, and its reason is told once.
        if (homingAtConnect.exchange(false) && line == "error:5" && owner->isGrblController()) {
            homingUnavailable = true;
            noteHoming(false);
            if (!owner->homingRefusalShown.exchange(true))
                explainGrblReply(line);
            return true;
        }
        // The user's Home on such a machine: said where the user looks.
        if (homeRequested.exchange(false) && line == "error:5" && owner->isGrblController()) {
            homingUnavailable = true;
            noteHoming(false);
            post(Protocol_GCode_Base::homingOffText(), -1);
            liftLockKeptForHome();
            return true;
        }
        collectReplies = false;
        if (quietRefusal)
            return true;
        post(QString::fromUtf8(line), 2);
        reportFirmwareError(line);
        if (isLockMessage(line))
            answerLock();
        return true;
    }

    int32_t number = 0;
    QByteArray value;
    // "$N0=..." start-up blocks and other unnumbered lines would land on $0.
    if (grblSettingLine(line, number, value)) {
        const float v = value.toFloat(); // unreadable reads as 0
        {
            QMutexLocker lock(&replyLock);
            firmwareSettings.insert(number, v);
        }
        if (number == 22) {
            noteHoming(v != 0.0f);
            // Read while a lock was kept for Home: there is no Home to wait
            // for. Homing on keeps it, whoever asked for the settings.
            if (v == 0.0f)
                liftLockKeptForHome();
        }
    }

    // GRBL greets after every reset, which switches the spindle and the
    // coolant off: no report since says otherwise.
    if (isHelpBanner(line) && owner->isGrblController()) {
        reportedSpindleSpeed = -1.0f;
        reportedAccessories = 0;
    }

    if (echoOther && owner->msgCallback)
        post(QString::fromUtf8(line), 0);

    if (line.startsWith('<')) {
        parseStatusReport(line);
        statusQueryPending = false;
    } else if (line.startsWith("X:")) {
        const QString name = owner->name();
        if (name == QLatin1String("Marlin") || name == QLatin1String("SnapMaker"))
            parseStatusReport(line);
    } else if (line.startsWith('[')) {
        if (line == "[MSG:Reset to continue]") {
            if (owner->isGrblController()) {
                if (debugLogFlag)
                    qDebug() << "issuing reset";
                owner->setPendingCommand(QByteArray(1, '\x18'));
                sendCommandBuffer();
                resetSent = true;
            } else {
                resetRequired = true;
            }
        } else if (isLockMessage(line)) {
            answerLock();
        } else if (isUnlockedMessage(line)) {
            alarmEnded();
        } else if (line.startsWith("[xTool")) {
            m100Mode = true;
        } else if (isProbeReply(line)) {
            parseProbeReply(line);
        } else if (isToolOffsetReply(line)) {
            parseToolOffsetReply(line);
        }
    }

    if (collectReplies) {
        QMutexLocker lock(&replyLock);
        collectedText += line;
        collectedText += '\n';
    }
    return false;
}

void Protocol_GCode_Thread::explainGrblReply(const QByteArray &line)
{
    const char *text = nullptr;
    bool ok = false;
    if (line.startsWith("error:")) {
        const int code = line.mid(6).toInt(&ok);
        if (ok)
            text = grblErrorText(code);
    } else if (line.startsWith("ALARM:")) {
        const int code = line.mid(6).toInt(&ok);
        if (ok)
            text = grblAlarmText(code);
    }
    if (text)
        post(QCoreApplication::translate("grbl_thread", text), 1);
}

void Protocol_GCode_Thread::reportFirmwareError(const QByteArray &line)
{
    if (isGrblDialect())
        explainGrblReply(line);
}

void Protocol_GCode_Thread_XTool::reportFirmwareError(const QByteArray &line)
{
    explainGrblReply(line);
}

// ---- greeting ----

void Protocol_GCode_Thread::handleGreeting()
{
    QByteArray line;
    bool any = false;
    while (connection && connection->readLine(line)) {
        any = true;
        QByteArray t = line;
        trimTrailing(t);
        classifyReply(t, true, true);
        if (!t.isEmpty() && t.back() == '\0')
            t.chop(1);
        if (t.size() < 2)
            continue;

        if (!bannerSeen) {
            if (m100Mode && t.startsWith("M100 ")) {
                bannerSeen = true;
                QByteArray name = t.mid(5);
                if (name.startsWith('"'))
                    name.remove(0, 1);
                if (name.endsWith('"'))
                    name.chop(1);
                {
                    QMutexLocker lock(&owner->nameLock);
                    owner->controllerName = QString::fromLatin1(name);
                }
                if (name.endsWith("S1")) {
                    owner->setPendingCommand(QByteArrayLiteral("$I\n"));
                    sendCommandBuffer();
                }
            } else if (t.startsWith("Grbl ")) {
                bannerSeen = true;
                const qsizetype bracket = t.indexOf('[');
                const QByteArray name = (bracket < 0 ? t : t.left(bracket)).trimmed();
                {
                    QMutexLocker lock(&owner->nameLock);
                    owner->controllerName = QString::fromLatin1(name);
                }
                warnOldGrbl(t.mid(5));
            } else if (t.startsWith("Smoothie")) {
                bannerSeen = true;
                QMutexLocker lock(&owner->nameLock);
                owner->controllerName = QStringLiteral("Smoothie");
            } else if (t.startsWith("[WeCreat")) {
                bannerSeen = true;
                QMutexLocker lock(&owner->nameLock);
                owner->controllerName = QStringLiteral("WeCreat");
            }
        }

        const bool answer =
            t.startsWith("ok") || t.startsWith("er") || t.startsWith("AL") ||
            (m100Mode && t[0] == 'M' && std::isdigit(uchar(t[1]))) || isHelpBanner(t);
        if (answer) {
            // Not busy before idle: whoever saw the answer finds the machine
            // free for the next line.
            busy = false;
            owner->connectedReady = true;
            replySeen = true;
        }
        if (state != Connecting)
            state = Ready;

        if (t[0] == '[')
            handleGreetingMessage(t);
    }
    if (!any) {
        QThread::msleep(kIdleSleepMs);
        if (statusQueryPending && statusQueryTimer.elapsed() > kReplyWindowMs)
            sendCommandBuffer();
    }
}

void Protocol_GCode_Thread::warnOldGrbl(const QByteArray &v)
{
    auto at = [&v](int i) { return i < v.size() ? v[i] : '\0'; };
    const bool current = (!v.startsWith("1.") && at(0) > '1') ||
                         (v.startsWith("1.") && at(2) > '1') ||
                         (at(2) == '1' && at(3) >= 'f' && at(3) <= 'z') ||
                         (at(2) >= '1' && at(3) == '.');
    if (current || owner->variablePowerMode != 1)
        return;
    post(threadText("Your Grbl may not support Variable Power mode (M4)"), 2);
    post(threadText("If your laser does not turn off between cuts,"), 2);
    post(threadText("switch to the GRBL-M3 device"), 2);
}

void Protocol_GCode_Thread::answerLock()
{
    // GRBL is locked: its alarm state, whatever the poll.
    machineState = stateCode("Alarm");
    lockPending = true;
    // While the connect steps run, "$22" may be read yet and a homing may
    // follow: the connect decides.
    if (initStep >= 4)
        decideLock();
}

void Protocol_GCode_Thread::clearLockCauses()
{
    homingFailed = false;
    hardLimitHit = false;
    softLimitHit = false;
    resetInMotion = false;
}

bool Protocol_GCode_Thread::decideLock()
{
    // The alarm and GRBL's explanation reached the user as they came.
    const bool failedHoming = homingFailed.load();
    const bool hardLimit = hardLimitHit.load();
    const bool inMotion = resetInMotion.load();
    const bool kept = softLimitHit.load();
    // Whether the machine homes decides every lock but a failed homing's
    // and one whose position GRBL kept. Unknown, it is read first: GRBL
    // answers "$$" in its alarm state.
    const bool homingDecides = !failedHoming && (hardLimit || inMotion || !kept);
    if (homingDecides && !homingKnown() && owner->isGrblController() && !m_settingsAskedForLock) {
        m_settingsAskedForLock = true;
        settingsDue = true;
        return false;
    }
    lockPending = false;
    clearLockCauses();
    const bool homes = machineHomes();
    const auto leaveStanding = [this](const char *after, const QString &word) {
        if (debugLogFlag)
            qDebug() << "alarm left standing after the" << after;
        if (!word.isEmpty())
            post(word, 1);
        lockKeptForHome = true;
    };
    if (hardLimit && homes) {
        leaveStanding("hard limit", threadText("Hard limit: the machine's position is likely lost. Home it before "
                                               "the next job, or unlock it ($X) once the head can move freely."));
        return true;
    }
    if (hardLimit)
        post(threadText("Hard limit: the machine is unlocked, but its position may be lost. Set the origin "
                        "again before the next job."),
             1);
    if (failedHoming) {
        leaveStanding("failed homing", threadText("Homing failed: the machine's position is unknown. Home it "
                                                  "again, or unlock it ($X) once the head can move freely."));
        return true;
    }
    if (inMotion && homes) {
        leaveStanding("stop", QString());
        return true;
    }
    // No alarm before it: the controller started or reset by itself (power,
    // a reopened port, a Stop at rest), and its position is gone with it.
    // On a lock already kept for Home that is the same alarm: no new word.
    const bool reset = !hardLimit && !inMotion && !kept;
    if (reset && homes) {
        leaveStanding("reset", lockKeptForHome ? QString() : resetLockText());
        return true;
    }
    // A reset on a machine that cannot home: unlocked, with the word that
    // its position is the user's to set again.
    if (!hardLimit && !kept)
        post(noHomingUnlockText(), -1);
    unlockDue = true;
    return true;
}

void Protocol_GCode_Thread::handleGreetingMessage(const QByteArray &t)
{
    if (t.startsWith("[OPT:")) {
        const qsizetype first = t.indexOf(',');
        const qsizetype second = first < 0 ? -1 : t.indexOf(',', first + 1);
        if (second < 0 || second + 1 >= t.size())
            return;
        uint32_t size = 0;
        for (qsizetype i = second + 1; i < t.size() && std::isdigit(uchar(t[i])); ++i)
            size = std::min<uint32_t>(size * 10 + uint32_t(t[i] - '0'), 1u << 24);
        reportedBufferSize = size;
        // A report without a size keeps the flavour's: a buffer of 0 would
        // never take a line.
        if (size > 0)
            targetBufferSize = size;
        post(threadText("Target buffer size found"), 0);
        return;
    }
    if (t.startsWith("[CLUSTER:")) {
        int size = 0;
        bool digits = false;
        for (qsizetype i = 9; i < t.size() && std::isdigit(uchar(t[i])); ++i) {
            digits = true;
            size = std::min(size * 10 + (t[i] - '0'), 1000);
        }
        clusterSize = uint32_t(digits ? std::clamp(size, 1, kMaxClusterSize) : 1);
        post(threadText("Cluster size found"), 0);
    }
}

// ---- buffered replies and the position request ----

QByteArray Protocol_GCode_Thread::bareReply(const QByteArray &line)
{
    QByteArray bare = line;
    stripBracePrefix(bare);
    return bare;
}

bool Protocol_GCode_Thread::isRefusal(const QByteArray &bare) const
{
    return bare.startsWith("error") || (bare.startsWith("Cannot run") && owner->name() == QLatin1String("Faelite Pro"));
}

void Protocol_GCode_Thread::drainReplies(QByteArray &line, QList<int> &inFlight,
                                         int &bufferedBytes, int &replyCount, int &okCount)
{
    while (connection && connection->readLine(line)) {
        QByteArray t = line;
        trimTrailing(t);
        if (t.isEmpty())
            continue;
        const QByteArray bare = bareReply(t);
        const bool refusal = isRefusal(bare);
        // After the halting reply the lines still in the controller's buffer
        // are refused one by one: told once, the rest is only counted.
        quietRefusal = haltTold && refusal;
        bool handled = classifyReply(t, false, !quietRefusal);
        quietRefusal = false;
        t = bare;
        bool halting = false;
        if (t == "ok") {
            ++replyCount;
            ++okCount;
            handled = true;
        } else if (t.startsWith("ok")) {
            // Frees its line when the classifier says so, but counts nothing.
        } else if (t.startsWith("error")) {
            ++replyCount;
            handled = true;
            halting = true;
        } else if (t.startsWith("ALARM:")) {
            halting = true;
        } else if (t.startsWith("Cannot run") && owner->name() == QLatin1String("Faelite Pro")) {
            ++replyCount;
            handled = true;
            halting = true;
        }
        if (halting) {
            errorSeen = true;
            // Once for the line that halts, not for every line after it.
            if (!haltTold) {
                haltTold = true;
                haltReply = t;
                if (owner->msgCallback)
                    post(threadText("On or near line %1:").arg(okCount + 1), 1);
            } else if (refusal) {
                ++refusedAfterHalt;
            }
        }
        if (handled && !inFlight.isEmpty()) {
            const int released = inFlight.takeFirst();
            bufferedBytes -= released;
            if (debugLogFlag)
                qDebug() << "R:" << released << "TB:" << bufferedBytes << "OK:" << okCount
                         << "RC:" << replyCount;
        }
    }
}

void Protocol_GCode_Thread::requestPosition()
{
    if (statusPollSuppressed || !connection)
        return;
    const QByteArray query = owner->positionQueryCommand();
    if (query.isEmpty())
        return;
    writeAll(query.constData(), int(query.size()));
    statusAsked();
    QElapsedTimer wait;
    wait.start();
    QByteArray line;
    while (wait.elapsed() < kReplyWindowMs && !quitRequested) {
        if (!connection->readLine(line)) {
            QThread::msleep(kIdleSleepMs);
            continue;
        }
        QByteArray t = line.trimmed();
        classifyReply(t, false, false);
        if (t.size() >= 2 && t.startsWith("ok"))
            break;
    }
}

// ---- shared reads ----

QMap<int32_t, float> Protocol_GCode_Thread::firmwareSettingsCopy() const
{
    QMutexLocker lock(&replyLock);
    return firmwareSettings;
}

std::optional<float> Protocol_GCode_Thread::firmwareSetting(int32_t number) const
{
    QMutexLocker lock(&replyLock);
    const auto it = firmwareSettings.constFind(number);
    if (it == firmwareSettings.constEnd())
        return std::nullopt;
    return it.value();
}

QByteArray Protocol_GCode_Thread::collectedTextCopy() const
{
    QMutexLocker lock(&replyLock);
    return collectedText;
}

QList<ToolPosition> Protocol_GCode_Thread::probeResultsCopy() const
{
    QMutexLocker lock(&replyLock);
    return probeResults;
}

bool Protocol_GCode_Thread::parseAxisValues(const QByteArray &field, float *dest)
{
    const qsizetype colon = field.indexOf(':');
    if (colon < 0)
        return false;
    const QList<QByteArray> items = field.mid(colon + 1).split(',');
    if (items.size() < 2)
        return false;
    const int n = std::min<int>(4, int(items.size()));
    for (int i = 0; i < n; ++i) {
        QByteArray item = items[i];
        if (item.startsWith(','))
            item.remove(0, 1);
        else if (item.endsWith('>'))
            item.chop(1);
        bool ok = false;
        const float v = item.toFloat(&ok);
        if (!ok)
            return false;
        dest[i] = v;
    }
    return true;
}

void Protocol_GCode_Thread::publishPosition(const float *values, const bool *valid, int kind)
{
    const float scale = owner->positionScale;
    float x = values[0] * scale, y = values[1] * scale;
    bool vx = valid[0], vy = valid[1];
    if (owner->swapXY) {
        std::swap(x, y);
        std::swap(vx, vy);
    }
    ToolPosition p;
    p.invalidate();
    if (vx)
        p.set(ToolPosition::X, x);
    if (vy)
        p.set(ToolPosition::Y, y);
    if (valid[2])
        p.set(ToolPosition::Z, values[2]);
    if (valid[3])
        p.set(ToolPosition::U, values[3]);
    if (kind == 0)
        toolState().setWorkOffset(p, this);
    else
        toolState().setPosition(p, kind, this);
}

void Protocol_GCode_Thread::publishPosition(const float *values, int kind)
{
    const bool all[4] = {true, true, true, true};
    publishPosition(values, all, kind);
}

// ---- firmware parsers ----

void Protocol_GCode_Thread_Grbl::parseStatusReport(const QByteArray &line)
{
    const QList<QByteArray> fields = statusFields(line);
    const bool inches = firmwareSetting(13).value_or(0.0f) > 0.0f;
    std::array<float, 4> offset, machine, work;
    float tlo = 0.0f;
    {
        QMutexLocker lock(&owner->positionLock);
        offset = owner->reportedPositions.axes[0];
        machine = owner->reportedPositions.axes[1];
        work = owner->reportedPositions.axes[2];
        tlo = owner->toolLengthOffset;
    }
    bool offsetRead = false, machineRead = false, workRead = false;
    bool overridesRead = false;
    uint32_t accessories = 0;
    auto readGroup = [inches](const QByteArray &field, std::array<float, 4> &into) {
        std::array<float, 4> tmp = into;
        if (!parseAxisValues(field, tmp.data()))
            return false;
        if (inches)
            for (float &v : tmp)
                v *= kMmPerInch;
        into = tmp;
        return true;
    };
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray &f = fields[i];
        if (i == 0) {
            const QMap<QByteArray, int> &names = stateNames();
            for (auto it = names.cbegin(); it != names.cend(); ++it)
                if (startsWithNoCase(f, it.key().constData())) {
                    machineState = uint32_t(it.value());
                    break;
                }
        }
        if (startsWithNoCase(f, "mpos:"))
            machineRead = readGroup(f, machine) || machineRead;
        else if (startsWithNoCase(f, "wpos:"))
            workRead = readGroup(f, work) || workRead;
        else if (startsWithNoCase(f, "WCO:") && readGroup(f, offset)) {
            offsetRead = true;
            owner->workOffsetKnown = true;
        } else if (f.startsWith("FS:")) {
            bool ok = false;
            const float speed = f.mid(3).split(',').value(1).toFloat(&ok);
            if (ok)
                reportedSpindleSpeed = speed;
        } else if (f.startsWith("Ov:")) {
            overridesRead = true;
        } else if (f.startsWith("A:")) {
            for (const char letter : f.mid(2))
                accessories |= letter == 'S' ? SpindleCw : letter == 'C' ? SpindleCcw
                             : letter == 'F' ? Flood      : letter == 'M' ? Mist : 0u;
            overridesRead = true;
        }
    }
    // The accessories come with the override values; a report without them
    // leaves what the last one said.
    if (overridesRead)
        reportedAccessories = accessories;

    bool offsetComputed = false, workComputed = false, machineComputed = false;
    const bool known = owner->workOffsetKnown;
    if (!known && machineRead && workRead) {
        for (int k = 0; k < 4; ++k)
            offset[k] = machine[k] - work[k];
        offset[3] -= tlo;
        owner->workOffsetKnown = true;
        offsetComputed = true;
    } else if (known && machineRead && !workRead) {
        for (int k = 0; k < 4; ++k)
            work[k] = machine[k] - offset[k];
        work[3] -= tlo;
        workComputed = true;
    } else if (known && workRead && !machineRead) {
        for (int k = 0; k < 4; ++k)
            machine[k] = work[k] + offset[k];
        machine[3] += tlo;
        machineComputed = true;
    }
    {
        QMutexLocker lock(&owner->positionLock);
        owner->reportedPositions.axes[0] = offset;
        owner->reportedPositions.axes[1] = machine;
        owner->reportedPositions.axes[2] = work;
    }

    if (offsetRead || offsetComputed)
        publishPosition(offset.data(), 0);
    const bool haveWork = workRead || workComputed;
    if (haveWork)
        publishPosition(work.data(), Work);
    if (machineRead || machineComputed) {
        publishPosition(machine.data(), Machine);
        if (!haveWork && m100Mode)
            publishPosition(machine.data(), Work);
    }
}

void Protocol_GCode_Thread_Grbl::parseProbeReply(const QByteArray &line)
{
    QByteArray t = line;
    if (t.startsWith("[PRB:"))
        t.remove(0, 5);
    ProbeResult r;
    if (!parseProbePosition(t, r) || r.success <= 0.0f)
        return;
    const ToolPosition p(r.axes[0], r.axes[1], r.axes[2]); // the fourth axis not valid
    QMutexLocker lock(&replyLock);
    probeResults.append(p);
}

void Protocol_GCode_Thread_Grbl::parseToolOffsetReply(const QByteArray &line)
{
    QByteArray t = line;
    if (t.startsWith("[TLO:"))
        t.remove(0, 5);
    if (t.endsWith(']'))
        t.chop(1);
    bool ok = false;
    const float v = t.toFloat(&ok);
    if (!ok)
        return;
    QMutexLocker lock(&owner->positionLock);
    owner->toolLengthOffset = v;
}

void Protocol_GCode_Thread_Marlin::parseStatusReport(const QByteArray &line)
{
    if (!line.startsWith("X:"))
        return;
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool valid[4] = {false, false, false, false};
    for (const QByteArray &token : line.split(' ')) {
        if (token.isEmpty())
            continue;
        if (token.toUpper() == "COUNT")
            break;
        int axis = -1;
        switch (token[0]) {
        case 'X': axis = 0; break;
        case 'Y': axis = 1; break;
        case 'Z': axis = 2; break;
        case 'A': axis = 3; break;
        default: break;
        }
        if (axis < 0)
            continue;
        bool ok = false;
        const float value = token.mid(2).toFloat(&ok);
        if (ok) {
            v[axis] = value;
            valid[axis] = true;
        }
    }
    publishPosition(v, valid, Machine);
}

void Protocol_GCode_Thread_Smoothie::parseStatusReport(const QByteArray &line)
{
    // One record per report: a later field overwrites only what it carries.
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool valid[4] = {false, false, false, false};
    for (const QByteArray &f : statusFields(line)) {
        int kind = 0;
        if (startsWithNoCase(f, "mpos:"))
            kind = Machine;
        else if (startsWithNoCase(f, "wpos:"))
            kind = Work;
        else
            continue;
        if (readPositionItems(f, 4, v, valid, false) < 0)
            return;
        publishPosition(v, valid, kind);
    }
}

void Protocol_GCode_Thread_Faelite3::parseStatusReport(const QByteArray &line)
{
    QByteArray t = line;
    t.replace('<', QByteArray()).replace('>', QByteArray());
    auto readFloat = [](const QByteArray &text, std::atomic<float> &into) {
        bool ok = false;
        const float v = text.toFloat(&ok);
        if (ok)
            into = v;
    };
    auto readInt = [](const QByteArray &text, std::atomic<int32_t> &into) {
        bool ok = false;
        const int v = text.toInt(&ok);
        if (ok)
            into = v;
    };
    // Any report: the card still answers.
    queriesUnanswered = 0;
    // A report cut short by a bad position carries no state either.
    bool stateRead = false;
    const auto heldJob = qScopeGuard([&] {
        if (!cardJobHeld)
            return;
        if (!stateRead) {
            if (++reportsWithoutState >= kReportsWithoutState)
                cardJobHeld = false;
            return;
        }
        reportsWithoutState = 0;
        QMutexLocker lock(&replyLock);
        if (machineStatus.trimmed().compare("Idle", Qt::CaseInsensitive) == 0)
            cardJobHeld = false;
    });
    for (const QByteArray &f : t.split('|')) {
        const bool machine = startsWithNoCase(f, "MPOS:");
        if (machine || startsWithNoCase(f, "WPOS:")) {
            float v[3] = {0.0f, 0.0f, 0.0f};
            bool valid[3] = {false, false, false};
            if (readPositionItems(f, 3, v, valid, true) < 0)
                return;
            publishRaw(v, valid, 3, machine ? Machine : Work, this);
        } else if (f.startsWith("LTMP:")) {
            readFloat(f.mid(5), laserTemperature);
        } else if (f.startsWith("LNOZ:")) {
            readFloat(f.mid(5), nozzleValue);
        } else if (f.startsWith("MSTA:")) {
            QMutexLocker lock(&replyLock);
            machineStatus = f.mid(5);
            stateRead = true;
        } else if (f.startsWith("MLID:")) {
            readInt(f.mid(5), lidValue);
        } else if (f.startsWith("MTYP:")) {
            QMutexLocker lock(&replyLock);
            machineType = f.mid(5);
        } else if (f.startsWith("SSDF:")) {
            readInt(f.mid(5), ssdfValue);
        } else if (f.startsWith("NETINF:") || f.startsWith("NETSCAN:") ||
                   f.startsWith("NETLIST:") || f.startsWith("NETJOIN:") ||
                   f.startsWith("NETDEL:") || f.startsWith("NETCHANGEIP:") ||
                   f.startsWith("NETPREF:")) {
            QMutexLocker lock(&replyLock);
            lastNetworkReply = f;
        }
    }
}

void Protocol_GCode_Thread_Faelite3::statusAsked()
{
    // Counted as it goes out, cleared by the next report: the count before
    // this one went unanswered in a row.
    if (!cardJobHeld || ++queriesUnanswered <= queriesUnansweredLimit)
        return;
    cardJobHeld = false;
    post(silentCardText(), 1);
}

QString Protocol_GCode_Thread_Faelite3::silentCardText()
{
    return threadText("The machine no longer reports whether its card job runs: moves and jobs are taken again. "
                      "Make sure the job has ended before you move the head.");
}

void Protocol_GCode_Thread_XTool::parseStatusReport(const QByteArray &line)
{
    for (const QByteArray &f : statusFields(line)) {
        const bool machine = startsWithNoCase(f, "mpos:");
        if (!machine && !startsWithNoCase(f, "wpos:"))
            continue;
        float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        bool valid[4] = {false, false, false, false};
        if (readPositionItems(f, 4, v, valid, false) < 0)
            return;
        publishRaw(v, valid, 4, machine ? Machine : Work, this);
        if (machine)
            publishRaw(v, valid, 4, Work, this);
        return;
    }
}
