// The text shape's caret geometry for on-canvas editing: where the caret sits
// before a character, which character a point hits, and moves between lines.

#include "model/shapes/textshape.h"

#include "app/core/linemath.h"
#include "model/shapes/textmetrics.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Advance of the first n characters; the SHX measure reads n < 1 as the
// whole text, so no characters is answered here.
float advanceOfFirst(const TextMetricsF &metrics, const QString &s, int n)
{
    return n <= 0 ? 0.0f : float(metrics.horizontalAdvance(s, n));
}

// Right-to-left indices count from the other end; the last character is
// the furthest a mirrored index goes.
int mirroredIndex(int length, int index)
{
    // With length 5, index 5 gives 0 and index 2 gives 3, while index 0 would give 5 and is held
    // at 4. For length 0 the inner minimum is -1, which the outer maximum lifts to 0.
    return std::max(0, std::min(length - index, length - 1));
}

float dot(const Point2 &a, const Point2 &b)
{
    return a.x * b.x + a.y * b.y;
}

} // namespace

Point2 TextShape::caretPoint(int index, bool world)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int column = std::max(0, index);
    int lineIndex = 0;
    // The index runs through the whole text, so leaving a line uses up its characters plus one for
    // the line feed. In "ab\ncd" index 2 stays at the end of the first line and 3 becomes column 0
    // of the second. An index past the text stops at the end of the last line. An empty text
    // splits into one empty string, so the first at() is in range.
    while (column > lines.at(lineIndex).size()) {
        if (lineIndex + 1 >= lines.size()) {
            column = int(lines.at(lineIndex).size());
            break;
        }
        column -= int(lines.at(lineIndex).size()) + 1;
        ++lineIndex;
    }
    const QString &line = lines.at(lineIndex);
    float squeeze = 1.0f;
    const Point2 origin = lineOrigin(line, lineIndex, -1, squeeze);

    prepareFont();
    const TextMetricsF metrics(font);
    // Metrics are in units of designSize and k takes them to the shape's own units. charIndexAt
    // builds the same k, and the two must stay alike for a click to find the caret that is drawn.
    const float k = height / designSize * fitScale();
    const TextMirrorFlags mirror = textMirrorFlags();
    const float mx = mirror.mirrorX ? -1.0f : 1.0f;
    const float my = mirror.mirrorY ? 1.0f : -1.0f;
    const float w = advanceOfFirst(metrics, line, column);
    const Point2 p(w * k * squeeze * mx + origin.x,
                   origin.y - lineHeightOf(metrics) * k * my * 0.5f);
    // The unmapped point lets charIndexOnAdjacentLine step along the shape's own vertical,
    // whatever rotation the transform holds.
    return world ? transform.map(p) : p;
}

