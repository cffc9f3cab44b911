#pragma once

// The support-data viewer: the report a user pasted (from the clipboard) as
// a key/value tree, copying a row, a cell or the whole document, and a
// second instance of the program started on the preferences the report
// carries.

#include <QDialog>
#include <QJsonDocument>

class QGroupBox;
class QJsonModel;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

class HelpData : public QDialog
{
    Q_OBJECT
public:
    explicit HelpData(QWidget *parent = nullptr);
    ~HelpData() override;

    // textInput decoded and parsed; empty when it is not a report, and when
    // it unpacks past what any report holds, which is said.
    QJsonDocument supportDocument();
    QJsonModel *model() const { return m_model; }

    QGroupBox *gbVertical = nullptr;
    QPlainTextEdit *textInput = nullptr;
    QGroupBox *horizontalGroupBox = nullptr;
    QPushButton *pbLoad = nullptr;
    QTreeView *treeView = nullptr;
    QPushButton *pbLaunchWithPrefs = nullptr;
    QPushButton *pbExportJson = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

public slots:
    void on_pbLoad_clicked();
    void on_pbExportJson_clicked();
    void on_pbLaunchWithPrefs_clicked();
    void onCopy();
    void on_treeView_doubleClicked(const QModelIndex &index);
    void ApplyFromClipboard();

private:
    void refuseTooLarge();

    QJsonModel *m_model = nullptr; // owned, replaced by each load
    bool m_firstShow = true;
};
