#pragma once

// The device record and the parts of its profile (macros, user positions,
// reverse-interval tables), with the registry look-ups the protocols install.

#include "model/document/scanoffset.h"

#include <QAnyStringView>
#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <span>

class CutSetting;
class ToolSettings;


// A named position the user can jump to.
struct UserCoord
{
    QString name;          // "Name"
    float x = 0.0f;        // "XPos"
    float y = 0.0f;        // "YPos"
    float z = 0.0f;        // "ZPos"
    bool includeZ = false; // "IncludeZ"
};

// A button of the macro panel and the text it sends.
struct DeviceMacro
{
    QString label;   // "Label"
    QString content; // "Content"
};

// One configured machine: an entry of the devices list and, for the machine
// in use, the record the active protocol reads. A plain value record; copies
// share the CutSetting objects of the four layer lists, which the record
// never deletes (the owner of the devices list does: DeviceList).
class LaserDevice
{
public:
    LaserDevice() = default;

    // Fills the record from a device profile; false when "Type" names no
    // registered connection type (everything else is read all the same).
    bool readJson(const QJsonObject &json);
    // With nameOnly only the identity is written. Always true.
    bool writeJson(QJsonObject &json, bool nameOnly);

    // Replaces the vector (image false) or image "CutList" by copies of the
    // layers given, each keeping its name, palette entry and library link,
    // and frees the copies it held before. Only for a device whose lists
    // this record alone holds: the owner of the devices list.
    void setCutList(const QList<CutSetting *> &layers, bool image);
    // The same for the vector or image "DefaultCutList".
    void setDefaultCutList(const QList<CutSetting *> &layers, bool image);

    // The settings' "DeviceIcon" image, else the device type's icon.
    QIcon deviceIcon() const;

    // Typed access to the open "Settings" object. A getter leaves its output
    // alone and returns false when the key is missing or of another type.
    bool getSettingInt(const char *key, int32_t &value) const;
    bool getSettingFloat(const char *key, float &value) const;
    bool getSettingBool(const char *key, bool &value) const;
    bool getSettingString(const char *key, QString &value) const;
    // Stops with false at the first element that is not a number; what was
    // read before it stays in the list.
    bool getSettingNumberList(const char *key, QList<double> &values) const;
    bool getSettingMap(const char *key, QVariantMap &values) const;
    void setSettingInt(const char *key, int32_t value);
    void setSettingFloat(const char *key, float value);
    void setSettingBool(const char *key, bool value);
    void setSettingString(const char *key, const QString &value);
    void setSettingNumberList(const char *key, const QList<double> &values);
    void setSettingMap(const char *key, const QVariantMap &values);
    void removeSetting(const char *key);

    // The reverse-interval compensation at speed from table "ReverseIntervals"
    // (laser 0) or "ReverseIntervals2" (laser 1): (speed, LineShift,
    // StartAdjust), interpolated between the two entries around speed and
    // extrapolated along the first or last two. (speed, 0, 0) with
    // compensation off or an empty table.
    ScanOffset reverseIntervalAt(float speed, int laser) const;

    // A "Settings" number held to its range in deviceValueRanges (one that
    // is no number gives the range's default); false when the key is
    // missing or of another type, and the output stays.
    bool getHeldSettingFloat(const char *key, float &value) const;

    // A jog target limited to the bed: 0 ... width (or height).
    float clampX(float x) const;
    float clampY(float y) const;

    // Helpers of readJson and writeJson.
    static bool readMacros(const QJsonObject &json, QList<DeviceMacro> &list);
    static void writeMacros(const QList<DeviceMacro> &list, QJsonObject &json);
    static void readReverseIntervals(QList<ScanOffset> &list, const QString &key,
                                     const QJsonObject &json);
    static bool readLegacyMacros(QJsonObject &settings, QList<DeviceMacro> &list);

    QString name;
    int32_t connectionTypeId = 0;
    QString info;
    QString profilePath;
    QString profileGroup;
    QString profileItem;
    QString displayName = QStringLiteral("unnamed");
    QString guid;
    // The bed or field sizes the device dialogs allow, and a device file may
    // hold.
    static constexpr float kMinBedSize = 10.0f;
    static constexpr float kMaxBedSize = 15000.0f;
    static bool isBedSize(float mm) { return mm >= kMinBedSize && mm <= kMaxBedSize; }
    // The most "LaserFire_Power" may hold (percent), as its fields allow.
    static constexpr float kMaxFirePower = 20.0f;

