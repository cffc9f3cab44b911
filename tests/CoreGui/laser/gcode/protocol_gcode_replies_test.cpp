// The stream thread's reply side on captured lines: the classifier, the
// GRBL texts, each firmware's status parsers, the connect greeting and the
// buffered streamer's reply reader.

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "app/core/appstate.h"
#include "fakes/recordingconnection.h"

#include <gtest/gtest.h>

#include <QMutex>

#include <cmath>
#include <memory>

namespace {

// Equality covers text and level together, so comparing two lists of these checks the wording, the
// severity and the order of the posts in one step.
struct Posted
{
    QString text;
    int level;
    bool operator==(const Posted &o) const { return text == o.text && level == o.level; }
};

// Keeps each posted message in order of arrival. The tests read posted directly, without the
// mutex, which is fine here because the stream thread is never started and its methods run on the
// test's own thread.
struct Messages : ProtocolMsgCallback
{
    void postMessage(const QString &text, int level) override
    {
        QMutexLocker lock(&mutex);
        posted.append({text, level});
    }
    // Matches the whole text, not a part of it, and ignores the level. A message that was never
    // posted gives 0, which the tests use to prove silence.
    int count(const QString &text)
    {
        QMutexLocker lock(&mutex);
        int n = 0;
        for (const Posted &p : posted)
            n += p.text == text ? 1 : 0;
        return n;
    }
    QMutex mutex;
    QList<Posted> posted;
};

// The dialect flag belongs to the owner, while the thread class is chosen separately as the second
// argument of Replies. A test must pair the two itself to get a consistent xTool setup.
class XToolOwner : public Protocol_GCode
{
public:
    QString name() const override { return QStringLiteral("xTool"); }
    bool usesXToolDialect() const override { return true; }
};

class FaeliteProOwner : public Protocol_GCode
{
public:
    QString name() const override { return QStringLiteral("Faelite Pro"); }
};

// An owner and a thread that is never started: the test calls the reply
// side itself, on lines a controller would send.
template <typename P, typename T>
struct Replies
{
    // Wires protocol, callback, connection and thread by plain pointers into this struct's own
    // members. The connection is opened before the thread sees it, so replies can be written from
    // the first call on.
    Replies()
    {
        protocol.msgCallback = &messages;
        connection.setOpen(true);
        thread = new T(&protocol);
        thread->connection = &connection;
        protocol.streamThread = thread; // the protocol deletes it
    }
    // Queues bytes for the methods that read the connection themselves, handleGreeting and
    // drainReplies. Tests that call classifyReply pass the line directly and need none of this.
    void serve(const QByteArray &lines) { connection.serve(lines); }

