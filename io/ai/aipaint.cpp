// The content operators that make outlines: the point mapping into
// millimetres, the colour operators and colour models, path construction and
// painting into the current group under the paint colour.

#include "io/ai/aitranslator.h"

#include "app/core/appstate.h"
#include "app/core/linemath.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <cmath>

namespace {

// Points this close count as one; control points this close to their chord
// make a line.
constexpr float kCollapse = 0.0025f;

// Callers pass mapped points, so the result is in millimetres like kCollapse.
float distance(const Point2 &a, const Point2 &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The nearest 8-bit value, halves away from zero.
int to8Bit(float v)
{
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

Point2 AITranslator::mapPoint(float x, float y) const
{
    // The current matrix works in points; scaling to millimetres, mirroring through the sign of
    // m_sx and m_sy, and the shift by origin come after it. With a = 2, c = 0, e = 10 and m_sx =
    // 0.35277778, x = 31 becomes 72 points, then 25.4 mm plus origin.x.
    const float xp = ctm.a * x + ctm.c * y + ctm.e;
    const float yp = ctm.b * x + ctm.d * y + ctm.f;
    return Point2(xp * m_sx + origin.x, yp * m_sy + origin.y);
}

void AITranslator::appendVertex(PathShape *path, const Point2 &p)
{
    Vert v;
    v.x = p.x;
    v.y = p.y;
    // Starting values for the two control points. The curve operators overwrite c0 on the vertex a
    // curve leaves and c1 on the vertex it reaches.
    v.c0x = 1.0f;
    v.c0y = 0.0f;
    v.c1x = 1.0f;
    v.c1y = 0.0f;
    path->verts.append(v);
    budget.addVertices(1);
}

// Each subpath gets its own PathShape. A path that has no primitives yet is reused with its
// vertices dropped, so of two moves in a row the second replaces the first. A path that has
// primitives stays in pendingPaths until it is painted.
void AITranslator::beginSubpath(PathShape *&currentPath)
{
    if (!currentPath || !currentPath->prims.isEmpty()) {
        currentPath = new PathShape;
        pendingPaths.append(currentPath);
    } else if (!currentPath->verts.isEmpty()) {
        currentPath->verts.clear();
    }
}

void AITranslator::rectangle(PathShape *&currentPath, Point2 &currentPoint, int &currentVertex)
{
    const float x = operandFloat(0);
    const float y = operandFloat(1);
    const float w = operandFloat(2);
    const float h = operandFloat(3);
    beginSubpath(currentPath);
    const int base = int(currentPath->verts.size());
    appendVertex(currentPath, mapPoint(x, y));
    appendVertex(currentPath, mapPoint(x + w, y));
    appendVertex(currentPath, mapPoint(x + w, y + h));
    appendVertex(currentPath, mapPoint(x, y + h));
    // The first corner is repeated so that the fourth side has an end vertex. When this is the
    // last pending path, paint finds vertex 4 on vertex 0, points the side at 0 and removes the
    // copy, which leaves four vertices.
    appendVertex(currentPath, mapPoint(x, y));
    for (int i = 0; i < 4; ++i)
        currentPath->prims.append(Prim(Prim::Line, base + i, base + i + 1));
    currentPoint = currentPath->vertexPoint(base + 4);
    currentVertex = base + 4;
}

void AITranslator::lineTo(PathShape *currentPath, Point2 &currentPoint, int &currentVertex)
{
    // A negative currentVertex means no point has been set, and it ends the test before
    // currentPath is touched. With any other value currentPath must be a live path.
    if (currentVertex < 0 || currentVertex >= currentPath->verts.size())
        return;
    const Point2 q = mapPoint(operandFloat(0), operandFloat(1));
    currentPoint = q;
    const Point2 from = currentPath->vertexPoint(currentVertex);
    // Distance is measured from the last kept vertex, so tiny steps add up instead of vanishing:
    // with steps of 0.001 mm the third, at 0.003, is kept.
    if (distance(q, from) <= kCollapse) {
        currentPoint = from;
        return;
    }
    const int n = int(currentPath->verts.size());
    appendVertex(currentPath, q);
    currentPath->prims.append(Prim(Prim::Line, currentVertex, n));
    currentVertex = n;
}

void AITranslator::curveTo(PathShape *currentPath, Point2 &currentPoint, int &currentVertex)
{
    if (currentVertex < 0 || currentVertex >= currentPath->verts.size())
        return;
    const Point2 c1 = mapPoint(operandFloat(0), operandFloat(1));
    const Point2 c2 = mapPoint(operandFloat(2), operandFloat(3));
    const Point2 e = mapPoint(operandFloat(4), operandFloat(5));
    const Point2 p = currentPoint;
    // All three points must sit on the start. A curve that returns to its start with distant
    // control points is a loop and is kept.
    if (distance(c1, p) <= kCollapse && distance(c2, p) <= kCollapse && distance(e, p) <= kCollapse)
        return;
    const int n = int(currentPath->verts.size());
    // Control points close to the chord make a straight line. The distance is to the segment, not
    // the endless line, so a control point well beyond either end still gives a cubic.
    if (distanceToSegment(c1, p, e) > kCollapse || distanceToSegment(c2, p, e) > kCollapse) {
        // This reference must not be used after appendVertex, which may move the vertex storage;
        // the end vertex is therefore reached by its index.
        Vert &start = currentPath->verts[currentVertex];
        start.c0x = c1.x;
        start.c0y = c1.y;
        appendVertex(currentPath, e);
        currentPath->verts[n].c1x = c2.x;
        currentPath->verts[n].c1y = c2.y;
        currentPath->prims.append(Prim(Prim::Cubic, currentVertex, n));
    } else {
        appendVertex(currentPath, e);
        currentPath->prims.append(Prim(Prim::Line, currentVertex, n));
    }
    currentVertex = n;
    currentPoint = e;
}

void AITranslator::curveV(PathShape *currentPath, Point2 &currentPoint, int &currentVertex)
{
    if (currentVertex < 0 || currentVertex >= currentPath->verts.size())
        return;
    // The first control point is the start vertex itself, so the operator brings two points
    // instead of three. Unlike curveTo, there is no test for collapsed or straight curves.
    Vert &start = currentPath->verts[currentVertex];
    start.c0x = start.x;
    start.c0y = start.y;
    const Point2 c2 = mapPoint(operandFloat(0), operandFloat(1));
    const Point2 e = mapPoint(operandFloat(2), operandFloat(3));
    currentPoint = e;
    const int n = int(currentPath->verts.size());
    appendVertex(currentPath, e);
    currentPath->verts[n].c1x = c2.x;
    currentPath->verts[n].c1y = c2.y;
    currentPath->prims.append(Prim(Prim::Cubic, currentVertex, n));
    currentVertex = n;
}

void AITranslator::curveY(PathShape *currentPath, Point2 &currentPoint, int &currentVertex)
{
    if (currentVertex < 0 || currentVertex >= currentPath->verts.size())
        return;
    const Point2 c1 = mapPoint(operandFloat(0), operandFloat(1));
    const Point2 e = mapPoint(operandFloat(2), operandFloat(3));
    currentPoint = e;
    Vert &start = currentPath->verts[currentVertex];
    start.c0x = c1.x;
    start.c0y = c1.y;
    const int n = int(currentPath->verts.size());
    appendVertex(currentPath, e);
    // The end point doubles as the second control point. As in curveV, a cubic is added whatever
    // the distances are.
    currentPath->verts[n].c1x = e.x;
    currentPath->verts[n].c1y = e.y;
    currentPath->prims.append(Prim(Prim::Cubic, currentVertex, n));
    currentVertex = n;
}

// Closes the last pending path where needed, then hands all pending paths to the current group in
// one colour. The token's first letter selects the colour and, when lower case, closing; dispatch
// 'h' closes without placing anything.
void AITranslator::paint(const QByteArray &token, char dispatch, PathShape *&currentPath,
                         int &currentVertex)
{
    const char t = token[0];
    QColor colour;
    // A shape gets a single colour, so fill-and-stroke has to choose: the fill wins unless it is
    // opaque white, in which case a black outline on white stays black.
    if (t == 'B' || t == 'b')
        colour = fillColor == QColor(255, 255, 255, 255) ? strokeColor : fillColor;
    else if (t == 'S' || t == 's')
        colour = strokeColor;
    else
        colour = fillColor;

    if (!pendingPaths.isEmpty()) {
        PathShape *last = pendingPaths.last();
        // A lone move draws nothing, so its path is dropped; a plain close keeps it because
        // drawing may still follow.
        if (last->prims.isEmpty()) {
            if (dispatch != 'h') {
                delete last;
                pendingPaths.removeLast();
                currentPath = nullptr;
            }
        } else {
            const AppPrefs *prefs = appState().prefs;
            const float snap = prefs ? prefs->dxfAutoClose : 0.01f;
            Prim &l = last->prims.last();
            const int e = l.end;
            // The last end point is merged into vertex 0 when it lies within the snap distance. An
            // end index of 0 is already closed and is left alone.
            if (e != 0 && e >= 0 && e < last->verts.size() && !last->verts.isEmpty()
                && distance(last->vertexPoint(e), last->vertexPoint(0)) <= snap) {
                Vert &v0 = last->verts[0];
                // The arriving control point moves along with the end, or a closing curve would
                // change shape.
                v0.c1x = last->verts[e].c1x;
                v0.c1y = last->verts[e].c1y;
                // Removing a vertex from the middle would shift the indices other primitives hold,
                // so one is removed only from the end of the list.
                if (e == last->verts.size() - 1) {
                    last->verts.removeLast();
                    currentVertex = 0;
                }
                l.end = 0;
            }
            // After a merge the end is vertex 0, so the comparison is equal and no extra line is
            // added. An open path with vertices 0, 1 and 2 gets a line from 2 to 0.
            const int end = last->prims.last().end;
            if (t >= 'a' && t <= 'z' && end >= 0 && end < last->verts.size()
                && !(last->verts[end].x == last->verts[0].x && last->verts[end].y == last->verts[0].y))
                last->prims.append(Prim(Prim::Line, int(last->verts.size()) - 1, 0));
        }
    }

    if (dispatch == 'h')
        return;
    for (PathShape *path : std::as_const(pendingPaths)) {
        // Paths of a hidden layer are deleted at painting time, so path construction needs no
        // layer test.
        if (path->prims.isEmpty() || (inLayer && !layerVisible) || !currentGroup)
            delete path;
        else
            placeShape(path, colour);
    }
    // By now each path is deleted or handed to placeShape, so the pointers are dropped without
    // deleting.
    pendingPaths.clear();
    currentPath = nullptr;
}

// Takes over the shape whatever the outcome: true means the current group holds it, false means it
// is deleted and the caller must not touch it. currentGroup must not be null.
bool AITranslator::placeShape(Shape *shape, const QColor &colour)
{
    // Numbers that overflowed on the way (a runaway matrix) never reach a
    // shape, and the import stops at the shared limits.
    if (budget.exceeded() || !shapeNumbersFinite(shape)) {
        if (!budget.exceeded())
            budget.noteOutOfRange();
        delete shape;
        return false;
    }
    budget.addShapes(1);
    currentGroup->addChild(shape, false);
    // An invalid colour still places the shape but leaves it out of the colour map.
    if (colour.isValid())
        colorMap.addShape(colour, shape);
    return true;
}

// Drops the collected outlines without painting them. currentPath points into the same list, so it
// is cleared too.
void AITranslator::discardPending(PathShape *&currentPath)
{
    qDeleteAll(pendingPaths);
    pendingPaths.clear();
    currentPath = nullptr;
}

QColor AITranslator::colorFromGray(float g) const
{
    const int v = to8Bit(g);
    return QColor(v, v, v, 255);
}

QColor AITranslator::colorFromRgb(float r, float g, float b) const
{
    return QColor(to8Bit(r), to8Bit(g), to8Bit(b), 255);
}

QColor AITranslator::colorFromCmyk(float c, float m, float y, float k) const
{
    // Black is mixed in before inverting: c = 0.2 with k = 0.5 gives 1 - (0.2 * 0.5 + 0.5) = 0.4,
    // which is 102. With k = 1 every channel is 0.
    auto channel = [k](float v) { return to8Bit(1.0f - (v * (1.0f - k) + k)); };
    return QColor(channel(c), channel(m), channel(y), 255);
}

// Reads the operands by the current model: 1 is RGB, 2 is CMYK, anything else is grey. Too few
// operands give grey from the first value under RGB and black under CMYK; none at all leaves the
// colour unchanged.
void AITranslator::setColorByModel(bool stroke)
{
    const qsizetype n = operands.size();
    QColor &target = stroke ? strokeColor : fillColor;
    if (n == 0)
        return;
    if (colorModel == 1) {
        if (n >= 3)
            target = colorFromRgb(operandFloat(0), operandFloat(1), operandFloat(2));
        else
            target = colorFromGray(operandFloat(0));
    } else if (colorModel == 2) {
        if (n >= 4)
            target = colorFromCmyk(operandFloat(0), operandFloat(1), operandFloat(2), operandFloat(3));
        else
            target = QColor(0, 0, 0, 255);
    } else {
        // DeviceGray has one component.
        target = colorFromGray(operandFloat(0));
    }
}

void AITranslator::selectColorModel(const QByteArray &operand, PDFObject_Dictionary *holder)
{
    // Drops the leading slash of the name operand.
    const QByteArray name = operand.mid(1);
    auto deviceModel = [](const QByteArray &n) {
        if (n == "DeviceRGB")
            return 1;
        if (n == "DeviceGray")
            return 0;
        if (n == "DeviceCMYK")
            return 2;
        return -1;
    };
    int model = deviceModel(name);
    // A name that is not a device space is looked up in the holder's ColorSpace resources, as an
    // array or as another name.
    if (model < 0) {
        auto *resources = static_cast<PDFObject_Dictionary *>(lookupTyped(holder, "Resources", PDFDictionary));
        auto *spaces = static_cast<PDFObject_Dictionary *>(lookupTyped(resources, "ColorSpace", PDFDictionary));
        if (auto *array = static_cast<PDFObject_Array *>(lookupTyped(spaces, name, PDFArray))) {
            const PDFObject_Name *family = nullptr;
            const PDFObject_Reference *profile = nullptr;
            // Takes the first name and the first reference, as in an array holding ICCBased
            // followed by a reference to the profile stream.
            for (const PDFObject *item : array->items) {
                if (!item)
                    continue;
                if (!family && item->type == PDFName)
                    family = static_cast<const PDFObject_Name *>(item);
                if (!profile && item->type == PDFReference)
                    profile = static_cast<const PDFObject_Reference *>(item);
            }
            if (family && family->name == "ICCBased" && profile) {
                const PDFObject *o = object(profile->objectNumber);
                if (o && o->type == PDFStream) {
                    const QByteArray &bytes = static_cast<const PDFObject_Stream *>(o)->data;
                    // An ICC profile header keeps its colour space signature in bytes 16 to 19, so
                    // 20 bytes are needed. Signatures are four characters long, hence the space in
                    // "RGB ".
                    if (bytes.size() >= 20) {
                        const QByteArray signature = bytes.mid(16, 4);
                        if (signature == "CMYK")
                            model = 2;
                        else if (signature == "RGB ")
                            model = 1;
                        else if (signature == "GRAY")
                            model = 0;
                    }
                }
            }
        } else if (auto *alias = static_cast<PDFObject_Name *>(lookupTyped(spaces, name, PDFName))) {
            // An alias is resolved one step: it must name a device space directly, so aliases
            // cannot form a loop.
            model = deviceModel(alias->name);
        }
    }
    // An unrecognised space keeps the previous model, and the current colours are not reset in
    // either case.
    if (model >= 0)
        colorModel = model;
}
