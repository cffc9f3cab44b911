// Streaming a queued job to the controller: the buffered streamer that
// counts the characters in the controller's receive buffer, the line-by-line
// streamer that waits for each reply, their pause and resume, times,
// statistics and end messages.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "app/core/debuglog.h"
#include "platform/keepawake.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>
#include <utility>

namespace {

constexpr qsizetype kSendBufferReserve = 64;
constexpr int kMissWindowMs = 50;

QString threadText(const char *text)
{
    return QCoreApplication::translate("gcode_thread", text);
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The next line from pos (after any whitespace), without its end; pos moves
// to the line end.
QByteArray nextLine(const QByteArray &segment, qsizetype &pos)
{
    const qsizetype size = segment.size();
    while (pos < size && std::isspace(uchar(segment[pos])))
        ++pos;
    qsizetype end = pos;
    while (end < size && !isLineEnd(segment[end]))
        ++end;
    const QByteArray line = segment.mid(pos, end - pos);
    pos = end;
    return line;
}

QByteArray trimmedEnd(const QByteArray &line)
{
    qsizetype n = line.size();
    while (n > 0 && (std::isspace(uchar(line[n - 1])) || line[n - 1] == '\0'))
        --n;
    return line.left(n);
}

bool isNumberChar(char c)
{
    return std::isdigit(uchar(c)) || c == '.' || c == '-' || c == '+';
}

// Calls f(letter, from, to) for each word of a line up to its comment (';'
// to the end, or parentheses): a letter (upper case) and its number, which
// may be empty (a flag such as Marlin's inline "I"). Runs on every streamed
// power line, so it allocates nothing.
template <typename F>
void forEachWord(const QByteArray &line, F f)
{
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n;) {
        const char c = line[i];
        if (c == ';')
            return;
        if (c == '(') {
            const qsizetype close = line.indexOf(')', i);
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (!std::isalpha(uchar(c))) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isNumberChar(line[j]))
            ++j;
        f(char(std::toupper(uchar(c))), i, j);
        i = j;
    }
}

// The value of the line's last power word: S (the spindle or laser value of
// Marlin, SnapMaker and most dialects) or Q (LinuxCNC's analog output).
std::optional<double> powerWordValue(const QByteArray &line)
{
    std::optional<double> value;
    forEachWord(line, [&](char letter, qsizetype from, qsizetype to) {
        if ((letter != 'S' && letter != 'Q') || to - from < 2)
            return;
        // from_chars reads no sign '+' and knows no locale.
        const char *first = line.constData() + from + 1;
        const char *last = line.constData() + to;
        if (*first == '+')
            ++first;
        double v = 0.0;
        const auto [end, error] = std::from_chars(first, last, v);
        if (error == std::errc() && end == last)
            value = v;
    });
    return value;
}

bool isMotionLetter(char letter)
{
    return std::strchr("XYZABCUVWF", letter) != nullptr;
}

// The line without its axis and feed words: sent again it sets the power
// it carried without moving the head a second time. A line that moves
// nothing is kept as it was sent.
QByteArray withoutMotion(const QByteArray &line)
{
    bool moves = false;
    forEachWord(line, [&](char letter, qsizetype, qsizetype) { moves = moves || isMotionLetter(letter); });
    if (!moves)
        return line;
    QByteArray out;
    forEachWord(line, [&](char letter, qsizetype from, qsizetype to) {
        if (isMotionLetter(letter))
            return;
        if (!out.isEmpty())
            out += ' ';
        out += line.mid(from, to - from);
    });
    return out;
}

} // namespace

QString Protocol_GCode_Thread::streamEndedText(bool linkLost, float seconds, int linesSent, int linesTotal)
{
    const int s = std::max(0, int(seconds));
    const int m = s / 60;
    const QChar zero(QLatin1Char('0'));
    const QString clock = m < 60 ? QStringLiteral("%1:%2").arg(m).arg(s % 60, 2, 10, zero)
                                 : QStringLiteral("%1:%2:%3")
                                       .arg(m / 60)
                                       .arg(m % 60, 2, 10, zero)
                                       .arg(s % 60, 2, 10, zero);
    const QString text = linkLost ? threadText("Connection lost after %1, %2 of %3 lines sent")
                                  : threadText("Job halted after %1, %2 of %3 lines sent");
    return text.arg(clock).arg(linesSent).arg(linesTotal);
}

