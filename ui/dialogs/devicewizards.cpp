// The least device wizards.

#include "ui/dialogs/devicewizards.h"

BridgeDiscoveryWizard::BridgeDiscoveryWizard(QWidget *parent)
    : LeastDialog(parent, tr("Network Bridge Discovery"))
{
    setObjectName(QStringLiteral("BridgeDiscoveryWizard"));
}

Faelite3WifiWizard::Faelite3WifiWizard(QWidget *parent) : LeastDialog(parent, tr("Wi-Fi Setup"))
{
    setObjectName(QStringLiteral("Faelite3WifiWizard"));
}
