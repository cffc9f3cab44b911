// The JCZ board start-up against the fake board: the kind from each
// signature with the whole command stream of its start-up, the shared
// parameters by laser source, the standby word, the LMC2 dump and the
// parameter resend of request 1.

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "CoreGui/laser/galvo/jcz/jczrig.h"
#include "support/waitfor.h"

#include <QDebug>

#include <gtest/gtest.h>

using T = Protocol_JCZFiber_Thread;

namespace {

using Seq = std::vector<JczCmd>;

// Order matters in these lists, because the tests compare them with what the board recorded
// command by command.
void add(Seq &s, const Seq &more)
{
    s.insert(s.end(), more.begin(), more.end());
}

// The start-up as the board start-up steps give it, for the thread's default
// settings: a fiber source of fiber type 0, 5 kHz tickle of 1 µs, 80 kHz
// maximum, a 100 mm field, no ports, no correction table.
Seq sharedParams(int kind)
{
    // The words follow from the settings named above. 5 kHz is a period of 200 µs, sent as 2000
    // steps of 0.1 µs, and a 1 µs pulse is 20 steps of 50 ns. 80 kHz is 12.5 µs, so 0x1E and 0x06
    // both carry 125.
    Seq s = {jcz(0x15, 0), jcz(0x04), jcz(0x16, 0), jcz(0x1B, 1), jcz(0x17, 1), jcz(0x1C, 1),
             jcz(0x1D, 2000, 20, 1), jcz(0x1A, 200), jcz(0x1E, 125), jcz(0x06, 125)};
    // Kinds 2 and 5 get no 0x33. Kinds 4 and 6 pass both this test and the next one, so for them
    // 0x33 goes out ahead of 0x2E.
    if (kind == 1 || kind == 3 || kind == 4 || kind == 6 || kind == 7)
        s.push_back(jcz(0x33, 0));
    if (kind == 2 || kind == 4 || kind == 5 || kind == 6)
        s.push_back(jcz(0x2E, 0xFFB, 1, 0x199, 100));
    // 0x32 closes the shared part for all kinds. The laser source test relies on that when it
    // looks at the last command sent.
    s.push_back(jcz(0x32, 0, 164, 1000, 0x18));
    return s;
}

// Puts the kind's own tail behind the shared part. There are three tails: kinds 1 and 2, kinds 4
// and 5, and the rest (3, 6 and 7). It is kept apart from startup() because a parameter resend
// must give exactly this sequence without the identification before it.
Seq kindParams(int kind)
{
    Seq s = sharedParams(kind);
    if (kind == 1 || kind == 2) {
        add(s, {jcz(0x21, 0), jcz(0x3A)});
        // Kind 1 differs from kind 2 here by the two 0x31 commands alone; the commands around them
        // are the same.
        if (kind == 1)
            add(s, {jcz(0x31, 4), jcz(0x31, 1)});
        add(s, {jcz(0x3A), jcz(0x07), jcz(0x25), jcz(0x21, 0)});
    } else if (kind == 4 || kind == 5) {
        add(s, {jcz(0x3A), jcz(0x22, 0x7FF), jcz(0x3A), jcz(0x07), jcz(0x21, 0)});
    } else {
        add(s, {jcz(0x3A), jcz(0x21, 0), jcz(0x3A), jcz(0x22, 0xCCB), jcz(0x07), jcz(0x21, 0)});
    }
    // All three tails end with the same two commands.
    add(s, {jcz(0x07), jcz(0x0D, 0x8000, 0x8000)});
    return s;
}

// Builds the full stream connectBoard() must produce: a common opening, the identification steps
// of the kind's family, then kindParams().
Seq startup(int kind)
{
    // This is the one place where 0x07 carries a 1; the later ones carry 0. The resend test uses
    // that to tell an identification from a parameter upload.
    Seq s = {jcz(0x09), jcz(0x07, 1), jcz(0x09)};
    if (kind == 1 || kind == 2) {
        // Four passes of indexed 0x69 reads, 56, 56, 8 and 8 long, so 128 in all. The index starts
        // again at 0 in each pass. The dump test expects one log line for each of these passes.
        for (int pass = 0; pass < 4; ++pass)
            for (int i = 0; i < (pass < 2 ? 56 : 8); ++i)
                s.push_back(jcz(0x69, uint16_t(i)));
        if (kind == 2) {
            // Kind 2 reads eight more replies after the four passes. They belong to the command
            // stream, but kind 1 has no counterpart to them.
            add(s, {jcz(0x03), jcz(0x07), jcz(0x09), jcz(0x66), jcz(0x66)});
            for (int i = 0; i < 8; ++i)
                s.push_back(jcz(0x69, uint16_t(i)));
            add(s, {jcz(0x03), jcz(0x40, 1)});
        } else {
            add(s, {jcz(0x09), jcz(0x07), jcz(0x09), jcz(0x03), jcz(0x40, 1)});
        }
    } else {
        // The remaining kinds repeat the 0x09, 0x07, 0x09 group twice, this time with 0 in 0x07,
        // and send no 0x69 at all.
        for (int round = 0; round < 2; ++round)
            add(s, {jcz(0x09), jcz(0x07), jcz(0x09)});
        s.push_back(jcz(0x03));
    }
    add(s, kindParams(kind));
    return s;
}

// The parameters a start-up sent, from the correction upload on.
Seq paramsSent(const FakeJczBoard &board)
{
    // 0x15 is the first command of sharedParams(), so cutting there drops whatever the loop sent
    // earlier. If no 0x15 was recorded the result is empty.
    return commandsFrom(board.commands(), 0x15);
}

// Compares the opcode and ignores the parameters, so a caller can name an unwanted command without
// knowing the words it would carry.
bool contains(const Seq &s, uint16_t opcode)
{
    for (const JczCmd &c : s)
        if (c.opcode == opcode)
            return true;
    return false;
}

// Returns the first match as a pointer into the list passed in, or null when there is none. The
// list must therefore outlive the pointer, which is why callers keep the recorded commands in a
// local variable first.
const JczCmd *find(const Seq &s, uint16_t opcode)
{
    for (const JczCmd &c : s)
        if (c.opcode == opcode)
            return &c;
    return nullptr;
}

} // namespace

