// The preset chooser's form, its ticks and its result.

#include "ui/dialogs/presets/presetexportchooserdialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// setupUi must run first, as it creates the button box and the list and connects the slots. The
// action button is added before the items, so the item changes in the loop below can already
// enable or disable it.
PresetExportChooserDialog::PresetExportChooserDialog(const QString &title, const QStringList &names_,
                                                     bool exportMode, const QStringList &preselected,
                                                     QWidget *parent)
    : QDialog(parent)
{
    setupUi();
    setWindowTitle(title);
    actionButton = buttonBox->addButton(exportMode ? tr("Export") : tr("Import"), QDialogButtonBox::AcceptRole);
    buttonBox->addButton(QDialogButtonBox::Cancel);
    names = names_;
    listSelect->addItems(names);
    // Each change of an item runs the count that enables the action button.
    for (int i = 0; i < listSelect->count(); ++i) {
        QListWidgetItem *item = listSelect->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Names are matched exactly, case included. A preselected name that is not in the list has
        // no effect.
        item->setCheckState(preselected.contains(item->text(), Qt::CaseSensitive) ? Qt::Checked : Qt::Unchecked);
    }
    m_selected.clear();
}

PresetExportChooserDialog::~PresetExportChooserDialog() = default;

void PresetExportChooserDialog::setupUi()
{
    setObjectName(QStringLiteral("PresetExportChooserDialog"));
    resize(340, 494);
    setWindowTitle(tr("Export Selection"));
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    auto *row = new QHBoxLayout;
    listSelect = new QListWidget(this);
    listSelect->setObjectName(QStringLiteral("listSelect"));
    row->addWidget(listSelect);
    auto *buttons = new QVBoxLayout;
    buttons->setObjectName(QStringLiteral("verticalLayout_5"));
    pbAll = new QPushButton(tr("Select All"), this);
    pbAll->setObjectName(QStringLiteral("pbAll"));
    pbNone = new QPushButton(tr("Select None"), this);
    pbNone->setObjectName(QStringLiteral("pbNone"));
    pbInvert = new QPushButton(tr("Invert Selection"), this);
    pbInvert->setObjectName(QStringLiteral("pbInvert"));
    buttons->addWidget(pbAll);
    buttons->addWidget(pbNone);
    buttons->addWidget(pbInvert);
    buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addLayout(buttons);
    column->addLayout(row);
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    // The box starts empty because the constructor adds the action button, whose text depends on
    // the mode, and Cancel.
    buttonBox->setStandardButtons(QDialogButtonBox::NoButton);
    column->addWidget(buttonBox);
    // A click on the action button runs accept(), whose accepted signal then calls the slot that
    // collects the ticked names.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connects the on_<object>_<signal> slots by object name, including those of the dialog
    // itself. The object names set above must therefore match the slot names, and the widgets must
    // exist by now; a renamed object would lose its slot.
    QMetaObject::connectSlotsByName(this);
}

void PresetExportChooserDialog::setAllChecked(bool checked)
{
    // Every item whose state really changes emits itemChanged, so the action button follows
    // without further work here.
    for (int i = 0; i < listSelect->count(); ++i)
        listSelect->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void PresetExportChooserDialog::on_pbAll_clicked()
{
    setAllChecked(true);
}

void PresetExportChooserDialog::on_pbNone_clicked()
{
    setAllChecked(false);
}

// Flips each item by itself: with A and C ticked out of A, B and C, only B is ticked afterwards.
void PresetExportChooserDialog::on_pbInvert_clicked()
{
    for (int i = 0; i < listSelect->count(); ++i) {
        QListWidgetItem *item = listSelect->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void PresetExportChooserDialog::on_PresetExportChooserDialog_accepted()
{
    // Emptied first, so accepting the same dialog again does not list names twice.
    m_selected.clear();
    for (int i = 0; i < listSelect->count(); ++i) {
        if (listSelect->item(i)->checkState() == Qt::Checked)
            m_selected.append(listSelect->item(i)->text());
    }
}

// Recounts the whole list and ignores which item changed. At zero ticks the action button is
// disabled, so it cannot accept an empty choice.
void PresetExportChooserDialog::on_listSelect_itemChanged(QListWidgetItem *)
{
    int ticked = 0;
    for (int i = 0; i < listSelect->count(); ++i)
        ticked += listSelect->item(i)->checkState() == Qt::Checked ? 1 : 0;
    // Before the constructor adds it, no button to set.
    if (actionButton)
        actionButton->setEnabled(ticked > 0);
}
