#pragma once

// The cursor a drawing tool shows for what its point snapped to: the
// centre-or-crossing cursor, the point cursor on a vertex, the line and
// line-centre cursors on an outline and a midpoint, else the tool's own.

#include "ui/canvas/snapping.h"
#include "ui/canvas/uitool.h"

enum SnapCursorRule : int {
    SnapCursorPlain = 0,
    MidpointAsLine = 1,  // a midpoint shows the line cursor, not the centre one
    ControlAsPoint = 2,  // control points (kinds 3 to 5) show the point cursor
};

constexpr int snapKindCursor(int kind, int fallback, int rules = SnapCursorPlain)
{
    switch (kind) {
    case SnapCentre:
    case SnapCrossing: return CursorIntersection;
    case SnapVertex: return CursorPoint;
    case 3:
    case SnapControl1:
    case SnapControl2: return (rules & ControlAsPoint) ? int(CursorPoint) : fallback;
    case SnapOutline: return CursorLine;
    case SnapMidpoint: return (rules & MidpointAsLine) ? CursorLine : CursorLineCenter;
    default: return fallback;
    }
}