    P protocol;
    Messages messages;
    RecordingConnection connection;
    T *thread = nullptr;
};

using GrblReplies = Replies<Protocol_GRBL, Protocol_GCode_Thread_Grbl>;

// The tool state sits in the global application state and is not reset between tests. Positions
// therefore carry over from one Replies object to the next; some checks rely on that, others must
// record the old values first.
ToolState &tools() { return appState().toolModel.state(); }

// Checks three axes within 1e-4, enough slack for float parsing and the inch conversion. The
// fourth axis is not looked at, so tests that care about it read it separately.
void expectPosition(const ToolPosition &p, float x, float y, float z)
{
    EXPECT_NEAR(p.x(), x, 1e-4);
    EXPECT_NEAR(p.y(), y, 1e-4);
    EXPECT_NEAR(p.z(), z, 1e-4);
}

TEST(GCodeReplies, ClassifierAnswersPostsAndRecords)
{
    const QString e20 = QString::fromUtf8("Unsupported or invalid g-code command found in block.");
    const QString a2 = QString::fromUtf8(
        "G-code motion target exceeds machine travel. Machine position safely retained. Alarm may "
        "be unlocked. (Right-click the 'Devices' button to reset the connection)");
    struct Case
    {
        const char *line;
        bool connecting;
        // The expected return value of classifyReply: true when the line answers something that
        // was sent, which covers "ok", errors and alarms, but neither a banner nor an empty line.
        bool acknowledges;
        bool replyOk;
        QList<Posted> posts; // with both echoes on
    };
    // In the second row the text before "ok" and the trailing carriage return are dropped, so
    // plain "ok" is posted. Error 33 has no explanation and gives one post, while error 20 gives
    // its line at level 2 and then the text at level 1. While connecting, error 9 is posted
    // nowhere yet still marks the reply as bad.
    const Case cases[] = {
        {"ok", false, true, true, {{"ok", 0}}},
        {"{\"status\":1}ok\r", false, true, true, {{"ok", 0}}},
        {"error:33", false, true, false, {{"error:33", 2}}},
        {"error:20", false, true, false, {{"error:20", 2}, {e20, 1}}},
        {"ALARM:2", false, true, false, {{"ALARM:2", 2}, {a2, 1}}},
        {"error:9", true, true, false, {}},
        {"error:9", false, true, false, {{"error:9", 2}, {QStringLiteral("G-code locked out during alarm or jog state."), 1}}},
        {"Grbl 1.1f ['$' for help]", false, false, true, {{"Grbl 1.1f ['$' for help]", 0}}},
        {"", false, false, true, {}},
    };
    for (const Case &c : cases) {
        GrblReplies r;
        // Preset to true so that a false afterwards can come only from the line under test, and so
        // that the banner and the empty line are seen to leave it alone.
        r.protocol.lastReplyOk = true;
        r.thread->state = c.connecting ? Protocol_GCode_Thread::Connecting
                                       : Protocol_GCode_Thread::Ready;
        EXPECT_EQ(r.thread->classifyReply(c.line, true, true), c.acknowledges) << c.line;
        EXPECT_EQ(r.protocol.lastReplyOk.load(), c.replyOk) << c.line;
        EXPECT_EQ(r.messages.posted, c.posts) << c.line;
    }

    // Echo switches: "ok" only with the first, other lines only with the second.
    GrblReplies quiet;
    // Each line is sent with just the other kind's switch on. If the two parameters were swapped,
    // both lines would be posted and the list would not stay empty.
    quiet.thread->classifyReply("ok", false, true);
    quiet.thread->classifyReply("[MSG:hello]", true, false);
    EXPECT_TRUE(quiet.messages.posted.isEmpty());
}

TEST(GCodeReplies, SettingsLinesAndCollection)
{
    GrblReplies r;
    r.thread->collectReplies = true;
    // The value is read up to the explanation in brackets, giving 1. A settings line is
    // information rather than an answer, hence the false.
    EXPECT_FALSE(r.thread->classifyReply("$13=1 (report inches, bool)", false, false));
    r.thread->classifyReply("$110=6000.000", false, false);
    r.thread->classifyReply("$120=x", false, false); // unreadable value stores 0
    r.thread->classifyReply("$1=2=3", false, false); // not two parts: nothing
    r.thread->classifyReply("$N0=G20", false, false); // no number: not $0
    const QMap<int32_t, float> s = r.thread->firmwareSettingsCopy();
    EXPECT_EQ(s.value(13), 1.0f);
    EXPECT_EQ(s.value(110), 6000.0f);
    // QMap::value returns 0 for a missing key as well, so contains is what separates the stored 0
    // of "$120=x" from a setting that was never recorded.
    EXPECT_TRUE(s.contains(120));
    EXPECT_EQ(s.value(120), 0.0f);
    EXPECT_FALSE(s.contains(1));
    EXPECT_FALSE(s.contains(0));
    // Collection keeps the raw lines in order, each ended by a newline, including those that
    // stored no setting. It works with both echoes off.
    EXPECT_EQ(r.thread->collectedTextCopy(),
              "$13=1 (report inches, bool)\n$110=6000.000\n$120=x\n$1=2=3\n$N0=G20\n");
    // The plain "ok" closes the listing, so later replies are no longer gathered into the same
    // text.
    r.thread->classifyReply("ok", false, false);
    EXPECT_FALSE(r.thread->collectReplies);
}

TEST(GCodeReplies, GrblErrorAndAlarmTextsByCode)
{
    // Codes without a text must give a null pointer: 0, 17 to 19, 33 to 35, 37, 39 and 40 in this
    // range. That is the case in which the classifier posts the controller's line alone.
    for (int code = 0; code <= 40; ++code) {
        const bool listed = (code >= 1 && code <= 16) || (code >= 20 && code <= 32) || code == 36 ||
                            code == 38;
        EXPECT_EQ(Protocol_GCode_Thread::grblErrorText(code) != nullptr, listed) << code;
    }
    for (int code = 0; code <= 10; ++code)
        EXPECT_EQ(Protocol_GCode_Thread::grblAlarmText(code) != nullptr, code >= 1 && code <= 9)
            << code;
    // The comparison is byte by byte, so the curly quotes here and the en dash in the text for
    // code 27 are part of the contract; plain ASCII characters would fail.
    EXPECT_STREQ(Protocol_GCode_Thread::grblErrorText(8),
                 "Grbl \u2018$\u2019 command cannot be used unless Grbl is IDLE. Ensures smooth "
                 "operation during a job.");
    EXPECT_STREQ(Protocol_GCode_Thread::grblErrorText(27),
                 "N line number value is not within the valid range of 1 \u2013 9,999,999.");
    EXPECT_STREQ(Protocol_GCode_Thread::grblErrorText(38), "An invalid tool number sent to the parser");
    EXPECT_STREQ(Protocol_GCode_Thread::grblAlarmText(9),
                 "Homing fail. Could not find limit switch within search distance. Defined as 1.5 "
                 "* max_travel on search and 5 * pulloff on locate phases.");

    // Explanations are for GRBL dialects; a Marlin owner gets the line only,
    // and the xTool thread always explains.
    Replies<Protocol_Marlin, Protocol_GCode_Thread_Marlin> marlin;
    // Both echoes are off, yet the error line is still posted. The switches quieten ordinary
    // traffic, not errors.
    marlin.thread->classifyReply("error:20", false, false);
    EXPECT_EQ(marlin.messages.posted.size(), 1);
    Replies<XToolOwner, Protocol_GCode_Thread_XTool> xtool;
    xtool.thread->classifyReply("error:20", false, false);
    EXPECT_EQ(xtool.messages.posted.size(), 2);
}

TEST(GCodeReplies, XToolOnlineStateFromOk)
{
    // Each of these lines begins with "ok" and so acknowledges a sent line, whatever state word
    // follows. The word after the colon separately drives onlineState, and "ok:IDLE" is what
    // clears it.
    Replies<XToolOwner, Protocol_GCode_Thread_XTool> r;
    EXPECT_TRUE(r.thread->classifyReply("ok:WORKING_ONLINE", false, false));
    EXPECT_TRUE(r.thread->onlineState);
    EXPECT_TRUE(r.thread->classifyReply("ok:WORKING_ONLINEX", false, false));
    EXPECT_TRUE(r.thread->onlineState);
    EXPECT_TRUE(r.thread->classifyReply("ok:IDLE", false, false));
    EXPECT_FALSE(r.thread->onlineState);

    // Without the handshake the state words mean nothing; "[xTool" turns it on.
    GrblReplies g;
    g.thread->classifyReply("ok:WORKING_ONLINE", false, false);
    EXPECT_FALSE(g.thread->onlineState);
    g.thread->classifyReply("[xTool F1]", false, false);
    EXPECT_TRUE(g.thread->m100Mode);
}

TEST(GCodeReplies, ResetRequestPerOwner)
{
    GrblReplies grbl;
    grbl.thread->classifyReply("[MSG:Reset to continue]", false, false);
    // 0x18 is GRBL's soft reset, a real-time byte: it is sent alone, with no line end, and the
    // owner is not left busy.
    EXPECT_EQ(grbl.connection.written(), QByteArray(1, '\x18'));
    EXPECT_FALSE(grbl.protocol.isBusy());

    Replies<Protocol_Marlin, Protocol_GCode_Thread_Marlin> marlin;
    marlin.thread->classifyReply("[MSG:Reset to continue]", false, false);
    EXPECT_TRUE(marlin.connection.written().isEmpty());
    // A Marlin owner gets no reset byte. Instead the protocol stays busy, and the "ok" that
    // follows does not release it, so no new work can start on a controller that asked for a
    // reset.
    EXPECT_TRUE(marlin.protocol.isBusy());
    marlin.thread->classifyReply("ok", false, false);
    EXPECT_TRUE(marlin.protocol.isBusy()); // for as long as the thread lives
}

TEST(GCodeReplies, ParseAxisValues)
{
    struct Case
    {
        const char *field;
        bool ok;
        // -7 marks a slot the parser did not write, so each row states both the values read and
        // the slots left untouched.
        float expect[4];
    };
    // Reading starts after the colon, a closing ">" is tolerated, and a fifth value is dropped
    // because the destination has four slots. A failure can come halfway: "MPos:1,x,3" has already
    // stored the 1 when it returns false, so a caller must not use the destination after a false.
    const Case cases[] = {
        {"MPos:1,2,3", true, {1, 2, 3, -7}},
        {"WCO:1.5,-2,0>", true, {1.5f, -2, 0, -7}},
        {"MPos:1,2,3,4,5", true, {1, 2, 3, 4}},
        {"MPos:1,x,3", false, {1, -7, -7, -7}},
        {"MPos:1", false, {-7, -7, -7, -7}},
        {"MPos 1,2", false, {-7, -7, -7, -7}},
    };
    for (const Case &c : cases) {
        float dest[4] = {-7, -7, -7, -7};
        EXPECT_EQ(Protocol_GCode_Thread::parseAxisValues(c.field, dest), c.ok) << c.field;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dest[i], c.expect[i]) << c.field << " item " << i;
    }
}

