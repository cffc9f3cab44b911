#pragma once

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
};
