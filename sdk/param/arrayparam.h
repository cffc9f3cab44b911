#pragma once

// How a shape is repeated: in a rectangular grid or around a circle, and the
// choice between the two, with comparisons that tell whether two settings
// give the same copies.

#include "param/param_global.h"
#include "utils/error/sdkerror.h"

#include <cstdint>

class SeriObject;

// Starts from its built-in defaults, then from "struct RectArrayParam" of
// the default-parameter document when that holds one.
struct PARAM_API RectArrayParam {
    // Option bits; the library gives them no meaning and stores the byte.
    union Flags {
        struct Detail {
            uint8_t bit0 : 1;
            uint8_t bit1 : 1;
            uint8_t bit2 : 1;
            uint8_t bit3 : 1;
            uint8_t bit4 : 1;
        } detail;
        uint8_t raw;
        Flags() : raw(0) {}
    };

    RectArrayParam();
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;
    // The distances within 1e-4, the rest exactly.
    bool operator==(const RectArrayParam &other) const;

    Flags flags;
    uint8_t rowCount = 2;
    uint8_t colCount = 2;
    double rowDistIncrease = 10.0;
    double colDistIncrease = 10.0;
};

struct PARAM_API CircularArrayParam {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;
    // The angles within 1e-4, the rest exactly.
    bool operator==(const CircularArrayParam &other) const;

    uint16_t count = 1;
    double radius = 10.0;
    bool clockwise = false;
    double startAngle = 90.0;
    double angleIncrease = 30.0;
};

struct PARAM_API ArrayParam {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;
    // Two disabled arrays have the same effect; otherwise the array of the
    // type both have decides (type 0 rectangular, 1 circular, others never).
    bool isSameEffect(const ArrayParam &other) const;

    bool enabled = false;
    uint8_t type = 0;
    bool disableSeriChange = false;
    RectArrayParam rect;
    CircularArrayParam circular;
};
