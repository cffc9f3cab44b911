#pragma once

// The rotary set-up of machines that are not galvo markers (G-code and DSP
// controllers): chuck or roller, rotary output on, mirrored output, the
// machine axis that drives it, the steps per rotation and the diameters
// with a circumference calculator, and a test frame with the rotary on.
// Three values are the device's own keys ("mirrorRotaryOutput",
// "rotaryIsChuck", "rotaryObjDiameter"); the other four belong to the
// protocol, which may keep them in the controller. Lengths are mm inside.

#include <QDialog>

class LaserDevice;
class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class RotarySetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RotarySetupDialog(QWidget *parent = nullptr);

    // Set by the opener before the dialog is shown; not owned.
    Protocol *protocol = nullptr;
    LaserDevice *device = nullptr;

    void loadSettings();
    void recalculate();
    // Shows the steps box and its label for the axis's step unit; the axis
    // itself is always read from the radios.
    void setAxis(int axis);
    // 1 Y, plus 1 for Z; 3 for A (or U), 4 for B (or V).
    int selectedAxis() const;

    // The form.
    QGroupBox *gbRotaryType = nullptr;
    QRadioButton *rbChuckRotary = nullptr;
    QRadioButton *rbRollerRotary = nullptr;
    QCheckBox *cbEnableRotary = nullptr;
    QCheckBox *cbMirrorOutput = nullptr;
    QLabel *lblRotaryImage = nullptr;
    QGroupBox *gbRotaryAxis = nullptr;
    QRadioButton *rb_AxisY = nullptr;
    QRadioButton *rb_AxisZ = nullptr;
    QRadioButton *rb_AxisAU = nullptr;
    QRadioButton *rb_AxisBV = nullptr;
    QLabel *lblCustomAxis = nullptr;
    QPushButton *pbTest = nullptr;
    QLabel *lblStepsPerRot = nullptr;
    QDoubleSpinBox *sbStepsPerRotation = nullptr;
    QLabel *lblDiameter = nullptr;
    QDoubleSpinBox *sbDiameter = nullptr;
    QLabel *lblRollerDisclaimer = nullptr;
    QLabel *lblDiameter_2 = nullptr;
    QDoubleSpinBox *sbDiameter_2 = nullptr;
    QLabel *lblCircumference = nullptr;
    QDoubleSpinBox *sbCircumference = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *pbReadSettings = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // The values the dialog holds (mm).
    bool settingsRead = false;
    bool isChuck = true;
    bool rotaryEnabled = false;
    bool mirrorOutput = false;
    bool diameterEdited = true;
    int axis = 1;
    float stepsPerRotation = 360.0f;
    float diameter = 50.0f;
    float objectDiameter = 50.0f;

public slots:
    void on_rbChuckRotary_clicked();
    void on_rbRollerRotary_clicked();
    void on_pbTest_clicked();
    void on_buttonBox_accepted();
    void on_rb_AxisY_clicked();
    void on_rb_AxisZ_clicked();
    void on_rb_AxisAU_clicked();
    void on_rb_AxisBV_clicked();
    void on_sbDiameter_valueChanged(double value);
    void on_sbStepsPerRotation_valueChanged(double value);
    void on_sbDiameter_2_valueChanged(double value);
    void on_sbCircumference_valueChanged(double value);
    void on_pbReadSettings_clicked();

protected:
    void showEvent(QShowEvent *event) override;

public:
    void done(int result) override;

private:
    bool degreesAxis(int axis) const;

    bool updating = false;
};
