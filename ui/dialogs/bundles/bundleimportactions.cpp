// The checks and apply steps of the bundle entries, and the folder and
// naming rules they share.

#include "ui/dialogs/bundles/bundleimportactions.h"

#include "app/core/appstate.h"
#include "app/core/atomicfile.h"
#include "app/core/laserevent.h"
#include "app/core/settingsfolders.h"
#include "io/zip/zipreader.h"
#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/document/devicelist.h"
#include "model/document/laserdevice.h"
#include "model/shapes/imagedecoder.h"
#include "ui/dialogs/bundles/bundleexportdialog.h"
#include "ui/dialogs/bundles/zipactionmodel.h"
#include "ui/hotkeys/hotkeyregistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPixmap>

namespace {

// Not owned. While it is null, bundleImportHost() hands out a built-in default host instead.
BundleImportHost *g_host = nullptr;

// The longest device icon text looked at.
constexpr qsizetype MaxDeviceIconText = 10485760;
// In pixels; the width follows from the icon's own proportions.
constexpr int RowIconHeight = 32;
// Limits the base name in storeSharedFile(); the content tag and suffix come on top of it.
constexpr int MaxStoredBaseLength = 64;
// The highest number presetCheck() lets uniqueJsonKey() try before it gives up and reports an
// error.
constexpr int PresetKeyLimit = 999;

// A missing value reads as an empty string, so callers test isEmpty() for both cases.
QString text(const ZipAction &entry, const char *key)
{
    return entry.value(QLatin1String(key)).toString();
}

void set(ZipAction &entry, const char *key, const QVariant &value)
{
    entry.values.insert(QLatin1String(key), value);
}

// The apply steps later take the file to write from "path", so a check has to set it before they
// run.
void setTarget(ZipAction &entry, const QString &path)
{
    set(entry, "path", path);
    set(entry, "desc", path);
}

// Text that does not parse gives a null value, which callers catch with isObject() or turn into an
// empty object with toObject().
QJsonValue parseJson(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return {};
}

// An unreadable member and one that holds no object both come back as an empty object.
QJsonObject readMemberObject(BundleImportSession &session, const QString &member)
{
    return parseJson(session.reader->readFile(member, BundleJsonLimit)).toObject();
}

// Records the entry by its name and nothing more; the calling step has to return by itself.
void fail(ZipAction &entry, BundleImportSession &session)
{
    session.failures << text(entry, "name");
}

// The base name up to the first dot and the complete suffix after it.
QString numbered(const QString &folder, const QString &name, int n)
{
    // The number goes before the first dot: "oak.v2.clb" with n = 1 becomes "oak_1.v2.clb", and
    // "oak" becomes "oak_1".
    const QFileInfo info(name);
    const QString suffix = info.completeSuffix();
    return folder + info.baseName() + QLatin1Char('_') + QString::number(n)
           + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// Shared by the art- and cut-library checks.
QString fileCheck(ZipAction &entry, BundleImportSession &session, const QString &folder)
{
    // Empty when the documents folder is unknown or the subfolder could not be created.
    if (folder.isEmpty())
        return QStringLiteral("error");
    const QString member = text(entry, "filename");
    // The file name comes from "source" where the entry has one; otherwise the member's own name
    // serves.
    QString source = text(entry, "source");
    if (source.isEmpty())
        source = member;
    // Cut to the last path part, so that folders named in the bundle cannot move the target out of
    // the chosen folder.
    const QString name = bundleFileName(source);
    if (member.isEmpty() || name.isEmpty())
        return QStringLiteral("error");
    const QString target = folder + name;
    // A file of the same name and content is used where it is; nothing needs to be reserved or
    // extracted.
    if (QFileInfo(target).isFile() && session.reader->isSameAsFile(member, target)) {
        setTarget(entry, target);
        return QStringLiteral("done");
    }
    // A different file of that name stays untouched, and two entries with the same name get
    // separate targets.
    setTarget(entry, reserveTargetPath(session, folder, name));
    return QStringLiteral("merge");
}

QString artLibraryCheck(ZipAction &entry, BundleImportSession &session)
{
    const QString status = fileCheck(entry, session, documentsSubfolder(QStringLiteral("ArtLibraries")));
    if (status != QLatin1String("done"))
        return status;
    // Having the file on disk is not enough for "done": the library must also be in the list of
    // libraries. If it is not, "skip-file" lets artLibraryApply() register it without extracting
    // it again.
    const QString path = text(entry, "path");
    for (int i = 0; i < artLibraryCount(); ++i) {
        if (const ArtLibrary *library = artLibraryAt(i); library && library->path == path)
            return status;
    }
    set(entry, "skip-file", true);
    return QStringLiteral("merge");
}

QString cutLibraryCheck(ZipAction &entry, BundleImportSession &session)
{
    const QString status = fileCheck(entry, session, documentsSubfolder(QStringLiteral("MaterialLibraries")));
    if (status != QLatin1String("done"))
        return status;
    // Same rule as for art libraries, with the preferences' list deciding. Without preferences the
    // entry counts as not listed, and cutLibraryApply() then reports the failure.
    const AppPrefs *prefs = session.host->preferences();
    if (prefs && prefs->materialLibraries.contains(text(entry, "path")))
        return status;
    set(entry, "skip-file", true);
    return QStringLiteral("merge");
}

QString hotkeysPath()
{
    return settingsFolder() + QStringLiteral("/hotkeys.json");
}

QString hotkeyCheck(ZipAction &entry, BundleImportSession &session)
{
    const QString target = hotkeysPath();
    setTarget(entry, target);
    // Hotkeys are not combined key by key as presets are. Here "merge" means that hotkeyApply()
    // extracts the whole member to this path.
    return QFileInfo(target).isFile() && session.reader->isSameAsFile(text(entry, "filename"), target)
               ? QStringLiteral("done")
               : QStringLiteral("merge");
}

// Prepares the merged presets in memory and leaves them in "merge-json" for presetApply(); the
// file itself is not changed here. On a clash the bundle's preset takes the key and the present
// one moves to a numbered key.
QString presetCheck(ZipAction &entry, BundleImportSession &session, const QString &target)
{
    setTarget(entry, target);
    // With no file there is nothing to merge. "merge-json" stays unset, which makes presetApply()
    // extract the member as it is.
    if (!QFileInfo(target).isFile())
        return QStringLiteral("merge");
    QJsonObject existing;
    {
        QFile file(target);
        if (file.open(QIODevice::ReadOnly))
            existing = parseJson(file.readAll()).toObject();
    }
    const QJsonValue member = parseJson(session.reader->readFile(text(entry, "filename"), BundleJsonLimit));
    // Leaves "merge-json" unset, so presetApply() has nothing it could write over the existing
    // file.
    if (!member.isObject())
        return QStringLiteral("error");
    bool changed = false;
    const QJsonObject incoming = member.toObject();
    for (auto it = incoming.constBegin(); it != incoming.constEnd(); ++it) {
        if (!existing.contains(it.key())) {
            existing.insert(it.key(), it.value());
            changed = true;
        } else if (existing.value(it.key()) != it.value()) {
            // With "Photo" = A present and "Photo" = B coming in, the result is "Photo" = B and
            // "Photo (1)" = A. An incoming "Photo (1)" = C is then compared with that moved A,
            // which moves on to "Photo (1) (1)".
            const QString moved = uniqueJsonKey(existing, it.key(), PresetKeyLimit);
            if (moved.isEmpty())
                return QStringLiteral("error");
            // The old value has to be copied before the next line overwrites its key.
            existing.insert(moved, existing.value(it.key()));
            existing.insert(it.key(), it.value());
            changed = true;
        }
    }
    // Each incoming preset is already there with an equal value, so the file needs no writing.
    if (!changed)
        return QStringLiteral("done");
    set(entry, "merge-json", existing);
    return QStringLiteral("merge");
}

QString settingsCheck(ZipAction &entry, BundleImportSession &session)
{
    const QJsonValue member = parseJson(session.reader->readFile(text(entry, "filename"), BundleJsonLimit));
    const AppPrefs *prefs = session.host->preferences();
    if (!member.isObject() || !prefs)
        return QStringLiteral("error");
    // Starts as the bundle's settings and is filled up from the current ones, so that
    // "import-json" ends as a complete record that can replace the preferences.
    QJsonObject imported = member.toObject();
    // The whole stored form, lists and devices included: a key the bundle
    // leaves out (the export drops the machine's own) keeps this
    // installation's value.
    const QJsonObject current = prefs->storedJson();
    bool differs = false;
    for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
        // With {a: 1, b: 2} stored and {a: 3} in the bundle, the record becomes {a: 3, b: 2} and
        // counts as different because of a. Filling in b makes no difference by itself.
        if (imported.contains(it.key()))
            differs = differs || imported.value(it.key()) != it.value();
        else
            imported.insert(it.key(), it.value());
    }
    set(entry, "import-json", imported);
    return differs ? QStringLiteral("merge") : QStringLiteral("done");
}

// The device as a bundle carries it, correction file embedded.
QJsonObject bundleFormOf(const LaserDevice &device)
{
    // Goes through the same function that writes the export, without vendor mode or image, so that
    // deviceCheck() compares two devices in the same form. A device that cannot be written gives
    // an empty object.
    return deviceFromDeviceList(parseJson(deviceBundleJson(device, false, QImage()))).toObject();
}

QString deviceCheck(ZipAction &entry, BundleImportSession &session)
{
    const QJsonValue found =
        deviceFromDeviceList(parseJson(session.reader->readFile(text(entry, "filename"), BundleJsonLimit)));
    if (!found.isObject())
        return QStringLiteral("error");
    QJsonObject device = found.toObject();
    // The GUID decides whether the device is already installed, so an entry without one cannot be
    // checked.
    const QJsonValue guid = device.value(QLatin1String("GUID"));
    if (!guid.isString())
        return QStringLiteral("error");

    const QJsonValue settings = device.value(QLatin1String("Settings"));
    if (settings.isObject()) {
        const QString icon = settings.toObject().value(QLatin1String("DeviceIcon")).toString();
        // The length is tested before decoding to bound the work. An icon that is too long or does
        // not decode leaves the row without a picture but does not fail the check.
        if (!icon.isEmpty() && icon.size() <= MaxDeviceIconText) {
            const QImage image = decodePicture(QByteArray::fromBase64(icon.toLatin1()), "PNG").image;
            if (!image.isNull())
                set(entry, "icon-pixmap",
                    QPixmap::fromImage(image.scaledToHeight(RowIconHeight, Qt::SmoothTransformation)));
        }
    }

    const AppPrefs *prefs = session.host->preferences();
    const LaserDevice *existing = nullptr;
    if (prefs) {
        for (const LaserDevice *candidate : prefs->devices.items()) {
            if (candidate && candidate->guid == guid.toString()) {
                existing = candidate;
                break;
            }
        }
    }
    // No installed device has this GUID, so there is nothing to compare.
    if (!existing) {
        set(entry, "import-json", device);
        return QStringLiteral("merge");
    }
    const QJsonObject form = bundleFormOf(*existing);
    // The installed device's library path is taken over before comparing, so that a different
    // library alone does not make the devices differ. The path does not outlast the check:
    // deviceApply() replaces it.
    const QJsonValue library = form.value(QLatin1String("LastDevLibraryPath"));
    if (library.isString())
        device.insert(QStringLiteral("LastDevLibraryPath"), library);
    set(entry, "import-json", device);
    // "clone" marks a device equal to the installed one. deviceApply() does not look at the
    // status, so such an entry is still imported when it is applied.
    return device == form ? QStringLiteral("clone") : QStringLiteral("merge");
}

// "written" tells whether the file is in place, not whether this call wrote it: it is also true
// when the check found the same file there.
void fileApply(ZipAction &entry, BundleImportSession &session, quint64 limit, bool &written)
{
    written = true;
    if (text(entry, "status") == QLatin1String("done") || entry.value(QStringLiteral("skip-file")).toBool())
        return;
    const QString path = text(entry, "path");
    // The path is empty when the check failed before it chose a target; that counts as not
    // written.
    written = !path.isEmpty() && session.reader->extractFile(text(entry, "filename"), path, limit);
}

void artLibraryApply(ZipAction &entry, BundleImportSession &session)
{
    bool written = false;
    fileApply(entry, session, BundleArtLibraryLimit, written);
    if (!written) {
        fail(entry, session);
        return;
    }
    const QString path = text(entry, "path");
    // Refused when that file is open already: nothing new to show.
    if (!ArtLibrary::registerLibrary(path))
        return;
    // Looked up again because registerLibrary() is used only for its success, while the host needs
    // the library itself.
    if (ArtLibrary *library = ArtLibrary::findOpen(path))
        session.host->artLibraryAdded(library);
}

void cutLibraryApply(ZipAction &entry, BundleImportSession &session)
{
    bool written = false;
    fileApply(entry, session, BundleFileLimit, written);
    AppPrefs *prefs = session.host->preferences();
    // Without preferences there is no list to enter the library in, so the entry fails even if its
    // file was extracted.
    if (!written || !prefs) {
        fail(entry, session);
        return;
    }
    const QString path = text(entry, "path");
    // Keeps the list free of duplicates and tells the host only about a real change.
    if (!prefs->materialLibraries.contains(path)) {
        prefs->materialLibraries.append(path);
        session.host->cutLibrariesChanged();
    }
}

void hotkeyApply(ZipAction &entry, BundleImportSession &session)
{
    if (text(entry, "status") == QLatin1String("done"))
        return;
    const QString path = hotkeysPath();
    // The reload below comes after a successful extraction; on failure the hotkeys in use stay as
    // they are.
    if (!session.reader->extractFile(text(entry, "filename"), path, BundleFileLimit)) {
        fail(entry, session);
        return;
    }
    session.host->reloadHotkeys(path);
}

void presetApply(ZipAction &entry, BundleImportSession &session)
{
    if (text(entry, "status") == QLatin1String("done"))
        return;
    const QString path = text(entry, "path");
    bool written = false;
    // Three cases: merged presets replace the file in one step, a missing file is extracted from
    // the member, and an existing file without merged presets is left alone and reported as
    // failed.
    const QVariant merged = entry.value(QStringLiteral("merge-json"));
    if (merged.isValid()) {
        written = writeFileAtomically(
            path, QJsonDocument(merged.toJsonObject()).toJson(QJsonDocument::Indented));
    } else if (!QFileInfo::exists(path)) {
        // The presets folder may not exist yet, so it is created before extracting.
        written = QDir().mkpath(settingsFolder() + QStringLiteral("/presets"))
                  && session.reader->extractFile(text(entry, "filename"), path, BundleFileLimit);
    }
    // An entry checked by hand after its check failed never replaces the
    // presets already there with what the check could not read.
    if (!written)
        fail(entry, session);
}

void settingsApply(ZipAction &entry, BundleImportSession &session)
{
    // Checked again: the entries before it may have changed the record.
    if (settingsCheck(entry, session) == QLatin1String("done"))
        return;
    AppPrefs *prefs = session.host->preferences();
    const QVariant imported = entry.value(QStringLiteral("import-json"));
    // Releasing comes last in the condition, so the host is not asked to let go of the preferences
    // when there is nothing to import. Its refusal fails the entry.
    if (!prefs || !imported.isValid() || !session.host->releasePreferences()) {
        fail(entry, session);
        return;
    }
    // Filled apart from the live record, which then changes in a single assignment.
    AppPrefs fresh;
    fresh.fromJson(imported.toJsonObject());
    // The assignment frees the devices the current one points into.
    appState().device = nullptr;
    *prefs = fresh;
    // Sent after the assignment, so that receivers read the new preferences.
    LaserEvent::send(PreferencesReloaded);
}

// Imports the device that deviceCheck() prepared, after replacing its library path and its
// embedded correction data with files of this installation.
void deviceApply(ZipAction &entry, BundleImportSession &session)
{
    AppPrefs *prefs = session.host->preferences();
    if (!prefs) {
        fail(entry, session);
        return;
    }
    const QVariant prepared = entry.value(QStringLiteral("import-json"));
    if (!prepared.isValid()) {
        // An entry whose check failed, checked by hand: as the member has it.
        const QJsonObject member = readMemberObject(session, text(entry, "filename"));
        if (!prefs->importDevices(member))
            fail(entry, session);
        else
            session.devicesChanged = true;
        return;
    }

    QJsonObject device = prepared.toJsonObject();
    // Cleared first: the path from the check belongs to the bundle or to the installed device.
    // Without a checked link the device ends up with no library.
    device.insert(QStringLiteral("LastDevLibraryPath"), QString());
    const QString linked = text(entry, "link-filename");
    if (entry.value(QStringLiteral("link-checked")).toBool() && !linked.isEmpty()) {
        // The link names a bundle member. The library's real place is the "path" its own check
        // set, which may be a numbered name, such as "oak_1.clb" for "oak.clb".
        const ZipAction *library = session.model->root().findFirst(QStringLiteral("filename"), linked);
        if (library && text(*library, "action") == QLatin1String("import-cutlib"))
            device.insert(QStringLiteral("LastDevLibraryPath"), text(*library, "path"));
    }

    QJsonObject settings = device.value(QLatin1String("Settings")).toObject();
    const QString correction = settings.value(QLatin1String("CorrectionData")).toString();
    if (!correction.isEmpty()) {
        // The embedded Base64 data becomes a file of its own, and the settings then carry its path
        // in place of the data.
        const QString stored = storeSharedFile(QStringLiteral("CorFiles"),
                                               settings.value(QLatin1String("CorrectionFile")).toString(),
                                               QByteArray::fromBase64(correction.toLatin1()));
        // Never a device pointing at a correction file that is not there.
        if (stored.isEmpty()) {
            fail(entry, session);
            return;
        }
        settings.insert(QStringLiteral("CorrectionFile"), stored);
        settings.remove(QStringLiteral("CorrectionData"));
        // "settings" is a copy, so the changes reach the device only by inserting it again.
        device.insert(QStringLiteral("Settings"), settings);
    }
    // Wrapped in a one-device "DeviceList", the same form a bundle member has.
    if (!prefs->importDevices(QJsonObject{{QStringLiteral("DeviceList"), QJsonArray{device}}})) {
        fail(entry, session);
        return;
    }
    session.devicesChanged = true;
}

} // namespace

