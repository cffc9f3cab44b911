#pragma once

// Least form of the settings backup browser, made and run through the
// dialog factory: the dialog in which the user picks one preferences
// backup. Stand-in: the backup list with its details and the backup
// handlers come with the backups' own work, under these names.

#include "ui/dialogs/dialogfactory.h"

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
