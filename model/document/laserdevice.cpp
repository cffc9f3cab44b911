// The device record apart from its profile form: typed access to "Settings",
// its icon, the registry look-ups and the jog fields it shares with the head.

#include "model/document/laserdevice.h"

#include "app/core/appstate.h"
#include "app/core/jsonnumber.h"
#include "app/core/toolmodel.h"
#include "model/shapes/imagedecoder.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonValue>
#include <QPixmap>
#include <QSignalBlocker>

#include <algorithm>

namespace {

QString keyText(const char *key)
{
    return QString::fromLatin1(key);
}

// Written so that a bed of no size, or a value that is no number, gives 0.
float clampToBed(float v, float size) { return std::max(0.0f, std::min(v, size)); }
} // namespace

// The order of the arguments in clampToBed matters: std::min(v, size) passes a NaN v through, and
// std::max(0.0f, NaN) then keeps its first argument, 0. On a bed 300 wide, 350 gives 300 and -5
// gives 0.
float LaserDevice::clampX(float x) const { return clampToBed(x, width); }

float LaserDevice::clampY(float y) const { return clampToBed(y, height); }

// Picks two neighbouring table entries, a and b, and runs a straight line through them for both
// shifts. The table must be sorted by rising speed, since the search and the end checks rely on
// it.
ScanOffset LaserDevice::reverseIntervalAt(float speed, int laser) const
{
    ScanOffset r;
    // The result carries the speed asked for on every path, not that of a table entry.
    r.speed = speed;
    // Any laser number other than 1 reads the first table.
    const QList<ScanOffset> &table = laser == 1 ? reverseIntervals2 : reverseIntervals;
    if (!reverseIntervalCompensation || table.isEmpty())
        return r;
    const qsizetype n = table.size();
    // A single entry gives no slope, so its shifts hold at every speed.
    if (n == 1) {
        r.lineShift = table.first().lineShift;
        r.startAdjust = table.first().startAdjust;
        return r;
    }
    // Starting at 1 keeps hi - 1 valid and makes a speed below the table use the first two
    // entries.
    qsizetype hi = 1;
    if (speed >= table.last().speed) {
        hi = n - 1;
    } else if (!(speed < table.first().speed)) {
        // Stops at the first entry not slower than speed. With entries at 100, 200 and 300, a
        // speed of 250 ends at hi = 2, so a is the 200 entry, b the 300 entry and t is 0.5.
        while (hi < n - 1 && table.at(hi).speed < speed)
            ++hi;
    }
    const ScanOffset &a = table.at(hi - 1);
    const ScanOffset &b = table.at(hi);
    // Two entries of one speed span nothing to interpolate over; dividing by
    // their difference would send NaN shifts to the machine.
    if (a.speed == b.speed) {
        r.lineShift = a.lineShift;
        r.startAdjust = a.startAdjust;
        return r;
    }
    // Outside the table t leaves 0 to 1, which is what extrapolates. With line shifts 0.1 at 100
    // and 0.3 at 200, a speed of 300 gives t = 2 and a shift of 0.5.
    const float t = (speed - a.speed) / (b.speed - a.speed);
    r.lineShift = a.lineShift + t * (b.lineShift - a.lineShift);
    r.startAdjust = a.startAdjust + t * (b.startAdjust - a.startAdjust);
    // Below the table a shift the first entry leaves at 0 is not invented.
    if (speed <= table.first().speed) {
        // With shifts 0 at 100 and 0.2 at 200, a speed of 50 gives t = -0.5 and a shift of -0.1,
        // which is put back to 0 here. The two shifts are tested separately, so one may be reset
        // while the other stays extrapolated.
        if (table.first().lineShift == 0.0f)
            r.lineShift = 0.0f;
        if (table.first().startAdjust == 0.0f)
            r.startAdjust = 0.0f;
    }
    return r;
}

bool LaserDevice::getSettingInt(const char *key, int32_t &value) const
{
    // Out-of-range numbers count as missing: the cast would be undefined.
    return jsonNumberFit(settings.value(keyText(key)), value) == JsonNumberFit::Fits;
}

bool LaserDevice::getSettingFloat(const char *key, float &value) const
{
    // A number beyond the float range counts as missing, never as infinity.
    return jsonNumberFit(settings.value(keyText(key)), value) == JsonNumberFit::Fits;
}

bool LaserDevice::getSettingBool(const char *key, bool &value) const
{
    // A missing key yields an undefined value, which fails the type test too, so one check covers
    // both cases.
    const QJsonValue v = settings.value(keyText(key));
    if (!v.isBool())
        return false;
    value = v.toBool();
    return true;
}

bool LaserDevice::getSettingString(const char *key, QString &value) const
{
    const QJsonValue v = settings.value(keyText(key));
    if (!v.isString())
        return false;
    value = v.toString();
    return true;
}

