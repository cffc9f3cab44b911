// The DXF line-type table, LINE records drawn solid or as their dashes, and
// ELLIPSE records, whole or as an arc.

#include "io/dxf/dxftranslator.h"

#include "app/core/bezier.h"
#include "app/core/dmatrix2.h"
#include "io/dxf/dxfpath.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/pathshape.h"

#include <cmath>

// Fills the line-type table and turns LINE and ELLIPSE records into shapes. readLineType must have
// run before a dashed LINE is read, because readLineEntity takes its dashes from lineTypes and
// draws a solid line when it finds none. Both entity readers first collect the fields and leave
// early while nothing is allocated; then they create the shape, pass it through enterShape, fill
// it and hand it to placeShape or, for an arc without pieces, to discardShape. A definition is
// kept only when another record follows it, so one cut off by the end of the data is dropped.
void DXFTranslator::readLineType()
{
    DxfLineType type;
    int elements = 0;
    int code = 0;
    QByteArray value;
    bool ended = false;
    for (;;) {
        int next = 0;
        if (!peekCode(next))
            break;
        if (next == 0) {
            ended = true;
            break;
        }
        if (!readPair(code, value))
            break;
        switch (code) {
        case 2: type.name = QString::fromUtf8(value); break;
        case 40: type.patternLength = float(real(value)); break;
        case 49: type.dashes.append(float(real(value))); break;
        case 73: elements = integer(value); break;
        default: break;
        }
    }
    // real() sets badNumber and leaves it set, so the flag is copied and cleared here: one bad
    // definition is dropped without taking the next one with it.
    const bool finite = !badNumber;
    badNumber = false;
    // The pattern length has to be positive because dashCount and readLineEntity divide by it.
    if (ended && finite && !type.name.isEmpty() && elements >= 2 && type.patternLength > 0.0f)
        lineTypes.insert(type.name.toUpper(), type);
}

namespace {

// At least as many dashes as the line would make, as a double so that a tiny
// pattern cannot overflow the count. The remainder after the full patterns
// runs through the elements themselves, which may be far shorter than the
// stored pattern length.
double dashCount(const DxfLineType &type, double length, double f)
{
    // Example: dashes 10 and -5, pattern length 15, f 1 and a line of 40 give reps 2.67, rest 10
    // and n 2, so the result is 2 * 2 + (10 / 15 + 1) * 2 = 7.33. The line really gets three
    // dashes; gaps are counted too, which keeps the estimate on the high side.
    const double reps = length / (double(type.patternLength) * f);
    double elements = 0.0;
    for (float d : type.dashes)
        elements += std::fabs(double(d)) * f;
    const double rest = length - std::trunc(reps) * double(type.patternLength) * f;
    const double n = double(type.dashes.size());
    return std::floor(reps) * n + (rest / elements + 1.0) * n;
}

} // namespace

void DXFTranslator::readLineEntity()
{
    QByteArray typeName;
    QPointF start, end;
    int seen = 0;
    double typeScale = 1.0;
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
        switch (code) {
        case 6: typeName = value; break;
        case 10: start.setX(double(unitScale) * (real(value) - extMinX)); seen |= 1; break;
        case 20: start.setY(double(unitScale) * (real(value) - extMinY)); seen |= 2; break;
        case 11: end.setX(double(unitScale) * (real(value) - extMinX)); seen |= 4; break;
        case 21: end.setY(double(unitScale) * (real(value) - extMinY)); seen |= 8; break;
        case 30: case 31: break;
        case 48: typeScale = real(value); break;
        default: readCommonField(code, value); break;
        }
    }
    // The bits 1, 2, 4 and 8 mark the four coordinates, so 15 means both ends are complete. A
    // record lacking one is dropped instead of being drawn from a zero coordinate.
    if (!entityVisible || seen != 15 || budget.exceeded())
        return;
    const double length = vectorLength(start - end);
    if (length < 0.0001)
        return;
    auto *path = new PathShape;
    enterShape(path);

    const DxfLineType *type = nullptr;
    if (!typeName.isEmpty()) {
        const auto it = lineTypes.constFind(QString::fromUtf8(typeName));
        if (it != lineTypes.constEnd()) {
            // A type is used only if one dash is longer than 0.01 before scaling. That also keeps
            // the sum of the elements, by which dashCount divides, above zero.
            for (float d : it->dashes) {
                if (d > 0.01f) {
                    type = &*it;
                    break;
                }
            }
        }
    }
    // Pattern units to millimetres for this line: with unitScale 25.4 and a type scale of 0.5, f
    // is 12.7 and an element of 2 becomes 25.4 mm.
    const double f = double(unitScale) * typeScale;
    // A scale of 0 or less has no pattern length, and a pattern far finer
    // than the line would pass the vertex limit: both lines are drawn solid.
    if (type && (!(f > 0.0) || !std::isfinite(length / (double(type->patternLength) * f))
                 || 2.0 * dashCount(*type, length, f)
                        > double(ImportLimits::MaxVertices - budget.vertices())))
        type = nullptr;

    if (!type) {
        path->verts.append(plainDxfVertex(Point2(float(start.x()), float(start.y()))));
        appendLineTo(*path, Point2(float(end.x()), float(end.y())));
        placeShape(path);
        return;
    }

    const QPointF u = normalizedD(end - start);
    QPointF c = start;
    const auto dash = [&](const QPointF &a, const QPointF &b) {
        path->verts.append(plainDxfVertex(Point2(float(a.x()), float(a.y()))));
        appendLineTo(*path, Point2(float(b.x()), float(b.y())));
    };
    const double patternLength = double(type->patternLength) * f;
    const double reps = length / patternLength;
    // The vertex test above has already bounded reps, so the cast fits and this loop stays within
    // the budget.
    const qint64 full = qint64(reps);
    for (qint64 r = 0; r < full; ++r) {
        for (float d : type->dashes) {
            if (d < 0.0f) {
                c += u * (-double(d) * f);
            } else {
                const QPointF next = c + u * (double(d) * f);
                dash(c, next);
                c = next;
            }
        }
    }
    // Draws what is left after the full patterns. For a line of 38 with dashes 10 and -5, at
    // starts at 30; the next dash would reach 40, so it is cut to finish exactly on the end point.
    if (reps > double(full) && !type->dashes.isEmpty()) {
        double at = std::trunc(reps) * patternLength;
        qsizetype k = 0;
        while (length > at) {
            const float d = type->dashes.at(k);
            // The index wraps because the elements may add up to less than the stored pattern
            // length, and then one pass does not cover the remainder.
            k = (k + 1) % type->dashes.size();
            const double g = std::fabs(double(d)) * f;
            if (d > 0.0f)
                dash(c, at + g >= length ? end : c + u * g);
            at += g;
            c += u * g;
            if (g <= 0.0 && k == 0)
                break; // a pattern of dots only cannot reach the end
        }
    }
    placeShape(path);
}

