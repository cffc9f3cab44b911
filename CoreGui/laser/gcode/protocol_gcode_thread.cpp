// The G-code stream thread's run loop: connect steps, homing, idle polling,
// single commands and the hand-over around a stream.

#include "CoreGui/laser/gcode/protocol_gcode_thread.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

namespace {

constexpr int kChunk = 256;
constexpr int kOneWriteLimit = 1024;
constexpr int kPollPeriodMs = 500;
constexpr int kPauseSlice = 10;

QString threadText(const char *text)
{
    return QCoreApplication::translate("gcode_thread", text);
}

// What GRBL takes out of the stream at once: never part of a line.
bool isRealtimeByte(char c)
{
    return c == '?' || c == '!' || c == '~' || c == '\x18' || uchar(c) >= 0x80;
}

} // namespace

bool grblSettingLine(const QByteArray &line, int32_t &number, QByteArray &value)
{
    if (!line.startsWith('$') || !line.contains('='))
        return false;
    const QList<QByteArray> parts = line.mid(1).split('=');
    bool numbered = false;
    number = parts.size() == 2 ? parts[0].toInt(&numbered) : 0;
    if (!numbered)
        return false;
    value = parts[1];
    const qsizetype note = value.indexOf(" (");
    if (note >= 0)
        value.truncate(note);
    return true;
}

Protocol_GCode_Thread::Protocol_GCode_Thread(Protocol_GCode_Base *o) : owner(o) {}

Protocol_GCode_Thread::~Protocol_GCode_Thread() = default;

bool Protocol_GCode_Thread::isSmoothieDialect() const
{
    return owner->isCustomGCode() && owner->customFlavour() == 5;
}

bool Protocol_GCode_Thread::isGrblDialect() const
{
    return owner->isCustomGCode() && owner->isGrblController();
}

void Protocol_GCode_Thread::pause(int ms) const
{
    // In slices, so the owner's quit request is seen within one of them.
    for (int left = ms; left > 0 && !quitRequested; left -= kPauseSlice)
        QThread::msleep(unsigned(std::min(left, kPauseSlice)));
}

void Protocol_GCode_Thread::post(const QString &text, int level) const
{
    if (owner->msgCallback)
        owner->msgCallback->postMessage(text, level);
}

void Protocol_GCode_Thread::logState(const char *text) const
{
    if (!debugLogFlag)
        return;
    qDebug().nospace() << text << " busy: " << int(busy.load()) << " state: " << state.load();
}

void Protocol_GCode_Thread::echo(const QByteArray &bytes) const
{
    if (echoToConsole)
        post(QString::fromUtf8(bytes), 0);
}

bool Protocol_GCode_Thread::writeAll(const char *data, int len)
{
    int done = 0;
    while (done < len) {
        if (quitRequested || !connection || !connection->isOpen())
            return false;
        connection->waitForWriteSpace(len - done);
        const int n = connection->write(data + done, len - done);
        if (n <= 0) {
            QThread::msleep(1);
            continue;
        }
        done += n;
    }
    return true;
}

void Protocol_GCode_Thread::scanUnitsMode(const QByteArray &command)
{
    for (qsizetype i = command.indexOf("G2"); i >= 0; i = command.indexOf("G2", i + 1)) {
        if (i + 2 >= command.size())
            break;
        const char unit = command[i + 2];
        const bool digitFollows = i + 3 < command.size() && std::isdigit(uchar(command[i + 3]));
        if (digitFollows)
            continue;
        if (unit == '0')
            owner->inchMode = true;
        else if (unit == '1')
            owner->inchMode = false;
    }
}

void Protocol_GCode_Thread::expectAnswers(const QByteArray &sent)
{
    m_settingWrites.clear();
    m_unlockAnswers.clear();
    m_answersSeen = 0;
    if (!owner->isGrblController())
        return;
    int answer = 0;
    QByteArray line;
    for (const char c : sent) {
        if (c != '\r' && c != '\n') {
            if (!isRealtimeByte(c))
                line += c;
            continue;
        }
        int32_t number = 0;
        QByteArray text;
        bool read = false;
        const QByteArray trimmed = line.trimmed();
        const float value = grblSettingLine(trimmed, number, text) ? text.trimmed().toFloat(&read) : 0.0f;
        if (read)
            m_settingWrites.append({answer, number, value});
        if (trimmed == "$X" || trimmed == "$H")
            m_unlockAnswers.append(answer);
        ++answer;
        line.clear();
    }
}

