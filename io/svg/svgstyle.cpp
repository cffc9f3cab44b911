// Colours and styles of the SVG import: the one colour an element is cut in,
// whether it is painted at all, colour texts, and the class style sheets.

#include "io/svgtranslator.h"
#include "io/svg/svgstyle.h"

#include "app/core/statictables.h"

#include <QDomDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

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

// Only the colour's red, green and blue pick a layer: the alpha the colour
// came with stays.
void setRgbKeepingAlpha(QColor &colour, int r, int g, int b)
{
    colour.setRgb(r, g, b, colour.isValid() ? colour.alpha() : 255);
}

// The arguments of a colour function: comma-separated (empty parts kept),
// or separated by blanks with an alpha after a "/".
QStringList colourArguments(const QString &inside)
{
    if (inside.contains(QLatin1Char(','))) {
        QStringList parts = inside.split(QLatin1Char(','));
        for (QString &part : parts)
            part = part.trimmed();
        return parts;
    }
    static const QRegularExpression separators(QStringLiteral("[\\s/]+"));
    return inside.trimmed().split(separators, Qt::SkipEmptyParts);
}

// One channel of rgb(): a percentage of 255 (truncated) or a number
// (rounded); text that does not read is 0.
int rgbChannel(const QString &part)
{
    if (part.endsWith(QLatin1Char('%')))
        return std::clamp(int(part.chopped(1).toDouble() / 100.0 * 255.0), 0, 255);
    bool ok = false;
    const int whole = part.toInt(&ok);
    if (ok)
        return std::clamp(whole, 0, 255);
    const double v = part.toDouble(&ok);
    return ok && std::isfinite(v) ? int(std::clamp(std::lround(v), 0L, 255L)) : 0;
}

// A hue in degrees: a plain number or one with deg, grad, rad or turn.
double hueDegrees(QString text)
{
    double factor = 1.0;
    for (const auto &[unit, perUnit] : {std::pair{"deg", 1.0}, std::pair{"grad", 0.9},
                                        std::pair{"rad", 180.0 / M_PI}, std::pair{"turn", 360.0}}) {
        if (text.endsWith(QLatin1String(unit), Qt::CaseInsensitive)) {
            text.chop(qsizetype(std::strlen(unit)));
            factor = perUnit;
            break;
        }
    }
    const double v = text.toDouble() * factor;
    return std::isfinite(v) ? v : 0.0;
}

double fraction(const QString &part)
{
    const double v = (part.endsWith(QLatin1Char('%')) ? part.chopped(1) : part).toDouble() / 100.0;
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// hsl() as CSS defines it, each channel rounded to 0..255.
void hslToRgb(double hue, double s, double l, int rgb[3])
{
    const double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 30.0;
    const double a = s * std::min(l, 1.0 - l);
    for (int i = 0; i < 3; ++i) {
        const double n = i == 0 ? 0.0 : i == 1 ? 8.0 : 4.0;
        const double k = std::fmod(n + h, 12.0);
        const double v = l - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}));
        rgb[i] = int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    }
}

// The stroke and fill entries of a style text: the first stroke entry
// that is not none ends the scan, a fill entry of none means no paint;
// paint reads one value and says whether it gave a colour.
template <class Paint>
bool scanStyleColour(const QString &text, QColor &colour, bool &noPaint, Paint paint)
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
                strokeFound = paint(pieces.at(1), colour);
                break;
            }
        } else if (part.startsWith(QLatin1String("fill:"))) {
            const QStringList pieces = part.split(QLatin1Char(':'));
            if (pieces.size() >= 2) {
                if (pieces.at(1) == QLatin1String("none"))
                    fillNone = true;
                else
                    fillFound = paint(pieces.at(1), colour);
            }
        }
    }
    if (strokeFound || fillFound)
        noPaint = false;
    else if (fillNone)
        noPaint = true;
    return strokeFound || fillFound;
}

// url(#id) with what follows it: true for a reference, with the id (empty
// when it names no element of the document) and the fallback, which is
// empty for none.
bool splitPaintReference(const QString &text, QString &id, QString &fallback)
{
    if (!text.startsWith(QLatin1String("url("), Qt::CaseInsensitive))
        return false;
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    QString reference = text.mid(4, close < 0 ? -1 : close - 4).trimmed();
    if (reference.size() >= 2 && (reference.front() == QLatin1Char('\'') || reference.front() == QLatin1Char('"'))
        && reference.back() == reference.front())
        reference = reference.mid(1, reference.size() - 2);
    id = reference.startsWith(QLatin1Char('#')) ? reference.mid(1) : QString();
    fallback = close < 0 ? QString() : text.mid(close + 1).trimmed();
    if (fallback == QLatin1String("none"))
        fallback.clear();
    return true;
}

