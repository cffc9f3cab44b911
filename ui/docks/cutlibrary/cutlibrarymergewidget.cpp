#include "ui/docks/cutlibrary/cutlibrarymergewidget.h"

#include "ui_cutlibrarymergewidget.h"

#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"

#include <QColor>
#include <QFileInfo>
#include <QTreeWidgetItem>

CutLibraryMergeWidget::CutLibraryMergeWidget(QWidget *parent) : QDialog(parent), form(new Ui::CutLibraryMergeWidget)
{
    form->setupUi(this);
}

CutLibraryMergeWidget::~CutLibraryMergeWidget()
{
    delete form;
}

void CutLibraryMergeWidget::DoMerge()
{
    merger.merge(mergeMode);
    QTreeWidget *tree = form->twLibrary;
    tree->clear();
    if (!merger.merged)
        return;
    const QString mine = tr("This is a material from your library");
    const QString theirs = tr("This is a material from the new library");
    for (const CutLibraryEntry *entry : merger.merged->entries()) {
        const int flags = merger.origin(entry);
        auto *item = new QTreeWidgetItem(tree);
        item->setText(0, entry->displayPath());
        const bool fromNew = flags & FromNew;
        if (!(flags & (Kept | Renamed))) {
            if (fromNew)
                item->setBackground(0, QColor(224, 255, 224));
            item->setToolTip(0, fromNew ? theirs : mine);
        } else if (flags & FromOriginal) {
            item->setBackground(0, QColor(192, 255, 192));
            item->setToolTip(0, mine);
        } else {
            item->setBackground(0, QColor(255, 192, 192));
            item->setToolTip(0, theirs);
        }
    }
    tree->sortItems(0, Qt::AscendingOrder);
}

void CutLibraryMergeWidget::modeClicked()
{
    CutLibraryMergeMode mode = mergeMode;
    if (form->rbKeepNew->isChecked())
        mode = KeepNew;
    else if (form->rbRenameNew->isChecked())
        mode = RenameNew;
    else if (form->rbKeepOriginal->isChecked())
        mode = KeepOriginal;
    else if (form->rbRenameOriginal->isChecked())
        mode = RenameOriginal;
    if (mode == mergeMode)
        return;
    mergeMode = mode;
    DoMerge();
}

void CutLibraryMergeWidget::on_rbKeepNew_clicked()
{
    modeClicked();
}

void CutLibraryMergeWidget::on_rbRenameNew_clicked()
{
    modeClicked();
}

void CutLibraryMergeWidget::on_rbKeepOriginal_clicked()
{
    modeClicked();
}

void CutLibraryMergeWidget::on_rbRenameOriginal_clicked()
{
    modeClicked();
}

void CutLibraryMergeWidget::on_buttonBox_accepted()
{
    if (!merger.merged) {
        outputPath.clear();
        accept();
        return;
    }
    const QFileInfo info(outputPath);
    const QStringList chosen =
        getFileNameExt(this, tr("Save Merged Cut Library"), tr("Vantor Cut Libraries (*.clb)"), info.absolutePath(),
                       FileDialogSaveFile, info.completeBaseName(), QStringLiteral("clb"));
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        outputPath.clear();
        accept();
        return;
    }
    // A result that could not be written must not look saved: the current
    // library and the device's link stay as they were.
    if (merger.merged->save(chosen.first())) {
        outputPath = chosen.first();
    } else {
        outputPath.clear();
        showAlertCritical(tr("Library save failed"), tr("The library failed to save"), false, false, this);
    }
    accept();
}
