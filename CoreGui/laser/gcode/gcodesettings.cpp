// The block vocabulary and comment framing of the custom G-code flavour, and
// its flavour table.

#include "CoreGui/laser/gcode/gcodesettings.h"

#include "CoreGui/laser/gcode/gcodevariables.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Fills a GCodeSettings object from constant tables, frames comment lines with the configured
// characters, rounds values for output and translates between flavour numbers and keys. The
// constructor and configure both end in loadDefaultBlocks, which rebuilds the word, bracket and
// block lookups from the tables. configure stores the comment characters before that load, because
// a complete pair also becomes a bracket pair. The block queries only read the map of compiled
// blocks, and the load marks that map as not valid without emptying it.
struct FlavorRow
{
    const char *key;
    const char *name;
};

// The row index is the flavour number, so the order is fixed: "smoothie" is 5 because it is the
// sixth row. A new flavour goes at the end, and GCodeProfileSet's array of 11 configurations has
// to grow with it.
constexpr FlavorRow kFlavors[] = {
    {"base", ""},           {"grbl", "GRBL"},         {"grbl_m3", "GRBL M3"},
    {"grblhal", "grblHAL"}, {"gerbil_stm", "GRBL-STM"}, {"smoothie", "Smoothie"},
    {"marlin", "Marlin"},   {"linuxcnc", "LinuxCNC"}, {"uccnc", "UCCNC"},
    {"rrf", "Duet / RRF"},  {"masso", "Masso"},
};

struct BlockRow
{
    const char *key;
    // A row without a title still takes its place in blockOrder.
    const char *title; // nullptr: no entry in the block info
    const char *description;
};

