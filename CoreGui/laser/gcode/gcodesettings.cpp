// Comment and command framing, value rounding and the flavour table of the
// custom G-code flavour.

#include "CoreGui/laser/gcode/gcodesettings.h"

#include "CoreGui/laser/gcode/gcodevariables.h"

#include <cmath>

namespace {

struct FlavorRow
{
    const char *key;
    const char *name;
};

constexpr FlavorRow kFlavors[] = {
    {"base", ""},           {"grbl", "GRBL"},         {"grbl_m3", "GRBL M3"},
    {"grblhal", "grblHAL"}, {"gerbil_stm", "GRBL-STM"}, {"smoothie", "Smoothie"},
    {"marlin", "Marlin"},   {"linuxcnc", "LinuxCNC"}, {"uccnc", "UCCNC"},
    {"rrf", "Duet / RRF"},  {"masso", "Masso"},
};

} // namespace

GCodeSettings::GCodeSettings() = default;

void GCodeSettings::configure(QChar start, QChar end, bool suppress)
{
    commentStart = start;
    commentEnd = end;
    suppressComments = suppress;
}

void GCodeSettings::setDecimals(int coordinates, int power)
{
    coordDecimals = coordinates;
    powerDecimals = power;
}

QByteArray GCodeSettings::lineText(const QString &text) const
{
    if (suppressComments)
        return {};
    QString line;
    if (!commentStart.isNull())
        line += commentStart;
    line += text;
    if (!commentEnd.isNull())
        line += commentEnd;
    line += QLatin1Char('\n');
    return line.toUtf8();
}

QByteArray GCodeSettings::lineBytes(const QByteArray &command) const
{
    // The optional line characters come with the profiles (G-code III).
    if (suppressComments)
        return {};
    return command + '\n';
}

float GCodeSettings::roundValue(float value, int kind) const
{
    const int d = std::abs(kind == 0 ? coordDecimals : powerDecimals);
    const float scale = std::pow(10.0f, float(d));
    return std::round(value * scale) / scale;
}

bool GCodeSettings::hasBlock(const QString &) const { return false; }

bool GCodeSettings::emitBlock(const QString &, QByteArray &, GCodeVariables &, bool)
{
    return false;
}

bool GCodeSettings::emitModeLine(int, QByteArray &, GCodeVariables &) { return false; }

int gcodeFlavorCount() { return int(std::size(kFlavors)); }

QString gcodeFlavorKeyForId(int id)
{
    if (id < 1 || id >= gcodeFlavorCount())
        return {};
    return QString::fromLatin1(kFlavors[id].key);
}

QString gcodeFlavorNameForId(int id)
{
    if (id < 1 || id >= gcodeFlavorCount())
        return {};
    return QString::fromLatin1(kFlavors[id].name);
}

int gcodeFlavorIdForKey(const QString &key)
{
    for (int i = 0; i < gcodeFlavorCount(); ++i)
        if (key == QLatin1String(kFlavors[i].key))
            return i;
    return -1;
}

GCodeProfileSet::GCodeProfileSet(GCodeSettings *settings) : m_settings(settings) {}

void GCodeProfileSet::select(int number)
{
    m_selected = number;
    if (m_settings)
        m_settings->flavour = number;
}

const GCodeProfileConfig &GCodeProfileSet::config(int number) const
{
    if (number < 0 || number >= int(m_configs.size()))
        return m_configs[0];
    return m_configs[size_t(number)];
}
