#pragma once

// One row of a controller's machine-settings page, as every controller
// family hands it to the settings editor, and the small builders the
// families' tables are written with. Kept apart from any protocol so that
// DSP and G-code tables share it without pulling in each other's code.

#include <QList>
#include <QString>

#include <cstdint>

enum class ControllerSettingType : int {
    Bool = 0,   // check box
    Int = 1,    // integer spin box, step 1
    Double = 2, // decimal spin box with `decimals` places, step 1
    Enum = 3,   // drop-down of the option texts
    Group = 4,  // heading of the rows that follow it
    Text = 5,   // read-only text
};

// One choice of an Enum row: the number stored in the controller field and
// its label.
struct ControllerSettingOption
{
    int32_t value = 0;
    QString text;

    bool operator==(const ControllerSettingOption &) const = default;
};

using ControllerSettingOptions = QList<ControllerSettingOption>;

struct ControllerSetting
{
    // A register key (below 65536), a field key (register << 16 | selector),
    // or on group rows kTopGroupKey, kVendorGroupKey or kSubGroupKey.
    int32_t key = 0;
    QString name; // the label; the title on group rows
    ControllerSettingType type = ControllerSettingType::Bool;
    double minimum = 0.0, maximum = 0.0; // Int rows use them truncated
    uint32_t decimals = 0;
    ControllerSettingOptions options; // Enum rows, in display order

    bool operator==(const ControllerSetting &) const = default;
};

// A top-level group (any key of zero or more; the tables use 0).
inline constexpr int32_t kTopGroupKey = 0;
// The vendor group: shown collapsed, opened only after a safety warning.
inline constexpr int32_t kVendorGroupKey = -2;
// A sub-group inside the most recent vendor group.
inline constexpr int32_t kSubGroupKey = -1;

// A field of one register: the selector is the field's mask, or whatever the
// family's table says it stands for.
constexpr int32_t controllerFieldKey(int32_t registerNumber, uint32_t selector)
{
    return int32_t((uint32_t(registerNumber) << 16) | (selector & 0xFFFFu));
}

ControllerSetting makeNumberSetting(int32_t key, const QString &name, ControllerSettingType type,
                                    double minimum, double maximum, uint32_t decimals);
// Bool and Group rows: no limits, no decimals.
ControllerSetting makeFlagSetting(int32_t key, const QString &name, ControllerSettingType type);
ControllerSetting makeChoiceSetting(int32_t key, const QString &name,
                                    const ControllerSettingOptions &options);
ControllerSettingOption makeSettingOption(int32_t value, const QString &text);
void clearOptionList(ControllerSettingOptions &options);
void appendSettingOption(ControllerSettingOptions &options, const ControllerSettingOption &option);
