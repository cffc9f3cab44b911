// The least device wizards.

#include "ui/dialogs/devicewizards.h"

#include "model/document/laserdevice.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>

Faelite3WifiWizard::Faelite3WifiWizard(QWidget *parent) : LeastDialog(parent, tr("Wi-Fi Setup"))
{
    setObjectName(QStringLiteral("Faelite3WifiWizard"));
}

FaeliteCalibrateWizardBase::FaeliteCalibrateWizardBase(QWidget *parent, LaserDevice *device)
    : LeastDialog(parent, tr("Focus Calibration")), m_device(device)
{
    auto *layout = new QHBoxLayout(this);
    sbOffset = new QDoubleSpinBox(this);
    sbOffset->setObjectName(QStringLiteral("sbOffset"));
    sbOffset->setRange(-100.0, 100.0);
    sbOffset->setDecimals(3);
    layout->addWidget(sbOffset);
}

void FaeliteCalibrateWizardBase::setOffset(float offset)
{
    sbOffset->setValue(double(offset));
}

float FaeliteCalibrateWizardBase::offset() const
{
    return float(sbOffset->value());
}

void FaeliteCalibrateWizardBase::done(int result)
{
    if (result == QDialog::Accepted && m_device)
        m_device->setSettingFloat("CalibrationZOffset", offset());
    LeastDialog::done(result);
}

Faelite2CalibrateWizard::Faelite2CalibrateWizard(QWidget *parent, LaserDevice *device)
    : FaeliteCalibrateWizardBase(parent, device)
{
    setObjectName(QStringLiteral("Faelite2CalibrateWizard"));
}

Faelite3CalibrateWizard::Faelite3CalibrateWizard(QWidget *parent, LaserDevice *device)
    : FaeliteCalibrateWizardBase(parent, device)
{
    setObjectName(QStringLiteral("Faelite3CalibrateWizard"));
}

Faelite2TestFire::Faelite2TestFire(QWidget *parent, Protocol *protocol, LaserDevice *device)
    : LeastDialog(parent, tr("Test Fire")), m_protocol(protocol), m_device(device)
{
    setObjectName(QStringLiteral("Faelite2TestFire"));
}

FaeliteLensCleanWizard::FaeliteLensCleanWizard(QWidget *parent) : LeastDialog(parent, tr("Lens Cleaning"))
{
    setObjectName(QStringLiteral("FaeliteLensCleanWizard"));
}

FaeliteLensCleanWizard2::FaeliteLensCleanWizard2(QWidget *parent) : LeastDialog(parent, tr("Lens Cleaning"))
{
    setObjectName(QStringLiteral("FaeliteLensCleanWizard2"));
}
