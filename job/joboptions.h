#pragma once

// The job-start record the main window fills from the job settings and the
// device before it asks a protocol to encode a job.

#include <cstdint>

// Where the job is placed: 0 Current Position, 1 User Origin, 2 Absolute
// Coords, 3 Controller Setting.
enum class StartFromMode : int32_t {
    CurrentPosition = 0,
    UserOrigin = 1,
    AbsoluteCoords = 2,
    ControllerSetting = 3,
};

struct JobOptions
{
    float originX = 0.0f; // bed mm: the laser position, the user origin or 0
    float originY = 0.0f;
    StartFromMode startFromMode = StartFromMode::CurrentPosition;
    uint8_t rotaryMode = 0; // the device settings of the same names
    int32_t rotaryAxis = 0;
    float rotarySteps = 0.0f;
    float rotaryDiameter = 0.0f;
    // The device's feeder options ("Feeder_FeedFirst", "Feeder_FeedPause",
    // "Feeder_FeedDelay"); the main window fills the rest of its feeder set-up.
    bool feedFirst = false;
    bool feedPause = false;
    float feedDelay = 0.0f;
    // The 3 x 3 job-origin anchor ("AlignH", "AlignV"), 0 to 2 each.
    int32_t alignH = 0;
    int32_t alignV = 2;
    bool mirrorX = false; // the device's "MirrorX" and "MirrorY"
    bool mirrorY = false;
    float startZ = 0.0f; // mm, the material height the job starts at
    bool feederEnabled = false; // "Feeder_Enable"
    float feedDistance = 0.0f;  // mm
    int32_t feedRepeatCount = 0; // "Feeder_RepeatCount"
    // A job re-run from the preview starts at this item, pass and primitive.
    bool startFromHere = false;
    int32_t resumeItem = 0;
    int32_t resumePass = 0;
    int32_t resumePrimitive = 0;
};
