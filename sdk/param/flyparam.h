#pragma once

// Marking on the fly: the encoder that measures the line's travel, the
// trigger that starts a mark, the line's direction and fixed speed, and
// pipe-marking settings.

#include "param/param_global.h"
#include "param/shape/point2d.h"
#include "utils/error/sdkerror.h"

#include <cstdint>

class SeriObject;

struct PARAM_API FlyParam {
    FlyParam();
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    int32_t bufferCount = 1;
    int32_t sortMode = 0;
    int32_t startPosMode = 0;
    Point2dConcept<double> startMarkPoint;
    int32_t triggerType = 0;
    bool continuousSignal = false;
    float continuousDelayDistance = 0.0f;
    // 0 none, 2 a time, any other value a distance; the same for the interval.
    int32_t triggerDelayMode = 0;
    float triggerDelayDistance = 0.0f;
    float triggerDelayTime = 0.0f;
    int32_t triggerIntervalMode = 0;
    float triggerIntervalDistance = 0.0f;
    float triggerIntervalTime = 0.0f;
    bool flyRtoL = false;
    int32_t flowLineType = 2;
    // One entry per encoder.
    bool encodeRevert[2];
    bool encodeNoDirection[2];
    float encodePusleLen[2]; // micrometres of travel per pulse
    int32_t flyEncoderID = 0;
    float flowFixSpeed = 10.0f;
    int32_t pipeMode = 0;
    float pipeDistance = 100.0f;
    float pipeMaxDistance = 0.0f;
    uint32_t pipeTime = 100;
    uint16_t pipeMarkCount = 0;
};
