#pragma once

// The worker that owns all traffic with one G-code controller: it wakes the
// controller, runs the connect steps, homes, polls while idle, sends the
// commands and jobs the GUI thread hands over, and publishes its state.

#include "app/core/toolmodel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <optional>

class Connection;
class Protocol_GCode_Base;

// A GRBL setting line, reported or written: "$N=V" with its number and the
// value's text (a report's " (note)" left out). False for "$N0=..."
// start-up blocks, "$J=" jogs and other unnumbered lines.
bool grblSettingLine(const QByteArray &line, int32_t &number, QByteArray &value);

// One segment's flow control: the lengths of the counted lines sent and not
// yet acknowledged, the line and reply counts, and the pause commands.
struct StreamCounters
{
    QList<int> pending;
    int bytesInFlight = 0;
    int linesSent = 0;
    int okCount = 0;
    int replyCount = 0;
    int targetBufferSize = 0;
    // The tool may be on: the last line that switched it, or set its power,
    // may have turned it on. Unknown counts as on: a tool-off too many is
    // harmless, a beam left burning over a standing head is not.
    bool laserOn = true;
    // What brings back the power in force: the last such line as sent
    // (without its motion); empty while the tool is off or nothing set it.
    QByteArray restoreLine;
    // The pause switched the tool off, so the resume restores it.
    bool restoreOnResume = false;
    // The pause and resume commands are answered lines (the owner's
    // pausesWithLines), counted like job lines.
    bool pauseLines = false;
    // Flavours without a tool-on text carry their power as a power word
    // (M106 S..., M67 E0 Q...): those words tell whether the tool is on.
    bool powerWords = false;
    QByteArray pauseCommand, resumeCommand, toolOffCommand, toolOnCommand;
    QByteArray toolOff, toolOn; // the tool commands as a line holds them
    // Air lines carry no tool power: the flavour's air commands as a line
    // holds them, and their M codes ("M7", "M8"...), however a file spells
    // them ("M08", "m8 (air)").
    QByteArray airOn, airOff;
    QList<double> airOnCodes, airOffCodes;
    // The last air line sent switched the air on.
    bool airSwitchedOn = false;
};

class Protocol_GCode_Thread : public QThread
{
    Q_OBJECT
public:
    // 0 disconnected, 1 connecting, 4 ready, 5 awaiting reply, 6 streaming.
    enum State : uint32_t { Disconnected = 0, Connecting = 1, Ready = 4, AwaitingReply = 5, Streaming = 6 };

    explicit Protocol_GCode_Thread(Protocol_GCode_Base *owner);
    ~Protocol_GCode_Thread() override;

    void run() override;
    virtual void parseStatusReport(const QByteArray &line) { Q_UNUSED(line) }
    virtual void parseProbeReply(const QByteArray &line) { Q_UNUSED(line) }
    virtual void parseToolOffsetReply(const QByteArray &line) { Q_UNUSED(line) }
    virtual bool isProbeReply(const QByteArray &) const { return false; }
    virtual bool isToolOffsetReply(const QByteArray &) const { return false; }
    // The explanation of an "error:N" or "ALARM:N" line, on GRBL dialects.
    virtual void reportFirmwareError(const QByteArray &line);
    // A custom owner of flavour 5.
    virtual bool isSmoothieDialect() const;
    // A custom owner of a GRBL kind.
    virtual bool isGrblDialect() const;
    // The link went: what the controller was doing is no longer known.
    virtual void linkDropped() {}
    // Status reports are wanted whatever the device's poll says.
    virtual bool needsStatus() const { return false; }
    // A status query went out.
    virtual void statusAsked() {}

