// The frame record's release and its lazy conversions.

#include "vision/device/visionframe.h"

#include "vision/device/modelist.h"

#include <QMutexLocker>

#include <mutex>

VisionFrameData::~VisionFrameData()
{
    // Runs on whichever thread drops the last copy. The function gets a bare pointer whose members
    // still exist but whose shared owners are gone.
    if (releaseFunction)
        releaseFunction(this);
}

QImage VisionFrameData::image()
{
    QMutexLocker lock(&mutex);
    // The mutex is not recursive, so a converter must not call image() or matrix() on its own
    // frame.
    if (imageConverter) {
        cachedImage = imageConverter(this);
        imageConverter = nullptr;
    }
    return cachedImage;
}

cv::Mat VisionFrameData::matrix()
{
    QMutexLocker lock(&mutex);
    if (matrixConverter) {
        cachedMatrix = matrixConverter(this);
        matrixConverter = nullptr;
    }
    // The returned matrix shares its pixels with the cached one, so writing into it alters what
    // other consumers see.
    return cachedMatrix;
}

void registerVisionMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<VisionFrame>("VisionFrame");
        qRegisterMetaType<VisionPlane>("VisionPlane");
        qRegisterMetaType<VisionPlaneList>("VisionPlaneList");
        qRegisterMetaType<VisionCameraSettings>("VisionCameraSettings");
        qRegisterMetaType<ModeList *>("ModeList*");
    });
}
