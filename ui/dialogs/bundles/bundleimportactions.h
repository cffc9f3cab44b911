#pragma once

// What each entry of a bundle does on import: the check, run while the
// import dialog opens, that finds out whether the entry would change
// anything, where it would go and what exactly would be written; and the
// apply step, run for the checked entries on Import.
//
// A bundle comes from someone else. Names it carries reach the disk only as
// a last path component inside the documents folders; every file is
// written through a temporary file beside its target; an entry whose
// content could not be written is not registered anywhere and is named in
// the run's failure list.

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

class AppPrefs;
class ArtLibrary;
class ZipActionModel;
class ZipReader;
struct ZipAction;

// What an import touches outside its own files. The main window installs
// its own; without one the live preferences and the hot-key registry are
// used and nothing is shown.
class BundleImportHost
{
public:
    virtual ~BundleImportHost() = default;
    virtual AppPrefs *preferences();
    // Before the preferences are replaced: the window stores its state into
    // them and writes them (the previous file kept as a dated backup), and
    // lets go of the device the new record will free. false: not now (a
    // job is running), nothing replaced.
    virtual bool releasePreferences() { return true; }
    // A path was added to the material library list.
    virtual void cutLibrariesChanged() {}
    // A library newly registered, for the art browser.
    virtual void artLibraryAdded(ArtLibrary *) {}
    // Every shortcut back to its default, then the file's applied.
    virtual void reloadHotkeys(const QString &path);
};

// Null restores the default host.
void setBundleImportHost(BundleImportHost *host);
BundleImportHost *bundleImportHost();

// The member size limits of a bundle reader.
constexpr quint64 BundleJsonLimit = 1048576;          // manifest, vendor, settings, devices, presets
constexpr quint64 BundleFileLimit = 104857600;        // hot keys, presets, material libraries
constexpr quint64 BundleArtLibraryLimit = 4294967296; // art libraries

// One opening of a bundle: its archive and entry tree, the target names
// reserved so far, what failed and whether a device was imported.
struct BundleImportSession
{
    ZipReader *reader = nullptr;   // not owned
    ZipActionModel *model = nullptr; // not owned
    BundleImportHost *host = nullptr; // not owned
    QHash<QString, int> reservations;
    QStringList failures; // entry names, in apply order
    bool devicesChanged = false;
};

// "Vantor" and the name under the user's documents folder, created with its
// parents, with a final "/"; empty when it cannot be created.
QString documentsSubfolder(const QString &name);
// A target under folder no other entry of the session holds and no file
// occupies: name, else its base with "_n" before the complete suffix.
QString reserveTargetPath(BundleImportSession &session, const QString &folder, const QString &name);
// One copy per content in the documents subfolder: an equal file is
// reused, else "<base>[_n].<16 hex of SHA-1>.<suffix>" is written. Empty
// when the name is unusable or the file cannot be written.
QString storeSharedFile(const QString &folderName, const QString &fileName, const QByteArray &content);
// key, else "key (n)" with the first free n up to limit; empty when all
// are taken.
QString uniqueJsonKey(const QJsonObject &object, const QString &key, int limit);
// The single device object of {"DeviceList": [device]}; undefined otherwise.
QJsonValue deviceFromDeviceList(const QJsonValue &document);
// The last path component of a name a bundle carries; empty when nothing
// usable is left (empty, ".", "..", a backslash or a NUL character).
QString bundleFileName(const QString &name);

// The entry's status: "done", "merge", "clone" or "error".
QString checkImportAction(ZipAction &entry, BundleImportSession &session);
// Writes or registers one checked entry; a failure is added to the
// session's list.
void applyImportAction(ZipAction &entry, BundleImportSession &session);
