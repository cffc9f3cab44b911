#pragma once

// Least forms of the settings backup browser and the bundle import dialog,
// made and run through the dialog factory: the dialog in which the user
// picks one preferences backup, and the one that imports a settings or
// vendor bundle. Stand-in: the backup list with its details, the backup
// handlers and the bundle's entries come with the backups' and bundles'
// own work, under these names.

#include "ui/dialogs/dialogfactory.h"

class AppPrefs;

class BackupBrowser : public LeastDialog
{
    Q_OBJECT
public:
    explicit BackupBrowser(QWidget *parent = nullptr);

    // The chosen backup's absolute path, read after acceptance; empty:
    // nothing was chosen. The list (and tests' scripts) set it.
    QString selectedPath() const { return m_selectedPath; }
    void setSelectedPath(const QString &path) { m_selectedPath = path; }

private:
    QString m_selectedPath;
};

// Imports a bundle (".vtzip" or ".vtvendor") into the preferences.
class BundleImportDialog : public LeastDialog
{
    Q_OBJECT
public:
    BundleImportDialog(QWidget *parent, AppPrefs *prefs, const QString &bundlePath);

    AppPrefs *prefs() const { return m_prefs; }
    QString bundlePath() const { return m_bundlePath; }

private:
    AppPrefs *m_prefs;
    QString m_bundlePath;
};

// Runs the bundle import dialog for the file modally; its result code.
int openBundleImportDialog(AppPrefs *prefs, const QString &bundlePath, QWidget *parent);
