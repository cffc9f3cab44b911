#pragma once

// Changes the field size of a calibrated galvo device without losing its
// calibration: both galvo scales follow the field in proportion, and the
// field may not grow past the size at which one galvo would need more than
// its full range. It works on values only; its opener takes them back.

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class Units;

class CalibrateGalvoFieldDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CalibrateGalvoFieldDialog(QWidget *parent = nullptr);

    // Lengths in the user-interface unit, scales as fractions (1.0 = 100 %).
    float currentField = 100.0f;
    float newField = 100.0f;
    float maximumField = 0.0f; // set by the opener
    float galvo1Scale = 1.0f;
    float newGalvo1Scale = 1.0f;
    float galvo2Scale = 1.0f;
    float newGalvo2Scale = 1.0f;

    void updateDisplay();

    QDoubleSpinBox *sbCurrentField = nullptr;
    QDoubleSpinBox *sbMaximumField = nullptr;
    QDoubleSpinBox *sbNewField = nullptr;
    QDoubleSpinBox *sbG1Scale = nullptr;
    QDoubleSpinBox *sbG2Scale = nullptr;

public slots:
    void on_sbNewField_valueChanged(double);
};

// What the galvo device settings dialog's field, width, height and scales
// become; scales in percent, as its boxes show them.
struct GalvoFieldSize
{
    float width = 0.0f;
    float height = 0.0f;
    float galvo1ScalePercent = 100.0f;
    float galvo2ScalePercent = 100.0f;
};

// The device settings dialog's "calibrate field" step: opens the dialog over
// its field width and two scales in percent, in the given units. True, with
// the new field for width and height and the new scales, when accepted;
// false, with out untouched, when cancelled. The device settings dialog's
// slot calls it once that dialog is built.
bool calibrateGalvoField(QWidget *parent, float fieldWidth, float galvo1ScalePercent, float galvo2ScalePercent,
                         const Units &units, GalvoFieldSize &out);
