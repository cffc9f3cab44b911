#pragma once

// The controller settings the machine-settings editor reads and writes, as
// the protocols hand them over: setting key to value (a bool, an integer, a
// double or a text).

#include <QMap>
#include <QVariant>

#include <cstdint>

struct MachineSettingValues
{
    QMap<int32_t, QVariant> values;
};
