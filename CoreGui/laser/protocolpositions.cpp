// Position queries and the user origin at the head on the active protocol.

#include "CoreGui/laser/protocolpositions.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"

#include <QDebug>

// Asks the active protocol for its positions and offers them to callers through the tool state, so
// the point that positionPoint fills here is dropped. Moves and the user origin share
// moveCoordinateKind, which keeps both in the same coordinate system. Without an active protocol
// the queries answer false and the kind falls back to work.
bool queryProtocolPositions()
{
    Protocol *protocol = appState().protocol;
    if (!protocol) {
        if (debugLogFlag)
            qDebug() << "Cannot query positions: No protocol.";
        return false;
    }
    ProtocolPosition p;
    if (!protocol->positionPoint(p)) {
        if (debugLogFlag)
            qDebug() << "Failed to get positions from protocol.";
        return false;
    }
    return true;
}

bool queryToolPosition(int kind, ToolPosition &position)
{
    // The refresh has to come before the read below; on false the position may be an older one.
    const bool refreshed = queryProtocolPositions();
    position = appState().toolModel.state().position(kind);
    return refreshed;
}

int moveCoordinateKind()
{
    const AppState &state = appState();
    if (!state.protocol || !state.protocol->usesMachineCoordinates() || !state.device)
        return Work;
    // A missing or non-boolean setting counts as false.
    bool useMachine = false;
    state.device->getSettingBool("UseMachineCoordinates", useMachine);
    return useMachine ? Machine : Work;
}

bool setUserOriginAtCurrentPosition()
{
    Protocol *protocol = appState().protocol;
    if (!protocol || !protocol->supportsUserOrigin() || !protocol->isReady() || protocol->isBusy())
        return false;
    return protocol->setUserOriginHere(moveCoordinateKind());
}
