// Trocen machine control: moves, continuous jogs, home, clearing the user
// origin, and pause, resume and stop. The position reads sit with start-up.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/dsp/dsptoolmove.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"

namespace {
constexpr int kSettleMs = 150;
constexpr uint16_t kJogStop = 0xD854;
constexpr uint16_t kHome = 0xD85E;
constexpr uint16_t kAfterOriginClear = 0xD855;
constexpr uint16_t kPauseToggle = 0xD844;
constexpr uint16_t kStop = 0xD845;

bool jogKey(char axis, bool positive, uint8_t &key)
{
    switch (axis) {
    case 'X':
        key = positive ? 'G' : 'F';
        return true;
    case 'Y':
        key = positive ? 'I' : 'H';
        return true;
    case 'Z':
        key = positive ? 'P' : 'Q';
        return true;
    default:
        return false;
    }
}
} // namespace

bool Protocol_Trocen::isOpenAndAnswering()
{
    uint32_t word = 0;
    return connection && connection->isOpen() && readStatusWord(word);
}

bool Protocol_Trocen::isOpenAndIdle()
{
    uint32_t word = 0;
    if (!connection || !connection->isOpen() || !readStatusWord(word))
        return false;
    busyChecked.restart();
    jobStarted = (word & kRunningBit) != 0;
    return !jobStarted;
}

void Protocol_Trocen::markJobStarted()
{
    jobStarted = true;
    pauseToggled = false;
    busyChecked.restart();
}

bool Protocol_Trocen::isBusy() const
{
    if (!jobStarted)
        return false;
    // Never in the middle of another exchange (a transfer's progress window
    // runs events): its packets would mix with these.
    if (connection && connection->useCount == 0 && (!busyChecked.isValid() || busyChecked.hasExpired(busyPollMs))) {
        auto &self = const_cast<Protocol_Trocen &>(*this);
        uint32_t word = 0;
        busyChecked.restart();
        if (self.readStatusWord(word) && !(word & kRunningBit))
            jobStarted = false;
    }
    return jobStarted;
}

bool Protocol_Trocen::JogXY(float x, float y, float, float, int originType)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!isOpenAndIdle())
        return false;
    int kind = originType;
    if (!absoluteTarget(*this, x, y, kind))
        return false;
    if (!sendValuePair(dsp::micrometres(x), dsp::micrometres(y)))
        return false;
    applyToolMove(ToolPosition(x, y), kind);
    return true;
}

bool Protocol_Trocen::jog(char axis, float direction, float)
{
    // Only a direction above zero is positive here.
    uint8_t key = 0;
    if (!jogKey(axis, direction > 0.0f, key))
        return false;
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!isOpenAndIdle())
        return false;
    return sendCommand(uint16_t(0xD800 | key));
}

bool Protocol_Trocen::jogCancel()
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    return connection && connection->isOpen() && sendCommand(kJogStop);
}

bool Protocol_Trocen::home(float speed)
{
    if (speed == 0.0f)
        return false;
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    return isOpenAndIdle() && sendCommand(kHome);
}

bool Protocol_Trocen::clearUserOrigin()
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    return JogXY(0.0f, 0.0f, 0.0f, 0.0f, Machine) && connection->isOpen() && sendCommand(kAfterOriginClear);
}

// One command toggles between paused and running: a pause is sent only
// while not paused, a resume only while paused, so a press never undoes
// itself. The status word tells whether a job runs (one from the panel too).
bool Protocol_Trocen::togglePause(bool toPaused)
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    uint32_t word = 0;
    if (!connection || !connection->isOpen() || !readStatusWord(word))
        return false;
    busyChecked.restart();
    jobStarted = (word & kRunningBit) != 0;
    if (!jobStarted)
        pauseToggled = false; // a job that ended is not paused
    if (isPaused() == toPaused || !sendCommand(kPauseToggle))
        return false;
    pauseToggled = toPaused && jobStarted;
    return true;
}

bool Protocol_Trocen::pause() { return togglePause(true); }

bool Protocol_Trocen::resume() { return togglePause(false); }

bool Protocol_Trocen::stop()
{
    ConnectionUse hold(connection, networkTimeoutMs, kSettleMs);
    if (!connection || !connection->isOpen() || !sendCommand(kStop))
        return false;
    jobStarted = false;
    pauseToggled = false;
    return true;
}
