// The DXF readers of arcs, circles, light-weight and classic polylines
// (with bulges and polyface meshes) and dimensions, the bulge-arc builder
// they share, and the placement of every new shape under the import limits.

#include "io/dxf/dxftranslator.h"

#include "app/core/bezier.h"
#include "app/core/debuglog.h"
#include "io/dxf/dxfpath.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// Turns the group codes of each entity record into a path or ellipse in millimetres and hands it
// to the current target group. Each reader first collects its fields, then builds the shape,
// registers it through enterShape and ends in placeShape or discardShape, one of which takes over
// the pointer. A negative extrusion means the entity is seen from behind, so x is negated and arcs
// turn the other way. Both polyline readers send segments with a bulge through addBulgeArc.
// targetGroup, badNumber and the budget are shared with the block reader and decide whether a
// shape is kept.
constexpr float kDegToRad = 0.017453292f;

// Relaxed order will do, as the flag only gates messages.
bool debugOn()
{
    return debugLogFlag.load(std::memory_order_relaxed);
}

bool pointsWithin(const Point2 &a, const Point2 &b, float tolerance)
{
    return (a - b).length() <= tolerance;
}

} // namespace

// Gives the shape the next number in file order and records it under the entity's colour. From
// here on it must be freed through discardShape, not by a plain delete.
void DXFTranslator::enterShape(Shape *shape)
{
    shape->tag = shapeCounter++;
    colorMap.addShape(entityColor, shape);
}

// The colour map lets go of the pointer before it becomes invalid.
void DXFTranslator::discardShape(Shape *shape)
{
    colorMap.forgetShape(shape);
    delete shape;
}

bool DXFTranslator::inDrawingRange(Shape *shape)
{
    // Paths and ellipses: a bound of their world coordinates from their own
    // numbers, which is cheaper than their exact bounds and also finds every
    // number that is not finite (such a bound is not finite either).
    double local = -1.0;
    if (shape->type() == ShapeType::Path) {
        local = 0.0;
        for (const Vert &v : static_cast<const PathShape *>(shape)->verts) {
            for (float c : {v.x, v.y, v.c0x, v.c0y, v.c1x, v.c1y})
                local = std::max(local, double(std::fabs(c)));
            // std::max keeps its first argument when compared with NaN, so the loop above would
            // pass over one. The sum cannot hide it, and infinities of opposite sign add up to NaN
            // as well.
            if (!std::isfinite(v.x + v.y + v.c0x + v.c0y + v.c1x + v.c1y))
                return false;
        }
    } else if (shape->type() == ShapeType::Ellipse) {
        const auto *e = static_cast<const EllipseShape *>(shape);
        local = std::max(std::fabs(double(e->radiusX)), std::fabs(double(e->radiusY)));
    }
    // local stays negative for types other than path and ellipse, which take the slower way
    // through bounds().
    const Matrix2 &m = shape->transform;
    if (local >= 0.0) {
        // Errs on the high side: a largest local number of 100 under an identity matrix moved by
        // (50, 20) gives 100 * 2 + 70 = 270. The comparison is also false for NaN, so a broken
        // matrix is refused.
        const double reach = local * (std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d))
                             + std::fabs(m.e) + std::fabs(m.f);
        return reach <= MaxCoordinate;
    }
    if (!shapeNumbersFinite(shape))
        return false;
    const Rect2 b = shape->bounds();
    for (float v : {b.x, b.y, b.right(), b.y + b.height}) {
        // Written as a negated <= so that NaN counts as out of range.
        if (!(std::fabs(v) <= MaxCoordinate))
            return false;
    }
    return true;
}

// Takes ownership: the shape ends up in targetGroup, or it is deleted and false comes back, after
// which the caller must not touch it.
bool DXFTranslator::placeShape(Shape *shape)
{
    qint64 vertices = 0;
    if (shape->type() == ShapeType::Path)
        vertices = static_cast<PathShape *>(shape)->verts.size();
    // Without a target or with a bad number the shape is lost anyway, so the range test is skipped
    // and no out-of-range note is made for it.
    const bool inRange = badNumber || !targetGroup || inDrawingRange(shape);
    if (!inRange)
        budget.noteOutOfRange();
    // The budget calls stand last, so shapes refused for another reason are not charged.
    if (badNumber || !targetGroup || !inRange || !budget.addShapes(1) || !budget.addVertices(vertices)) {
        discardShape(shape);
        return false;
    }
    targetGroup->addChild(shape, false);
    return true;
}

