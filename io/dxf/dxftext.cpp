// DXF text: TEXT, ATTRIB and MTEXT records as editable text shapes with the
// inline codes they honour, and the OBJECTS section's dictionaries and
// records that hold MTEXT raw strings.

#include "io/dxf/dxftranslator.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/matrix2.h"
#include "app/core/rect2.h"
#include "model/document/appprefs.h"
#include "model/shapes/fontentry.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/textmetrics.h"
#include "model/shapes/textshape.h"

#include <QDebug>
#include <QFont>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr float kDegToRad = 0.017453292f;
// Brace groups one text may have reduced; each pass rewrites the text, so a
// hostile string of many groups is cut short here (the rest keeps braces).
constexpr int kMaxBraceGroups = 1024;

bool debugOn()
{
    return debugLogFlag.load(std::memory_order_relaxed);
}

const AppPrefs *prefs()
{
    return appState().prefs;
}

// Callers pass a scale pair here, not a position. importFile applies the same preference factors
// to the whole group at the end, so for unrotated text a factor of -1 is met twice and cancels
// out, and the glyphs are not mirrored.
Point2 deviceCoords(const Point2 &p)
{
    return prefs() ? prefs()->toDeviceCoords(p) : p;
}

// Looks one character back only. The i > 0 test keeps index 0 from reading in front of the text.
bool escaped(const QString &text, qsizetype i)
{
    return i > 0 && text.at(i - 1) == QLatin1Char('\\');
}

// Removes the font codes ("\f" or "\F" through ";") and a group's braces;
// the first code gives the font name and the bold and italic switches.
void parseFontCodes(QString &text, QString &fontName, bool &bold, bool &italic)
{
    if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))) {
        text.chop(1);
        text.remove(0, 1);
    }
    // Both switches are reset even if no code follows, but fontName is written only when a name is
    // found. A caller can therefore pass in the style's font and keep it as the default.
    bold = false;
    italic = false;
    bool first = true;
    // One pass with an output buffer: after each removal the search goes on
    // one character behind the removed code.
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Traced for "\fArial|b1|i0;Hi": j stops at 0, the semicolon is at 13, the font becomes Arial
    // and bold is set. The H after the code is copied, i becomes 15, and the rest "i" is appended
    // below, which leaves "Hi".
    while (i < n) {
        qsizetype j = i;
        while (j + 1 < n
               && !(text.at(j) == QLatin1Char('\\') && text.at(j + 1).toLower() == QLatin1Char('f')))
            ++j;
        if (j + 1 >= n)
            break;
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), j + 2);
        if (semicolon < 0)
            break; // no later code can end either
        const QString switches = text.mid(j + 2, semicolon - j - 2);
        if (debugOn())
            qDebug() << switches;
        for (const QString &part : switches.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            if (part == QLatin1String("b0") || part == QLatin1String("i0"))
                continue;
            if (part == QLatin1String("b1")) {
                if (first)
                    bold = true;
            } else if (part == QLatin1String("i1")) {
                // Only the first code may set anything, since the shape carries one font and one
                // pair of switches for its whole text. Later codes are still cut out of the text.
                if (first)
                    italic = true;
            } else if (part.startsWith(QLatin1Char('c')) || part.startsWith(QLatin1Char('p'))) {
                // The test is case-sensitive, so a switch such as "c0" or "p34" is ignored while
                // "Courier" still counts as a font name.
                continue;
            } else if (first) {
                fontName = part;
                if (debugOn())
                    qDebug() << "Font:" << part;
            }
        }
        first = false;
        out += QStringView(text).mid(i, j - i);
        // The character after the code is passed over by the next search.
        if (semicolon + 1 < n)
            out += text.at(semicolon + 1);
        // This can be one past the end when the code closes the text, hence the test before the
        // rest is copied.
        i = semicolon + 2;
    }
    if (i < n)
        out += QStringView(text).mid(i);
    text = out;
}

