#pragma once

// Least forms of the machine settings and bundle export dialogs, made and
// run through the dialog factory. Each is replaced by its real class, under
// the same name, by the preferences and bundles' own work.

#include "ui/dialogs/dialogfactory.h"

class LaserDevice;

class Protocol;

// The controller's own settings, read and written through the protocol.
class MachineSettings : public LeastDialog
{
    Q_OBJECT
public:
    MachineSettings(QWidget *parent, Protocol *protocol);
    Protocol *protocol() const { return m_protocol; }

private:
    Protocol *m_protocol = nullptr; // not owned
};

// Writes the settings, devices and libraries into one bundle file; a vendor
// bundle is the form a machine maker ships.
class BundleExportDialog : public LeastDialog
{
    Q_OBJECT
public:
    BundleExportDialog(QWidget *parent, bool vendor);
    bool vendor() const { return m_vendor; }
    // The device to export (not owned).
    void setDevice(LaserDevice *device) { m_device = device; }
    LaserDevice *device() const { return m_device; }

private:
    bool m_vendor = false;
    LaserDevice *m_device = nullptr;
};