TEST(GCodeReplies, GrblStatusInInchesIsPublishedInMillimetres)
{
    // The order matters: "$13=1" has to arrive before the report, since it decides how the numbers
    // are read. 1 and 2 inches then become 25.4 and 50.8 mm.
    GrblReplies r;
    r.thread->classifyReply("$13=1", false, false);
    r.thread->classifyReply("<Idle|MPos:1,2,0|FS:0,0>", false, false);
    expectPosition(tools().position(Machine), 25.4f, 50.8f, 0.0f);
    EXPECT_EQ(r.thread->machineState.load(), 1u);
    EXPECT_TRUE(r.protocol.reportsInches());
}

TEST(GCodeReplies, GrblRunReportPublishesOffsetThenWorkThenMachine)
{
    GrblReplies r;
    {
        // The inner scope releases the lock before the report is classified on this same thread.
        // QMutex is not recursive, so a parser that takes it would otherwise block forever.
        QMutexLocker lock(&r.protocol.positionLock);
        r.protocol.toolLengthOffset = 0.5f;
    }
    QStringList order;
    // The shared tool state may still hold values from earlier tests, so the starting point is
    // recorded here and changes are judged against it rather than against zero.
    ToolPosition lastOffset = tools().workOffset(), lastWork = tools().position(Work),
                 lastMachine = tools().position(Machine);
    // An axis that turns valid or invalid counts as a change even when its number stays the same.
    auto differs = [](const ToolPosition &a, const ToolPosition &b) {
        for (int i = 0; i < 4; ++i)
            if (a.isValid(i) != b.isValid(i) || a.value(i) != b.value(i))
                return true;
        return false;
    };
    // The direct connection runs the lambda inside the emit, so it sees the state between one
    // publication and the next. A queued one would run later and see just the final values, losing
    // the order.
    QObject::connect(
        &tools(), &ToolState::updated, &tools(),
        [&](void *sender) {
            EXPECT_EQ(sender, r.thread);
            const ToolPosition o = tools().workOffset(), w = tools().position(Work),
                               m = tools().position(Machine);
            if (differs(o, lastOffset))
                order << QStringLiteral("offset");
            if (differs(w, lastWork))
                order << QStringLiteral("work");
            if (differs(m, lastMachine))
                order << QStringLiteral("machine");
            // Moving the snapshot forward makes each change count once, so the expected list of
            // three entries also proves that nothing was published twice.
            lastOffset = o;
            lastWork = w;
            lastMachine = m;
        },
        Qt::DirectConnection);
    r.thread->classifyReply("<Run|MPos:10.000,10.000,0.000|FS:500,0|WCO:2.000,3.000,0.000>", false,
                            false);
    // The lambda captures local variables by reference while tools() outlives this test, so it
    // must be disconnected. Doing it here also keeps the second report below out of the recorded
    // order.
    QObject::disconnect(&tools(), &ToolState::updated, &tools(), nullptr);
    EXPECT_EQ(order, (QStringList{"offset", "work", "machine"}));
    EXPECT_EQ(r.thread->machineState.load(), 2u);
    EXPECT_TRUE(r.protocol.workOffsetKnown);
    expectPosition(tools().workOffset(), 2, 3, 0);
    // Work is machine less offset: 10 - 2 = 8 and 10 - 3 = 7. WCO stands last in the line yet has
    // to be applied first, or the work position would be computed with the old offset.
    expectPosition(tools().position(Work), 8, 7, 0);
    expectPosition(tools().position(Machine), 10, 10, 0);
    PositionReport report;
    r.protocol.lastStatusReport(report);
    EXPECT_FLOAT_EQ(report.axes[2][3], -0.5f); // fourth axis less the tool length

    // A later report with the work position only gives the machine position.
    r.thread->classifyReply("<Idle|WPos:1,1,0>", false, false);
    // The report carries no WCO, so the offset stored from the previous one is added back: 1 + 2 =
    // 3 and 1 + 3 = 4.
    expectPosition(tools().position(Machine), 3, 4, 0);
}

