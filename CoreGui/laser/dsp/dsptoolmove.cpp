// Tool-position updates after DSP moves.

#include "CoreGui/laser/dsp/dsptoolmove.h"

#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/protocol.h"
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

bool takeReadPosition(const QByteArray &reply, int start, uint8_t h0, uint8_t h1, const uint16_t (&registers)[4],
                      float &x, float &y, std::optional<float> *z, std::optional<float> *u)
{
    const bool all = z && u;
    int32_t values[4] = {0, 0, 0, 0};
    bool got[4] = {false, false, false, false};
    for (int i = 0; i < (all ? 4 : 2); ++i)
        got[i] = dsp::findRecord(reply, start, h0, h1, registers[i], values[i]);
    if (!got[0] || !got[1])
        return false;
    ToolPosition position = noAxes();
    x = float(values[0]) / 1000.0f;
    y = float(values[1]) / 1000.0f;
    position.set(ToolPosition::X, x);
    position.set(ToolPosition::Y, y);
    if (all) {
        *z = got[2] ? std::optional<float>(float(values[2]) / 1000.0f) : std::nullopt;
        *u = got[3] ? std::optional<float>(float(values[3]) / 1000.0f) : std::nullopt;
        if (*z)
            position.set(ToolPosition::Z, **z);
        if (*u)
            position.set(ToolPosition::U, **u);
    }
    appState().toolModel.state().setPositions(position, nullptr);
    return true;
}

bool absoluteTarget(Protocol &p, float &x, float &y, int &kind)
{
    if (kind != Relative)
        return true;
    float cx = 0.0f, cy = 0.0f;
    if (!p.positionXY(cx, cy))
        return false;
    x += cx;
    y += cy;
    kind = Machine;
    return true;
}
