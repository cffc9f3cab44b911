#include "model/cutsetting_table.h"

#include <array>

std::span<const QString> cutModeNames()
{
    static const std::array<QString, 7> names{
        QString(),
        QStringLiteral("Cut"),
        QStringLiteral("Scan"),
        QStringLiteral("Offset"),
        QStringLiteral("Scan+Cut"),
        QStringLiteral("Image"),
        QStringLiteral("Tool"),
    };
    return names;
}

namespace {

// Built before the entry like the other static tables.
[[maybe_unused]] const bool cutModeNamesBuilt = (cutModeNames(), true);

} // namespace
