// The path data tokenizer and the segment appenders of the SVG import,
// elliptical arcs included (endpoint to centre form, then cubics).

#include "io/svg/svgpathdata.h"

#include "app/core/bezier.h"
#include "app/core/matrix2.h"
#include "model/shapes/pathshape.h"

#include <QDebug>

#include <cmath>

namespace {

const double kPi = 2.0 * std::acos(0.0);

float distance(const Point2 &a, const Point2 &b)
{
    return float(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

} // namespace

// The handle fields start at fixed values. pathCubicTo overwrites c0 of a segment's first vertex
// and c1 of its last, so a vertex touched only by lines keeps these.
Vert plainPathVertex(const Point2 &p)
{
    Vert v;
    v.x = p.x;
    v.y = p.y;
    v.c0x = v.c1x = 1.0f;
    v.c0y = v.c1y = 0.0f;
    v.flag = 0;
    return v;
}

// One pass in which start marks where the pending token begins and dotSeen tells whether it
// already holds a decimal point. Numbers need no separator between them: "M1.5.5-2e-3" gives "M",
// "1.5", ".5" and "-2e-3".
QStringList splitPathTokens(const QString &text)
{
    QStringList tokens;
    const qsizetype size = text.size();
    qsizetype start = 0;
    bool dotSeen = false;
    // An empty run adds nothing, so ", " between two numbers yields no empty token.
    const auto emitPending = [&](qsizetype end) {
        if (end > start)
            tokens.append(text.mid(start, end - start));
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text.at(i);
        const bool isE = ch == QLatin1Char('e') || ch == QLatin1Char('E');
        // The letter e stays with the number as its exponent mark; any other letter is a token of
        // its own.
        if (ch.isLetter() && !isE) {
            // The printed not-a-number is dropped whole, with a sign before it and one separator
            // after it, and leaves no token. Otherwise its letters would each be read as commands.
            if (QStringView(text).mid(i, 8) == QLatin1String("nan(ind)")) {
                i += 7;
                if (i + 1 < size && (text.at(i + 1) == QLatin1Char(',') || text.at(i + 1).isSpace()))
                    ++i;
                start = i + 1;
                dotSeen = false;
                continue;
            }
            emitPending(i);
            tokens.append(QString(ch));
            start = i + 1;
            dotSeen = false;
        } else if (ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char('-')
                   || ch == QLatin1Char('+') || isE) {
            if (ch == QLatin1Char('-') || ch == QLatin1Char('+')) {
                const bool first = i == start;
                const bool afterE = i > start
                                    && (text.at(i - 1) == QLatin1Char('e') || text.at(i - 1) == QLatin1Char('E'));
                // A sign inside a run starts a new number, unless it belongs to an exponent as in
                // "2e-3".
                if (!first && !afterE) {
                    emitPending(i);
                    start = i;
                    dotSeen = false;
                }
            } else if (ch == QLatin1Char('.')) {
                if (dotSeen) {
                    emitPending(i);
                    // dotSeen stays true, because the new token begins with this very point.
                    start = i;
                } else {
                    dotSeen = true;
                }
            }
        } else {
            // White space, ',' and any other character separate tokens.
            emitPending(i);
            start = i + 1;
            dotSeen = false;
        }
    }
    emitPending(size);
    return tokens;
}

// On an empty path this only places the first vertex. A point that maps exactly onto the last
// vertex adds nothing, so no line of zero length arises.
void pathLineTo(const Point2 &point, const Matrix2 &m, PathShape &path)
{
    const Point2 q = m.map(point);
    if (path.verts.isEmpty()) {
        path.verts.append(plainPathVertex(q));
        return;
    }
    // This reference holds only until the append below, which may move the vertices.
    const Vert &last = path.verts.constLast();
    if (last.x == q.x && last.y == q.y)
        return;
    path.verts.append(plainPathVertex(q));
    const int n = int(path.verts.size()) - 1;
    path.prims.append(Prim(Prim::Line, n - 1, n));
}

void pathCubicTo(const Point2 &c1, const Point2 &c2, const Point2 &end, const Matrix2 &m,
                 PathShape &path)
{
    const Point2 mc1 = m.map(c1);
    const Point2 mc2 = m.map(c2);
    const Point2 mp = m.map(end);
    // With no vertex to start from, the handles are dropped and only the end point is placed.
    if (path.verts.isEmpty()) {
        path.verts.append(plainPathVertex(mp));
        return;
    }
    // Copied, not referenced, because the append below may reallocate the list. It is already
    // mapped, so it compares directly with mc1.
    const Point2 last(path.verts.constLast().x, path.verts.constLast().y);
    // Both handles lying on their own end points make the curve a straight line, which is stored
    // as one.
    const bool straight = distance(mc1, last) < 0.0001f && distance(mp, mc2) < 0.0001f;
    path.verts.append(plainPathVertex(mp));
    const int n = int(path.verts.size()) - 1;
    if (straight) {
        path.prims.append(Prim(Prim::Line, n - 1, n));
        return;
    }
    Vert &from = path.verts[n - 1];
    from.c0x = mc1.x;
    from.c0y = mc1.y;
    Vert &to = path.verts[n];
    to.c1x = mc2.x;
    to.c1y = mc2.y;
    path.prims.append(Prim(Prim::Cubic, n - 1, n));
}

// The signed angle from u to v in radians, negative when the cross product is: (1, 0) to (0, -1)
// gives -pi/2. Neither vector may be zero, as the lengths divide.
double vectorAngle(double ux, double uy, double vx, double vy)
{
    // For opposite vectors rounding could give the cross product either sign; this settles on +pi.
    if (std::fabs(ux + vx) < 1e-8 && std::fabs(uy + vy) < 1e-8)
        return kPi;
    const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
    // Rounding can push the quotient just past 1, where acos returns NaN.
    const double cosine = std::clamp((ux * vx + uy * vy) / lengths, -1.0, 1.0);
    const double angle = std::acos(cosine);
    return ux * vy - uy * vx < 0.0 ? -angle : angle;
}

// Start and end are unmapped, and the path's last vertex should already be the mapped start, since
// the cubics continue from there. The caller's radii lose their sign here, but the growth further
// down stays local.
void pathArcTo(const Point2 &start, const Point2 &end, Point2 &radii, float rotation, float largeArc,
               float sweep, const Matrix2 &m, PathShape &path)
{
    if (start == end && largeArc != 1.0f)
        return;
    const float chord = (m.map(start) - m.map(end)).length();
    if (radii.x == 0.0f || radii.y == 0.0f || chord < 0.01f) {
        pathLineTo(end, m, path);
        return;
    }
    // The small arc of so large an ellipse is nearly its chord. The large arc goes almost all the
    // way round, so it must not be shortened to a line.
    if (largeArc == 0.0f && radii.x > 10000.0f * chord && radii.y > 10000.0f * chord) {
        pathLineTo(end, m, path);
        return;
    }
    radii.x = std::fabs(radii.x);
    radii.y = std::fabs(radii.y);

    double rx = radii.x;
    double ry = radii.y;
    const double x1 = start.x, y1 = start.y, x2 = end.x, y2 = end.y;
    const double dx = (x1 - x2) / 2.0;
    const double dy = (y1 - y2) / 2.0;
    const double mx = (x1 + x2) / 2.0;
    const double my = (y1 + y2) / 2.0;
    const double phi = double(rotation) * kPi / 180.0;
    const double cp = std::cos(phi);
    const double sp = std::sin(phi);
    const double x1p = cp * dx + sp * dy;
    const double y1p = cp * dy - sp * dx;

    // Radii too small to reach the end point grow until they do.
    double lambda = y1p * y1p / (ry * ry) + x1p * x1p / (rx * rx);
    // From (0, 0) to (10, 0) with radii 3, lambda is 25/9, so both radii grow by 5/3 to 5 and
    // lambda becomes 1. Rounding may leave it slightly above 1, hence the repeat, limited to four
    // rounds.
    for (int round = 0; lambda > 1.0 && round < 4; ++round) {
        const double grow = std::sqrt(lambda);
        rx *= grow;
        ry *= grow;
        lambda = y1p * y1p / (ry * ry) + x1p * x1p / (rx * rx);
    }

    const double s = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // The quotient equals 1/lambda - 1, which rounding can make slightly negative. In the example
    // above it is 0, which puts the centre on the chord's midpoint (5, 0).
    double k = std::sqrt(std::max(0.0, (rx * rx * ry * ry - s) / s));
    // Two ellipses pass through both points; the sign of k picks the centre that suits the two
    // flags.
    if ((largeArc != 0.0f) == (sweep != 0.0f))
        k = -k;
    const double cxp = k * rx * y1p / ry;
    const double cyp = -k * ry * x1p / rx;
    const double cx = cp * cxp - sp * cyp + mx;
    const double cy = sp * cxp + cp * cyp + my;

    // Start and end as seen from the centre, with rotation and radii divided out, so both lie on
    // the unit circle.
    const double vx = (x1p - cxp) / rx, vy = (y1p - cyp) / ry;
    const double wx = (-x1p - cxp) / rx, wy = (-y1p - cyp) / ry;
    const double theta1 = vectorAngle(1.0, 0.0, vx, vy);
    double delta = vectorAngle(vx, vy, wx, wy);
    // vectorAngle gives at most half a turn, so a full turn is added or removed until the
    // direction agrees with sweep. In the example delta is pi, kept for sweep 1 and turned into
    // -pi for sweep 0.
    if (sweep == 0.0f && delta >= 0.0)
        delta -= 2.0 * kPi;
    else if (sweep != 0.0f && delta <= 0.0)
        delta += 2.0 * kPi;

    // Each piece fills four points: its start, two handles and its end.
    QList<Point2> points;
    const int pieces = arcToBeziers(Point2(0.0f, 0.0f), 1.0f, float(theta1), float(theta1 + delta), points);
    if (pieces == 0 || points.size() < 4 * pieces) {
        qDebug().noquote() << "Zero length arc encountered during SVG import";
        qDebug().noquote() << "c:" << 0.0 << 0.0 << "as:" << theta1 << "dlt:" << delta;
        return;
    }

    Matrix2 place;
    // The order matters: the radii scale along the ellipse's own axes, so this comes before the
    // rotation, and the centre is added last.
    place.scale(Point2(float(rx), float(ry)));
    place.rotate(float(-phi)); // rotate() turns by the negated angle
    place.translate(Point2(float(cx), float(cy)));
    for (Point2 &p : points)
        p = place.map(p);
    // The exact end points replace the computed ones, so rounding leaves no gap to the next
    // segment.
    points.first() = start;
    points[4 * pieces - 1] = end;
    // Point 4 * i is skipped because pathCubicTo starts from the path's last vertex.
    for (int i = 0; i < pieces; ++i)
        pathCubicTo(points.at(4 * i + 1), points.at(4 * i + 2), points.at(4 * i + 3), m, path);
}
