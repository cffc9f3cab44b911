#pragma once

// The device settings of galvo markers (JCZ boards over USB, TVK boards
// through the controller SDK): field, units, red dot, galvos and their
// correction, jump and delay defaults, the board's IO ports with a live view
// of its inputs, the laser source and the simulation timing. Loaded on show,
// stored into the device only on OK; the opener applies the device to the
// rest of the program afterwards.

#include <QDialog>
#include <QIcon>
#include <QPixmap>

#include <cstdint>
#include <memory>
#include <span>

class LaserDevice;
class Protocol;
struct ProtocolDescriptor;
struct GalvoSettings;
struct SimSettings;
class QComboBox;
class QLabel;
class QPushButton;

namespace Ui {
class DeviceSettingsDialog_Galvo;
}

// One signal of the IO family: its row of the form, its two keys and the
// record fields its defaults come from. Loading, saving and the tests walk
// the one table, so no member is handled twice.
struct GalvoIoPort
{
    QLabel *Ui::DeviceSettingsDialog_Galvo::*label;
    QComboBox *Ui::DeviceSettingsDialog_Galvo::*port;
    QPushButton *Ui::DeviceSettingsDialog_Galvo::*level;
    const char *portBitKey;
    const char *bitHighKey;
    int32_t GalvoSettings::*portBit;
    bool GalvoSettings::*bitHigh;
    const char *toolTip; // source text, translated in the dialog's context
};

// The ten members; the last two are the second-laser and focus-light rows,
// which only some protocols and boards have.
std::span<const GalvoIoPort> galvoIoPorts();
constexpr int kChooseLaser2Port = 8;
constexpr int kFocusLightPort = 9;
// The port box index of the automatic second-laser choice, stored as bit 16.
constexpr int kAutomaticPortIndex = 17;

class DeviceSettingsDialog_Galvo : public QDialog
{
    Q_OBJECT
public:
    explicit DeviceSettingsDialog_Galvo(QWidget *parent = nullptr);
    ~DeviceSettingsDialog_Galvo() override;

    // Set by the opener before exec; without either, showing loads nothing.
    LaserDevice *device = nullptr; // not owned
    Protocol *protocol = nullptr;  // not owned

    Ui::DeviceSettingsDialog_Galvo *form() const { return ui.get(); }
    const QPixmap &inputStrip() const { return inputPixmap; }
    bool inputTimerRunning() const { return ioTimerId != 0; }
    int inputTimerId() const { return ioTimerId; }

    // The tab the last dialog showed when it was destroyed; the next opens on it.
    static int lastGalvoSettingsTab;
    static constexpr int kInputPollMs = 20;

public slots:
    void UpdateUnits(int mode);

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_rbMmMin_clicked();
    void on_rbMmSec_clicked();
    void on_rbInSec_clicked();
    void on_rbInMin_clicked();
    void on_rbMixedUnitsSec_clicked();
    void on_rbMixedUnitsMin_clicked();
    void on_DeviceSettingsDialog_Galvo_finished(int result);
    void on_DeviceSettingsDialog_Galvo_accepted();
    void on_cbGalvo1IsX_stateChanged(int state);
    void on_cbGalvo2IsX_stateChanged(int state);
    void on_cbFiberType_currentIndexChanged(int index);
    void on_sbPageWidth_valueChanged(double value);
    void on_pbReadyHiLo_clicked(bool checked);
    void on_pbBusyHiLo_clicked(bool checked);
    void on_pbRedLightHiLo_clicked(bool checked);
    void on_pbStartFrameHiLo_clicked(bool checked);
    void on_pbStartMarkHiLo_clicked(bool checked);
    void on_pbStopMarkHiLo_clicked(bool checked);
    void on_pbDoorProtectHiLo_clicked(bool checked);
    void on_pbDoneMarkHiLo_clicked(bool checked);
    void on_pbChooseLaser2HiLo_clicked(bool checked);
    void on_pbFocusLightHiLo_clicked(bool checked);
    void on_cbRedLightPort_currentIndexChanged(int index);
    void on_cbDoneMarkPort_currentIndexChanged(int index);
    void on_sbMinJumpDelay_editingFinished();
    void on_sbMaxJumpDelay_editingFinished();
    void on_cbLaserType_currentIndexChanged(int type);
    void on_cbEnablePWM_stateChanged(int state);
    void on_pbLoadCorFile_clicked();
    void on_pbClearCorFile_clicked();
    void on_pbEditChecklist_clicked();
    void on_pbCalibrateG1_clicked();
    void on_pbCalibrateG2_clicked();
    void on_pbCalibrateField_clicked();
    void on_pbReadSimParams_clicked();

private:
    void loadSettings();
    void loadIoPorts(const GalvoSettings &defaults);
    void loadLaserSource(const GalvoSettings &defaults);
    void loadSimulation();
    void showSimulation(const SimSettings &sim);
    void saveSettings();
    void saveIoPort(const GalvoIoPort &member);
    void stopInputTimer();
    void setHiLoButton(QPushButton *button, bool high);
    void drawInputStates(uint32_t bits, bool force);
    int checkedUnitsMode() const;
    bool isBoard(const char *name) const;
    void calibrateGalvoScale(int galvo);

    // Correction file.
    void checkCorrectionFile();
    void setDistortionEditable(bool editable);
    void setFieldSizeEditable(bool editable);
    void setScaleEditable(bool editable);

    std::unique_ptr<Ui::DeviceSettingsDialog_Galvo> ui;
    QIcon highIcon;
    QIcon lowIcon;
    QPixmap inputPixmap;
    uint32_t lastInputBits = 0;
    int ioTimerId = 0;
    bool correctionFixesField = false;
    bool corScaleOverride = false;
    int savedUnitsMode = 0;
    const ProtocolDescriptor *m_descriptor = nullptr;
    bool m_loaded = false;
};
