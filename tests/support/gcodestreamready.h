#pragma once

// A G-code protocol under test: when it can take a command (its stream
// thread has run the connect steps and waits for no answer), connecting and
// waiting for that, and a handle that lets a test stop its thread.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "support/waitfor.h"

namespace gcodetest {

inline bool streamIdle(const Protocol_GCode_Base &protocol)
{
    const Protocol_GCode_Thread *t = protocol.streamThread;
    return t && t->state == Protocol_GCode_Thread::Ready && t->initStep >= 4 && !t->busy && !t->stopping &&
           protocol.connectedReady;
}

inline bool connectAndWaitIdle(Protocol_GCode_Base &protocol, Connection &connection, int ms = kHangMs)
{
    protocol.setConnection(&connection);
    return protocol.init() && pollUntil([&] { return streamIdle(protocol); }, ms);
}

template <typename P>
struct Owner : P
{
    void stopThread() { this->stopStreamThread(); }
};

} // namespace gcodetest
