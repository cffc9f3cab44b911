// The firmware settings read-backs and write-backs of the GRBL and Marlin
// kinds: the conversion between the firmware's own reports and commands and
// the editor's keys.

#include "CoreGui/laser/gcode/gcodefirmwaresettings.h"

#include "CoreGui/laser/gcode/gcodereplytext.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/machinesettingvalues.h"
#include "app/core/appstate.h"
#include "app/core/atomicfile.h"

#include <QChar>
#include <QDir>
#include <QThread>

#include <cmath>
#include <optional>

namespace {

// ---- GRBL ----

bool isGrblRegister(int32_t number)
{
    // These four settings are bit masks. The editor's values hold each of them twice: as a whole
    // number under its own key, and bit by bit under field keys.
    return number == 2 || number == 3 || number == 10 || number == 23;
}

enum class GrblKind { None, Integer, Bool, Double, Register };

// Decides how a reported float is stored; a number of kind None is left out of the editor's
// values.
GrblKind grblKind(int32_t n)
{
    switch (n) {
    case 0: case 1: case 26:
        return GrblKind::Integer;
    case 4: case 5: case 6: case 13: case 20: case 21: case 22: case 32:
        return GrblKind::Bool;
    case 2: case 3: case 10: case 23:
        return GrblKind::Register;
    case 11: case 12: case 24: case 25: case 27: case 30: case 31:
    case 33: case 34: case 35: case 36:
        return GrblKind::Double;
    default:
        break;
    }
    // The per-axis settings of X, Y, Z and A.
    if (n >= 100 && n <= 143 && n % 10 <= 3)
        return GrblKind::Double;
    return GrblKind::None;
}

// The float truncated; none for a value no integer holds.
std::optional<int> truncated(float v)
{
    // Converting a float outside the range of int is undefined in C++, so it is ruled out first.
    // The upper bound is 2^31 itself, since 2^31 - 1 has no exact float.
    if (!std::isfinite(v) || v >= 2147483648.0f || v < -2147483648.0f)
        return std::nullopt;
    return int(v);
}

bool isIntegerVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isDoubleVariant(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// The variant's type picks the notation: true gives "$22=1", the integer 1000 "$30=1000", the
// double 80 "$100=80.000000". Any other type, such as a string, gives an empty line, which
// grblSettingLines skips.
QByteArray grblLine(int32_t key, const QVariant &v)
{
    QByteArray line = '$' + QByteArray::number(key) + '=';
    if (v.typeId() == QMetaType::Bool)
        line += v.toBool() ? '1' : '0';
    else if (isIntegerVariant(v))
        line += QByteArray::number(v.toLongLong());
    else if (isDoubleVariant(v))
        line += QByteArray::number(v.toDouble(), 'f', 6); // printf's "%f"
    else
        return {};
    line += '\n';
    return line;
}

// ---- Marlin ----

struct MarlinWord
{
    char letter;
    int32_t key;
};

struct MarlinCommand
{
    int number;
    QList<MarlinWord> words; // in the order a write puts them
};

// One value of the settings per letter of an M-command; the keys are the
// editor's own numbers.
const QList<MarlinCommand> &marlinCommands()
{
    // Reading and writing share this table, so a letter added here works in both directions. The
    // order of the rows is the order in which the commands are sent.
    static const QList<MarlinCommand> table = {
        {92, {{'X', 256}, {'Y', 272}, {'Z', 288}}},
        {201, {{'X', 258}, {'Y', 274}, {'Z', 290}}},
        {203, {{'X', 257}, {'Y', 273}, {'Z', 289}}},
        {204, {{'P', 304}, {'T', 305}}},
        {205, {{'B', 336}, {'J', 339}, {'S', 337}, {'T', 338}, {'X', 340}, {'Y', 341}, {'Z', 342}}},
        {206, {{'X', 368}, {'Y', 369}, {'Z', 370}}},
    };
    return table;
}

void writeDiagnosticCopy(const QByteArray &text)
{
    const QString folder = appState().settingsFolder;
    if (folder.isEmpty())
        return;
    // A copy for support only: a folder that cannot take it is no failure
    // of the read.
    writeFileAtomically(QDir(folder).filePath(QString::fromLatin1(kMarlinDiagnosticFile)), text);
}

// The wait is bounded: after kSettingsReadyChecks polls it returns even if the protocol is still
// busy, and the result of the send that follows decides.
void waitWhileBusy(Protocol_GCode_Base *protocol)
{
    for (int i = 0; i < kSettingsReadyChecks && protocol->isBusy(); ++i)
        QThread::msleep(kSettingsReadyPollMs);
}

// Stops at the first line that fails. Lines sent before it are not taken back, and an empty list
// counts as success.
bool sendAll(Protocol_GCode_Base *protocol, const QList<QByteArray> &lines)
{
    for (const QByteArray &line : lines)
        if (!protocol->sendCommandWithTimeout(line, true))
            return false;
    return true;
}

} // namespace

// ---- GRBL ----

void grblReportedToValues(const QMap<int32_t, float> &reported, QMap<int32_t, QVariant> &out)
{
    // out is added to, not cleared, so a caller that wants only this report has to empty it first,
    // as grblReadSettings does.
    for (auto it = reported.cbegin(); it != reported.cend(); ++it) {
        const int32_t n = it.key();
        const float v = it.value();
        switch (grblKind(n)) {
        case GrblKind::None:
            break;
        case GrblKind::Double:
            out.insert(n, double(v));
            break;
        case GrblKind::Integer:
            if (const std::optional<int> i = truncated(v))
                out.insert(n, *i);
            break;
        case GrblKind::Bool:
            // Truncation comes before the test, so 1.0 is true while 0.5 becomes 0 and therefore
            // false.
            if (const std::optional<int> i = truncated(v))
                out.insert(n, *i != 0);
            break;
        case GrblKind::Register: {
            const std::optional<int> i = truncated(v);
            if (!i)
                break;
            out.insert(n, *i);
            if (n == 10) {
                // Bit 0 is a two-choice row, whose options match by number.
                out.insert(grblFieldKey(10, 0), *i & 1);
                out.insert(grblFieldKey(10, 1), (*i & 2) != 0);
            } else {
                // A value of 5 in register 3 sets bits 0 and 2 and clears bits 1 and 3, besides
                // being stored whole.
                for (uint32_t bit = 0; bit < 4; ++bit)
                    out.insert(grblFieldKey(n, bit), (*i & (1 << bit)) != 0);
            }
            break;
        }
        }
    }
}

// Folds the per-bit edits back into whole registers, because the firmware takes a register only as
// one number. A field key holds the register above bit 16 and the bit number in its low four bits:
// 10 * 65536 + 1 = 655361 is bit 1 of register 10.
QList<QByteArray> grblSettingLines(const QMap<int32_t, QVariant> &changed)
{
    QMap<int32_t, int> registers;
    QMap<int32_t, QVariant> output;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        const int32_t key = it.key();
        if (isGrblRegister(key))
            registers.insert(key, int(it.value().toDouble()));
        else if (key >= 0 && key < 65536)
            output.insert(key, it.value());
    }
    // A second pass, so that the bits are applied on top of the whole register values: register 2
    // given as 4 with its bit 0 set true becomes 4 | 1 = 5 and is sent as "$2=5".
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        const int32_t key = it.key();
        if (key < 65536 || !isGrblRegister(key >> 16))
            continue;
        const int bit = 1 << (key & 15);
        // Without the whole register in changed, its other bits are written as 0: bit 1 of
        // register 10 alone gives "$10=2".
        int &value = registers[key >> 16]; // a register not given starts from 0
        if (it.value().toBool())
            value |= bit;
        else
            value &= ~bit;
    }
    // The finished registers go in as integers, so grblLine writes them without decimals.
    for (auto it = registers.cbegin(); it != registers.cend(); ++it)
        output.insert(it.key(), it.value());

    QList<QByteArray> lines;
    // Homing first: the settings after it may only be accepted with homing
    // in its new state.
    if (output.contains(22)) {
        // take removes the entry, so the loop below, which runs in ascending key order, does not
        // send it again.
        const QByteArray line = grblLine(22, output.take(22));
        if (!line.isEmpty())
            lines.append(line);
    }
    for (auto it = output.cbegin(); it != output.cend(); ++it) {
        const QByteArray line = grblLine(it.key(), it.value());
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// The values come from the stream thread's copy of the settings, so the "$$" exchange has to
// succeed first. out is touched only after that; a failed read leaves the earlier values in place.
bool grblReadSettings(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread,
                      MachineSettingValues &out)
{
    if (!protocol || !thread)
        return false;
    waitWhileBusy(protocol);
    if (!protocol->sendCommandWithTimeout(QByteArrayLiteral("$$\n"), true))
        return false;
    out.values.clear();
    grblReportedToValues(thread->firmwareSettingsCopy(), out.values);
    return true;
}

// False can mean that part of the settings was already sent, as sendAll does not undo earlier
// lines.
bool grblWriteSettings(Protocol_GCode_Base *protocol, const MachineSettingValues &changed)
{
    if (!protocol)
        return false;
    return sendAll(protocol, grblSettingLines(changed.values));
}

// ---- Marlin ----

void parseMarlinSettings(const QByteArray &text, QMap<int32_t, QVariant> &out)
{
    // The unit stays "unknown" unless a line names G20 or G21, and the last such line wins. This
    // pass looks at whole lines, including the comments that the next pass cuts off.
    out.clear();
    out.insert(kMarlinUnitKey, QStringLiteral("unknown"));
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &line : lines) {
        if (line.contains("G21"))
            out.insert(kMarlinUnitKey, QStringLiteral("mm"));
        else if (line.contains("G20"))
            out.insert(kMarlinUnitKey, QStringLiteral("inch"));
    }

    for (QByteArray line : lines) {
        const qsizetype comment = line.indexOf(';');
        if (comment >= 0)
            line.truncate(comment);
        // simplified also removes a trailing carriage return and folds runs of blanks, so the
        // split below yields clean words.
        line = line.simplified();
        if (line.isEmpty())
            continue;
        // A later word with the same letter replaces the earlier one; words
        // such as "echo:" before the command only add letters nobody reads.
        QMap<char, QByteArray> words;
        // "echo: M92 X80.00 Y80.00 Z400.00" gives M = 92, X = 80.00, Y = 80.00 and Z = 400.00,
        // stored under keys 256, 272 and 288. Letters are case-sensitive, so the 'e' of "echo:" is
        // not an 'E'.
        for (const QByteArray &word : line.split(' ')) {
            if (!word.isEmpty() && QChar::fromLatin1(word[0]).isLetter())
                words.insert(word[0], word.mid(1));
        }
        if (!words.contains('M'))
            continue;
        bool ok = false;
        // The whole rest of the word must be an integer, so text that merely starts with M is
        // passed over.
        const int number = words.value('M').toInt(&ok);
        if (!ok)
            continue;
        for (const MarlinCommand &command : marlinCommands()) {
            if (command.number != number)
                continue;
            for (const MarlinWord &w : command.words) {
                if (!words.contains(w.letter))
                    continue;
                // A letter without a readable number is skipped and its key stays absent, rather
                // than being stored as 0.
                const float v = words.value(w.letter).toFloat(&ok);
                if (ok && std::isfinite(v))
                    out.insert(w.key, double(v));
            }
        }
    }
}

