// The evaluators of the date, data-field, serial and layer patterns that text
// and barcode shapes turn their typed text into.

#include "model/shapes/variabletextformat.h"

#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/variabletext.h"

#include <QCalendar>
#include <QLocale>

namespace {

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept the digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// End of the run of ASCII digits starting at from.
qsizetype digitRunEnd(const QString &s, qsizetype from)
{
    // Returns from itself when no digit stands there, which is how formatCutSettingText tells a
    // bare C from a numbered one.
    while (from < s.size() && isAsciiDigit(s[from]))
        ++from;
    return from;
}

// A quoted literal starting at the quote at i: appends its content (two quotes
// with nothing between them give one quote) and returns the index of the
// closing quote, or the end of the pattern when it is missing.
qsizetype appendQuoted(const QString &pattern, qsizetype i, QString &out)
{
    // 'ab' appends ab and returns the index of the second quote. Without that quote, the rest of
    // the pattern is the literal and the returned size ends the caller's loop. A lone quote at the
    // very end appends nothing, which is what the size check below is for.
    qsizetype close = pattern.indexOf(QLatin1Char('\''), i + 1);
    if (close < 0)
        close = pattern.size();
    if (close == i + 1 && close < pattern.size())
        out += QLatin1Char('\'');
    else
        out += pattern.mid(i + 1, close - i - 1);
    return close;
}

QString number6(double v)
{
    // Six significant digits in the default locale: 0.1234567 becomes 0.123457 where the decimal
    // sign is a point, and large values such as 1234567 turn to exponent form.
    return QLocale().toString(v, 'g', 6);
}

} // namespace

QString formatDateTimeText(const QString &pattern, const QDateTime &when)
{
    QString format;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = pattern[i];
        if (ch == QLatin1Char('\'')) {
            qsizetype close = pattern.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                close = n - 1;
            // The quotes are copied along with their content, because Qt reads this format again
            // and needs them to keep the letters literal. It also means a W inside quotes is not
            // replaced. A missing closing quote takes in the rest of the pattern.
            format += pattern.mid(i, close - i + 1);
            i = close;
        } else if (ch == QLatin1Char('W') || ch == QLatin1Char('w')) {
            int year = 0;
            // An ISO week can belong to the neighbouring year, so the year comes from weekNumber
            // and not from the date: 1 January 2021 gives 2020/53. Digits and the slash are no Qt
            // format codes and pass through toString unchanged.
            const int week = when.date().weekNumber(&year);
            if (ch == QLatin1Char('W'))
                format += QStringLiteral("%1/%2").arg(year).arg(week);
            else
                format += QString::number(week);
        } else {
            format += ch;
        }
    }
    if (format.isEmpty())
        return QString();
    return when.toString(format, QCalendar(QCalendar::System::Gregorian));
}

QString formatDataFieldText(const QString &pattern, int row, bool ignoreEmpty)
{
    QString out;
    bool afterPercent = false;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = pattern[i];
        // A percent sign waits for the next character. %% writes one sign and clears the state, so
        // %%1 gives the text %1 and not a field. Before any other character, or at the end of the
        // pattern, the waiting sign is dropped.
        if (ch == QLatin1Char('%')) {
            if (afterPercent)
                out += ch;
            afterPercent = !afterPercent;
            continue;
        }
        if (afterPercent && isAsciiDigit(ch)) {
            // The whole digit run is the number: %12 is field 12, not field 1 followed by a 2.
            // Fields count from 0, as cell does.
            const qsizetype end = digitRunEnd(pattern, i);
            bool ok = false;
            const int column = pattern.mid(i, end - i).toInt(&ok);
            qsizetype next = end;
            // The run holds nothing but digits, so the conversion fails only for a number too
            // large for int; dashes then mark the place.
            if (!ok) {
                out += QStringLiteral("---");
            } else {
                const QString &field = variableText().cell(row, column);
                // A row or column outside the data reads as empty and is treated the same way.
                // With an empty field 1, "a\n%1\nb" gives "a\nb": the line feed already written
                // goes first. The one after the code is skipped only when none stands before it,
                // as in "%1\nb", which gives "b".
                if (!ignoreEmpty || !field.isEmpty())
                    out += field;
                else if (out.endsWith(QLatin1Char('\n')))
                    out.chop(1);
                else if (next < n && pattern[next] == QLatin1Char('\n'))
                    ++next;
            }
            afterPercent = false;
            // One less than the next index, since the loop adds one.
            i = next - 1;
            continue;
        }
        afterPercent = false;
        out += ch;
    }
    return out;
}

