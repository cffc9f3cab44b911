// The device profile: a device record's JSON form, apart from laserdevice.cpp
// as only it needs the layer records (their lists travel in the profile).

#include "model/document/laserdevice.h"

#include "app/core/jsonnumber.h"
#include "model/document/scanoffsetfile.h"
#include "model/layers/cutsetting.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

// A key of the wrong JSON type counts as absent; the reader never aborts.

namespace {

// Fills a device record from its JSON profile and writes it back. readJson takes the identity
// first, since the name decides the bed defaults and whether the JCZ layer lists are read, then
// the numbers, layers, positions, settings and macros. Small readers leave their target alone when
// a key is absent, so the value already there acts as the default. Numbers with a known range are
// pulled into it, and each such change adds a line of text to one list, which ends up in
// heldOnLoad and a warning. writeJson mirrors these keys, and the two setters at the end replace
// whole layer lists with copies.
void readString(const QJsonObject &json, const char *key, QString &target)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isString())
        target = v.toString();
}

void readBool(const QJsonObject &json, const char *key, bool &target)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isBool())
        target = v.toBool();
}

// A number beyond the float range counts as absent too, with a warning: as
// infinity it would be written back as null.
void readFloat(const QJsonObject &json, const char *key, float &target)
{
    readJsonNumber(json.value(QLatin1String(key)), QLatin1String(key), target);
}

// The by-value parameter doubles as the read target: readFloat overwrites it only when the key
// holds a usable number, so otherwise the caller's fallback comes back unchanged.
float floatOr(const QJsonObject &json, const char *key, float fallback)
{
    readFloat(json, key, fallback);
    return fallback;
}

// A bed or field the device dialogs could not hold is refused, with a word:
// a galvo field of 0 mm puts a whole job on one spot. The refused value
// takes the family's default.
float bedSizeOr(const QJsonObject &json, const char *key, float absent, float refused, QStringList &held)
{
    // An absent key and a refused value are different cases: absent yields the first default
    // without a word, while a number that isBedSize turns down yields the second and a line in
    // held. The absent default goes through the same check.
    const float size = floatOr(json, key, absent);
    if (LaserDevice::isBedSize(size))
        return size;
    held << QStringLiteral("%1 %2 mm is outside %3 to %4 mm: it is %5 mm")
                .arg(QLatin1String(key))
                .arg(double(size))
                .arg(double(LaserDevice::kMinBedSize))
                .arg(double(LaserDevice::kMaxBedSize))
                .arg(double(refused));
    return refused;
}

QString heldLine(const DeviceValueRange &r, double was, double held)
{
    return QStringLiteral("%1 %2 is outside %3 to %4: it is %5")
        .arg(QLatin1String(r.key))
        .arg(was)
        .arg(double(r.low))
        .arg(double(r.high))
        .arg(held);
}

// A top-level number or a saved position's Z held to its range.
void holdField(const char *key, float &value, QStringList &held)
{
    // The key must be in the range table, as the lookup result is dereferenced unchecked. A new
    // caller therefore needs a table entry first.
    const DeviceValueRange *r = findDeviceValueRange(QLatin1StringView(key));
    const float kept = heldDeviceValue(*r, value);
    if (kept == value)
        return;
    // For example, a ToolPower of 150 with the range 0 to 100 becomes 100, and the line reads
    // "ToolPower 150 is outside 0 to 100: it is 100".
    held << heldLine(*r, double(value), double(kept));
    value = kept;
}

// The numbers of the "Settings" object that have a range, held in place.
void holdSettings(QJsonObject &settings, QStringList &held)
{
    // Walks the table rather than the object, so inserting into settings does not disturb the
    // loop, and settings without a range are never touched.
    for (const DeviceValueRange &r : deviceValueRanges()) {
        if (!r.inSettings)
            continue;
        const QJsonValue v = settings.value(QLatin1String(r.key));
        // A missing key gives an undefined value and is skipped here too, so the table's fallback
        // is never added to settings that lack the key.
        if (!v.isDouble())
            continue;
        const double kept = double(heldDeviceValue(r, float(v.toDouble())));
        if (kept == v.toDouble())
            continue;
        // An S_Scale of 0, for instance, lies below the low bound of 1, so it is reported and
        // stored as 1.
        held << heldLine(r, v.toDouble(), kept);
        settings.insert(QLatin1String(r.key), kept);
    }
}