// Builds at most one line per table row, holding just the letters whose keys are in changed: with
// 256 and 288 given, M92 gets an X and a Z but no Y. Keys outside the table, such as the unit, are
// ignored. Decimals follow coordDecimals, so the protocol's current unit mode affects the
// precision.
QList<QByteArray> marlinSettingCommands(const Protocol_GCode_Base &protocol,
                                        const QMap<int32_t, QVariant> &changed)
{
    QList<QByteArray> lines;
    for (const MarlinCommand &command : marlinCommands()) {
        QByteArray words;
        for (const MarlinWord &w : command.words) {
            const auto it = changed.constFind(w.key);
            if (it == changed.cend())
                continue;
            bool ok = false;
            const double v = it.value().toDouble(&ok);
            if (!ok)
                continue;
            words += ' ';
            words += w.letter;
            protocol.formatNumber(float(v), protocol.coordDecimals, words);
        }
        // A row with no usable value is left out, so no bare command is sent.
        if (!words.isEmpty())
            lines.append('M' + QByteArray::number(command.number) + words + '\n');
    }
    return lines;
}

bool marlinReadSettings(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread,
                        MachineSettingValues &out)
{
    if (!protocol || !thread)
        return false;
    waitWhileBusy(protocol);
    // Only this answer: an earlier one would lend its values to keys this
    // one does not mention.
    clearStreamReplyText(protocol);
    // Switched on after the clearing and before the command, so the text starts with this answer
    // and misses none of its first lines.
    thread->collectReplies = true;
    if (!protocol->sendCommandWithTimeout(QByteArrayLiteral("M503 S0\n"), true)) {
        thread->collectReplies = false;
        return false;
    }
    // Gives the remaining report lines time to come in before the text is copied.
    QThread::msleep(kMarlinCollectPauseMs);
    const QByteArray text = thread->collectedTextCopy();
    writeDiagnosticCopy(text);
    // parseMarlinSettings clears the map itself, so out keeps its old values if the send above
    // fails.
    parseMarlinSettings(text, out.values);
    return true;
}

bool marlinWriteSettings(Protocol_GCode_Base *protocol, const MachineSettingValues &changed)
{
    if (!protocol)
        return false;
    // Stored only when every command was taken: "M500" after a refusal
    // would keep a half-applied set in the controller's memory.
    if (!sendAll(protocol, marlinSettingCommands(*protocol, changed.values)))
        return false;
    // M500 stores the current settings in the controller. False here means the values were sent
    // but the store command did not succeed.
    return protocol->sendCommandWithTimeout(QByteArrayLiteral("M500\n"), true);
}
