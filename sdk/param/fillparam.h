#pragma once

// Hatch filling of closed shapes in up to three layers, with edge options,
// and comparisons that tell whether two settings fill alike.

#include "param/param_global.h"
#include "utils/error/sdkerror.h"

#include <cstdint>

class SeriObject;

// Starts from its built-in defaults, then from "struct FillLayerParam" of
// the default-parameter document when that holds one.
struct PARAM_API FillLayerParam {
    FillLayerParam();
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    // Two disabled layers fill alike; enabled ones are compared by the
    // fields their fill type uses (types 1-4 lines, 5, 6-8 rays; 0 and
    // above 8 never match).
    bool isSameEffect(const FillLayerParam &other) const;
    // How far the fill may reach beyond the shape: -outlineOffset, at least 0.
    bool fillAffectOnShapeRange(double &range) const;

    bool enabled = false;
    uint8_t fillType = 4;
    uint8_t penID = 0;
    bool enableOutline = false;
    bool caclAsOne = false;
    bool enableFillEvenly = false; // the start and end offsets then do not count
    bool enableCrossFill = false;
    double fillAngle = 0.0;
    double fillSpace = 1.0;
    double rayStartAngle = 0.0;
    uint64_t rayLineCount = 360;
    double startOffset = 0.0;
    double endOffset = 0.0;
    double outlineOffset = 0.0;
    uint8_t clipType = 4;
};

struct PARAM_API FillParam {
    static constexpr int kLayerCount = 3;

    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    bool isFillEnabled() const;
    // Disables every layer; true when one was enabled.
    bool disableFill();
    uint64_t enabledFillLayerCount() const;
    // The largest of the layers' ranges.
    bool fillAffectOnShapeRange(double &range) const;
    bool isSameEffect(const FillParam &other) const;
    SdkError validate() const;

    FillLayerParam layers[kLayerCount];
    bool enableEdge = false;
    bool edgeFirst = false;
    bool simplify = false;
};