QString formatSerialText(const QString &pattern, int number)
{
    QString out;
    bool zero = false;
    bool written = false;
    const qsizetype n = pattern.size();
    // A 0 is held back until the following character shows whether it is padding or text. Anything
    // other than a number run or another 0 writes it out as a plain digit, and so does the end of
    // the pattern.
    auto flushZero = [&] {
        if (zero)
            out += QLatin1Char('0');
        zero = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = pattern[i];
        if (ch == QLatin1Char('\'')) {
            flushZero();
            i = appendQuoted(pattern, i, out);
        } else if (ch == QLatin1Char('0')) {
            // Of several zeros the last is held as the padding mark and the others are text: with
            // the number 7, 0ddd gives 007 and 00ddd gives 0007.
            if (zero)
                out += QLatin1Char('0');
            zero = true;
        } else if (ch == QLatin1Char('d') || ch == QLatin1Char('h') || ch == QLatin1Char('H')) {
            // A second run replaces the whole result with this message. Runs are made of one
            // repeated letter, so hH counts as two.
            if (written)
                return QStringLiteral("bad serial format");
            qsizetype end = i;
            while (end < n && pattern[end] == ch)
                ++end;
            const qsizetype width = end - i;
            QString digits = QString::number(int32_t(number), ch == QLatin1Char('d') ? 10 : 16);
            if (ch == QLatin1Char('H'))
                digits = digits.toUpper();
            // The width is a limit as well as a minimum: ddd turns 1234 into 234, keeping the low
            // digits. A shorter number is filled up only after a held 0, so ddd with 7 stays 7.
            if (digits.size() > width)
                digits = digits.right(width);
            else if (digits.size() < width && zero)
                digits = digits.rightJustified(width, QLatin1Char('0'));
            out += digits;
            zero = false;
            written = true;
            i = end - 1;
        } else {
            flushZero();
            out += ch;
        }
    }
    flushZero();
    return out;
}

namespace {
DeviceNameReader s_deviceNameReader = nullptr;
}

void setDeviceNameReader(DeviceNameReader reader)
{
    s_deviceNameReader = reader;
}