// The number between the first "\<letter>" and the ";" after it.
bool parseCodeNumber(const QString &text, QLatin1Char letter, QString &number)
{
    // The search is case-sensitive and looks at the first occurrence only, so "\H" and "\h" are
    // different codes. "\H2.5;abc" gives "2.5" for the letter H.
    const qsizetype at = text.indexOf(QStringLiteral("\\") + letter);
    if (at < 0)
        return false;
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'), at + 2);
    if (semicolon < 0)
        return false;
    number = text.mid(at + 2, semicolon - at - 2);
    return true;
}

// The code's number when it reads as a finite float; value is kept otherwise.
bool parseCodeFloat(const QString &text, QLatin1Char letter, float &value)
{
    QString number;
    if (!parseCodeNumber(text, letter, number))
        return false;
    bool ok = false;
    // A relative height such as "\H0.7x;" arrives as "0.7x", which toFloat refuses, so the
    // caller's value stays. toFloat does accept "inf" and "nan", which is why the result is also
    // tested for being finite.
    const float v = number.toFloat(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

void parseColorCode(const QString &text, QColor &colour)
{
    QString number;
    if (!parseCodeNumber(text, QLatin1Char('c'), number))
        return;
    bool ok = false;
    // The number packs red in the lowest byte, then green, then blue: 255 is pure red and 65280
    // pure green. The masks keep each channel within 0 to 255 even for a negative number.
    const int n = number.toInt(&ok, 10);
    if (ok)
        colour = QColor(n & 255, (n >> 8) & 255, (n >> 16) & 255, 255);
}

// Every code of the letter goes: the toggles as two characters, the others
// through the next ";" (or the end). One pass; a removal can only make a new
// code where the text before it ends in a backslash.
void stripMTextCode(QChar letter, QString &text)
{
    static const QString toggles = QStringLiteral("OoLlKkX");
    const bool toggle = toggles.contains(letter);
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // The test looks at the output, not at the source text, so a backslash that a removal has
        // brought next to the letter counts too. For 'H', "\H2.5;Hi" loses its first six
        // characters, and the second H stays because no backslash is left before it.
        if (c == letter && out.endsWith(QLatin1Char('\\'))) {
            out.chop(1);
            if (!toggle) {
                const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i + 1);
                // With no semicolon the code has no end, so i = n stops the loop and the remaining
                // text goes with it.
                i = semicolon < 0 ? n : semicolon;
            }
            continue;
        }
        out += c;
    }
    text = out;
}

// The result uses the same scale as TextShape::alignH (0 left, 1 centre, 2 right), with -1 for no
// match. The table's order decides, not the order in the text: a text holding both "\pxqc;" and
// "\pxql;" counts as left.
int mtextParagraphAlignment(const QString &text)
{
    struct Pattern
    {
        QRegularExpression expression;
        int result;
        const char *message;
    };
    // Compiled once, not for every MTEXT.
    static const Pattern patterns[] = {
        {QRegularExpression(QStringLiteral("\\\\pxql;")), 0, "xrec left found:"},
        {QRegularExpression(QStringLiteral("\\\\pxqc;")), 1, "xrec centered found:"},
        {QRegularExpression(QStringLiteral("\\\\pxqr;")), 2, "xrec right found:"},
        {QRegularExpression(QStringLiteral("\\\\W[0-9]+\\.[0-9]+; ")), 1, "AC1015 positioning found:"},
        {QRegularExpression(QStringLiteral("\\\\pi[0-9]+\\.[0-9]+;")), 1, "AC1018 positioning found:"},
    };
    for (const Pattern &p : patterns) {
        if (p.expression.match(text).hasMatch()) {
            if (debugOn())
                qDebug() << p.message << text;
            return p.result;
        }
    }
    if (debugOn())
        qDebug() << "No position found" << text;
    return -1;
}