void Protocol_GCode_Thread::noteAnswer(bool taken)
{
    if (m_settingWrites.isEmpty() && m_unlockAnswers.isEmpty())
        return;
    const int answer = m_answersSeen++;
    // The controller took an unlock or a homing: no alarm now, whether a
    // status report says so or not.
    if (!m_unlockAnswers.isEmpty() && m_unlockAnswers.first() == answer) {
        m_unlockAnswers.removeFirst();
        if (taken)
            alarmEnded();
    }
    if (m_settingWrites.isEmpty() || m_settingWrites.first().answer != answer)
        return;
    const SettingWrite write = m_settingWrites.takeFirst();
    if (!taken)
        return;
    {
        QMutexLocker lock(&replyLock);
        firmwareSettings.insert(write.number, write.value);
    }
    if (write.number != 22)
        return;
    noteHoming(write.value != 0.0f);
    // Homing switched on: "$H" is worth asking again; switched off: a lock
    // kept for it has no Home to wait for.
    if (write.value != 0.0f)
        homingUnavailable = false;
    else
        liftLockKeptForHome();
}

void Protocol_GCode_Thread::sendCommandBuffer()
{
    busy = true;
    owner->sendRequested = false;
    owner->connectedReady = false;
    owner->lastReplyOk = false;
    statusQueryPending = false;
    const QByteArray buffer = owner->takePendingCommand();
    const int len = int(buffer.size());
    expectAnswers(buffer);
    if (len > 0 && len < kOneWriteLimit) {
        writeAll(buffer.constData(), len);
        echo(buffer);
        const char first = buffer[0];
        if (len < 3 && (first == '\x18' || first == '!' || first == '~')) {
            // Real-time bytes (soft reset, feed hold, cycle start) get no
            // reply; waiting for one would leave the machine busy for good.
            busy = false;
            owner->connectedReady = true;
            return;
        }
        if (len < 3 && buffer[0] == '?') {
            statusQueryPending = true;
            statusQueryTimer.start();
        }
    } else {
        int sent = 0;
        while (sent < len) {
            if (quitRequested || !connection || !connection->isOpen())
                break;
            const int n = std::min(kChunk, len - sent);
            connection->waitForWriteSpace(n);
            const int taken = connection->write(buffer.constData() + sent, n);
            if (taken <= 0) {
                QThread::msleep(1);
                continue;
            }
            echo(buffer.mid(sent, taken));
            sent += taken;
            progress = 1.0f - float(len - sent) / float(len);
        }
    }
    progress = 1.0f;
    state = AwaitingReply;
    logState("Waiting for response...");
}

void Protocol_GCode_Thread::runConnectStep()
{
    switch (initStep) {
    case 0:
        if (owner->isGrblController()) {
            if (debugLogFlag)
                qDebug() << "issuing buffer check";
            owner->setPendingCommand(QByteArrayLiteral("$I\n"));
            sendCommandBuffer();
        } else if (owner->usesXToolDialect()) {
            if (debugLogFlag)
                qDebug() << "issuing IP check";
            owner->setPendingCommand(QByteArrayLiteral("M2002\nM100\n"));
            sendCommandBuffer();
            m100Mode = true;
        }
        initStep = 1;
        break;
    case 1:
        if (owner->isGrblController()) {
            if (owner->allowSettingsFetch) {
                owner->fetchMachineSettings();
                pause(400);
            }
            if (debugLogFlag)
                qDebug() << "Issuing NGC query";
            owner->setPendingCommand(QByteArrayLiteral("$#\n"));
            sendCommandBuffer();
            pause(400);
        }
        initStep = 2;
        break;
    case 2:
        if (owner->readsMachineConfiguration())
            owner->parseMachineConfiguration();
        initStep = 3;
        break;
    case 3: {
        // A lock at connect is lifted for a homing that follows, or by the
        // rule of what the machine is; the settings are read by now.
        if (lockPending) {
            const bool homingFollows = owner->homeOnConnect && !owner->homeCommand().isEmpty() && !homingUnavailable;
            if (homingFollows) {
                lockPending = false;
                clearLockCauses();
                unlockController();
                break; // this step again once the unlock is answered
            }
            // "$$" first, or the unlock: this step again once it is answered.
            if (!decideLock() || unlockDue)
                break;
        }
        owner->sendConnectCommands();
        initStep = 4;
        const QByteArray home = owner->homeCommand();
        // A flavour without a home command would wait for a reply that
        // never comes.
        if (!owner->homeOnConnect || home.isEmpty() || homingUnavailable)
            break;
        busy = true;
        owner->connectedReady = false;
        owner->sendRequested = false;
        owner->lastReplyOk = false;
        post(threadText("Homing"), 0);
        homingAtConnect = true;
        writeAll(home.constData(), int(home.size()));
        echo(home);
        state = AwaitingReply;
        logState("Waiting for response...");
        break;
    }
    default:
        break;
    }
}

