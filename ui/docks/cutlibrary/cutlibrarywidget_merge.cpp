// The Material Library dock's Merge button.

#include "ui/docks/cutlibrary/cutlibrarywidget.h"

#include "app/core/appstate.h"
#include "model/layers/cutlibrary.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/cutlibrary/cutlibrarymergewidget.h"

#include <QTimer>

// Milliseconds before the opened merge dialog fills its list.
constexpr int kMergeFillDelayMs = 10;

void CutLibraryWidget::on_pbMerge_clicked()
{
    // The merge reads the library from its file and its result replaces the
    // library: unsaved edits would go without a word.
    if (!askToSaveEdits(tr("Your cut settings library has been modified\n\nWould you like to save before merging?"),
                        false))
        return;
    const QStringList chosen = getFileNameExt(this, tr("Merge Cut Library"), tr("Vantor Cut Libraries (*.clb)"),
                                              defaultLibraryFolder(), FileDialogOpenFile, QString(), QString());
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    CutLibrary &library = *appState().cutLibrary;
    auto dialog = makeDialog<CutLibraryMergeWidget>(this);
    // The original is read from its file: unsaved edits are not merged, and
    // a library without a file cannot be merged into.
    if (!dialog->merger.load(library.path, chosen.first()))
        return;
    dialog->outputPath = library.path;
    QTimer::singleShot(kMergeFillDelayMs, dialog.get(), &CutLibraryMergeWidget::DoMerge);
    if (execDialog(*dialog) != QDialog::Accepted || dialog->outputPath.isEmpty())
        return;
    const QString output = dialog->outputPath;
    CutLibrary loaded;
    if (!loaded.load(output))
        return;
    library.assign(loaded);
    adoptLibrary(output);
}
