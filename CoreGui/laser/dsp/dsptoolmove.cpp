// Tool-position updates after DSP moves.

#include "CoreGui/laser/dsp/dsptoolmove.h"

#include "app/core/appstate.h"

ToolPosition noAxes()
{
    ToolPosition p; // all four axes start valid
    p.invalidate();
    return p;
}

void applyToolMove(const ToolPosition &moved, int kind)
{
    ToolState &state = appState().toolModel.state();
    ToolPosition result = noAxes();
    if (kind == Relative) {
        const ToolPosition current = state.position(Machine);
        for (int axis = 0; axis < ToolPosition::AxisCount; ++axis) {
            if (moved.isValid(axis) && current.isValid(axis))
                result.set(axis, current.value(axis) + moved.value(axis));
        }
    } else if (kind == Machine || kind == Work) {
        ToolPosition target = state.position(kind);
        target.merge(moved);
        result = state.convertPosition(target, kind, Machine);
    } else {
        return;
    }
    state.setPositions(result, nullptr);
}

static void applyOneAxis(int axis, float value, int kind)
{
    ToolPosition moved = noAxes();
    moved.set(axis, value);
    applyToolMove(moved, kind);
}

void applyToolMoveX(float x, int kind) { applyOneAxis(ToolPosition::X, x, kind); }
void applyToolMoveY(float y, int kind) { applyOneAxis(ToolPosition::Y, y, kind); }
void applyToolMoveZ(float z, int kind) { applyOneAxis(ToolPosition::Z, z, kind); }
void applyToolMoveU(float u, int kind) { applyOneAxis(ToolPosition::U, u, kind); }
