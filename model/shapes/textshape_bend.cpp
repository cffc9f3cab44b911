// The text shape's curved layouts, apart from the straight one: lines bent
// onto an arc (glyphs distorted or kept upright) and text set along a path.

#include "model/shapes/textshape.h"

#include "app/core/debuglog.h"
#include "model/shapes/pathwalker.h"
#include "model/shapes/textmetrics.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The bend of one line: its centre and the radius its baseline rolls onto.
struct LineBend
{
    Point2 centre;
    // Both callers pass an absolute value and handle zero before the bend is used, because theta()
    // and stretch() divide by it unguarded.
    float lineRadius = 0.0f;

    float theta(const Point2 &p) const { return p.x / lineRadius; }
    // The point is still unbent here, so its distance from the centre is purely vertical: with
    // centre.y 50, a point at y 10 has radius 40 whatever its x.
    float radius(const Point2 &p) const { return std::abs(p.y - centre.y); }

    // Bent position of p; angle receives its rotation.
    Point2 map(const Point2 &p, float &angle) const
    {
        Point2 out;
        angle = mapPointToBend(p, centre, lineRadius, out);
        return out;
    }

    static Point2 rotate(float angle, const Point2 &v)
    {
        Matrix2 m;
        m.setRotation(angle);
        return m.map(v);
    }

    // Stretch of a control offset from the end point p towards the inner
    // point q: arc length over straight length. The comparison is signed on
    // purpose, so only offsets pointing along +x are stretched.
    float stretch(const Point2 &p, const Point2 &q) const
    {
        const float dx = q.x - p.x;
        if (dx <= 1e-6f)
            return 1.0f;
        // The dx cancels out, leaving radius(q) / lineRadius. On the baseline that is 1; at radius
        // 50 over a baseline radius of 40 it is 1.25.
        return std::abs((theta(p) - theta(q)) * radius(q) / dx);
    }
};

// Writes bent contours into the outline. The caller closes contours, since
// closing belongs to the text shape.
struct BentContourWriter
{
    BentContourWriter(PathShape &path, const LineBend &lineBend) : outline(path), bend(lineBend) {}

    PathShape &outline;
    const LineBend &bend;
    // Indices into outline.verts of the contour being written; -1 means none has been started.
    int first = -1;
    int last = -1;
    Point2 lastPoint; // the unbent point of the last vertex

    int append(const Point2 &p)
    {
        float angle = 0.0f;
        const Point2 b = bend.map(p, angle);
        outline.verts.append(Vert(b.x, b.y));
        return int(outline.verts.size()) - 1;
    }

    void moveTo(const Point2 &p)
    {
        // Only a vertex is added here; the primitive follows with the next segment, which needs
        // last as its start.
        first = last = append(p);
        lastPoint = p;
    }

    // A straight segment becomes a cubic with its controls at 5/12 and 7/12,
    // stretched to the arc.
    void lineTo(const Point2 &p1)
    {
        const Point2 p0 = lastPoint;
        // The controls are still in unbent coordinates, as cubicTo does the bending. From (0, y)
        // to (12, y) they sit at x 5 and 7; where the stretch is 1.25 the first moves to 6.25,
        // while the second, whose offset points along -x, stays at 7.
        const Point2 a = (p0 * 7.0f + p1 * 5.0f) / 12.0f;
        const Point2 b = (p0 * 5.0f + p1 * 7.0f) / 12.0f;
        const float fa = bend.stretch(p0, a);
        const float fb = bend.stretch(p1, b);
        cubicTo(p0 + (a - p0) * fa, p1 + (b - p1) * fb, p1);
    }

    void cubicTo(const Point2 &c1, const Point2 &c2, const Point2 &p3)
    {
        const Point2 p0 = lastPoint;
        float a0 = 0.0f;
        // The start is mapped again from its unbent position, since its rotation is needed and the
        // outline keeps only the bent point. A moveTo must have come first, or last is no valid
        // index.
        const Point2 b0 = bend.map(p0, a0);
        // Control points are not rolled onto the arc themselves. Their offset from the end point
        // is turned by that point's angle, so the handle keeps its length and its direction
        // relative to the arc.
        const Point2 out = b0 + LineBend::rotate(a0, c1 - p0);
        outline.verts[last].c0x = out.x;
        outline.verts[last].c0y = out.y;
        float a3 = 0.0f;
        const Point2 b3 = bend.map(p3, a3);
        const Point2 in = b3 + LineBend::rotate(a3, c2 - p3);
        outline.verts.append(Vert(b3.x, b3.y));
        const int v = int(outline.verts.size()) - 1;
        outline.verts[v].c1x = in.x;
        outline.verts[v].c1y = in.y;
        outline.prims.append(Prim(Prim::Cubic, last, v));
        last = v;
        lastPoint = p3;
    }
};

