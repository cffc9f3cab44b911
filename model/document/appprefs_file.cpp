// Reading and writing prefs.ini: the typed key reader that lets a partial
// file act as an overlay, the patient open, and the save that never leaves
// the user without a whole file.

#include "model/document/appprefs.h"

#include "app/core/asidefile.h"
#include "app/core/jsonnumber.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <algorithm>

int AppPrefs::openRetryDelayMs = 500;

namespace {

QStringList stringElements(const QJsonArray &array)
{
    QStringList list;
    for (const QJsonValue &e : array) {
        if (e.isString())
            list.append(e.toString());
    }
    return list;
}

// Entries the list already holds (equal flags, exactly equal name) are not
// added twice; the list is not emptied first.
void appendFontEntries(const QJsonArray &array, const QString &key, QList<FontEntry> &list)
{
    const QString flagsKey = key + QStringLiteral(".flags");
    for (const QJsonValue &e : array) {
        if (!e.isObject())
            continue;
        const QJsonObject o = e.toObject();
        FontEntry font;
        readJsonNumber(o.value(QLatin1String("flags")), flagsKey, font.flags);
        font.family = o.value(QLatin1String("name")).toString();
        font.displayName = font.family;
        const bool known = std::any_of(list.cbegin(), list.cend(), [&](const FontEntry &f) {
            return f.flags == font.flags && f.family == font.family;
        });
        if (!known)
            list.append(font);
    }
}

QJsonArray fontEntriesJson(const QList<FontEntry> &list)
{
    QJsonArray array;
    for (const FontEntry &font : list)
        array.append(QJsonObject{{QStringLiteral("flags"), qint64(font.flags)},
                                 {QStringLiteral("name"), font.family}});
    return array;
}

// Whether path + ".old" may take the next generation: free, or holding a
// whole preferences file, which only a save puts there. Anything else at that
// name (a damaged file or a folder kept aside) is the user's to remove.
bool holdsOwnGeneration(const QString &oldPath)
{
    const QFileInfo info(oldPath);
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile file(oldPath);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    return error.error == QJsonParseError::NoError && doc.isObject();
}

} // namespace

bool AppPrefs::fromJson(const QJsonObject &json)
{
    for (const auto &k : boolKeys()) {
        const QJsonValue v = json.value(QLatin1String(k.key));
        if (v.isBool())
            k.field(*this) = v.toBool();
    }
    for (const auto &k : intKeys())
        readJsonNumber(json.value(QLatin1String(k.key)), QLatin1String(k.key), k.field(*this));
    for (const auto &k : floatKeys())
        readJsonNumber(json.value(QLatin1String(k.key)), QLatin1String(k.key), k.field(*this));
    for (const auto &k : stringKeys()) {
        const QJsonValue v = json.value(QLatin1String(k.key));
        if (v.isString())
            k.field(*this) = v.toString();
    }
    // "SaveDragHandleStates" came with the booleans above.
    if (saveDragHandleStates) {
        for (const auto &k : handleKeys()) {
            const QJsonValue v = json.value(QLatin1String(k.key));
            if (v.isBool())
                k.field(*this) = v.toBool();
        }
    }

    // Keys whose absence or wrong type gives a fixed value.
    int32_t units = 0;
    readJsonNumber(json.value(QLatin1String("units")), QStringLiteral("units"), units);
    m_defaultUnits = units;
    appState().deviceUnits.setMode(units);
    int32_t evalType = 0;
    readJsonNumber(json.value(QLatin1String("LastBarCode_EvalType")), QStringLiteral("LastBarCode_EvalType"), evalType);
    lastBarCodeEvalType = evalType;
    if (!json.value(QLatin1String("EnableRTL")).isBool())
        enableRTL = inputLocaleIsRightToLeft();
    if (!json.value(QLatin1String("SimpleProjectSetting")).isBool())
        simpleProjectSetting = true;

    readWindowKeys(json);

    // Files of older versions said "LoadDefaultLayers"; any value of it
    // means the layers were not loaded from the device, whatever
    // "LoadDefaultCutLayers" (read with the booleans above) says.
    const QJsonValue legacy = json.value(QLatin1String("LoadDefaultLayers"));
    if (!legacy.isUndefined() && !legacy.isNull())
        loadDefaultCutLayers = false;

    // Emptied whatever the file holds.
    const QJsonValue excludes = json.value(QLatin1String("SerialPortExcludes"));
    serialPortExcludes = excludes.isArray() ? stringElements(excludes.toArray()) : QStringList();

    // Replaced only by an array; anything else keeps the list.
    const QJsonValue materials = json.value(QLatin1String("MaterialLibraries"));
    if (materials.isArray())
        materialLibraries = stringElements(materials.toArray());
    const QJsonValue art = json.value(QLatin1String("ArtLibraries"));
    if (art.isArray())
        artLibraries = stringElements(art.toArray());
    const std::pair<const char *, QList<FontEntry> *> fontLists[] = {
        {"FontFavorites", &fontFavorites}, {"FontRecents", &fontRecents}, {"FontsHidden", &fontsHidden}};
    for (const auto &[key, list] : fontLists) {
        const QJsonValue v = json.value(QLatin1String(key));
        if (v.isArray())
            appendFontEntries(v.toArray(), QLatin1String(key), *list);
    }
    // The hidden-font lookup halves over its list, and the chooser shows the
    // favourites in list order: a file edited by hand is put in order.
    keepFontListOrder(fontFavorites);
    keepFontListOrder(fontsHidden);
    // Appended to, never emptied first; strings only, up to the limit.
    const QJsonValue files = json.value(QLatin1String("RecentFiles"));
    if (files.isArray()) {
        for (const QJsonValue &e : files.toArray()) {
            if (recentFiles.size() >= MaxRecentFiles)
                break;
            if (e.isString())
                recentFiles.append(e.toString());
        }
    }

    const QJsonValue list = json.value(QLatin1String("DeviceList"));
    if (list.isArray()) {
        clearDevices();
        devices.reset(readDeviceList(list));
        makeDeviceIdsUnique();
    }
    migrateLibraryPath();
    readDefaultLayers(json);
    setPaletteLooseColorMatch(looseColorMatch);
    return true;
}