// ---- ARC --------------------------------------------------------------------

void DXFTranslator::readArc()
{
    int code = 0;
    QByteArray value;
    readFieldsBeforePoint();
    double cx = 0.0, cy = 0.0;
    float radius = 0.0f, start = 0.0f, end = 0.0f, extrusion = 1.0f;
    // One bit per required field: centre x and y, radius, start and end angle add up to 31. An arc
    // that lacks any of them is ignored.
    int seen = 0;
    while (recordPair(code, value)) {
        switch (code) {
        case 10: cx = real(value); seen |= 1; break;
        case 20: cy = real(value); seen |= 2; break;
        // A length takes only the unit factor, while the centre goes through toMmX and toMmY.
        case 40: radius = float(real(value)) * unitScale; seen |= 4; break;
        case 50: start = float(real(value)); seen |= 8; break;
        case 51: end = float(real(value)); seen |= 16; break;
        case 210: case 220: break;
        case 230: extrusion = float(real(value)); break;
        default: readCommonField(code, value); break;
        }
    }
    if (debugOn())
        qDebug() << "ARC fields:" << seen << "point:" << cx << cy << "rad:" << radius
                 << "ext:" << extrusion;
    if (seen != 31 || !entityVisible)
        return;
    auto *path = new PathShape;
    enterShape(path);
    // Mirroring in x turns an angle a into 180 - a and reverses the direction, so the ends swap to
    // keep the arc running upwards: 0 to 90 becomes 90 to 180.
    if (extrusion < 0.0f) {
        cx = -cx;
        const float s = start;
        start = 180.0f - end;
        end = 180.0f - s;
    }
    const Point2 centre(toMmX(cx), toMmY(cy));
    // An arc across zero gets a larger end angle: 350 to 10 becomes 350 to 370, a sweep of 20
    // degrees and not -340.
    if (start > end)
        end += 360.0f;
    appendArcPieces(*path, centre, radius, start * kDegToRad, end * kDegToRad);
    // Too few vertices to form a segment, so nothing is placed.
    if (path->verts.size() < 2)
        discardShape(path);
    else
        placeShape(path);
}

// ---- CIRCLE -------------------------------------------------------------------

void DXFTranslator::readCircle()
{
    int code = 0;
    QByteArray value;
    readFieldsBeforePoint();
    double cx = 0.0, cy = 0.0;
    float radius = 0.0f, extrusion = 1.0f;
    int seen = 0;
    while (recordPair(code, value)) {
        switch (code) {
        case 10: cx = real(value); seen |= 1; break;
        case 20: cy = real(value); seen |= 2; break;
        case 40: radius = float(real(value)) * unitScale; seen |= 4; break;
        case 210: case 220: break;
        case 230: extrusion = float(real(value)); break;
        default: readCommonField(code, value); break;
        }
    }
    // The bits for centre x, centre y and radius make 7. The negated comparison also turns away a
    // NaN radius.
    if (seen != 7 || !(radius >= 0.00001f) || !entityVisible)
        return;
    auto *ellipse = new EllipseShape;
    enterShape(ellipse);
    // Only the centre needs mirroring, since a circle looks the same from behind.
    if (extrusion < 0.0f)
        cx = -cx;
    // The centre lives in the transform and the radii stay around the local origin; inDrawingRange
    // and the export rely on this split.
    ellipse->translate(Point2(toMmX(cx), toMmY(cy)));
    ellipse->radiusX = radius;
    ellipse->radiusY = radius;
    placeShape(ellipse);
}

// ---- Bulges -------------------------------------------------------------------

