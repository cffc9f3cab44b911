/*
 * Builds the source base and registers its pointer type once per process, however many sources are
 * made.
 */
#include "vision/sources/visiondevicesource.h"

#include <mutex>

VisionDeviceSource::VisionDeviceSource(QObject *parent) : QObject(parent)
{
    static std::once_flag once;
    std::call_once(once, [] { qRegisterMetaType<VisionDeviceSource *>("VisionDeviceSource*"); });
}