// Runs connectBoard() on the test's own thread with a fresh rig for each row, so no board kind,
// message or recorded command carries over from one signature to the next.
TEST(JczStartup, EachSignatureGivesItsKindStartupAndMessage)
{
    const struct
    {
        // b2 and b3 are the signature bytes. byte4 decides between kinds for 0x02/0x4C: 0x0C gives
        // kind 5, while 0x00 and 0x0D give kind 4. One signature byte is not enough: 0x23 in b3
        // means kind 6 after 0x01 but kind 4 after 0x02. The last row shows that an unknown
        // signature is run as kind 3.
        uint8_t b2, b3, byte4;
        // The rows all use source 1, a fiber laser, which is why the kind 5 row expects the remark
        // about a wrong laser type.
        int laserType;
        int kind;
        const char *message; // null: none
    } rows[] = {
        {0x08, 0x84, 0, 1, 1, "Found LMC2-Lite"},
        {0x20, 0x8C, 0, 1, 2, "Found LMC2-Lite-Digital"},
        {0x21, 0x84, 0, 1, 3, "Found USB-Lite"},
        {0x20, 0x94, 0, 1, 3, "Found USB-Lite"},
        {0x02, 0x84, 0, 1, 3, "Found USB-Lite"},
        {0x01, 0x23, 0, 1, 6, "Found LMC-Dynamic"},
        {0x02, 0x4C, 0x00, 1, 4, "Found LMC4"},
        {0x02, 0x4C, 0x0D, 1, 4, "Found LMC4"},
        {0x02, 0x4C, 0x0C, 1, 5, "Found LMC4 Digital - Wrong laser type chosen"},
        {0x02, 0x23, 0, 1, 4, "Found LMC4"},
        {0x23, 0xA4, 0, 1, 7, "Found USB-Lite dual-source"},
        {0x00, 0x00, 0, 1, 3, nullptr},
    };
    for (const auto &r : rows) {
        JczRig rig;
        rig.openDirect();
        rig.board.signature2 = r.b2;
        rig.board.signature3 = r.b3;
        rig.board.identifyByte4 = r.byte4;
        rig.thread->laserType = r.laserType;
        // connectBoard() starts from a connected link and moves it to idle when the start-up has
        // gone through, so the state is set by hand here.
        rig.thread->linkState = T::kConnected;
        rig.thread->connectBoard();
        const std::string what = QStringLiteral("%1 %2 %3").arg(r.b2, 2, 16).arg(r.b3, 2, 16).arg(r.byte4).toStdString();
        EXPECT_EQ(rig.thread->boardKind, r.kind) << what;
        EXPECT_EQ(rig.thread->linkState, T::kIdle) << what;
        // Compares the whole recorded stream, so an extra, missing or reordered command fails the
        // row, in the identification as well as in the parameters.
        EXPECT_EQ(rig.board.commands(), startup(r.kind)) << what;
        if (r.message) {
            // Compares the complete list, so a second message would fail too.
            EXPECT_EQ(rig.posted(), QStringList{QString::fromLatin1(r.message)}) << what;
        } else {
            // Untranslated, with the eight reply bytes (status 0x20 ready in byte 6).
            EXPECT_EQ(rig.posted(), QStringList{QStringLiteral("Unrecognized board signature: 0000000000002000")});
        }
    }

    // LMC4 Digital chosen with a CO2 source is no wrong choice.
    JczRig co2;
    // The same reply bytes as the kind 5 row above. Changing the source from 1 to 0 leaves the
    // kind at 5 and drops the remark from the message.
    co2.openDirect();
    co2.board.signature2 = 0x02;
    co2.board.signature3 = 0x4C;
    co2.board.identifyByte4 = 0x0C;
    co2.thread->laserType = 0;
    co2.thread->connectBoard();
    EXPECT_EQ(co2.thread->boardKind, 5);
    EXPECT_EQ(co2.posted(), QStringList{QStringLiteral("Found LMC4 Digital")});
}

