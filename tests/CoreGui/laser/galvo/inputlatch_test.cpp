// The input latch's stage machine on a test clock, and the latches a JCZ
// board thread starts with.

#include "CoreGui/laser/galvo/inputlatch.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"

#include <gtest/gtest.h>

namespace {

// Feeds a latch one level per millisecond step, as the thread's polls do.
struct Driven
{
    explicit Driven(bool releaseMode, bool autoClear) : latch(QStringLiteral("Test"), releaseMode, autoClear)
    {
        latch.testClock = [this] { return now; };
    }
    // Holds a level for ms milliseconds, updating every 5 ms; true when the
    // latch was triggered at some update.
    bool hold(bool level, int ms)
    {
        bool seen = false;
        for (int t = 0; t < ms; t += 5) {
            now += 5;
            latch.update(level);
            seen = seen || latch.triggered;
        }
        return seen;
    }
    InputLatch latch;
    int64_t now = 0;
};

} // namespace

TEST(InputLatch, HoldModeNeedsMoreThanTheHoldTime)
{
    Driven d(false, true);
    EXPECT_FALSE(d.hold(true, 30));
    EXPECT_FALSE(d.hold(false, 10));
    EXPECT_EQ(d.latch.stage, 0);

    EXPECT_TRUE(d.hold(true, 60));
    EXPECT_EQ(d.latch.stage, 3);
    EXPECT_TRUE(d.latch.consume());
    EXPECT_FALSE(d.latch.consume()); // an auto-clearing latch reports once
    d.hold(false, 20);
    EXPECT_EQ(d.latch.stage, 4);
    // A bounce within the release time goes back to stage 3 without a new trigger.
    EXPECT_FALSE(d.hold(true, 5));
    EXPECT_EQ(d.latch.stage, 3);
    d.hold(false, 50);
    EXPECT_EQ(d.latch.stage, 0);
    EXPECT_FALSE(d.latch.consume());
}

TEST(InputLatch, ReleaseModeTriggersAfterTheRelease)
{
    Driven d(true, true);
    EXPECT_FALSE(d.hold(true, 2000));
    EXPECT_EQ(d.latch.stage, 1);
    EXPECT_TRUE(d.hold(false, 10));
    EXPECT_TRUE(d.latch.consume());
    EXPECT_FALSE(d.latch.consume());

    Driven shortPress(true, true);
    EXPECT_FALSE(shortPress.hold(true, 30));
    EXPECT_FALSE(shortPress.hold(false, 100));
}

TEST(InputLatch, ADoorLatchReportsTheSwitchUntilItHasBeenClosedLongEnough)
{
    Driven d(false, false);
    d.hold(true, 60);
    EXPECT_TRUE(d.latch.consume());
    EXPECT_TRUE(d.latch.consume()); // reading does not clear it
    d.hold(false, 40);
    EXPECT_TRUE(d.latch.consume());
    d.hold(false, 10);
    EXPECT_FALSE(d.latch.consume());
}

TEST(InputLatch, TheBoardThreadsFourLatches)
{
    Protocol_JCZFiber_Thread t;
    const struct
    {
        const InputLatch *latch;
        const char *name;
        bool releaseMode, autoClear;
    } rows[] = {{&t.frameLatch, "Frame", false, true},
                {&t.markLatch, "Mark", true, true},
                {&t.stopLatch, "Stop", false, false},
                {&t.doorLatch, "Door", false, false}};
    for (const auto &r : rows) {
        EXPECT_EQ(r.latch->name, QString::fromLatin1(r.name));
        EXPECT_EQ(r.latch->holdTimeMs, 40);
        EXPECT_EQ(r.latch->releaseMode, r.releaseMode) << r.name;
        EXPECT_EQ(r.latch->autoClear, r.autoClear) << r.name;
        EXPECT_FALSE(r.latch->triggered);
        EXPECT_EQ(r.latch->stage, 0);
    }
}

TEST(InputLatch, TheProtocolsInputQueriesConsumeTheLatches)
{
    Protocol_JCZFiber p;
    EXPECT_FALSE(p.externalFrameTriggered());
    EXPECT_FALSE(p.isDoorOpen());
    p.thread = std::make_unique<Protocol_JCZFiber_Thread>();
    p.thread->frameLatch.triggered = true;
    p.thread->stopLatch.triggered = true;
    p.thread->doorLatch.triggered = true;
    EXPECT_TRUE(p.externalFrameTriggered());
    EXPECT_FALSE(p.externalFrameTriggered()); // reported once
    EXPECT_FALSE(p.externalStartTriggered());
    EXPECT_TRUE(p.externalStopTriggered());
    EXPECT_TRUE(p.externalStopTriggered()); // stays until the switch is released
    EXPECT_FALSE(p.isDoorOpen());            // no door input wired
    p.settings.doorProtectPortBit = 3;
    EXPECT_TRUE(p.isDoorOpen());
}

