#pragma once

// Keeps the shared tool position in step with the moves the DSP protocols
// send: their controllers report no position of their own after a move.

#include "app/core/toolmodel.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

class Protocol;

// `moved` holds only the axes that moved. Kind 0 adds them to the known
// machine position (an axis not known stays unknown); kinds 1 and 2 merge
// them into a position of that kind and store it as machine coordinates.
void applyToolMove(const ToolPosition &moved, int kind);
void applyToolMoveX(float x, int kind);
void applyToolMoveY(float y, int kind);
void applyToolMoveZ(float z, int kind);
void applyToolMoveU(float u, int kind);
// A position with no axis known, to set axes on one by one.
ToolPosition noAxes();
// Takes X and Y, and with z and u also the third and fourth axis, from the
// records of a position reply (micrometres) and stores them as the machine
// position; a reply without X and Y is no position and changes nothing.
bool takeReadPosition(const QByteArray &reply, int start, uint8_t h0, uint8_t h1, const uint16_t (&registers)[4],
                      float &x, float &y, std::optional<float> *z, std::optional<float> *u);
// For controllers that move to absolute targets only: a relative target is
// added to the position read from `p` and becomes a machine one. False when
// that position cannot be read.
bool absoluteTarget(Protocol &p, float &x, float &y, int &kind);
