#pragma once

// Set-up of a galvo machine's two external stepper motors: axis type,
// steps, direction, speeds, return and homing, one record per motor, and a
// test move of the shown motor by one rotation (or 50 mm) and back. Both
// records are read at the first show and written back on OK.

#include "CoreGui/laser/galvo/galvosettings.h"

#include <QDialog>

class LaserDevice;
class Protocol;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class ExternalAxisSetup_Galvo : public QDialog
{
    Q_OBJECT
public:
    explicit ExternalAxisSetup_Galvo(QWidget *parent = nullptr);

    // The defaults every record starts from before anything is read.
    static ExternalAxisConfig defaultConfig();
    // How long the test waits for its first move: the move's time at full
    // speed with both ramps, and a margin.
    static int testWaitLimitMs(float distance, int32_t maxSpeed, int32_t accelTimeMs);

    static constexpr int kTestPollMs = 10;
    static constexpr int kTestPauseMs = 1000;
    // Tests shorten both; the wait cap bounds a motor that never settles.
    static int testPauseMs;
    static int testWaitCapMs;

    // Set by the opener before exec; motor is read back after it.
    Protocol *protocol = nullptr; // not owned
    LaserDevice *device = nullptr; // not owned
    int motor = 0;

    const ExternalAxisConfig &edited() const { return m_edited; }
    const ExternalAxisConfig &motorRecord(int index) const { return m_motors[index == 1 ? 1 : 0]; }
    // The limit the last test waited under, -1 before any.
    int lastTestLimitMs = -1;

    QRadioButton *rbMotor1 = nullptr;
    QRadioButton *rbMotor2 = nullptr;
    QRadioButton *rbRotating = nullptr;
    QRadioButton *rbLinear = nullptr;
    QCheckBox *cbReverseAxis = nullptr;
    QLabel *lblStepsPerUnit = nullptr;
    QDoubleSpinBox *sbStepsPerUnit = nullptr;
    QSpinBox *sbMinSpeed = nullptr;
    QSpinBox *sbMaxSpeed = nullptr;
    QSpinBox *sbAccelTime = nullptr;
    QCheckBox *cbReturnToStart = nullptr;
    QSpinBox *sbReturnSpeed = nullptr;
    class QPushButton *pbTest = nullptr;
    QCheckBox *cbHomeAxis = nullptr;
    QSpinBox *sbHomeSpeed = nullptr;
    QSpinBox *sbHomeTimeout = nullptr;

public slots:
    void on_rbRotating_toggled(bool checked);
    void on_rbMotor1_clicked(bool);
    void on_rbMotor2_clicked(bool);
    void on_cbReturnToStart_stateChanged(int state);
    void on_cbHomeAxis_stateChanged(int state);
    void on_pbTest_clicked();
    void on_ExternalAxisSetup_Galvo_accepted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void selectMotor(int index);
    void takeForm();
    void fillForm();

    bool m_loaded = false;
    bool updating = false;
    ExternalAxisConfig m_edited;
    ExternalAxisConfig m_motors[2];
};
