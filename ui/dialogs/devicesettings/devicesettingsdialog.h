#pragma once

// The device settings of laser and DSP machines: one form for every machine
// type, trimmed on show to what the device type and the active protocol
// have, and stored into the device only on OK. The opener applies the
// device to the rest of the program afterwards; the dialog sends no events.

#include <QDialog>
#include <QSet>

#include <memory>

class LaserDevice;
class Protocol;
struct ProtocolDescriptor;
class QAbstractButton;

namespace Ui {
class DeviceSettingsDialog;
}

class DeviceSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DeviceSettingsDialog(QWidget *parent = nullptr);
    ~DeviceSettingsDialog() override;

    // Set by the opener before exec; both may be null, and then the form
    // stays as constructed.
    LaserDevice *device = nullptr; // not owned
    Protocol *protocol = nullptr;  // not owned

    Ui::DeviceSettingsDialog *form() const { return ui.get(); }

    void saveSettings();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

public slots:
    void accept() override;
    void UpdateUnits(int mode);

private slots:
    void on_rbMmSec_clicked();
    void on_rbMmMin_clicked();
    void on_rbInSec_clicked();
    void on_rbInMin_clicked();
    void on_rbMixedUnitsSec_clicked();
    void on_rbMixedUnitsMin_clicked();
    void on_DeviceSettingsDialog_accepted();
    void on_DeviceSettingsDialog_finished(int result);
    void on_cbEnableProcessOffset_clicked(bool checked);
    void on_cbEnableLaser2Offset_toggled(bool checked);
    void on_cbEnableLaser2_stateChanged(int state);
    void on_cbEnableLaserFire_stateChanged(int state);
    void on_cbAirAssistM7_clicked();
    void on_cbEnableGCodeClustering_clicked(bool checked);
    void on_pbChecklist_clicked();
    void on_pbBridgeScan_clicked();
    void on_tbIPAddress_lineEditChanged(bool valid, int reason);
    void on_pbReadSimParams_clicked();
    void on_cbSwapXYOutput_clicked(bool checked);

private:
    void loadSettings();
    void loadGCodePage(bool network);
    void loadDspPage(bool network);
    void loadCommonOptions(bool network);
    void removeTab(QWidget *page);
    int checkedUnitsMode() const;
    bool networkConnection() const;
    // The finish boxes reach as far as the bed size shown, so an exchange of
    // X and Y never clamps a finish position.
    void updateFinishRanges();
    void swapXYFields();

    std::unique_ptr<Ui::DeviceSettingsDialog> ui;
    const ProtocolDescriptor *m_descriptor = nullptr;
    float m_userOriginX = 0.0f;
    float m_userOriginY = 0.0f;
    QSet<QWidget *> m_removedTabs;
    int m_unitsAtShow = 0;
    bool m_loaded = false;
    // The item the stored baud rate selected at load, -1 when none matched:
    // a rate the list does not show is kept unless the user picks another.
    int m_loadedBaudIndex = -1;
    int m_shownBaudIndex = -1;
};