// The default host works on the application's own record. This may be null, and the checks and
// apply steps test for that.
AppPrefs *BundleImportHost::preferences()
{
    return appState().prefs;
}

void BundleImportHost::reloadHotkeys(const QString &path)
{
    HotkeyRegistry &registry = hotkeyRegistry();
    // Defaults come back first, so that earlier changes do not linger beneath the loaded file.
    registry.restoreDefaults();
    registry.loadFile(path);
}

void setBundleImportHost(BundleImportHost *host)
{
    // The host is not owned and must outlive its use here; null brings back the default one.
    g_host = host;
}

BundleImportHost *bundleImportHost()
{
    static BundleImportHost fallback;
    return g_host ? g_host : &fallback;
}

QString bundleFileName(const QString &name)
{
    // "libs/oak.clb" gives "oak.clb", while "libs/" and ".." give an empty string. Backslashes are
    // refused because they separate folders on Windows.
    const QString last = name.section(QLatin1Char('/'), -1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..")
        || last.contains(QLatin1Char('\\')) || last.contains(QChar(u'\0')))
        return QString();
    return last;
}

// Creates the folder if needed and returns it with a trailing slash, since callers append the file
// name directly. An empty name gives the "Vantor" folder itself.
QString documentsSubfolder(const QString &name)
{
    const QString documents = defaultDocumentsFolder();
    if (documents.isEmpty())
        return QString();
    QString sub = QStringLiteral("Vantor");
    if (!name.isEmpty())
        sub += QLatin1Char('/') + name;
    if (!QDir(documents).mkpath(sub))
        return QString();
    return documents + QLatin1Char('/') + sub + QLatin1Char('/');
}