void AppPrefs::migrateLibraryPath()
{
    // The one library of older files becomes each device's own.
    if (!lastLibraryPath.isEmpty() && !materialLibraries.contains(lastLibraryPath))
        materialLibraries.append(lastLibraryPath);
    for (LaserDevice *device : devices.items()) {
        if (device->lastDevLibraryPath.isEmpty())
            device->lastDevLibraryPath = lastLibraryPath;
        else if (!materialLibraries.contains(device->lastDevLibraryPath))
            materialLibraries.append(device->lastDevLibraryPath);
    }
    lastLibraryPath.clear();
}

void AppPrefs::readDefaultLayers(const QJsonObject &json)
{
    AppState &state = appState();
    for (const char *key : {"CutList", "ToolCutList"}) {
        const QJsonValue v = json.value(QLatin1String(key));
        if (!v.isArray())
            continue;
        for (const QJsonValue &e : v.toArray()) {
            if (e.isObject())
                CutSetting::fromJson(e.toObject(), nullptr);
        }
    }
    // The two settings outlive the palette's entries (they go with the
    // program-wide record), so each keeps a palette entry of its own.
    const auto ownEntry = [](CutSetting *setting) {
        if (setting->paletteEntry && !setting->paletteEntry->owned) {
            auto *entry = new LayerPaletteEntry(*setting->paletteEntry);
            entry->owned = true;
            entry->useCount = 0;
            setting->setPaletteEntry(entry);
        }
    };
    const QJsonValue vector = json.value(QLatin1String("DefaultCutSetting"));
    if (vector.isObject() && state.defaultCutSetting) {
        CutSetting::fromJson(vector.toObject(), state.defaultCutSetting);
        ownEntry(state.defaultCutSetting);
    }
    const QJsonValue image = json.value(QLatin1String("DefaultImgSetting"));
    if (image.isObject() && state.defaultImgSetting) {
        CutSetting::fromJson(image.toObject(), state.defaultImgSetting);
        ownEntry(state.defaultImgSetting);
        state.defaultImgSetting->subLayers.first().type = CutType_Image;
    }
    // Whatever the file held: no shape uses a template layer yet.
    for (const QList<CutSetting *> *layers : {&state.defaultVectorCuts, &state.defaultImageCuts}) {
        for (CutSetting *layer : *layers) {
            if (layer)
                layer->priority = -1;
        }
    }    // The door of the kept layers: every record the file may have reached.
    QList<CutSetting *> kept = state.defaultVectorCuts + state.defaultImageCuts;
    kept << state.defaultCutSetting << state.defaultImgSetting;
    for (const QString &text : holdLoadedLayers(kept)) {
        qWarning().noquote() << text;
        if (!heldLayers.contains(text))
            heldLayers.append(text);
    }
}

