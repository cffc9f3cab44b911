// The machine settings dialog's files: the ".vtset" writer and reader, the
// automatic backups and the three file buttons.

#include "ui/dialogs/machinesettings/machinesettings.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/atomicfile.h"
#include "model/document/appprefs.h"
#include "model/document/backuphandler.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/backups/backupbrowser.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"

#include "ui_machinesettings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// These names are the file format, shared by saveToFile and loadFromFile. Changing one cuts off
// the files already written: without its name a file is refused, and an entry without its id or
// value is passed over.
const QLatin1String kName("Name");
const QLatin1String kSettings("Settings");
const QLatin1String kId("ID");
const QLatin1String kDesc("Desc");
const QLatin1String kValue("Value");

QString lastFolder()
{
    const AppPrefs *prefs = appState().prefs;
    return prefs ? prefs->lastMachineSettingsPath : QString();
}

// Keeps the folder, not the file: /data/a.vtset leaves /data. saveToFile calls its flag "remember"
// in the definition, since a parameter with this function's name would hide it there.
void rememberFolder(const QString &path)
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->lastMachineSettingsPath = QFileInfo(path).absolutePath();
}

QString fileFilter()
{
    return MachineSettings::tr("Machine Settings (*.vtset)");
}

// "0x" and up to eight hexadecimal digits; anything else names no setting.
// A file that says nothing clear must never reach setting 0.
std::optional<int32_t> parseKey(const QJsonValue &id)
{
    // "0x64" and "64" both give 100, as the digits are hexadecimal with or without the prefix.
    // "-1", "12 mm" and an id stored as a JSON number, which toString turns into an empty string,
    // do not match.
    static const QRegularExpression hex(QStringLiteral("^(0[xX])?([0-9a-fA-F]{1,8})$"));
    const QRegularExpressionMatch match = hex.match(id.toString());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // The second capture leaves out the prefix, and eight hexadecimal digits are at most 32 bits,
    // so the number fits. It is read as unsigned because a key from 0x80000000 up would not fit a
    // signed one; the cast below then gives the negative key with the same bits.
    const uint32_t key = match.captured(2).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return int32_t(key);
}

int jsonType(const QJsonValue &value)
{
    return int(value.type());
}

} // namespace

bool MachineSettings::saveToFile(const QString &path, bool remember, bool fromSnapshot, QString *reason)
{
    // The snapshot is what the controller last reported or accepted; m_values also has the edits
    // not yet written. Backups take the first, the Save button the second.
    const MachineSettingValues &source = fromSnapshot ? m_snapshot : m_values;
    QJsonArray settings;
    // Going by the table and not by the values gives each entry its type and name, and leaves out
    // values that have no row.
    for (const ControllerSetting &row : std::as_const(m_table)) {
        const auto found = source.values.constFind(row.key);
        if (found == source.values.cend())
            continue;
        QJsonValue value;
        switch (row.type) {
        case ControllerSettingType::Bool:
            value = found->toBool();
            break;
        case ControllerSettingType::Int:
            value = found->toInt();
            break;
        case ControllerSettingType::Double:
            value = found->toDouble();
            break;
        case ControllerSettingType::Enum:
            // A choice is stored by its text, not its number, and loadFromFile looks for that same
            // text. A value that matches no option is written as null, which the load then skips
            // as not one of the choices.
            value = QJsonValue(QJsonValue::Null);
            for (const ControllerSettingOption &option : row.options) {
                if (option.value == found->toInt()) {
                    value = option.text;
                    break;
                }
            }
            break;
        case ControllerSettingType::Group:
        case ControllerSettingType::Text:
            // This continue belongs to the loop, not the switch: headings and read-only texts get
            // no entry at all.
            continue;
        }
        QJsonObject entry;
        // Key 100 is written as "0x64", the form parseKey reads back.
        entry.insert(kId, QStringLiteral("0x") + QString::number(row.key, 16));
        entry.insert(kDesc, row.name);
        entry.insert(kValue, value);
        settings.append(entry);
    }
    QJsonObject root;
    root.insert(kSettings, settings);
    // Ties the file to the kind of controller; loadFromFile compares it with the name of its own
    // protocol.
    if (m_protocol)
        root.insert(kName, m_protocol->name());
    if (!writeFileAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Indented), reason))
        return false;
    // Only after a good write, so a folder that could not be written to is not offered next time.
    if (remember)
        rememberFolder(path);
    return true;
}

