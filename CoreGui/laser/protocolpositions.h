#pragma once

// Position queries and the user origin at the head, for the machine-control
// service and the main window: they act on the active protocol (AppState)
// and leave the positions in the tool state.

#include "app/core/toolmodel.h"

// True when the active protocol refreshed its positions; the caller reads
// them from the tool state.
bool queryProtocolPositions();
// Refreshes like queryProtocolPositions and hands back the tool state's
// position of that kind (1 machine, 2 work), refreshed or not.
bool queryToolPosition(int kind, ToolPosition &position);
// The coordinate kind of absolute moves: machine (1) when the active
// protocol moves in machine coordinates and the current device's
// "UseMachineCoordinates" is true, else work (2).
int moveCoordinateKind();
// Sets the user origin where the head stands, in the kind of absolute moves.
// Does nothing unless the protocol allows a user origin, is
// ready and is not busy; true when the origin was set.
bool setUserOriginAtCurrentPosition();
