// The SVG element readers that make shapes: path data, polylines and
// polygons, circles, ellipses, rectangles, lines, groups and clip paths.

#include "io/svgtranslator.h"

#include "io/svg/svgpathdata.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"

#include <QDomElement>

namespace {

// Case is folded first, so relative (lower-case) commands count too. A letter outside this set is
// not a command, and readPath steps over it like a stray number.
bool isCommandLetter(QChar ch)
{
    switch (ch.toUpper().unicode()) {
    case 'M': case 'L': case 'H': case 'V': case 'C': case 'S': case 'Q': case 'T': case 'A': case 'Z':
        return true;
    default:
        return false;
    }
}

// How many numbers one repetition of a command takes, the same for its absolute and relative form.
// Z gives 0, so readPath has to deal with Z before its group loop: that loop advances by this size
// and would stand still on a number after a Z.
int groupSize(QChar command)
{
    switch (command.toUpper().unicode()) {
    case 'M': case 'L': case 'T': return 2;
    case 'H': case 'V': return 1;
    case 'C': return 6;
    case 'S': case 'Q': return 4;
    case 'A': return 7;
    default: return 0;
    }
}

// The centre of a circle or an ellipse: a missing coordinate is 0, but one
// that reads as no length drops the shape.
bool readCentre(const SVGTranslator &t, const QDomElement &element, Point2 &centre)
{
    const QString cx = element.attribute(QStringLiteral("cx"));
    const QString cy = element.attribute(QStringLiteral("cy"));
    // A missing attribute leaves its coordinate as the caller passed it, so the caller must hand
    // in a zeroed point.
    if (!cx.isEmpty() && !t.userLength(element, cx, SvgAxis::X, centre.x))
        return false;
    return cy.isEmpty() || t.userLength(element, cy, SvgAxis::Y, centre.y);
}

} // namespace

