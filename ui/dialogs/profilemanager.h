#pragma once

// The profile manager dialog in its least form: modal, made with its parent
// and whether start-up shows it, and the flag telling that it started
// another instance. Made and run through the dialog factory. Stand-in: the
// profile list with its edit, duplicate, delete and launch buttons and the
// "show at start" switch come with the preferences dialogs, under this name.

#include "ui/dialogs/dialogfactory.h"

class ProfileManager : public LeastDialog
{
    Q_OBJECT
public:
    ProfileManager(QWidget *parent, bool atStartup);

    bool atStartup() const { return m_atStartup; }
    // Set when the dialog started another instance of the program (not when
    // the user kept the profile already running); its launch button and
    // tests' scripts set it.
    bool instanceLaunched() const { return m_instanceLaunched; }
    void setInstanceLaunched(bool launched) { m_instanceLaunched = launched; }

private:
    bool m_atStartup = false;
    bool m_instanceLaunched = false;
};
