#pragma once

// The pen table: pens 0 to count - 1, numbered by their index.

#include "param/paramarray.h"
#include "param/param_global.h"
#include "param/penparam.h"

#include <cstdint>

class PARAM_API PenArray : public ParamArray<PenParam> {
public:
    // A count of 0 or less gives an empty table.
    explicit PenArray(int32_t count = 32);
};