    // Writes the owner's pending command (chunked from 1024 bytes on).
    void sendCommandBuffer();
    // The text about to be written: the GRBL settings writes ("$N=V") in
    // it, each by the answer GRBL gives its line (one per line end, '\r'
    // or '\n'). A write the controller takes ("ok") becomes the copy of
    // that setting; any other text forgets the writes still waiting.
    void expectAnswers(const QByteArray &sent);
    // ---- replies ----
    // One reply line; true when it answers a sent line ("ok", "error",
    // "ALARM"). echoOk posts "ok" lines, echoOther every other line.
    bool classifyReply(const QByteArray &line, bool echoOk, bool echoOther);
    // Reads every available line: answers, identification, unlock, buffer
    // and cluster sizes, and the resend of a lone "?" that got no answer.
    void handleGreeting();
    // The buffered streamer's reply reader: counts replies and "ok"s and
    // frees the oldest line's bytes for each answered line.
    void drainReplies(QByteArray &line, QList<int> &inFlight, int &bufferedBytes, int &replyCount,
                      int &okCount);
    // A reply line without a brace object before it ("{...}ok" answers as
    // "ok").
    static QByteArray bareReply(const QByteArray &line);
    // The bare reply refuses the line it answers: "error...", or the
    // Faelite Pro's "Cannot run".
    bool isRefusal(const QByteArray &bare) const;
    // Writes the position query and waits up to 200 ms for its "ok".
    void requestPosition();
    // Up to four comma-separated numbers after the field's ':' into dest;
    // false at the first unreadable one (those before it are kept).
    static bool parseAxisValues(const QByteArray &field, float *dest);
    static const char *grblErrorText(int code);
    static const char *grblAlarmText(int code);
    // Copies of what the controller reported, for other threads.
    QMap<int32_t, float> firmwareSettingsCopy() const;
    std::optional<float> firmwareSetting(int32_t number) const; // nullopt when absent
    QByteArray collectedTextCopy() const;
    QList<ToolPosition> probeResultsCopy() const;
    // ---- streaming (protocol_gcode_stream.cpp) ----
    // Streams every segment of the queued job in the device's transfer mode.
    virtual void streamJob();
    void streamBuffered(const QByteArray &segment);
    void streamLineByLine(const QByteArray &segment);
    // The segment's closing message: its time when it ran to its end, else
    // what ended it.
    void postStreamEnd(bool allSent, bool lineByLine, int jobLines, const QByteArray &segment);
    // Reads replies until the line just sent is answered; true for an "ok".
    bool waitForLineReply(int lineNumber, const StreamCounters &c);
    // A Pause or a Resume given while the stream waits: where the pause is
    // a real-time byte (GRBL's feed hold) it goes out at once, whatever the
    // wait. The flavours whose pause is a line pause between lines only.
    void followHold(const QByteArray &pauseCommand, const QByteArray &resumeCommand, bool pauseLines);
    void followHold(const StreamCounters &c) { followHold(c.pauseCommand, c.resumeCommand, c.pauseLines); }
    // The Stop of a stream, or of a command that waits for its answer: the
    // abort command (GRBL's reset) and the tool-off.
    void stopNow();
    // After a halt GRBL is asked for one report, so that what the window
    // shows is what it says once the tool-off has run. It answers "?" at
    // once; this bound only ends a hang.
    static constexpr int kReportWaitMs = 3000;
    void takeReportNow(const StreamCounters &c);
    // One reply line of a wait, without its line end, once the real-time
    // bytes queued meanwhile went out; false (after a millisecond's sleep
    // when none came) for no line or an empty one.
    bool nextReplyLine(QByteArray &line, QByteArray &reply);
    // The halt of a command block (not a job) that a GRBL locked in its
    // alarm refused from its first line: nothing of it ran.
    bool refusedWhileLocked(const StreamCounters &c) const;
    static QString refusedWhileLockedText(const QString &reply);
    // Which of the air words, if any, the line holds: 1 on, 0 off, -1 none.
    static int airWordIn(const QByteArray &line, const StreamCounters &c);
    // What became of the tool-off after a stream the controller halted.
    enum class SwitchOff { Off, Reset, Refused, NoAnswer, NoCommand };
    // The status line's word for it; reply is the refusal, airRefused the
    // air-off's refusal (empty when the air went off or was not on).
    static QString switchOffText(SwitchOff outcome, const QString &reply, const QString &airRefused);
    // A stream the controller halted (a refusal, an alarm, a lost reply)
    // leaves the tool and the air it switched on running: the tool-off, and
    // the air-off where the job switched the air on, go out once the owed
    // lines still in the controller have run. GRBL in alarm takes no line;
    // its reset switches both off. owed: the lengths of the lines sent and
    // not yet answered. Returns the status line's word.
    QString switchOffAfterHalt(const StreamCounters &c, QList<int> owed);
    // This long without an answer, or a GRBL report of motion, ends the
    // wait for the tool-off's answer (GRBL answers it once the planner has
    // run empty, and reports "Run" meanwhile).
    static constexpr int kSwitchOffQuietMs = 60000;
    static inline int switchOffQuietMs = kSwitchOffQuietMs; // tests shorten it
    // More than this many 50 ms windows without a reply halt a line-by-line stream.
    static constexpr int kLineReplyMisses = 1000;
    // After a halting reply, this long without an answer ends the wait for
    // the answers still owed (a held machine's silence does not count).
    static constexpr int kHaltDrainQuietMs = 1000;
    static inline int haltDrainQuietMs = kHaltDrainQuietMs; // tests shorten it
    // "Stream completed in" with the segment's minutes and seconds (and hours,
    // buffered), as each mode reports it.
    static QString streamCompletedText(float seconds, bool lineByLine);
    // Posted in its place when the segment did not run to its end: stopped
    // or halted by the controller, or the link lost; the elapsed time, the
    // job lines sent and the segment's job lines (comments left out).
    static QString streamEndedText(bool linkLost, float seconds, int linesSent, int linesTotal);
    static int jobLineCount(const QByteArray &segment);
    // The time left of a job with an estimate: an overrun has none left,
    // never a negative time.
    static float remainingAfter(float estimated, float elapsed);
    // The status line's word for a port another program holds.
    static QString portInUseText(const QString &port);
    void logState(const char *text) const;

