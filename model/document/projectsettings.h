#pragma once

// The records of a project's settings sections, apart from the document so
// that the machine link and the protocols can take them without it.

#include <cstdint>

// The path-optimisation and job-origin settings a project carries ("UIPrefs").
// A new document takes them from the user's preferences; the section code
// reads and writes them.
struct OptimizeSettings
{
    int32_t byLayer = 0;
    int32_t byGroup = 0;
    int32_t byPriority = 0;
    int32_t whichDirection = 0;
    bool innerToOuter = false;
    bool byDirection = false;
    bool reduceTravel = false;
    bool hideBacklash = false;
    bool reduceDirChanges = false;
    bool chooseCorners = false;
    bool allowReverse = false;
    bool removeOverlaps = false;
    bool optimalEntryPoint = false;
    float overlapDist = 0.0f;
    bool cutSelected = false;
    bool useSelectedOrigin = false;
    int32_t cutOrigin = 0;
    int32_t alignH = 0;
    int32_t alignV = 0;
    // The anchors are the project's or the user's choice, not the defaults
    // the document started from; never written to a file.
    bool ownAnchors = false;
};

// The automatic feeder setup of a project ("AutoFeedPrefs").
struct FeederSettings
{
    bool enable = false;
    bool feedFirst = false;
    bool feedPause = false;
    bool feedDelay = false;
    int32_t distanceType = 0; // 0 job height, 1 Y length, 2 manual
    float manualDistance = 0.0f;
    float distanceAdjust = 0.0f;
    int32_t repeatCount = 1;
    bool operator==(const FeederSettings &) const = default;
};

// Cylinder-correction values of a project ("CylinderCorrection"); kept by the
// protocol, this record only carries them through a read or write.
struct CylinderCorrectionSettings
{
    bool enabled = false;
    int32_t axis = 0;
    float diameter = 50.0f;
    float focus = 100.0f;
    bool convex = true;
    bool operator==(const CylinderCorrectionSettings &) const = default;
};

// Rotary values of a gantry machine ("GantryRotaryConfig").
struct GantryRotaryConfig
{
    bool enabled = false;
    int32_t axis = 1;
    float diameter = 50.0f;
    float stepsPerRotation = 360.0f;
    bool mirrorOutput = false;
    bool isChuck = true;
    float objectDiameter = 50.0f;
    bool operator==(const GantryRotaryConfig &) const = default;
};

// Rotary values of a galvo marker ("GalvoRotaryConfig"), exchanged whole with
// a galvo protocol.
struct GalvoRotaryConfig
{
    bool enabled = false;
    int32_t axis = 0;
    float stepsPerUnit = 5000.0f;
    int32_t minSpeed = 500;
    int32_t maxSpeed = 3000;
    int32_t accelTimeMs = 100;
    int32_t returnSpeed = 3000;
    int32_t homeSpeed = 500;
    int32_t homeTimeout = 10;
    bool isRotary = true;
    bool reverseDirection = false;
    bool doReturn = true;
    bool doHome = false;
    float diameter = 50.0f;
    float objDiameter = 50.0f;
    bool isChuck = true;
    bool splitByShape = false;
    bool runWholeSlice = false;
    float splitSize = 5.0f;
    float splitOverlap = 0.1f; // compared as the float nearest 0.1
    float maxShapeSize = 20.0f;
    float outputCenter = -1.0f;
    bool operator==(const GalvoRotaryConfig &) const = default;
};