// The spindle as GRBL 1.1 reports it, report after report: the speed of
// "FS:" in each, the accessory letters only beside the override values, so
// a report without those keeps what the last one said.
TEST(GCodeReplies, GrblSpindleFromTheStatusReports)
{
    // One thread takes all the steps, so the rows depend on their order: what a report leaves out
    // is expected to hold the value of the row before.
    GrblReplies r;
    using T = Protocol_GCode_Thread;
    const struct
    {
        const char *report;
        float speed;
        uint32_t accessories;
        // On means that a spindle direction bit is set, whatever the speed. Speed 0 with SpindleCw
        // is still on, while Flood alone is off.
        bool on;
    } steps[] = {
        {"<Idle|MPos:0.000,0.000,0.000|FS:0,0>", 0.0f, 0, false},
        // The laser burning at rest in M3, the air on.
        {"<Idle|MPos:222.896,36.092,0.000|FS:0,200|Ov:100,100,100|A:SF>", 200.0f, T::SpindleCw | T::Flood, true},
        {"<Idle|MPos:222.896,36.092,0.000|FS:0,0>", 0.0f, T::SpindleCw | T::Flood, true}, // still switched on
        {"<Idle|MPos:0.000,0.000,0.000|FS:0,0|Ov:100,100,100>", 0.0f, 0, false},
        // M4 at rest: no power, but the next move burns.
        {"<Idle|MPos:0.000,0.000,0.000|FS:0,0|Ov:100,100,100|A:CM>", 0.0f, T::SpindleCcw | T::Mist, true},
        {"<Run|MPos:1.000,0.000,0.000|FS:6000,180|WCO:0.000,0.000,0.000>", 180.0f, T::SpindleCcw | T::Mist, true},
        {"<Idle|MPos:0.000,0.000,0.000|FS:0,0|Ov:100,100,100|A:F>", 0.0f, T::Flood, false},
        // A report in the older form has no such fields: nothing changes.
        {"<Idle,MPos:0.000,0.000,0.000>", 0.0f, T::Flood, false},
    };
    // "Ov:" without "A:" means that nothing is switched on and clears the bits, whereas a report
    // with neither leaves them as they were. The fourth and sixth rows show the difference.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.report);
        r.thread->classifyReply(step.report, false, false);
        EXPECT_EQ(r.thread->reportedSpindleSpeed.load(), step.speed);
        EXPECT_EQ(r.thread->reportedAccessories.load(), step.accessories);
        EXPECT_EQ(r.thread->reportsSpindleOn(), step.on);
    }
}