// A colour, with an ICC colour after it passed over (the sRGB colour
// before it stands for it).
bool readPlainPaint(const QString &text, QColor &colour)
{
    const qsizetype icc = text.indexOf(QLatin1String("icc-color("), 0, Qt::CaseInsensitive);
    return SVGTranslator::parseColour(icc > 0 ? text.left(icc) : text, colour);
}

// Gradients that name another for their stops, one inside the other.
constexpr int kMaxGradientLinks = 16;

} // namespace

QString svgLocalName(const QDomElement &element)
{
    const QString name = element.tagName();
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

bool styleDeclaration(const QString &declarations, QStringView property, QString &value)
{
    bool found = false;
    for (const QString &declaration : declarations.split(QLatin1Char(';'))) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0 || QStringView(declaration).left(colon).trimmed() != property)
            continue;
        value = declaration.mid(colon + 1).trimmed();
        found = true;
    }
    return found;
}

bool SVGTranslator::resolveStyle(const QDomElement &element, QColor &colour, bool &noPaint) const
{
    // A stroke or fill attribute: a colour decides, "undefined" is black,
    // and anything else (none, a reference to nothing) paints nothing.
    const auto paintAttribute = [&](const QString &text) {
        noPaint = false;
        if (readPaint(text, element, colour))
            return true;
        if (text == QLatin1String("undefined")) {
            colour = QColor(0, 0, 0, 255);
            return true;
        }
        noPaint = true;
        return false;
    };
    // Up the document tree to the root; an ancestor's colour clears a
    // no-paint the element set itself.
    for (QDomElement e = element; !e.isNull();) {
        if (e.hasAttribute(QStringLiteral("style"))
            && parseStyleColour(e.attribute(QStringLiteral("style")), element, colour, noPaint))
            return true;
        const QString classText = classStyle(e);
        if (!classText.isEmpty() && parseStyleColour(classText, element, colour, noPaint))
            return true;
        const QString stroke = e.attribute(QStringLiteral("stroke"));
        const QString fill = e.attribute(QStringLiteral("fill"));
        if (!stroke.isEmpty() && paintAttribute(stroke))
            return true;
        if (!fill.isEmpty() && paintAttribute(fill))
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
    // Without a document only the colour forms and a reference's fallback
    // can be read.
    return scanStyleColour(text, colour, noPaint, [](const QString &value, QColor &c) {
        QString id;
        QString fallback;
        const QString text = value.trimmed();
        return readPlainPaint(splitPaintReference(text, id, fallback) ? fallback : text, c);
    });
}

bool SVGTranslator::parseStyleColour(const QString &text, const QDomElement &element, QColor &colour,
                                     bool &noPaint) const
{
    return scanStyleColour(text, colour, noPaint, [this, &element](const QString &value, QColor &c) {
        return readPaint(value, element, c);
    });
}

bool SVGTranslator::readPaint(const QString &input, const QDomElement &element, QColor &colour) const
{
    QString text = input.trimmed();
    QString id;
    QString fallback;
    if (splitPaintReference(text, id, fallback)) {
        // A paint server: its first stop's colour picks the layer. A
        // reference to nothing falls back to the colour after it, if any.
        const QDomElement server = element.isNull() || id.isEmpty() ? QDomElement() : paintServer(element, id);
        if (!server.isNull()) {
            const QColor first = paintServerColour(server);
            setRgbKeepingAlpha(colour, first.red(), first.green(), first.blue());
            return true;
        }
        text = fallback;
    }
    if (text.compare(QLatin1String("currentColor"), Qt::CaseInsensitive) == 0) {
        if (element.isNull())
            return false;
        const QColor current = currentColour(element);
        setRgbKeepingAlpha(colour, current.red(), current.green(), current.blue());
        return true;
    }
    return readPlainPaint(text, colour);
}

QColor SVGTranslator::currentColour(const QDomElement &element) const
{
    // The color property, inherited: the nearest element that sets it.
    for (QDomElement e = element; !e.isNull();) {
        QString value;
        bool set = styleDeclaration(e.attribute(QStringLiteral("style")), u"color", value);
        if (!set)
            set = styleDeclaration(classStyle(e), u"color", value);
        if (!set && e.hasAttribute(QStringLiteral("color"))) {
            value = e.attribute(QStringLiteral("color")).trimmed();
            set = true;
        }
        QColor c;
        if (set && parseColour(value, c))
            return c;
        const QDomNode up = e.parentNode();
        if (!up.isElement())
            break;
        e = up.toElement();
    }
    return QColor(0, 0, 0); // the initial colour
}

QDomElement SVGTranslator::paintServer(const QDomElement &element, const QString &id) const
{
    // Indexed once per document (its root element, held here, tells one
    // parse from the next): every gradient and pattern by id, the first of
    // an id winning.
    const QDomElement root = element.ownerDocument().documentElement();
    if (m_paintServerRoot != root) {
        m_paintServerRoot = root;
        m_paintServers.clear();
        QDomElement e = root;
        while (!e.isNull()) {
            const QString name = svgLocalName(e);
            if (name == QLatin1String("linearGradient") || name == QLatin1String("radialGradient")
                || name == QLatin1String("pattern")) {
                const QString key = e.attribute(QStringLiteral("id"));
                if (!key.isEmpty() && !m_paintServers.contains(key))
                    m_paintServers.insert(key, e);
            }
            // Depth first without recursion.
            QDomElement next = e.firstChildElement();
            while (next.isNull() && !e.isNull()) {
                next = e.nextSiblingElement();
                if (next.isNull()) {
                    const QDomNode up = e.parentNode();
                    e = up.isElement() ? up.toElement() : QDomElement();
                }
            }
            e = next;
        }
    }
    return m_paintServers.value(id);
}

QColor SVGTranslator::paintServerColour(const QDomElement &server) const
{
    // A gradient without stops of its own takes those of the one it names;
    // a pattern, or a gradient with none at all, counts as black.
    QDomElement gradient = server;
    for (int link = 0; link < kMaxGradientLinks && !gradient.isNull(); ++link) {
        if (svgLocalName(gradient) == QLatin1String("pattern"))
            break;
        for (QDomElement stop = gradient.firstChildElement(); !stop.isNull(); stop = stop.nextSiblingElement()) {
            if (svgLocalName(stop) != QLatin1String("stop"))
                continue;
            QString value;
            if (!styleDeclaration(stop.attribute(QStringLiteral("style")), u"stop-color", value))
                value = stop.attribute(QStringLiteral("stop-color"));
            QColor c;
            if (value.trimmed().compare(QLatin1String("currentColor"), Qt::CaseInsensitive) == 0)
                return currentColour(stop);
            // The initial stop colour is black.
            return parseColour(value, c) ? c : QColor(0, 0, 0);
        }
        QString href = gradient.attribute(QStringLiteral("xlink:href"));
        if (href.isEmpty())
            href = gradient.attribute(QStringLiteral("href"));
        if (!href.startsWith(QLatin1Char('#')))
            break;
        gradient = paintServer(gradient, href.mid(1));
    }
    return QColor(0, 0, 0);
}

bool SVGTranslator::parseColour(const QString &input, QColor &colour)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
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
        setRgbKeepingAlpha(colour, r, g, b);
        return true;
    }
    // rgb(), rgba(), hsl() and hsla() in any case, with commas or blanks;
    // an alpha value is read past and does not count.
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open > 0 && text.endsWith(QLatin1Char(')'))) {
        const QString function = text.left(open).trimmed().toLower();
        const bool rgb = function == QLatin1String("rgb") || function == QLatin1String("rgba");
        const bool hsl = function == QLatin1String("hsl") || function == QLatin1String("hsla");
        if (!rgb && !hsl)
            return false;
        const QStringList parts = colourArguments(text.mid(open + 1, text.size() - open - 2));
        if (parts.size() != 3 && parts.size() != 4)
            return false;
        int v[3];
        if (rgb) {
            for (int i = 0; i < 3; ++i)
                v[i] = rgbChannel(parts.at(i));
        } else {
            hslToRgb(hueDegrees(parts.at(0)), fraction(parts.at(1)), fraction(parts.at(2)), v);
        }
        setRgbKeepingAlpha(colour, v[0], v[1], v[2]);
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
