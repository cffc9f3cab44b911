#pragma once

// What the machine-control service's operations share: the tool model's
// parts, the readiness test, the power moves carry and the refusal log.

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"

#include <QDebug>

namespace machinecontrol {

inline ToolSettings &settings()
{
    return appState().toolModel.settings();
}

inline ToolState &toolState()
{
    return appState().toolModel.state();
}

// Ready for a move: a transfer the machine is taking (a card upload that
// will run the job after) holds it as a job does, though it may read idle.
inline bool isReady(const Protocol *protocol)
{
    return protocol && protocol->isReady() && !protocol->isTransferring();
}

// While the tool is on, moves carry its power.
inline float movePower()
{
    return settings().toolOn() ? settings().toolPower() : 0.0f;
}

// Refusals and failed protocol calls go to the debug log as fixed texts.
inline void logRefusal(const char *text)
{
    qDebug().noquote() << text;
}

} // namespace machinecontrol