// Allocates the record; the caller takes ownership.
CutSetting *layerFromJson(const QJsonObject &object)
{
    auto *layer = new CutSetting;
    CutSetting::fromJson(object, layer);
    return layer;
}

QJsonObject layerToJson(const CutSetting *layer)
{
    QJsonObject object;
    layer->toJson(object, false);
    return object;
}

// Image layers go to one list, every other layer to the other; elements that
// are not objects are skipped. The lists are appended to. The device's kept
// layers enter here: each is held to what the boxes take, its held values
// named in held.
void readLayerList(const QJsonObject &json, const char *key, QList<CutSetting *> &vector,
                   QList<CutSetting *> &image, QStringList &held)
{
    const QJsonValue v = json.value(QLatin1String(key));
    // Without an array under the key both lists stay as they are.
    if (!v.isArray())
        return;
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isObject())
            continue;
        CutSetting *layer = layerFromJson(e.toObject());
        QList<HeldLayerValue> values;
        // The held values are collected per layer first, then turned into text, so they join the
        // same report as the device's own numbers.
        layer->holdToFieldRanges(&values);
        for (const HeldLayerValue &v : std::as_const(values))
            held << heldLayerValueText(v);
        (layer->isImage() ? image : vector).append(layer);
    }
}

// Writes only one kind per call: with tools true the tool layers, with false all the others. Null
// entries are dropped. Like readLayerList it appends, so several lists can go into one array.
void appendLayers(QJsonArray &array, const QList<CutSetting *> &layers, bool tools)
{
    for (const CutSetting *layer : layers) {
        if (layer && layer->isTool() == tools)
            array.append(layerToJson(layer));
    }
}

} // namespace

// A key that is absent or not an array keeps the current list; an array replaces it as a whole.
void LaserDevice::readReverseIntervals(QList<ScanOffset> &list, const QString &key,
                                       const QJsonObject &json)
{
    const QJsonValue v = json.value(key);
    if (v.isArray())
        list = scanOffsetsFromJson(v.toArray());
}

// The result says whether a "Macros" array was there, not whether it held anything: an empty array
// gives true with an empty list. readJson relies on this, since only false makes it look for the
// older numbered keys. The list is cleared in either case.
bool LaserDevice::readMacros(const QJsonObject &json, QList<DeviceMacro> &list)
{
    list.clear();
    if (!json.contains(QLatin1String("Macros")))
        return false;
    const QJsonValue v = json.value(QLatin1String("Macros"));
    if (!v.isArray()) {
        qDebug() << "Macros entry is not an array!";
        return false;
    }
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isObject()) {
            qDebug() << "item is not a json object";
            continue;
        }
        const QJsonObject o = e.toObject();
        // A missing label or content stays empty, and the macro is still added, unlike in
        // readLegacyMacros, which drops a pair with both empty.
        DeviceMacro macro;
        readString(o, "Label", macro.label);
        readString(o, "Content", macro.content);
        list.append(macro);
    }
    return true;
}

// An empty list is still written as an empty array, so that the next readMacros returns true and
// does not fall back to the numbered keys.
void LaserDevice::writeMacros(const QList<DeviceMacro> &list, QJsonObject &json)
{
    QJsonArray array;
    for (const DeviceMacro &m : list) {
        QJsonObject o;
        o.insert(QStringLiteral("Label"), m.label);
        o.insert(QStringLiteral("Content"), m.content);
        array.append(o);
    }
    json.insert(QStringLiteral("Macros"), array);
}

// Takes macros from the numbered label and content keys, 0 to 5, inside the settings object. Each
// key found is removed there, because settings is written back whole and would otherwise carry the
// macros a second time beside "Macros". Unused slots are closed up: with only 0 and 3 filled, the
// list holds them at index 0 and 1.
bool LaserDevice::readLegacyMacros(QJsonObject &settings, QList<DeviceMacro> &list)
{
    list.clear();
    for (int i = 0; i < 6; ++i) {
        const QString labelKey = QStringLiteral("Macro%1_Label").arg(i);
        const QString contentKey = QStringLiteral("Macro%1_Content").arg(i);
        DeviceMacro macro;
        if (settings.contains(labelKey)) {
            macro.label = settings.value(labelKey).toString();
            settings.remove(labelKey);
        }
        if (settings.contains(contentKey)) {
            macro.content = settings.value(contentKey).toString();
            settings.remove(contentKey);
        }
        if (!macro.label.isEmpty() || !macro.content.isEmpty())
            list.append(macro);
    }
    return !list.isEmpty();
}

