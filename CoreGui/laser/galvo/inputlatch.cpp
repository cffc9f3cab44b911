// The stage machine of a galvo board's input latch.

#include "CoreGui/laser/galvo/inputlatch.h"

#include "app/core/debuglog.h"

#include <QDebug>

namespace {

void trace(const InputLatch &latch, const char *text, bool withName)
{
    if (!debugLogFlag)
        return;
    if (withName)
        qDebug().noquote() << latch.name << QString::fromLatin1(text);
    else
        qDebug().noquote() << QString::fromLatin1(text);
}

} // namespace

void InputLatch::restart()
{
    // Both starting points are taken together, because elapsedMs measures against whichever clock
    // is in use.
    timer.restart();
    if (testClock)
        m_testStart = testClock();
}

// Call it repeatedly, also while the level stays the same, since time is only checked here. A
// press runs 0, 1, 3, 4, 0; release mode runs 0, 1, 2, 0.
void InputLatch::update(bool level)
{
    switch (stage) {
    case 0:
        if (level) {
            stage = 1;
            restart();
            trace(*this, "Stage 0 - Go to Stage 1", true);
        }
        break;
    case 1:
        trace(*this, "Stage 1...", true);
        if (level) {
            trace(*this, "  bit on", false);
            // With a hold time of 40 ms, a reading at 40 does not trigger yet and one at 41 does.
            if (!releaseMode && elapsedMs() > holdTimeMs) {
                trace(*this, "Trigger - go to Stage 3", false);
                triggered = true;
                stage = 3;
            }
        } else {
            trace(*this, "  bit off", false);
            if (!releaseMode) {
                stage = 0;
                trace(*this, "  Not held - Reset to Stage 0", false);
            } else if (elapsedMs() > holdTimeMs) {
                // No trigger yet: a second off reading must confirm the release. The clock still
                // runs from the press, so on at 0, off at 50 and off at 55 triggers at 55.
                stage = 2;
                trace(*this, "  Go to Stage 2", false);
            } else {
                stage = 0;
                trace(*this, "  (reset - back to Stage 0)", false);
            }
        }
        break;
    case 2:
        trace(*this, "Stage 2...", true);
        if (!level) {
            trace(*this, "  bit off", false);
            if (!releaseMode) {
                // Reached when releaseMode is switched off by the other thread between two
                // updates.
                stage = 0;
                trace(*this, "  weird state - Go to Stage 0", false);
            } else if (elapsedMs() > holdTimeMs) {
                trace(*this, "Trigger  (back to Stage 0)", false);
                triggered = true;
                stage = 0;
            }
        } else {
            trace(*this, "  bit on (reset - back to Stage 0)", false);
            stage = 0;
        }
        break;
    case 3:
        trace(*this, "Stage 3...", true);
        if (!level) {
            trace(*this, "  bit off - go Stage 4", false);
            // The clock now measures the off time, so a short bounce cannot end the press and
            // trigger it again.
            restart();
            stage = 4;
        }
        break;
    case 4:
        trace(*this, "Stage 4...", true);
        if (level) {
            trace(*this, "  not off long enough - back to Stage 3", false);
            stage = 3;
        } else if (elapsedMs() > holdTimeMs) {
            trace(*this, "  Reset to Stage 0", false);
            stage = 0;
            // Without auto-clear the trigger stays readable throughout the press and drops after
            // this confirmed release.
            if (!autoClear)
                triggered = false;
        }
        break;
    default:
        stage = 0;
        break;
    }
}

bool InputLatch::consume()
{
    // One exchange, so a trigger set between the read and the clear is not lost.
    return autoClear ? triggered.exchange(false) : triggered.load();
}
