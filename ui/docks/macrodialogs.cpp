// The macro list and editor dialogs.

#include "ui/docks/macrodialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

// ---- MacroEditDialog ----

MacroEditDialog::MacroEditDialog(const DeviceMacro &macro, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(macro.label.isEmpty() ? tr("New Macro") : tr("Edit Macro"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Button Label"), this));
    leLabel = new QLineEdit(macro.label, this);
    layout->addWidget(leLabel);
    layout->addWidget(new QLabel(tr("Macro Content"), this));
    teContent = new QTextEdit(this);
    teContent->setAcceptRichText(false);
    teContent->setPlainText(macro.content);
    layout->addWidget(teContent);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(leLabel, &QLineEdit::textEdited, this, &MacroEditDialog::onTextEdited);
}

void MacroEditDialog::updateOk()
{
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!leLabel->text().trimmed().isEmpty());
}

void MacroEditDialog::showEvent(QShowEvent *event)
{
    updateOk();
    QDialog::showEvent(event);
}

void MacroEditDialog::onTextEdited(const QString &)
{
    updateOk();
}

void MacroEditDialog::macro(DeviceMacro &macro) const
{
    if (!leLabel->text().isEmpty())
        macro.label = leLabel->text().trimmed();
    macro.content = teContent->toPlainText();
    if (!macro.content.endsWith(QLatin1Char('\n')))
        macro.content += QLatin1Char('\n');
}

// ---- MacroManageDialog ----

MacroManageDialog::MacroManageDialog(const QList<DeviceMacro> &macros, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Manage Macros"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    lwMacros = new QListWidget(this);
    lwMacros->setSelectionMode(QAbstractItemView::SingleSelection);
    lwMacros->setDragDropMode(QAbstractItemView::InternalMove);
    lwMacros->setDefaultDropAction(Qt::MoveAction);
    row->addWidget(lwMacros, 1);
    auto *buttons = new QVBoxLayout;
    pbAdd = new QPushButton(tr("Add"), this);
    pbEdit = new QPushButton(tr("Edit"), this);
    pbDelete = new QPushButton(tr("Delete"), this);
    pbUp = new QPushButton(tr("Move Up"), this);
    pbDown = new QPushButton(tr("Move Down"), this);
    for (QPushButton *b : {pbAdd, pbEdit, pbDelete, pbUp, pbDown})
        buttons->addWidget(b);
    buttons->addStretch();
    row->addLayout(buttons);
    layout->addLayout(row);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttonBox);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lwMacros, &QListWidget::currentRowChanged, this, &MacroManageDialog::onCurrentRowChanged);
    connect(lwMacros, &QListWidget::itemDoubleClicked, this, &MacroManageDialog::onItemDoubleClicked);
    connect(pbAdd, &QPushButton::clicked, this, &MacroManageDialog::onAddClicked);
    connect(pbEdit, &QPushButton::clicked, this, &MacroManageDialog::onEditClicked);
    connect(pbDelete, &QPushButton::clicked, this, &MacroManageDialog::onDeleteClicked);
    connect(pbUp, &QPushButton::clicked, this, &MacroManageDialog::onUpClicked);
    connect(pbDown, &QPushButton::clicked, this, &MacroManageDialog::onDownClicked);

    for (const DeviceMacro &m : macros)
        addMacroItem(m);
}

bool MacroManageDialog::validRow(int row) const
{
    return row >= 0 && row < lwMacros->count();
}

void MacroManageDialog::addMacroItem(const DeviceMacro &macro)
{
    auto *item = new QListWidgetItem(macro.label, lwMacros);
    item->setData(Qt::UserRole, macro.content);
}

DeviceMacro MacroManageDialog::macroAt(int row) const
{
    const QListWidgetItem *item = lwMacros->item(row);
    if (!item)
        return {};
    return {item->text(), item->data(Qt::UserRole).toString()};
}

void MacroManageDialog::setMacroAt(int row, const DeviceMacro &macro)
{
    QListWidgetItem *item = lwMacros->item(row);
    if (!item)
        return;
    item->setText(macro.label);
    item->setData(Qt::UserRole, macro.content);
}

void MacroManageDialog::swapRows(int a, int b)
{
    if (!validRow(a) || !validRow(b))
        return;
    const DeviceMacro first = macroAt(a);
    setMacroAt(a, macroAt(b));
    setMacroAt(b, first);
    lwMacros->setCurrentRow(b);
}

void MacroManageDialog::updateButtons()
{
    const int row = lwMacros->currentRow();
    const bool valid = validRow(row);
    pbEdit->setEnabled(valid);
    pbDelete->setEnabled(valid);
    pbUp->setEnabled(valid && row > 0);
    pbDown->setEnabled(valid && row < lwMacros->count() - 1);
}

void MacroManageDialog::collectMacros(QList<DeviceMacro> &out) const
{
    out.clear();
    for (int row = 0; row < lwMacros->count(); ++row)
        out.append(macroAt(row));
}

void MacroManageDialog::showEvent(QShowEvent *event)
{
    updateButtons();
    QDialog::showEvent(event);
}

void MacroManageDialog::openEditor(const DeviceMacro &macro, bool adding)
{
    auto *editor = new MacroEditDialog(macro, this);
    connect(editor, &QDialog::finished, this,
            adding ? &MacroManageDialog::onAddFinished : &MacroManageDialog::onEditFinished);
    editor->open();
}

void MacroManageDialog::onAddClicked()
{
    openEditor(DeviceMacro{}, true);
}

void MacroManageDialog::onEditClicked()
{
    const int row = lwMacros->currentRow();
    if (validRow(row))
        openEditor(macroAt(row), false);
}

void MacroManageDialog::onDeleteClicked()
{
    const int row = lwMacros->currentRow();
    if (validRow(row))
        delete lwMacros->takeItem(row);
    updateButtons();
}

void MacroManageDialog::onUpClicked()
{
    const int row = lwMacros->currentRow();
    swapRows(row, row - 1);
    updateButtons();
}

void MacroManageDialog::onDownClicked()
{
    const int row = lwMacros->currentRow();
    swapRows(row, row + 1);
    updateButtons();
}

void MacroManageDialog::onCurrentRowChanged(int)
{
    updateButtons();
}

void MacroManageDialog::onItemDoubleClicked(QListWidgetItem *)
{
    onEditClicked();
}

void MacroManageDialog::onEditFinished(int result)
{
    auto *editor = qobject_cast<MacroEditDialog *>(sender());
    const int row = lwMacros->currentRow();
    if (editor && result == QDialog::Accepted && validRow(row)) {
        DeviceMacro m = macroAt(row);
        editor->macro(m);
        setMacroAt(row, m);
    }
    if (editor)
        editor->deleteLater();
    updateButtons();
}

void MacroManageDialog::onAddFinished(int result)
{
    auto *editor = qobject_cast<MacroEditDialog *>(sender());
    if (editor && result == QDialog::Accepted) {
        DeviceMacro m;
        editor->macro(m);
        addMacroItem(m);
        lwMacros->setCurrentRow(lwMacros->count() - 1);
    }
    if (editor)
        editor->deleteLater();
}
