// The least bundle import dialog.

#include "ui/dialogs/backupdialogs.h"

// Builds the bundle import dialog around a preferences pointer and a bundle path, and runs it
// modally, freeing it once its result code is known.
BundleImportDialog::BundleImportDialog(QWidget *parent, AppPrefs *prefs, const QString &bundlePath)
    : LeastDialog(parent, tr("Import Bundle")), m_prefs(prefs), m_bundlePath(bundlePath)
{
    setObjectName(QStringLiteral("BundleImportDialog"));
}

int openBundleImportDialog(AppPrefs *prefs, const QString &bundlePath, QWidget *parent)
{
    std::unique_ptr<BundleImportDialog> dialog = makeDialog<BundleImportDialog>(parent, prefs, bundlePath);
    return execDialog(*dialog);
}