TEST(GCodeReplies, OlderCommaFormatKeepsTheRunState)
{
    GrblReplies r;
    // Starts from Hold, value 3, so that a wrongly accepted "Idle" would show as a change to 1.
    r.thread->classifyReply("<Hold:0|MPos:0,0,0>", false, false);
    EXPECT_EQ(r.thread->machineState.load(), 3u);
    r.thread->classifyReply("<Idle,MPos:41.000,42.000,0.000,WPos:41.000,42.000,0.000>", false,
                            false);
    EXPECT_EQ(r.thread->machineState.load(), 3u);
    // Split at commas, the fourth item of that line is "WPos:41.000", which makes the whole
    // position unreadable. Nothing is published from it, not even the three good numbers before
    // it.
    EXPECT_NE(tools().position(Machine).x(), 41.0f); // "WPos:41.000" is not a number
    r.thread->classifyReply("<Idle,MPos:43.000,44.000,0.000>", false, false);
    EXPECT_EQ(r.thread->machineState.load(), 3u);
    expectPosition(tools().position(Machine), 43, 44, 0);
}

TEST(GCodeReplies, OtherFirmwaresStatusParsers)
{
    {
        Replies<Protocol_Marlin, Protocol_GCode_Thread_Marlin> r;
        // The step counts after "Count" repeat the X, Y and Z letters; the first set must win, or
        // the position would read 100, 200, 300.
        r.thread->classifyReply("X:1.00 Y:2.00 Z:3.00 E:0.00 Count X:100 Y:200 Z:300", false, false);
        expectPosition(tools().position(Machine), 1, 2, 3);
        // LinuxCNC does not answer "M114".
        Replies<Protocol_LinuxCNC, Protocol_GCode_Thread_Marlin> l;
        l.thread->classifyReply("X:9.00 Y:9.00 Z:9.00", false, false);
        // Still the Marlin position from just above: the shared tool state would show 9, 9, 9 if
        // the LinuxCNC owner had parsed the line.
        expectPosition(tools().position(Machine), 1, 2, 3);
    }
    {
        Replies<Protocol_Smoothie, Protocol_GCode_Thread_Smoothie> r;
        // The scale applies to X and Y but not to Z: 1.5 and 2.5 become 3 and 5, while 3.5 stays.
        r.protocol.positionScale = 2.0f;
        r.thread->classifyReply("<Idle|MPos:1.5,2.5,3.5|WPos:4,5,6>", false, false);
        expectPosition(tools().position(Machine), 3, 5, 3.5f);
        expectPosition(tools().position(Work), 8, 10, 6);
    }
    {
        Replies<FaeliteProOwner, Protocol_GCode_Thread_Faelite3> r;
        r.thread->classifyReply("<MPOS:11, 12, 13|LTMP:25.5|MSTA:Idle|MLID:0|NETINF:a,b>", false,
                                false);
        expectPosition(tools().position(Machine), 11, 12, 13);
        EXPECT_FLOAT_EQ(r.thread->laserTemperature.load(), 25.5f);
        EXPECT_EQ(r.thread->lidValue.load(), 0);
        // The status text and the network reply are strings guarded by replyLock; temperature and
        // lid are atomics and need no lock. Declared after r, the lock is released before r and
        // its thread are destroyed.
        QMutexLocker lock(&r.thread->replyLock);
        EXPECT_EQ(r.thread->machineStatus, "Idle");
        EXPECT_EQ(r.thread->lastNetworkReply, "NETINF:a,b");
    }
    {
        Replies<XToolOwner, Protocol_GCode_Thread_XTool> r;
        r.protocol.swapXY = true; // the xTool reads its positions as they come
        r.thread->classifyReply("<Idle|MPos:21,22,23|WPos:1,1,1>", false, false);
        expectPosition(tools().position(Machine), 21, 22, 23);
        // The report's own "WPos:1,1,1" is not used: the work position follows the machine
        // position, and swapXY does not exchange the axes.
        expectPosition(tools().position(Work), 21, 22, 23);
    }
}

