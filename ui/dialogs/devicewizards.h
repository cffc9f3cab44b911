#pragma once

// Least forms of the new-device and device-specific wizards that
// main-window commands run by class, made and run through the dialog
// factory. Each is replaced by its real wizard, under the same name, by the
// wizards' own work.

#include "ui/dialogs/dialogfactory.h"

// Finds network bridges; accepted, it hands back the chosen bridge's
// address.
class BridgeDiscoveryWizard : public LeastDialog
{
    Q_OBJECT
public:
    explicit BridgeDiscoveryWizard(QWidget *parent = nullptr);

    // True: start at the scanning page and finish with any chosen bridge.
    void setScanOnly(bool scanOnly) { m_scanOnly = scanOnly; }
    bool scanOnly() const { return m_scanOnly; }
    // Empty until a bridge was chosen; the wizard's last page (and tests'
    // scripts) set it.
    QString address() const { return m_address; }
    void setAddress(const QString &address) { m_address = address; }

private:
    bool m_scanOnly = false;
    QString m_address;
};

// The Wi-Fi set-up of a Faelite 3, run modally.
class Faelite3WifiWizard : public LeastDialog
{
    Q_OBJECT
public:
    explicit Faelite3WifiWizard(QWidget *parent = nullptr);
};