int Protocol_GCode_Thread::jobLineCount(const QByteArray &segment)
{
    int lines = 0;
    for (qsizetype pos = 0; pos < segment.size();) {
        const QByteArray line = nextLine(segment, pos);
        if (!line.isEmpty() && !line.startsWith(';'))
            ++lines;
    }
    return lines;
}

QString Protocol_GCode_Thread::streamCompletedText(float seconds, bool lineByLine)
{
    if (lineByLine) {
        const int s = std::max(0, int(seconds));
        return QString::asprintf(qPrintable(threadText("Stream completed in %d:%02d")), s / 60, s % 60);
    }
    const int s = std::max(0, int(seconds));
    const int m = s / 60;
    const int h = m / 60;
    const QChar zero(QLatin1Char('0'));
    if (h == 0)
        return threadText("Stream completed in %1:%2").arg(m).arg(s % 60, 2, 10, zero);
    return threadText("Stream completed in %1:%2:%3")
        .arg(h)
        .arg(m % 60, 2, 10, zero)
        .arg(s % 60, 2, 10, zero);
}

namespace {

double perSecond(double amount, double seconds)
{
    return seconds > 0.0 ? amount / seconds : 0.0;
}

} // namespace

bool Protocol_GCode_Thread::streamMustEnd() const
{
    return quitRequested || errorSeen || abortRequested;
}

bool Protocol_GCode_Thread::linkGone() const
{
    return !connection || !connection->isOpen() || connection->linkLossCount() != m_streamLinkLosses;
}

bool Protocol_GCode_Thread::isCountedLine(const QByteArray &line) const
{
    const uchar first = uchar(line.at(0));
    if (first < 32 || first > 127)
        return false;
    // GRBL answers every line, '$' commands included: an uncounted one
    // would free another line's bytes and let the buffer overflow.
    if (first == '$' && !isGrblDialect())
        return false;
    return !(isSmoothieDialect() && line.startsWith("fire "));
}

int Protocol_GCode_Thread::airWordIn(const QByteArray &line, const StreamCounters &c)
{
    int air = -1;
    forEachWord(line, [&](char letter, qsizetype from, qsizetype to) {
        if (letter != 'M' || to - from < 2)
            return;
        double code = 0.0;
        const auto [end, error] = std::from_chars(line.constData() + from + 1, line.constData() + to, code);
        if (error != std::errc() || end != line.constData() + to)
            return;
        if (c.airOnCodes.contains(code))
            air = 1;
        else if (c.airOffCodes.contains(code))
            air = 0;
    });
    if (air >= 0)
        return air;
    // An air command without an M code is known by its text alone.
    const QByteArray t = line.trimmed();
    if (!c.airOn.isEmpty() && t == c.airOn)
        return 1;
    if (!c.airOff.isEmpty() && t == c.airOff)
        return 0;
    return -1;
}

void Protocol_GCode_Thread::trackLaser(const QByteArray &line, StreamCounters &c) const
{
    const int air = airWordIn(line, c);
    const bool airLine = air >= 0;
    if (airLine)
        c.airSwitchedOn = air == 1;
    if (!c.toolOff.isEmpty() && line.contains(c.toolOff)) {
        c.laserOn = false;
        c.restoreLine.clear();
        return;
    }
    if (!c.powerWords) {
        if (!c.toolOn.isEmpty() && line.contains(c.toolOn)) {
            c.laserOn = true;
            c.restoreLine = withoutMotion(line);
        }
        return;
    }
    if (airLine)
        return; // SnapMaker's air is "M106 P0 S255"
    const std::optional<double> value = powerWordValue(line);
    if (!value)
        return;
    c.laserOn = *value > 0.0;
    if (c.laserOn)
        c.restoreLine = withoutMotion(line);
    else
        c.restoreLine.clear();
}

void Protocol_GCode_Thread::writeCounted(const QByteArray &text, StreamCounters &c, bool lineByLine,
                                         int lineNumber)
{
    // One entry per line: the controller answers each line of a block.
    for (const QByteArray &piece : text.split('\n')) {
        if (piece.trimmed().isEmpty())
            continue;
        const QByteArray line = piece + '\n';
        if (!writeAll(line.constData(), int(line.size())))
            return;
        echo(line);
        ++c.linesSent;
        if (lineByLine) {
            waitForLineReply(lineNumber, c);
        } else if (isCountedLine(piece)) {
            c.pending.push_back(int(line.size()));
            c.bytesInFlight += int(line.size());
        }
    }
}