void logLineRadius(float centreY, float lineY)
{
    if (debugLogFlag.load())
        qDebug() << "lineRad" << centreY - lineY;
}

} // namespace

float mapPointToBend(const Point2 &p, const Point2 &centre, float lineRadius, Point2 &out)
{
    // The sign of lineRadius is dropped; the side of the arc comes from centre.y alone. The
    // negated test below also catches NaN.
    const float r0 = std::abs(lineRadius);
    // A zero radius has no arc; the point stays where it is.
    if (!(r0 > 0.0f)) {
        out = p;
        return 0.0f;
    }
    // The angle uses the baseline radius, but the distance uses the point's own height, so points
    // sharing an x land on one ray. With centre (0, 40), radius 40 and p (62.83, 0), theta is
    // about 1.57 and the result about (40, 40).
    const float theta = p.x / r0;
    const float d = std::abs(p.y - centre.y);
    out.x = centre.x + d * std::sin(theta);
    // With the centre at or above y 0, x 0 maps to the bottom of the circle, otherwise to the top.
    // The returned angle changes sign with the side.
    if (centre.y >= 0.0f) {
        out.y = centre.y - d * std::cos(theta);
        return -theta;
    }
    out.y = centre.y + d * std::cos(theta);
    return theta;
}

float TextShape::bendRadius() const
{
    // Solves x² + (y - r)² = r² for r. The sign follows bendPoint.y: (100, 50) gives 125 and (100,
    // -50) gives -125.
    return (bendPoint.x * bendPoint.x + bendPoint.y * bendPoint.y) / (2.0f * bendPoint.y);
}

void TextShape::appendBentPainterPath(const QPainterPath &glyphs, const Point2 &scale,
                                      const Matrix2 &placement, float lineY, const Point2 &centre)
{
    if (!outline)
        return;
    logLineRadius(centre.y, lineY);
    const LineBend bend{centre, std::abs(centre.y - lineY)};
    // A baseline through the centre has no arc to roll onto: set it straight.
    if (!(bend.lineRadius > 0.0f)) {
        appendPainterPath(glyphs, scale, placement);
        return;
    }
    BentContourWriter w(*outline, bend);
    // Scale and placement come before the bend, so the arc is applied in the text's own
    // coordinates; control points go through the same mapping.
    auto placed = [&](const QPainterPath::Element &e) {
        return placement.map(Point2(float(e.x) * scale.x, float(e.y) * scale.y));
    };
    const int count = glyphs.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = glyphs.elementAt(i);
        if (e.isMoveTo()
            || (w.last < 0 && !e.isCurveTo() && e.type != QPainterPath::CurveToDataElement)) {
            // The previous contour ends where the next begins. For the first one both indices are
            // still -1, which closeSubpath has to accept.
            closeSubpath(w.first, w.last, true);
            w.moveTo(placed(e));
        } else if (e.isLineTo()) {
            w.lineTo(placed(e));
        } else if (e.isCurveTo()) {
            // Qt stores a cubic as one curve element, the first control, followed by two data
            // elements, the second control and the end point.
            int data = 0;
            while (i + 1 + data < count
                   && glyphs.elementAt(i + 1 + data).type == QPainterPath::CurveToDataElement)
                ++data;
            if (data != 2 || w.last < 0)
                continue; // not a cubic: dropped rather than guessed
            w.cubicTo(placed(e), placed(glyphs.elementAt(i + 1)), placed(glyphs.elementAt(i + 2)));
            // Steps over the two data elements just used.
            i += 2;
        }
    }
    // No further move element follows the last contour, so it is closed here.
    closeSubpath(w.first, w.last, true);
}

void TextShape::appendBentPath(const PathShape &glyphs, float lineY, const Point2 &centre)
{
    if (!outline)
        return;
    logLineRadius(centre.y, lineY);
    const LineBend bend{centre, std::abs(centre.y - lineY)};
    if (!(bend.lineRadius > 0.0f)) {
        outline->appendPath(glyphs);
        return;
    }
    // The vertices are read as they stand, without the transform of glyphs, so any placement must
    // already be baked into them.
    BentContourWriter w(*outline, bend);
    const int vertCount = int(glyphs.verts.size());
    int previousEnd = -1;
    for (const Prim &p : glyphs.prims) {
        if (p.start < 0 || p.start >= vertCount || p.end < 0 || p.end >= vertCount)
            continue;
        const Vert &s = glyphs.verts.at(p.start);
        const Vert &e = glyphs.verts.at(p.end);
        // Strokes join when they share a vertex index or when their vertices have exactly equal
        // coordinates; anything else starts a new contour.
        const bool continues = previousEnd >= 0
                               && (p.start == previousEnd
                                   || (s.x == glyphs.verts.at(previousEnd).x
                                       && s.y == glyphs.verts.at(previousEnd).y));
        if (!continues) {
            closeSubpath(w.first, w.last, true);
            w.moveTo(Point2(s.x, s.y));
        }
        if (p.isCubic())
            w.cubicTo(Point2(s.c0x, s.c0y), Point2(e.c1x, e.c1y), Point2(e.x, e.y));
        else
            w.lineTo(Point2(e.x, e.y));
        previousEnd = p.end;
    }
    closeSubpath(w.first, w.last, true);
}

