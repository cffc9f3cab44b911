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
    p.doorProtectPortBit = 3;
    EXPECT_TRUE(p.isDoorOpen());
}
