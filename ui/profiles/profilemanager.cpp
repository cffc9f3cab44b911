// The profile manager dialog: its buttons, icon list and editor. The map is
// read from profiles.json at every rebuild, so the buttons always show what
// the file holds; instances start only through the profile services.

#include "ui/profiles/profilemanager.h"

#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "ui/alerts/alertbox.h"
#include "ui/profiles/profiles.h"
#include "ui/widgets/flowlayout.h"

#include "ui_profilemanager.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QListWidgetItem>
#include <QMenu>
#include <QToolButton>

#include <utility>

namespace {

constexpr int kProfileIconSize = 128;
constexpr int kShownMaxWidth = 500;
constexpr int kShownHeight = 320;
constexpr int kIconListMinimumHeight = 128;

const QString kIconFolder = QStringLiteral(":/res/icons/");

void logFailure(const char *heading, const QString &error)
{
    qDebug("%s", heading);
    qDebug().noquote() << error;
}

} // namespace

ProfileManager::ProfileManager(QWidget *parent, bool launchMode)
    : QDialog(parent), launched(false), m_launchMode(launchMode), ui(std::make_unique<Ui::ProfileManager>())
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/ProfileManager.png")));
    flowLayout = new FlowLayout(-1, -1, -1);
    ui->verticalLayout->insertLayout(ui->verticalLayout->indexOf(ui->frameEdit), flowLayout, 2);
    editKey.clear();
    keepUnreadFileAside();
    rebuildProfileButtons();
    populateIconList();
    setEditorVisible(false, QString(), QString());
}

ProfileManager::~ProfileManager() = default;

void ProfileManager::keepUnreadFileAside()
{
    QVariantMap probe;
    QString error;
    if (loadProfilesConfig(probe, error))
        return;
    logFailure("Error loading profiles:", error);
    const QString path = QDir::toNativeSeparators(profilesJsonPath());
    QString asideError;
    const QString kept = keepUnreadableProfilesAside(asideError);
    if (kept.isEmpty()) {
        m_unreadNote = tr("The list of profiles %1 could not be read: %2\n\n%3").arg(path, error, asideError);
        return;
    }
    m_unreadNote = tr("The list of profiles %1 could not be read: %2\n\nIt was kept as %3, so the profiles it "
                      "names are not lost; their settings stay in %4. The list here starts empty.")
                       .arg(path, error, QDir::toNativeSeparators(kept),
                            QDir::toNativeSeparators(QDir::cleanPath(profileFolder(QString()) + QStringLiteral("/profiles"))));
}

void ProfileManager::reportSaveFailure(const QString &error)
{
    logFailure("Error saving profiles:", error);
    showAlertCritical(tr("Profiles Not Saved"), tr("The list of profiles could not be saved: %1").arg(error), false,
                      false, this);
}