// Reads a profile into this record. False means only that the connection type could not be
// resolved; by then all other fields have been taken over, and connectionTypeId keeps its earlier
// value.
bool LaserDevice::readJson(const QJsonObject &json)
{
    readString(json, "Name", name);
    readString(json, "ProfilePath", profilePath);
    if (profilePath.isEmpty())
        profilePath = name;
    // Only the first two parts count: "A/B/C" gives group "A" and item "B". Without a slash the
    // whole path is the group and profileItem is not assigned.
    const QStringList parts = profilePath.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    profileGroup = parts.value(0);
    if (parts.size() > 1)
        profileItem = parts.at(1);

    QString typeText;
    readString(json, "Type", typeText);
    readString(json, "Info", info);

    // The composed name, such as "Name - Type", is only a default: a "DisplayName" string in the
    // profile replaces it below.
    displayName = name;
    if (!typeText.isEmpty())
        displayName += QStringLiteral(" - ") + typeText;
    // Reset before the keys are read, so a profile without them means no mirroring. The other
    // flags keep the record's present value when their key is absent.
    mirrorX = false;
    mirrorY = false;
    readString(json, "DisplayName", displayName);

    readString(json, "GUID", guid);
    QStringList held;
    // Decided from the name, not the "Type" text, so name must have been read by now. It changes
    // only the replacement for a refused size; an absent one gives 300 by 200 in both families.
    const bool galvo = isGalvoType(name);
    const float newWidth = bedSizeOr(json, "Width", 300.0f, galvo ? kGalvoDefaultField : 300.0f, held);
    const float newHeight = bedSizeOr(json, "Height", 200.0f, galvo ? kGalvoDefaultField : 200.0f, held);
    // These offsets start from 0 when absent, whereas the jog values and tool power further down
    // start from what the record already holds.
    float newProcessX = floatOr(json, "ProcessOffsetX", 0.0f);
    float newProcessY = floatOr(json, "ProcessOffsetY", 0.0f);
    float newLaser2X = floatOr(json, "Laser2OffsetX", 0.0f);
    float newLaser2Y = floatOr(json, "Laser2OffsetY", 0.0f);
    holdField("ProcessOffsetX", newProcessX, held);
    holdField("ProcessOffsetY", newProcessY, held);
    holdField("Laser2OffsetX", newLaser2X, held);
    holdField("Laser2OffsetY", newLaser2Y, held);
    readBool(json, "MirrorX", mirrorX);
    readBool(json, "MirrorY", mirrorY);
    readBool(json, "HomeOnStartup", homeOnStartup);
    readString(json, "LastCamera", lastCamera);
    readString(json, "LastCameraName", lastCameraName);
    readString(json, "LastDevLibraryPath", lastDevLibraryPath);
    readBool(json, "EnableProcessOffset", enableProcessOffset);
    readBool(json, "EnableLaser2Offset", enableLaser2Offset);
    readBool(json, "ReverseIntervalCompensation", reverseIntervalCompensation);
    readString(json, "Checklist", checklist);

    readReverseIntervals(reverseIntervals, QStringLiteral("ReverseIntervals"), json);
    readReverseIntervals(reverseIntervals2, QStringLiteral("ReverseIntervals2"), json);

    readFloat(json, "MoveJogDistance", jogDistance);
    readFloat(json, "MoveJogSpeed", jogSpeed);
    readFloat(json, "MoveJogZDistance", jogZDistance);
    readFloat(json, "MoveJogZSpeed", jogZSpeed);
    readFloat(json, "ToolPower", toolPower);
    // Holding follows reading, so a default kept for an absent key is checked as well.
    holdField("MoveJogDistance", jogDistance, held);
    holdField("MoveJogSpeed", jogSpeed, held);
    holdField("MoveJogZDistance", jogZDistance, held);
    holdField("MoveJogZSpeed", jogZSpeed, held);
    holdField("ToolPower", toolPower, held);
    readBool(json, "MoveJogFromOrigin", jogFromOrigin);
    readBool(json, "JogContinuous", jogContinuous);
    readBool(json, "PositionTimerEnable", positionTimerEnable);

    // Tool layers leave through "DefaultToolCutList" and are never read back.
    readLayerList(json, "DefaultCutList", defaultVectorCuts, defaultImageCuts, held);
    // These two lists belong to this one device name; writeJson tests the same name before it
    // writes "CutList".
    if (name == QLatin1String("JCZFiber"))
        readLayerList(json, "CutList", jczVectorCuts, jczImageCuts, held);

    const QJsonValue coords = json.value(QLatin1String("UserCoords"));
    if (coords.isArray()) {
        // Built aside and assigned at the end: an array replaces all saved positions, even an
        // empty one, while a missing key leaves them alone.
        QList<UserCoord> fresh;
        for (const QJsonValue &e : coords.toArray()) {
            if (!e.isObject())
                continue;
            const QJsonObject o = e.toObject();
            UserCoord c;
            readString(o, "Name", c.name);
            readFloat(o, "XPos", c.x);
            readFloat(o, "YPos", c.y);
            readFloat(o, "ZPos", c.z);
            // Of the three coordinates only Z has a range in the table.
            holdField("ZPos", c.z, held);
            readBool(o, "IncludeZ", c.includeZ);
            fresh.append(c);
        }
        userCoords = fresh;
    }

    width = newWidth;
    height = newHeight;
    processOffsetX = newProcessX;
    processOffsetY = newProcessY;
    laser2OffsetX = newLaser2X;
    laser2OffsetY = newLaser2Y;

    // A "Settings" object replaces the current settings entirely; the two are not merged.
    const QJsonValue settingsValue = json.value(QLatin1String("Settings"));
    if (settingsValue.isObject())
        settings = settingsValue.toObject();
    // Framing with the laser on and the test fire burn at the fire power;
    // S max, the finish point and the rotary's scale reach every job.
    holdSettings(settings, held);
    // Assigned even when empty, so it describes the latest read only.
    heldOnLoad = held;
    if (!held.isEmpty())
        qWarning().noquote() << "Device" << displayName << "held values outside their ranges:"
                             << held.join(QLatin1String("; "));

    // Must come after settings has been taken over, because the older macro keys are looked up,
    // and removed, in there.
    if (!readMacros(json, macros))
        readLegacyMacros(settings, macros);

    const DeviceRegistryLookups &lookups = deviceRegistryLookups();
    int id = 0;
    // The lookup is a function pointer that may be unset; then the type counts as unknown.
    if (lookups.connectionTypeId && lookups.connectionTypeId(typeText, id)) {
        connectionTypeId = id;
        return true;
    }
    return false;
}

