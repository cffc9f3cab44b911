#pragma once

// The protocol options of a new "Custom GCode" device: the thirteen
// "Settings" keys the new-device wizard shows on its G-code page, the
// defaults a key falls back to, and the typed setters of the set-up record.

#include "CoreGui/laser/devicesetup.h"
#include "CoreGui/laser/gcode/gcodesettings.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>

// The keys in the order they are stored; also the keys "Reset Values" drops.
inline constexpr std::array<const char *, 13> kGCodeOptionKeys{
    "GCodeFlavor", "DwellIsMilliseconds", "S_Scale",     "VariableLaserPower", "ToolStateIsAutomatic",
    "UseHardwareFlow", "EnableDTR",       "IsTextBased", "BaudRate",           "TransferMode",
    "TargetBufferSize", "NetworkPort",    "AllowComms"};

// The device type whose options these are.
inline constexpr const char *kCustomGCodeTypeName = "Custom GCode";

// What the G-code page shows, one field per key.
struct GCodeOptions
{
    int flavorId = 0; // 1 to 10; 0 for a key the profile set does not know
    bool dwellIsMilliseconds = false;
    int32_t sScale = 0;
    bool variableLaserPower = true;
    bool toolStateIsAutomatic = true;
    bool useHardwareFlow = false;
    bool enableDTR = false;
    bool isTextBased = false;
    int32_t baudRate = 0;
    int32_t transferMode = 0; // 0 buffered, 1 synchronous
    int32_t targetBufferSize = 0;
    int32_t networkPort = 23;
    bool allowComms = true;
};

// A flavour's connection defaults: its own record, else the base profile's
// (id 0), else communication on and everything else off.
GCodeProfileConfig gcodeFlavorDefaults(const GCodeProfileSet &profiles, int flavorId);

// The options the stored settings give: each key present with its type
// ("S_Scale" and the other numbers truncated), else its default. A flavour
// key that is missing or not a string means "grbl".
GCodeOptions readGCodeOptions(const QJsonObject &settings, const GCodeProfileSet &profiles);

// Writes the thirteen keys, in order, into the record's settings; nothing
// unless the record's device type is "Custom GCode".
void storeGCodeOptions(WizardDeviceSetup &setup, const GCodeOptions &options);
// Drops the thirteen keys.
void removeGCodeOptions(QJsonObject &settings);

// A number or a boolean under key in the record's settings, replacing any value.
void setSettingInt(WizardDeviceSetup &setup, const char *key, int32_t value);
void setSettingBool(WizardDeviceSetup &setup, const char *key, bool value);