// Finds a name that is neither on disk nor promised to another entry of this session. Nothing is
// created, so the reservation is what keeps two entries apart until their files are extracted.
QString reserveTargetPath(BundleImportSession &session, const QString &folder, const QString &name)
{
    const QString candidate = folder + name;
    // Holds the next number to try for this name, 0 when it was not asked for yet. Three requests
    // for a free "oak.clb" give "oak.clb", "oak_1.clb" and "oak_2.clb".
    const int counter = session.reservations.value(candidate, 0);
    if (counter == 0 && !QFileInfo::exists(candidate)) {
        session.reservations.insert(candidate, 1);
        return candidate;
    }
    for (int n = counter == 0 ? 1 : counter;; ++n) {
        const QString path = numbered(folder, name, n);
        if (session.reservations.contains(path))
            continue;
        if (QFileInfo::exists(path)) {
            // Names found on disk are noted too, so that later searches pass them without asking
            // the file system.
            session.reservations.insert(path, 1);
            continue;
        }
        session.reservations.insert(path, 1);
        // Kept under the plain name, so the next request starts after this number.
        session.reservations.insert(candidate, n + 1);
        return path;
    }
}

// Stores content under a name that carries its hash, so that equal content is kept once and
// shared. Returns the path of the found or new file, or an empty string on failure.
QString storeSharedFile(const QString &folderName, const QString &fileName, const QByteArray &content)
{
    const QString name = bundleFileName(fileName);
    const QString folder = documentsSubfolder(folderName);
    if (name.isEmpty() || folder.isEmpty())
        return QString();
    // The first 16 hex digits keep the name short. They do not prove equality, so a file with this
    // tag is still compared byte by byte.
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex().left(16));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot >= 0 ? name.mid(dot + 1) : QString();
    // Lower case on both sides makes the search below ignore case. The base name plays no part, so
    // equal content stored under another base name is found as well.
    const QString tail = (tag + QLatin1Char('.') + suffix).toLower();

    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        // The size is compared first to avoid reading files that cannot match.
        if (!file.fileName().toLower().endsWith(tail) || file.size() != content.size())
            continue;
        QFile existing(file.filePath());
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
            return file.filePath();
    }
    // Up to the first dot, whereas the suffix starts after the last: "lens.left.cor" is stored as
    // "lens", the tag and "cor".
    const QString base = QFileInfo(name).baseName().left(MaxStoredBaseLength);
    for (int n = 0;; ++n) {
        const QString candidate = folder + base + (n > 0 ? QLatin1Char('_') + QString::number(n) : QString())
                                  + QLatin1Char('.') + tail;
        // A file of this name was not accepted as equal above, so it is kept and the next number
        // tried.
        if (QFileInfo::exists(candidate))
            continue;
        return writeFileAtomically(candidate, content) ? candidate : QString();
    }
}