void ProfileManager::rebuildProfileButtons()
{
    // Deleted later: a rebuild may run from a slot of a button's own menu.
    for (QToolButton *button : std::as_const(profileButtons)) {
        flowLayout->removeWidget(button);
        actionKeys.remove(button->defaultAction());
        button->hide();
        button->deleteLater();
    }
    profileButtons.clear();
    if (addButton)
        flowLayout->removeWidget(addButton);

    profiles.clear();
    QString error;
    if (!loadProfilesConfig(profiles, error))
        logFailure("Error loading profiles:", error);

    QString message;
    if (m_launchMode)
        message = tr("Please choose the profile to launch.");
    else if (!profiles.isEmpty())
        message = tr("You can separate similar device types using profiles.<br/>Choose from one of the "
                     "existing profiles below or add a new profile.");
    else
        message = tr("You can separate similar device types using profiles.<br/>Click the button below to "
                     "add your first profile.");
    ui->lblGreeting->setText(
        QStringLiteral("<html><head/><body><p><span style=\" font-size:14pt;\">%1</span></p></body></html>")
            .arg(message));

    for (auto it = profiles.cbegin(); it != profiles.cend(); ++it) {
        const QString &key = it.key();
        if (key == showAtStartKey())
            continue;
        const bool isDefault = key == defaultProfileKey();
        QString name;
        QString icon;
        if (isDefault) {
            name = QStringLiteral("Default");
            icon = defaultProfileIcon();
        } else {
            const QVariantMap entry = it.value().toMap();
            name = entry.value(QStringLiteral("name")).toString();
            icon = entry.value(QStringLiteral("icon")).toString();
        }
        auto *button = new QToolButton(this);
        auto *action = new QAction(button);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The name is shown as it stands, never as markup.
        action->setText(name);
        button->setIconSize(QSize(kProfileIconSize, kProfileIconSize));
        action->setIcon(QIcon(kIconFolder + icon + QStringLiteral(".svg")));

        if (!m_launchMode && !isDefault) {
            button->setPopupMode(QToolButton::MenuButtonPopup);
            auto *menu = new QMenu(button);
            // Parented to the button: the menu slots find their profile
            // through it.
            auto *remove = new QAction(tr("Delete"), button);
            auto *duplicate = new QAction(tr("Duplicate"), button);
            auto *edit = new QAction(tr("Edit"), button);
            connect(remove, &QAction::triggered, this, &ProfileManager::ProfileDelete);
            connect(duplicate, &QAction::triggered, this, &ProfileManager::ProfileDuplicate);
            connect(edit, &QAction::triggered, this, &ProfileManager::ProfileEdit);
            menu->addAction(remove);
            menu->addAction(duplicate);
            menu->addAction(edit);
            button->setMenu(menu);
        }

        actionKeys.insert(action, key);
        connect(button, &QToolButton::triggered, this, &ProfileManager::btnProfileTriggered);
        profileButtons.append(button);
        flowLayout->addWidget(button);
    }

    if (!addButton) {
        addButton = new QToolButton(this);
        auto *action = new QAction(addButton);
        addButton->setDefaultAction(action);
        addButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        action->setText(QObject::tr("Add"));
        addButton->setIconSize(QSize(kProfileIconSize, kProfileIconSize));
        action->setIcon(QIcon(QStringLiteral(":/res/icons/plus-5-128.png")));
        connect(addButton, &QToolButton::triggered, this, &ProfileManager::btnAddTriggered);
    }
    if (m_launchMode) {
        addButton->hide();
    } else {
        flowLayout->addWidget(addButton);
        addButton->show();
    }

    ui->chkShowAtStart->setChecked(profiles.value(showAtStartKey()).toBool());
}

void ProfileManager::populateIconList()
{
    const QDir folder(kIconFolder, QStringLiteral("profile_*.svg"));
    iconItems.clear();
    defaultIconItem = nullptr;
    for (const QString &entry : folder.entryList()) {
        if (entry.endsWith(QStringLiteral("profile_logo.svg")))
            continue;
        const QString name = entry.chopped(4);
        auto *item = new QListWidgetItem(QIcon(kIconFolder + entry), QString());
        item->setData(Qt::UserRole, name);
        iconItems.insert(name, item);
        ui->lstIcons->addItem(item);
        if (!defaultIconItem)
            defaultIconItem = item;
    }
    ui->lstIcons->setMinimumHeight(kIconListMinimumHeight);
}

void ProfileManager::setEditorVisible(bool show, const QString &name, const QString &icon)
{
    ui->frameEdit->setVisible(show);
    ui->txtProfileName->setText(name);
    ui->pbSaveProfile->setEnabled(!name.isEmpty());
    ui->lstIcons->setCurrentItem(iconItems.value(icon, defaultIconItem));
    if (!show)
        editKey.clear();
}

void ProfileManager::SaveCurrent()
{
    QString name = ui->txtProfileName->text();
    QString key = editKey;
    QString icon;
    if (key.isEmpty())
        key = newProfileKey();
    if (name.isEmpty())
        name = tr("Profile");
    if (QListWidgetItem *item = ui->lstIcons->currentItem())
        icon = item->data(Qt::UserRole).toString();
    profiles.insert(key, QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("icon"), icon}});
    QString error;
    if (!saveProfilesConfig(profiles, error))
        reportSaveFailure(error);
}

void ProfileManager::btnProfileTriggered(QAction *action)
{
    // A menu entry reaches this slot too, through the button's signal.
    const auto found = actionKeys.constFind(action);
    if (found == actionKeys.cend())
        return;
    QString key = found.value();
    if (key == defaultProfileKey())
        key.clear();
    if (m_launchMode && key.isEmpty()) {
        launched = false;
        accept();
        return;
    }
    // A start that fails leaves this instance running and the choice open:
    // at start-up, claiming a launch would end the program with nothing in
    // its place.
    if (!launchProfileInstance(key, m_launchMode)) {
        launched = false;
        showAlertCritical(tr("Profile Not Started"),
                          tr("The program could not be started on the profile \"%1\".").arg(action->text()),
                          false, false, this);
        return;
    }
    launched = true;
    accept();
}