int TextShape::charIndexAt(const Point2 &worldPoint)
{
    // On a path the world point is compared with caretSegments directly, without the inverse
    // transform used further down. The strict comparison in the loop keeps the earlier of two
    // equally near segments.
    if (path) {
        if (caretSegments.isEmpty())
            return 0;
        int nearest = 0;
        float best = distanceToSegment(worldPoint, caretSegments.at(0).a, caretSegments.at(0).b);
        for (int i = 1; i < caretSegments.size(); ++i) {
            const float d = distanceToSegment(worldPoint, caretSegments.at(i).a, caretSegments.at(i).b);
            if (d < best) {
                best = d;
                nearest = i;
            }
        }
        // The segment stands across the path, so before or after the
        // character is decided along the path: the segment turned a quarter,
        // the way round that the mirror parity of the layout gives.
        const CaretSegment &seg = caretSegments.at(nearest);
        const Point2 up = seg.b - seg.a;
        const TextMirrorFlags mirror = textMirrorFlags();
        const Point2 along = mirror.mirrorX == mirror.mirrorY ? Point2(up.y, -up.x)
                                                              : Point2(-up.y, up.x);
        // With equal mirrors, up = (0, 1) gives along = (1, 0), so a point to the right has a
        // positive product and the caret goes after the character, at nearest + 1.
        int index = nearest + (dot(worldPoint - seg.a, along) > 0.0f ? 1 : 0);
        if (rtl)
            index = mirroredIndex(int(text.size()), index);
        return index;
    }

    const Point2 p = inverseTransform().map(worldPoint);
    prepareFont();
    const TextMetricsF metrics(font);
    const float lineHeight = lineHeightOf(metrics) * fitScale();
    const float total = float(lineCount) * lineHeight;
    const TextMirrorFlags mirror = textMirrorFlags();
    const float my = mirror.mirrorY ? 1.0f : -1.0f;
    const float ys = my * height / designSize;

    const bool bent = bendValid != 0;
    const float r = bent ? bendRadius() : 0.0f;
    // Bent text lies around a circle centred at (0, r), so the distance from that centre takes the
    // place of the height when the line is picked.
    const float v = bent ? (p - Point2(0.0f, r)).length() : p.y;

    const QStringList lines = text.split(QLatin1Char('\n'));
    int found = -1;
    for (int i = 0; i < lines.size(); ++i) {
        float top = 0.0f;
        if (alignV == 0)
            top = total;
        else if (alignV == 1)
            top = total / 2.0f;
        top -= float(lineCount - 1 - i) * lineHeight;
        float e0 = (top - lineHeight) * ys;
        float e1 = top * ys;
        if (bent) {
            e0 = std::abs(r - e0);
            e1 = std::abs(r - e1);
        }
        // The sign of ys and the change to radii can swap the two edges, hence min and max. The
        // interval is half open, so an edge shared by two straight lines of text belongs to one of
        // them.
        if (std::min(e0, e1) <= v && v < std::max(e0, e1))
            found = i;
    }
    if (found < 0)
        return 0;

    int base = 0;
    for (int i = 0; i < found; ++i)
        base += int(lines.at(i).size()) + 1;

    const QString &line = lines.at(found);
    float squeeze = 1.0f;
    const Point2 origin = lineOrigin(line, found, -1, squeeze);
    float x = p.x;
    if (bent) {
        // Unrolls the bend: the angle times the line's own radius is the distance along the line.
        // With r = 100, origin.y = 0 and the point (100, 100), theta is a quarter turn and x about
        // 157. The second form keeps x positive to the right when r is negative.
        const float theta = r >= 0.0f ? std::atan2(p.x, r - p.y) : -std::atan2(-p.x, p.y - r);
        x = theta * std::abs(r - origin.y);
    }
    const float k = height / designSize * fitScale();
    const float mx = mirror.mirrorX ? -1.0f : 1.0f;
    const int length = int(line.size());
    int column = 0;
    float bestDistance = 0.0f;
    for (int j = 0; j <= length; ++j) {
        // A line has length + 1 caret places, the one after its last character included, and each
        // x is worked out as in caretPoint.
        const float xj = advanceOfFirst(metrics, line, j) * squeeze * mx * k + origin.x;
        const float d = std::abs(xj - x);
        if (j == 0 || d < bestDistance) {
            bestDistance = d;
            column = j;
        }
    }
    if (rtl)
        column = mirroredIndex(length, column);
    return base + column;
}

int TextShape::charIndexOnAdjacentLine(int index, int lineDelta)
{
    Point2 p = caretPoint(index, false);
    prepareFont();
    const TextMetricsF metrics(font);
    const float k = height / designSize * fitScale();
    const float sign = textMirrorFlags().mirrorY ? 1.0f : -1.0f;
    p.y += float(lineDelta) * lineHeightOf(metrics) * k * sign;
    return charIndexAt(transform.map(p));
}

float TextShape::charAdvance(const QString &s, int i)
{
    if (i < 0 || i >= s.size())
        return 0.0f;
    prepareFont();
    const TextMetrics metrics(font);
    const float k = height / designSize * fitScale();
    // Letter spacing is a percentage of designSize, so it is added before k scales the sum: 10
    // with a designSize of 100 adds 10 units to the character's advance.
    return (letterSpacing / 100.0f * designSize + float(metrics.horizontalAdvance(s.at(i)))) * k;
}

TextShape::CaretSegment TextShape::caretSegment(int index) const
{
    // An index at or past the end of the text gives the last character's segment. Empty text makes
    // i -1, and then a single stored segment still serves as the caret.
    int i = std::min(std::max(index, 0), int(text.size()) - 1);
    i = std::min(i, int(caretSegments.size()) - 1);
    if (i >= 0)
        return caretSegments.at(i);
    if (caretSegments.size() == 1)
        return caretSegments.first();
    return CaretSegment{};
}
