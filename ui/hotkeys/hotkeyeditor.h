#pragma once

// The hot-key editor: every command of the main window's menus and tool
// bars by category or by search, with its shortcut, changed, cleared, reset,
// exported and imported. Changes apply to the commands at once; OK also
// writes "hotkeys.json" of the settings folder. It reads and changes only
// the program's one registry (hotkeyRegistry()).

#include <QDialog>
#include <QSet>
#include <QString>

class QAction;
class QDialogButtonBox;
class QKeySequenceEditCustom;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class HotKeyEditor : public QDialog
{
    Q_OBJECT
public:
    explicit HotKeyEditor(QWidget *parent = nullptr);
    ~HotKeyEditor() override;

    QAction *currentCommand() const { return m_current; }

    // The form.
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *leSearch = nullptr;
    QListWidget *lwCategories = nullptr;
    QTreeWidget *twCommands = nullptr;
    QLabel *lblStatus_2 = nullptr;
    QLabel *label = nullptr;
    QKeySequenceEditCustom *ksEditKey = nullptr;
    QPushButton *pbClear = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *pbExport = nullptr;
    QPushButton *pbImport = nullptr;
    QLabel *label_5 = nullptr;
    QPushButton *pbResetAll = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private slots:
    void on_lwCategories_currentRowChanged(int row);
    void on_twCommands_itemSelectionChanged();
    void on_ksEditKey_editingFinished();
    void on_pbClear_clicked();
    void on_leSearch_textChanged(const QString &text);
    void on_pbExport_clicked();
    void on_pbImport_clicked();
    void on_pbResetAll_clicked();
    void on_HotKeyEditor_accepted();

private:
    void buildForm();
    void fillCategories();
    void addCommandRow(QAction *action);
    // A failed write loses the user's keys at the next start: say so.
    void saveOrWarn(const QString &path);
    void warnNotSaved(const QString &path);

    QSet<QString> m_bareKeys;
    QString m_searchText;
    QString m_uncategorized;
    QAction *m_current = nullptr; // not owned
};
