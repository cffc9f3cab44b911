// Listing, pruning and describing the settings backups; the folders are made
// when a handler is made.

#include "model/document/backuphandler.h"

#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace {

// Lists the backup files of one folder, removes the oldest and describes a chosen one as HTML
// text. The file name carries the time: stamp writes it, backupDate reads it back, and the name
// order used by backups and prune is time order because the format has fixed width and runs from
// year to second. The two derived handlers supply the folder, the name filter and the description.
// prepareMachineBackupPath joins these steps for a new machine backup, making room before it
// returns the path.
const QString kStampFormat = QStringLiteral("yyyyMMdd_hhmmss");

// Numbers in five decimals, whole ones without them: 80 stays 80, 0.5 reads
// 0.50000.
QString settingValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Rounding comes first, so 2.000001 becomes "2.00000" and then "2"; the six characters cut
        // are the point and its five zeros.
        QString text = QString::number(value.toDouble(), 'f', 5);
        if (text.endsWith(QLatin1String(".00000")))
            text.chop(6);
        return text;
    }
    case QJsonValue::String:
        return value.toString();
    // Null, arrays and objects have no text form here, so such a setting is listed with an empty
    // value.
    default:
        return {};
    }
}

} // namespace

BackupHandler::BackupHandler(const QString &folder, const QString &nameFilter)
    : m_dir(folder, nameFilter, QDir::Name, QDir::Files), m_hasFolder(!folder.isEmpty())
{
}

QFileInfoList BackupHandler::backups() const
{
    // An empty path would be the working folder.
    if (!m_hasFolder)
        return {};
    // QDir keeps its first listing; every call reads the folder again.
    m_dir.refresh();
    QFileInfoList files = m_dir.entryInfoList();
    // By code units, whatever QDir's collation: the stamps sort in time order.
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    return files;
}

// Leaves limit - 1 files, so that the backup about to be written brings the count to limit. With
// 12 files and a limit of 10, the first three go and nine stay. The list is oldest first, and
// limit must be at least 1.
void BackupHandler::prune(int limit) const
{
    const QFileInfoList files = backups();
    if (files.size() < limit)
        return;
    for (qsizetype i = 0; i < files.size() - (limit - 1); ++i)
        QFile::remove(files.at(i).absoluteFilePath());
}

// The name up to its first dot must match the stamp format exactly: "20240305_140709.vtset" reads
// as 5 March 2024, 14:07:09. A renamed file gives an empty text, and the descriptions then show no
// date.
QString BackupHandler::backupDate(const QFileInfo &backup)
{
    const QDateTime when = QDateTime::fromString(backup.baseName(), kStampFormat);
    if (!when.isValid())
        return {};
    return QLocale().toString(when, QLocale::ShortFormat);
}

QString BackupHandler::stamp(const QDateTime &when)
{
    return when.toString(kStampFormat);
}

PrefsBackupHandler::PrefsBackupHandler() : BackupHandler(prefsFolder(), nameFilter()) {}

QString PrefsBackupHandler::extension()
{
    return QStringLiteral("vtprefs");
}

// Built from extension(), so the files listed always follow the extension.
QString PrefsBackupHandler::nameFilter()
{
    return QStringLiteral("*.%1").arg(extension());
}

QString PrefsBackupHandler::describeBackup(const QFileInfo &backup) const
{
    // Only the device list is read: reading the whole file would also set
    // the program's default layers and display units from a backup that is
    // merely looked at. One that cannot be read lists no devices.
    AppPrefs loaded;
    QFile file(backup.absoluteFilePath());
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        // A file that is not valid JSON gives an empty root object, so the lookup yields an
        // undefined value instead of an error.
        loaded.devices.reset(loaded.readDeviceList(root.value(QLatin1String("DeviceList"))));
    }

    QString text = tr("<b>Backup Created:</b> %1\n\n",
                      "format string for showing time & date a backup was created, with %1 being "
                      "the substituted date/time")
                       .arg(backupDate(backup));
    if (loaded.devices.isEmpty())
        return text + tr("No configured devices found.\n\n", "error message in preferences backup browser");
    text += tr("<h2>Devices:</h2>\n\n<ul>\n", "backup browser header for list of devices (lasers)");
    // The names are escaped because the text is HTML. Both go into one arg call, so a "%2" inside
    // the first name is not taken for a placeholder.
    for (const LaserDevice *device : loaded.devices.items())
        text += QStringLiteral("<li>%1 (%2)</li>\n")
                    .arg(device->name.toHtmlEscaped(), device->displayName.toHtmlEscaped());
    return text + QStringLiteral("</ul>\n");
}

QString PrefsBackupHandler::title() const
{
    return tr("Load Preferences Backup", "load a preferences backup file");
}

// The folder depends on the device's identifier, so a handler lists and prunes the backups of that
// device's folder alone.
MachineBackupHandler::MachineBackupHandler(const QString &guid)
    : BackupHandler(machineSettingsFolder(guid), nameFilter())
{
}

QString MachineBackupHandler::nameFilter()
{
    return QStringLiteral("*.vtset");
}

// The text grows step by step and is returned as far as it got: a file that cannot be opened or is
// empty shows only the date line.
QString MachineBackupHandler::describeBackup(const QFileInfo &backup) const
{
    QString text = tr("<b>Backup Created:</b> %1\n\n", "status message in preferences backup browser")
                       .arg(backupDate(backup));
    QFile file(backup.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return text;
    const QByteArray bytes = file.readAll();
    // Checked before parsing, because the JSON parser reports empty input as an error and the text
    // would then show a parse error.
    if (bytes.isEmpty())
        return text;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return text + tr("Machine settings parse error:\n%1 %2")
                          .arg(QString::number(error.offset), error.errorString().toHtmlEscaped());

    text += tr("<h2>Settings:</h2>\n\n<ul>\n", "display header for backup browser settings for a device");
    // A missing or differently typed "Settings" gives an empty array, and so an empty list.
    const QJsonArray settings = doc.object().value(QLatin1String("Settings")).toArray();
    for (const QJsonValue &entry : settings) {
        const QJsonObject setting = entry.toObject();
        // An entry that is not an object becomes an empty one and is skipped here too. "Desc" is
        // not required; without it the label is blank.
        if (!setting.contains(QLatin1String("ID")) || !setting.contains(QLatin1String("Value")))
            continue;
        text += QStringLiteral("<li><b>%1:</b> %2</li>\n")
                    .arg(setting.value(QLatin1String("Desc")).toString().toHtmlEscaped(),
                         settingValueText(setting.value(QLatin1String("Value"))).toHtmlEscaped());
    }
    return text + QStringLiteral("</ul>\n");
}

QString MachineBackupHandler::title() const
{
    return tr("Load Machine Settings Backup", "load a machine settings backup file");
}

// Returns only a path; the caller writes the file. An empty result means there is no place for a
// backup, so it must be checked before use.
QString prepareMachineBackupPath(const QString &guid, const QDateTime &when)
{
    if (guid.isEmpty())
        return {};
    const MachineBackupHandler handler(guid);
    if (handler.folder().isEmpty()) {
        qDebug().noquote() << "No machine backup folder for the identifier" << guid;
        return {};
    }
    // Pruning comes before the new file exists, which is why it leaves one place free.
    handler.prune(kMaxMachineBackups);
    // The ending must match MachineBackupHandler's name filter and the name must be a stamp, or
    // the new file would be missing from the list or show no date.
    return QStringLiteral("%1/%2.vtset").arg(handler.folder(), BackupHandler::stamp(when));
}
