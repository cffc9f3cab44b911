// Key element values, read strictly (the first attribute only, numbers in the
// C locale that fit their type) and written with %g-style floats.

#include "model/layers/valueattributes.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Only the first attribute counts: an element whose "Value" comes second was
// not written by us and is ignored.
bool valueText(const QXmlStreamReader &reader, QString &text)
{
    // Kept in a local, since first() refers into this list.
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.isEmpty() || attributes.first().qualifiedName() != QLatin1StringView("Value"))
        return false;
    // Set only on success; readValueString relies on this to leave its target alone when the
    // attribute is missing.
    text = attributes.first().value().toString();
    return true;
}

bool isSpace(QChar c)
{
    // The C library's white space in the C locale.
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

QStringView trimmed(QStringView text)
{
    // Returns a view into the caller's text. Text of white space alone ends with both positions
    // equal and gives an empty view.
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isSpace(text[b]))
        ++b;
    while (e > b && isSpace(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

} // namespace

// Accepts an optional sign and decimal digits with white space around them, and writes out only on
// success. " +12 " gives 12; "12.5" and "1 2" fail.
bool parseValueInt(QStringView text, qint32 &out)
{
    const QStringView t = trimmed(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    // Empty text and a lone sign end here.
    if (i == t.size())
        return false;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        // Allows one more than the maximum, because the sign is applied later: 2147483648 is valid
        // only as a negative number and is refused below without its minus. Checking after each
        // digit also keeps the 64-bit value from overflowing on long input.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return false;
    out = qint32(value);
    return true;
}

bool parseValueFloat(QStringView text, float &out)
{
    const QStringView t = trimmed(text);
    if (t.isEmpty())
        return false;
    // from_chars never looks at the locale; it needs plain ASCII.
    QByteArray ascii;
    ascii.reserve(t.size());
    for (QChar c : t) {
        // Without this the cast to char would cut the code down: U+0131 would turn into the digit
        // 1.
        if (c.unicode() > 0x7F)
            return false;
        ascii.append(char(c.unicode()));
    }
    const char *begin = ascii.constData();
    const char *end = begin + ascii.size();
    // from_chars takes no leading plus, so it is removed here. A minus after it has to be refused,
    // or "+-5" would pass as -5.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-')
            return false;
    }
    double d = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, d, std::chars_format::general);
    // Text left over after the number, as in "1.5mm", makes the whole value unusable.
    if (ec != std::errc() || ptr != end)
        return false;
    // Infinity and NaN pass without the range check, so the texts gText writes for them can be
    // read again. A finite value too large for a float is refused.
    if (std::isfinite(d)) {
        if (std::fabs(d) > double(std::numeric_limits<float>::max()))
            return false;
        // A value such as 1e-50 would silently become zero as a float, so it counts as unusable.
        if (d != 0.0 && float(d) == 0.0f)
            return false;
    }
    out = float(d);
    return true;
}

namespace {

// %g of the value with the given precision in the C locale.
QString gText(float value, int precision, bool *readsBack = nullptr)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Nine digits with sign, point and exponent, like "-1.23456789e-38", fit easily.
    char buf[32];
    const auto [ptr, ec] =
        std::to_chars(buf, buf + sizeof buf, double(value), std::chars_format::general, precision);
    if (ec != std::errc())
        return QStringLiteral("0");
    // Reads as double and then narrows, the same way parseValueFloat does, so the test predicts
    // what a reader will get.
    if (readsBack) {
        double back = 0.0;
        const auto read = std::from_chars(buf, ptr, back, std::chars_format::general);
        *readsBack = read.ec == std::errc() && float(back) == value;
    }
    return QString::fromLatin1(buf, ptr - buf);
}

} // namespace

// Six digits can lose precision: 123.456789 is written as "123.457".
QString formatValueFloat(float value)
{
    return gText(value, 6);
}

// Takes the shortest precision from 6 to 9 digits that reads back as the same float. 0.1 stops at
// "0.1", while 16777216 needs eight digits, since seven give 16777220.
QString formatExactValueFloat(float value)
{
    // NaN never equals itself, so the read-back test could not succeed for it.
    if (!std::isfinite(value))
        return gText(value, 6);
    // Nine digits always read back as the value.
    for (int precision = 6; precision < 9; ++precision) {
        bool readsBack = false;
        const QString text = gText(value, precision, &readsBack);
        if (readsBack)
            return text;
    }
    return gText(value, 9);
}

bool readValueInt(const QXmlStreamReader &reader, qint32 &target)
{
    QString text;
    return valueText(reader, text) && parseValueInt(text, target);
}

bool readValueAttribute(const QXmlStreamReader &reader, qint32 &target)
{
    return readValueInt(reader, target);
}

// Any number other than 0 is true. The word "true" is no number and leaves the target unchanged.
bool readValueBool(const QXmlStreamReader &reader, bool &target)
{
    qint32 v = 0;
    if (!readValueInt(reader, v))
        return false;
    target = v != 0;
    return true;
}

bool readValueFloat(const QXmlStreamReader &reader, float &target)
{
    QString text;
    return valueText(reader, text) && parseValueFloat(text, target);
}

bool readValueString(const QXmlStreamReader &reader, QString &target)
{
    return valueText(reader, target);
}

// The attribute has to follow the empty element directly. Being the first one, it is also where
// valueText looks.
void writeStringValue(QXmlStreamWriter &writer, QLatin1StringView key, const QString &value)
{
    writer.writeEmptyElement(key.toString());
    writer.writeAttribute(QStringLiteral("Value"), value);
}

void writeIntValue(QXmlStreamWriter &writer, QLatin1StringView key, qint32 value)
{
    writeStringValue(writer, key, QString::number(value));
}

// Writes nothing when the value equals the default, so a reader must start from the same default.
void writeChangedIntValue(QXmlStreamWriter &writer, QLatin1StringView key, qint32 value, qint32 defaultValue)
{
    if (value != defaultValue)
        writeIntValue(writer, key, value);
}

void writeFloatValue(QXmlStreamWriter &writer, QLatin1StringView key, float value)
{
    writeStringValue(writer, key, formatValueFloat(value));
}

void writeExactFloatValue(QXmlStreamWriter &writer, QLatin1StringView key, float value)
{
    writeStringValue(writer, key, formatExactValueFloat(value));
}

// Compares exactly, without a tolerance; NaN differs from everything and is therefore written.
void writeChangedFloatValue(QXmlStreamWriter &writer, QLatin1StringView key, float value, float defaultValue)
{
    if (value != defaultValue)
        writeFloatValue(writer, key, value);
}

void writeChangedBoolValue(QXmlStreamWriter &writer, QLatin1StringView key, bool value, bool defaultValue)
{
    if (value != defaultValue)
        writeIntValue(writer, key, value ? 1 : 0);
}