// Everything that can be told from the file alone is checked before the controller is read, so a
// file refused for its content leaves the grid and the user's edits as they are. Past that point
// the fresh read has dropped those edits, and the entries are applied one by one: a bad one is
// skipped and does not stop the rest.
void MachineSettings::loadFromFile(const QString &path, bool keepFolder)
{
    const QString shown = QDir::toNativeSeparators(path);
    // A file that changes nothing says why: the user would otherwise take
    // the controller's values for the file's.
    const auto refuse = [&](const QString &why) {
        showAlertWarning(tr("Settings Not Loaded"), tr("Nothing was loaded from %1:\n%2").arg(shown, why), false,
                         false, this);
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(tr("The file could not be opened."));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        refuse(tr("The file is empty."));
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << "Machine settings parse error:" << error.errorString() << error.offset;
        refuse(tr("It is not a machine settings file: %1 at character %2.").arg(error.errorString()).arg(error.offset));
        return;
    }
    // Remembered as soon as the file parses, even if it then turns out to be for another
    // controller.
    if (!keepFolder)
        rememberFolder(path);
    if (!m_protocol)
        return;
    // A file whose top level is an array gives an empty object here and is refused below for
    // having no name.
    const QJsonObject root = doc.object();
    if (!root.contains(kName)) {
        refuse(tr("It does not say which controller its settings are for."));
        return;
    }
    const QString name = root.value(kName).toString();
    if (name != m_protocol->name()) {
        refuse(tr("Its settings are for a \"%1\" controller, not for this \"%2\" one.").arg(name, m_protocol->name()));
        return;
    }

    // Over the controller's present values: what the file repeats marks nothing.
    on_pbRead_clicked();
    // The read slot returns nothing, so its failure is seen from the values it left empty. Without
    // this stop each entry would be reported as a setting the controller does not have.
    if (m_values.values.isEmpty()) {
        refuse(tr("The controller's present settings could not be read."));
        return;
    }
    PropertyGrid *grid = ui->widget;
    QStringList skipped;
    const auto skip = [&](const QString &desc, const QString &why) {
        skipped << QStringLiteral("%1: %2").arg(desc.isEmpty() ? tr("(no name)") : desc, why);
    };
    const QJsonArray settings = root.value(kSettings).toArray();
    for (const QJsonValue &element : settings) {
        const QJsonObject entry = element.toObject();
        // An element that is no object comes out as an empty one and ends here too. These are
        // passed over without a word, as there may be no name to report.
        if (!entry.contains(kId) || !entry.contains(kValue))
            continue;
        const QString desc = entry.value(kDesc).toString();
        const std::optional<int32_t> key = parseKey(entry.value(kId));
        if (!key) {
            qDebug().noquote() << "Could not find a property for" << desc;
            skip(desc, tr("no setting has its id"));
            continue;
        }
        const auto current = m_values.values.constFind(*key);
        if (current == m_values.values.cend()) {
            skip(desc, tr("the controller does not report this setting"));
            continue;
        }
        QTreeWidgetItem *property = m_properties.value(*key);
        const ControllerSetting *row = rowOf(*key);
        // The controller may report a value for which the table has no row; it then has neither an
        // editor nor a type to check the file's value against.
        if (!property || !row) {
            qDebug().noquote() << "Could not find a property for" << desc;
            skip(desc, tr("no setting has its id"));
            continue;
        }
        const QJsonValue value = entry.value(kValue);
        switch (row->type) {
        case ControllerSettingType::Bool:
            if (!value.isBool()) {
                qDebug().noquote() << "Loaded setting for" << desc << "is not bool, but" << jsonType(value);
                skip(desc, tr("not on or off"));
                break;
            }
            // Setting only a differing value keeps the rest unmarked, as valueChanged marks
            // whatever the grid reports. It also writes to m_values during the call, so "current"
            // must be read before setValue and not after.
            if (value.toBool() != current->toBool())
                grid->setValue(property, value.toBool());
            break;
        case ControllerSettingType::Int: {
            if (!value.isDouble()) {
                qDebug().noquote() << "Loaded setting for" << desc << "is not numeric, but" << jsonType(value);
                skip(desc, tr("not a number"));
                break;
            }
            // A fraction or a number past 32 bits is no value of this
            // setting; taking it as 0 would offer the controller a 0.
            const double number = value.toDouble();
            // 2.5 fails the first test, and 3000000000 the last, being above 2147483647. 12.0
            // passes, since JSON has one kind of number. The range test must come before the cast
            // to int, which is undefined for a number that does not fit.
            if (std::trunc(number) != number || number < double(std::numeric_limits<int32_t>::min())
                || number > double(std::numeric_limits<int32_t>::max())) {
                qDebug().noquote() << "Loaded setting for" << desc << "is not a whole number:" << number;
                skip(desc, tr("not a whole number it can hold"));
                break;
            }
            if (int(number) != current->toInt())
                grid->setValue(property, int(number));
            break;
        }
        case ControllerSettingType::Double:
            if (!value.isDouble()) {
                qDebug().noquote() << "Loaded setting for" << desc << "is not numeric, but" << jsonType(value);
                skip(desc, tr("not a number"));
                break;
            }
            // An exact comparison will do: Qt writes a double to JSON with enough digits to read
            // the same number back, so a saved value that did not change stays unmarked.
            if (value.toDouble() != current->toDouble())
                grid->setValue(property, value.toDouble());
            break;
        case ControllerSettingType::Enum: {
            if (!value.isString()) {
                qDebug().noquote() << "Loaded setting for" << desc << "is not a string, but" << jsonType(value);
                skip(desc, tr("not one of its choices"));
                break;
            }
            // Starts at -1 because 0 is a real position, and a text that is not found must not
            // turn into the first choice. The text must match in full, including case.
            int position = -1;
            for (int i = 0; i < row->options.size(); ++i)
                if (row->options.at(i).text == value.toString())
                    position = i;
            if (position < 0) {
                qDebug().noquote() << "Loaded setting for" << desc << ": Enum value" << value.toString()
                                   << "not found.";
                skip(desc, tr("\"%1\" is not one of its choices").arg(value.toString()));
                break;
            }
            // The grid is given the position; valueChanged puts the option's own value into
            // m_values.
            grid->setValue(property, position);
            break;
        }
        case ControllerSettingType::Group:
        case ControllerSettingType::Text:
            break;
        }
    }
    // One box at the end for all skipped entries, so a file with many of them does not raise a box
    // for each.
    if (!skipped.isEmpty())
        showAlertWarning(tr("Settings Not All Loaded"),
                         tr("These settings of %1 were not loaded; the others were:\n%2")
                             .arg(shown, skipped.join(QLatin1Char('\n'))),
                         false, false, this);
}

