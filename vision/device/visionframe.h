#pragma once

// One captured frame as every consumer sees it: the raw planes inside the
// worker's buffer, the worker's handle of that buffer, and the picture forms
// made from it on first use. Frames travel between threads by shared pointer;
// no pixel is copied on the way.

#include <QImage>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QVariant>

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One plane of a frame, pointing into the worker's buffer.
struct VisionPlane
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t *data = nullptr;
    uint32_t bytesPerLine = 0;
    uint32_t size = 0; // bytes in the plane
};

using VisionPlaneList = std::vector<VisionPlane>;

// Setting group name ("exposure") to the group's fields ("name", "has_value",
// "has_auto", "default", "min", "max", "step", "value", "auto").
using VisionCameraSettings = QMap<QString, QMap<QString, QVariant>>;

struct VisionFrameData
{
    VisionFrameData() = default;
    // Runs releaseFunction first, so the worker hears of the frame's end
    // before the members go.
    ~VisionFrameData();
    VisionFrameData(const VisionFrameData &) = delete;
    VisionFrameData &operator=(const VisionFrameData &) = delete;

    // The frame as an image: converted on the first call (on the caller's
    // thread, under the mutex), cached for every later one.
    QImage image();
    // The same for the OpenCV form.
    cv::Mat matrix();

    QSize size;
    VisionPlaneList planes;
    // The worker's buffer handle, given back on acceptance; null once accepted.
    void *handle = nullptr;
    // The converted forms; a worker may fill them directly. (The accessors
    // above carry the plain names.)
    QImage cachedImage;
    cv::Mat cachedMatrix;
    std::function<QImage(VisionFrameData *)> imageConverter;
    std::function<cv::Mat(VisionFrameData *)> matrixConverter;
    // Set by the device: queues the acceptance when the last copy goes.
    std::function<void(VisionFrameData *)> releaseFunction;
    QMutex mutex;
};

// The value signals, stream callbacks and background jobs pass around;
// copies share one record.
struct VisionFrame
{
    std::shared_ptr<VisionFrameData> data;

    VisionFrameData *operator->() const { return data.get(); }
    explicit operator bool() const { return bool(data); }
};

class ModeList;

Q_DECLARE_METATYPE(VisionPlane)
Q_DECLARE_METATYPE(VisionPlaneList)
Q_DECLARE_METATYPE(VisionFrame)

// Registers "VisionFrame", "VisionPlane", "VisionPlaneList",
// "VisionCameraSettings" and "ModeList*" for queued calls; safe to call any
// number of times from any thread.
void registerVisionMetaTypes();
