#pragma once

// The least form of the machine settings dialog, made and run through the
// dialog factory; the preferences work replaces it by its real class under
// the same name.

#include "ui/dialogs/dialogfactory.h"

class Protocol;

// The controller's own settings, read and written through the protocol.
class MachineSettings : public LeastDialog
{
    Q_OBJECT
public:
    MachineSettings(QWidget *parent, Protocol *protocol);
    Protocol *protocol() const { return m_protocol; }

private:
    Protocol *m_protocol = nullptr; // not owned
};
