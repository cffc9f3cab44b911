#pragma once

// A chooser of names with check boxes, for exporting or importing presets:
// the caller gives the names and the ones ticked at the start, and after
// acceptance reads the ticked names.

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class PresetExportChooserDialog : public QDialog
{
    Q_OBJECT
public:
    // exportMode names the action button "Export", else "Import".
    PresetExportChooserDialog(const QString &title, const QStringList &names, bool exportMode,
                              const QStringList &preselected, QWidget *parent = nullptr);
    ~PresetExportChooserDialog() override;

    // After acceptance: the ticked names in list order.
    const QStringList &selected() const { return m_selected; }

    QListWidget *listSelect = nullptr;
    QPushButton *pbAll = nullptr;
    QPushButton *pbNone = nullptr;
    QPushButton *pbInvert = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QPushButton *actionButton = nullptr; // owned by buttonBox

private slots:
    void on_pbAll_clicked();
    void on_pbNone_clicked();
    void on_pbInvert_clicked();
    void on_PresetExportChooserDialog_accepted();
    void on_listSelect_itemChanged(QListWidgetItem *item);

private:
    void setupUi();
    void setAllChecked(bool checked);

    QStringList m_selected;
    QStringList names;
};
