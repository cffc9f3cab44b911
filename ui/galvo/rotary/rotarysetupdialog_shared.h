#pragma once

// What the two rotary set-up dialogs (other machines and galvo markers)
// share: the chuck and roller rows with their
// pictures, the circumference calculator and the step-unit label. Both work
// in millimetres inside and show lengths in the interface units.

#include "ui/galvo/rotary/rotaryplan.h"

#include <QString>

class QDoubleSpinBox;
class QLabel;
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
void setupRotaryLengthBox(QDoubleSpinBox *box, double maxMm, double stepMm);