// Reduces every brace group to its content; the first group's font code
// sets the font. False when the text holds no group.
bool reduceBraceGroups(QString &text, QString &fontName, bool &bold, bool &italic)
{
    // The text shrinks while it is scanned. "{\fArial|b1;A} {B}" becomes "A {B}" with the search
    // resuming at 1, then "A B".
    qsizetype pos = 0;
    int groups = 0;
    while (groups < kMaxBraceGroups) {
        qsizetype open = pos;
        while (open < text.size() && !(text.at(open) == QLatin1Char('{') && !escaped(text, open)))
            ++open;
        if (open >= text.size())
            break;
        // The nearest unescaped closing brace ends the group, so nesting is undone step by step:
        // "{a{b}c}" turns into "a{bc}" and then into "abc".
        qsizetype close = open + 1;
        while (close < text.size() && !(text.at(close) == QLatin1Char('}') && !escaped(text, close)))
            ++close;
        // An opening brace without a partner ends the search and stays in the text. If it was the
        // first one, the function returns false and the caller parses the whole text for font
        // codes instead.
        if (close >= text.size())
            break;
        QString g = text.mid(open, close - open + 1);
        if (groups == 0) {
            parseFontCodes(g, fontName, bold, italic);
        } else {
            // Later groups are parsed into throwaway variables: their codes must leave the text,
            // but they must not change the font already chosen.
            QString name;
            bool b = false;
            bool i = false;
            parseFontCodes(g, name, b, i);
        }
        text.replace(open, close - open + 1, g);
        pos = open + 1;
        ++groups;
    }
    return groups > 0;
}

// The size of a text whose capitals are height tall, from the font's
// metrics at pixel size 100; a font without a cap height keeps the height.
struct TextSize
{
    float size = 0.0f;
    double ascent = 0.0;
    double descent = 0.0;
    double lineHeight = 0.0;
};

TextSize measure(const FontEntry &font, float height)
{
    // The measuring size is set on a copy, so the font given to the shape keeps its own size.
    FontEntry copy = font;
    copy.setPixelSize(100);
    const TextMetrics metrics(copy);
    TextSize t;
    const int cap = metrics.capHeight();
    // If capitals measure 70 at pixel size 100, a wanted height of 7 gives a size of 10. The other
    // three values stay in units of pixel size 100, so they are of use only as ratios to each
    // other.
    t.size = cap != 0 ? height * 100.0f / float(cap) : height;
    t.ascent = metrics.ascent();
    t.descent = metrics.descent();
    t.lineHeight = metrics.height();
    return t;
}

} // namespace

FontEntry DXFTranslator::findFont(const QString &requested)
{
    const FontRegistry &registry = fontRegistry();
    const QString fallback = prefs() ? prefs()->defaultFontName : QStringLiteral("Arial");
    QString name = requested.isEmpty() ? fallback : requested;
    FontEntry result;
    // The lower-cased copy serves the suffix tests only; the registry is asked with the name's own
    // capitals. "romans.shx" is looked up as "romans" among the SHX fonts.
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".shx"))) {
        name.chop(4);
        if (registry.hasShxFont(name))
            result = registry.shxFont(name);
    } else if (lower.endsWith(QLatin1String(".ttf")) || lower.endsWith(QLatin1String(".otf"))) {
        name.chop(4);
        if (registry.hasSystemFont(name))
            result = registry.systemFont(name);
    } else if (registry.contains(name)) {
        result = registry.findFont(name);
    }
    if (result.family.isEmpty())
        result = registry.fontOrStandIn(fallback);
    return result;
}

// Called once readMText has consumed the 102 that opens a group; it reads through to the closing
// 102 and returns the last 360 value between them. A group without a 360 gives an empty handle.
QString DXFTranslator::readDictionaryHandle()
{
    QString handle;
    int code = 0;
    QByteArray value;
    for (;;) {
        // The position is saved before each pair because ENDSEC can be recognised only after it
        // has been read, and it then has to be given back.
        const qint64 before = pos;
        if (!readPair(code, value))
            return QString();
        if (code == 360) {
            handle = QString::fromUtf8(value);
        } else if (code == 102) {
            return handle;
        } else if (code == 0 && value == "ENDSEC") {
            pos = before; // the section's end is the caller's
            return QString();
        }
    }
}

