#pragma once

// Least form of the device list dialog, made and run through the dialog
// factory. It is replaced by its real class, under the same name, by the
// device list dialog's own work.

#include "ui/dialogs/dialogfactory.h"

// The list of device profiles: add, edit, remove, choose. The start-up
// checks open it with atStartup set.
class DevicesDialog : public LeastDialog
{
    Q_OBJECT
public:
    explicit DevicesDialog(QWidget *parent = nullptr, bool atStartup = false);
    bool atStartup() const { return m_atStartup; }

private:
    bool m_atStartup = false;
};