QJsonObject AppPrefs::storedJson() const
{
    QJsonObject o = toJson();
    if (!serialPortExcludes.isEmpty())
        o.insert(QStringLiteral("SerialPortExcludes"), QJsonArray::fromStringList(serialPortExcludes));
    if (!materialLibraries.isEmpty())
        o.insert(QStringLiteral("MaterialLibraries"), QJsonArray::fromStringList(materialLibraries));
    if (!artLibraries.isEmpty())
        o.insert(QStringLiteral("ArtLibraries"), QJsonArray::fromStringList(artLibraries));
    o.insert(QStringLiteral("FontRecents"), fontEntriesJson(fontRecents));
    o.insert(QStringLiteral("FontFavorites"), fontEntriesJson(fontFavorites));
    o.insert(QStringLiteral("FontsHidden"), fontEntriesJson(fontsHidden));
    o.insert(QStringLiteral("RecentFiles"), QJsonArray::fromStringList(recentFiles));
    o.insert(QStringLiteral("DeviceList"), writeDeviceListJson(devices.items()));

    // The program's default layers: every layer but the tool kind in
    // "CutList", the tool palette layers in "ToolCutList".
    const AppState &state = appState();
    QJsonArray cuts;
    QJsonArray tools;
    for (const QList<CutSetting *> *layers : {&state.defaultVectorCuts, &state.defaultImageCuts}) {
        for (const CutSetting *layer : *layers) {
            if (!layer)
                continue;
            QJsonObject layerJson;
            layer->toJson(layerJson, false);
            if (layer->subLayers.first().type != CutType_Tool)
                cuts.append(layerJson);
            if (layer->paletteEntry && layer->paletteEntry->kind == 2 && layer->paletteEntry->index <= 31)
                tools.append(layerJson);
        }
    }
    o.insert(QStringLiteral("CutList"), cuts);
    o.insert(QStringLiteral("ToolCutList"), tools);
    const std::pair<const char *, const CutSetting *> defaults[] = {
        {"DefaultCutSetting", state.defaultCutSetting}, {"DefaultImgSetting", state.defaultImgSetting}};
    for (const auto &[key, setting] : defaults) {
        if (!setting)
            continue;
        QJsonObject settingJson;
        setting->toJson(settingJson, false);
        o.insert(QLatin1String(key), settingJson);
    }
    return o;
}

int AppPrefs::loadFile(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        qWarning("No preferences file found");
        return 1;
    }
    // Another program (a sync client, a virus scanner) may hold the file
    // for a moment.
    QFile file(path);
    bool opened = false;
    for (int attempt = 0; attempt < OpenAttempts && !opened; ++attempt) {
        opened = file.open(QIODevice::ReadOnly);
        if (!opened)
            QThread::msleep(static_cast<unsigned long>(openRetryDelayMs));
    }
    if (!opened) {
        qWarning("Couldn't open preferences file for reading");
        return 2;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << error.errorString();
        return 2;
    }
    if (!doc.isObject()) {
        qDebug("Preferences file is not a JSON object");
        return 2;
    }
    fromJson(doc.object());
    return 0;
}

bool AppPrefs::save(const QString &path, QString *reason) const
{
    const auto fail = [&](const char *warning, const QString &why) {
        qWarning("%s", warning);
        if (reason)
            *reason = why;
        return false;
    };
    const QFileInfo target(path);
    QDir().mkpath(target.absolutePath());
    const QByteArray bytes = QJsonDocument(storedJson()).toJson(QJsonDocument::Indented);

    const QString newPath = path + QStringLiteral(".new");
    QFile fresh(newPath);
    if (!fresh.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail("Couldn't open preferences file for writing", fresh.errorString());
    // A short write (a full disk) must not become prefs.ini. The system
    // names its reason only at the write after a short one.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = fresh.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    const bool written = done == bytes.size() && fresh.flush();
    const QString writeError = fresh.errorString();
    fresh.close();
    if (!written || fresh.error() != QFileDevice::NoError) {
        QFile::remove(newPath);
        return fail("Couldn't write preferences file", writeError);
    }

    const QString oldPath = path + QStringLiteral(".old");
    if (target.exists() && !target.isFile()) {
        // Something other than a file stands in its place (a folder): it is
        // kept under a name of its own and never removed by a later save.
        if (keepAsideCopy(path).isEmpty()) {
            QFile::remove(newPath);
            return fail("Couldn't replace preferences file",
                        QStringLiteral("%1 is not a file and could not be moved aside").arg(path));
        }
    } else if (target.exists() && holdsOwnGeneration(oldPath)) {
        // The previous file becomes the one generation kept, as a second
        // name of it, while prefs.ini still names it; without it the save
        // still goes on.
        if (!QFileInfo::exists(oldPath) || QFile::remove(oldPath))
            keepGeneration(path, oldPath);
    }
    // prefs.ini names the old file or the new one at every moment.
    QString why;
    if (!replaceFileInOneStep(newPath, path, &why)) {
        QFile::remove(newPath);
        return fail("Couldn't replace preferences file", why);
    }
    return true;
}
