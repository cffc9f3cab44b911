/*
 * Copies a device's checklist into an edited text and a reference text, so a fresh load counts as
 * unchanged; no device gives empty text.
 */
#include "ui/dialogs/devices/checklisteditdialog.h"

#include "model/document/laserdevice.h"

ChecklistEditDialog::ChecklistEditDialog(QWidget *parent) : LeastDialog(parent, tr("Edit Checklist"))
{
    setObjectName(QStringLiteral("ChecklistEditDialog"));
}

void ChecklistEditDialog::setDevice(const LaserDevice *device)
{
    m_original = device ? device->checklist : QString();
    m_text = m_original;
}