// A job the program started on the Faelite Pro's card holds the machine
// until a report's state reads Idle, in any case; PAUSED and other states
// hold it. Reports without a state (a firmware that gives none, or a report
// cut short by a bad position) let it go after three in a row.
TEST(GCodeReplies, AFaeliteProCardJobIsHeldUntilAReportSaysIdle)
{
    const struct
    {
        const char *name;
        QList<QByteArray> reports;
        // Must be as long as reports, since the loop indexes both with the same counter.
        QList<bool> held; // after each report
    } cases[] = {
        {"Idle ends it",
         {"<MPOS:0,0,0|MSTA:Running|LTMP:20>", "<MPOS:0,0,0|MSTA:PAUSED>", "<MPOS:0,0,0|MSTA:idle>"},
         {true, true, false}},
        {"no state, three in a row",
         {"<MPOS:0,0,0|LTMP:20>", "<Idle|MPos:0,0,0|FS:0,0>", "<MPOS:1|MSTA:Idle>"},
         {true, true, false}},
        {"a state between starts the count again",
         {"<MPOS:0,0,0>", "<MPOS:0,0,0>", "<MSTA:Busy>", "<MPOS:0,0,0>", "<MPOS:0,0,0>", "<MPOS:0,0,0>"},
         {true, true, true, true, true, false}},
    };
    // In the second row "<MPOS:1|MSTA:Idle>" does not count as Idle: the bad position stops the
    // parser before the state, so it is the third report without one. In the last row "Busy"
    // restarts the count after two, and three more are needed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Replies<FaeliteProOwner, Protocol_GCode_Thread_Faelite3> r;
        // Nothing held: a report changes nothing.
        r.thread->classifyReply("<MPOS:0,0,0|MSTA:Running>", false, false);
        EXPECT_FALSE(r.thread->cardJobHeld.load());
        // A "Running" report alone never starts a hold; this call does, and the reports after it
        // can only keep or end it.
        r.thread->holdForCardJob();
        for (qsizetype i = 0; i < c.reports.size(); ++i) {
            r.thread->classifyReply(c.reports[i], false, false);
            EXPECT_EQ(r.thread->cardJobHeld.load(), c.held[i]) << c.reports[i].constData();
        }
    }
}

TEST(GCodeReplies, ProbeAndToolLengthReplies)
{
    GrblReplies r;
    r.thread->classifyReply("[PRB:1.000,2.000,3.000:1]", false, false);
    r.thread->classifyReply("[PRB:4.000,5.000,6.000:0]", false, false); // no touch
    r.thread->classifyReply("[PRB:7.000:1]", false, false);             // too few numbers
    // Of the three probe lines just the first is kept: the number after the last colon must be 1
    // for a touch, and three coordinates are required.
    const QList<ToolPosition> probes = r.thread->probeResultsCopy();
    ASSERT_EQ(probes.size(), 1);
    expectPosition(probes[0], 1, 2, 3);
    // With three numbers in the reply the fourth axis stays marked invalid instead of passing for
    // a measured 0.
    EXPECT_FALSE(probes[0].isValid(ToolPosition::U));
    r.thread->classifyReply("[TLO:1.250]", false, false);
    QMutexLocker lock(&r.protocol.positionLock);
    EXPECT_FLOAT_EQ(r.protocol.toolLengthOffset, 1.25f);
}

// ---- greeting ----

TEST(GCodeGreeting, IdentificationAndTheVersionWarning)
{
    const QString warning = QStringLiteral("Your Grbl may not support Variable Power mode (M4)");
    struct Case
    {
        const char *banner;
        const char *name;
        bool warns;
    };
    // The name ends before the bracketed help text. The warning depends on the version: 1.1e and
    // 0.9j get it, 1.1f and 1.1h do not, nor do 1.2a, 2.0 and 1.1.0, so neither a missing letter
    // nor a higher number may be taken for an old release.
    const Case cases[] = {
        {"Grbl 1.1f ['$' for help]", "Grbl 1.1f", false},
        {"Grbl 1.1h ['$' for help]", "Grbl 1.1h", false},
        {"Grbl 1.1e ['$' for help]", "Grbl 1.1e", true},
        {"Grbl 0.9j ['$' for help]", "Grbl 0.9j", true},
        {"Grbl 2.0", "Grbl 2.0", false},
        {"Grbl 1.2a", "Grbl 1.2a", false},
        {"Grbl 1.1.0 [x]", "Grbl 1.1.0", false},
        {"Smoothie Build", "Smoothie", false},
        {"[WeCreat 1.0]", "WeCreat", false},
    };
    for (const Case &c : cases) {
        GrblReplies r;
        r.serve(QByteArray(c.banner) + "\r\n");
        r.thread->handleGreeting();
        EXPECT_EQ(r.protocol.controllerName, QString::fromLatin1(c.name)) << c.banner;
        EXPECT_EQ(r.messages.count(warning), c.warns ? 1 : 0) << c.banner;
        if (c.warns) {
            // At least one other message comes before the three warning lines. The assertion also
            // keeps the position computed for the tail from going negative.
            ASSERT_GE(r.messages.posted.size(), 4);
            const QList<Posted> tail = r.messages.posted.mid(r.messages.posted.size() - 3);
            EXPECT_EQ(tail, (QList<Posted>{{warning, 2},
                                           {"If your laser does not turn off between cuts,", 2},
                                           {"switch to the GRBL-M3 device", 2}}));
        }
    }
    // The GRBL-M3 device is the advice itself.
    Replies<Protocol_GRBL_M3, Protocol_GCode_Thread_Grbl> m3;
    m3.serve("Grbl 1.1e ['$' for help]\r\n");
    m3.thread->handleGreeting();
    EXPECT_EQ(m3.messages.count(warning), 0);

    // A second greeting after identification changes nothing.
    GrblReplies twice;
    twice.serve("Grbl 1.1f ['$' for help]\r\nGrbl 0.9j ['$' for help]\r\n");
    // Both banners are taken in this single call, and the first one settles the name. The 0.9j
    // line would otherwise rename the controller and raise the warning.
    twice.thread->handleGreeting();
    EXPECT_EQ(twice.protocol.controllerName, QStringLiteral("Grbl 1.1f"));
    EXPECT_EQ(twice.messages.count(warning), 0);
}

