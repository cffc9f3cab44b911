#pragma once

// Least form of the bundle import dialog, made and run through the dialog
// factory: the one that imports a settings or vendor bundle. Stand-in: the
// bundle's entries come with the bundles' own work, under this name.

#include "ui/dialogs/dialogfactory.h"

class AppPrefs;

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