// A reply that is too short must not be taken for an unknown board: no kind is set, no message is
// posted, and the link stays at connected instead of going to idle, so identification can be tried
// again.
TEST(JczStartup, AShortSignatureLeavesTheBoardToTheNextPass)
{
    JczRig rig;
    rig.openDirect();
    rig.board.shortReplies = true;
    rig.thread->linkState = T::kConnected;
    rig.thread->connectBoard();
    EXPECT_EQ(rig.thread->boardKind, 0);
    EXPECT_EQ(rig.thread->linkState, T::kConnected);
    EXPECT_TRUE(rig.posted().isEmpty());
}

// Calls sendStartupParamsShared() directly with the kind set by hand, so the recorded commands
// hold the shared parameters and no identification.
TEST(JczStartup, TheSharedParametersFollowTheLaserSource)
{
    const struct
    {
        const char *name;
        int kind, laserType, fiberType;
        bool pwm, onDemand;
        float simmer;
        // These need not be neighbours: other commands may stand between them, as long as the
        // order holds.
        Seq expected;    // in this order, among the parameters
        // Checked by opcode alone, so the parameters left at 0 in these entries mean nothing.
        Seq absent;      // opcodes that must not be sent
    } cases[] = {
        {"SPI with simmer", 3, 3, 0, true, false, 0.5f, {jcz(0x1B, 1), jcz(0x3C, 2048, 1), jcz(0x23, 0)}, {jcz(0x1E), jcz(0x06), jcz(0x33)}},
        {"CO2 without PWM", 3, 0, 0, false, false, 0, {jcz(0x1B, 0)}, {jcz(0x1E), jcz(0x06), jcz(0x33), jcz(0x23)}},
        {"CO2 with PWM", 3, 0, 0, true, false, 0, {jcz(0x1B, 0), jcz(0x1E, 125), jcz(0x06, 125)}, {jcz(0x33)}},
        {"UV", 3, 2, 0, true, false, 0, {jcz(0x1E, 125), jcz(0x06, 125), jcz(0x23, 0)}, {jcz(0x33), jcz(0x3C)}},
        {"other source", 3, 5, 0, true, false, 0, {jcz(0x17, 1)}, {jcz(0x1B), jcz(0x1E), jcz(0x33)}},
        {"MOPA on LMC2-Lite", 1, 1, 1, true, false, 0, {jcz(0x2F, 1), jcz(0x30, 0), jcz(0x33, 1)}, {jcz(0x2E)}},
        {"MOPA on demand", 1, 1, 1, true, true, 0, {jcz(0x2F, 1), jcz(0x30, 0), jcz(0x33, 0)}, {}},
        {"fiber type 3 on LMC4", 4, 1, 3, true, false, 0, {jcz(0x2F, 1), jcz(0x30, 0), jcz(0x33, 1), jcz(0x2E, 0xFFB, 1, 0x199, 100)}, {}},
        {"fiber type 2", 3, 1, 2, true, false, 0, {jcz(0x33, 0)}, {jcz(0x2F), jcz(0x30)}},
        {"MOPA on LMC2-Lite-Digital", 2, 1, 1, true, false, 0, {jcz(0x2E, 0xFFB, 1, 0x199, 100)}, {jcz(0x2F), jcz(0x30), jcz(0x33)}},
    };
    for (const auto &c : cases) {
        JczRig rig;
        rig.openDirect();
        T &t = *rig.thread;
        t.boardKind = c.kind;
        t.laserType = c.laserType;
        t.fiberType = c.fiberType;
        t.pwmEnabled = c.pwm;
        t.oscillatorOnDemand = c.onDemand;
        t.spiSimmer = c.simmer;
        // The simmer level and its switch are separate fields of the thread. Here any level other
        // than 0 turns the switch on, so 0.5 in the SPI row leads to 0x3C with 2048 and 1.
        t.simmerOn = c.simmer != 0;
        t.sendStartupParamsShared();
        const Seq sent = rig.board.commands();
        size_t at = 0;
        for (const JczCmd &want : c.expected) {
            // Walks forward through the sent commands and never back, which is what makes this a
            // check of order. Once a command is missing, at stands at the end of the list and the
            // later expectations of that case fail as well, so the first failure is the one to
            // read.
            while (at < sent.size() && !(sent[at] == want))
                ++at;
            EXPECT_LT(at, sent.size()) << c.name << ": missing or out of order " << testing::PrintToString(want);
        }
        for (const JczCmd &no : c.absent)
            EXPECT_FALSE(contains(sent, no.opcode)) << c.name << ": " << std::hex << no.opcode;
        EXPECT_EQ(sent.back().opcode, 0x32) << c.name;
        // The flag follows the fiber type and the kind, not the word sent in 0x33. Types 1 and 3
        // open the oscillator except on kind 2, which gets neither 0x2F nor 0x30. The on-demand
        // case sends 0x33 with 0 and still expects the flag to be set.
        EXPECT_EQ(t.oscillatorOpen, c.fiberType == 1 || c.fiberType == 3 ? c.kind != 2 : false) << c.name;
    }
}

