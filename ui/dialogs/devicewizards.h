#pragma once

// Least forms of the device-specific wizards that main-window commands and
// the device list run by class, made and run through the dialog factory.
// Each is replaced by its real wizard, under the same name, by the wizards'
// own work.

#include "ui/dialogs/dialogfactory.h"

class LaserDevice;
class Protocol;
class QDoubleSpinBox;

// The Wi-Fi set-up of a Faelite 3, run modally.
class Faelite3WifiWizard : public LeastDialog
{
    Q_OBJECT
public:
    explicit Faelite3WifiWizard(QWidget *parent = nullptr);
};

// The focus calibration of a Faelite 2 / Core (Faelite2CalibrateWizard) or
// Faelite Pro (Faelite3CalibrateWizard): the opener sets the offset field
// to the card's value; completing the wizard stores the field as the
// device's "CalibrationZOffset".
class FaeliteCalibrateWizardBase : public LeastDialog
{
    Q_OBJECT
public:
    FaeliteCalibrateWizardBase(QWidget *parent, LaserDevice *device);
    LaserDevice *device() const { return m_device; }
    void setOffset(float offset);
    float offset() const;
    void done(int result) override;

    QDoubleSpinBox *sbOffset = nullptr;

private:
    LaserDevice *m_device = nullptr; // not owned
};

class Faelite2CalibrateWizard : public FaeliteCalibrateWizardBase
{
    Q_OBJECT
public:
    Faelite2CalibrateWizard(QWidget *parent, LaserDevice *device);
};

class Faelite3CalibrateWizard : public FaeliteCalibrateWizardBase
{
    Q_OBJECT
public:
    Faelite3CalibrateWizard(QWidget *parent, LaserDevice *device);
};

class Faelite2TestFire : public LeastDialog
{
    Q_OBJECT
public:
    Faelite2TestFire(QWidget *parent, Protocol *protocol, LaserDevice *device);
    Protocol *protocol() const { return m_protocol; }
    LaserDevice *device() const { return m_device; }

private:
    Protocol *m_protocol = nullptr;  // not owned
    LaserDevice *m_device = nullptr; // not owned
};

class FaeliteLensCleanWizard : public LeastDialog
{
    Q_OBJECT
public:
    explicit FaeliteLensCleanWizard(QWidget *parent = nullptr);
};

class FaeliteLensCleanWizard2 : public LeastDialog
{
    Q_OBJECT
public:
    explicit FaeliteLensCleanWizard2(QWidget *parent = nullptr);
};