// Called before a write and after an accepted calibration, in both cases while the snapshot still
// has the controller's earlier values. It must stay ahead of whatever replaces the snapshot.
void MachineSettings::backupSettings()
{
    const LaserDevice *device = appState().device;
    if (!device || device->guid.isEmpty())
        return;
    const QString path = prepareMachineBackupPath(device->guid);
    // A missing backup must not stop the write the user asked for.
    if (path.isEmpty())
        return;
    // The first flag leaves the user's own folder alone, the second takes the snapshot and not the
    // edits. A failure is only logged, so that the write that follows still goes ahead.
    if (!saveToFile(path, false, true))
        qDebug() << "Could not write the machine settings backup" << path;
}

void MachineSettings::on_pbSave_clicked()
{
    if (!m_protocol)
        return;
    // A cancelled dialog is seen as an empty path: value(0) gives an empty string for an empty
    // list, where at(0) would not be allowed.
    const QString path = getFileNameExt(this, tr("Save Machine Settings"), fileFilter(), lastFolder(),
                                        FileDialogSaveFile, QString(), QStringLiteral("vtset"))
                             .value(0);
    if (path.isEmpty())
        return;
    QString reason;
    // Saves the values on show, with edits the controller does not have yet.
    if (!saveToFile(path, true, false, &reason))
        showAlertCritical(tr("Save Failed"),
                          withWriteReason(tr("The machine settings could not be written to %1.").arg(path), reason),
                          false, false, this);
}

void MachineSettings::on_pbLoad_clicked()
{
    if (!m_protocol)
        return;
    const QString path = getFileNameExt(this, tr("Load Machine Settings"), fileFilter(), lastFolder(),
                                        FileDialogOpenFile, QString(), QString())
                             .value(0);
    // No message is needed here; loadFromFile tells the user itself why a file was refused and
    // which entries were skipped.
    if (!path.isEmpty())
        loadFromFile(path);
}

void MachineSettings::on_pbLoadBackup_clicked()
{
    const LaserDevice *device = appState().device;
    // Backups are kept by the device's GUID, so without one there is no folder to browse, just as
    // backupSettings writes none.
    if (!device || device->guid.isEmpty())
        return;
    // The browser is handed a pointer to this handler, so the handler is declared first and
    // outlives it.
    const MachineBackupHandler handler(device->guid);
    auto browser = makeDialog<BackupBrowser>(nullptr, &handler);
    if (execDialog(*browser) == QDialog::Accepted && !browser->selectedPath().isEmpty())
        loadFromFile(browser->selectedPath());
}