// Reads the data in one pass. The current point, sub-path start and control points stay in user
// units; m is applied only when a vertex is written, so relative offsets and reflections are
// worked out before any transform. One element can yield several shapes, since each moveto, or
// drawing after a close, finishes the path in hand and starts another.
void SVGTranslator::readPath(const QDomElement &element, const Matrix2 &parentMatrix,
                             GroupShape *parent, QColor colour)
{
    const QString data = element.attribute(QStringLiteral("d"));
    // The left factor applies first: a point goes through the element's own transform, then
    // through that of its ancestors. The other readers here build m the same way.
    const Matrix2 m = parseTransform(element) * parentMatrix;
    bool noPaint = false;
    // colour comes in as the inherited value and is this reader's own copy, so a colour found here
    // does not reach the element's siblings.
    resolveStyle(element, colour, noPaint);
    if (noPaint)
        return;
    const QStringList tokens = splitPathTokens(data);
    // Path data must open with a moveto, absolute or relative. The drawing commands below
    // dereference path and rely on one having been started.
    if (tokens.isEmpty() || tokens.first().toUpper() != QLatin1String("M"))
        return;

    Point2 current;
    Point2 subpathStart;
    Point2 lastCubic;
    Point2 lastQuad;
    QChar previous;
    PathShape *path = nullptr;
    // After a close, drawing goes on from the sub-path's start as a new
    // sub-path, and every sub-path is a shape of its own.
    bool restartAfterClose = false;

    // Ends the path in hand when another sub-path begins. It does nothing when there is none, as
    // at the first moveto.
    const auto finishAtMove = [&] {
        if (!path)
            return;
        if (path->prims.isEmpty()) {
            // Undoes the registration made in startPath, under the same condition, before the path
            // is deleted. This is the case of a moveto that nothing was drawn from.
            if (!defining)
                colorMap.removeShape(colour, path);
            delete path;
        } else {
            const int first = path->prims.constFirst().start;
            const int last = path->prims.constLast().end;
            const Vert &a = path->verts.at(first);
            const Vert &b = path->verts.at(last);
            // The vertices are already mapped, so this tolerance is in document units. An open
            // path whose ends meet within it is closed by pointing the last segment at the first
            // vertex. That vertex takes over the c1 fields of the one it replaces, or the last
            // segment would lose them.
            if (std::hypot(double(a.x) - b.x, double(a.y) - b.y) < 0.001) {
                path->verts[first].c1x = b.c1x;
                path->verts[first].c1y = b.c1y;
                path->prims.last().end = first;
            }
            // The vertices already hold the full transform, so the shape is placed with the
            // identity; passing m again would apply it twice.
            placeShape(element, path, parent, Matrix2::identity);
        }
        path = nullptr;
    };
    const auto startPath = [&](const Point2 &p) {
        path = new PathShape;
        if (!defining)
            colorMap.addShape(colour, path);
        path->verts.append(plainPathVertex(m.map(p)));
    };

    const qsizetype n = tokens.size();
    qsizetype i = 0;
    // When the budget runs out the loop just stops, and the path in hand still goes through the
    // closing steps after it.
    while (i < n && !budget.exceeded()) {
        const QString &token = tokens.at(i);
        if (token.isEmpty()) {
            ++i;
            continue;
        }
        const QChar command = token.at(0);
        // Numbers left over from an incomplete group end up here and are skipped one by one: in "M
        // 0 0 L 10 20 30" the 30 is dropped. Recording it in previous also means that a following
        // S or T finds no curve to reflect.
        if (!isCommandLetter(command)) {
            previous = command;
            ++i;
            continue;
        }
        const QChar upper = command.toUpper();
        const bool relative = command.isLower();
        ++i;

        if (upper == QLatin1Char('Z')) {
            // Each appended segment runs from its start vertex to the next index, so a last
            // segment ending at start + 1 means the path is still open. After closing, its end is
            // 0, and a second Z in a row changes nothing.
            if (path && !path->prims.isEmpty()
                && path->prims.constLast().end == path->prims.constLast().start + 1) {
                // The data already drew back to the start, so the duplicate last vertex is dropped
                // and the segment ends at vertex 0, which inherits the c1 fields. For "M 0 0 L 10
                // 0 L 10 10 L 0 0 Z", vertex 3 goes and segment 2-3 becomes 2-0.
                if (current == subpathStart) {
                    path->verts[0].c1x = path->verts.constLast().c1x;
                    path->verts[0].c1y = path->verts.constLast().c1y;
                    path->verts.removeLast();
                    path->prims.last().end = 0;
                } else {
                    const int lastIndex = int(path->verts.size()) - 1;
                    path->prims.append(Prim(Prim::Line, lastIndex, 0));
                }
                current = subpathStart;
                // The closed path stays in hand until the next command or the end of the data.
                // Only a drawing command reopens at subpathStart; a moveto clears the flag because
                // it brings its own start.
                restartAfterClose = true;
            }
            previous = command;
            continue;
        }

        if (upper == QLatin1Char('M')) {
            finishAtMove();
            restartAfterClose = false;
        } else if (restartAfterClose) {
            finishAtMove();
            startPath(subpathStart);
            restartAfterClose = false;
        }

        const int size = groupSize(command);
        bool firstGroup = true;
        // The command that came before the current group: for the first group the previous
        // command, after that this command itself. So the second group of one S run reflects the
        // control point of the first.
        QChar before = previous;
        for (;;) {
            // Too few tokens left for a whole group ends the command without drawing a partial
            // segment.
            if (i + size > n)
                break;
            // Seven is the largest group, that of the arc.
            float v[7];
            for (int k = 0; k < size; ++k)
                v[k] = tokens.at(i + k).toFloat();
            i += size;
            // Taken anew for each group, because current moves: "m 10 10 5 0" starts at (10, 10)
            // and draws to (15, 10).
            const Point2 offset = relative ? current : Point2();
            switch (upper.unicode()) {
            case 'M': {
                const Point2 p = Point2(v[0], v[1]) + offset;
                if (firstGroup) {
                    startPath(p);
                    subpathStart = p;
                } else {
                    // Further pairs after a moveto are lines, and subpathStart stays at the first
                    // pair.
                    pathLineTo(p, m, *path);
                }
                current = p;
                break;
            }
            case 'L': {
                const Point2 p = Point2(v[0], v[1]) + offset;
                pathLineTo(p, m, *path);
                current = p;
                break;
            }
            case 'H': {
                // Only x gets the offset; current.y is already absolute, even for a relative h.
                const Point2 p(v[0] + offset.x, current.y);
                pathLineTo(p, m, *path);
                current.x = p.x;
                break;
            }
            case 'V': {
                const Point2 p(current.x, v[0] + offset.y);
                pathLineTo(p, m, *path);
                current.y = p.y;
                break;
            }
            case 'C': {
                const Point2 c1 = Point2(v[0], v[1]) + offset;
                const Point2 c2 = Point2(v[2], v[3]) + offset;
                const Point2 p = Point2(v[4], v[5]) + offset;
                // A cubic with all four points equal has no extent and is left out, though current
                // and lastCubic are still updated for what follows.
                if (!(current == c1 && c1 == c2 && c2 == p))
                    pathCubicTo(c1, c2, p, m, *path);
                lastCubic = c2;
                current = p;
                break;
            }
            case 'S': {
                const Point2 c2 = Point2(v[0], v[1]) + offset;
                const Point2 p = Point2(v[2], v[3]) + offset;
                const bool reflect = before.toUpper() == QLatin1Char('C') || before.toUpper() == QLatin1Char('S');
                // The previous second control point mirrored through the current point: with
                // current (10, 0) and lastCubic (8, 3), c1 is (12, -3). After anything but a C or
                // S, c1 is the current point.
                const Point2 c1 = reflect ? current * 2.0f - lastCubic : current;
                pathCubicTo(c1, c2, p, m, *path);
                lastCubic = c2;
                current = p;
                break;
            }
            case 'Q':
            case 'T': {
                Point2 q;
                Point2 p;
                if (upper == QLatin1Char('Q')) {
                    q = Point2(v[0], v[1]) + offset;
                    p = Point2(v[2], v[3]) + offset;
                } else {
                    const bool reflect = before.toUpper() == QLatin1Char('Q') || before.toUpper() == QLatin1Char('T');
                    // Reflects like S, but from the last quadratic control point. The result is
                    // stored in lastQuad, so a chain of T commands keeps mirroring its own derived
                    // points.
                    q = reflect ? current * 2.0f - lastQuad : current;
                    p = Point2(v[0], v[1]) + offset;
                }
                // Raises the quadratic to an equal cubic by placing each control point two thirds
                // of the way from an end to q. From (0, 0) with q (3, 6) to (6, 0), this gives c1
                // (2, 4) and c2 (4, 4).
                const Point2 c1(float(current.x + 2.0f * (q.x - current.x) / 3.0),
                                float(current.y + 2.0f * (q.y - current.y) / 3.0));
                const Point2 c2(float(p.x + 2.0f * (q.x - p.x) / 3.0), float(p.y + 2.0f * (q.y - p.y) / 3.0));
                pathCubicTo(c1, c2, p, m, *path);
                lastQuad = q;
                current = p;
                break;
            }
            case 'A': {
                // A local, since pathArcTo writes the absolute radii back into it. The offset of a
                // relative arc applies to the end point only, not to radii, rotation or flags.
                Point2 radii(v[0], v[1]);
                const Point2 p = Point2(v[5], v[6]) + offset;
                pathArcTo(current, p, radii, v[2], v[3], v[4], m, *path);
                current = p;
                break;
            }
            default:
                break;
            }
            firstGroup = false;
            before = command;
            // The command repeats for as long as numbers follow; the next letter hands control
            // back to the outer loop.
            if (i >= n || tokens.at(i).isEmpty() || tokens.at(i).at(0).isLetter())
                break;
        }
        // A moveto without its numbers still starts a new, empty sub-path.
        if (upper == QLatin1Char('M') && firstGroup) {
            path = new PathShape;
            if (!defining)
                colorMap.addShape(colour, path);
        }
        previous = command;
    }

    // The end of the data.
    if (!path)
        return;
    if (path->prims.isEmpty()) {
        colorMap.removeShape(colour, path);
        delete path;
        return;
    }
    path->closeGaps(0.001f, false);
    placeShape(element, path, parent, Matrix2::identity);
}