void ProfileManager::btnAddTriggered(QAction *)
{
    editKey.clear();
    setEditorVisible(true, QString(), QString());
}

void ProfileManager::on_pbSaveProfile_clicked()
{
    SaveCurrent();
    setEditorVisible(false, QString(), QString());
    rebuildProfileButtons();
}

void ProfileManager::on_pbCancelProfile_clicked()
{
    storeShowAtStart();
    setEditorVisible(false, QString(), QString());
    rebuildProfileButtons();
}

void ProfileManager::on_txtProfileName_textChanged(const QString &text)
{
    ui->pbSaveProfile->setEnabled(!text.isEmpty());
}

QString ProfileManager::senderKey() const
{
    const auto *action = qobject_cast<const QAction *>(sender());
    const auto *button = action ? qobject_cast<const QToolButton *>(action->parent()) : nullptr;
    if (!button || !button->defaultAction())
        return QString();
    return actionKeys.value(button->defaultAction());
}

void ProfileManager::ProfileDelete(bool)
{
    const QString key = senderKey();
    if (key.isEmpty() || !profiles.contains(key))
        return;
    const QString name = profiles.value(key).toMap().value(QStringLiteral("name")).toString();
    // Deleting it would take the settings this very program is using.
    if (isRunningProfile(key)) {
        showAlertWarning(tr("Delete Profile"),
                         tr("The profile \"%1\" is the one this program is running on and cannot be deleted now. "
                            "Start the program on another profile to delete it.")
                             .arg(name),
                         false, false, this);
        return;
    }
    if (!showAlertWarning(tr("Delete Profile"), tr("Are you sure you want to delete profile \"%1\"?").arg(name),
                          true, true, this))
        return;
    QString error;
    if (!removeProfile(key, profiles, error) || !saveProfilesConfig(profiles, error)) {
        showAlertCritical(tr("Delete Profile Failed"), tr("Unable to delete the selected profile: %1").arg(error),
                          false, false, this);
        return;
    }
    rebuildProfileButtons();
}

void ProfileManager::ProfileDuplicate(bool)
{
    const QString key = senderKey();
    if (key.isEmpty())
        return;
    QString copy;
    QString error;
    if (!duplicateProfile(key, profiles, copy, error)) {
        showAlertCritical(tr("Duplicate Profile Failed"),
                          tr("Unable to duplicate the selected profile: %1").arg(error), false, false, this);
        return;
    }
    const QVariantMap entry = profiles.value(copy).toMap();
    //: adj: A is a *duplicate* of B
    const QString name = entry.value(QStringLiteral("name")).toString() + tr(" (Duplicate)");
    const QString icon = entry.value(QStringLiteral("icon")).toString();
    // The copy is not in the file until Save: the rebuild drops it from the
    // map, and the editor keeps its key.
    rebuildProfileButtons();
    editKey = copy;
    setEditorVisible(true, name, icon);
}

void ProfileManager::ProfileEdit(bool)
{
    const QString key = senderKey();
    if (key.isEmpty() || !profiles.contains(key))
        return;
    const QVariantMap entry = profiles.value(key).toMap();
    editKey = key;
    setEditorVisible(true, entry.value(QStringLiteral("name")).toString(),
                     entry.value(QStringLiteral("icon")).toString());
}

void ProfileManager::storeShowAtStart()
{
    const QVariant checked(ui->chkShowAtStart->isChecked());
    // Compared as variants: a map without the member (no file) differs.
    if (profiles.value(showAtStartKey()) == checked)
        return;
    profiles.insert(showAtStartKey(), checked);
    QString error;
    if (!saveProfilesConfig(profiles, error))
        reportSaveFailure(error);
}

void ProfileManager::closeEvent(QCloseEvent *event)
{
    storeShowAtStart();
    event->accept();
}

void ProfileManager::showEvent(QShowEvent *)
{
    if (m_launchMode) {
        ui->chkShowAtStart->hide();
        ui->buttonBox->hide();
    }
    resize(qMin(sizeHint().width(), kShownMaxWidth), kShownHeight);
    if (!m_unreadNote.isEmpty()) {
        const QString note = std::exchange(m_unreadNote, QString());
        showAlertWarning(tr("Profiles Not Read"), note, false, false, this);
    }
}

void ProfileManager::on_buttonBox_accepted()
{
    storeShowAtStart();
}