    std::atomic<uint32_t> syncMode{0};
    std::atomic<bool> quitRequested{false};
    Protocol_GCode_Base *const owner; // not owned: the owner owns the thread
    Connection *connection = nullptr; // not owned
    std::atomic<bool> collectReplies{false};
    QByteArray collectedText; // guarded by replyLock
    QByteArray realtimeQueue; // guarded by realtimeMutex
    QMutex realtimeMutex;
    // Real-time bytes are taken from the job's hand-over to the end of its
    // stream: a byte taken outside that would reach no job, or the next one.
    // Opening at the hand-over drops what an earlier job left.
    void openRealtimeQueue(bool fresh);
    // False, and nothing queued, while no job is handed over or streaming.
    bool queueRealtime(char byte);
    std::atomic<uint32_t> state{Disconnected};
    std::atomic<uint32_t> targetBufferSize{0};
    std::atomic<uint32_t> clusterSize{8};
    std::atomic<bool> bannerSeen{false};
    std::atomic<bool> replySeen{false};
    std::atomic<bool> echoToConsole{false};
    std::atomic<bool> portFailureReported{false};
    QMap<int32_t, float> firmwareSettings; // guarded by replyLock
    uint32_t initStep = 0;
    std::atomic<bool> statusQueryPending{false};
    QElapsedTimer statusQueryTimer;
    std::atomic<bool> m100Mode{false};
    QElapsedTimer statusPollTimer;
    std::atomic<bool> busy{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> abortRequested{false};
    // Set with abortRequested; cleared once the abort and the tool-off have
    // been handed to the controller (or the link is gone). The owner is
    // busy meanwhile.
    std::atomic<bool> stopping{false};
    std::atomic<bool> errorSeen{false};
    // This stream saw an "ALARM:" reply; the classifier reset the
    // controller for it ("Reset to continue").
    std::atomic<bool> alarmSeen{false};
    std::atomic<bool> resetSent{false};
    // A line-by-line stream ended for a reply that never came: its line is
    // still owed an answer.
    bool replyLost = false;
    // The halting reply of this stream has been told; the refusals that
    // follow it are counted into one line at the end instead.
    bool haltTold = false;
    QByteArray haltReply; // that reply
    int refusedAfterHalt = 0;
    // Set around classifying a counted refusal: it posts nothing.
    bool quietRefusal = false;
    std::atomic<bool> resetRequired{false};
    std::atomic<bool> pauseRequested{false};
    // The pause has been written to the controller and the resume not yet:
    // what the GUI shows as paused.
    std::atomic<bool> pauseApplied{false};
    std::atomic<bool> onlineState{false};
    std::atomic<bool> statusPollSuppressed{false};
    std::atomic<float> progress{1.0f};
    std::atomic<float> segmentBaseSeconds{0.0f};
    std::atomic<float> elapsedSeconds{-1.0f};
    std::atomic<float> remainingSeconds{-1.0f};
    std::atomic<float> estimatedSeconds{0.0f};
    std::atomic<uint32_t> machineState{0};
    // What GRBL's status reports say of the spindle: its speed (the second
    // value of "FS:", -1 before any report carried it) and the accessory
    // letters of "A:" as bits, which come only with the override values
    // ("Ov:"): a report with those and no "A:" has all of them off.
    enum Accessory : uint32_t { SpindleCw = 1, SpindleCcw = 2, Flood = 4, Mist = 8 };
    std::atomic<float> reportedSpindleSpeed{-1.0f};
    std::atomic<uint32_t> reportedAccessories{0};
    // The last report said the spindle (the laser) runs or is switched on.
    bool reportsSpindleOn() const;
    QList<ToolPosition> probeResults; // guarded by replyLock
    // The reply texts and tables the GUI thread reads.
    mutable QMutex replyLock;
    // A "[OPT:" report's receive-buffer size (0 when it gave none).
    std::atomic<uint32_t> reportedBufferSize{0};
    // Set by the owner for one hand-over that must stream line by line.
    std::atomic<bool> lineByLineRequested{false};
    // The connect's home command awaits its answer.
    std::atomic<bool> homingAtConnect{false};
    // GRBL refused "$H" with error 5 (homing off): no "$H" on this connection.
    std::atomic<bool> homingUnavailable{false};
    // The user's home command awaits its answer.
    std::atomic<bool> homeRequested{false};
    // GRBL reported a reset in motion ("ALARM:3", before 1.1 "Abort during
    // cycle": a Stop during a job, or any reset while the head ran): the
    // position is lost. Only that alarm sets it, so a reset at rest leaves
    // nothing for a later, unrelated lock.
    std::atomic<bool> resetInMotion{false};
    // GRBL reported a failed homing cycle (ALARM:6 to ALARM:9): the reset
    // that follows asks for "$H" or "$X", and the position is unknown, so
    // the alarm is left for the user.
    std::atomic<bool> homingFailed{false};
    // GRBL reported a hard limit (ALARM:1): the reset that follows asks for
    // "$H" or "$X" with the position likely lost. A machine that homes keeps
    // the alarm; one that cannot is unlocked with a word to set the origin.
    std::atomic<bool> hardLimitHit{false};
    // GRBL reported a soft limit (ALARM:2): it kept the position, so the
    // lock after the reset is lifted.
    std::atomic<bool> softLimitHit{false};
    // A lock message awaits its decision: while the connect steps run
    // (decided once the settings are read, by whether the machine homes and
    // a homing follows), or while "$22" is read for it.
    std::atomic<bool> lockPending{false};
    // "$X" is owed: sent from the run loop, never from inside a job's reads,
    // where its "ok" would pass for a job line's.
    std::atomic<bool> unlockDue{false};
    // "$$" is owed for a lock's decision, sent from the run loop likewise.
    std::atomic<bool> settingsDue{false};
    // The alarm was left standing for the user's Home.
    std::atomic<bool> lockKeptForHome{false};
    // What the controller on this link said last about homing: a home it
    // answered (1) or refused for homing off (0), "$22" reported or written
    // and taken (its value); -1 while it said nothing. Forgotten when the
    // link drops: the controller that comes back may be another.
    std::atomic<int> homingSaid{-1};
    void noteHoming(bool homes);
    // Whether the machine homes: what this link said last, else a device
    // that homes at every connect. Unknown while neither is there.
    std::optional<bool> homingKnown() const;
    // Unknown counts as homing: unlocking a machine that homes frees a head
    // whose position is lost.
    bool machineHomes() const { return homingKnown().value_or(true); }
    // The machine turned out not to home: a lock kept for its Home is
    // lifted, with the word to set the origin again. Any thread.
    void liftLockKeptForHome();
    // The controller confirmed an unlock or a homing: its alarm is over,
    // whatever the poll says later.
    void alarmEnded();
    // A GRBL state's code in machineState, by its name ("Idle", "Run", "Alarm"…).
    static uint32_t stateCode(const char *name);

protected:
    void post(const QString &text, int level) const;
    // Sleeps ms, or less when the thread must quit.
    void pause(int ms) const;
    // Writes all of data unless the connection closes or the thread must
    // quit; a short write is continued, never dropped.
    bool writeAll(const char *data, int len);
    void echo(const QByteArray &bytes) const;
    // Streaming steps.
    bool streamMustEnd() const;
    // The controller ended the stream: not a stop, a quit or a lost link.
    bool haltedByController() const;
    // Closed, or lost and come back since the stream began.
    bool linkGone() const;
    bool isCountedLine(const QByteArray &line) const;
    void trackLaser(const QByteArray &line, StreamCounters &c) const;
    // The pause and resume of a flavour without a pause command: the tool-off
    // and the restoring line, counted like job lines; false while the
    // buffer has no room for them yet.
    bool writeToolOff(StreamCounters &c, bool lineByLine, int lineNumber);
    // The pause (pausing) or the resume: the flavour's command (a real-time
    // byte, or a counted line), or the tool lines in its place; false while
    // they wait for room.
    bool writePauseStep(StreamCounters &c, bool pausing, bool lineByLine, int lineNumber);
    bool writeRestore(StreamCounters &c, bool lineByLine, int lineNumber);
    void writeCounted(const QByteArray &text, StreamCounters &c, bool lineByLine, int lineNumber);
    void beginStream(StreamCounters &c);
    // The job's outcome into the owner's last-reply flag.
    void publishOutcome(bool lineByLine, const StreamCounters &c);
    void endStream();
    void updateProgress(qsizetype pos);
    bool writeStreamLine(const QByteArray &line, QByteArray &sendBuffer);
    void logStatistics(qsizetype bytes, int lines, double seconds, bool withBytes) const;
    int m_streamLinkLosses = 0;
    void scanUnitsMode(const QByteArray &command);
    // The first value times the X/Y scale to X, the second to Y (swapped
    // when the owner swaps), the rest unscaled; kind 1 machine, 2 work,
    // 0 the work offset.
    void publishPosition(const float *values, const bool *valid, int kind);
    void publishPosition(const float *values, int kind);
    // Posts the GRBL explanation of an "error:N" or "ALARM:N" line.
    void explainGrblReply(const QByteArray &line);

private:
    void warnOldGrbl(const QByteArray &version);
    void handleGreetingMessage(const QByteArray &line);
    // GRBL's lock message after a reset, whichever read takes it: the
    // controller is in alarm, and the lock awaits its decision.
    void answerLock();
    // Lifted only where the position is not lost or the machine cannot
    // home; otherwise left standing with a word to home. False, and "$$"
    // owed, while whether the machine homes is to be read first.
    bool decideLock();
    void clearLockCauses();
    void unlockController();
    // The word for a lock left standing after a reset with no alarm before it.
    static QString resetLockText();
    // The word for a lock lifted because the machine cannot home.
    static QString noHomingUnlockText();
    void runConnectStep();
    void runStream();
    void dropConnection();
    // "Port failed to open" once per failure of the configured serial port.
    void reportPortFailure();
    // One "ok" (taken) or "error" answer to a line of the last text sent.
    void noteAnswer(bool taken);

    // Writes and empties the real-time bytes queued so far.
    void writeRealtimeQueue();
    // At a stream's end: what is still queued goes out, then the queue
    // takes nothing more until the next job.
    void closeRealtimeQueue(bool send);

    QByteArray m_wakeUp;
    bool m_realtimeOpen = false; // guarded by realtimeMutex
    // The stream thread's own: the settings writes of the last text sent,
    // by the number of answers before theirs, and the answers seen since.
    struct SettingWrite
    {
        int answer = 0;
        int32_t number = 0;
        float value = 0.0f;
    };
    QList<SettingWrite> m_settingWrites;
    // The answers of the "$X" and "$H" lines of the last text sent.
    QList<int> m_unlockAnswers;
    int m_answersSeen = 0;
    // "$$" was asked for a lock on this connection: once is enough.
    bool m_settingsAskedForLock = false;
};

class Protocol_GCode_Thread_Grbl : public Protocol_GCode_Thread
{
    Q_OBJECT
public:
    explicit Protocol_GCode_Thread_Grbl(Protocol_GCode_Base *owner);
    bool isProbeReply(const QByteArray &line) const override { return line.startsWith("[PRB:"); }
    bool isToolOffsetReply(const QByteArray &line) const override
    {
        return line.startsWith("[TLO:");
    }
    bool isGrblDialect() const override { return true; }
    void parseStatusReport(const QByteArray &line) override;
    void parseProbeReply(const QByteArray &line) override;
    void parseToolOffsetReply(const QByteArray &line) override;