bool Protocol_GCode_Thread::writeToolOff(StreamCounters &c, bool lineByLine, int lineNumber)
{
    c.restoreOnResume = false;
    if (c.toolOffCommand.isEmpty() || !c.laserOn)
        return true;
    // Room for the tool-off and the line that restores the power after it;
    // an empty buffer always has it.
    const int need = int(c.toolOffCommand.size()) + (c.restoreLine.isEmpty() ? 0 : int(c.restoreLine.size()) + 1);
    if (!lineByLine && c.bytesInFlight > 0 && c.bytesInFlight + need >= c.targetBufferSize)
        return false;
    writeCounted(c.toolOffCommand, c, lineByLine, lineNumber);
    c.laserOn = false;
    c.restoreOnResume = !c.restoreLine.isEmpty();
    return true;
}

bool Protocol_GCode_Thread::writePauseStep(StreamCounters &c, bool pausing, bool lineByLine, int lineNumber)
{
    // The feed hold and cycle start are real-time bytes the controller takes
    // with a full receive buffer: they go out at once. The tool-off and the
    // restoring line of a flavour without them are lines, and wait for room.
    const QByteArray &realtime = pausing ? c.pauseCommand : c.resumeCommand;
    bool written = true;
    if (!realtime.isEmpty() && c.pauseLines) {
        // A line the controller answers: it waits for room like a job line.
        const int need = int(realtime.size()) + 1;
        written = lineByLine || c.bytesInFlight == 0 || c.bytesInFlight + need < c.targetBufferSize;
        if (written)
            writeCounted(realtime, c, lineByLine, lineNumber);
    } else if (!realtime.isEmpty()) {
        // A wait of the stream may have sent it already.
        if (pauseApplied != pausing) {
            writeAll(realtime.constData(), int(realtime.size()));
            echo(realtime);
        }
    } else {
        written = pausing ? writeToolOff(c, lineByLine, lineNumber) : writeRestore(c, lineByLine, lineNumber);
    }
    if (written)
        pauseApplied = pausing;
    return written;
}

bool Protocol_GCode_Thread::writeRestore(StreamCounters &c, bool lineByLine, int lineNumber)
{
    if (!c.restoreOnResume)
        return true;
    const int need = int(c.restoreLine.size()) + 1;
    if (!lineByLine && c.bytesInFlight > 0 && c.bytesInFlight + need >= c.targetBufferSize)
        return false;
    writeCounted(c.restoreLine, c, lineByLine, lineNumber);
    c.laserOn = true;
    c.restoreOnResume = false;
    return true;
}

float Protocol_GCode_Thread::remainingAfter(float estimated, float elapsed)
{
    // Below 0 an overrun of one second would read as -1, the status line's
    // "no estimate".
    return std::max(0.0f, estimated - elapsed);
}

void Protocol_GCode_Thread::beginStream(StreamCounters &c)
{
    busy = true;
    owner->connectedReady = false;
    owner->sendRequested = false;
    owner->lastReplyOk = false;
    estimatedSeconds = std::max(0.0f, owner->jobTimeEstimate.load());
    progress = 0.0f;
    expectAnswers(QByteArray());
    c = StreamCounters();
    c.pauseCommand = owner->pauseCommand();
    c.resumeCommand = owner->resumeCommand();
    c.pauseLines = owner->pausesWithLines();
    c.toolOffCommand = owner->toolCommand(false, true);
    c.toolOnCommand = owner->toolCommand(true, true);
    c.toolOff = c.toolOffCommand.trimmed();
    c.toolOn = c.toolOnCommand.trimmed();
    c.powerWords = c.toolOn.isEmpty();
    c.airOn = owner->airCommand(true).trimmed();
    c.airOff = owner->airCommand(false).trimmed();
    c.airOnCodes = owner->airCodes(true);
    c.airOffCodes = owner->airCodes(false);
    c.targetBufferSize = int(targetBufferSize.load());
    pauseApplied = false;
    openRealtimeQueue(false);
}

