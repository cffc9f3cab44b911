// The rotary set-up dialogs' shared rows and calculator.

#include "ui/galvo/rotary/rotarysetupdialog_shared.h"

#include "app/core/appstate.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace {
QString trRotary(const char *text)
{
    return QCoreApplication::translate("RotarySetupDialog", text);
}
} // namespace

QString rotaryTypePicture(bool chuck)
{
    const bool partner = appState().vendorKeys.contains(QStringLiteral("Marrowind"));
    QString path = chuck ? QStringLiteral(":/res/graphics/ChuckRotary") : QStringLiteral(":/res/graphics/RollerRotary");
    if (partner)
        path += QStringLiteral("-Marrowind");
    return path + QStringLiteral(".png");
}

void showRotaryType(const RotaryTypeRows &rows, bool chuck, float objectDiameter, QWidget *dialog)
{
    const float f = appState().uiUnits.lengthFactor;
    if (chuck) {
        rows.lblDiameter->setText(trRotary("Object Diameter"));
        rows.lblRollerDisclaimer->hide();
        rows.lblDiameter_2->setText(trRotary("-- unused --"));
        rows.lblDiameter_2->hide();
        rows.sbDiameter_2->hide();
        rows.sbDiameter_2->setValue(double(objectDiameter * f));
    } else {
        rows.lblDiameter->setText(trRotary("Roller Diameter"));
        rows.lblRollerDisclaimer->show();
        rows.lblDiameter_2->setText(trRotary("Object Diameter"));
        rows.lblDiameter_2->show();
        rows.sbDiameter_2->show();
    }
    rows.lblRotaryImage->setPixmap(QPixmap(rotaryTypePicture(chuck)));
    dialog->update();
}

void runRotaryCalculator(const RotaryCalculatorBoxes &boxes, bool chuck, bool diameterEdited, float &diameter,
                         float &objectDiameter)
{
    const float f = appState().uiUnits.lengthFactor;
    if (diameterEdited) {
        diameter = float(boxes.sbDiameter->value()) / f;
        if (chuck) {
            boxes.sbCircumference->setValue(double(diameter * kRotaryPi * f));
        } else {
            objectDiameter = float(boxes.sbDiameter_2->value()) / f;
            boxes.sbCircumference->setValue(double(objectDiameter * kRotaryPi * f));
        }
        return;
    }
    const float c = float(boxes.sbCircumference->value()) / f / kRotaryPi;
    if (chuck) {
        diameter = c;
        boxes.sbDiameter->setValue(double(c * f));
    } else {
        diameter = float(boxes.sbDiameter->value()) / f;
        boxes.sbDiameter_2->setValue(double(c * f));
        objectDiameter = c;
    }
}

void showRotaryStepUnit(QLabel *label, QDoubleSpinBox *steps, int unit)
{
    steps->setEnabled(unit != 1);
    switch (unit) {
    case 0:
        label->setText(trRotary("mm per rotation"));
        break;
    case 1:
        label->setText(trRotary("degrees per rotation"));
        steps->setValue(360.0);
        break;
    case 2:
        label->setText(trRotary("steps per rotation"));
        break;
    default:
        break;
    }
}

void setupRotaryLengthBox(QDoubleSpinBox *box, double maxMm, double stepMm)
{
    const Units &units = appState().uiUnits;
    units.setupLengthSpinBox(box, 0.0, maxMm, stepMm, 3);
    box->setSuffix(units.lengthAbbrev);
}