// Checks how settings become 16-bit words, including settings that would not fit or make no sense.
TEST(JczStartup, TheStandbyAndFieldWords)
{
    const struct
    {
        float kHz, us;
        bool on;
        // The period is 10000 / kHz in steps of 0.1 µs, held between 1 and 32767. The width is µs
        // × 20 in steps of 50 ns, with the fraction dropped and nothing below 0. So 5 kHz and 1 µs
        // give 2000 and 20, and -5 kHz gives -2000, which is raised to 1.
        uint16_t period, width;
    } standby[] = {
        {5.0f, 1.0f, true, 2000, 20},
        {80.0f, 0.05f, false, 125, 1},
        {0.1f, 3.0f, true, 32767, 60},  // 100000 held to 32767
        {20000.0f, 0.04f, true, 1, 0},  // 0.5 raised to 1; 40 ns is no 50 ns unit
        {0.0f, -2.0f, true, 32767, 0},  // nonsense settings still give a word
        {-5.0f, 1.0f, true, 1, 20},
    };
    for (const auto &c : standby) {
        JczRig rig;
        rig.openDirect();
        rig.thread->sendStandby(c.kHz, c.us, c.on);
        // Expects exactly one command, with the on flag as its third word.
        EXPECT_EQ(rig.board.commands(), Seq{jcz(0x1D, c.period, c.width, c.on ? 1 : 0)}) << c.kHz << " " << c.us;
    }
    const struct
    {
        float field, maxFreq;
        // The scale word falls as the field grows, 164 for 100 mm against 55 for 300 mm. The
        // period is again in steps of 0.1 µs: 30 kHz is 333.3, sent as 333.
        uint16_t scale, period;
    } fields[] = {{100, 80, 164, 125}, {300, 30, 55, 333}, {110, 25, 149, 400}};
    for (const auto &c : fields) {
        JczRig rig;
        rig.openDirect();
        rig.thread->fieldSize = c.field;
        rig.thread->maxFreq = c.maxFreq;
        rig.thread->sendStartupParamsShared();
        const Seq sent = rig.board.commands();
        // find() gives null for a missing opcode, so the test ends here before the parameters of
        // 0x32 are read.
        ASSERT_NE(find(sent, 0x32), nullptr);
        EXPECT_EQ(find(sent, 0x32)->p[1], c.scale) << c.field;
        // 0x1E and 0x06 must carry the same period, both taken from the maximum frequency.
        EXPECT_EQ(find(sent, 0x1E)->p[0], c.period) << c.maxFreq;
        EXPECT_EQ(find(sent, 0x06)->p[0], c.period) << c.maxFreq;
    }
}

