#pragma once

// The profile manager dialog in its least form: modal, made with its parent
// and whether start-up shows it, and the flag telling that it started
// another instance. Stand-in: the profile list with its edit, duplicate,
// delete and launch buttons and the "show at start" switch come with the
// preferences dialogs, under this name.

#include <QDialog>

#include <functional>
#include <memory>

class ProfileManager : public QDialog
{
    Q_OBJECT
public:
    ProfileManager(QWidget *parent, bool atStartup);

    bool atStartup() const { return m_atStartup; }
    // Set when the dialog started another instance of the program (not when
    // the user kept the profile already running).
    bool instanceLaunched() const { return m_instanceLaunched; }

protected:
    void setInstanceLaunched(bool launched) { m_instanceLaunched = launched; }

private:
    bool m_atStartup = false;
    bool m_instanceLaunched = false;
};

// How the dialog is made; tests put their own in. An empty factory brings
// the dialog back.
using ProfileManagerFactory = std::function<std::unique_ptr<ProfileManager>(QWidget *parent, bool atStartup)>;
void setProfileManagerFactory(ProfileManagerFactory factory);
std::unique_ptr<ProfileManager> makeProfileManager(QWidget *parent, bool atStartup);
