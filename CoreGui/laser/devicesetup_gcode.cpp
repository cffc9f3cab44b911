// The custom G-code options of the new-device record: reading them with
// their defaults and storing them back.

#include "CoreGui/laser/devicesetup_gcode.h"

#include "CoreGui/laser/gcode/variablelaserpower.h"

#include <QJsonValue>

#include <algorithm>

#include <cmath>
#include <limits>

namespace {

// Turns the stored settings of a device into GCodeOptions and writes them back. The flavour is
// resolved first, because gcodeFlavorDefaults picks from it the record that supplies most
// fallbacks. Every other value then goes through readBool or readInt, which accept the stored
// value when its JSON type fits and otherwise take the fallback. Storing puts the same keys back,
// but for the custom G-code device type alone, and removing them makes the next read start from
// the defaults again.
QString keyString(const char *key)
{
    return QString::fromLatin1(key);
}

// A stored number cut to an int32; a value beyond the range (a hand-edited
// profile) ends at the range's edge instead of wrapping.
int32_t truncated(double value)
{
    // The negated comparison also catches NaN, which compares false with everything and so ends at
    // the minimum. The cast below therefore gets no value that an int32 cannot hold.
    if (!(value > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (!(value < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    // Cut towards zero, not rounded: 2.9 gives 2 and -2.9 gives -2.
    return int32_t(std::trunc(value));
}

bool readBool(const QJsonObject &settings, const char *key, bool fallback)
{
    // A missing key yields an undefined value, which is not a boolean, so it takes the same path
    // as a wrong type.
    const QJsonValue v = settings.value(keyString(key));
    return v.isBool() ? v.toBool() : fallback;
}

int32_t readInt(const QJsonObject &settings, const char *key, int32_t fallback)
{
    // A number stored as text, such as "9600", is not converted; the fallback is used.
    const QJsonValue v = settings.value(keyString(key));
    return v.isDouble() ? truncated(v.toDouble()) : fallback;
}

} // namespace

GCodeProfileConfig gcodeFlavorDefaults(const GCodeProfileSet &profiles, int flavorId)
{
    // The profile documents name only some flavours; the others start from
    // the base profile, as the protocol itself does.
    if (profiles.resolvedProfileConfigs.contains(flavorId))
        return profiles.config(flavorId);
    if (profiles.resolvedProfileConfigs.contains(0))
        return profiles.config(0);
    return kBuiltInFlavourDefaults;
}

GCodeOptions readGCodeOptions(const QJsonObject &settings, const GCodeProfileSet &profiles)
{
    const QJsonValue flavor = settings.value(keyString("GCodeFlavor"));
    const QString key = flavor.isString() ? flavor.toString() : QStringLiteral("grbl");
    GCodeOptions o;
    // A negative id is lifted to 0, the id of the base profile.
    o.flavorId = std::max(gcodeFlavorIdForKey(key), 0);
    const GCodeProfileConfig d = gcodeFlavorDefaults(profiles, o.flavorId);

    o.dwellIsMilliseconds = readBool(settings, "DwellIsMilliseconds", d.dwellIsMilliseconds);
    // The profile's own default passes through the same cut as a stored number, so both follow one
    // rule.
    o.sScale = readInt(settings, "S_Scale", truncated(double(d.sScale)));
    o.variableLaserPower = readBool(settings, "VariableLaserPower", defaultVariableLaserPower(o.flavorId));
    o.toolStateIsAutomatic = readBool(settings, "ToolStateIsAutomatic", true);
    o.useHardwareFlow = readBool(settings, "UseHardwareFlow", d.useHardwareFlow);
    o.enableDTR = readBool(settings, "EnableDTR", d.enableDTR);
    o.isTextBased = readBool(settings, "IsTextBased", d.isTextBased);
    o.baudRate = readInt(settings, "BaudRate", d.baudRate);
    // Any number other than 0 counts as 1: a stored 2 or -1 reads as 1.
    o.transferMode = readInt(settings, "TransferMode", d.transferMode) != 0 ? 1 : 0;
    o.targetBufferSize = readInt(settings, "TargetBufferSize", d.targetBufferSize);
    o.networkPort = readInt(settings, "NetworkPort", 23);
    o.allowComms = readBool(settings, "AllowComms", d.allowComms);
    return o;
}

void storeGCodeOptions(WizardDeviceSetup &setup, const GCodeOptions &options)
{
    if (setup.deviceName != QLatin1String(kCustomGCodeTypeName))
        return;
    QJsonObject &s = setup.settings;
    // An insert replaces the value already under the key and leaves the other settings alone.
    const auto set = [&s](const char *key, const QJsonValue &value) { s.insert(keyString(key), value); };
    set("GCodeFlavor", gcodeFlavorKeyForId(options.flavorId));
    set("DwellIsMilliseconds", options.dwellIsMilliseconds);
    set("S_Scale", options.sScale);
    set("VariableLaserPower", options.variableLaserPower);
    set("ToolStateIsAutomatic", options.toolStateIsAutomatic);
    set("UseHardwareFlow", options.useHardwareFlow);
    set("EnableDTR", options.enableDTR);
    set("IsTextBased", options.isTextBased);
    set("BaudRate", options.baudRate);
    set("TransferMode", options.transferMode);
    set("TargetBufferSize", options.targetBufferSize);
    set("NetworkPort", options.networkPort);
    set("AllowComms", options.allowComms);
}

// The flavour key goes too, so a later readGCodeOptions starts from "grbl" and its defaults.
void removeGCodeOptions(QJsonObject &settings)
{
    for (const char *key : kGCodeOptionKeys)
        settings.remove(keyString(key));
}

void setSettingInt(WizardDeviceSetup &setup, const char *key, int32_t value)
{
    setup.settings.insert(keyString(key), value);
}

void setSettingBool(WizardDeviceSetup &setup, const char *key, bool value)
{
    setup.settings.insert(keyString(key), value);
}