TEST(GCodeGreeting, AnswersMakeTheControllerAlive)
{
    struct Case
    {
        const char *line;
        bool alive;
    };
    // A bare "Grbl 1.1f" is not enough; the banner counts with its help text. Errors and alarms do
    // count, because even a refusal proves that the controller is listening.
    const Case cases[] = {
        {"ok", true},       {"error:1", true}, {"ALARM:1", true},
        {"Grbl 1.1f ['$' for help]", true},    {"Grbl 1.1f", false},
        {"[MSG:hello]", false}, {"M100 x", false},
    };
    for (const Case &c : cases) {
        GrblReplies r;
        // Starts as a connection still waiting for its first answer, so that each flag has to
        // change visibly when the line is accepted.
        r.protocol.connectedReady = false;
        r.thread->busy = true;
        r.thread->state = Protocol_GCode_Thread::AwaitingReply;
        r.serve(QByteArray(c.line) + "\n");
        r.thread->handleGreeting();
        EXPECT_EQ(r.thread->replySeen.load(), c.alive) << c.line;
        EXPECT_EQ(r.protocol.connectedReady.load(), c.alive) << c.line;
        EXPECT_EQ(r.thread->busy.load(), !c.alive) << c.line;
        // The state returns to Ready even for lines that are no answer; busy and connectedReady
        // are what tell the two apart.
        EXPECT_EQ(r.thread->state.load(), uint32_t(Protocol_GCode_Thread::Ready)) << c.line;
    }
    // With the handshake an "M" and a digit is an answer too.
    Replies<XToolOwner, Protocol_GCode_Thread_XTool> x;
    x.serve("M2002 192.168.0.2\n");
    x.thread->handleGreeting();
    EXPECT_TRUE(x.thread->replySeen);
}

// On a machine that does not home, connected, GRBL's lock messages are
// answered with the unlock, whichever read takes them: the idle read, or a
// job's. The unlock itself is owed to the run loop, which sends it once no
// job reads. Other alarm lines are no lock message.
TEST(GCodeGreeting, UnlockOnTheLockMessagesOnly)
{
    const char *unlocking[] = {"[MSG:'$H'|'$X' to unlock]", "['$H'|'$X' to unlock]",
                               "ALARM:Abort during cycle", "ALARM: Abort during cycle"};
    // Feeds one line through the chosen reader and returns whether the unlock became due. The
    // check inside that nothing was written shows that the reader only sets the flag and does not
    // send.
    const auto read = [](const char *line, bool inJob) {
        GrblReplies r;
        r.protocol.homeOnConnect = false;
        r.thread->initStep = 4;
        // Homing off, as this controller's settings report says.
        r.serve("$22=0\r\n" + QByteArray(line) + "\r\n");
        if (inJob) {
            QByteArray buffer;
            // One line of 10 bytes in flight, matching the byte count below, so the drain starts
            // from consistent books as it would during a job.
            QList<int> inFlight{10};
            int bytes = 10, replies = 0, oks = 0;
            r.thread->drainReplies(buffer, inFlight, bytes, replies, oks);
        } else {
            r.thread->handleGreeting();
        }
        EXPECT_TRUE(r.connection.written().isEmpty()) << line;
        return r.thread->unlockDue.load();
    };
    for (const bool inJob : {false, true}) {
        SCOPED_TRACE(inJob ? "a job's read" : "the idle read");
        for (const char *line : unlocking)
            EXPECT_TRUE(read(line, inJob)) << line;
        // Near misses: an alarm by number, a message that offers homing alone, and the abort text
        // with one extra character. The text has to match as a whole.
        for (const char *line : {"ALARM:3", "[MSG:'$H' to unlock]", "ALARM:Abort during cycle!"})
            EXPECT_FALSE(read(line, inJob)) << line;
    }
}

TEST(GCodeGreeting, BufferAndClusterSizes)
{
    struct Case
    {
        const char *line;
        uint32_t buffer; // the owner's 127 when unchanged
        uint32_t cluster;
        bool reported;
    };
    // The buffer size is the third item of "[OPT:". An empty or unreadable one is still reported
    // as found but leaves 127 in place; a missing closing bracket or third item is ignored
    // altogether. Cluster sizes are kept within 1 to 16, so 32 becomes 16, and 0 or nothing
    // becomes 1.
    const Case cases[] = {
        {"[OPT:V,15,128]", 128, 8, true},  {"[OPT:VL,15,255,x]", 255, 8, true},
        {"[OPT:V,15,]", 127, 8, true},     {"[OPT:V,15,", 127, 8, false},
        {"[OPT:V,15]", 127, 8, false},
        {"[OPT:V,15,x]", 127, 8, true},    {"[CLUSTER:32]", 127, 16, true},
        {"[CLUSTER:4]", 127, 4, true},     {"[CLUSTER:]", 127, 1, true},
        {"[CLUSTER:0]", 127, 1, true},
    };
    for (const Case &c : cases) {
        GrblReplies r;
        r.thread->targetBufferSize = 127;
        r.serve(QByteArray(c.line) + "\n");
        r.thread->handleGreeting();
        EXPECT_EQ(r.thread->targetBufferSize.load(), c.buffer) << c.line;
        EXPECT_EQ(r.thread->clusterSize.load(), c.cluster) << c.line;
        const int found = r.messages.count(QStringLiteral("Target buffer size found")) +
                          r.messages.count(QStringLiteral("Cluster size found"));
        EXPECT_EQ(found, c.reported ? 1 : 0) << c.line;
    }
}

