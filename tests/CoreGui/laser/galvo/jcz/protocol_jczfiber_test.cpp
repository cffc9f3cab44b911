// The JCZ protocol object's own routines: the field move onto the list, the
// correction tables from the factors or a correction file, the resend
// request, and the board type.

#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/galvo/jcz/corfiles.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"
#include "fakes/jcz/fakejczboard.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Cmd = FakeJczBoard::Command;

std::vector<Cmd> commandsOf(const QByteArray &bytes)
{
    return FakeJczBoard::decodePacket(bytes);
}

} // namespace

// Moves are only queued here: the thread is not started, so the encoded commands stay in
// pendingList, where they can be decoded.
TEST(JczProtocol, FieldMovesGoThroughTheGalvoTransform)
{
    Protocol_JCZFiber p;
    p.thread = std::make_unique<Protocol_JCZFiber_Thread>();
    // (a·x + c·y + e, b·x + d·y + f)
    p.galvoTransform = Matrix2(2, 0, 1, 3, 10, 20);
    // x is 2·100 + 1·50 + 10 = 260 and y is 0·100 + 3·50 + 20 = 170. The second point gives 270
    // and 200 in the same way. A matrix applied with b and c exchanged would give other numbers.
    p.queueMoveTo(false, Point2(100, 50));
    p.queueMoveTo(true, Point2(100, 60));
    const std::vector<Cmd> got = commandsOf(p.thread->pendingList);
    // Two moves make three commands: the list begins with one of its own, so the moves are at 1
    // and 2.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].opcode, 0x8001);
    // Board coordinates are unsigned, so 32768 is added and a mapped 0 lies in the middle of the
    // 16-bit range.
    EXPECT_EQ(got[1].p[0], 260 + 32768);
    EXPECT_EQ(got[1].p[1], 170 + 32768);
    EXPECT_EQ(got[2].opcode, 0x8005);
    EXPECT_EQ(got[2].p[0], 270 + 32768);
    EXPECT_EQ(got[2].p[1], 200 + 32768);
}

