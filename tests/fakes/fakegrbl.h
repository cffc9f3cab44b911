#pragma once

// A fake GRBL controller following GRBL's character-counting protocol: a
// 128-byte receive buffer that counts the bytes lost to overflow, a line
// parser that takes characters while the 15-block planner has room, "ok" or
// a scripted "error:N" per line, the "$" queries, status reports and the
// real-time bytes, the settings report and writes, the spindle and coolant
// as GRBL 1.1 runs and reports them, and a Marlin mode that reports and
// stores its settings. FakeGrbl is the controller itself, fed directly by quick
// tests; FakeGrblPty runs it behind a pseudo-terminal, both directions paced
// at a baud rate, with knobs to delay, drop or garble replies and to close
// the terminal mid-stream.

#include "CoreGui/laser/connection/portdiscovery.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class FakeGrbl
{
public:
    using Clock = std::chrono::steady_clock;

    static QByteArray banner() { return QByteArrayLiteral("Grbl 1.1f ['$' for help]\r\n"); }
    // What this controller greets with after a reset (banner() at first).
    void setGreeting(const QByteArray &text);
    QByteArray greeting() const;
    // What it says when it powers up: the greeting, and with
    // homingInitLock and "$22=1", or forceInitAlarm, the lock message,
    // starting in alarm.
    QByteArray powerUp();
    // GRBL's default build: with homing on, the position is unknown at
    // power-up, so the controller starts locked.
    std::atomic<bool> homingInitLock{false};
    // A build with GRBL's FORCE_INITIALIZATION_ALARM: locked at every
    // power-up, homing on or off. A soft reset at rest does not lock it.
    std::atomic<bool> forceInitAlarm{false};
    static constexpr int kRxBufferSize = 128;
    static constexpr int kPlannerBlocks = 15;

    // Bytes received from the host; returns the replies to send back. The
    // parser runs after every byte, so only a full planner holds bytes.
    QByteArray feed(const QByteArray &in);

    // One byte off the wire: real-time bytes act at once, others go into
    // the receive buffer or are lost when it is full.
    void receiveByte(char c, Clock::time_point now);
    // Retires finished blocks and parses while the planner has room.
    void process(Clock::time_point now);
    QByteArray takeOutput();
    // "ALARM:N" now, and the alarm state; the motion stops, the spindle
    // keeps its state (as after a failed probe).
    void raiseAlarm(int code);
    // A limit tripped in motion, as GRBL reports it: "ALARM:N" (1 hard, 2
    // soft) and "[MSG:Reset to continue]"; it takes no line until the
    // reset, then greets with its lock message and keeps the alarm until
    // "$H" or "$X".
    void hitLimit(int code);
    // The alarm lifted where this host hears nothing of it (another sender
    // on the same controller unlocked it).
    void unlockElsewhere();

    QList<QByteArray> lines() const;
    QByteArray received() const; // every byte that reached the buffer or acted
    int plannerBlocks() const;
    int bufferedBytes() const;

    std::atomic<bool> silent{false};
    // The home command gets no answer (the machine is still homing).
    std::atomic<bool> holdHome{false};
    // The blocks in the planner end now (a hold keeps them from now on).
    void endPlannedBlocks();
    // A home held by holdHome ends: its "ok" goes out, and later homes are
    // answered at once.
    void finishHoming();
    // Non-zero: "$H" fails with this homing alarm (6 to 9). GRBL reports
    // "ALARM:N", resets itself and greets again with the lock message; the
    // alarm stays until "$H" or "$X". With "$22=0" (homing off) "$H" is
    // refused with "error:5" instead and nothing changes.
    std::atomic<int> homingFailure{0};
    std::atomic<int> resets{0};
    std::atomic<int> statusQueries{0};
    std::atomic<int> overflowed{0};
    std::atomic<int> lineCount{0};
    std::atomic<int> feedHolds{0};
    std::atomic<int> cycleStarts{0};
    // What the controller still held when the last reset and the last feed
    // hold came: the bytes of its receive buffer (lines it owes answers
    // for), and the lines parsed before the reset; -1 before any.
    std::atomic<int> rxAtReset{-1};
    std::atomic<int> linesAtReset{-1};
    std::atomic<int> rxAtFeedHold{-1};
    std::atomic<int> overrideBytes{0};
    // How long a planner block takes to run; 0 lets only the line limit.
    std::atomic<int> blockTimeMs{0};
    // Replies to swallow, and replies whose text is mangled, next.
    std::atomic<int> dropReplies{0};
    std::atomic<int> garbleReplies{0};
    // Non-empty: plays an xTool of this name instead of GRBL: no banner,
    // "M100" answers "M100 <name>" and "ok:512".
    void setXToolName(const QByteArray &name);
    bool playsXTool() const;
    // The next lines answer these codes.
    void scriptErrors(const QList<int> &codes);
    // Plays another machine's console: a line it answers gets that reply
    // in place of GRBL's. Runs under the fake's lock, so it must not call
    // back into the fake. Set it before the terminal carries traffic. The
    // byte 0x1A (a card console's end of file) also ends a line, and stays
    // in it.
    std::function<std::optional<QByteArray>(const QByteArray &line)> console;
    // Plays another machine's status report: when it gives a text, that is
    // the answer to '?' (without its line end); an empty text is no answer
    // at all. Runs under the fake's lock.
    std::function<std::optional<QByteArray>()> statusReport;
    // What a status report carries after the state ("MPos:..." at first;
    // add "|WCO:..." for a report with the work offset). The "FS:" field is
    // the fake's own, from the spindle below: one given here is left out.
    void setStatusFields(const QByteArray &fields);
    // The spindle and coolant as GRBL 1.1 keeps them. A refused line changes
    // nothing, the lines before it in the buffer still run. A spindle or
    // coolant word (M3, M4, M5, M7, M8, M9) waits until the planner has
    // run empty, so it takes effect after the motion before it. The speed
    // at rest ("FS:" feed,speed while idle): M3 keeps S after a cut (the
    // laser burns on the spot); in laser mode ("$32=1") M4 drops to 0 at
    // rest, and so does a rapid. The accessory letters ("A:" S for M3, C for
    // M4, F flood M8, M mist M7) come with the override values ("Ov:"), in
    // the report after a change and in every 10th (idle) or 20th (busy)
    // after that. A reset switches all of it off; so does a limit.
    int spindleMode() const; // 3, 4, or 5 for off
    double spindleSpeedAtRest() const;
    bool floodOn() const;
    bool mistOn() const;
    // The report GRBL would send now, without its line end.
    QByteArray statusLine();
    // A line whose first word (up to a blank or '=', as "$110" or "M203")
    // is this gets "error:code", every time, and changes nothing; code 0
    // takes the refusal back.
    void refuse(const QByteArray &word, int code);
    // Marlin mode: no GRBL banner; "M503 S0" gets marlinReport (lines ended
    // by "\r\n") and "ok"; "M500" counts a store of the settings.
    std::atomic<bool> marlin{false};
    std::atomic<int> marlinStores{0};
    void setMarlinReport(const QByteArray &report);
    QMap<int, QByteArray> settings{{0, "10"},       {1, "25"},     {10, "1"},  {13, "0"},
                                   {30, "1000"},    {32, "1"},     {110, "6000.000"},
                                   {111, "6000.000"}, {120, "500.000"}, {121, "500.000"}};

private:
    void handleLine(const QByteArray &line, Clock::time_point now);
    // A line GRBL executes: its spindle, coolant, speed and motion words.
    void execute(const QByteArray &line);
    // GRBL syncs spindle and coolant changes with the planner: the line is
    // not parsed while blocks still run.
    bool waitsForPlanner(const QByteArray &line) const;
    void reply(const QByteArray &text);
    void reset();
    void switchAccessoriesOff();
    QByteArray stateName() const;
    QByteArray statusLineLocked();

    mutable QMutex m_mutex;
    QList<int> m_errors;
    QMap<QByteArray, int> m_refusals;
    QByteArray m_marlinReport = "echo:; Steps per unit:\r\necho: M92 X80.00 Y80.00 Z400.00\r\n";
    QByteArray m_statusFields = "MPos:0.000,0.000,0.000";
    int m_spindle = 5;         // 3 M3, 4 M4, 5 off
    double m_s = 0.0;          // the modal S
    double m_feed = 0.0;       // the modal F
    double m_restSpeed = 0.0;  // the speed the spindle holds once motion stops
    bool m_rapid = true;       // G0 is GRBL's motion mode after a reset
    bool m_flood = false;
    bool m_mist = false;
    int m_overrideCounter = 0; // reports until the next "Ov:" and "A:"

    QByteArray m_rx; // the receive buffer, at most kRxBufferSize bytes
    QByteArray m_line;
    QList<QByteArray> m_lines;
    QByteArray m_received;
    QByteArray m_out;
    std::deque<Clock::time_point> m_planner; // when each block ends
    bool m_hold = false;
    Clock::time_point m_holdStart;
    bool m_alarm = false;
    bool m_awaitReset = false;
    bool m_homeHeld = false;
    QByteArray m_xtoolName;
    QByteArray m_greeting = banner();
};