// A free key comes back unchanged; a taken "Photo" gives "Photo (1)", then "Photo (2)" and so on
// up to the limit. Empty when all of them are taken.
QString uniqueJsonKey(const QJsonObject &object, const QString &key, int limit)
{
    if (!object.contains(key))
        return key;
    for (int n = 1; n <= limit; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(key).arg(n);
        if (!object.contains(candidate))
            return candidate;
    }
    return QString();
}

QJsonValue deviceFromDeviceList(const QJsonValue &document)
{
    const QJsonValue list = document.toObject().value(QLatin1String("DeviceList"));
    // Exactly one device is accepted. Any other form gives Undefined, which fails the callers'
    // isObject() test or becomes an empty object.
    if (!list.isArray() || list.toArray().size() != 1 || !list.toArray().at(0).isObject())
        return QJsonValue(QJsonValue::Undefined);
    return list.toArray().at(0);
}

// Returns the status without storing it. The apply steps read it from the entry's "status" value,
// so the caller has to put it there.
QString checkImportAction(ZipAction &entry, BundleImportSession &session)
{
    const QString action = text(entry, "action");
    if (action == QLatin1String("import-settings"))
        return settingsCheck(entry, session);
    if (action == QLatin1String("import-hotkeys"))
        return hotkeyCheck(entry, session);
    if (action == QLatin1String("import-imagepresets"))
        return presetCheck(entry, session, settingsFolder() + QStringLiteral("/presets/image_presets.vtimg"));
    if (action == QLatin1String("import-materialtestpresets"))
        return presetCheck(entry, session,
                           settingsFolder() + QStringLiteral("/presets/material_test_presets.vtmt"));
    if (action == QLatin1String("import-device"))
        return deviceCheck(entry, session);
    if (action == QLatin1String("import-artlib"))
        return artLibraryCheck(entry, session);
    if (action == QLatin1String("import-cutlib"))
        return cutLibraryCheck(entry, session);
    return QStringLiteral("error");
}

// Reports failures through the session's list. An unknown action does nothing here and is not
// listed as failed, although its check returns "error".
void applyImportAction(ZipAction &entry, BundleImportSession &session)
{
    const QString action = text(entry, "action");
    if (action == QLatin1String("import-settings"))
        settingsApply(entry, session);
    else if (action == QLatin1String("import-hotkeys"))
        hotkeyApply(entry, session);
    else if (action == QLatin1String("import-imagepresets") || action == QLatin1String("import-materialtestpresets"))
        presetApply(entry, session);
    else if (action == QLatin1String("import-device"))
        deviceApply(entry, session);
    else if (action == QLatin1String("import-artlib"))
        artLibraryApply(entry, session);
    else if (action == QLatin1String("import-cutlib"))
        cutLibraryApply(entry, session);
}
