/*
 * Asks for a single number in a small modal form whose spin box does the limiting and rounding.
 * The setters and the getter pass straight through to the widgets, so the box holds the only copy
 * of the value.
 */
#include "ui/dialogs/devices/editgenericnumberdialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

EditGenericNumberDialog::EditGenericNumberDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditGenericNumberDialog"));
    setWindowTitle(tr("Dialog"));
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    outer->addLayout(row);
    lblNumberLabel = new QLabel(tr("Label"), this);
    lblNumberLabel->setObjectName(QStringLiteral("lblNumberLabel"));
    lblNumberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sbValue = new QDoubleSpinBox(this);
    sbValue->setObjectName(QStringLiteral("sbValue"));
    // One decimal also rounds what the caller sets: 2.34 is shown and read back as 2.3.
    sbValue->setDecimals(1);
    row->addWidget(lblNumberLabel);
    row->addWidget(sbValue);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void EditGenericNumberDialog::setLabel(const QString &text)
{
    lblNumberLabel->setText(text);
}

// Call this before setValue: a start value of 500 set first would be cut to the box's default
// maximum of about 100, and widening the range afterwards does not bring it back.
void EditGenericNumberDialog::setRange(float minimum, float maximum)
{
    sbValue->setRange(minimum, maximum);
}

void EditGenericNumberDialog::setValue(float value)
{
    sbValue->setValue(value);
}

float EditGenericNumberDialog::value() const
{
    return float(sbValue->value());
}