void Protocol_GCode_Thread::publishOutcome(bool lineByLine, const StreamCounters &c)
{
    owner->lastReplyOk = lineByLine ? !errorSeen && !abortRequested : c.okCount == c.linesSent;
}

void Protocol_GCode_Thread::endStream()
{
    // Before the owner is idle again, so a new job's hand-over cannot
    // interleave with it.
    closeRealtimeQueue(true);
    holdSystemAwake(true);
    pauseRequested = false;
    pauseApplied = false;
    progress = 1.0f;
    elapsedSeconds = -1.0f;
    remainingSeconds = -1.0f;
    estimatedSeconds = 0.0f;
    // Not busy before idle, as for an answer.
    busy = false;
    owner->connectedReady = true;
}

void Protocol_GCode_Thread::logStatistics(qsizetype bytes, int lines, double seconds, bool withBytes) const
{
    if (!debugLogFlag)
        return;
    if (withBytes)
        qDebug().nospace() << bytes << " bytes in " << seconds << " seconds, " << perSecond(double(bytes), seconds)
                           << " avg bytes per second";
    qDebug().nospace() << lines << " lines @ " << perSecond(lines, seconds) << " avg lines per second";
}

void Protocol_GCode_Thread::streamJob()
{
    segmentBaseSeconds = 0.0f;
    owner->jobBytesTotal = 0;
    owner->jobBytesDone = 0;
    QList<QByteArray> segments;
    {
        QMutexLocker lock(&owner->jobLock);
        if (owner->jobSegments.isEmpty()) {
            const QByteArray command = owner->takePendingCommand();
            if (!command.isEmpty())
                owner->jobSegments.append(command);
        }
        segments = owner->jobSegments;
    }
    if (debugLogFlag)
        qDebug() << "SS: Command Count: " << segments.size();
    if (segments.isEmpty()) {
        owner->sendRequested = false;
        return;
    }
    qint64 total = 0;
    for (const QByteArray &s : segments)
        total += s.size();
    owner->jobBytesTotal = int32_t(std::min<qint64>(total, INT32_MAX));
    m_streamLinkLosses = connection ? connection->linkLossCount() : 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QByteArray &segment = segments[i];
        if (debugLogFlag)
            qDebug() << "SS: Sending command #" << i;
        owner->setPendingCommand(segment);
        scanUnitsMode(segment);
        if (syncMode != 0) {
            if (debugLogFlag)
                qDebug() << "Got stream - sending synchronous";
            streamLineByLine(segment);
        } else {
            if (debugLogFlag)
                qDebug() << "Got stream - sending asynchronous";
            streamBuffered(segment);
        }
        owner->jobBytesDone += int32_t(segment.size());
        // The rest of a job that ended early must not follow it.
        if (streamMustEnd() || linkGone())
            break;
    }
    QMutexLocker lock(&owner->jobLock);
    owner->jobSegments.clear();
}

void Protocol_GCode_Thread::updateProgress(qsizetype pos)
{
    const int32_t total = owner->jobBytesTotal;
    if (total > 0)
        progress = float(double(owner->jobBytesDone + pos) / double(total));
}

bool Protocol_GCode_Thread::writeStreamLine(const QByteArray &line, QByteArray &sendBuffer)
{
    sendBuffer.clear();
    sendBuffer += line;
    sendBuffer += '\n';
    const bool ok = writeAll(sendBuffer.constData(), int(sendBuffer.size()));
    echo(sendBuffer);
    return ok;
}