// Polylines and polygons share this reader; closed only decides whether an outline whose ends
// differ gets a closing line.
void SVGTranslator::readPolyline(const QDomElement &element, const Matrix2 &parentMatrix,
                                 GroupShape *parent, QColor colour, bool closed)
{
    const QString points = element.attribute(QStringLiteral("points"));
    const Matrix2 m = parseTransform(element) * parentMatrix;
    bool noPaint = false;
    resolveStyle(element, colour, noPaint);
    if (noPaint)
        return;
    const QStringList tokens = splitPathTokens(points);
    if (tokens.size() < 2)
        return;
    auto *path = new PathShape;
    Point2 first;
    Point2 last;
    // Tokens are taken in pairs, so an odd number at the end is ignored: "0 0 10 0 5" gives two
    // points.
    for (qsizetype k = 0; k + 1 < tokens.size(); k += 2) {
        const Point2 p(tokens.at(k).toFloat(), tokens.at(k + 1).toFloat());
        if (k == 0) {
            path->verts.append(plainPathVertex(m.map(p)));
            first = p;
        } else {
            pathLineTo(p, m, *path);
        }
        last = p;
    }
    // pathLineTo adds nothing for a repeated position, so points that all coincide leave no
    // segment. The path is not yet in colorMap here and can simply be deleted.
    if (path->prims.isEmpty() || path->verts.size() < 2) {
        delete path;
        return;
    }
    colorMap.addShape(colour, path);
    // Ends are compared in user units, exactly. When they match, the last segment is led back to
    // vertex 0, for a polyline too, rather than adding a closing line of no length.
    if (last == first) {
        path->prims.last().end = 0;
    } else if (closed) {
        path->prims.append(Prim(Prim::Line, int(path->verts.size()) - 1, 0));
    }
    placeShape(element, path, parent, Matrix2::identity);
}

