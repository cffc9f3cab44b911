// The frame budget shared by every worker kind.

#include "vision/device/visionworker.h"

VisionWorker::VisionWorker(QObject *parent) : QObject(parent)
{
    registerVisionMetaTypes();
}

bool VisionWorker::reserveFrame()
{
    // Only the worker's own thread changes the count, so test and raise
    // need no exchange loop.
    if (framesOut.load() >= maxFramesOut)
        return false;
    ++framesOut;
    return true;
}

void VisionWorker::accepted(void *)
{
    if (framesOut.load() > 0)
        --framesOut;
}
