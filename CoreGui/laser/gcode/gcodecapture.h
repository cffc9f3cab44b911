#pragma once

// One console command whose reply lines are wanted as text: the stream
// thread collects what comes back until the reply ends, or the wait runs out.

#include <QByteArray>

class Protocol_GCode_Base;

inline constexpr int kCaptureSettleMs = 20;
inline constexpr int kCaptureWaitMs = 3000;
inline constexpr int kCapturePollMs = 20;
inline constexpr int kCaptureAfterMs = 30;

// Sends command as a raw console command and returns the collected reply
// (empty without a stream thread). suppressPoll keeps the status poll out
// of the reply while it is collected.
QByteArray captureReply(Protocol_GCode_Base &protocol, const QByteArray &command,
                        bool suppressPoll);
