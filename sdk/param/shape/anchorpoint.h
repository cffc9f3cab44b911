#pragma once

// A typed point whose defaults come from the default-parameter document
// under "struct AnchorPoint".

#include "param/param_global.h"
#include "param/seriobject.h"
#include "param/shape/point2d.h"

#include <cstdint>

class PARAM_API AnchorPoint {
public:
    AnchorPoint();
    AnchorPoint(const AnchorPoint &) = default;
    AnchorPoint &operator=(const AnchorPoint &) = default;

    // Same type, each coordinate within strictly less than 0.0001.
    bool operator==(const AnchorPoint &o) const;
    bool operator!=(const AnchorPoint &o) const { return !(*this == o); }

    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    uint8_t type = 4;
    Point2d point;
};
