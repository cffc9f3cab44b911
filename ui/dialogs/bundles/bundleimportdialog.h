#pragma once

// The bundle import: opens a settings or vendor bundle, lists what it
// carries as a tree of checkable entries with what importing each would
// change, shows the vendor's page when the bundle has one, and imports the
// checked entries on Import. In the device-only mode (the device list's
// Load Device Profile) only devices and the libraries they link to are
// listed.

#include "ui/dialogs/bundles/bundleimportactions.h"

#include <QDialog>
#include <QString>

#include <memory>

class ZipActionModel;
class ZipReader;
struct ZipAction;

namespace Ui {
class BundleImportDialog;
}

class BundleImportDialog : public QDialog
{
    Q_OBJECT
public:
    BundleImportDialog(QWidget *parent, const QString &path, bool deviceOnly);
    ~BundleImportDialog() override;

    QString bundlePath() const { return m_path; }
    bool deviceOnly() const { return m_deviceOnly; }
    ZipActionModel *model() const { return m_model; }
    // What the last Import could not write (entry names).
    const QStringList &failures() const { return m_session.failures; }

    void applyAction(ZipAction &entry);

    // The manifest's "version": accepted, and newer when its major.minor is
    // above the program's.
    static bool versionAccepted(const QJsonValue &version, const QString &programVersion, bool *newer);

private:
    bool ParseBundleManifest();
    void ImportSelected();
    void showVendorPage();
    void setAllChecked(bool checked);
    void propagateCheck(ZipAction *changed);

    Ui::BundleImportDialog *m_ui = nullptr; // owned
    std::unique_ptr<ZipReader> m_reader;
    ZipActionModel *m_model = nullptr; // child of the dialog
    QString m_path;
    bool m_deviceOnly = false;
    BundleImportSession m_session;
};

// Runs the dialog on the path modally; callers refresh their own views.
void openBundleImportDialog(const QString &path, QWidget *parent, bool deviceOnly);