void Protocol_GCode_Thread::streamBuffered(const QByteArray &segment)
{
    connection = owner->connection;
    StreamCounters c;
    beginStream(c);
    if (connection)
        connection->flush();
    holdSystemAwake(false);
    QElapsedTimer timer;
    timer.start();
    elapsedSeconds = 0.0f;
    float carried = 0.0f;
    const float base = segmentBaseSeconds;
    QByteArray sendBuffer;
    sendBuffer.reserve(kSendBufferReserve);
    QByteArray replyLine;
    const auto readReplies = [&] {
        drainReplies(replyLine, c.pending, c.bytesInFlight, c.replyCount, c.okCount);
    };
    const qsizetype size = segment.size();
    qsizetype pos = 0;
    int jobLines = 0; // the segment's own lines written, without pause steps
    bool paused = false;
    bool halted = false;

    for (;;) {
        if (streamMustEnd()) {
            halted = true;
            break;
        }
        if (pos >= size && c.bytesInFlight < 1)
            break;
        if (linkGone())
            break;
        if (!paused && !pauseRequested) {
            elapsedSeconds = float(timer.elapsed()) / 1000.0f + carried + base;
            if (estimatedSeconds != 0.0f)
                remainingSeconds = remainingAfter(estimatedSeconds, elapsedSeconds);
        }
        echoToConsole = owner->echoCommands.load();
        writeRealtimeQueue();

        bool took = false;
        // No job line until the resume is on the wire: the power it
        // restores must come before the cut that needs it.
        if (!pauseRequested && !paused && c.bytesInFlight < c.targetBufferSize && pos < size) {
            qsizetype end = pos;
            const QByteArray line = nextLine(segment, end);
            const int n = int(line.size()) + 1;
            if (n >= 2 && line.startsWith(';')) {
                // Comments are not written, so no room is needed for them.
                if (n > 8 && line.startsWith("; Layer "))
                    post(QString::fromUtf8(line.mid(2)), -1);
                pos = end;
                took = true;
            } else if (n >= 2) {
                // A line too long for the buffer goes out alone, once
                // nothing is in flight; waiting for more room would stall.
                const bool fits = c.bytesInFlight + n < c.targetBufferSize ||
                                  (n >= c.targetBufferSize && c.bytesInFlight == 0);
                if (fits) {
                    if (!writeStreamLine(line, sendBuffer))
                        continue; // the connection went; the next pass ends
                    trackLaser(line, c);
                    if (isCountedLine(line)) {
                        c.pending.push_back(n);
                        c.bytesInFlight += n;
                    }
                    ++c.linesSent;
                    ++jobLines;
                    if (debugLogFlag)
                        qDebug() << "S:" << n << "TB:" << c.bytesInFlight << "LC:" << c.linesSent
                                 << "OK:" << c.okCount << "RC:" << c.replyCount;
                    pos = end;
                    updateProgress(pos);
                    took = true;
                }
            } else {
                pos = end; // only whitespace was left
            }
        }
        if (!took)
            QThread::msleep(1);

        if (pauseRequested && !paused && writePauseStep(c, true, false, 0)) {
            paused = true;
            carried += float(timer.elapsed()) / 1000.0f;
        }
        if (paused && !pauseRequested && writePauseStep(c, false, false, 0)) {
            paused = false;
            timer.restart();
        }

        readReplies();
        if (c.replyCount > c.linesSent) {
            errorSeen = true;
            halted = true;
            break;
        }
    }

    const double seconds = double(timer.elapsed()) / 1000.0;
    logStatistics(size, c.linesSent, seconds, !halted && !abortRequested);

    while ((onlineState || c.bytesInFlight >= 1) && !linkGone() && !streamMustEnd()) {
        followHold(c);
        writeRealtimeQueue();
        readReplies();
        QThread::msleep(1);
    }
    // The lines already in the controller's buffer are still answered after
    // a halting reply; taken here, their "ok"s cannot later pass for the
    // outcome of the job. A controller that stays silent ends the wait; a
    // Stop ends it at once (its reset takes those lines with it), a Pause
    // holds them, and the silence of a held machine is no end.
    if (haltedByController()) {
        QElapsedTimer quiet;
        quiet.start();
        while (!c.pending.isEmpty() && !linkGone() && !abortRequested && !quitRequested) {
            followHold(c);
            if (pauseApplied)
                quiet.restart();
            else if (quiet.elapsed() >= haltDrainQuietMs)
                break;
            const qsizetype owed = c.pending.size();
            writeRealtimeQueue();
            readReplies();
            if (c.pending.size() != owed)
                quiet.restart();
            QThread::msleep(1);
        }
    }

    elapsedSeconds = (paused ? 0.0f : float(timer.elapsed()) / 1000.0f) + carried;
    segmentBaseSeconds = segmentBaseSeconds + elapsedSeconds;
    // A command block the locked controller refused whole ran nothing: it
    // leaves nothing to switch off, and is said as refused.
    const bool refused = refusedWhileLocked(c);
    // Still busy: nothing else reaches the controller before the tool-off.
    const QString switchedOff = haltedByController() && !refused ? switchOffAfterHalt(c, c.pending) : QString();
    // The outcome is in place before the job is announced as ended.
    publishOutcome(false, c);
    if (owner->msgCallback && refused) {
        post(refusedWhileLockedText(QString::fromUtf8(haltReply)), -1);
    } else if (owner->msgCallback) {
        // A refused job is halted even when its last line was already sent.
        if ((pos < size || errorSeen) && !quitRequested)
            post(errorSeen || abortRequested ? threadText("Job halted") : threadText("Connection lost"), 2);
        if (refusedAfterHalt > 0)
            post(threadText("Further lines refused: %1").arg(refusedAfterHalt), 1);
        postStreamEnd(pos >= size && c.bytesInFlight < 1, false, jobLines, segment);
        if (!switchedOff.isEmpty())
            post(switchedOff, -1);
    }
    endStream();
}

