// The Qt file dialog behind the program's file requests, and the completion
// of a saved name by the extensions the filters name.

#include "ui/dialogs/filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

FileDialogHandler &handler()
{
    static FileDialogHandler h;
    return h;
}

// "Name (*.a *.b)" gives "*.a;*.b": the text after the first "(", blanks
// turned into ";", the closing parenthesis dropped.
QString patternPart(const QString &filter)
{
    const qsizetype open = filter.indexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    QString pattern = filter.mid(open + 1);
    pattern.replace(QLatin1Char(' '), QLatin1Char(';'));
    pattern.chop(1);
    return pattern;
}

QStringList extensionsOf(const QString &filter)
{
    QStringList list;
    for (QString p : patternPart(filter).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p.remove(QStringLiteral("*."));
        // "*" and the like name no extension a file could be given.
        if (!p.isEmpty() && !p.contains(QLatin1Char('*')) && !p.contains(QLatin1Char('?')))
            list.append(p);
    }
    return list;
}

bool listedByAnyFilter(const QString &suffix, const QStringList &filters)
{
    for (const QString &f : filters) {
        for (const QString &ext : extensionsOf(f)) {
            if (ext.compare(suffix, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString completedSaveName(const QString &path, const QStringList &filters, int filterIndex,
                          const QString &defaultExtension)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    QString completed = path;
    if (!defaultExtension.isEmpty()) {
        if (suffix.compare(defaultExtension, Qt::CaseInsensitive) == 0
            || (!suffix.isEmpty() && listedByAnyFilter(suffix, filters)))
            return path;
        if (suffix.isEmpty())
            completed = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.')
                + defaultExtension;
        else
            completed = path + QLatin1Char('.') + defaultExtension;
    } else {
        QString fallback;
        if (filterIndex >= 0 && filterIndex < filters.size()) {
            const QStringList exts = extensionsOf(filters.at(filterIndex));
            if (!exts.isEmpty())
                fallback = exts.first();
        }
        if (!suffix.isEmpty() && listedByAnyFilter(suffix, filters))
            return path;
        if (fallback.isEmpty())
            return path;
        completed = path + QLatin1Char('.') + fallback;
    }
    return QFileInfo(completed).absoluteFilePath();
}

QStringList runQtDialog(const FileDialogRequest &r, int &filterIndex)
{
    QFileDialog dialog(r.parent, r.caption);
    dialog.setNameFilters(r.filters);
    dialog.setDirectory(r.startFolder);
    if (r.mode == FileDialogSaveFile) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!r.suggestedName.isEmpty())
            dialog.selectFile(r.suggestedName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(r.mode == FileDialogOpenFiles ? QFileDialog::ExistingFiles
                                                         : QFileDialog::ExistingFile);
    }
    if (filterIndex >= 0 && filterIndex < r.filters.size())
        dialog.selectNameFilter(r.filters.at(filterIndex));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    filterIndex = int(r.filters.indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles();
}

} // namespace

void setFileDialogHandler(FileDialogHandler h)
{
    handler() = std::move(h);
}

QStringList openExternalFileDialog(QWidget *parent, const QString &caption,
                                   const QStringList &filters, int &filterIndex,
                                   const QString &startFolder, int mode,
                                   const QString &suggestedName, const QString &defaultExtension)
{
    const FileDialogRequest request{parent,      caption, filters,       filterIndex,
                                    startFolder, mode,    suggestedName, defaultExtension};
    QStringList paths = handler() ? handler()(request, filterIndex) : runQtDialog(request, filterIndex);
    for (QString &p : paths)
        p = QDir::fromNativeSeparators(p);
    if (mode == FileDialogSaveFile && !paths.isEmpty())
        paths[0] = completedSaveName(paths.at(0), filters, filterIndex, defaultExtension);
    return paths;
}

QStringList getFileNameExt(QWidget *parent, const QString &caption, const QString &filter,
                           const QString &startFolder, int mode, const QString &suggestedName,
                           const QString &defaultExtension)
{
    int index = 0;
    return openExternalFileDialog(parent, caption, {filter}, index, startFolder, mode, suggestedName,
                                  defaultExtension);
}
