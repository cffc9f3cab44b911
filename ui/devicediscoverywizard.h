#pragma once

// The device discovery wizard as far as the probes need it: the found list,
// the probes as its operations, and the found-device tree with Finish.

#include "CoreGui/laser/identify/deviceprobes.h"
#include "CoreGui/laser/identify/discovereddevice.h"

#include <QList>
#include <QWizard>

class QProgressDialog;
class QTreeWidget;

class DeviceDiscoveryWizard : public QWizard
{
    Q_OBJECT
public:
    explicit DeviceDiscoveryWizard(QWidget *parent = nullptr);

    void appendDevice(const DiscoveredDevice &device) { m_found.append(device); }
    const QList<DiscoveredDevice> &foundDevices() const { return m_found; }
    void clearFoundDevices() { m_found.clear(); }
    // The found device of the tree's current row: what Add Device adds. A
    // default record when nothing is chosen.
    DiscoveredDevice chosenDevice() const;

    // progress may be null.
    bool probeGCodePort(const QString &port, int familyCode, QProgressDialog *progress,
                        int progressValue);
    bool probeTVKFiber() { return m_probes.probeTVKFiber(); }
    bool probeJCZFiber(const QString &usbName) { return m_probes.probeJCZFiber(usbName); }
    bool probeRuida(const QString &name, bool ftdi) { return m_probes.probeRuida(name, ftdi); }
    bool probeTopWisdom(const QString &name, const QString &product, bool usb)
    {
        return m_probes.probeTopWisdom(name, product, usb);
    }
    bool probeTrocen(const QString &usbName) { return m_probes.probeTrocen(usbName); }

    // Rebuilds the tree from the found list; Finish is "Add Device", and
    // disabled while the list is empty.
    void fillDeviceList();

    QTreeWidget *tvDevices = nullptr;
    // Tests put fake protocols behind the DSP and galvo probes here.
    ProbeProtocolFactory &probeFactory() { return m_probes.factory; }

private:
    QList<DiscoveredDevice> m_found;
    DeviceProbes m_probes{m_found};
};