// First link of a chain that readMText follows: this dictionary's handle leads to an XRECORD's
// handle, and that one to the raw string. The links must exist before any MTEXT is read, so
// importFile reads OBJECTS ahead of BLOCKS and ENTITIES.
void DXFTranslator::readDictionary()
{
    QString handle;
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
        if (code == 5) {
            handle = QString::fromUtf8(value);
        } else if (code == 3 && value == "ACAD_MTEXT_2008_RT") {
            // The entry's name and its handle are two consecutive pairs, so the handle is fetched
            // at once. It is kept only if the dictionary's own handle (code 5) came earlier in the
            // record.
            if (!readPair(code, value))
                return;
            if (code == 360 && !handle.isEmpty()) {
                mtextDictionaries.insert(handle, QString::fromUtf8(value));
                return;
            }
        }
    }
}

void DXFTranslator::readXRecord()
{
    QString handle;
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
        if (code == 5) {
            handle = QString::fromUtf8(value);
        } else if (code == 1) {
            if (!handle.isEmpty())
                xrecordStrings.insert(handle, QString::fromUtf8(value));
            // Only the first code 1 string counts. The return comes even without a handle, as
            // there would be no key to store the string under.
            return;
        }
    }
}

void DXFTranslator::readText()
{
    readSingleLineText(false);
}

void DXFTranslator::readAttrib()
{
    readSingleLineText(true);
}