void SVGTranslator::importCircle(const QDomElement &element, const Matrix2 &parentMatrix,
                                 GroupShape *parent, QColor colour)
{
    const Matrix2 m = parseTransform(element) * parentMatrix;
    bool noPaint = false;
    resolveStyle(element, colour, noPaint);
    if (noPaint)
        return;
    float r = 0.0f;
    if (!userLength(element, element.attribute(QStringLiteral("r")), SvgAxis::Diagonal, r) || r == 0.0f)
        return;
    Point2 centre;
    if (!readCentre(*this, element, centre))
        return;
    auto *circle = new EllipseShape;
    circle->radiusX = circle->radiusY = r;
    // The ellipse shape lies around its own origin, so it is first moved to the centre and then
    // taken through m. With a scale of 2, a centre of (5, 5) lands at (10, 10) and the radius
    // doubles as well.
    circle->setTransform(Matrix2::fromTranslation(centre) * m);
    colorMap.addShape(colour, circle);
    placeShape(element, circle, parent, Matrix2::identity);
}

void SVGTranslator::importEllipse(const QDomElement &element, const Matrix2 &parentMatrix,
                                  GroupShape *parent, QColor colour)
{
    const Matrix2 m = parseTransform(element) * parentMatrix;
    bool noPaint = false;
    resolveStyle(element, colour, noPaint);
    if (noPaint)
        return;
    Point2 centre;
    if (!readCentre(*this, element, centre))
        return;
    float rx = 0.0f;
    float ry = 0.0f;
    userLength(element, element.attribute(QStringLiteral("rx")), SvgAxis::X, rx);
    userLength(element, element.attribute(QStringLiteral("ry")), SvgAxis::Y, ry);
    // Written as a negated comparison so that a NaN radius is dropped too; rx <= 0 would let it
    // pass.
    if (!(rx > 0.0f) || !(ry > 0.0f))
        return;
    auto *ellipse = new EllipseShape;
    ellipse->radiusX = rx;
    ellipse->radiusY = ry;
    ellipse->setTransform(Matrix2::fromTranslation(centre) * m);
    colorMap.addShape(colour, ellipse);
    placeShape(element, ellipse, parent, Matrix2::identity);
}

void SVGTranslator::importRect(const QDomElement &element, const Matrix2 &parentMatrix,
                               GroupShape *parent, QColor colour)
{
    const Matrix2 m = parseTransform(element) * parentMatrix;
    bool noPaint = false;
    resolveStyle(element, colour, noPaint);
    if (noPaint)
        return;
    // Zeroed because a missing attribute is skipped below and must count as 0. Odd indices, y and
    // height, are measured along the vertical axis.
    float box[4] = {};
    const char *keys[4] = {"x", "y", "width", "height"};
    for (int k = 0; k < 4; ++k) {
        const QString text = element.attribute(QLatin1String(keys[k]));
        // A length that reads as no number at all drops the rectangle.
        if (!text.isEmpty() && !userLength(element, text, k % 2 ? SvgAxis::Y : SvgAxis::X, box[k]))
            return;
    }
    // False for a radius that is missing, unreadable or negative. The out value may have been
    // written even so, so the returned flag decides whether it counts.
    const auto radius = [&](const char *key, SvgAxis axis, float &out) {
        const QString text = element.attribute(QLatin1String(key));
        return !text.isEmpty() && userLength(element, text, axis, out) && out >= 0.0f;
    };
    float rx = 0.0f;
    float ry = 0.0f;
    const bool hasRx = radius("rx", SvgAxis::X, rx);
    const bool hasRy = radius("ry", SvgAxis::Y, ry);
    // The shape has a single corner radius: two given radii are averaged, so rx 4 and ry 2 make 3,
    // and one given alone is used as it is.
    const float corner = hasRx && hasRy ? (rx + ry) / 2.0f : hasRx ? rx : hasRy ? ry : 0.0f;
    const float width = box[2];
    const float height = box[3];
    // Only a rectangle with no positive side is dropped; width 10 with height 0 is kept.
    if (!(width > 0.0f || height > 0.0f))
        return;
    auto *rect = new RectShape;
    rect->halfWidth = width / 2.0f;
    rect->halfHeight = height / 2.0f;
    rect->cornerRadius = corner;
    // The shape is held by its centre and half sizes, while the element gives a corner: x 10, y
    // 20, width 30, height 40 puts the centre at (25, 40) before m.
    rect->setTransform(Matrix2::fromTranslation(Point2(box[0] + width / 2.0f, box[1] + height / 2.0f)) * m);
    colorMap.addShape(colour, rect);
    placeShape(element, rect, parent, Matrix2::identity);
}

