#pragma once

// What the two rotary set-up dialogs (other machines and galvo markers)
// share: the chuck and roller rows with their
// pictures, the circumference calculator and the step-unit label. Both work
// in millimetres inside and show lengths in the interface units.

#include "ui/galvo/rotary/rotaryplan.h"

#include <QDialog>
#include <QString>

class LaserDevice;
class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

// The widget with its object name, as the forms build their controls.
template <class W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// ":/res/graphics/ChuckRotary.png" or ":/res/graphics/RollerRotary.png",
// or the partner's own "-Marrowind" picture when the program has its key.
QString rotaryTypePicture(bool chuck);

// The rows a chuck hides and a roller shows.
struct RotaryTypeRows
{
    QLabel *lblDiameter = nullptr;
    QLabel *lblRollerDisclaimer = nullptr;
    QLabel *lblDiameter_2 = nullptr;
    QDoubleSpinBox *sbDiameter_2 = nullptr;
    QLabel *lblRotaryImage = nullptr;
};
// A chuck shows one diameter (the object's) and parks the object diameter,
// in mm, in its hidden box; a roller shows both. The dialog repaints.
void showRotaryType(const RotaryTypeRows &rows, bool chuck, float objectDiameter, QWidget *dialog);

// The calculator's three boxes, in display units.
struct RotaryCalculatorBoxes
{
    QDoubleSpinBox *sbDiameter = nullptr;
    QDoubleSpinBox *sbDiameter_2 = nullptr;
    QDoubleSpinBox *sbCircumference = nullptr;
};
// A diameter edit drives the circumference (a chuck's from its diameter, a
// roller's from the object's); a circumference edit drives the chuck's
// diameter or the object's, never the roller's. The caller blocks its
// value-changed handlers while this writes the boxes.
void runRotaryCalculator(const RotaryCalculatorBoxes &boxes, bool chuck, bool diameterEdited, float &diameter,
                         float &objectDiameter);

// The steps box and its label for a step unit (0 mm, 1 degrees fixed at
// 360, 2 steps per rotation); other units change nothing but the box's
// enabled state.
void showRotaryStepUnit(QLabel *label, QDoubleSpinBox *steps, int unit);

// The length boxes' set-up in the interface units, 3 decimals at mm, with
// the unit's abbreviation as suffix.
void setupRotaryLengthBox(QDoubleSpinBox *box, double maxMm, double stepMm, double minMm = 0.0);

// A plain number box: range from 0, step, decimals and value.
QDoubleSpinBox *plainRotaryBox(QWidget *parent, const char *name, double max, double step, int decimals,
                               double value);

// The frame both dialogs stand on: the controls and values they share and
// the calculator's handlers. Each dialog creates its own form in its own
// order (the order is the tab order), calling the builders here where the
// shared rows stand; texts keep the dialog's own translation context.
class RotarySetupBase : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Set by the opener before the dialog is shown; not owned.
    Protocol *protocol = nullptr;
    LaserDevice *device = nullptr;

    virtual void loadSettings() = 0;
    virtual void recalculate() = 0;
    virtual void setAxis(int axis) = 0;

    // The shared part of the form.
    QGroupBox *gbRotaryType = nullptr;
    QRadioButton *rbChuckRotary = nullptr;
    QRadioButton *rbRollerRotary = nullptr;
    QCheckBox *cbEnableRotary = nullptr;
    QLabel *lblRotaryImage = nullptr;
    QGroupBox *gbRotaryAxis = nullptr;
    QRadioButton *rb_AxisY = nullptr;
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
    QDialogButtonBox *buttonBox = nullptr;

    bool settingsRead = false;
    bool isChuck = true;
    bool rotaryEnabled = false;
    bool diameterEdited = true;

public slots:
    void on_rbChuckRotary_clicked();
    void on_rbRollerRotary_clicked();
    void on_sbDiameter_valueChanged(double value);
    void on_sbDiameter_2_valueChanged(double value);
    void on_sbCircumference_valueChanged(double value);
    void on_pbReadSettings_clicked();

protected:
    // The object diameter (mm) a chuck parks in its hidden box.
    virtual float objectDiameterMm() const = 0;

    // The text in the dialog's own context, as its tr() gives it.
    QString ownTr(const char *text) const;
    // The type box with its two radios (chuck checked) and the enable switch.
    void buildTypeBox();
    // The picture of the rotary type, a chuck's to begin with.
    void buildTypeImage();
    // The steps box and the calculator's rows, lengths in interface units.
    void buildCalculatorRows(const QString &rollerDisclaimer, double circumferenceMaxMm);
    // Lays the calculator's rows into the grid from the row given; returns
    // the next free row.
    int addCalculatorRows(QGridLayout *grid, int row) const;
    // The type radios and the calculator's boxes to their handlers.
    void connectSharedRows();
    // The end of a load: the axis's step unit, the values worked through, and
    // the type's rows shown once the dialog's events run.
    void finishLoad(int axis, bool read);

    bool updating = false;
};