namespace {

// An input reply whose wire word (active low) has the given bits pulled low.
QByteArray inputReply(uint16_t pressedBits, uint8_t status = 0x20)
{
    QByteArray r(8, '\0');
    const uint16_t wire = uint16_t(~pressedBits);
    r[2] = char(wire & 0xFF);
    r[3] = char(wire >> 8);
    r[6] = char(status);
    return r;
}

// A thread whose four latches run on one test clock.
struct LatchedThread
{
    LatchedThread()
    {
        for (InputLatch *l : {&t.frameLatch, &t.markLatch, &t.stopLatch, &t.doorLatch})
            l->testClock = [this] { return now; };
    }
    // Feeds the same input reply every 5 ms for ms milliseconds.
    void hold(uint16_t pressed, int ms, uint8_t status = 0x20)
    {
        for (int i = 0; i < ms; i += 5) {
            now += 5;
            t.parseReply(inputReply(pressed, status), true);
        }
    }
    Protocol_JCZFiber_Thread t;
    int64_t now = 0;
};

} // namespace

TEST(InputLatch, TheThreadFeedsEachLatchFromItsBitAndLevel)
{
    LatchedThread lt;
    Protocol_JCZFiber_Thread &t = lt.t;
    t.startFramePortBit = 0;
    t.startMarkPortBit = 1;
    t.stopMarkPortBit = 2;
    t.doorProtectPortBit = 3;
    t.doorProtectBitHigh = false; // the door switch opens its contact
    // Nothing pressed: the door input reads 0, which is active for BitHigh false.
    lt.hold(0x0000, 60);
    EXPECT_EQ(t.inputWord, 0x0000);
    EXPECT_TRUE(t.doorLatch.consume());
    EXPECT_FALSE(t.stopLatch.consume());
    lt.hold(0x0008, 60); // door closed
    EXPECT_FALSE(t.doorLatch.consume());

    lt.hold(0x0008 | 0x0001 | 0x0004, 60);
    EXPECT_EQ(t.inputWord, 0x000D);
    EXPECT_TRUE(t.frameLatch.consume());
    EXPECT_FALSE(t.frameLatch.consume()); // read twice: true, then false
    EXPECT_TRUE(t.stopLatch.consume());
    EXPECT_TRUE(t.stopLatch.consume());
    EXPECT_FALSE(t.markLatch.consume()); // press and release: not yet
    lt.hold(0x0008 | 0x0002, 100);
    lt.hold(0x0008, 10);
    EXPECT_TRUE(t.markLatch.consume());
}

TEST(InputLatch, BusyBoardsAndUnwiredInputsDoNotTrigger)
{
    LatchedThread lt;
    Protocol_JCZFiber_Thread &t = lt.t;
    t.startFramePortBit = 0;
    t.startMarkPortBit = 1;
    t.markLatch.releaseMode = false;
    t.jobMode = true;
    // Marking: neither start input counts.
    lt.hold(0x0003, 100, 0x04);
    EXPECT_FALSE(t.frameLatch.consume());
    EXPECT_FALSE(t.markLatch.consume());
    lt.hold(0, 100, 0x04);
    // Framing (not a marking job): the start-marking switch counts, framing does not.
    t.jobMode = false;
    lt.hold(0x0003, 100, 0x04);
    EXPECT_FALSE(t.frameLatch.consume());
    EXPECT_TRUE(t.markLatch.consume());

    // A negative port bit: the latch is never updated, whatever the word says.
    LatchedThread unwired;
    unwired.hold(0xFFFF, 200);
    for (InputLatch *l : {&unwired.t.frameLatch, &unwired.t.markLatch, &unwired.t.stopLatch, &unwired.t.doorLatch}) {
        EXPECT_EQ(l->stage, 0);
        EXPECT_FALSE(l->consume());
    }
    // A short reply feeds nothing either.
    LatchedThread shortReply;
    shortReply.t.stopMarkPortBit = 0;
    for (int i = 0; i < 20; ++i) {
        shortReply.now += 5;
        shortReply.t.parseReply(inputReply(0x0001).left(7), true);
    }
    EXPECT_EQ(shortReply.t.stopLatch.stage, 0);
}