    // What the last readJson held to its range, one line per value, for the
    // place that imported the file to say; not in the profile.
    QStringList heldOnLoad;
    // The field a galvo device keeps when its file names none it can hold.
    static constexpr float kGalvoDefaultField = 100.0f;
    // The device types that mark with galvos.
    static bool isGalvoType(const QString &typeName);

    float width = 0.0f;  // mm
    float height = 0.0f; // mm
    float depth = 0.0f;  // from the controller, not in the profile
    bool mirrorX = false;
    bool mirrorY = false;
    bool homeOnStartup = true;
    bool controllerHomingEnabled = false; // not in the profile
    // Set when a user origin was stored during this run; not in the profile.
    bool userOriginSet = false;
    bool enableProcessOffset = false;
    bool enableLaser2Offset = false;
    float processOffsetX = 0.0f;
    float processOffsetY = 0.0f;
    float laser2OffsetX = 0.0f;
    float laser2OffsetY = 0.0f;
    bool protocolFlag = false;    // copied from the active protocol
    bool protocolIsGalvo = false; // copied from the active protocol
    QString lastCamera;
    QString lastCameraName;
    QString lastDevLibraryPath;
    // The display name an import found taken and replaced; not stored.
    QString nameBeforeImport;
    bool reverseIntervalCompensation = false;
    QList<ScanOffset> reverseIntervals;
    QList<ScanOffset> reverseIntervals2;
    QList<UserCoord> userCoords;
    QJsonObject settings;
    QList<CutSetting *> defaultVectorCuts; // not owned
    QList<CutSetting *> defaultImageCuts;  // not owned
    QList<CutSetting *> jczVectorCuts;     // not owned
    QList<CutSetting *> jczImageCuts;      // not owned
    QList<DeviceMacro> macros;
    QString checklist;
    float jogSpeed = 100.0f;    // "MoveJogSpeed", mm/s
    float jogZSpeed = 10.0f;    // "MoveJogZSpeed", mm/s
    float jogDistance = 10.0f;  // "MoveJogDistance", mm
    float jogZDistance = 10.0f; // "MoveJogZDistance", mm
    float toolPower = 0.0f;     // "ToolPower", percent
    bool jogFromOrigin = true;  // "MoveJogFromOrigin"
    bool jogContinuous = false; // "JogContinuous"
    bool positionTimerEnable = true;
    QString note; // not in the profile
};

// The device setting "TabPulseWidth" (mm, the pitch of the marks cut inside
// tabs) of the current device; 0.05 without a device or the setting.
float tabPulseWidth();

// The jog fields travel between the profile and the head model's settings.
// Loading is not a user change, so nothing is emitted. No device: nothing to
// copy.
void loadFromDevice(ToolSettings &settings, const LaserDevice *device);
void storeToDevice(const ToolSettings &settings, LaserDevice *device);

// The device-type and connection-type registries belong to the protocol
// layer above the document, which installs these look-ups. Without them no
// device type has an icon and no connection type is known.
struct DeviceRegistryLookups
{
    // The icon of the registered device type of that name; empty when none.
    QString (*deviceTypeIcon)(const QString &typeName) = nullptr;
    // Whether a device type of exactly that name is registered.
    bool (*deviceTypeKnown)(const QString &typeName) = nullptr;
    // The id of a connection type by its key, and back; false when unknown.
    bool (*connectionTypeId)(const QString &key, int &id) = nullptr;
    bool (*connectionTypeKey)(int id, QString &key) = nullptr;
};
void setDeviceRegistryLookups(const DeviceRegistryLookups &lookups);
const DeviceRegistryLookups &deviceRegistryLookups();

// What the device dialogs and the Move dock let a user enter for a number of
// the profile, and the value one that is no number takes. The boxes take
// their ranges from here and readJson holds every value it reads to them, so
// no file sets a value past its box.
struct DeviceValueRange
{
    const char *key;
    bool inSettings; // a key of the "Settings" object, else a top-level key
    float low;
    float high;
    float fallback;
};
std::span<const DeviceValueRange> deviceValueRanges();
// The range of a key, or null when it has none.
const DeviceValueRange *findDeviceValueRange(QAnyStringView key);
// The value held to the range; fallback for one that is no number.
float heldDeviceValue(const DeviceValueRange &range, float value);