// Starts the same board twice, first with the debug flag off and then on. The dump must appear
// both times, the step messages only the second time.
TEST(JczStartup, TheLmc2DumpIsWrittenAlwaysAndTheStartupLogsItsSteps)
{
    // Created before the rig so that it already captures when the rig is built and the first
    // start-up runs.
    LogCapture log;
    JczRig rig;
    rig.openDirect();
    rig.board.signature2 = 0x08;
    rig.board.signature3 = 0x84;
    debugLogFlag = false; // the dump is written all the same
    rig.thread->connectBoard();
    EXPECT_FALSE(log.lines().contains(QStringLiteral("Running startup sequence")));
    debugLogFlag = true;
    // QDebug prints a byte array in quotation marks, so a line beginning with one is taken as a
    // dump line. The four read passes must give four such lines.
    const int dumpLines = [&] {
        int n = 0;
        for (const QString &l : log.lines())
            n += l.startsWith(QLatin1Char('"'));
        return n;
    }();
    EXPECT_EQ(dumpLines, 4);
    // This empties the board's record of commands. The captured log lines stay, so the first four
    // dumps are still in them below.
    rig.board.clearLog();
    rig.thread->connectBoard();
    // Byte 3 then byte 2 of each reply: the fake answers 0x1100 + index.
    QStringList expected;
    for (int pass = 0; pass < 4; ++pass) {
        QByteArray dump;
        // Two bytes for each reply, so the passes give 112, 112, 16 and 16 bytes.
        for (int i = 0; i < (pass < 2 ? 56 : 8); ++i)
            dump.append(char(0x11)).append(char(i));
        QString line;
        // Letting QDebug write the expected text gives it the same quoting and escapes for
        // unprintable bytes as the logged line. Trimming both sides removes the space QDebug puts
        // after a value.
        QDebug(&line) << dump;
        expected << line.trimmed();
    }
    QStringList dumps;
    for (const QString &l : log.lines())
        if (l.startsWith(QLatin1Char('"')))
            dumps << l.trimmed();
    // Skips the four dumps of the first start-up and compares those of the second.
    EXPECT_EQ(dumps.mid(4), expected);
    // These lines depend on the debug flag. The last one appears because no correction table has
    // been built for this rig.
    for (const char *line : {"Running startup sequence", "Running startup sequence (LMC2_Lite)",
                             "Sending startup params (Shared)", "Sending startup params (LMC2_Lite)",
                             "Sending null correction table"})
        EXPECT_TRUE(log.lines().contains(QString::fromLatin1(line))) << line;
}

// Runs the real loop, because it is the loop that picks up a request.
TEST(JczStartup, RequestOneResendsTheKindsParametersWithoutIdentifying)
{
    // One kind for each of the three parameter tails in kindParams().
    for (const auto &[b2, b3, kind] : {std::tuple{0x02, 0x23, 4}, std::tuple{0x21, 0x84, 3}, std::tuple{0x08, 0x84, 1}}) {
        JczRig rig;
        // The signature has to be in place before the thread starts, since the loop identifies the
        // board on its own.
        rig.board.signature2 = uint8_t(b2);
        rig.board.signature3 = uint8_t(b3);
        rig.start();
        ASSERT_TRUE(rig.waitState(T::kIdle));
        ASSERT_TRUE(pollUntil([&] { return rig.thread->boardKind == kind; }, kHangMs));
        // Removes the start-up from the record, so a 0x09 found below could not be a leftover of
        // it.
        rig.board.clearLog();
        // Cleared before the request is posted. In the other order the thread could finish first,
        // and its answer would then be overwritten with false, leaving the wait below to run out.
        rig.thread->requestDone = false;
        rig.thread->request = T::kResendParameters;
        ASSERT_TRUE(pollUntil([&] { return rig.thread->request == 0 && rig.thread->requestDone; }, kHangMs));
        // A margin for commands still on their way to the board when the request already reads as
        // answered.
        QThread::msleep(20);
        const Seq sent = paramsSent(rig.board);
        const Seq want = kindParams(kind);
        // More commands than wanted are allowed, because the loop keeps running and may add its
        // own after the parameters. The check also keeps the iterator range below inside the list.
        ASSERT_GE(sent.size(), want.size()) << kind;
        EXPECT_EQ(Seq(sent.begin(), sent.begin() + long(want.size())), want) << kind;
        for (const JczCmd &c : rig.board.commands()) {
            // 0x09, and 0x07 with a 1, open every identification in startup(), so neither may turn
            // up in a resend.
            EXPECT_NE(c.opcode, 0x09) << kind;
            EXPECT_FALSE(c.opcode == 0x07 && c.p[0] == 1) << kind;
        }
        // The correction goes out at the head of the parameters, so nothing is left pending after
        // them.
        EXPECT_FALSE(rig.owner.correctionPending);
    }
}
