// The least device list dialog and number entry.

#include "ui/dialogs/devicelistdialogs.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>

DevicesDialog::DevicesDialog(QWidget *parent, bool atStartup)
    : LeastDialog(parent, tr("Devices")), m_atStartup(atStartup)
{
    setObjectName(QStringLiteral("DevicesDialog"));
}

EditGenericNumberDialog::EditGenericNumberDialog(QWidget *parent) : LeastDialog(parent, QString())
{
    setObjectName(QStringLiteral("EditGenericNumberDialog"));
    auto *layout = new QHBoxLayout(this);
    lblValue = new QLabel(this);
    lblValue->setObjectName(QStringLiteral("lblValue"));
    sbValue = new QDoubleSpinBox(this);
    sbValue->setObjectName(QStringLiteral("sbValue"));
    sbValue->setDecimals(3);
    layout->addWidget(lblValue);
    layout->addWidget(sbValue);
}

void EditGenericNumberDialog::setTitle(const QString &title)
{
    setWindowTitle(title);
}

void EditGenericNumberDialog::setRange(double minimum, double maximum)
{
    sbValue->setRange(minimum, maximum);
}

void EditGenericNumberDialog::setValue(double value)
{
    sbValue->setValue(value);
}

void EditGenericNumberDialog::setLabel(const QString &text)
{
    lblValue->setText(text);
}

double EditGenericNumberDialog::value() const
{
    return sbValue->value();
}
