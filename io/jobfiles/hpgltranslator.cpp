// The HPGL import: the pen commands of cutting plotters and sign programs
// (SP, PU, PD, PA, AA) read into paths and dots; every other command is
// skipped.

#include "io/jobfiles/hpgltranslator.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/matrix2.h"
#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <cmath>

namespace {

// Cuts the text into commands, turns each into strokes and collects the finished strokes in one
// group. importFile splits the data and hands every piece to readCommand, which changes the layer
// or passes the piece to penCommand or arcCommand. Both of these extend m_path, the single path in
// progress, and leave the pen position in m_last for the next command. A pen-up move ends the path
// through finishPath, which drops it, makes it a dot or gives it to m_group. The budget is told of
// each path and vertex, so the loops can stop early.
constexpr float kMmPerInch = 25.4f;
constexpr int kPenCount = 24;

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// An empty element fails the conversion and becomes 0 as well, so the values after it keep their
// places in the x, y pairs.
float readElement(const QByteArray &text)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    return ok && std::isfinite(v) ? v : 0.0f;
}

} // namespace

// "PD400,800" skips the two letters, finds a comma and gives 400 and 800. The minimum with the
// size keeps a one-character piece from being indexed past its end.
QList<float> hpglParameters(const QByteArray &piece)
{
    qsizetype at = std::min<qsizetype>(2, piece.size());
    while (at < piece.size() && isAsciiLetter(piece.at(at)))
        ++at;
    const QByteArray rest = piece.mid(at);
    const QList<QByteArray> parts = rest.split(rest.contains(',') ? ',' : ' ');
    QList<float> values;
    values.reserve(parts.size());
    for (const QByteArray &p : parts)
        values.append(readElement(p));
    return values;
}

HPGLTranslator::HPGLTranslator()
    : m_mmPerUnit(kMmPerInch / UnitsPerInch)
{
}

HPGLTranslator::~HPGLTranslator()
{
    // The path in progress is not yet a child of m_group, so both have to be deleted here.
    delete m_path;
    delete m_group;
}

QString HPGLTranslator::name() const
{
    return QStringLiteral("HPGL");
}

Translator *HPGLTranslator::create()
{
    return new HPGLTranslator;
}

Shape *HPGLTranslator::importFile(const char *data, qint64 length)
{
    if (!data || length <= 0)
        return nullptr;
    const AppPrefs *prefs = appState().prefs;
    // One unit is 25.4 / 1016 = 0.025 mm, or 0.0254 mm at 1000 units per inch; without preferences
    // the first applies.
    m_mmPerUnit = kMmPerInch / (prefs && prefs->hpgl1000 ? UnitsPerInch1000 : UnitsPerInch);
    // Used until the first valid SP, so a plot that selects no pen lands on the current layer.
    m_layer = defaultCutSettingForCurrentLayer(false);
    m_group = new GroupShape;
    m_penDown = false;
    m_last = Point2();

    // Line ends separate commands like ";".
    qint64 start = 0;
    // Running to i == length treats the end of the data as one more separator, so a last command
    // without ";" is still read. The i < length test comes first and keeps data[length] from being
    // touched.
    for (qint64 i = 0; i <= length && !m_budget.exceeded(); ++i) {
        if (i < length && data[i] != ';' && data[i] != '\n' && data[i] != '\r')
            continue;
        const QByteArray piece = QByteArray(data + start, i - start).trimmed();
        if (!piece.isEmpty())
            readCommand(piece);
        start = i + 1;
    }
    // The path in progress is kept as it is, unless it never drew: a file
    // ending in a pen-up move leaves only its pending start point.
    if (m_path && !m_path->prims.isEmpty()) {
        keepPath(m_path);
        m_path = nullptr;
    }
    delete m_path;
    m_path = nullptr;

    GroupShape *group = takeWithinBudget(m_group, m_budget);
    if (!group)
        return nullptr;
    if (group->totalChildCount() == 0) {
        delete group;
        return nullptr;
    }
    // The mirroring goes into the group's transform alone; the children keep the coordinates they
    // were read with.
    Matrix2 orientation = Matrix2::identity;
    if (prefs && prefs->mirrorX)
        orientation.a = -1.0f;
    if (prefs && prefs->mirrorY)
        orientation.d = -1.0f;
    group->setTransform(orientation);
    group->invalidate();
    return keepInRange(group, m_budget);
}