void Protocol_GCode_Thread::runStream()
{
    post(threadText("Starting stream"), 0);
    state = Streaming;
    // A command sequence streams line by line whatever the device says.
    const bool lineByLine = lineByLineRequested.exchange(false);
    syncMode = lineByLine ? 1u : uint32_t(owner->transferModeSetting);
    // The real-time queue is not emptied here: an override the user gave
    // right after the hand-over is for this job.
    errorSeen = false;
    alarmSeen = false;
    resetSent = false;
    replyLost = false;
    haltTold = false;
    haltReply.clear();
    refusedAfterHalt = 0;
    // A stream starts unpaused: a Pause is taken only while one runs, and
    // one given while a command waited ended with it.
    pauseRequested = false;
    pauseApplied = false;
    streamJob();
    if (abortRequested)
        stopNow();
}

void Protocol_GCode_Thread::stopNow()
{
    // Set before the request is taken, whoever asked for it.
    stopping = true;
    abortRequested = false;
    owner->sendIsStream = false;
    owner->sendRequested = false;
    owner->connectedReady = false;
    {
        QMutexLocker lock(&owner->jobLock);
        owner->jobSegments.clear();
    }
    // The command that waited is not answered now: its answer cannot come,
    // and the answer to what follows is not its.
    homingAtConnect = false;
    homeRequested = false;
    if (debugLogFlag)
        qDebug() << "User abort";
    pause(200);
    owner->setPendingCommand(owner->abortCommand());
    sendCommandBuffer();
    pause(200);
    owner->setPendingCommand(owner->toolCommand(false, false));
    sendCommandBuffer();
    state = Ready;
    // Busy again until the tool-off is answered: whoever waits for the stop
    // sees no gap between the two.
    stopping = false;
}

void Protocol_GCode_Thread::followHold(const QByteArray &pauseCommand, const QByteArray &resumeCommand,
                                       bool pauseLines)
{
    const bool wanted = pauseRequested.load();
    if (wanted == pauseApplied.load() || pauseLines || pauseCommand.isEmpty())
        return;
    const QByteArray &bytes = wanted ? pauseCommand : resumeCommand;
    if (!bytes.isEmpty()) {
        writeAll(bytes.constData(), int(bytes.size()));
        echo(bytes);
    }
    pauseApplied = wanted;
}

void Protocol_GCode_Thread::openRealtimeQueue(bool fresh)
{
    QMutexLocker lock(&realtimeMutex);
    if (fresh)
        realtimeQueue.clear();
    m_realtimeOpen = true;
}

bool Protocol_GCode_Thread::queueRealtime(char byte)
{
    QMutexLocker lock(&realtimeMutex);
    if (!m_realtimeOpen)
        return false;
    realtimeQueue += byte;
    return true;
}

void Protocol_GCode_Thread::writeRealtimeQueue()
{
    QMutexLocker lock(&realtimeMutex);
    if (realtimeQueue.isEmpty())
        return;
    writeAll(realtimeQueue.constData(), int(realtimeQueue.size()));
    realtimeQueue.clear();
}

void Protocol_GCode_Thread::closeRealtimeQueue(bool send)
{
    // Under one lock: a byte taken is a byte written.
    QMutexLocker lock(&realtimeMutex);
    if (send && !realtimeQueue.isEmpty())
        writeAll(realtimeQueue.constData(), int(realtimeQueue.size()));
    realtimeQueue.clear();
    m_realtimeOpen = false;
}

