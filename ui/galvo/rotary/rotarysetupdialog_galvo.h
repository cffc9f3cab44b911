#pragma once

// The rotary set-up of galvo markers: chuck or roller, rotary on, reversed
// direction, return to the start after marking, the slice split, the field
// axis wrapped round the object, the steps per rotation with the
// circumference calculator, and the motor's speeds, with a test that turns
// the motor once round and back. It edits one GalvoRotaryConfig and the
// rotary flag, both through the protocol; it touches no device key itself.

#include "model/document/projectsettings.h"
#include "ui/galvo/rotary/rotarysetupdialog_shared.h"

#include <functional>

class RotarySetupDialog_Galvo : public RotarySetupBase
{
    Q_OBJECT
public:
    explicit RotarySetupDialog_Galvo(QWidget *parent = nullptr);

    // Set by the opener before the dialog is shown. The rotary runner hides
    // the enable switch (its run needs the rotary on).
    bool hideEnableSwitch = false;

    void loadSettings() override;
    void recalculate() override;
    // The axis picture and the steps label for design axis 0 (X) or 1 (Y).
    void setAxis(int axis) override;

    // The longest the motor test waits for one turn, in ms: a turn at the
    // maximum speed with both ramps, and a quarter second to spare. A
    // maximum of 0 counts as 1 pulse/s, so the wait stays bounded.
    static int motorTestLimitMs(float steps, int maxSpeed, int accelTimeMs);
    // The motor test's clock and sleep, and its waits; tests shorten them.
    struct Timing
    {
        std::function<qint64()> nowMs;
        std::function<void(int ms)> sleepMs;
        int pollMs = 10;
        int pauseMs = 500; // between the turn and the turn back
    };
    Timing timing;

    // The form beyond the shared rows.
    QCheckBox *cbReverseDirection = nullptr;
    QCheckBox *cbReturnToStart = nullptr;
    QGroupBox *groupBox = nullptr;
    QLabel *lblSplitSize = nullptr;
    QDoubleSpinBox *sbSplitSize = nullptr;
    QLabel *lblOverlap = nullptr;
    QDoubleSpinBox *sbOverlap = nullptr;
    QRadioButton *rb_AxisX = nullptr;
    QLabel *lblAxisIcon = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label = nullptr;
    QLabel *lblStepsPerRot_2 = nullptr;
    QDoubleSpinBox *sbMinSpeed = nullptr;
    QLabel *lblStepsPerRot_3 = nullptr;
    QDoubleSpinBox *sbMaxSpeed = nullptr;
    QLabel *lblStepsPerRot_4 = nullptr;
    QDoubleSpinBox *sbAccelTime = nullptr;
    QLabel *lblStepsPerRot_5 = nullptr;
    QDoubleSpinBox *sbReturnSpeed = nullptr;

    // The values the dialog holds beyond the shared ones (lengths in mm).
    GalvoRotaryConfig config;

public slots:
    void on_pbTest_clicked();
    void on_rb_AxisX_clicked();
    void on_rb_AxisY_clicked();
    void on_sbStepsPerRotation_valueChanged(double value);
    void on_sbMinSpeed_editingFinished();
    void on_sbMaxSpeed_editingFinished();

protected:
    void showEvent(QShowEvent *event) override;
    float objectDiameterMm() const override { return config.objDiameter; }

public:
    void done(int result) override;

private:
    int selectedAxis() const;
    // The values shown before anything is read.
    void setOwnDefaults();
};
