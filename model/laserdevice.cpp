#include "model/laserdevice.h"

#include "app/appstate.h"

namespace {

constexpr float kDefaultTabPulseWidth = 0.05f;

} // namespace

float tabPulseWidth()
{
    const LaserDevice *device = appState().device;
    return device ? device->tabPulseWidth : kDefaultTabPulseWidth;
}
