#pragma once

// The wireless machine finders: machines that join the user's Wi-Fi with an
// ESP32 module get an address the user does not know, so the wizard sweeps
// the local /24 subnet, reads the neighbour table and lists every address
// whose MAC starts with one of the module vendor's prefixes; the user opens a
// listed module's firmware page in the browser or scans again. One body,
// two twins: FaeliteWirelessWizard (which the window opens) and
// Tessaly2WirelessWizard, which differ only in their texts and picture.

#include "CoreGui/laser/connection/subnetsweep.h"

#include <QWizard>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWizardPage;

class WirelessMachineWizard : public QWizard
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 500;

    ~WirelessMachineWizard() override;

    // One sweep tick and the machine list update, which the timer runs;
    // tests call them too.
    void sweepTick();
    void checkArpTable(bool final);
    bool scanTimerRunning() const { return m_timerId != 0; }
    const SubnetSweep &sweep() const { return m_sweep; }

    // Tests shorten it.
    int tickPeriodMs = kTickMs;

    QWizardPage *wizardPage1 = nullptr;
    QLabel *label = nullptr;
    QWizardPage *wizardPage2 = nullptr;
    QLabel *lblScanning = nullptr;
    QListWidget *lwList = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *pbUpdate = nullptr;
    QPushButton *pbRescan = nullptr;

protected:
    // What one twin shows; the texts are translated in the twin's context.
    struct Texts
    {
        const char *objectName;
        const char *title;
        const char *powerOn;
        const char *update;
        const char *caption;
        const char *noneFoundContext; // the disambiguation of "(none found)"
        const char *background;
    };
    WirelessMachineWizard(QWidget *parent, const Texts &texts);

    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_pbRescan_clicked();
    void on_pbUpdate_clicked();

private:
    QString text(const char *source, const char *context = nullptr) const;
    void startSweep();
    void stopTimer();
    void showNoneFound();

    Texts m_texts;
    SubnetSweep m_sweep{kWirelessSweep};
    int m_timerId = 0;
};

class FaeliteWirelessWizard : public WirelessMachineWizard
{
    Q_OBJECT
public:
    explicit FaeliteWirelessWizard(QWidget *parent = nullptr);
};

class Tessaly2WirelessWizard : public WirelessMachineWizard
{
    Q_OBJECT
public:
    explicit Tessaly2WirelessWizard(QWidget *parent = nullptr);
};