// The editor's block list, in its order.
constexpr BlockRow kBlocks[] = {
    {"home", QT_TRANSLATE_NOOP("GCodeSettings", "Home"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Machine homing routine")},
    {"home_x", nullptr, nullptr},
    {"home_y", nullptr, nullptr},
    {"home_z", nullptr, nullptr},
    {"focus_z", QT_TRANSLATE_NOOP("GCodeSettings", "Focus Z"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Z axis laser focus (if applicable).")},
    {"start_user", QT_TRANSLATE_NOOP("GCodeSettings", "User Start Script"),
     QT_TRANSLATE_NOOP("GCodeSettings", "This will be inserted at the start of the job")},
    {"end_user", QT_TRANSLATE_NOOP("GCodeSettings", "User End Script"),
     QT_TRANSLATE_NOOP("GCodeSettings", "This will be inserted at the end of the job")},
    {"tool_on", QT_TRANSLATE_NOOP("GCodeSettings", "Tool On"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Enable the tool")},
    {"alt_tool_on", QT_TRANSLATE_NOOP("GCodeSettings", "2nd Tool On"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Enable the 2nd tool")},
    {"tool_off", QT_TRANSLATE_NOOP("GCodeSettings", "Tool Off"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Disable the tool")},
    {"tool_probe", nullptr, nullptr},
    {"probe", nullptr, nullptr},
    {"fire_on", QT_TRANSLATE_NOOP("GCodeSettings", "Fire On"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Fire laser in place or while jogging")},
    {"fire_off", QT_TRANSLATE_NOOP("GCodeSettings", "Fire Off"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Stop firing laser in place or after jogging")},
    {"pierce", QT_TRANSLATE_NOOP("GCodeSettings", "Pierce"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Fire the laser initially without moving")},
    {"dwell", QT_TRANSLATE_NOOP("GCodeSettings", "Dwell"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Command to pause movement for given time")},
    {"air_on", QT_TRANSLATE_NOOP("GCodeSettings", "Air On"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Turn on air assist")},
    {"air_off", QT_TRANSLATE_NOOP("GCodeSettings", "Air Off"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Turn off air assist")},
    {"coolant_on", nullptr, nullptr},
    {"coolant_off", nullptr, nullptr},
    {"vacuum_on", nullptr, nullptr},
    {"vacuum_off", nullptr, nullptr},
    {"op_start", QT_TRANSLATE_NOOP("GCodeSettings", "Layer Start"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Commands to run before each layer")},
    {"move_cut", QT_TRANSLATE_NOOP("GCodeSettings", "Cut Move"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Move while cutting (typically G1)")},
    {"raster", QT_TRANSLATE_NOOP("GCodeSettings", "Raster Move"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Move while engraving a raster image")},
    {"move_rapid", QT_TRANSLATE_NOOP("GCodeSettings", "Rapid Move"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Move without cutting (typically G0)")},
    {"safe_rapid", QT_TRANSLATE_NOOP("GCodeSettings", "Safe Rapid"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Rapid move at a safe height")},
    {"abort", QT_TRANSLATE_NOOP("GCodeSettings", "Abort"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Immediate abort command")},
    {"pause", QT_TRANSLATE_NOOP("GCodeSettings", "Pause"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Immediate pause command")},
    {"resume", QT_TRANSLATE_NOOP("GCodeSettings", "Resume"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Resume after pause command")},
    {"end_cmd", QT_TRANSLATE_NOOP("GCodeSettings", "Job End"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Job completion command, such as M2")},
    {"get_pos", QT_TRANSLATE_NOOP("GCodeSettings", "Get Position"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Get position command")},
    {"get_status", QT_TRANSLATE_NOOP("GCodeSettings", "Get Status"),
     QT_TRANSLATE_NOOP("GCodeSettings", "Get status command (often the same as Get Position)")},
};

struct SlotRow
{
    const char *name;
    int slot;
};

// Several names may share a slot: "a", "u", "rot" and "rotation" all lead to 3. The numbers have
// to agree with GCodeVariables::Index, where 11 and 12 are the unnamed Distance and Motion.
constexpr SlotRow kSlots[] = {
    {"x", 0},      {"y", 1},        {"z", 2},           {"r", 3},           {"a", 3},
    {"u", 3},      {"rot", 3},      {"rotation", 3},    {"x_probe", 4},     {"y_probe", 5},
    {"z_probe", 6}, {"s", 7},       {"speed", 7},       {"feed", 7},        {"feedrate", 7},
    {"p", 8},      {"power", 8},    {"dwell", 9},       {"tool", 10},       {"freq", 13},
    {"qpulse", 14},
};

} // namespace

// Both comment characters are still null here, so the first load adds no custom bracket pair.
GCodeSettings::GCodeSettings() { loadDefaultBlocks(); }

// Call setDecimals after this, not before: the load puts the decimals back to 3 and 1.
void GCodeSettings::configure(QChar start, QChar end, bool suppress)
{
    commentStart = start;
    commentEnd = end;
    suppressComments = suppress;
    loadDefaultBlocks();
}

void GCodeSettings::loadDefaultBlocks()
{
    coordDecimals = 3;
    powerDecimals = 1;
    relativeAxes = false;
    // Only the flag drops; the entries in blocks stay until they are replaced, so compiledBlock
    // and hasBlock can still find them.
    blocksValid = false;
    customCommentPair = false;

    variableSlots.clear();
    for (const SlotRow &r : kSlots)
        variableSlots.insert(QString::fromLatin1(r.name), r.slot);
    // The values are the mode numbers that emitModeLine takes.
    modalWords = {{QStringLiteral("G90"), 1}, {QStringLiteral("G91"), 2},
                  {QStringLiteral("G21"), 3}, {QStringLiteral("G20"), 4},
                  {QStringLiteral("G0"), 5},  {QStringLiteral("G1"), 6}};

    bracketPairs = {{QLatin1Char('('), QLatin1Char(')')},
                    {QLatin1Char('['), QLatin1Char(']')},
                    {QLatin1Char('{'), QLatin1Char('}')},
                    {QLatin1Char('*'), QLatin1Char('*')}};
    // A start character alone, such as a semicolon, has no closing partner and adds no pair. If
    // the start character is already a key, insert replaces its closing character, so each opener
    // keeps one partner.
    if (!commentStart.isNull() && !commentEnd.isNull()) {
        bracketPairs.insert(commentStart, commentEnd);
        customCommentPair = true;
    }
    // Derived from bracketPairs, so it has to be rebuilt after the custom pair went in. With the
    // four standard pairs the result is "(*[{".
    openingChars.clear();
    for (auto it = bracketPairs.cbegin(); it != bracketPairs.cend(); ++it)
        openingChars += it.key(); // QMap keeps them in ascending order

    blockInfo.clear();
    blockOrder.clear();
    for (const BlockRow &r : kBlocks) {
        const QString key = QString::fromLatin1(r.key);
        blockOrder << key;
        // Keys such as "home_x" get no blockInfo entry, so a reader walking blockOrder must expect
        // a missing one. The texts are translated now and stay in that language until the next
        // load.
        if (r.title)
            blockInfo.insert(key, {QCoreApplication::translate("GCodeSettings", r.title),
                                   QCoreApplication::translate("GCodeSettings", r.description)});
    }
    blockFallbacks = {{QStringLiteral("raster"), QStringLiteral("move_cut")}};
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
    // A null character means "not set" and is left out. With ';' as start and no end, the text
    // "abc" becomes ";abc" and a line feed.
    if (!commentStart.isNull())
        line += commentStart;
    line += text;
    if (!commentEnd.isNull())
        line += commentEnd;
    line += QLatin1Char('\n');
    return line.toUtf8();
}

// Unlike lineText, the payload goes in byte for byte with no UTF-8 conversion, so binary data
// keeps its length and values.
QByteArray GCodeSettings::lineBytes(const QByteArray &payload) const
{
    if (suppressComments)
        return {};
    QByteArray line;
    if (!commentStart.isNull())
        line += char(commentStart.toLatin1());
    line += payload;
    if (!commentEnd.isNull())
        line += char(commentEnd.toLatin1());
    line += '\n';
    return line;
}

float GCodeSettings::roundValue(float value, int kind) const
{
    // A negative number of decimals counts like its positive twin, and more than 9 are treated as
    // 9, which bounds the scale.
    const int d = std::min(std::abs(kind == 0 ? coordDecimals : powerDecimals), 9);
    const float scale = std::pow(10.0f, float(d));
    // With 3 decimals the scale is 1000: 1.2346 becomes 1234.6, rounds to 1235 and comes back as
    // 1.235. Halves round away from zero.
    return std::round(value * scale) / scale;
}

// True means only that the key has an entry, which may hold a failed compile; check its compiled
// flag. When the key is unknown, out is left as it was.
bool GCodeSettings::compiledBlock(const QString &key, GCodeBlockList &out) const
{
    const auto it = blocks.constFind(key);
    if (it == blocks.cend())
        return false;
    out = *it;
    return true;
}

bool GCodeSettings::hasBlock(const QString &key) const
{
    const auto it = blocks.constFind(key);
    return it != blocks.cend() && it->compiled && !it->sourceText.isEmpty();
}

int gcodeFlavorCount() { return int(std::size(kFlavors)); }

QString gcodeFlavorKeyForId(int id)
{
    // Number 0, "base", is turned away like a number out of range, so a caller sees an empty
    // string for both.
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

// The match is exact and case-sensitive: "grbl" gives 1 and "GRBL" gives -1. "base" gives 0, a
// valid number that gcodeFlavorKeyForId nevertheless answers with an empty key, so test for -1 and
// not for an empty round trip.
int gcodeFlavorIdForKey(const QString &key)
{
    for (int i = 0; i < gcodeFlavorCount(); ++i)
        if (key == QLatin1String(kFlavors[i].key))
            return i;
    return -1;
}
