// Colours and styles of the SVG import: the one colour an element is cut in,
// whether it is painted at all, colour texts, and the class style sheets.

#include "io/svgtranslator.h"
#include "io/svg/svgstyle.h"

#include "app/core/statictables.h"

#include <QDomElement>
#include <QHash>

namespace {

const QHash<QString, QRgb> &namedColours()
{
    static const QHash<QString, QRgb> table = [] {
        QHash<QString, QRgb> t;
        for (const SvgNamedColor &c : svgNamedColors())
            t.insert(QString::fromLatin1(c.name), c.rgb);
        return t;
    }();
    return table;
}

// A stroke or fill attribute: a colour decides, "undefined" is black, and
// anything else (none, a paint server, currentColor) paints nothing.
bool paintAttribute(const QString &text, QColor &colour, bool &noPaint)
{
    noPaint = false;
    if (SVGTranslator::parseColour(text, colour))
        return true;
    if (text == QLatin1String("undefined")) {
        colour = QColor(0, 0, 0, 255);
        return true;
    }
    noPaint = true;
    return false;
}

} // namespace

bool SVGTranslator::resolveStyle(const QDomElement &element, QColor &colour, bool &noPaint) const
{
    // Up the document tree to the root; an ancestor's colour clears a
    // no-paint the element set itself.
    for (QDomElement e = element; !e.isNull();) {
        if (e.hasAttribute(QStringLiteral("style"))
            && parseStyleColour(e.attribute(QStringLiteral("style")), colour, noPaint))
            return true;
        const QString classText = classStyle(e);
        if (!classText.isEmpty() && parseStyleColour(classText, colour, noPaint))
            return true;
        const QString stroke = e.attribute(QStringLiteral("stroke"));
        const QString fill = e.attribute(QStringLiteral("fill"));
        if (!stroke.isEmpty() && paintAttribute(stroke, colour, noPaint))
            return true;
        if (!fill.isEmpty() && paintAttribute(fill, colour, noPaint))
            return true;
        const QDomNode up = e.parentNode();
        if (!up.isElement())
            return false;
        e = up.toElement();
    }
    return false;
}

bool SVGTranslator::parseStyleColour(const QString &text, QColor &colour, bool &noPaint)
{
    bool strokeFound = false;
    bool fillFound = false;
    bool fillNone = false;
    const QStringList parts = text.split(QLatin1Char(';'));
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        if (part.startsWith(QLatin1String("stroke:"))) {
            const QStringList pieces = part.split(QLatin1Char(':'));
            if (pieces.size() >= 2 && pieces.at(1) != QLatin1String("none")) {
                strokeFound = parseColour(pieces.at(1), colour);
                break;
            }
        } else if (part.startsWith(QLatin1String("fill:"))) {
            const QStringList pieces = part.split(QLatin1Char(':'));
            if (pieces.size() >= 2) {
                if (pieces.at(1) == QLatin1String("none"))
                    fillNone = true;
                else
                    fillFound = parseColour(pieces.at(1), colour);
            }
        }
    }
    if (strokeFound || fillFound)
        noPaint = false;
    else if (fillNone)
        noPaint = true;
    return strokeFound || fillFound;
}

bool SVGTranslator::parseColour(const QString &input, QColor &colour)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    const int alpha = colour.isValid() ? colour.alpha() : 255;
    if (text.startsWith(QLatin1Char('#'))) {
        int r = 0;
        int g = 0;
        int b = 0;
        if (text.size() == 4) {
            const auto digit = [&](int i) {
                const int v = QStringView(text).mid(i, 1).toInt(nullptr, 16);
                return v * 16 + v;
            };
            r = digit(1);
            g = digit(2);
            b = digit(3);
        } else {
            bool ok = false;
            uint v = QStringView(text).mid(1).toUInt(&ok, 16);
            if (!ok)
                v = 0;
            r = (v >> 16) & 0xff;
            g = (v >> 8) & 0xff;
            b = v & 0xff;
        }
        colour.setRgb(r, g, b, alpha);
        return true;
    }
    if (text.startsWith(QLatin1String("rgb("))) {
        const QStringList parts = text.mid(4, text.size() - 5).split(QLatin1Char(','));
        if (parts.size() != 3)
            return false;
        int v[3];
        for (int i = 0; i < 3; ++i) {
            const QString part = parts.at(i).trimmed();
            if (part.endsWith(QLatin1Char('%')))
                v[i] = int(part.chopped(1).toDouble() / 100.0 * 255.0);
            else
                v[i] = part.toInt();
            v[i] = std::clamp(v[i], 0, 255);
        }
        colour.setRgb(v[0], v[1], v[2], alpha);
        return true;
    }
    const auto found = namedColours().constFind(text.toLower());
    if (found == namedColours().cend())
        return false;
    colour = QColor::fromRgb(*found);
    return true;
}

