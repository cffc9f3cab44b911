#pragma once

// The device discovery wizard: the first page asks for the USB cable,
// turning to the second scans the FTDI devices, the serial ports and the
// USB bus with the probes of each controller family whose ids match, and
// lists what answered. Finish copies the chosen record for the caller.

#include "CoreGui/laser/identify/deviceprobes.h"
#include "CoreGui/laser/identify/discovereddevice.h"

#include <QList>
#include <QWizard>

class QLabel;
class QProgressDialog;
class QTreeWidget;
class QWizardPage;

class DeviceDiscoveryWizard : public QWizard
{
    Q_OBJECT
public:
    explicit DeviceDiscoveryWizard(QWidget *parent = nullptr);
    ~DeviceDiscoveryWizard() override;

    // The record copied at Finish; a default record until then.
    const DiscoveredDevice &chosenDevice() const { return m_chosen; }

    void appendDevice(const DiscoveredDevice &device) { m_found.append(device); }
    const QList<DiscoveredDevice> &foundDevices() const { return m_found; }
    void clearFoundDevices() { m_found.clear(); }

    // The probes as the wizard's operations; progress may be null.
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

    void setupDeviceColumns();
    // Clears the found list and runs every probe, behind a modal progress
    // dialog; blocks until done.
    void scanForDevices();
    // Rebuilds the tree from the found list; Finish is "Add Device", and
    // disabled while the list is empty.
    void fillDeviceList();

    // The last scan's progress dialog (closed once the scan ended), or null.
    QProgressDialog *progressDialog() const { return m_progress; }

    // Tests put fake protocols behind the DSP and galvo probes and shorten
    // the probes' waits here.
    ProbeProtocolFactory &probeFactory() { return m_probes.factory; }
    DeviceProbes &probes() { return m_probes; }

    // The pause between the Ruida and the TopWisdom try of an FTDI port.
    static constexpr int kTopWisdomPauseMs = 200;

    QWizardPage *wizardPage1 = nullptr;
    QLabel *label = nullptr;
    QWizardPage *wizardPage2 = nullptr;
    QTreeWidget *tvDevices = nullptr;
    QLabel *lblStatus = nullptr;

private slots:
    void on_DeviceDiscoveryWizard_currentIdChanged(int id);
    void on_tvDevices_itemSelectionChanged();
    void on_DeviceDiscoveryWizard_accepted();

private:
    void scanSerialPorts(int &progressValue);
    void scanUsbDevices();
    int selectedRow() const;

    DiscoveredDevice m_chosen;
    QList<DiscoveredDevice> m_found;
    DeviceProbes m_probes{m_found};
    QProgressDialog *m_progress = nullptr; // a child, replaced by the next scan
};