void Protocol_GCode_Thread::postStreamEnd(bool allSent, bool lineByLine, int jobLines, const QByteArray &segment)
{
    // Completed only when every line went out and was taken, on a link that
    // still stands: a stop, a halt or a loss is never reported as success.
    const bool completed = allSent && !errorSeen && !abortRequested && !quitRequested && !linkGone();
    const int level = lineByLine ? 0 : -1;
    if (completed)
        post(streamCompletedText(elapsedSeconds, lineByLine), level);
    else
        post(streamEndedText(!errorSeen && !abortRequested && !quitRequested, elapsedSeconds, jobLines,
                             jobLineCount(segment)),
             level);
}

void Protocol_GCode_Thread::streamLineByLine(const QByteArray &segment)
{
    StreamCounters c;
    beginStream(c);
    QByteArray stale;
    while (!linkGone() && !streamMustEnd() && connection->readLine(stale)) {
    }
    holdSystemAwake(false);
    QElapsedTimer timer;
    timer.start();
    elapsedSeconds = 0.0f;
    float carried = 0.0f;
    const float base = segmentBaseSeconds;
    int lineNumber = 0;
    int jobLines = 0; // written, without pause steps
    qsizetype pos = 0;
    const qsizetype size = segment.size();
    bool paused = false;
    QByteArray sendBuffer;
    sendBuffer.reserve(kSendBufferReserve);

    while (!streamMustEnd() && pos < size && !linkGone()) {
        writeRealtimeQueue();
        if (!paused && !pauseRequested) {
            echoToConsole = owner->echoCommands.load();
            elapsedSeconds = float(timer.elapsed()) / 1000.0f + carried + base;
            if (estimatedSeconds != 0.0f)
                remainingSeconds = remainingAfter(estimatedSeconds, elapsedSeconds);
            const QByteArray line = nextLine(segment, pos);
            if (line.isEmpty())
                continue; // only whitespace was left
            ++lineNumber;
            if (line.startsWith(';'))
                continue;
            // A macro's settings writes are answered one by one here.
            expectAnswers(line + '\n');
            if (!writeStreamLine(line, sendBuffer))
                break;
            trackLaser(line, c);
            ++c.linesSent;
            ++jobLines;
            updateProgress(pos);
            if (waitForLineReply(lineNumber, c))
                ++c.okCount;
        } else if (pauseRequested && !paused) {
            writePauseStep(c, true, true, lineNumber);
            paused = true;
            carried += float(timer.elapsed()) / 1000.0f;
        } else if (paused && !pauseRequested) {
            writePauseStep(c, false, true, lineNumber);
            paused = false;
            timer.restart();
        } else {
            QThread::msleep(1);
        }
    }

    elapsedSeconds = (paused ? 0.0f : float(timer.elapsed()) / 1000.0f) + carried;
    segmentBaseSeconds = segmentBaseSeconds + elapsedSeconds;
    logStatistics(size, lineNumber, double(elapsedSeconds), !errorSeen && !abortRequested);
    const bool refused = refusedWhileLocked(c);
    const QString switchedOff = haltedByController() && !refused
                                    ? switchOffAfterHalt(c, replyLost ? QList<int>{0} : QList<int>{})
                                    : QString();
    publishOutcome(true, c);
    if (owner->msgCallback && refused) {
        post(refusedWhileLockedText(QString::fromUtf8(haltReply)), -1);
    } else if (owner->msgCallback) {
        postStreamEnd(pos >= size, true, jobLines, segment);
        if (!switchedOff.isEmpty())
            post(switchedOff, -1);
    }
    endStream();
}