void Protocol_GCode_Thread::reportPortFailure()
{
    if (portFailureReported || connection->connectionType() != 0)
        return;
    const auto *serial = dynamic_cast<const Connection_Serial *>(connection);
    if (!serial)
        return;
    // Held by another program: said on the status line, where the user
    // looks, once while the retries go on. The name is set before the flag.
    const QString held = serial->portInUse();
    if (serial->portOpenFailed)
        post(threadText("Port failed to open - already in use?"), 0);
    if (!held.isEmpty())
        post(portInUseText(held), -1);
    if (serial->portOpenFailed || !held.isEmpty())
        portFailureReported = true;
}

QString Protocol_GCode_Thread::portInUseText(const QString &port)
{
    return threadText("The port %1 is in use by another program: waiting for it to be free.").arg(port);
}

void Protocol_GCode_Thread::dropConnection()
{
    // The head may move while nobody listens; forgotten before the link is
    // reported down, so no reader sees a stale position after it.
    owner->workOffsetKnown = false;
    appState().toolModel.state().forgetPositions(this);
    // Whatever was queued for the lost link must not run after a reconnect,
    // in a controller that may have reset.
    owner->sendRequested = false;
    owner->sendIsStream = false;
    lineByLineRequested = false;
    {
        QMutexLocker lock(&owner->jobLock);
        owner->jobSegments.clear();
    }
    closeRealtimeQueue(false);
    state = Disconnected;
    connected = false;
    busy = false;
    onlineState = false;
    linkDropped();
    homingAtConnect = false;
    homingUnavailable = false;
    homeRequested = false;
    homingSaid = -1;
    clearLockCauses();
    lockPending = false;
    lockKeptForHome = false;
    unlockDue = false;
    settingsDue = false;
    m_settingsAskedForLock = false;
    stopping = false;
    machineState = 0;
    reportedSpindleSpeed = -1.0f;
    reportedAccessories = 0;
    QThread::msleep(20);
    logState("Disconnecting...");
    bannerSeen = false;
    replySeen = false;
}

void Protocol_GCode_Thread::run()
{
    connected = false;
    bannerSeen = false;
    replySeen = false;
    portFailureReported = false;
    statusQueryPending = false;
    connection = owner->connection;
    targetBufferSize = uint32_t(std::max(owner->targetBufferSize, 0));
    clusterSize = 8;
    progress = 1.0f;
    segmentBaseSeconds = -1.0f;
    elapsedSeconds = -1.0f;
    remainingSeconds = -1.0f;
    estimatedSeconds = 0.0f;
    {
        QMutexLocker lock(&replyLock);
        probeResults.clear();
    }
    // What an earlier controller reported is not where this one stands.
    appState().toolModel.state().forgetPositions(this);

    m_wakeUp = QByteArrayLiteral("G0\n");
    if (owner->isGrblController() && owner->wakeWithNewline)
        m_wakeUp = QByteArrayLiteral("\n");
    if (owner->usesXToolDialect())
        m_wakeUp = QByteArrayLiteral("M116\n");

    post(threadText("Waiting for connection..."), 0);
    logState("starting");

    int linkLosses = connection ? connection->linkLossCount() : 0;
    while (!quitRequested) {
        echoToConsole = owner->echoCommands.load();
        const bool poll = owner->pollStatus.load() || needsStatus();
        if (!connection) {
            QThread::msleep(20);
            continue;
        }
        switch (state.load()) {
        case Disconnected:
            if (!connection->isOpen()) {
                QThread::msleep(20);
                reportPortFailure();
            } else {
                state = Connecting;
                pause(100);
                initStep = 0;
                logState("Attempting to connect");
                bannerSeen = false;
                replySeen = false;
                m100Mode = owner->usesXToolDialect();
            }
            break;
        case Connecting:
            if (busy) {
                logState("Waiting for not busy...");
                QThread::msleep(20);
                break;
            }
            logState("Connecting...");
            connected = true;
            if (replySeen) {
                state = Ready;
                portFailureReported = false;
                break;
            }
            writeAll(m_wakeUp.constData(), int(m_wakeUp.size()));
            echo(m_wakeUp);
            pause(50);
            handleGreeting();
            pause(200);
            break;
        case Ready:
            // A Stop that came as the stream ended, or while a command was
            // answered, is not lost; a job handed over meanwhile ends in its
            // own stream at once.
            if (abortRequested && !(owner->sendRequested && owner->sendIsStream)) {
                stopNow();
                break;
            }
            if (!busy && settingsDue.exchange(false)) {
                owner->fetchMachineSettings();
                break;
            }
            if (!busy && unlockDue.exchange(false)) {
                unlockController();
                break;
            }
            if (!busy && lockPending && initStep >= 4) {
                decideLock();
                break;
            }
            if (!busy && initStep < 4) {
                runConnectStep();
                break;
            }
            if (!statusPollTimer.isValid() && poll)
                statusPollTimer.start();
            if (!owner->sendRequested.load(std::memory_order_acquire)) {
                if (replySeen && poll && statusPollTimer.isValid() &&
                    statusPollTimer.elapsed() >= kPollPeriodMs) {
                    requestPosition();
                    statusPollTimer.restart();
                } else {
                    handleGreeting();
                }
            } else if (!owner->sendIsStream) {
                scanUnitsMode(owner->takePendingCommand());
                sendCommandBuffer();
            } else {
                runStream();
                if (poll)
                    statusPollTimer.restart();
            }
            break;
        case AwaitingReply:
            // A home or a command the controller takes its time over is
            // stopped at once. No hold: GRBL takes none in a homing cycle,
            // and a single move is answered as soon as it is planned.
            if (abortRequested) {
                stopNow();
                break;
            }
            handleGreeting();
            break;
        case Streaming:
            state = Ready;
            break;
        default:
            state = Disconnected;
            break;
        }
        // A link that came back between two passes was still lost: the
        // controller may have reset, so the connect steps run again.
        const int losses = connection->linkLossCount();
        const bool lost = losses != linkLosses;
        linkLosses = losses;
        if ((lost || !connection->isOpen()) && state != Disconnected)
            dropConnection();
    }
    busy = false;
    onlineState = false;
}