void DXFTranslator::addBulgeArc(Point2 from, Point2 to, float bulge, PathShape *path,
                                bool mirrored)
{
    // The bulge is the tangent of a quarter of the sweep, so |bulge| times half the chord is the
    // arc's height s. From (0, 0) to (2, 0) with bulge 0.5: h = 1, s = 0.5, r = 1.25 / 1 = 1.25.
    // The bulge must not be zero, as r divides by s; the callers test that first.
    const Point2 mid = (from + to) / 2.0f;
    const float h = (from - to).length() / 2.0f;
    // A zero chord has no circle through it: a plain (zero-length) segment.
    QList<Point2> pieces;
    if (h > 0.0f) {
        const float s = std::fabs(bulge) * h;
        const float r = (s * s + h * h) / (2.0f * s);
        Point2 u = from - mid;
        u.normalize();
        // True for an arc that runs with growing angles: a positive bulge, or a negative one in a
        // mirrored entity, whose points were already negated in x.
        const bool sense = (bulge < 0.0f) == mirrored;
        // Distance from the chord to the centre along its normal. In the example d = 0.75 puts the
        // centre at (1, 0.75). Beyond a half circle, |bulge| > 1, d turns negative and the centre
        // moves to the other side of the chord.
        const float d = r - s;
        const Point2 centre = sense ? Point2(mid.x + d * u.y, mid.y - d * u.x)
                                    : Point2(mid.x - d * u.y, mid.y + d * u.x);
        const float a0 = std::atan2(from.y - centre.y, from.x - centre.x);
        // The difference of two atan2 results may have the wrong sign, so a full turn is added or
        // taken off until it matches the direction. The example gives about 1.85 radians, four
        // times atan(0.5).
        float sweep = std::atan2(to.y - centre.y, to.x - centre.x) - a0;
        if (sense && sweep <= 0.0f)
            sweep += float(2.0 * M_PI);
        else if (!sense && sweep >= 0.0f)
            sweep -= float(2.0 * M_PI);
        arcToBeziers(centre, r, a0, a0 + sweep, pieces);
    }
    const qsizetype n = pieces.size() / 4;
    if (n < 1) {
        appendLineTo(*path, to);
        return;
    }
    pieces[0] = from;
    // The computed end carries rounding errors; the exact point keeps the next segment attached to
    // its vertex.
    pieces[n * 4 - 1] = to;
    // Each piece holds four points. The first is where the path already stands, so only two
    // controls and the end are appended.
    for (qsizetype k = 0; k < n; ++k)
        appendCubicTo(*path, pieces.at(k * 4 + 1), pieces.at(k * 4 + 2), pieces.at(k * 4 + 3));
}

// ---- LWPOLYLINE ---------------------------------------------------------------

