#pragma once

// The debounced trigger state of one external input of a galvo board: the
// board only reports levels, the latch turns them into press events.

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

struct InputLatch
{
    QElapsedTimer timer;
    int32_t holdTimeMs = kHoldTimeMs; // a level counts once it lasted strictly longer
    int8_t stage = 0;                 // 0 to 4
    // false: triggers once the input has been on for longer than the hold
    // time; true: triggers when the input goes off after being held that long.
    // The protocol sets it from the device settings while the board thread
    // updates the latch, and either thread may consume the trigger.
    std::atomic<bool> releaseMode{false};
    bool autoClear = false;
    std::atomic<bool> triggered{false};
    QString name;

    static constexpr int32_t kHoldTimeMs = 40;

    InputLatch(const QString &latchName, bool release, bool clearOnRead)
        : releaseMode(release), autoClear(clearOnRead), name(latchName)
    {
    }

    // Advances the stage machine with the present input level.
    void update(bool level);
    // The trigger; an auto-clearing latch reports each trigger once.
    bool consume();

    // Tests drive the latch by their own milliseconds in place of the timer.
    std::function<int64_t()> testClock;

private:
    int64_t elapsedMs() const { return testClock ? testClock() - m_testStart : timer.elapsed(); }
    void restart();
    int64_t m_testStart = 0;
};
