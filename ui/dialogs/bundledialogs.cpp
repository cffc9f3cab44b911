// The least machine settings and bundle export dialogs.

#include "ui/dialogs/bundledialogs.h"

MachineSettings::MachineSettings(QWidget *parent, Protocol *protocol)
    : LeastDialog(parent, tr("Machine Settings")), m_protocol(protocol)
{
    setObjectName(QStringLiteral("MachineSettings"));
}

BundleExportDialog::BundleExportDialog(QWidget *parent, bool vendor)
    : LeastDialog(parent, vendor ? tr("Export Vendor Bundle") : tr("Export Bundle")), m_vendor(vendor)
{
    setObjectName(QStringLiteral("BundleExportDialog"));
}
