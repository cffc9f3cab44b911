#pragma once

// The TVK job thread: starts list 1 when the job output asks for it,
// follows the running list through the card's status words, pauses it when
// the door opens and stops it on the stop input, and ends the job when the
// card reports the list done (laser control off, completion message, busy
// and ready outputs). It lives from the protocol's connection to its
// destruction.

#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>

class Protocol_TVKFiber;

class Protocol_TVKFiber_Thread : public QThread
{
    Q_OBJECT
public:
    explicit Protocol_TVKFiber_Thread(Protocol_TVKFiber *owner);

    enum State : int32_t { kIdle = 0, kRunning = 1, kEnding = 2 };

    // One pass of the loop without its sleep.
    void turn();
    // One check of a running job.
    void monitorJob();
    // Milliseconds since the list started.
    int64_t elapsedMs() const;

    std::atomic<bool> quit{false};
    std::atomic<int32_t> state{kIdle};
    // Written by the job output after listLength; taken by the thread.
    std::atomic<bool> startRequested{false};
    std::atomic<uint32_t> listLength{0}; // command bytes
    // Set by a stop: the running job ends without its completion message.
    std::atomic<bool> stopRequested{false};
    // The last job's watch ended on a lost card, not on the list's end; the
    // job output clears it as it hands over the next job.
    std::atomic<bool> jobCutOff{false};
    std::atomic<float> progress{-1.0f};
    Protocol_TVKFiber *owner; // not owned

    // The clock of the job time (ms, monotonic); tests inject their own.
    std::function<int64_t()> clock;
    std::atomic<int64_t> startedAtMs{0};

    int loopMs = kLoopMs;
    int watchMs = kWatchMs;
    static constexpr int kLoopMs = 20;
    static constexpr int kWatchMs = 50;

protected:
    void run() override;

private:
    void endJob();
    void cutOff();
    // The door and stop inputs of a running list; s is its status word.
    void watchInputs(uint32_t s);
};
