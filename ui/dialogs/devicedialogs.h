#pragma once

// Least forms of the device settings dialogs that main-window commands open
// by class, made and run through the dialog factory. Each is replaced by
// its real class, under the same name, by the device settings dialogs'
// own work.

#include "ui/dialogs/dialogfactory.h"

class LaserDevice;
class Protocol;

// What an Orvix machine reports about itself; the opener sets protocol to
// the active protocol before running it.
class OrvixDeviceInfo : public LeastDialog
{
    Q_OBJECT
public:
    explicit OrvixDeviceInfo(QWidget *parent = nullptr);

    Protocol *protocol = nullptr; // not owned
};

// The feeder's options of the active device.
class FeederOptions : public LeastDialog
{
    Q_OBJECT
public:
    FeederOptions(QWidget *parent, Protocol *protocol, LaserDevice *device);
    Protocol *protocol() const { return m_protocol; }
    LaserDevice *device() const { return m_device; }

private:
    Protocol *m_protocol = nullptr;  // not owned
    LaserDevice *m_device = nullptr; // not owned
};