void HPGLTranslator::readCommand(const QByteArray &piece)
{
    if (piece.startsWith("SP")) {
        // toInt gives 0 for missing or unreadable text, so a bare "SP" selects pen 0. A pen
        // outside 0 to 23 leaves the layer as it was. startPath reads m_layer, so the change
        // reaches the next path and not the one in progress.
        const int pen = piece.mid(2).trimmed().toInt();
        if (pen >= 0 && pen < kPenCount)
            m_layer = defaultCutSettingForLayer(pen, false);
    } else if (piece.startsWith("PU") || piece.startsWith("PD") || piece.startsWith("PA")) {
        penCommand(piece);
    } else if (piece.startsWith("AA")) {
        arcCommand(piece);
    }
}

void HPGLTranslator::penCommand(const QByteArray &piece)
{
    // A bare PU or PD only changes the pen state. After "PD" the path is made later, when the
    // first coordinates ask extendablePath for one.
    if (piece == "PU") {
        if (m_penDown && m_path)
            finishPath();
        m_penDown = false;
        return;
    }
    if (piece == "PD") {
        m_penDown = true;
        return;
    }
    const bool up = piece.startsWith("PU");
    // PA has no pen state of its own and follows the last one: "PU0,0;PD;PA400,0" draws a 10 mm
    // line at 1016 units per inch.
    const bool down = piece.startsWith("PD") || (!up && m_penDown);
    const QList<float> values = hpglParameters(piece);
    // Values are taken in pairs; a last x without its y is dropped.
    for (qsizetype i = 0; i + 1 < values.size() && !m_budget.exceeded(); i += 2) {
        const Point2 p(values.at(i) * m_mmPerUnit, values.at(i + 1) * m_mmPerUnit);
        if (down) {
            PathShape *path = extendablePath();
            // Taken before the append, so it names the vertex the line starts from. It is never
            // negative, because startPath gives every path its first vertex.
            const int from = int(path->verts.size()) - 1;
            appendVertex(Vert(p.x, p.y));
            path->prims.append(Prim(Prim::Line, from, from + 1));
            m_penDown = true;
        } else {
            // A pen-up pair only moves the start of a path that has not
            // drawn yet; a path that has (an arc drawn with the pen up) is
            // finished rather than bent.
            if (m_path && !m_penDown && m_path->prims.isEmpty()) {
                m_path->verts[0] = Vert(p.x, p.y);
            } else {
                // Must come before startPath, which overwrites m_path without freeing it.
                finishPath();
                startPath(p);
            }
            // Cleared after the first pair, so further pairs of the same PU move the new start
            // point instead of beginning another path each.
            if (up)
                m_penDown = false;
        }
        m_last = p;
    }
}

