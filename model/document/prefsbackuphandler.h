#pragma once

// The preference backups: timestamped copies of prefs.ini in the settings
// folder's backup/prefs. Least form of the backup handlers: the listing the
// preference files and the transfer read; descriptions and the browser come
// with the backup browser.

#include <QFileInfoList>
#include <QString>

class PrefsBackupHandler
{
public:
    // "vtprefs": backups are "yyyyMMdd_hhmmss.vtprefs".
    static QString extension();
    // "*.vtprefs"
    static QString nameFilter();

    // The backup folder's regular files matching the filter, ascending by
    // name, so oldest first. Read afresh on every call.
    QFileInfoList backups() const;
};
