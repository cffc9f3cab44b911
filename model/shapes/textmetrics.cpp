// Both metrics classes: system fonts forwarded to Qt, SHX fonts measured in
// single precision on a copy, whole units rounded half away from zero.

#include "model/shapes/textmetrics.h"

#include <QRectF>

#include <cmath>

namespace {

int roundHalfAway(double x)
{
    return int(x >= 0.0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5));
}

// An n of 0 or less measures the whole text; with "abcd", n = 2 measures "ab".
float shxTextWidth(const ShxFont &font, const QString &text, int n)
{
    ShxFont copy = font;
    return copy.textWidth(n < 1 ? text : text.left(n));
}

float shxCharWidth(const ShxFont &font, QChar c)
{
    ShxFont copy = font;
    return copy.charWidth(c);
}

// The products in single precision, as the SHX side keeps its numbers.
float shxAscent(const ShxFont &f)
{
    return f.scale * f.capHeight;
}

float shxDescent(const ShxFont &f)
{
    return f.scale * f.descent;
}

// Half the scaled cap height: scale 0.5 and cap height 10 give 2.5. A result that is not positive,
// NaN included, becomes 1.
double shxStrikeOut(const ShxFont &f)
{
    const float v = f.scale * f.capHeight / 2.0f;
    return v > 0.0f ? double(v) : 1.0;
}

} // namespace

// metrics stays null for an SHX font, so each method has to test isShx before touching it.
TextMetrics::TextMetrics(const FontEntry &fontEntry)
    : entry(fontEntry), isShx(fontEntry.isShx())
{
    if (!isShx)
        metrics = std::make_unique<QFontMetrics>(entry.font);
}

int TextMetrics::horizontalAdvance(const QString &text, int n) const
{
    if (!isShx)
        return metrics->horizontalAdvance(text, n);
    return roundHalfAway(shxTextWidth(entry.shx, text, n));
}

int TextMetrics::horizontalAdvance(QChar c) const
{
    if (!isShx)
        return metrics->horizontalAdvance(c);
    return roundHalfAway(shxCharWidth(entry.shx, c));
}

int TextMetrics::ascent() const
{
    return isShx ? roundHalfAway(shxAscent(entry.shx)) : metrics->ascent();
}

int TextMetrics::descent() const
{
    return isShx ? roundHalfAway(shxDescent(entry.shx)) : metrics->descent();
}

int TextMetrics::height() const
{
    if (!isShx)
        return metrics->height();
    // The sum is rounded once, so it can differ from ascent() plus descent(): 7.4 and 2.4 give 10
    // here, but 7 and 2 separately.
    return roundHalfAway(shxAscent(entry.shx) + shxDescent(entry.shx));
}

int TextMetrics::capHeight() const
{
    // For SHX fonts this equals ascent(), as both come from the scaled cap height.
    return isShx ? roundHalfAway(shxAscent(entry.shx)) : metrics->capHeight();
}

int TextMetrics::strikeOutPos() const
{
    if (!isShx)
        return metrics->strikeOutPos();
    // shxStrikeOut never returns a negative, so adding a half is enough to round; a value such as
    // 0.3 still ends as 0.
    return int(std::trunc(shxStrikeOut(entry.shx) + 0.5));
}

TextMetricsF::TextMetricsF(const FontEntry &fontEntry)
    : entry(fontEntry), isShx(fontEntry.isShx())
{
    if (!isShx)
        metrics = std::make_unique<QFontMetricsF>(entry.font);
}

double TextMetricsF::horizontalAdvance(const QString &text, int n) const
{
    if (isShx)
        return shxTextWidth(entry.shx, text, n);
    // Only -1 stands for the whole text here, so n is turned into a cut string before Qt measures
    // it.
    return metrics->horizontalAdvance(n == -1 ? text : text.left(n));
}

double TextMetricsF::horizontalAdvance(QChar c) const
{
    return isShx ? double(shxCharWidth(entry.shx, c)) : metrics->horizontalAdvance(c);
}

double TextMetricsF::ascent() const
{
    return isShx ? double(shxAscent(entry.shx)) : metrics->ascent();
}

double TextMetricsF::capHeight() const
{
    return isShx ? double(shxAscent(entry.shx)) : metrics->capHeight();
}

double TextMetricsF::strikeOutPos() const
{
    return isShx ? shxStrikeOut(entry.shx) : metrics->strikeOutPos();
}

double TextMetricsF::lineSpacing() const
{
    if (!isShx)
        return metrics->lineSpacing();
    const ShxFont &f = entry.shx;
    // With scale 0.5, cap height 10 and descent 4 this is 2 + 5 + 0.7 = 7.7.
    return double(shxDescent(f)) + double(shxAscent(f))
           + 0.1 * (double(f.capHeight) + double(f.descent)) * double(f.scale);
}

double TextMetricsF::tightWidth(const QString &text, int n) const
{
    if (isShx)
        return shxTextWidth(entry.shx, text, n);
    // The width of the ink alone, without the bearings that horizontalAdvance includes; SHX text
    // uses its ordinary width for both.
    return metrics->tightBoundingRect(n == -1 ? text : text.left(n)).width();
}

double TextMetricsF::tightWidth(const QString &text, double &left) const
{
    if (isShx) {
        left = 0.0;
        return shxTextWidth(entry.shx, text, -1);
    }
    const QRectF r = metrics->tightBoundingRect(text);
    // Where the ink begins relative to the pen. A caller that wants the ink to start at the origin
    // shifts the text by the negative of this.
    left = r.left();
    return r.width();
}