// ---- Style sheets ----------------------------------------------------------

QString readCssSelector(const QString &text, qsizetype &pos)
{
    QString result;
    const qsizetype size = text.size();
    while (pos < size && text.at(pos) != QLatin1Char('{')) {
        const QChar ch = text.at(pos);
        if (ch == QLatin1Char('\\')) {
            qsizetype end = pos + 1;
            while (end < size && !text.at(end).isSpace())
                ++end;
            bool ok = false;
            const uint code = QStringView(text).mid(pos + 1, end - pos - 1).toUInt(&ok, 16);
            result += (ok && code <= 0x10FFFF) ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1)
                                               : QString(QChar(0));
            pos = end;
            while (pos < size && text.at(pos).isSpace())
                ++pos;
            continue;
        }
        result += ch;
        ++pos;
    }
    return result;
}

void SVGTranslator::readStyleSheet(const QDomElement &element)
{
    const QString text = element.text();
    const qsizetype size = text.size();
    qsizetype pos = 0;
    const auto skipSpace = [&] {
        while (pos < size && text.at(pos).isSpace())
            ++pos;
    };
    for (;;) {
        skipSpace();
        if (pos >= size)
            return;
        const bool fontFace = text.at(pos) == QLatin1Char('@')
                              && QStringView(text).mid(pos + 1, 9) == QLatin1String("font-face");
        if (!fontFace && text.at(pos) != QLatin1Char('.'))
            return; // a rule of another kind ends the sheet
        const QStringList selectors =
            readCssSelector(text, pos).split(QLatin1Char(','), Qt::SkipEmptyParts);
        skipSpace();
        if (pos >= size || text.at(pos) != QLatin1Char('{'))
            return;
        qsizetype close = text.indexOf(QLatin1Char('}'), pos + 1);
        if (close < 0)
            close = size;
        const QString body = text.mid(pos + 1, close - pos - 1).trimmed();
        pos = close + 1;
        for (const QString &selector : selectors) {
            QString name = selector.trimmed();
            if (name.startsWith(QLatin1Char('.')))
                name.remove(0, 1);
            auto entry = classStyles.find(name);
            if (entry == classStyles.end()) {
                classStyles.insert(name, body);
            } else {
                if (!entry->endsWith(QLatin1Char(';')))
                    entry->append(QLatin1Char(';'));
                entry->append(body);
            }
        }
    }
}

QString SVGTranslator::classStyle(const QDomElement &element) const
{
    if (!element.hasAttribute(QStringLiteral("class")))
        return {};
    QString result;
    bool first = true;
    for (const QString &raw : element.attribute(QStringLiteral("class")).split(QLatin1Char(' '))) {
        const auto found = classStyles.constFind(raw.trimmed());
        if (found == classStyles.cend())
            continue;
        if (!first)
            result += QLatin1Char(';');
        result += *found;
        first = false;
    }
    return result;
}

bool SVGTranslator::styleValue(const QString &text, const QString &key, QString &out)
{
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return false;
    const qsizetype start = at + key.size() + 1;
    qsizetype end = text.indexOf(QLatin1Char(';'), start);
    if (end < 0)
        end = text.size();
    QString value = start < end ? text.mid(start, end - start) : QString();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    out = value;
    return true;
}

QMap<QString, QString> collectStyleProperties(const QDomElement &element)
{
    QMap<QString, QString> properties;
    for (QDomElement e = element; !e.isNull();) {
        const QStringList declarations =
            e.attribute(QStringLiteral("style")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &declaration : declarations) {
            const QStringList pair = declaration.split(QLatin1Char(':'));
            if (pair.size() != 2)
                continue;
            const QString key = pair.at(0).trimmed();
            if (!properties.contains(key))
                properties.insert(key, pair.at(1).trimmed());
        }
        const QDomNode up = e.parentNode();
        if (!up.isElement())
            break;
        e = up.toElement();
    }
    return properties;
}
