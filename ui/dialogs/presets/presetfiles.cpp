/*
 * Moves presets between a caller's map of names and JSON files picked in a dialog. Export and
 * import both start in the folder held in the preferences and store the picked file's folder
 * there, so they share one last-used folder. Cancelling any of the dialogs ends the work with the
 * caller's map unchanged. A separate helper sets an unreadable preset file aside before it is
 * saved over.
 */
#include "ui/dialogs/presets/presetfiles.h"

#include "app/core/appstate.h"
#include "app/core/asidefile.h"
#include "app/core/jsonfile.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/presets/presetexportchooserdialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QLocale>

namespace {

QString text(const char *source)
{
    // Free functions have no tr() of their own, so the translation context is named here.
    return QCoreApplication::translate("PresetFiles", source);
}

QString startFolder()
{
    const AppPrefs *prefs = appState().prefs;
    if (prefs && !prefs->lastExportPath.isEmpty())
        return prefs->lastExportPath;
    return defaultDocumentsFolder();
}

void rememberFolder(const QString &file)
{
    // Runs before the file is read or written, so the folder is kept even if that then fails.
    if (AppPrefs *prefs = appState().prefs)
        prefs->lastExportPath = QFileInfo(file).absolutePath();
}

} // namespace

void exportPresetsToFile(QWidget *parent, const QString &title, const QVariantMap &presets, const QString &current,
                         const PresetFileKind &kind)
{
    if (presets.isEmpty())
        return;
    QStringList preselected;
    // A current name that is not in the map leaves nothing ticked, and the chooser's Export button
    // stays disabled until the user ticks something.
    if (presets.contains(current))
        preselected << current;
    PresetExportChooserDialog chooser(title, presets.keys(), true, preselected, parent);
    if (execDialog(chooser) != QDialog::Accepted)
        return;
    int filterIndex = 0;
    const QStringList files = openExternalFileDialog(parent, title, {kind.filter}, filterIndex, startFolder(),
                                                     FileDialogSaveFile, QString(), kind.extension);
    if (files.isEmpty())
        return;
    rememberFolder(files.first());
    QVariantMap chosen;
    for (const QString &name : chooser.selected())
        if (presets.contains(name))
            chosen.insert(name, presets.value(name));
    JsonFile out = JsonFile::fromVariantMap(chosen);
    if (!out.save(files.first()))
        showAlertCritical(text("Error exporting presets"), out.error(), false, false, parent);
}

bool importPresetsFromFile(QWidget *parent, const QString &title, QVariantMap &presets, const PresetFileKind &kind)
{
    int filterIndex = 0;
    const QStringList files = openExternalFileDialog(parent, title, {kind.filter}, filterIndex, startFolder(),
                                                     FileDialogOpenFile, QString(), QString());
    if (files.isEmpty())
        return false;
    rememberFolder(files.first());
    const QString errorTitle = text("Error importing presets");
    const JsonFile in(files.first());
    // The three checks go from unreadable, to readable but not a map (a JSON array, say), to an
    // empty map. Each shows its own message and returns before presets is touched.
    if (in.root().isNull()) {
        showAlertCritical(errorTitle, in.error(), false, false, parent);
        return false;
    }
    if (in.root().typeId() != QMetaType::QVariantMap) {
        showAlertCritical(errorTitle, text("Image preset import data is invalid."), false, false, parent);
        return false;
    }
    const QVariantMap imported = in.root().toMap();
    if (imported.isEmpty()) {
        showAlertCritical(errorTitle, text("No data found in preset import file."), false, false, parent);
        return false;
    }
    QStringList taken = imported.keys();
    // A single preset is taken without asking. Cancelling the chooser leaves the list empty, so
    // nothing is inserted and the result is false.
    if (taken.size() >= 2) {
        PresetExportChooserDialog chooser(title, taken, false, taken, parent);
        taken = execDialog(chooser) == QDialog::Accepted ? chooser.selected() : QStringList();
    }
    for (const QString &name : std::as_const(taken)) {
        QString stored = name;
        if (presets.contains(stored)) {
            // Two imports within one second would meet on the dated name.
            const QString dated = QStringLiteral("%1 (%2)").arg(
                name, QLocale(QLocale::English).toString(QDateTime::currentDateTime(), QStringLiteral("MMM d, hh:mm:ss")));
            stored = dated;
            // Tries the dated name, then the same with " 2", " 3" and so on until one is free.
            // Names inserted earlier in this import count too, since presets grows as the loop
            // runs.
            for (int n = 2; presets.contains(stored); ++n)
                stored = dated + QLatin1Char(' ') + QString::number(n);
        }
        presets.insert(stored, imported.value(name));
    }
    return !taken.isEmpty();
}

bool keepUnreadablePresetsAside(QWidget *parent, const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    const QString aside = keepAsideCopy(path);
    // An empty path means the file could not be set aside, and false tells the caller so.
    if (aside.isEmpty()) {
        showAlertCritical(text("Error saving presets"),
                          text("%1 cannot be read as presets and could not be moved aside.").arg(path), false, false,
                          parent);
        return false;
    }
    qDebug().noquote() << "Moved the unreadable presets" << path << "aside to" << aside;
    return true;
}