QString formatCutSettingText(const QString &pattern, CutSetting *layer)
{
    AppState &state = appState();
    // Lengths (i and z) are shown in deviceUnits, speed (s) in uiUnits.
    const Units &display = state.uiUnits;
    const Units &defaults = state.deviceUnits;
    // A numbered C code moves this to another layer, and the codes after it read from there; those
    // before it have already been written.
    CutSetting *current = layer;
    QString out;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = pattern[i];
        if (ch == QLatin1Char('\'')) {
            i = appendQuoted(pattern, i, out);
            continue;
        }
        // C3 selects entry 3 of the vector cuts and CI3 entry 3 of the image cuts. The code itself
        // writes nothing, and without digits it leaves the layer as it was.
        if (ch == QLatin1Char('C')) {
            qsizetype from = i + 1;
            const bool image = from < n && pattern[from] == QLatin1Char('I');
            if (image)
                ++from;
            const qsizetype end = digitRunEnd(pattern, from);
            if (end > from) {
                const QList<CutSetting *> &list =
                    image ? state.defaultImageCuts : state.defaultVectorCuts;
                bool ok = false;
                int index = pattern.mid(from, end - from).toInt(&ok);
                // A number that is too large falls back to entry 0. An empty list or a null entry
                // falls back to the layer passed in.
                if (!ok || index < 0 || index >= list.size())
                    index = 0;
                CutSetting *entry = list.isEmpty() ? nullptr : list.at(index);
                current = entry ? entry : layer;
            }
            i = end - 1;
            continue;
        }
        if (ch == QLatin1Char('L')) {
            const qsizetype from = i + 1;
            qsizetype end = from;
            // Digits and commas right after L are its arguments, so a comma meant as text there
            // has to be quoted.
            while (end < n && (isAsciiDigit(pattern[end]) || pattern[end] == QLatin1Char(',')))
                ++end;
            const QString name = s_deviceNameReader ? s_deviceNameReader() : QString();
            const QStringList parts = pattern.mid(from, end - from).split(QLatin1Char(','));
            bool startOk = false;
            bool lengthOk = false;
            qsizetype start = parts.value(0).toInt(&startOk);
            const qsizetype length = parts.size() > 1 ? parts.at(1).toInt(&lengthOk) : -1;
            // For the name Device, L2,3 gives vic, L2 gives vice and L alone the whole name. A
            // start that is missing or past the end counts as 0, so L,4 gives Devi.
            if (!startOk || start < 0 || start >= name.size())
                start = 0;
            out += lengthOk ? name.mid(start, length) : name.mid(start);
            i = end - 1;
            continue;
        }
        // Codes below read the layer; without one they give nothing.
        const CutSubLayer *sub =
            current && !current->subLayers.isEmpty() ? &current->subLayers.first() : nullptr;
        const bool upper = ch.isUpper();
        // The lower-case letter writes the bare value and the capital adds the unit. The unit sits
        // inside the same check as the value, so it never appears alone when the layer is absent.
        switch (ch.toLower().unicode()) {
        case 'd':
            if (current)
                out += number6(current->dpi) + (upper ? QStringLiteral(" DPI") : QString());
            break;
        case 'i':
            if (sub)
                out += number6(double(sub->interval) * defaults.lengthFactor)
                       + (upper ? QLatin1Char(' ') + defaults.lengthAbbrev : QString());
            break;
        case 'k':
            // Divided by 1000 for kHz, with one fixed decimal: 20000 gives 20.0.
            if (sub)
                out += QLocale().toString(sub->frequency / 1000.0, 'f', 1)
                       + (upper ? QStringLiteral(" kHz") : QString());
            break;
        case 'm':
            if (sub)
                out += number6(sub->minPower) + (upper ? QStringLiteral("%") : QString());
            break;
        case 'p':
            if (sub)
                out += number6(sub->maxPower) + (upper ? QStringLiteral("%") : QString());
            break;
        case 'q':
            if (sub)
                out += number6(sub->QPulseWidth) + (upper ? QStringLiteral("ns") : QString());
            break;
        case 's':
            if (sub)
                out += number6(double(sub->speed) * display.speedFactor)
                       + (upper ? QLatin1Char(' ') + display.speedAbbrev : QString());
            break;
        case 'z':
            if (sub)
                out += number6(double(sub->zOffset) * defaults.lengthFactor)
                       + (upper ? QLatin1Char(' ') + defaults.lengthAbbrev : QString());
            break;
        case 'c':
            if (upper)
                out += ch;
            else if (current)
                out += current->name;
            break;
        // Passes and mode have no unit to add, so a capital N or T is ordinary text.
        case 'n':
            if (upper)
                out += ch;
            else if (sub)
                out += QLocale().toString(sub->numPasses);
            break;
        case 't':
            if (upper)
                out += ch;
            else if (current)
                out += current->modeName();
            break;
        default:
            out += ch;
        }
    }
    return out;
}
