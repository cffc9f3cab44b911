#pragma once

// The rotary set-up of machines that are not galvo markers (G-code and DSP
// controllers): chuck or roller, rotary output on, mirrored output, the
// machine axis that drives it, the steps per rotation and the diameters
// with a circumference calculator, and a test frame with the rotary on.
// Three values are the device's own keys ("mirrorRotaryOutput",
// "rotaryIsChuck", "rotaryObjDiameter"); the other four belong to the
// protocol, which may keep them in the controller. Lengths are mm inside.

#include "ui/galvo/rotary/rotarysetupdialog_shared.h"

class RotarySetupDialog : public RotarySetupBase
{
    Q_OBJECT
public:
    explicit RotarySetupDialog(QWidget *parent = nullptr);

    void loadSettings() override;
    void recalculate() override;
    // Shows the steps box and its label for the axis's step unit; the axis
    // itself is always read from the radios.
    void setAxis(int axis) override;
    // 1 Y, plus 1 for Z; 3 for A (or U), 4 for B (or V).
    int selectedAxis() const;

    // The form beyond the shared rows.
    QCheckBox *cbMirrorOutput = nullptr;
    QRadioButton *rb_AxisZ = nullptr;
    QRadioButton *rb_AxisAU = nullptr;
    QRadioButton *rb_AxisBV = nullptr;
    QLabel *lblCustomAxis = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *pbReadSettings = nullptr;

    // The values the dialog holds beyond the shared ones (mm).
    bool mirrorOutput = false;
    int axis = 1;
    float stepsPerRotation = 360.0f;
    float diameter = 50.0f;
    float objectDiameter = 50.0f;

public slots:
    void on_pbTest_clicked();
    void on_buttonBox_accepted();
    void on_rb_AxisY_clicked();
    void on_rb_AxisZ_clicked();
    void on_rb_AxisAU_clicked();
    void on_rb_AxisBV_clicked();
    void on_sbStepsPerRotation_valueChanged(double value);

protected:
    void showEvent(QShowEvent *event) override;
    float objectDiameterMm() const override { return objectDiameter; }

public:
    void done(int result) override;

private:
    bool degreesAxis(int axis) const;
};