void DXFTranslator::readSingleLineText(bool attrib)
{
    int code = 0;
    QByteArray value;
    // Takes the common fields ahead of the point, so that the loop below begins at code 10. A
    // record whose next code is not 10 is dropped before any shape exists.
    readFieldsBeforePoint();
    int next = 0;
    if (!peekCode(next) || next != 10)
        return;

    QString text;
    QString styleName = QStringLiteral("STANDARD");
    Point2 insertion, alignment;
    float height = 0.0f, widthFactor = 1.0f, rotation = 0.0f;
    int hj = 0, vj = 0;
    bool hjSeen = false, vjSeen = false;
    // One bit for each required field: 1 and 2 for the insertion point, 4 for the height, 8 for
    // the code 1 text. All four make the 15 tested after the loop; a code 3 chunk alone does not
    // count as text.
    int seen = 0;
    bool alignmentSeen = false;
    while (recordPair(code, value)) {
        switch (code) {
        case 1: text += QString::fromUtf8(value); seen |= 8; break;
        case 3: text += QString::fromUtf8(value); break;
        case 7: styleName = QString::fromUtf8(value).toUpper(); break;
        case 10: insertion.x = toMmX(real(value)); seen |= 1; break;
        case 20: insertion.y = toMmY(real(value)); seen |= 2; break;
        case 11: alignment.x = toMmX(real(value)); alignmentSeen = true; break;
        case 21: alignment.y = toMmY(real(value)); alignmentSeen = true; break;
        case 40: height = float(real(value)) * unitScale; seen |= 4; break;
        case 41: widthFactor = float(real(value)); break;
        case 50: rotation = float(real(value)); break;
        case 71: break;
        case 72:
            // An ATTRIB keeps the first 72 it gives, a TEXT the last one. The vertical code below
            // follows the same rule.
            if (!attrib || !hjSeen)
                hj = integer(value);
            hjSeen = true;
            break;
        case 73:
        case 74:
            // The vertical justification is code 73 in a TEXT and code 74 in an ATTRIB. Whichever
            // of the two is not meant goes to the common fields.
            if ((code == 73) != attrib) {
                if (!attrib || !vjSeen)
                    vj = integer(value);
                vjSeen = true;
            } else {
                readCommonField(code, value);
            }
            break;
        default: readCommonField(code, value); break;
        }
    }
    // Unusable records leave here, before a shape is made, so nothing has to be withdrawn from the
    // colour map.
    if (!entityVisible || seen != 15 || badNumber || budget.exceeded())
        return;
    // Has to come before enterShape, which files the shape under entityColor. From that call on,
    // the shape may be left only through placeShape or discardShape.
    parseColorCode(text, entityColor);
    auto *shape = new TextShape;
    shape->weld = 0;
    enterShape(shape);

    Matrix2 r = Matrix2::identity;
    r.setRotation(rotation * -kDegToRad);
    const Point2 s = deviceCoords(Point2(widthFactor, 1.0f));
    Matrix2 m = Matrix2::identity;
    m.scale(s);
    m = m * r;
    // 4 is the "middle" justification and is treated as centred for a TEXT. Values still outside 0
    // to 2 after this become left when alignH is set.
    if (!attrib && hj == 4)
        hj = 1;
    // The second point (11/21) counts only for a text that is justified away from the default; if
    // it is missing, the insertion point serves.
    m.setTranslation((hj != 0 || vj != 0) && alignmentSeen ? alignment : insertion);
    shape->setTransform(m);

    QString fontName;
    const auto style = textStyles.constFind(styleName);
    if (!styleName.isEmpty() && style != textStyles.constEnd()) {
        // A family name from the style's extended data wins over the font file, and an inline font
        // code parsed below wins over both.
        fontName = style->fontFile.toLower();
        if (!style->fontFamily.isEmpty())
            fontName = style->fontFamily;
    }
    bool bold = false, italic = false;
    if (!reduceBraceGroups(text, fontName, bold, italic))
        parseFontCodes(text, fontName, bold, italic);
    float codeHeight = 0.0f;
    // An inline height replaces code 40 and is in drawing units as well: "\H2.5;" in a drawing in
    // inches gives 63.5 mm.
    if (parseCodeFloat(text, QLatin1Char('H'), codeHeight))
        height = codeHeight * unitScale;
    shape->alignH = hj >= 0 && hj <= 2 ? hj : 0;
    // Here 2 is middle, 3 is top and all else is the baseline or bottom, while the shape counts 0
    // top, 1 middle, 2 bottom.
    shape->alignV = vj == 2 ? 1 : vj == 3 ? 0 : 2;
    shape->font = findFont(fontName);
    shape->bold = bold;
    shape->italic = italic;
    const TextSize t = measure(shape->font, height);
    // Baseline text needs no shift, and a zero line height must not reach the divisions. With
    // ascent 80, descent 20, line height 100 and size 10, middle gives a shift of 2 and top a
    // shift of 6.
    if (t.lineHeight != 0.0 && shape->alignV != 2) {
        const double dy = shape->alignV == 1
                              ? -((t.ascent - t.lineHeight) / t.lineHeight) * t.size
                              : -((t.descent - t.ascent) / t.lineHeight) * t.size;
        Matrix2 shift = Matrix2::identity;
        shift.translate(Point2(0.0f, float(dy)));
        m = m * shift;
        shape->setTransform(m);
    }
    // The text may have consisted of nothing but codes, so it can be empty only now. The shape is
    // already entered and has to be withdrawn, not just deleted.
    if (text.isEmpty()) {
        discardShape(shape);
        return;
    }
    shape->height = t.size;
    shape->setText(text);
    placeShape(shape);
}

