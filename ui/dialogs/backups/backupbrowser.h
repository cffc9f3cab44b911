#pragma once

// The dialog in which the user picks one backup of a handler: the dated
// backups on the left, the chosen one's details on the right, Load and
// Cancel below. The caller reads selectedPath after acceptance and restores
// from it; the browser itself changes no file.

#include <QDialog>
#include <QFileInfoList>

class BackupHandler;
class QDialogButtonBox;
class QListWidget;
class QMenu;
class QSplitter;
class QTextBrowser;
class QVBoxLayout;

class BackupBrowser : public QDialog
{
    Q_OBJECT
public:
    // The handler is the caller's and must outlive the dialog.
    BackupBrowser(QWidget *parent, const BackupHandler *handler);
    ~BackupBrowser() override;

    // The absolute path of the backup last selected; empty: nothing chosen.
    QString selectedPath() const { return m_selectedPath; }

    // Lists the handler's backups that carry a valid stamp, as "date (size)".
    void refresh();
    // The backups shown, row i being backup i.
    const QFileInfoList &shownBackups() const { return m_files; }
    QMenu *contextMenu() const { return m_menu; }

    QVBoxLayout *verticalLayout = nullptr;
    QSplitter *splitter = nullptr;
    QListWidget *lstBackups = nullptr;
    QTextBrowser *txtBackupDetails = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_lstBackups_currentRowChanged(int row);
    void on_contextMenu(const QPoint &position);
    void on_CopyPath();
    void on_CopyContent();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setupForm();
    bool validRow(int row) const { return row >= 0 && row < m_files.size(); }

    const BackupHandler *m_handler;
    QString m_selectedPath;
    QFileInfoList m_files;
    QMenu *m_menu = nullptr; // a child of the dialog
};
