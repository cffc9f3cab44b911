#pragma once

// The machine a road took before a wait that runs the window's events (a
// file dialog, a question): a device switch, a reconnect or Devices > OK in
// that wait frees the protocol and may replace the device, so the road asks
// afterwards whether the machine it took is still the active one before it
// sends or writes anything to it.

#include <QPointer>

class LaserDevice;
class Protocol;
class QWidget;

class HeldMachine
{
public:
    // The active protocol and device, now.
    HeldMachine();

    // Both still the active ones (a road that took none has none now).
    bool stillActive() const;
    // The same; when not, tells the user that nothing was done, as a
    // warning over parent.
    bool stillActiveOrSay(QWidget *parent) const;

    // Null once gone or no longer active.
    Protocol *protocol() const;
    LaserDevice *device() const { return stillActive() ? m_device : nullptr; }

private:
    QPointer<Protocol> m_protocol;
    bool m_hadProtocol = false;
    LaserDevice *m_device = nullptr; // compared only, never followed unless still active
};