void DXFTranslator::readEllipse()
{
    double cx = 0.0, cy = 0.0, mx = 0.0, my = 0.0, ratio = 0.0;
    float start = 0.0f, end = 0.0f, extrusion = 1.0f;
    int seen = 0;
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
        switch (code) {
        case 10: cx = toMmX(real(value)); seen |= 1; break;
        case 20: cy = toMmY(real(value)); seen |= 2; break;
        case 11: mx = real(value) * unitScale; seen |= 4; break;
        case 21: my = real(value) * unitScale; seen |= 8; break;
        case 40: ratio = real(value); seen |= 16; break;
        case 41: start = float(real(value)); break;
        case 42: end = float(real(value)); break;
        case 210: case 220: break;
        case 230: extrusion = float(real(value)); break;
        default: readCommonField(code, value); break;
        }
    }
    if (!entityVisible || seen != 31 || budget.exceeded())
        return;
    // With floats of this size the tolerance amounts to equality: an end angle of 6.283185307
    // rounds to the constant and gives a whole ellipse, while 6.283 gives an arc. Without codes 41
    // and 42 both angles stay 0, which also means whole.
    const bool whole = std::fabs(end - start) < 1e-12f
                       || (std::fabs(start) < 1e-12f && std::fabs(end - 6.2831855f) < 1e-12f);
    Shape *shape = whole ? static_cast<Shape *>(new EllipseShape) : new PathShape;
    enterShape(shape);
    if (extrusion < 0.0f)
        my = -my;
    // Starts from the transform the shape has after enterShape and adds to it, so the rotation
    // must follow that call.
    Matrix2 m = shape->transform;
    m.rotate(float(std::atan2(-my, mx)));
    if (extrusion < 0.0f)
        m.scale(Point2(1.0f, -1.0f));
    shape->setTransform(m);
    // The radius is the length of the major axis vector: mx 3 and my 4 give 5, and a ratio of 0.5
    // makes the other radius 2.5. Flipping my above does not change it.
    const float r = Point2(float(mx), float(my)).length();
    const Point2 centre{float(cx), float(cy)};
    if (whole) {
        auto *ellipse = static_cast<EllipseShape *>(shape);
        ellipse->radiusX = r;
        ellipse->radiusY = r * float(ratio);
        ellipse->translate(centre);
        placeShape(ellipse);
        return;
    }
    auto *path = static_cast<PathShape *>(shape);
    // An arc running through angle zero needs an end above its start: 5 to 1 becomes 5 to 7.283.
    if (start > end)
        end += 6.2831855f;
    path->translate(centre);
    QList<Point2> pieces;
    // The pieces are made for a circle around the origin and then squeezed in y. Scaling the
    // control points scales the curve exactly, but only while the centre is at zero, which is why
    // the centre went into the transform.
    const int n = arcToBeziers(Point2(), r, start, end, pieces);
    for (Point2 &p : pieces)
        p.y *= float(ratio);
    for (int k = 0; k < n; ++k) {
        if (k == 0)
            path->verts.append(plainDxfVertex(pieces.at(0)));
        appendCubicTo(*path, pieces.at(k * 4 + 1), pieces.at(k * 4 + 2), pieces.at(k * 4 + 3));
    }
    if (path->verts.size() < 2)
        discardShape(path);
    else
        placeShape(path);
}
