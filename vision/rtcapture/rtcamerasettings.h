#pragma once

// The picture controls of a running local capture stream, read into and
// written from the settings map: ten controls, always all ten keys.

#include "vision/device/visionframe.h"

#include <QString>
#include <QVariantMap>

#include <functional>

namespace capture {
class CaptureStream;
enum class PictureControl;
} // namespace capture

namespace RTVisionAPI {

// On the calling thread. Without a stream for (id, format) the map is empty.
void RT_getCameraSettings(const QString &id, int format, std::function<void(VisionCameraSettings)> done);
// Automatic mode first, then the value; without a stream nothing changes.
void RT_setCameraSettings(const QString &id, int format, const VisionCameraSettings &settings,
                          std::function<void()> done);
// A control whose query or read fails reads like an unsupported one.
QVariantMap RT_readControl(const QString &name, capture::CaptureStream &stream, capture::PictureControl control);
void RT_applyControl(const VisionCameraSettings &settings, const QString &key, capture::CaptureStream &stream,
                     capture::PictureControl control);

} // namespace RTVisionAPI
