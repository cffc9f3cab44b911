#pragma once

// The macro dialogs: the list of a device's macros with add, edit, delete
// and reordering, which works on its own copy, and the editor of one macro.

#include "model/document/laserdevice.h"

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;

class MacroEditDialog : public QDialog
{
    Q_OBJECT
public:
    MacroEditDialog(const DeviceMacro &macro, QWidget *parent = nullptr);

    // Fills macro from the fields: the label trimmed (kept when the field is
    // empty), the content ending with one line feed.
    void macro(DeviceMacro &macro) const;

    QLineEdit *leLabel = nullptr;
    QTextEdit *teContent = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onTextEdited(const QString &text);

private:
    void updateOk();
};

class MacroManageDialog : public QDialog
{
    Q_OBJECT
public:
    MacroManageDialog(const QList<DeviceMacro> &macros, QWidget *parent = nullptr);

    void addMacroItem(const DeviceMacro &macro);
    DeviceMacro macroAt(int row) const;
    void setMacroAt(int row, const DeviceMacro &macro);
    void swapRows(int a, int b);
    void updateButtons();
    // Replaces out with the rows' macros in row order.
    void collectMacros(QList<DeviceMacro> &out) const;

    QListWidget *lwMacros = nullptr;
    QPushButton *pbAdd = nullptr;
    QPushButton *pbEdit = nullptr;
    QPushButton *pbDelete = nullptr;
    QPushButton *pbUp = nullptr;
    QPushButton *pbDown = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();
    void onUpClicked();
    void onDownClicked();
    void onCurrentRowChanged(int row);
    void onItemDoubleClicked(QListWidgetItem *item);
    void onEditFinished(int result);
    void onAddFinished(int result);

private:
    bool validRow(int row) const;
    void openEditor(const DeviceMacro &macro, bool adding);
};
