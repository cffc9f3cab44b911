#pragma once

// The settings backups: timestamped copies of prefs.ini in the settings
// folder's backup/prefs, and snapshots of a controller's machine settings in
// backup/machine_settings/GUID. A handler gives one kind of backup: its
// folder, its filter, the listing, a rich-text description of one backup and
// the browser's title. Handlers are plain values made where they are needed;
// they keep nothing but the folder and the filter, and every listing reads
// the folder again.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfoList>
#include <QString>

class BackupHandler
{
public:
    BackupHandler(const QString &folder, const QString &nameFilter);
    virtual ~BackupHandler() = default;
    BackupHandler(const BackupHandler &) = default;
    BackupHandler &operator=(const BackupHandler &) = default;

    // The details of one backup as rich text; every text taken from the
    // file is escaped.
    virtual QString describeBackup(const QFileInfo &backup) const = 0;
    // The browser's title.
    virtual QString title() const = 0;

    // The folder's regular files matching the filter, ascending by name, so
    // oldest first. None for a handler without a folder.
    QFileInfoList backups() const;
    // Empty when the handler was given none (a machine whose identifier
    // names no folder of its own).
    QString folder() const { return m_hasFolder ? m_dir.absolutePath() : QString(); }

    // When limit or more backups exist, deletes from the oldest until
    // limit - 1 remain, making room for one more. A file that cannot be
    // deleted stays.
    void prune(int limit) const;

    // The base name (before the first dot) read as "yyyyMMdd_hhmmss", in the
    // default locale's short date-and-time form; empty when it is no such
    // stamp, which marks the file as no backup.
    static QString backupDate(const QFileInfo &backup);
    // "yyyyMMdd_hhmmss"
    static QString stamp(const QDateTime &when);

protected:
    QDir m_dir;
    bool m_hasFolder = false;
};

// Copies of prefs.ini, "yyyyMMdd_hhmmss.vtprefs".
class PrefsBackupHandler : public BackupHandler
{
    Q_DECLARE_TR_FUNCTIONS(PrefsBackupHandler)
public:
    PrefsBackupHandler();

    // "vtprefs"
    static QString extension();
    // "*.vtprefs"
    static QString nameFilter();

    // The date and the devices of the backup as read into a fresh record.
    QString describeBackup(const QFileInfo &backup) const override;
    QString title() const override;
};

// Snapshots of one machine's controller settings, "yyyyMMdd_hhmmss.vtset".
class MachineBackupHandler : public BackupHandler
{
    Q_DECLARE_TR_FUNCTIONS(MachineBackupHandler)
public:
    explicit MachineBackupHandler(const QString &guid);

    // "*.vtset"
    static QString nameFilter();

    // The date and each stored setting with its value.
    QString describeBackup(const QFileInfo &backup) const override;
    QString title() const override;
};

inline constexpr int kMaxMachineBackups = 50;

// Where the machine with this GUID gets its next backup, made at when:
// "<folder>/yyyyMMdd_hhmmss.vtset" in its own backup folder, after pruning
// that folder to kMaxMachineBackups - 1. Empty (nothing pruned, no folder
// made) for a machine without a GUID, or with one that is no plain folder
// name below the machine backups: it gets no backups.
QString prepareMachineBackupPath(const QString &guid,
                                 const QDateTime &when = QDateTime::currentDateTime());
