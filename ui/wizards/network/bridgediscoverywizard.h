#pragma once

// The bridge discovery wizard: it walks the user through joining the
// network bridge to their Wi-Fi, then sweeps the local subnet, probes every
// address the neighbour table lists with a bridge relay connection on the
// bridge's port, asks a Ruida protocol whether a controller answers behind
// each bridge that accepts, and hands the chosen row to its caller. Full mode
// starts at the first page; scan-only mode (device settings, the window's
// rescan) at the scanning page.

#include "CoreGui/laser/connection/subnetsweep.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QWizard>

#include <memory>
#include <vector>

class Connection;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QWizardPage;

// One bridge found.
struct FoundDevice
{
    QString deviceType; // "Ruida" when a controller answered behind the bridge
    QString address;    // as the neighbour table gave it
    float width = 0.0f;  // mm, the controller's bed; 0 without a controller
    float height = 0.0f; // mm
    QString description; // "Ruida <model>" or "No Laser Connected"
    int connectionType = 4; // the bridge relay
};

class BridgeDiscoveryWizard : public QWizard
{
    Q_OBJECT
public:
    enum PageId { IntroPage = 0, ConfigPage = 1, ScanPage = 2, NoLaserPage = 3 };

    static constexpr int kTickMs = 500;
    static constexpr quint16 kBridgePort = 5005;
    static constexpr int kMaxPendingProbes = 10;
    static constexpr int kProbeLimitMs = 5000;
    static constexpr int kProbeLaunchPauseMs = 25;
    // Where a bridge that is not yet on the user's network serves its
    // configuration page (on its own access point).
    static constexpr const char *kDefaultBridgeAddress = "192.168.4.1";

    explicit BridgeDiscoveryWizard(QWidget *parent = nullptr);
    ~BridgeDiscoveryWizard() override;

    // True: start at the scanning page and finish with any chosen row.
    void setScanOnly(bool scanOnly);
    bool scanOnly() const { return m_scanOnly; }

    // The chosen row, copied when the wizard is accepted; the defaults (or an
    // earlier copy) otherwise. Scripts of tests set it.
    const FoundDevice &foundDevice() const { return m_result; }
    void setFoundDevice(const FoundDevice &found) { m_result = found; }
    QString address() const { return m_result.address; }
    void setAddress(const QString &address) { m_result.address = address; }

    // The wizard's steps, which its timer and pages run; tests call them too.
    void setupDeviceColumns();
    void startScan();
    void sweepTick();
    void refreshDeviceList();
    void checkArpTable();
    void clearTests();
    void clearProcesses();

    const QList<FoundDevice> &foundDevices() const { return m_found; }
    const QStringList &testedAddresses() const { return m_tested; }
    int pendingProbes() const { return int(m_probes.size()); }
    bool scanTimerRunning() const { return m_timerId != 0; }
    const SubnetSweep &sweep() const { return m_sweep; }

    // Tests shorten these.
    int tickPeriodMs = kTickMs;
    int probeLimitMs = kProbeLimitMs;

    QWizardPage *wizardPage1 = nullptr;
    QLabel *label = nullptr;
    QLabel *label_3 = nullptr;
    QWizardPage *wizardPage2 = nullptr;
    QLabel *label_7 = nullptr;
    QPushButton *pbLaunchConfig = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_4 = nullptr;
    QWizardPage *wizardPage_Devs = nullptr;
    QLabel *lblScanStatus = nullptr;
    QProgressBar *pbProgress = nullptr;
    QLabel *label_6 = nullptr;
    QTreeWidget *tvDevices = nullptr;
    QWizardPage *wizardPage5 = nullptr;
    QLabel *label_5 = nullptr;

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_BridgeDiscoveryWizard_currentIdChanged(int id);
    void on_tvDevices_itemSelectionChanged();
    void on_BridgeDiscoveryWizard_accepted();
    void on_pbLaunchConfig_clicked();

private:
    struct ProbeTest
    {
        std::unique_ptr<Connection> connection;
        QString address;
        QElapsedTimer started;
    };

    void stopTimer();
    void identify(ProbeTest &probe);
    void showStatusRow(const QString &text);
    int selectedRow() const;

    FoundDevice m_result;
    bool m_scanOnly = false;
    SubnetSweep m_sweep{kBridgeSweep};
    int m_timerId = 0;
    bool m_placeholder = false;
    bool m_arpIdle = false;
    QStringList m_tested;
    std::vector<ProbeTest> m_probes;
    QList<FoundDevice> m_found;
};