void DXFTranslator::readMText()
{
    QString text;
    QString styleName = QStringLiteral("STANDARD");
    Point2 insertion;
    float height = 0.0f, refWidth = 0.0f, spacing = 1.0f, rotation = 0.0f;
    double dirX = 1.0, dirY = 0.0;
    int attachment = 1;
    QString dictionary;
    int seen = 0;
    int code = 0;
    QByteArray value;
    bool ended = false; // code 101: the rest is passed over by the caller
    while (!ended && recordPair(code, value)) {
        switch (code) {
        case 1: text += QString::fromUtf8(value); seen |= 1; break;
        case 3: text += QString::fromUtf8(value); break;
        case 7: styleName = QString::fromUtf8(value).toUpper(); break;
        case 10: insertion.x = toMmX(real(value)); seen |= 2; break;
        case 20: insertion.y = toMmY(real(value)); seen |= 4; break;
        // The direction vector (11/21) and the angle (50) describe the same thing, and each resets
        // the other, so the one given last in the record wins.
        case 11: dirX = real(value); rotation = 0.0f; break;
        case 21: dirY = real(value); rotation = 0.0f; break;
        case 40: height = float(real(value)) * unitScale; seen |= 8; break;
        case 41: refWidth = float(real(value)) * unitScale; break;
        // Kept as the gap between lines in shares of the text size: a factor of 1 gives 0, and 1.4
        // gives 0.55, which is stored as a lineSpacing of 55.
        case 44: spacing = (float(real(value)) - 1.0f) * 1.375f; break;
        case 50:
            rotation = float(real(value));
            dirX = 1.0;
            dirY = 0.0;
            break;
        case 71: attachment = integer(value); break;
        case 72: break;
        case 101: ended = true; break;
        case 102: dictionary = readDictionaryHandle(); break;
        default: readCommonField(code, value); break;
        }
    }
    // The insertion point, the height and the text are needed; the
    // reference width (41, none: no width limit), the attachment (71,
    // top left) and the drawing direction (72) have their defaults.
    if (!entityVisible || seen != (1 | 2 | 4 | 8) || badNumber || budget.exceeded())
        return;
    // Only 1 to 9 name a place on the text's box.
    if (attachment < 1 || attachment > 9)
        attachment = 1;
    parseColorCode(text, entityColor);
    auto *shape = new TextShape;
    shape->weld = 0;
    enterShape(shape);

    // The untouched vector (1, 0) means that code 50 decides. Otherwise the vector is turned into
    // degrees in the same sense: (0, 1) gives 270, the same direction as the -90 that a rotation
    // of 90 gives.
    const float angle = dirX == 1.0 && dirY == 0.0
                            ? -rotation
                            : float((6.2831855 - std::atan2(dirY, dirX)) * 57.29578);
    Matrix2 t = Matrix2::identity;
    if (angle != 0.0f)
        t.setRotation(angle * kDegToRad);
    t.setTranslation(insertion);

    // A miss at either lookup gives an empty string, and handles are stored only when they are not
    // empty. A text without a matching dictionary thus keeps what codes 1 and 3 gave.
    const QString raw = xrecordStrings.value(mtextDictionaries.value(dictionary));
    if (!raw.isEmpty()) {
        text = raw;
        if (debugOn())
            qDebug() << "MTEXT using xrecord raw string instead of code 1 string";
    }
    QString fontName;
    float styleWidth = 1.0f;
    const auto style = textStyles.constFind(styleName);
    if (!styleName.isEmpty() && style != textStyles.constEnd()) {
        fontName = style->fontFile.toLower();
        if (!style->fontFamily.isEmpty())
            fontName = style->fontFamily;
        styleWidth = style->widthFactor;
    }
    float w = 1.0f;
    parseCodeFloat(text, QLatin1Char('W'), w);
    // The inline width multiplies the style's factor: "\W0.8;" with a style of 1.5 gives 1.2. The
    // height is not stretched.
    const Point2 s = deviceCoords(Point2(w * styleWidth, 1.0f));
    Matrix2 m = Matrix2::fromScale(1.0f);
    m.scale(s);
    m = m * t;
    shape->setTransform(m);

    bool bold = false, italic = false;
    if (!reduceBraceGroups(text, fontName, bold, italic))
        parseFontCodes(text, fontName, bold, italic);
    float codeHeight = 0.0f;
    if (parseCodeFloat(text, QLatin1Char('H'), codeHeight))
        height = codeHeight * unitScale;
    // Attachments run row by row from the top left, so 6 gives column 2 (right) and row 1
    // (middle).
    int alignH = (attachment - 1) % 3;
    const int alignV = (attachment - 1) / 3;
    shape->font = findFont(fontName);
    shape->bold = bold;
    shape->italic = italic;
    const TextSize ts = measure(shape->font, height);

    const qsizetype breaks = text.count(QLatin1String("\\P"));
    const qsizetype lines = breaks + 1;
    shape->height = ts.size;
    shape->lineSpacing = spacing * 100.0f;
    // The height of the whole block, needed only for several lines. Three lines of size 10 with a
    // spacing of 0.2 give 30 + 4 = 34; with a height of 7, dy is then -41 for the top row, -13.5
    // for the middle and 0 for the bottom.
    const float k = lines > 1 ? float(lines) * ts.size + float(breaks) * ts.size * spacing : 0.0f;
    const float dy = alignV == 0 ? -height - k : alignV == 1 ? (height - k) * 0.5f : 0.0f;

    float xOffset = 0.0f;
    // Must run before the codes are stripped below. A paragraph code overrules the column that the
    // attachment gave.
    const int paragraph = mtextParagraphAlignment(text);
    if (paragraph >= 0) {
        alignH = paragraph;
    } else if (debugOn()) {
        qDebug() << "UNHANDLED JUSTIFICATION:" << paragraph;
    }
    // Without a paragraph code a text placed by its dictionary keeps its
    // column's alignment, with the offset that goes with it.
    if (paragraph >= 0 || !dictionary.isEmpty())
        xOffset = alignH == 0 ? 0.0f : alignH == 1 ? std::trunc(refWidth * 0.5f) : std::trunc(refWidth);
    shape->alignH = alignH;
    // This counts 1 left, 2 centre, 0 right, unlike alignH. With a reference width of 25, centred
    // text has an xOffset of 12: attachment 1 gives a dx of 12, attachment 3 gives -13.
    const int column = attachment % 3;
    const float dx = column == 0   ? std::trunc(xOffset - refWidth)
                     : column == 1 ? std::trunc(xOffset)
                                   : std::trunc(xOffset - refWidth * 0.5f);
    // The row has already gone into dy, so the shape itself is set to the bottom whatever the
    // attachment.
    shape->alignV = 2;
    Matrix2 shift = Matrix2::identity;
    shift.translate(Point2(dx * s.x, dy * s.y));
    m = shift * m;
    shape->setTransform(m);

    text.replace(QLatin1String("\\P"), QLatin1String("\n"));
    // Case matters to stripMTextCode, so both forms of a letter are listed where both are codes.
    // The width, height and paragraph codes have been read by now; stripping them sooner would
    // lose their values.
    for (const char letter : {'W', 'H', 'A', 'C', 'c', 'X', 'O', 'o', 'L', 'l', 'K', 'k', 'p', 'Q'})
        stripMTextCode(QLatin1Char(letter), text);
    text.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    // The backslash before a literal brace had to stay until now, because reduceBraceGroups tells
    // such a brace from a group by it.
    text.replace(QLatin1String("\\{"), QLatin1String("{"));
    text.remove(QLatin1String("{}"));
    text.remove(QLatin1String("{ }"));

    if (text.isEmpty()) {
        discardShape(shape);
        return;
    }
    shape->setText(text);
    // On false the shape has already been deleted, so it must not be touched again.
    if (!placeShape(shape))
        return;
    // Only the finished text has real bounds. The shape is moved so that the attachment's point on
    // its box falls on the insertion point (attachment 5 uses the centre), which replaces the
    // estimate made with dx and dy.
    if (dictionary.isEmpty()) {
        const Rect2 b = shape->bounds();
        const Point2 a = b.anchorPoint((attachment - 1) % 3, (attachment - 1) / 3);
        shape->translate(insertion - a);
    }
}