    // The state word of a status report to its number ("Idle" 1 ... "Sleep" 8).
    static const QMap<QByteArray, int> &stateNames();
};

class Protocol_GCode_Thread_Marlin : public Protocol_GCode_Thread
{
    Q_OBJECT
public:
    using Protocol_GCode_Thread::Protocol_GCode_Thread;
    // The answer to "M114".
    void parseStatusReport(const QByteArray &line) override;
};

class Protocol_GCode_Thread_Smoothie : public Protocol_GCode_Thread
{
    Q_OBJECT
public:
    using Protocol_GCode_Thread::Protocol_GCode_Thread;
    bool isSmoothieDialect() const override { return true; }
    void parseStatusReport(const QByteArray &line) override;
};

// The Faelite Pro's thread, with the values of its status fields.
class Protocol_GCode_Thread_Faelite3 : public Protocol_GCode_Thread
{
    Q_OBJECT
public:
    using Protocol_GCode_Thread::Protocol_GCode_Thread;
    bool isSmoothieDialect() const override { return true; }
    void parseStatusReport(const QByteArray &line) override;

    QByteArray machineType;      // "MTYP", guarded by replyLock
    QByteArray machineStatus;    // "MSTA", guarded by replyLock
    std::atomic<float> laserTemperature{20.0f}; // "LTMP"
    std::atomic<float> nozzleValue{30.0f};      // "LNOZ"
    std::atomic<int32_t> ssdfValue{0};          // "SSDF"
    std::atomic<int32_t> lidValue{1};           // "MLID"
    QByteArray lastNetworkReply; // guarded by replyLock

