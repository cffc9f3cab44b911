#pragma once

// The named number boxes the calibration dialogs build their forms from.

#include <QDoubleSpinBox>
#include <QString>

inline QDoubleSpinBox *calibrationBox(const char *name, int decimals, double min, double max, double step,
                                      double value, const QString &suffix, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}
