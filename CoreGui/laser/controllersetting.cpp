// The row builders of the machine-settings tables.

#include "CoreGui/laser/controllersetting.h"

ControllerSetting makeNumberSetting(int32_t key, const QString &name, ControllerSettingType type,
                                    double minimum, double maximum, uint32_t decimals)
{
    ControllerSetting s;
    s.key = key;
    s.name = name;
    s.type = type;
    s.minimum = minimum;
    s.maximum = maximum;
    s.decimals = decimals;
    return s;
}

ControllerSetting makeFlagSetting(int32_t key, const QString &name, ControllerSettingType type)
{
    return makeNumberSetting(key, name, type, 0.0, 0.0, 0);
}

ControllerSetting makeChoiceSetting(int32_t key, const QString &name,
                                    const ControllerSettingOptions &options)
{
    ControllerSetting s = makeNumberSetting(key, name, ControllerSettingType::Enum, 0.0, 0.0, 0);
    s.options = options; // each row keeps its own copy of the shared choices
    return s;
}

ControllerSettingOption makeSettingOption(int32_t value, const QString &text)
{
    return ControllerSettingOption{value, text};
}

void clearOptionList(ControllerSettingOptions &options)
{
    options.clear();
}

void appendSettingOption(ControllerSettingOptions &options, const ControllerSettingOption &option)
{
    options.append(option);
}
