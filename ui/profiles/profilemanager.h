#pragma once

// The profile manager: the settings profiles as large icon buttons, with
// an editor for a profile's name and icon. In normal mode a button starts
// another instance on its profile, and the profiles can be added, edited,
// duplicated and deleted; in launch mode (at start-up) it only asks which
// profile to run, the default one meaning "go on in this instance".

#include <QCloseEvent>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QShowEvent>
#include <QString>
#include <QVariantMap>

#include <memory>

class FlowLayout;
class QAction;
class QListWidgetItem;
class QToolButton;

namespace Ui {
class ProfileManager;
}

class ProfileManager : public QDialog
{
    Q_OBJECT
public:
    ProfileManager(QWidget *parent, bool launchMode);
    ~ProfileManager() override;

    bool launchMode() const { return m_launchMode; }
    // Set once a profile's instance was started.
    bool instanceLaunched() const { return launched; }

    Ui::ProfileManager *form() const { return ui.get(); }
    const QList<QToolButton *> &buttons() const { return profileButtons; }
    QToolButton *addProfileButton() const { return addButton; }
    QString editedKey() const { return editKey; }

    void rebuildProfileButtons();
    void populateIconList();
    void setEditorVisible(bool show, const QString &name, const QString &icon);
    // The check box into the map, saved only when it changed.
    void storeShowAtStart();

private slots:
    void btnProfileTriggered(QAction *action);
    void btnAddTriggered(QAction *action);
    void SaveCurrent();
    void on_pbSaveProfile_clicked();
    void on_pbCancelProfile_clicked();
    void on_txtProfileName_textChanged(const QString &text);
    void ProfileDelete(bool checked = false);
    void ProfileDuplicate(bool checked = false);
    void ProfileEdit(bool checked = false);

protected slots:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_buttonBox_accepted();

private:
    // The profile of a button's menu entry that sent the signal; empty for
    // any other sender.
    QString senderKey() const;
    // Moves a profiles.json that does not read out of the way of every
    // save here, and keeps what the user is told about it for the showing.
    void keepUnreadFileAside();
    // A save that failed is said, and logged as before.
    void reportSaveFailure(const QString &error);

    bool launched = false;
    bool m_launchMode = false;
    std::unique_ptr<Ui::ProfileManager> ui;
    FlowLayout *flowLayout = nullptr;         // owned by the dialog's layout
    QList<QToolButton *> profileButtons;      // children of the dialog
    QToolButton *addButton = nullptr;         // child of the dialog, kept across rebuilds
    QMap<QAction *, QString> actionKeys;      // a button's default action to its key
    QMap<QString, QListWidgetItem *> iconItems; // owned by lstIcons
    QListWidgetItem *defaultIconItem = nullptr;
    QVariantMap profiles;
    QString editKey;
    QString m_unreadNote; // shown once, when the dialog first shows
};