void DXFTranslator::readLwPolyline()
{
    int code = 0;
    QByteArray value;
    int flags = 0;
    float extrusion = 1.0f;
    int next = 0;
    // Code 10 starts the first vertex, so the fields of the whole entity are read up to it without
    // being consumed. Code 0 starts the next record.
    while (peekCode(next) && next != 10 && next != 0 && readPair(code, value)) {
        switch (code) {
        case 38: case 210: case 220: break;
        case 70: flags = integer(value); break;
        case 230: extrusion = float(real(value)); break;
        default: readCommonField(code, value); break;
        }
    }
    QList<QPointF> points;
    QList<float> bulges;
    double x = 0.0, y = 0.0;
    float bulge = 0.0f;
    bool pending = false;
    // Stores a vertex once at most: pending drops until another vertex field arrives. The bulge is
    // reset so that it does not carry over to a vertex without one.
    const auto finishVertex = [&] {
        if (!pending)
            return;
        points.append(QPointF(x, y));
        bulges.append(bulge);
        bulge = 0.0f;
        pending = false;
    };
    while (recordPair(code, value)) {
        switch (code) {
        case 10: x = real(value); pending = true; break;
        case 20: y = real(value); pending = true; break;
        case 42: bulge = float(real(value)); pending = true; break;
        case 230: extrusion = float(real(value)); break;
        default: break;
        }
        // A vertex is complete when the next code is 10 or lower. With 10, 20, 42, 10 the bulge
        // still belongs to the first vertex, because nothing is stored before the second 10 is
        // seen ahead.
        if (peekCode(next) && next <= 10)
            finishVertex();
    }
    // Catches the last vertex when there was no further code to peek at; otherwise pending is
    // already false and nothing happens.
    finishVertex();
    if (points.size() < 2 || !entityVisible || budget.exceeded())
        return;

    auto *path = new PathShape;
    enterShape(path);
    const bool mirrored = extrusion < 0.0f;
    // Conversion waits until here because the extrusion may follow the vertices, and x must be
    // negated before toMmX.
    QList<Point2> mm;
    mm.reserve(points.size());
    for (const QPointF &p : std::as_const(points))
        mm.append(Point2(toMmX(mirrored ? -p.x() : p.x()), toMmY(p.y())));
    path->verts.append(plainDxfVertex(mm.at(0)));
    for (qsizetype i = 1; i < mm.size(); ++i) {
        // A bulge belongs to the segment that leaves its vertex: with A, B, C and a bulge on B, A
        // to B is straight and B to C is an arc.
        const float b = bulges.at(i - 1);
        if (std::fabs(b) > 0.0000001f)
            addBulgeArc(mm.at(i - 1), mm.at(i), b, path, mirrored);
        else
            appendLineTo(*path, mm.at(i));
    }
    // Flag 1 closes the polyline, and the last vertex's bulge shapes the closing segment. A
    // straight one is left out if the ends already lie within 0.0001 of each other.
    if (flags & 1) {
        const float b = bulges.constLast();
        const Point2 last = path->vertexPoint(int(path->verts.size()) - 1);
        const Point2 first = path->vertexPoint(0);
        if (std::fabs(b) > 0.0000001f)
            addBulgeArc(last, first, b, path, mirrored);
        else if (!pointsWithin(last, first, 0.0001f))
            path->prims.append(Prim(Prim::Line, int(path->verts.size()) - 1, 0));
    }
    closingMerge(*path);
    if (path->verts.size() < 2)
        discardShape(path);
    else
        placeShape(path);
}

// ---- POLYLINE -----------------------------------------------------------------

namespace {

// One VERTEX record, either a point or a polyface face. faceCodes tells which of the codes 71 to
// 74 came and faceCount how many in all, so the two disagree if a code is repeated.
struct PolylineVertex
{
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
    int flags = 0;
    int faceCodes = 0; // bit 0 for 71 ... bit 3 for 74
    int faceCount = 0;
    int face[4] = {0, 0, 0, 0};
    bool any = false;
};

} // namespace