TEST(GCodeGreeting, XToolNameAndTheIdentityQuery)
{
    Replies<XToolOwner, Protocol_GCode_Thread_XTool> r;
    r.serve("M100 \"D1 Pro S1\"\n");
    r.thread->handleGreeting();
    EXPECT_EQ(r.protocol.controllerName, QStringLiteral("D1 Pro S1"));
    // The name in the M100 reply decides whether a "$I" follows: this one triggers it, while "F1"
    // below sends nothing.
    EXPECT_EQ(r.connection.written(), "$I\n");

    Replies<XToolOwner, Protocol_GCode_Thread_XTool> plain;
    plain.serve("M100 \"F1\"\n");
    plain.thread->handleGreeting();
    EXPECT_EQ(plain.protocol.controllerName, QStringLiteral("F1"));
    EXPECT_TRUE(plain.connection.written().isEmpty());
}

TEST(GCodeGreeting, LoneStatusQueryIsResentAfterSilence)
{
    GrblReplies r;
    r.protocol.setPendingCommand("?");
    // Writes the "?" and marks it as pending, which starts the wait that the two greeting calls
    // below are measured against.
    r.thread->sendCommandBuffer();
    EXPECT_TRUE(r.thread->statusQueryPending);
    r.thread->handleGreeting();
    // On a slow machine more than 150 ms may already have passed, and a resend would then be
    // legitimate, so the check is made only when it is meaningful.
    if (r.thread->statusQueryTimer.elapsed() < 150) { // not resent this early
        EXPECT_EQ(r.connection.written(), "?");
    }
    QThread::msleep(250);
    r.thread->handleGreeting();
    EXPECT_EQ(r.connection.written(), "??");
}

// ---- buffered replies ----

TEST(GCodeDrain, CountsRepliesAndFreesTheOldestLines)
{
    GrblReplies r;
    // The sizes add up to the 150 buffered bytes and all differ, so freeing the wrong line would
    // show in the total.
    QList<int> inFlight{10, 20, 30, 40, 50};
    int buffered = 150, replies = 0, oks = 0;
    QByteArray line;
    r.serve("ok\r\n\r\nok T:1\nok\nerror:20\nok\n");
    r.thread->drainReplies(line, inFlight, buffered, replies, oks);
    // "ok T:1" frees its line without counting; the error frees one and
    // halts with the line after the plain "ok"s.
    EXPECT_EQ(oks, 3);
    EXPECT_EQ(replies, 4);
    EXPECT_TRUE(inFlight.isEmpty());
    EXPECT_EQ(buffered, 0);
    EXPECT_TRUE(r.thread->errorSeen);
    EXPECT_EQ(r.messages.count(QStringLiteral("On or near line 3:")), 1);
    EXPECT_EQ(r.messages.count(QStringLiteral("On or near line 4:")), 0);
}

TEST(GCodeDrain, AlarmsAndCannotRun)
{
    GrblReplies r;
    QList<int> inFlight{5, 6};
    int buffered = 11, replies = 0, oks = 0;
    QByteArray line;
    r.serve("ALARM:1\nCannot run\n");
    r.thread->drainReplies(line, inFlight, buffered, replies, oks);
    EXPECT_TRUE(r.thread->errorSeen);
    EXPECT_EQ(replies, 0); // an alarm counts no reply; "Cannot run" is not GRBL's
    // The alarm freed the 5-byte line. "Cannot run" freed nothing on GRBL, so the 6-byte line is
    // still outstanding.
    EXPECT_EQ(inFlight, QList<int>{6});
    EXPECT_EQ(r.messages.count(QStringLiteral("On or near line 1:")), 1);

    Replies<FaeliteProOwner, Protocol_GCode_Thread_Faelite3> f;
    // Only the in-flight list and its byte count are set up again; replies and oks carry on from
    // 0, so the 1 expected below comes from this reply alone.
    inFlight = {5};
    buffered = 5;
    f.serve("Cannot run job\n");
    f.thread->drainReplies(line, inFlight, buffered, replies, oks);
    EXPECT_EQ(replies, 1);
    EXPECT_TRUE(inFlight.isEmpty());
    EXPECT_TRUE(f.thread->errorSeen);
}

} // namespace