bool Protocol_GCode_Thread::waitForLineReply(int lineNumber, const StreamCounters &c)
{
    int misses = 0;
    QByteArray line;
    for (;;) {
        if (linkGone() || streamMustEnd())
            return false;
        // A miss is a 50 ms window without a complete line; the window is
        // watched every millisecond so a reply is taken as soon as it is in.
        bool got = false;
        QElapsedTimer window;
        window.start();
        while (!(got = connection->readLine(line)) && window.elapsed() < kMissWindowMs) {
            if (linkGone() || streamMustEnd())
                return false;
            // A long move is where an override and a hold matter most.
            followHold(c);
            writeRealtimeQueue();
            QThread::msleep(1);
        }
        if (!got) {
            if (++misses > kLineReplyMisses) {
                if (debugLogFlag)
                    qDebug() << "Failed to read pingpong result from connection";
                errorSeen = true;
                replyLost = true;
            }
            continue;
        }
        const QByteArray t = trimmedEnd(line);
        if (t.isEmpty()) {
            if (errorSeen)
                return false;
            continue;
        }
        classifyReply(t, false, true);
        if (t.startsWith("ok"))
            return true;
        if (t.startsWith("error") || t.startsWith("ALARM:")) {
            errorSeen = true;
            if (haltReply.isEmpty())
                haltReply = t;
        }
        if (errorSeen) {
            post(QString::asprintf(qPrintable(threadText("On or near line %d:")), lineNumber), 1);
            return false;
        }
    }
}

// ---- the end of a stream the controller halted ----

namespace {

constexpr int kSwitchOffStatusMs = 500;

QList<QByteArray> commandLines(const QByteArray &text)
{
    QList<QByteArray> out;
    for (const QByteArray &piece : text.split('\n'))
        if (!piece.trimmed().isEmpty())
            out.append(piece.trimmed());
    return out;
}

} // namespace

bool Protocol_GCode_Thread::haltedByController() const
{
    return errorSeen && !abortRequested && !quitRequested && !linkGone();
}

QString Protocol_GCode_Thread::switchOffText(SwitchOff outcome, const QString &reply, const QString &airRefused)
{
    QString text;
    switch (outcome) {
    case SwitchOff::Off:
        text = threadText("Job halted by the controller: the laser was switched off.");
        break;
    case SwitchOff::Reset:
        text = threadText("Job halted by the controller: it was reset, which switched the laser off.");
        break;
    case SwitchOff::Refused:
        text = threadText("Job halted by the controller, which refused to switch the laser off (%1): the laser "
                          "may still be on.")
                   .arg(reply);
        break;
    case SwitchOff::NoAnswer:
        text = threadText("Job halted by the controller, which did not answer the laser's switch-off: the laser "
                          "may still be on.");
        break;
    case SwitchOff::NoCommand:
        text = threadText("Job halted by the controller: this machine has no command to switch the laser off, so "
                          "the laser may still be on.");
        break;
    }
    if (!airRefused.isEmpty())
        text += QLatin1Char(' ') + threadText("The air was not switched off (%1).").arg(airRefused);
    return text;
}

