#pragma once

// The network camera of a machine that streams its pictures over UDP. The
// protocol layer only asks for the stream to start or stop; the camera front
// end installs the hooks that do it, and until then both calls do nothing.

#include <QString>

#include <functional>

struct UdpCameraStreamHooks
{
    // The machine's network address, and the prefix of the camera's name.
    std::function<void(const QString &address, const QString &namePrefix)> start;
    std::function<void(const QString &address)> stop;
};

// Replaces the installed hooks; an empty record uninstalls them.
void setUdpCameraStreamHooks(UdpCameraStreamHooks hooks);

void startUdpCameraStream(const QString &address, const QString &namePrefix);
void stopUdpCameraStream(const QString &address);