// Compares the tables with a second, independent version of the formula, and checks that neutral
// factors give no table at all.
TEST(JczProtocol, CorrectionTablesFollowTheFactors)
{
    Protocol_JCZFiber p;
    // Neutral factors leave both tables empty, yet the correction is marked as pending, because a
    // board that holds an older table has to be told about the change as well.
    p.buildCorrectionTables();
    EXPECT_TRUE(p.correctionTableX.empty());
    EXPECT_TRUE(p.correctionTableY.empty());
    EXPECT_TRUE(p.correctionPending);

    p.settings.galvo1Trapezoid = 1.01f;
    p.buildCorrectionTables();
    ASSERT_EQ(p.correctionTableX.size(), 65u * 65u);
    EXPECT_EQ(p.correctionTableX.size() * 2, 8450u);
    // The grid has 65 × 65 points, with i and j from -32 to 32 and 0 at the centre. The trapezoid
    // term is a product of both coordinates, so it vanishes on both axes. In the corner i = j = 32
    // it is 0.01 × 4 × 8191, about 328.
    for (int i = -32; i <= 32; ++i) {
        for (int j = -32; j <= 32; ++j) {
            if (i == 0 || j == 0) {
                EXPECT_EQ(p.correctionTableX[size_t((j + 32) * 65 + (i + 32))], 0) << i << " " << j;
            }
        }
    }

    // Every word against the formula written out on its own.
    p.settings.galvo1Bulge = 1.2f;
    p.settings.galvo1Skew = 0.99f;
    p.settings.galvo2Bulge = 0.9f;
    p.settings.galvo2Skew = 1.03f;
    p.settings.galvo2Trapezoid = 0.97f;
    p.buildCorrectionTables();
    const long double theta = 3.0L * 3.14159265358979323846L / 180.0L;
    // u runs along the galvo's own axis and y across it, both from -1 to 1.
    auto expected = [&](double bulge, double skew, double trap, int i, int j) {
        const long double u = i / 32.0L, y = j / 32.0L;
        // Falls from 4096 × 8 × (bulge - 1) at y = 0 to 0 at y = ±1. A factor of 1 makes it vanish
        // everywhere.
        const long double bulgeTerm =
            (std::cos(std::fabs(y) * theta) - std::cos(theta)) * 4096.0L / (1 - std::cos(theta)) * (bulge - 1) * 8;
        const long double trapTerm = (trap - 1) * 4 * 8191 * y;
        const long double skewTerm = (skew - 1) * 4 * 4095 * y;
        // Skew is added outside the product with u, so it shifts the points at u = 0 too. That is
        // why the zero check above is made before a skew is set.
        const long w = std::lround(double(u * (bulgeTerm + trapTerm) + skewTerm));
        // A bulge of 1.2 gives about 6554 at u = 1, y = 0, which is held to 4095.
        const uint16_t mag = uint16_t(std::min(std::labs(w), 4095L));
        // Bit 15 is the sign and the rest the amount, not two's complement: -164 becomes 0x80A4.
        return uint16_t(w < 0 ? mag | 0x8000 : mag);
    };
    // Counts the differences and checks them once, so a wrong formula gives one failure instead of
    // up to 8450.
    int mismatches = 0;
    for (int i = -32; i <= 32; ++i) {
        for (int j = -32; j <= 32; ++j) {
            const uint16_t g1 = expected(p.settings.galvo1Bulge, p.settings.galvo1Skew, p.settings.galvo1Trapezoid, i, j);
            const uint16_t g2 = expected(p.settings.galvo2Bulge, p.settings.galvo2Skew, p.settings.galvo2Trapezoid, i, j);
            // i is the galvo's own axis for both tables, but it is the column in the X table and
            // the row in the Y table. The point i = 1, j = 0 is word 2113 in X and word 2177 in Y.
            mismatches += p.correctionTableX[size_t((j + 32) * 65 + (i + 32))] != g1;
            mismatches += p.correctionTableY[size_t((i + 32) * 65 + (j + 32))] != g2;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Negative words are sign and magnitude.
    const uint16_t corner = p.correctionTableY[size_t(0 * 65 + 64)]; // i = -32, j = 32
    EXPECT_EQ(corner, expected(p.settings.galvo2Bulge, p.settings.galvo2Skew, p.settings.galvo2Trapezoid, -32, 32));

    // Going back to neutral factors must empty the tables again, not leave the earlier ones or a
    // table of zeros.
    p.settings.galvo1Bulge = p.settings.galvo1Skew = p.settings.galvo1Trapezoid = 1.0f;
    p.settings.galvo2Bulge = p.settings.galvo2Skew = p.settings.galvo2Trapezoid = 1.0f;
    p.buildCorrectionTables();
    EXPECT_TRUE(p.correctionTableX.empty());
}

// The kind is stored in the thread, but it is answered only while a connection is set as well.
// Taking away either one gives 0 again.
TEST(JczProtocol, BoardTypeNeedsAConnectionAndAThread)
{
    Protocol_JCZFiber p;
    EXPECT_EQ(p.boardType(), 0);
    p.thread = std::make_unique<Protocol_JCZFiber_Thread>();
    p.thread->boardKind = 3;
    EXPECT_EQ(p.boardType(), 0);
    Connection_LibUSB c;
    p.setConnection(&c);
    EXPECT_EQ(p.boardType(), 3);
    p.thread.reset();
    EXPECT_EQ(p.boardType(), 0);
    // c is declared after p and so destroyed before it. Detaching here means p no longer points to
    // it by then.
    p.setConnection(nullptr);

    // The index is the board kind. 0 and 8 lie outside the known kinds 1 to 7 and give an empty
    // name.
    const char *names[] = {"", "LMC2-Lite", "LMC2-Lite-Digital", "USB-Lite", "LMC4", "LMC4-Digital",
                           "LMC-Dynamic", "USB-Lite (dual source)", ""};
    for (int t = 0; t < 9; ++t)
        EXPECT_EQ(Protocol_JCZFiber::boardName(t), QString::fromLatin1(names[t])) << t;

    // The factory's object is deleted through the Protocol base class here.
    std::unique_ptr<Protocol> made(createProtocol_JCZFiber());
    EXPECT_EQ(made->name(), QStringLiteral("JCZFiber"));
}

// Covers the order of sources: a valid file decides alone, even when it brings no table, and the
// factors count only when the file is not valid.
TEST(JczProtocol, ACorrectionFileReplacesTheFactorsTables)
{
    QTemporaryDir dir;
    // Fills the file's table with values that depend on the index k, so a shifted or exchanged
    // table would show up.
    const QString withTable = corfiles::writeFile(dir.filePath(QStringLiteral("t.cor")), corfiles::format2(595.78, [](int k, qint32 &x, qint32 &y) {
        x = k % 7;
        y = -(k % 5);
    }));
    const double lens[6] = {1.1, 1.2, 1.3, 1.4, 1.5, 1.6};
    const QString noTable = corfiles::writeFile(dir.filePath(QStringLiteral("n.cor")), corfiles::format1(false, lens));
    const QString shortTable = corfiles::writeFile(dir.filePath(QStringLiteral("s.cor")), corfiles::format1(true, lens).left(68127));

    Protocol_JCZFiber p;
    p.settings.galvo1Bulge = 1.2f; // the factors would build a table
    p.settings.correctionFile = dir.filePath(QStringLiteral("missing.cor"));
    p.buildCorrectionTables();
    EXPECT_FALSE(p.corValid);
    ASSERT_EQ(p.correctionTableX.size(), 4225u);
    // A table that is not all zeros shows that the factors were used in place of the missing file.
    EXPECT_NE(p.correctionTableX, std::vector<uint16_t>(4225, 0));

    p.settings.correctionFile = withTable;
    // Cleared so that the check below shows the rebuild setting it again.
    p.correctionPending = false;
    p.buildCorrectionTables();
    EXPECT_TRUE(p.corValid);
    EXPECT_TRUE(p.corHasTable);
    EXPECT_TRUE(p.correctionPending);
    ASSERT_EQ(p.correctionTableX.size(), 4225u);
    // At index 8, x is 8 % 7 = 1 and y is -(8 % 5) = -3, which becomes 0x8003 in the sign and
    // magnitude form.
    EXPECT_EQ(p.correctionTableX[8], 1);
    EXPECT_EQ(p.correctionTableY[8], 0x8003);

    // A valid file that gives no table leaves the board without correction,
    // not with what an earlier file or the factors built.
    for (const QString &file : {noTable, shortTable}) {
        // Loads a full table first, so that the empty ones below prove the old table was dropped.
        p.settings.correctionFile = withTable;
        p.buildCorrectionTables();
        ASSERT_FALSE(p.correctionTableX.empty());
        p.settings.correctionFile = file;
        p.buildCorrectionTables();
        // corValid speaks for the file as a whole, so it stays true although no table came out of
        // it.
        EXPECT_TRUE(p.corValid) << file.toStdString();
        EXPECT_TRUE(p.correctionTableX.empty()) << file.toStdString();
        EXPECT_TRUE(p.correctionTableY.empty()) << file.toStdString();
    }
}

// There is one request slot, so the resend may be posted only when the slot is empty.
TEST(JczProtocol, NewTablesAskForTheStartupParametersOnlyOverNoOtherRequest)
{
    Protocol_JCZFiber p;
    p.buildCorrectionTables(); // no thread: nothing to ask
    p.thread = std::make_unique<Protocol_JCZFiber_Thread>(&p);
    // A pending start, stop or axis request is kept; the tables stay
    // pending for the thread to send before its next list.
    const struct
    {
        // Only 0 changes, to 1, which is the resend itself. The other numbers must come out as
        // they went in.
        int before, after;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {5, 5}, {7, 7}, {9, 9}};
    for (const auto &c : cases) {
        p.thread->request = c.before;
        // Set to true beforehand, so a change made by buildCorrectionTables() would be seen.
        p.thread->requestDone = true;
        p.buildCorrectionTables();
        EXPECT_EQ(p.thread->request, c.after) << c.before;
        EXPECT_TRUE(p.thread->requestDone); // left alone
        EXPECT_TRUE(p.correctionPending);
    }
}

// ---- the protocol object ----

#include "CoreGui/laser/galvo/jcz/jczrig.h"
#include "CoreGui/laser/identify/deviceprobes.h"
#include "CoreGui/laser/protocolsupport.h"
#include "model/document/laserdevice.h"
#include "platform/timerfunctions.h"
#include "support/waitfor.h"

#include <QElapsedTimer>

using JT = Protocol_JCZFiber_Thread;

TEST(JczProtocol, UsbIdsAndTheLibusbConnection)
{
    Protocol_JCZFiber p;
    // The 7 already in the list must survive, which shows that usbIds() appends. An id holds the
    // vendor in the upper 16 bits and the product in the lower: 0x9588 and 0x9899.
    QList<quint32> ids{7};
    EXPECT_TRUE(p.usbIds(ids));
    EXPECT_EQ(ids, (QList<quint32>{7, 0x95889899u, 0x95889980u}));

    Connection_LibUSB usb;
    // setConnection() also configures the connection it is given, with the same two ids and the
    // endpoints the rig sets by hand.
    p.setConnection(&usb);
    EXPECT_EQ(p.connection, &usb);
    EXPECT_EQ(usb.outEndpoint, 0x02);
    EXPECT_EQ(usb.inEndpoint, 0x88);
    EXPECT_EQ(usb.allowedIds, (QList<uint32_t>{0x95889899u, 0x95889980u}));
    EXPECT_EQ(p.machineFileFilter(), QStringList{QString()});
    EXPECT_TRUE(p.machineFileType().isEmpty());
}

TEST(JczProtocol, TimerResolutionIsHeldForTheObjectsLife)
{
    // Counted against the value before, so requests held elsewhere do not disturb the test.
    const int before = fineTimerResolutionRequests();
    {
        Protocol_JCZFiber p;
        EXPECT_EQ(fineTimerResolutionRequests(), before + 1);
    }
    EXPECT_EQ(fineTimerResolutionRequests(), before);
}

// The thread works on its own copies of the settings. Most values here are chosen to show that
// loading converts, forces or passes on what the device holds.
TEST(JczProtocol, LoadingHandsTheThreadItsCopies)
{
    LaserDevice device;
    device.width = 100.0f;
    device.height = 80.0f;
    device.setSettingInt("ReadyPortBit", 4);
    device.setSettingBool("ReadyBitHigh", false);
    device.setSettingInt("DoneMarkDuration", 70);
    device.setSettingBool("StartMarkPulseMode", false);
    device.setSettingInt("Laser_Type", 1);
    device.setSettingBool("Laser_PWMEnabled", false);
    device.setSettingFloat("Laser_UV_MinPulse", 2.7f);
    device.setSettingFloat("Laser_UV_MaxPulse", 30.9f);
    device.setSettingFloat("Default_JumpSpeed", 3000.0f);
    device.setSettingFloat("RedDotRestX", 10.0f);
    device.setSettingFloat("RedDotRestY", -5.0f);
    device.setSettingFloat("FieldAngle", 90.0f);

    Protocol_JCZFiber p;
    // Without a thread at this point there would be nothing to receive the copies.
    p.thread = std::make_unique<JT>(&p);
    p.setDevice(&device);
    p.loadDeviceSettings();
    const JT &t = *p.thread;
    EXPECT_EQ(t.readyPortBit, 4);
    EXPECT_FALSE(t.readyBitHigh);
    EXPECT_EQ(t.doneMarkDuration, 70);
    EXPECT_FALSE(t.markLatch.releaseMode);
    EXPECT_TRUE(t.pwmEnabled); // forced for a fiber source
    // The pulse limits lose their fraction: 2.7 becomes 2 and 30.9 becomes 30, so neither is
    // rounded up.
    EXPECT_EQ(t.uvMinPulse, 2.0f);
    EXPECT_EQ(t.uvMaxPulse, 30.0f);
    EXPECT_EQ(t.defaultJumpSpeed, 3000.0f);
    // The field is 100 mm although the height is 80, so the smaller side does not limit it.
    EXPECT_EQ(t.fieldSize, 100.0f);
    // The rest point through the transform of these settings: 90° turns
    // (10, -5) into (-5, -10) before the 655.35 units per mm.
    EXPECT_NEAR(t.redDotRestX, -5 * 655.35, 0.05);
    EXPECT_NEAR(t.redDotRestY, -10 * 655.35, 0.05);
    EXPECT_EQ(t.request, JT::kResendParameters); // the tables go to the board
}

TEST(JczProtocol, InitNeedsAConnectionAndMakesOneThread)
{
    // The board and the connection outlive the protocol's thread.
    FakeJczBoard board;
    Connection_LibUSB usb;
    Protocol_JCZFiber p;
    EXPECT_FALSE(p.init());
    EXPECT_FALSE(p.thread);
    EXPECT_FALSE(p.isConnected());
    p.setConnection(&usb);
    ASSERT_TRUE(p.init());
    JT *first = p.thread.get();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isRunning());
    // A second init() succeeds without replacing the running thread, so pointers to it stay valid.
    EXPECT_TRUE(p.init());
    EXPECT_EQ(p.thread.get(), first);
    // init() only starts the thread. The link comes up later on that thread, so the test has to
    // poll for it.
    EXPECT_TRUE(pollUntil([&] { return p.isConnected(); }, kHangMs));
    EXPECT_EQ(p.boardType(), 3);
}

// Sets the thread's fields by hand without starting it, so each answer can be checked against an
// exact state.
TEST(JczProtocol, AnswersFollowTheThreadsFlags)
{
    Protocol_JCZFiber p;
    EXPECT_FALSE(p.isBusy());
    // -1 means that there is no value to give, which keeps it apart from a progress or time of 0.
    EXPECT_EQ(p.jobProgress(), -1.0f);
    EXPECT_EQ(p.elapsedJobTime(), -1.0f);
    EXPECT_FALSE(p.isPaused());
    EXPECT_FALSE(p.galvoQuery());
    EXPECT_EQ(p.readInputPorts(), 0);
    p.thread = std::make_unique<JT>(&p);
    JT &t = *p.thread;

    struct Case
    {
        int link, request;
        bool done, busy, paused, expected;
    };
    // The link decides first: at 0 nothing else counts, and at 1 or 4 the object is busy without
    // any other sign. At 3 a single one of the four is enough: a request, an unfinished answer, a
    // busy board or a paused one.
    const Case busy[] = {
        {0, 2, false, true, true, false}, // disconnected: never busy
        {3, 0, true, false, false, false},
        {3, 0, true, true, false, true},
        {3, 0, true, false, true, true},
        {3, 9, true, false, false, true},
        {3, 0, false, false, false, true},
        {1, 0, true, false, false, true},
        {4, 0, true, false, false, true},
    };
    for (const Case &c : busy) {
        t.linkState = c.link;
        t.request = c.request;
        t.requestDone = c.done;
        t.boardBusy = c.busy;
        t.boardPaused = c.paused;
        EXPECT_EQ(p.isBusy(), c.expected) << c.link << " " << c.request << " " << c.done << c.busy << c.paused;
    }
    for (int s : {0, 1, 3, 4}) {
        t.linkState = s;
        EXPECT_EQ(p.isConnected(), s == 3 || s == 4) << s;
        EXPECT_EQ(p.isReady(), s == 3 || s == 4) << s;
    }

    // Packet counts alone make no progress. The same 1 of 4 gives -1 while the board is not busy
    // and 0.25 once it is.
    t.boardBusy = false;
    t.packetsQueued = 4;
    t.packetsSent = 1;
    EXPECT_EQ(p.jobProgress(), -1.0f);
    t.boardBusy = true;
    EXPECT_EQ(p.jobProgress(), 0.25f);
    // With nothing queued there is nothing to divide by, so the answer is -1 again.
    t.packetsQueued = 0;
    EXPECT_EQ(p.jobProgress(), -1.0f);

    // A frame has no job time.
    t.jobTimer.start();
    t.executionStarted = true;
    t.jobMode = false;
    EXPECT_EQ(p.elapsedJobTime(), -1.0f);
    t.jobMode = true;
    EXPECT_GE(p.elapsedJobTime(), 0.0f);
    EXPECT_LT(p.elapsedJobTime(), 60.0f);
    t.executionStarted = false;
    EXPECT_EQ(p.elapsedJobTime(), -1.0f);

    t.inputWord = 0x1234;
    EXPECT_EQ(p.readInputPorts(), 0x1234);

    // Runs one past the last kind as well; only kind 7, the dual source board, says yes.
    for (int kind = 0; kind <= 8; ++kind) {
        t.boardKind = kind;
        EXPECT_EQ(p.SupportsAutoLaserSelect(), kind == 7) << kind;
    }
}

// Steps one object through a chain of states. Most steps start from the request the previous one
// left, so their order matters.
TEST(JczProtocol, JobControlRequestsAndAStopNeverLost)
{
    Protocol_JCZFiber p;
    EXPECT_FALSE(p.pause());
    EXPECT_FALSE(p.resume());
    EXPECT_FALSE(p.stop());
    p.thread = std::make_unique<JT>(&p);
    JT &t = *p.thread;
    // Off the link no stop reaches the board, which may mark on by itself.
    EXPECT_FALSE(p.stop());
    // From here the link counts as up, so the answers now depend on the request and the board
    // flags.
    t.linkState = JT::kIdle;

    // Nothing runs: no pause to make, and a stop has nothing to stop.
    EXPECT_FALSE(p.pause());
    EXPECT_EQ(t.request, 0);
    EXPECT_FALSE(p.resume());
    EXPECT_TRUE(p.stop());
    EXPECT_EQ(t.request, 0);
    // A list queued but not begun: the pause is asked again once it runs;
    // the stop takes the list as it stands.
    t.request = JT::kStartList;
    EXPECT_FALSE(p.pause());
    EXPECT_EQ(t.request, JT::kStartList);
    EXPECT_TRUE(p.stop());
    EXPECT_EQ(t.request, JT::kStop);
    t.request = 0;

    // A running board makes the pause possible. The pending axis move shows that a pause, unlike
    // new correction tables, may take over a used request slot.
    t.boardBusy = true;
    t.request = JT::kMoveAxis;
    t.requestDone = true;
    EXPECT_TRUE(p.pause());
    EXPECT_EQ(t.request, JT::kPause); // replaces what was there
    EXPECT_TRUE(t.requestDone);       // left alone
    // Once the board is paused, a second pause is refused and a resume accepted.
    t.boardPaused = true;
    EXPECT_FALSE(p.pause());
    EXPECT_TRUE(p.resume());
    EXPECT_EQ(t.request, JT::kResume);
    EXPECT_TRUE(p.stop());
    EXPECT_EQ(t.request, JT::kStop);
    // A pending stop stays a stop.
    EXPECT_FALSE(p.resume());
    EXPECT_EQ(t.request, JT::kStop);
    t.boardPaused = false;
    EXPECT_FALSE(p.pause());
    EXPECT_EQ(t.request, JT::kStop);
    // Rebuilding the tables wants to post a resend, which must not push out the stop either.
    p.buildCorrectionTables();
    EXPECT_EQ(t.request, JT::kStop);
    // Without busy, a paused board still takes a stop.
    t.boardBusy = false;
    t.boardPaused = true;
    t.request = 0;
    EXPECT_TRUE(p.stop());
}

TEST(JczProtocol, AxisMovesStoreTheirValuesAndRefuseABusyThread)
{
    Protocol_JCZFiber p;
    // The order is axis index, three parameters, target and prepare flag, as the checks after the
    // accepted move show.
    GalvoAxisMove move{1, 200, 3000, 150, -4000, true};
    EXPECT_FALSE(p.moveGalvoAxis(move));
    // A value no read would leave by chance, so an untouched out can be recognised at the end.
    int out = 77;
    EXPECT_FALSE(p.galvoAxisValue(0, 10, out));
    p.thread = std::make_unique<JT>(&p);
    JT &t = *p.thread;

    struct Refusal
    {
        bool boardBusy, axisBusy;
        int request;
    };
    // One reason at a time: a busy board, a busy axis, or a request already in the slot. Any of
    // them refuses both the move and the read and leaves the slot as it was.
    for (const Refusal &r : {Refusal{true, false, 0}, Refusal{false, true, 0}, Refusal{false, false, 9}}) {
        t.boardBusy = r.boardBusy;
        t.axisBusy = r.axisBusy;
        t.request = r.request;
        EXPECT_FALSE(p.moveGalvoAxis(move));
        EXPECT_FALSE(p.galvoAxisValue(0, 10, out));
        EXPECT_EQ(t.request, r.request);
    }
    t.boardBusy = t.axisBusy = false;
    t.request = 0;
    // The values must be in the thread along with the request, because the loop reads them when it
    // takes the request up.
    ASSERT_TRUE(p.moveGalvoAxis(move));
    EXPECT_EQ(t.request, JT::kMoveAxis);
    EXPECT_FALSE(t.requestDone);
    EXPECT_EQ(t.axisIndex, 1);
    EXPECT_EQ(t.axisParam1, 200);
    EXPECT_EQ(t.axisParam2, 3000);
    EXPECT_EQ(t.axisParam3, 150);
    EXPECT_EQ(t.axisTarget, -4000);
    EXPECT_TRUE(t.axisPrepare);

    // A time-out of 0 posts the read and answers 0 at once.
    t.request = 0;
    EXPECT_FALSE(p.galvoAxisValue(1, 0, out));
    EXPECT_EQ(t.request, JT::kReadAxis);
    EXPECT_EQ(t.axisIndex, 1);
    EXPECT_EQ(out, 77);
}

TEST(JczProtocol, AxisPositionAndMoveThroughTheBoard)
{
    JczRig rig;
    ASSERT_TRUE(rig.startIdle());
    // The loop is running by now, so the position is changed under the board's lock.
    rig.board.locked([&] { rig.board.axisPosition = -123456; }); // start-up's 0x03 zeroed it
    int out = 0;
    ASSERT_TRUE(rig.owner.galvoAxisValue(0, 3000, out));
    EXPECT_EQ(out, -123456);

    GalvoAxisMove move{0, 100, 2000, 50, 3000, false};
    ASSERT_TRUE(rig.owner.moveGalvoAxis(move));
    // A posted move makes the object busy, so this waits until the thread has answered it before
    // the record is read.
    ASSERT_TRUE(pollUntil([&] { return !rig.owner.isBusy(); }, kHangMs));
    const auto sent = rig.board.commands();
    // Searches the whole record, since the loop's own commands may stand before or after the move.
    EXPECT_NE(std::find(sent.begin(), sent.end(), jcz(0x29, 3000, 0)), sent.end());
}

TEST(JczProtocol, RestoreStatusOutputsPostsOnlyOverNoRequestAndWaitsBounded)
{
    Protocol_JCZFiber p;
    p.RestoreStatusOutputs(); // no thread: nothing
    p.thread = std::make_unique<JT>(&p);
    JT &t = *p.thread;
    t.linkState = JT::kIdle;
    // Shortened because no thread runs in this part, so the call waits its full time.
    p.waits.restoreOutputsMs = 40;
    QElapsedTimer timer;
    timer.start();
    p.RestoreStatusOutputs(); // nobody answers: the wait ends at its limit
    EXPECT_GE(timer.elapsed(), 40);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(t.request, JT::kRestoreOutputs);
    EXPECT_FALSE(t.requestDone);
    // A foreign request must survive: restoring the outputs may wait for the next chance, the axis
    // move may not be lost.
    t.request = JT::kMoveAxis;
    p.RestoreStatusOutputs();
    EXPECT_EQ(t.request, JT::kMoveAxis);

    // On the board: the outputs come back and the wait ends early.
    JczRig rig;
    // Written straight into the settings, as this rig has no device. Loading then passes the two
    // port bits on to the thread, which has to happen before it starts.
    rig.owner.settings.readyPortBit = 0;
    rig.owner.settings.busyPortBit = 1;
    rig.owner.loadDeviceSettings();
    rig.start();
    ASSERT_TRUE(rig.waitState(JT::kIdle));
    ASSERT_TRUE(pollUntil([&] { return !rig.owner.isBusy(); }, kHangMs));
    rig.board.clearLog();
    timer.restart();
    rig.owner.RestoreStatusOutputs();
    EXPECT_LT(timer.elapsed(), 2000);
    // The slot is empty when the call returns, so the wait ended with an answer and not at its
    // limit.
    EXPECT_EQ(rig.thread->request, 0);
    // Ready on, busy off (the thread answers the request before it writes them).
    EXPECT_TRUE(pollUntil(
        [&] {
            const auto sent = rig.board.commands();
            // Ready is bit 0 and busy bit 1, so the mask 3 picks out both, and 1 means ready set
            // and busy clear.
            return std::any_of(sent.begin(), sent.end(), [](const JczCmd &c) { return c.opcode == 0x21 && (c.p[0] & 3) == 1; });
        },
        kHangMs));
}

TEST(JczProtocol, RedLightAlwaysIsStoredAndHandedToTheThread)
{
    LaserDevice device;
    Protocol_JCZFiber p;
    p.setRedLight(true); // no device, no thread
    EXPECT_TRUE(p.settings.redLightAlways);
    p.setDevice(&device);
    p.thread = std::make_unique<JT>(&p);
    p.setRedLight(false);
    // Starts as the opposite of the expected value, so a read that changed nothing would fail.
    bool stored = true;
    ASSERT_TRUE(device.getSettingBool("RedLightAlways", stored));
    EXPECT_FALSE(stored);
    EXPECT_FALSE(p.thread->redLightAlways);
    p.setRedLight(true);
    EXPECT_TRUE(p.thread->redLightAlways);
}

TEST(JczProtocol, ResetFieldCorrectionIsNeutralInTheObjectOnly)
{
    LaserDevice device;
    device.width = device.height = 150.0f;
    device.setSettingFloat("FieldAngle", 30.0f);
    device.setSettingFloat("Galvo_1_Scale", 1.5f);
    device.setSettingFloat("Galvo_2_Bulge", 1.1f);
    device.setSettingBool("Galvo_1_is_X", false);
    device.setSettingString("CorrectionFile", QStringLiteral("/nowhere.cor"));
    Protocol_JCZFiber p;
    p.thread = std::make_unique<JT>(&p);
    p.setDevice(&device);
    p.loadDeviceSettings();
    // The file cannot be read, so the factors apply. A bulge on galvo 2 alone is enough to fill
    // the X table too, since both tables are built together.
    ASSERT_FALSE(p.correctionTableX.empty());
    // Loading has posted a resend already. Emptying the slot makes the check below prove that the
    // reset posts its own.
    p.thread->request = 0;

    p.ResetFieldCorrection();
    EXPECT_TRUE(p.settings.correctionFile.isEmpty());
    EXPECT_EQ(p.settings.fieldSize, 100.0f);
    EXPECT_FLOAT_EQ(p.galvoTransform.a, 655.35f);
    EXPECT_FLOAT_EQ(p.galvoTransform.d, 655.35f);
    EXPECT_EQ(p.galvoTransform.b, 0.0f);
    EXPECT_TRUE(p.correctionTableX.empty());
    EXPECT_EQ(p.thread->fieldSize, 100.0f);
    EXPECT_TRUE(p.thread->galvo1IsX);
    // Back to the 100 mm field and a scale of 1: 655.35 × 1.278 / 1000 is about 0.8375.
    EXPECT_NEAR(p.thread->speedFactor, 655.35 * 1.278 / 1000.0, 1e-9);
    EXPECT_EQ(p.thread->request, JT::kResendParameters);
    float angle = 0.0f;
    // The device keeps its 30 degrees, so loading the settings again would bring the correction
    // back.
    ASSERT_TRUE(device.getSettingFloat("FieldAngle", angle));
    EXPECT_EQ(angle, 30.0f);
}

TEST(JczProtocol, ProbeFindsTheBoardAndNamesIt)
{
    FakeJczBoard board;
    board.signature2 = 0x02;
    board.signature3 = 0x4C; // LMC4
    QList<DiscoveredDevice> found;
    // The probe object writes what it finds into the list it was given, so the results are read
    // from found.
    DeviceProbes probes(found);
    ASSERT_TRUE(probes.probeJCZFiber(QString()));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].typeName, QStringLiteral("JCZFiber"));
    // The board name in brackets comes from the signature, so the probe must have identified the
    // board and not just matched its USB id.
    EXPECT_EQ(found[0].description, QStringLiteral("JCZFiber (LMC4)"));
    EXPECT_EQ(found[0].connectionType, 5);
}

TEST(JczProtocol, DestructionEndsTheThreadWithItsShutdown)
{
    // The board and the connection are declared outside the inner block because the thread still
    // uses them while p is being destroyed.
    FakeJczBoard board;
    Connection_LibUSB usb;
    QElapsedTimer timer;
    {
        Protocol_JCZFiber p;
        p.setConnection(&usb);
        ASSERT_TRUE(p.init());
        ASSERT_TRUE(pollUntil([&] { return p.isConnected(); }, kHangMs));
        // Drops the start-up packets, so those counted at the end were sent after the link was up.
        board.clearLog();
        timer.start();
    }
    // Destroying p waits for its thread, so the time shows that a running loop notices the request
    // to end soon enough.
    EXPECT_LT(timer.elapsed(), 5000);
    // The shutdown packet reached the board: the thread was not cut off.
    EXPECT_FALSE(board.packets().empty());
}