QString Protocol_GCode_Thread::switchOffAfterHalt(const StreamCounters &c, QList<int> owed)
{
    const bool grbl = owner->isGrblController();
    // The alarm stopped the motion, so the reset keeps the position, and
    // the lock after it is decided as any reset at rest.
    const auto reset = [this] {
        const char byte = '\x18';
        writeAll(&byte, 1);
        resetSent = true;
        if (debugLogFlag)
            qDebug() << "reset after the halt";
        return switchOffText(SwitchOff::Reset, {}, {});
    };
    if (grbl && alarmSeen)
        return resetSent ? switchOffText(SwitchOff::Reset, {}, {}) : reset();

    QList<QByteArray> lines = commandLines(owner->toolCommand(false, false));
    const qsizetype toolLines = lines.size();
    if (c.airSwitchedOn)
        lines += commandLines(owner->airCommand(false));

    // The answers come in order: first those the lines still in the
    // controller owe, then one per line written here. Those lines wait for
    // room in the receive buffer as job lines do.
    int jobAnswersLeft = int(owed.size());
    int inFlight = 0;
    for (const int n : std::as_const(owed))
        inFlight += n;
    QList<QByteArray> answers;
    qsizetype written = 0;
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer status;
    status.start();
    QByteArray line;
    while (answers.size() < lines.size() && !linkGone() && !quitRequested && !abortRequested &&
           quiet.elapsed() < switchOffQuietMs) {
        // Held by the user, GRBL answers nothing until the Resume: not the
        // silence of a controller that stands.
        followHold(c);
        if (pauseApplied)
            quiet.restart();
        while (written < lines.size()) {
            const QByteArray out = lines[written] + '\n';
            const int n = int(out.size());
            if (inFlight > 0 && inFlight + n >= c.targetBufferSize)
                break;
            if (!writeAll(out.constData(), n))
                break;
            echo(out);
            owed.append(n);
            inFlight += n;
            ++written;
        }
        // GRBL reports while the planner still runs, which tells a working
        // controller from one that stands; its '?' gets no "ok".
        if (grbl && status.elapsed() >= kSwitchOffStatusMs) {
            writeAll("?", 1);
            status.restart();
        }
        QByteArray t;
        if (!nextReplyLine(line, t))
            continue;
        const QByteArray bare = bareReply(t);
        const bool refusal = isRefusal(bare);
        // Told in the outcome, not line by line.
        quietRefusal = refusal;
        classifyReply(t, false, !refusal);
        quietRefusal = false;
        // An answer, or a report of motion, is progress; a controller that
        // reports standing still with the tool-off unanswered is not.
        if (bare.startsWith('<') && machineState == stateCode("Run"))
            quiet.restart();
        if (!refusal && !bare.startsWith("ok"))
            continue;
        quiet.restart();
        if (!owed.isEmpty())
            inFlight -= owed.takeFirst();
        if (jobAnswersLeft > 0) {
            --jobAnswersLeft;
            if (refusal)
                ++refusedAfterHalt;
            continue;
        }
        answers.append(bare);
    }

    // A Stop's reset follows, which switches everything off: no word of a
    // tool-off left unanswered.
    if (abortRequested || quitRequested)
        return {};
    if (grbl && !linkGone())
        takeReportNow(c);

    const auto refusalIn = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < std::min(to, answers.size()); ++i)
            if (isRefusal(answers[i]))
                return QString::fromUtf8(answers[i]);
        return QString();
    };
    const QString airRefused = refusalIn(toolLines, lines.size());
    if (toolLines == 0)
        return switchOffText(SwitchOff::NoCommand, {}, airRefused);
    if (answers.size() < toolLines)
        return switchOffText(SwitchOff::NoAnswer, {}, airRefused);
    const QString refused = refusalIn(0, toolLines);
    if (refused.isEmpty())
        return switchOffText(SwitchOff::Off, {}, airRefused);
    // Locked in alarm (error:9), GRBL takes no line, and stands still.
    if (grbl && refused == QLatin1String("error:9"))
        return reset();
    return switchOffText(SwitchOff::Refused, refused, airRefused);
}

bool Protocol_GCode_Thread::nextReplyLine(QByteArray &line, QByteArray &reply)
{
    writeRealtimeQueue();
    if (!connection->readLine(line)) {
        QThread::msleep(1);
        return false;
    }
    reply = trimmedEnd(line);
    return !reply.isEmpty();
}

void Protocol_GCode_Thread::takeReportNow(const StreamCounters &c)
{
    writeAll("?", 1);
    QElapsedTimer wait;
    wait.start();
    QByteArray line;
    while (wait.elapsed() < kReportWaitMs && !linkGone() && !quitRequested && !abortRequested) {
        followHold(c);
        QByteArray t;
        if (!nextReplyLine(line, t))
            continue;
        const bool report = bareReply(t).startsWith('<');
        classifyReply(t, false, !report);
        if (report)
            return;
    }
}

bool Protocol_GCode_Thread::refusedWhileLocked(const StreamCounters &c) const
{
    // The first answer was the lock's refusal and no line was taken after
    // it; a job is left to its own end (its tool-off, the reset).
    return haltedByController() && !owner->jobActive && owner->isGrblController() && !alarmSeen &&
           haltReply == "error:9" && c.okCount == 0 && c.pending.isEmpty() && !replyLost;
}

QString Protocol_GCode_Thread::refusedWhileLockedText(const QString &reply)
{
    return threadText("Refused by the controller, which is locked in its alarm (%1): none of it ran.").arg(reply);
}