void TextShape::appendRigidBentLine(const QString &line, const Point2 &centre,
                                    const Point2 &origin, float squeeze)
{
    if (!outline)
        return;
    // Converts design units to mm: height 10 at design size 4096 and fit scale 1 gives about
    // 0.00244.
    const float k = height / designSize * fitScale();
    const float dir = rtl ? -1.0f : 1.0f;
    // The fields have to reach the font before the metrics are built from it.
    prepareFont();
    const TextMetricsF metrics(font);

    float w = 0.0f;
    float shift = 0.0f;
    lineWidthAndShift(metrics, line, w, shift);
    w *= k;
    shift *= k;
    // The width limit takes precedence over the squeeze passed in: a 50 mm line with maxWidth 40
    // gets 0.8. The factor tightens the advances only; the glyph shapes keep their width.
    const float q = (maxWidth > 0.0f && w > maxWidth) ? maxWidth / w : squeeze;
    // Along the arc the alignment range runs the other way round.
    float offset = 0.0f;
    if (alignH == 0)
        offset = -w;
    else if (alignH == 1)
        offset = -w / 2.0f;
    const float base = dir * (offset + shift);
    float vOff = 0.0f;
    if (alignV == 0)
        vOff = -k * float(metrics.capHeight());
    else if (alignV == 1)
        vOff = -k * float(metrics.strikeOutPos());

    const TextMirrorFlags mirror = textMirrorFlags();
    const float m = mirror.mirrorX ? -1.0f : 1.0f;
    const float n = -m;
    const float ys = mirror.mirrorY ? -1.0f : 1.0f;
    // Angles are measured on the arc through the line's origin, glyphs are set on the one shifted
    // by vOff. With origin.y 0, centre.y 50 and vOff -5, r0 is 50 and rc is 45.
    const float r0 = std::abs(centre.y - origin.y);
    const float rc = std::abs(origin.y - vOff - centre.y);
    if (!(r0 > 0.0f))
        return;
    const float spacing = letterSpacing / 100.0f * designSize;

    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        const float a = float(metrics.horizontalAdvance(line, i + 1)) * k * q * dir;
        const float cw = (float(metrics.horizontalAdvance(c)) + spacing) * k * q;
        // The prefix advance a is the character's far edge; half its width back is its middle.
        // With a 20, width 4, base -15, radius 50 and no mirroring, phi is 0.06.
        const float phi = (a - cw / 2.0f * dir + base) * m / r0;
        Point2 p(centre.x + rc * std::sin(phi), 0.0f);
        float psi = 0.0f;
        if (centre.y >= 0.0f) {
            p.y = centre.y - rc * std::cos(phi);
            psi = -phi;
        } else {
            p.y = centre.y + rc * std::cos(phi);
            psi = phi;
        }
        Matrix2 r;
        r.setRotation(psi * n);
        r.scale(m, -1.0f);
        r.setTranslation(p);
        // The glyph is first moved left by half its advance, so it turns about its middle and
        // stands upright at p.
        const Matrix2 place = Matrix2::fromTranslation(Point2(-cw / 2.0f, -vOff)) * r;
        if (isShx()) {
            std::unique_ptr<PathShape> glyph(font.shx.textToPath(QString(c)));
            if (!glyph)
                continue;
            // The y sign is opposite to that of the font branch, since the two glyph sources run y
            // in opposite directions.
            glyph->setTransform(Matrix2(k, 0.0f, 0.0f, -ys * k, 0.0f, 0.0f) * place);
            glyph->bakeTransform(0);
            outline->appendPath(*glyph);
        } else {
            QPainterPath glyph;
            glyph.addText(0.0, 0.0, font.font, QString(c));
            appendPainterPath(glyph, Point2(k, ys * k), place);
        }
    }
}

