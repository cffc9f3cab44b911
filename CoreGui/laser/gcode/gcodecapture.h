#pragma once

// One console command whose reply lines are wanted as text: the stream
// thread collects what comes back until the reply ends, or the wait runs out.

#include <QByteArray>

#include <atomic>

class Protocol_GCode_Base;

// Keeps the stream thread's idle status poll out of the console while a
// service reads or writes through it, and gives back what was there before.
class StatusPollSuppression
{
public:
    explicit StatusPollSuppression(Protocol_GCode_Base &protocol);
    ~StatusPollSuppression();
    StatusPollSuppression(const StatusPollSuppression &) = delete;
    StatusPollSuppression &operator=(const StatusPollSuppression &) = delete;

private:
    std::atomic<bool> *m_flag = nullptr;
    bool m_before = false;
};

inline constexpr int kCaptureSettleMs = 20;
inline constexpr int kCaptureWaitMs = 3000;
inline constexpr int kCapturePollMs = 20;
inline constexpr int kCaptureAfterMs = 30;

// The reply wait in force: kCaptureWaitMs unless a test shortened it to
// meet a silent machine without waiting the seconds out.
int captureWaitMs();
void setCaptureWaitMs(int ms);

// Sends command as a raw console command and returns the collected reply
// (empty without a stream thread). suppressPoll keeps the status poll out
// of the reply while it is collected. sent, when given, says whether the
// command left at all.
QByteArray captureReply(Protocol_GCode_Base &protocol, const QByteArray &command,
                        bool suppressPoll, bool *sent = nullptr);