void SVGTranslator::importLine(const QDomElement &element, const Matrix2 &parentMatrix,
                               GroupShape *parent, QColor colour)
{
    const Matrix2 m = parseTransform(element) * parentMatrix;
    bool noPaint = false;
    resolveStyle(element, colour, noPaint);
    if (noPaint)
        return;
    float v[4];
    const char *keys[4] = {"x1", "y1", "x2", "y2"};
    for (int k = 0; k < 4; ++k) {
        // One coordinate that userLength refuses drops the whole line. Nothing has been allocated
        // yet, so returning here leaks nothing.
        if (!userLength(element, element.attribute(QLatin1String(keys[k])), k % 2 ? SvgAxis::Y : SvgAxis::X, v[k]))
            return;
    }
    auto *line = new PathShape;
    line->verts.append(plainPathVertex(m.map(Point2(v[0], v[1]))));
    line->verts.append(plainPathVertex(m.map(Point2(v[2], v[3]))));
    // The segment is added directly, so a line whose two ends coincide keeps its segment, which
    // pathLineTo would have left out.
    line->prims.append(Prim(Prim::Line, 0, 1));
    colorMap.addShape(colour, line);
    placeShape(element, line, parent, Matrix2::identity);
}

void SVGTranslator::importGroup(const QDomElement &element, const Matrix2 &parentMatrix,
                                GroupShape *parent, QColor colour)
{
    const QString id = element.attribute(QStringLiteral("id"));
    Shape *result = nullptr;
    // An id is recorded only when the group produced a shape that was placed, so an empty group
    // defines nothing.
    if (readGroupBody(element, parentMatrix, parent, colour, result) && !id.isEmpty()) {
        SvgDefinition reference;
        reference.transform = parentMatrix;
        reference.shape = result;
        // The shape has already been placed by readGroupBody; the definition only refers to it.
        reference.owned = false;
        setDefinition(id, reference);
    }
}

// The children of a clip path become ordinary shapes, just as in a group. The result is discarded
// because no definition is set here.
void SVGTranslator::importClipPath(const QDomElement &element, const Matrix2 &parentMatrix,
                                   GroupShape *parent, QColor colour)
{
    Shape *result = nullptr;
    readGroupBody(element, parentMatrix, parent, colour, result);
}

// On the early false returns result is left untouched, so callers start it at null and go by the
// return value.
bool SVGTranslator::readGroupBody(const QDomElement &element, const Matrix2 &parentMatrix,
                                  GroupShape *parent, QColor colour, Shape *&result)
{
    const Matrix2 m = parseTransform(element) * parentMatrix;
    bool noPaint = false; // ignored: the colour is what the children inherit
    resolveStyle(element, colour, noPaint);
    if (element.firstChildElement().isNull())
        return false;
    auto *group = new GroupShape;
    // The children receive m, which includes this group's transform, and write it into their own
    // geometry; the group object is given no transform here.
    importChildren(element, m, group, colour);
    // Elements that were all skipped or unpainted leave the group empty, and it is dropped rather
    // than placed.
    if (group->childCount() == 0) {
        delete group;
        return false;
    }
    result = group;
    // A group around one shape adds no level.
    if (group->childCount() == 1) {
        result = group->firstChild();
        // The child is detached before the group is deleted, so the group no longer holds the
        // shape that is placed below in its stead.
        group->removeChild(result, false);
        delete group;
    }
    return placeShape(element, result, parent, parentMatrix);
}