void Protocol_GCode_Thread::unlockController()
{
    if (debugLogFlag)
        qDebug() << "issuing unlock";
    owner->setPendingCommand(QByteArrayLiteral("$X\n"));
    sendCommandBuffer();
}

QString Protocol_GCode_Thread::resetLockText()
{
    return threadText("The controller is locked after a reset: the machine's position is unknown. Home it before "
                      "the next job, or unlock it ($X) once the head can move freely.");
}

bool Protocol_GCode_Thread::reportsSpindleOn() const
{
    return reportedSpindleSpeed.load() > 0.0f || (reportedAccessories.load() & (SpindleCw | SpindleCcw)) != 0;
}

QString Protocol_GCode_Thread::noHomingUnlockText()
{
    return threadText("The machine cannot home, so it is unlocked, but its position may be lost. Set the origin "
                      "again before the next job.");
}

std::optional<bool> Protocol_GCode_Thread::homingKnown() const
{
    if (const int said = homingSaid.load(); said >= 0)
        return said != 0;
    if (owner->homeOnConnect)
        return true;
    return std::nullopt;
}

void Protocol_GCode_Thread::noteHoming(bool homes)
{
    homingSaid = homes ? 1 : 0;
}

uint32_t Protocol_GCode_Thread::stateCode(const char *name)
{
    return uint32_t(Protocol_GCode_Thread_Grbl::stateNames().value(name));
}

void Protocol_GCode_Thread::alarmEnded()
{
    uint32_t alarm = stateCode("Alarm");
    machineState.compare_exchange_strong(alarm, stateCode("Idle"));
    lockKeptForHome = false;
    lockPending = false;
    clearLockCauses();
}

void Protocol_GCode_Thread::liftLockKeptForHome()
{
    if (!lockKeptForHome.exchange(false))
        return;
    if (debugLogFlag)
        qDebug() << "lock kept for a Home the machine cannot do: lifted";
    post(noHomingUnlockText(), -1);
    unlockDue = true;
}

Protocol_GCode_Thread_Grbl::Protocol_GCode_Thread_Grbl(Protocol_GCode_Base *o)
    : Protocol_GCode_Thread(o)
{
}

const QMap<QByteArray, int> &Protocol_GCode_Thread_Grbl::stateNames()
{
    static const QMap<QByteArray, int> names{{"Idle", 1}, {"Run", 2},   {"Hold", 3},
                                             {"Jog", 4},  {"Home", 5},  {"Alarm", 6},
                                             {"Check", 7}, {"Sleep", 8}};
    return names;
}

Protocol_GCode_Thread_XTool::Protocol_GCode_Thread_XTool(Protocol_GCode_Base *o)
    : Protocol_GCode_Thread(o)
{
    m100Mode = true;
}