    // A job the program queued on the card holds the machine until a
    // report's state reads Idle. A firmware whose reports carry no state
    // lets it go after a few such reports in a row; a lost link at once.
    static constexpr int kReportsWithoutState = 3;
    // The hold asks for the reports itself, poll or not. A card that
    // answers none of this many queries in a row (each waits 200 ms, one
    // every 500 ms: about seven seconds) is one that no longer reports, not
    // a busy one, which answers every query: the hold ends with a word,
    // rather than refusing every move for good.
    static constexpr int kQueriesUnanswered = 10;
    static inline int queriesUnansweredLimit = kQueriesUnanswered; // tests shorten it
    void holdForCardJob()
    {
        reportsWithoutState = 0;
        queriesUnanswered = 0;
        cardJobHeld = true;
    }
    void linkDropped() override { cardJobHeld = false; }
    bool needsStatus() const override { return cardJobHeld; }
    void statusAsked() override;
    static QString silentCardText();
    std::atomic<bool> cardJobHeld{false};
    std::atomic<int> reportsWithoutState{0};
    std::atomic<int> queriesUnanswered{0};
};

// The xTool thread speaks the M100 handshake from the start.
class Protocol_GCode_Thread_XTool : public Protocol_GCode_Thread
{
    Q_OBJECT
public:
    explicit Protocol_GCode_Thread_XTool(Protocol_GCode_Base *owner);
    void parseStatusReport(const QByteArray &line) override;
    // The GRBL texts whatever the dialect.
    void reportFirmwareError(const QByteArray &line) override;
};