void TextShape::layoutOnPath()
{
    if (!outline || !path || path == this)
        return;
    prepareFont();
    const float k = height / designSize * fitScale();
    const TextMirrorFlags mirror = textMirrorFlags();
    float mx = mirror.mirrorX ? -1.0f : 1.0f;
    float myp = mirror.mirrorY ? -1.0f : 1.0f;
    const float syp = mirror.mirrorY ? 1.0f : -1.0f;
    Point2 flip(mirror.mirrorX ? -1.0f : 1.0f, mirror.mirrorY ? 1.0f : -1.0f);
    float angleOffset = 0.0f;
    // With only mirrorX set, mx ends as 1, myp as -1 and flip as (-1, 1), along with a half turn.
    // syp keeps its value.
    if (mirror.mirrorX != mirror.mirrorY) {
        mx = -mx;
        myp = -myp;
        flip.y = -flip.y;
        angleOffset = std::numbers::pi_v<float>;
    }
    const Point2 glyphScale(mx * k, myp * k);

    const TextMetrics metrics(font);
    PathWalker walker;
    walker.setShape(path);
    PathShape *guide = walker.path;
    if (!guide)
        return;
    float lastPos = 0.0f;
    // Walker positions include the text's own offset, whereas outline points are stored without
    // it, so it is subtracted from the glyph placement below.
    const Point2 t(transform.e, transform.f);

    QString s = displayText();
    if (rtl)
        std::reverse(s.begin(), s.end());
    const float w = float(metrics.horizontalAdvance(s)) * k;
    const float q = (maxWidth > 0.0f && w > maxWidth) ? maxWidth / w : 1.0f;

    // Measured as the walker walks: under the guide's own transform.
    const float length = float(guide->length(&guide->transform));
    // On a 100 mm path a 40 mm text starts at 0, 30 or 60 for left, centre and right.
    float start = 0.0f;
    if (alignH == 2)
        start = length - w;
    else if (alignH == 1)
        start = (length - w) / 2.0f;
    float vOff = 0.0f;
    if (alignV == 0)
        vOff = -k * float(metrics.capHeight());
    else if (alignV == 1)
        vOff = -k * float(metrics.strikeOutPos());

    // Besides building the matrix, each call appends one caret segment, using the full position
    // before the text's offset is taken off. Segments follow the order of s, which is reversed for
    // rtl.
    auto placement = [&](const Point2 &pos, const Point2 &direction) {
        Matrix2 r;
        r.setRotation(std::atan2(direction.y, direction.x) + angleOffset);
        r.scale(flip);
        r.setTranslation(pos);
        caretSegments.append({r.map(Point2(0.0f, vOff * flip.y)),
                              r.map(Point2(0.0f, (vOff + height) * flip.y))});
        return r;
    };

    // Empty text still gets one caret segment, at the path's end if the start position cannot be
    // reached.
    if (s.isEmpty()) {
        Point2 pos;
        Point2 direction(1.0f, 0.0f);
        if (walker.advance(start, true))
            walker.positionAndTangent(pos, direction);
        else
            walker.endPositionAndTangent(pos, direction);
        placement(pos, direction);
        return;
    }

    const float spacing = letterSpacing / 100.0f * designSize;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const float end = float(metrics.horizontalAdvance(s, i + 1)) * k * q + start;
        const float half = (spacing + float(metrics.horizontalAdvance(c))) * k * q * 0.5f;
        const float centre = end - half;
        // The walker moves in two steps per character, to its middle and then to its end. With
        // start 0 and widths 10 and 8 it advances 5, 5, 4, 4, and lastPos becomes 10, then 18.
        if (!walker.advance(centre - lastPos, true))
            break; // the path ends before this character
        Point2 pos;
        Point2 direction(1.0f, 0.0f);
        walker.positionAndTangent(pos, direction);
        // If the path ends within the second half, this character is still placed and the loop
        // stops after it.
        const bool lastOne = !walker.advance(half, false);
        lastPos = end;

        Matrix2 r = placement(pos, direction);
        r.setTranslation(pos - t);
        const Matrix2 place = Matrix2::fromTranslation(Point2(half * syp, vOff * flip.y)) * r;
        if (isShx()) {
            std::unique_ptr<PathShape> glyph(font.shx.textToPath(QString(c)));
            // A missing glyph must not skip the rest of the loop body, as the lastOne test still
            // has to run.
            if (glyph) {
                glyph->setTransform(Matrix2(glyphScale.x, 0.0f, 0.0f, -myp * k, 0.0f, 0.0f) * place);
                glyph->bakeTransform(0);
                outline->appendPath(*glyph);
            }
        } else {
            QPainterPath glyph;
            glyph.addText(0.0, 0.0, font.font, QString(c));
            appendPainterPath(glyph, glyphScale, place);
        }
        if (lastOne)
            break;
    }
}