// Writes the record into json, leaving keys it does not set as they are. Returns true on each
// path, also when the type key is unknown. It may change the record itself, as an empty
// profilePath is filled from name.
bool LaserDevice::writeJson(QJsonObject &json, bool nameOnly)
{
    const DeviceRegistryLookups &lookups = deviceRegistryLookups();
    QString typeKey;
    const bool type = lookups.connectionTypeKey && lookups.connectionTypeKey(connectionTypeId, typeKey);
    if (profilePath.isEmpty())
        profilePath = name;
    // The identity is written whatever the connection type: a device whose
    // type is unknown here would otherwise lose its name and bed at the next
    // save. The type key itself cannot be written then.
    json.insert(QStringLiteral("Name"), name);
    json.insert(QStringLiteral("ProfilePath"), profilePath);
    // The short form ends here with just the name and the path.
    if (nameOnly && type)
        return true;
    if (!nameOnly) {
        if (type)
            json.insert(QStringLiteral("Type"), typeKey);
        json.insert(QStringLiteral("DisplayName"), displayName);
        json.insert(QStringLiteral("Width"), double(width));
        json.insert(QStringLiteral("Height"), double(height));
        json.insert(QStringLiteral("MirrorX"), mirrorX);
        json.insert(QStringLiteral("MirrorY"), mirrorY);
        json.insert(QStringLiteral("HomeOnStartup"), homeOnStartup);
        json.insert(QStringLiteral("ProcessOffsetX"), double(processOffsetX));
        json.insert(QStringLiteral("ProcessOffsetY"), double(processOffsetY));
        json.insert(QStringLiteral("Laser2OffsetX"), double(laser2OffsetX));
        json.insert(QStringLiteral("Laser2OffsetY"), double(laser2OffsetY));
        json.insert(QStringLiteral("EnableProcessOffset"), enableProcessOffset);
        json.insert(QStringLiteral("EnableLaser2Offset"), enableLaser2Offset);
        json.insert(QStringLiteral("MoveJogDistance"), double(jogDistance));
        json.insert(QStringLiteral("MoveJogSpeed"), double(jogSpeed));
        json.insert(QStringLiteral("MoveJogZDistance"), double(jogZDistance));
        json.insert(QStringLiteral("MoveJogZSpeed"), double(jogZSpeed));
        json.insert(QStringLiteral("ToolPower"), double(toolPower));
        json.insert(QStringLiteral("MoveJogFromOrigin"), jogFromOrigin);
        json.insert(QStringLiteral("JogContinuous"), jogContinuous);
        json.insert(QStringLiteral("PositionTimerEnable"), positionTimerEnable);
        // The key is left out when there are no positions, as are the two reverse interval lists
        // below when empty.
        if (!userCoords.isEmpty()) {
            QJsonArray array;
            for (const UserCoord &c : std::as_const(userCoords)) {
                QJsonObject o;
                o.insert(QStringLiteral("Name"), c.name);
                o.insert(QStringLiteral("XPos"), double(c.x));
                o.insert(QStringLiteral("YPos"), double(c.y));
                o.insert(QStringLiteral("ZPos"), double(c.z));
                o.insert(QStringLiteral("IncludeZ"), c.includeZ);
                array.append(o);
            }
            json.insert(QStringLiteral("UserCoords"), array);
        }
        json.insert(QStringLiteral("Info"), info);
        json.insert(QStringLiteral("GUID"), guid);
        json.insert(QStringLiteral("LastCamera"), lastCamera);
        json.insert(QStringLiteral("LastCameraName"), lastCameraName);
        json.insert(QStringLiteral("LastDevLibraryPath"), lastDevLibraryPath);
        json.insert(QStringLiteral("ReverseIntervalCompensation"), reverseIntervalCompensation);
        json.insert(QStringLiteral("Checklist"), checklist);
        if (!reverseIntervals.isEmpty())
            json.insert(QStringLiteral("ReverseIntervals"), scanOffsetsToJson(reverseIntervals));
        if (!reverseIntervals2.isEmpty())
            json.insert(QStringLiteral("ReverseIntervals2"), scanOffsetsToJson(reverseIntervals2));

        // Vector and image layers share one array, vector first; readLayerList parts them again by
        // isImage.
        QJsonArray defaults;
        appendLayers(defaults, defaultVectorCuts, false);
        appendLayers(defaults, defaultImageCuts, false);
        json.insert(QStringLiteral("DefaultCutList"), defaults);
        // Tool layers are kept out of the default array and collected here from the vector list.
        QJsonArray tools;
        appendLayers(tools, defaultVectorCuts, true);
        json.insert(QStringLiteral("DefaultToolCutList"), tools);
        if (name == QLatin1String("JCZFiber")) {
            QJsonArray jcz;
            appendLayers(jcz, jczVectorCuts, false);
            appendLayers(jcz, jczImageCuts, false);
            json.insert(QStringLiteral("CutList"), jcz);
        }
    }
    json.insert(QStringLiteral("Settings"), settings);
    writeMacros(macros, json);
    return true;
}

namespace {

// Puts deep copies in place of the list's records and deletes the old ones. The list owns its
// records, while the layers passed in stay with the caller. Pointers to the former records are
// invalid afterwards, including those passed in from this list. Null entries are dropped.
void replaceLayerList(QList<CutSetting *> &list, const QList<CutSetting *> &layers)
{
    QList<CutSetting *> copies;
    copies.reserve(layers.size());
    for (const CutSetting *layer : layers) {
        if (layer)
            copies.append(new CutSetting(*layer));
    }
    // Copied first: the layers given may be records of this very list.
    const QList<CutSetting *> old = list;
    list = copies;
    qDeleteAll(old);
}

} // namespace

// The flag alone picks the list; the layers are not checked against it. A non-image layer put in
// the image list would return in the vector list after a save and load, since reading sorts by
// isImage.
void LaserDevice::setCutList(const QList<CutSetting *> &layers, bool image)
{
    replaceLayerList(image ? jczImageCuts : jczVectorCuts, layers);
}

void LaserDevice::setDefaultCutList(const QList<CutSetting *> &layers, bool image)
{
    replaceLayerList(image ? defaultImageCuts : defaultVectorCuts, layers);
}
