// The least profile manager: a titled dialog that closes.

#include "ui/dialogs/profilemanager.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

ProfileManagerFactory &factory()
{
    static ProfileManagerFactory f;
    return f;
}

} // namespace

ProfileManager::ProfileManager(QWidget *parent, bool atStartup)
    : QDialog(parent), m_atStartup(atStartup)
{
    setWindowTitle(tr("Profile Manager"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Settings profiles"), this));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void setProfileManagerFactory(ProfileManagerFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<ProfileManager> makeProfileManager(QWidget *parent, bool atStartup)
{
    if (factory())
        return factory()(parent, atStartup);
    return std::make_unique<ProfileManager>(parent, atStartup);
}