void HPGLTranslator::arcCommand(const QByteArray &piece)
{
    // The values are centre x, centre y and sweep in degrees; the radius and start angle come from
    // the pen position. With the pen at (10, 0) mm, "AA0,0,90" gives radius 10, start angle 0 and
    // an end at about (0, 10).
    const QList<float> values = hpglParameters(piece);
    if (values.size() < 3)
        return;
    const float centreScale = kMmPerInch / UnitsPerInch;
    const Point2 c(values.at(0) * centreScale, values.at(1) * centreScale);
    const float sweep = values.at(2) * RadiansPerDegree;
    const Point2 p = m_last;
    const Point2 d(p.x - c.x, p.y - c.y);
    const float r = d.length();
    const float a0 = std::atan2(d.y, d.x);
    const float a1 = a0 + sweep;
    const Point2 e(c.x + r * std::cos(a1), c.y + r * std::sin(a1));
    QList<Point2> points;
    const int pieces = std::isfinite(r) && isFinitePoint(e) ? arcToBeziers(c, r, a0, a1, points) : -1;
    // A radius or end beyond the floats draws nothing.
    if (pieces < 0) {
        m_budget.noteOutOfRange();
        return;
    }
    // Checked before extendablePath is called, so a rejected arc leaves neither a new path nor
    // half of its pieces behind.
    for (const Point2 &q : std::as_const(points)) {
        if (!isFinitePoint(q)) {
            m_budget.noteOutOfRange();
            return;
        }
    }

    PathShape *path = extendablePath();
    // An arc that yields no curve pieces is drawn as a straight line to its end.
    if (pieces == 0) {
        const int from = int(path->verts.size()) - 1;
        appendVertex(Vert(e.x, e.y));
        path->prims.append(Prim(Prim::Line, from, from + 1));
        m_penDown = true;
    } else {
        points.first() = p;
        // The last vertex then matches m_last exactly, and the next stroke joins without a
        // rounding gap.
        points.last() = e;
        for (int k = 0; k < pieces; ++k) {
            const int from = int(path->verts.size()) - 1;
            // Each piece has four points: start, two controls, end. The first control belongs to
            // the start vertex and is written before appendVertex, since growing the list may move
            // the vertices and leave this reference dangling.
            Vert &start = path->verts[from];
            start.c0x = points.at(4 * k + 1).x;
            start.c0y = points.at(4 * k + 1).y;
            Vert end(points.at(4 * k + 3).x, points.at(4 * k + 3).y);
            end.c1x = points.at(4 * k + 2).x;
            end.c1y = points.at(4 * k + 2).y;
            appendVertex(end);
            path->prims.append(Prim(Prim::Cubic, from, from + 1));
        }
    }
    m_last = e;
}

// The caller must have finished or dropped any earlier path. The shape is counted here, even if
// the path is later thrown away.
void HPGLTranslator::startPath(const Point2 &at)
{
    m_path = new PathShape;
    m_path->layer = m_layer;
    m_budget.addShapes(1);
    appendVertex(Vert(at.x, at.y));
}

PathShape *HPGLTranslator::extendablePath()
{
    // Geometry with no path in progress starts one where the pen is, so
    // that the stroke is not lost.
    if (!m_path)
        startPath(m_last);
    return m_path;
}

// Needs a path in progress. Vertices are added through here so that the budget sees each one.
void HPGLTranslator::appendVertex(const Vert &v)
{
    m_path->verts.append(v);
    m_budget.addVertices(1);
}

void HPGLTranslator::finishPath()
{
    PathShape *path = m_path;
    m_path = nullptr;
    if (!path)
        return;
    // One vertex is a pen-up position from which nothing was drawn.
    if (path->verts.size() < 2) {
        delete path;
        return;
    }
    // A stroke that ends where it began: "PU400,400;PD400,400" at 1016 units per inch becomes a
    // dot at (10, 10) mm.
    if (path->verts.size() == 2 && path->verts.at(0) == path->verts.at(1)) {
        auto *dot = new EllipseShape;
        dot->radiusX = DotRadius;
        dot->radiusY = DotRadius;
        dot->layer = path->layer;
        dot->transform = Matrix2::identity;
        dot->transform.setTranslation(Point2(path->verts.at(0).x, path->verts.at(0).y));
        // Children are added without notifying; the group is invalidated
        // once at the end, which keeps many children linear.
        m_group->addChild(dot, false);
        delete path;
        return;
    }
    keepPath(path);
}

// Passes ownership to m_group, so the caller must clear m_path, or the destructor would delete the
// path a second time.
void HPGLTranslator::keepPath(PathShape *path)
{
    path->closeGaps(GapTolerance, false);
    m_group->addChild(path, false);
}
