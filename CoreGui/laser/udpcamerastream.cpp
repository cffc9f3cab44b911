// The installed network camera hooks, called from the GUI thread only.

#include "CoreGui/laser/udpcamerastream.h"

#include <utility>

namespace {

UdpCameraStreamHooks &hooks()
{
    static UdpCameraStreamHooks installed;
    return installed;
}

} // namespace

void setUdpCameraStreamHooks(UdpCameraStreamHooks h) { hooks() = std::move(h); }

void startUdpCameraStream(const QString &address, const QString &namePrefix)
{
    if (hooks().start)
        hooks().start(address, namePrefix);
}

void stopUdpCameraStream(const QString &address)
{
    if (hooks().stop)
        hooks().stop(address);
}