// A pseudo-terminal pair: the fake holds the master, the code under test
// opens the slave through the injected port list.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    bool isOpen() const { return m_master >= 0; }
    int master() const { return m_master; }
    QString slavePath() const { return m_slavePath; }
    void closeMaster();
    // The port record the port list gives for this pair.
    SerialPortRecord record(quint16 vendorId = 0x0403, quint16 productId = 0x6001,
                            const QString &name = QString()) const;
    // False once the terminal is gone: a lister that asks leaves it out, as
    // a removed port leaves the system's list. Shared, so that a lister
    // may outlive the pair.
    std::shared_ptr<const std::atomic<bool>> presence() const { return m_present; }

private:
    int m_master = -1;
    QString m_slavePath;
    std::shared_ptr<std::atomic<bool>> m_present = std::make_shared<std::atomic<bool>>(true);
};

class FakeGrblPty
{
public:
    // bytesPerSecond 0: unpaced. 115 200 baud 8N1 is 11 520 bytes per second.
    explicit FakeGrblPty(int bytesPerSecond = 0, int bannerDelayMs = 50);
    ~FakeGrblPty();

    bool isOpen() const { return m_pty.isOpen(); }
    SerialPortRecord record(quint16 vendorId = 0x0403, quint16 productId = 0x6001) const
    {
        return m_pty.record(vendorId, productId);
    }
    // The lister the code under test gets: this terminal only.
    void injectAsOnlyPort() const;
    // Hangs up in the middle of whatever runs.
    void closeTerminal();
    // Closes the terminal once this many lines were parsed.
    std::atomic<int> closeAfterLines{-1};
    // Replies wait this long before they go on the wire.
    std::atomic<int> replyDelayMs{0};
    // From 0: greet this long after the terminal is opened, as a board that
    // resets on the port's DTR line does, in place of after the first bytes.
    std::atomic<int> greetOnOpenMs{-1};

    FakeGrbl grbl;

    // Wire figures: bytes taken off the wire, the time from the first to the
    // last of them, and the byte budget the pacing granted in that time.
    qint64 bytesIn() const { return m_bytesIn; }
    double secondsFirstToLastByte() const;
    int bytesPerSecond() const { return m_rate; }

private:
    void loop();

    PtyPair m_pty;
    const int m_rate;
    const int m_bannerDelayMs;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_bytesIn{0};
    std::atomic<qint64> m_firstByteNs{0};
    std::atomic<qint64> m_lastByteNs{0};
    std::thread m_thread;
};