bool LaserDevice::getSettingNumberList(const char *key, QList<double> &values) const
{
    const QJsonValue v = settings.value(keyText(key));
    if (!v.isArray())
        return false;
    // Cleared only once the value is known to be an array: a missing key leaves the caller's list
    // alone, while an empty array empties it and returns true.
    values.clear();
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isDouble())
            return false;
        values.append(e.toDouble());
    }
    return true;
}

bool LaserDevice::getSettingMap(const char *key, QVariantMap &values) const
{
    const QJsonValue v = settings.value(keyText(key));
    if (!v.isObject())
        return false;
    values = v.toObject().toVariantMap();
    return true;
}

void LaserDevice::setSettingInt(const char *key, int32_t value)
{
    settings.insert(keyText(key), value);
}

void LaserDevice::setSettingFloat(const char *key, float value)
{
    // Widening a float to double is exact, so the stored number loses nothing.
    settings.insert(keyText(key), double(value));
}

void LaserDevice::setSettingBool(const char *key, bool value)
{
    settings.insert(keyText(key), value);
}

void LaserDevice::setSettingString(const char *key, const QString &value)
{
    settings.insert(keyText(key), value);
}

void LaserDevice::setSettingNumberList(const char *key, const QList<double> &values)
{
    QJsonArray array;
    for (double d : values)
        array.append(d);
    // Replaces the whole list stored under the key; nothing is merged with earlier entries.
    settings.insert(keyText(key), array);
}

void LaserDevice::setSettingMap(const char *key, const QVariantMap &values)
{
    settings.insert(keyText(key), QJsonObject::fromVariantMap(values));
}

void LaserDevice::removeSetting(const char *key)
{
    settings.remove(keyText(key));
}

QIcon LaserDevice::deviceIcon() const
{
    QString encoded;
    // The result can be ignored because encoded stays empty on failure. A missing, non-string or
    // empty setting thus falls through to the type's icon.
    getSettingString("DeviceIcon", encoded);
    if (!encoded.isEmpty()) {
        // A stored icon that does not decode means no icon: the type's icon
        // would hide that the setting is broken.
        const QImage image = decodePicture(QByteArray::fromBase64(encoded.toLatin1())).image;
        if (image.isNull())
            return QIcon();
        return QIcon(QPixmap::fromImage(image));
    }
    const DeviceRegistryLookups &lookups = deviceRegistryLookups();
    // The look-up pointer is null until one is installed, so it is tested before the call; an
    // empty path then ends in an empty icon.
    const QString iconPath = lookups.deviceTypeIcon ? lookups.deviceTypeIcon(name) : QString();
    if (!iconPath.isEmpty())
        return QIcon(iconPath);
    return QIcon();
}

float tabPulseWidth()
{
    // The default must be set before the call, since getSettingFloat leaves value untouched when
    // it fails. A stored number is returned as it is, with no range check.
    float value = 0.05f;
    if (const LaserDevice *device = appState().device)
        device->getSettingFloat("TabPulseWidth", value);
    return value;
}

namespace {
// One set for the whole program, with every pointer null at first, so callers have to test a
// pointer before using it.
DeviceRegistryLookups s_lookups;
}

void setDeviceRegistryLookups(const DeviceRegistryLookups &lookups)
{
    // Replaces all the look-ups at once: a pointer left null in the argument removes the one
    // installed before.
    s_lookups = lookups;
}

const DeviceRegistryLookups &deviceRegistryLookups()
{
    return s_lookups;
}

void loadFromDevice(ToolSettings &settings, const LaserDevice *device)
{
    if (!device)
        return;
    // Has to come before the first setter. It blocks the signals of settings until the function
    // returns, then restores the earlier blocking state.
    const QSignalBlocker quiet(&settings);
    settings.setJogDistance(device->jogDistance, nullptr);
    settings.setJogZDistance(device->jogZDistance, nullptr);
    settings.setJogSpeed(device->jogSpeed, nullptr);
    settings.setJogZSpeed(device->jogZSpeed, nullptr);
    settings.setToolPower(device->toolPower, nullptr);
    settings.setJogFromOrigin(device->jogFromOrigin, nullptr);
    settings.setJogContinuous(device->jogContinuous, nullptr);
}

void storeToDevice(const ToolSettings &settings, LaserDevice *device)
{
    if (!device)
        return;
    // The same seven fields as in loadFromDevice. A new jog field belongs in both functions, or it
    // would travel one way only.
    device->jogDistance = settings.jogDistance();
    device->jogZDistance = settings.jogZDistance();
    device->jogSpeed = settings.effectiveJogSpeed();
    device->jogZSpeed = settings.effectiveJogZSpeed();
    device->toolPower = settings.toolPower();
    device->jogFromOrigin = settings.jogFromOrigin();
    device->jogContinuous = settings.jogContinuous();
}
