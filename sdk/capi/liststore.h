#pragma once

// The records a card's lists, subroutines and characters are written into,
// and the one item record that carries every kind of list instruction.

#include <cstdint>
#include <string>
#include <vector>

#include "param/penparam.h"
#include "param/shape/point2d.h"

enum class ListItemKind : int32_t {
    Nop = 0,
    Delay = 1,
    QSwitchDelay = 2,
    MarkText = 3,
    MarkTextShifted = 4,
    SubCall = 5,
    Polyline = 6,
    LaserOn = 7,
    IncMarkCount = 8,
    LaserPower = 9,
    FirstPulseKiller = 10,
    Standby = 11,
    LaserPulses = 12,
    EnableLaser = 13,
    DisableLaser = 14,
    WriteIo = 15,
    WriteDa = 16,
    Offset = 17,
    Angle = 18,
    CorTable = 19,
    Wobble = 20,
    MarkSpeed = 21,
    JumpSpeed = 22,
    LaserDelays = 23,
    ScannerDelays = 24,
    AxisMove = 25,
    EndOfList = 26,
    // 27 is not used
    JumpAbs = 28,
    JumpRel = 29,
    Repeat = 30,
    Until = 31,
    IfCond = 32,
};

// One instruction. Fields a kind does not use stay zero; which field holds
// what is listed beside each.
struct ListItem {
    ListItemKind kind = ListItemKind::Nop;
    // time, delay, subroutine number, position, offset, count, output index,
    // IO value, laser-on delay, mark delay, axis
    int32_t i1 = 0;
    // IO mask, DA value, laser-off delay, polygon delay
    int32_t i2 = 0;
    // frequency, offset x, axis distance
    double d1 = 0.0;
    // pulse length, offset y, axis speed d
    double d2 = 0.0;
    // axis speed e
    double d3 = 0.0;
    // angle, mark or jump speed
    float f = 0.0f;
    // power, table, input selector, axis zero byte
    uint8_t b1 = 0;
    // axis flag
    uint8_t b2 = 0;
    // MOPA pulse, the axis u16 value
    uint16_t w = 0;
    // the axis to-zero flag
    bool flag = false;
    std::string text;
    std::vector<Point2d> points; // absolute, in the caller's units
    WobbleParam wobble;
};

// A list, a subroutine or a character.
struct ListStore {
    uint32_t number = 0;
    std::vector<ListItem> items;
    uint32_t cmdBytes = 0; // estimate of the board command bytes of the items
    bool busy = false;
    bool open = false;
    int32_t autoChangePos = 0;
};