void DXFTranslator::readPolyline()
{
    int code = 0;
    QByteArray value;
    int flags = 0;
    float extrusion = 1.0f;
    while (recordPair(code, value)) {
        switch (code) {
        case 70: flags = integer(value); break;
        case 210: case 220: break;
        case 230: extrusion = float(real(value)); break;
        default: readCommonField(code, value); break;
        }
    }
    // Flag 64 marks a polyface mesh, whose records hold points and faces instead of a running
    // outline.
    const bool polyface = flags & 64;
    const bool closed = flags & 1;
    const bool mirrored = extrusion < 0.0f;

    QList<PolylineVertex> records;
    PolylineVertex v;
    const auto finishVertex = [&] {
        if (!v.any)
            return;
        if (mirrored)
            v.x = -v.x;
        v.x = toMmX(v.x);
        v.y = toMmY(v.y);
        // Tiny bulges become exactly zero, so the later tests against 0.0 decide between line and
        // arc and addBulgeArc never gets a zero bulge.
        if (std::fabs(v.bulge) < 0.00001)
            v.bulge = 0.0;
        records.append(v);
    };
    // The vertices are records of their own, so this loop reads across record starts with readPair
    // until SEQEND, ENDSEC or the end of the data.
    for (;;) {
        const qint64 before = pos;
        if (!readPair(code, value))
            break;
        if (code == 0) {
            // Each code 0 ends the record before it. On the first one v is still empty and nothing
            // is stored.
            finishVertex();
            v = PolylineVertex();
            if (value == "SEQEND")
                break;
            if (value == "ENDSEC") {
                // A missing SEQEND: the section's end is left for the caller.
                pos = before;
                break;
            }
            continue;
        }
        switch (code) {
        case 10: v.x = real(value); v.any = true; break;
        case 20: v.y = real(value); v.any = true; break;
        case 42: v.bulge = float(real(value)); v.any = true; break;
        case 70: v.flags = integer(value); break;
        case 71: case 72: case 73: case 74: {
            const int k = code - 71;
            v.faceCodes |= 1 << k;
            v.face[k] = integer(value);
            ++v.faceCount;
            v.any = true;
            break;
        }
        default: break;
        }
    }
    if (debugOn())
        qDebug() << (polyface ? "POLYFACE MESH" : "POLYLINE");
    if (!entityVisible || budget.exceeded())
        return;

    auto *path = new PathShape;
    enterShape(path);
    // Points into records, which no longer changes, and names the last vertex used, since its
    // bulge shapes the segment to the next one.
    const PolylineVertex *before = nullptr;
    for (const PolylineVertex &r : std::as_const(records)) {
        // Flag 16 marks a control point of a spline frame, which does not lie on the drawn line.
        if (r.flags & 16)
            continue;
        const Point2 p(float(r.x), float(r.y));
        if (!polyface) {
            if (path->verts.isEmpty()) {
                path->verts.append(plainDxfVertex(p));
            } else if (before->bulge != 0.0) {
                addBulgeArc(Point2(float(before->x), float(before->y)), p, float(before->bulge),
                            path, mirrored);
            } else {
                appendLineTo(*path, p);
            }
            before = &r;
            continue;
        }
        // Face records take a vertex slot too, so the slots follow the order of the records used
        // here.
        path->verts.append(plainDxfVertex(p));
        if (r.faceCount == 0)
            continue;
        // Sets {71,72}, {71..73} and {71..74} only; a record that repeats a
        // code counts more indices than it holds and adds nothing.
        const int k = r.faceCount;
        if (!((r.faceCodes == 3 && k == 2) || (r.faceCodes == 7 && k == 3)
              || (r.faceCodes == 15 && k == 4)))
            continue;
        const int appended = int(path->verts.size());
        for (int j = 0; j < k; ++j) {
            // The sign belongs to the edge that starts at the index, and a negative one hides it.
            // Face 1, -2, 3 draws 1 to 2 and 3 to 1 but not 2 to 3; as an edge's end the index
            // counts without its sign.
            const int a = r.face[j];
            const int b = std::abs(r.face[(j + 1) % k]);
            // Both ends must name a vertex appended before the face.
            if (a <= 0 || a > appended || b < 1 || b > appended)
                continue;
            path->prims.append(Prim(Prim::Line, a - 1, b - 1));
        }
    }
    if (!polyface && closed && path->verts.size() >= 2 && before) {
        const int lastIndex = int(path->verts.size()) - 1;
        const Point2 last = path->vertexPoint(lastIndex);
        const Point2 first = path->vertexPoint(0);
        if (before->bulge == 0.0) {
            if (!pointsWithin(last, first, 0.0001f))
                path->prims.append(Prim(Prim::Line, lastIndex, 0));
        } else {
            addBulgeArc(last, first, float(before->bulge), path, mirrored);
        }
    }
    if (!path->prims.isEmpty())
        closingMerge(*path);
    // Points without any line between them are not a shape worth keeping.
    if (path->verts.size() < 2 || path->prims.isEmpty()) {
        discardShape(path);
        return;
    }
    if (polyface)
        path->compactVertices();
    placeShape(path);
}

// ---- DIMENSION ----------------------------------------------------------------

void DXFTranslator::readDimension()
{
    int code = 0;
    QByteArray value;
    readFieldsBeforePoint();
    // Consumes the record and takes over its common fields, but builds no shape. The codes listed
    // are a dimension's own and must not reach readCommonField.
    while (recordPair(code, value)) {
        switch (code) {
        case 1: case 3: case 42: case 10: case 11: case 20: case 21: case 70: case 71: case 72:
            break;
        default:
            readCommonField(code, value);
            break;
        }
    }
}
