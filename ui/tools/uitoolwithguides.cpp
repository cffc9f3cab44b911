// Alignment guides: the point and box searches and the guide lines.

#include "ui/tools/uitoolwithguides.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/selection.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/viewscale.h"

#include <QPainter>

#include <cmath>

namespace {

// The three lines of a box on one axis, by edge code.
float xLine(const Rect2 &r, int code)
{
    // Any code other than the first two gives the right edge. A box at x = 10 with width 20 has
    // its lines at 10, 20 and 30.
    return code == AlignLeft ? r.x : code == AlignCentre ? r.x + r.width / 2.0f : r.right();
}

float yLine(const Rect2 &r, int code)
{
    return code == AlignBottom ? r.y : code == AlignMiddle ? r.y + r.height / 2.0f : r.top();
}

// The best match so far on one axis. Each search keeps one for x and one for y, so the two axes
// may match different shapes.
struct AxisMatch
{
    float diff = 1e26f;
    float value = 0.0f;
    int otherCode = 0;
    int ownCode = 0;
    Shape *shape = nullptr;
    bool found = false;

    void test(float target, float ownValue, int other, int own, Shape *s, float reach)
    {
        const float d = std::fabs(ownValue - target);
        // Both comparisons are strict: a line exactly at the reach does not count, and of two
        // equally near lines the one tested first stays.
        if (d < reach && d < diff) {
            diff = d;
            value = target;
            otherCode = other;
            ownCode = own;
            shape = s;
            found = true;
        }
    }
};

bool searchReady(float &reach)
{
    const AppPrefs &prefs = canvasPrefs();
    if (!appState().document || prefs.objSnap() == 0.0f || !prefs.objSnapEnabled())
        return false;
    // The snap distance is scaled by the zoom, so guides catch at the same distance on screen
    // whatever the view scale.
    reach = UIToolWithGuides::kReach * prefs.objSnap() * designUnitsPerPixel();
    return true;
}

bool candidateFrom(const AxisMatch &x, const AxisMatch &y, const Point2 &pointer, AlignCandidate &out)
{
    if (!x.found && !y.found)
        return false;
    // An axis without a match keeps the pointer's coordinate.
    out.point = Point2(x.found ? x.value : pointer.x, y.found ? y.value : pointer.y);
    out.kind = x.found && y.found ? AlignBoth : y.found ? AlignYOnly : AlignXOnly;
    // The upper four bits name the line of the moved point or box, the lower four the line of the
    // other shape. In each half the low two bits are for x and the next two for y; an axis without
    // a match leaves its lower bits zero.
    out.code = ((x.ownCode | y.ownCode) << 4) | x.otherCode | y.otherCode;
    out.distance = std::min(x.diff, y.diff);
    // The nearer axis gives the shape, x on a tie. An axis without a match still has 1e26 as its
    // distance and so loses to the other.
    out.shape = x.diff <= y.diff ? x.shape : y.shape;
    return true;
}

template <class Fn>
void forEachOtherShape(bool skipSelected, Fn fn)
{
    for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s)) {
        if (s->isLayerHidden() || (skipSelected && s->isSelected()))
            continue;
        fn(s, s->bounds());
    }
}

} // namespace

bool findPointAlignment(const Point2 &p, bool skipSelected, AlignCandidate &out)
{
    float reach = 0.0f;
    if (!searchReady(reach))
        return false;
    AxisMatch x, y;
    forEachOtherShape(skipSelected, [&](Shape *s, const Rect2 &b) {
        // Centre and middle are tested before the edges, so they win when two lines are equally
        // near.
        x.test(xLine(b, AlignCentre), p.x, AlignCentre, AlignCentre, s, reach);
        y.test(yLine(b, AlignMiddle), p.y, AlignMiddle, AlignMiddle, s, reach);
        x.test(xLine(b, AlignLeft), p.x, AlignLeft, AlignCentre, s, reach);
        x.test(xLine(b, AlignRight), p.x, AlignRight, AlignCentre, s, reach);
        y.test(yLine(b, AlignBottom), p.y, AlignBottom, AlignMiddle, s, reach);
        y.test(yLine(b, AlignTop), p.y, AlignTop, AlignMiddle, s, reach);
    });
    // A single point is the centre and middle of an empty box.
    x.ownCode = AlignCentre;
    y.ownCode = AlignMiddle;
    return candidateFrom(x, y, p, out);
}

bool findBoxAlignment(const Rect2 &box, const Point2 &pointer, AlignCandidate &out)
{
    float reach = 0.0f;
    if (!searchReady(reach))
        return false;
    // The eighteen tests per shape: other line against box line, each
    // axis against its own best so far.
    struct Test
    {
        bool xAxis;
        int other;
        int own;
    };
    // Three own lines against three other lines on each axis. The order of the rows matters for
    // equal distances, as the earlier test wins.
    static constexpr Test kTests[] = {
        {true, AlignCentre, AlignLeft},    {false, AlignMiddle, AlignBottom},
        {true, AlignLeft, AlignLeft},      {true, AlignRight, AlignLeft},
        {false, AlignBottom, AlignBottom}, {false, AlignTop, AlignBottom},
        {true, AlignCentre, AlignCentre},  {false, AlignMiddle, AlignMiddle},
        {true, AlignLeft, AlignCentre},    {true, AlignRight, AlignCentre},
        {false, AlignBottom, AlignMiddle}, {false, AlignTop, AlignMiddle},
        {true, AlignCentre, AlignRight},   {false, AlignMiddle, AlignTop},
        {true, AlignLeft, AlignRight},     {true, AlignRight, AlignRight},
        {false, AlignBottom, AlignTop},    {false, AlignTop, AlignTop},
    };
    AxisMatch x, y;
    // Selected shapes are left out, or the box would match the very shapes being moved.
    forEachOtherShape(true, [&](Shape *s, const Rect2 &b) {
        for (const Test &t : kTests) {
            if (t.xAxis)
                x.test(xLine(b, t.other), xLine(box, t.own), t.other, t.own, s, reach);
            else
                y.test(yLine(b, t.other), yLine(box, t.own), t.other, t.own, s, reach);
        }
    });
    return candidateFrom(x, y, pointer, out);
}

bool UIToolWithGuides::accept(bool found, const AlignCandidate &c, const SnapResult &snap,
                              const Point2 &from)
{
    alignActive = false;
    if (!found)
        return false;
    // For kinds other than 0 and 9, a snap point at least as near as the guide wins, and no guide
    // is shown. A snap point off by (3, 4) is 5 away: it beats a guide at distance 6 but loses to
    // one at 4.
    if (snap.kind != 0 && snap.kind != 9
        && std::hypot(snap.point.x - from.x, snap.point.y - from.y) <= c.distance)
        return false;
    alignActive = true;
    // A match in y is drawn as a horizontal line, a match in x as a vertical one.
    alignHorizontal = c.kind == AlignYOnly || c.kind == AlignBoth;
    alignVertical = c.kind == AlignXOnly || c.kind == AlignBoth;
    alignPosition = c.point;
    alignCode = c.code & 15;
    return true;
}

void UIToolWithGuides::alignPoint(bool enabled, bool skipSelected, SnapResult &snap, Point2 &point)
{
    const AlignFields before = alignFields();
    if (enabled) {
        AlignCandidate c;
        const bool found = findPointAlignment(point, skipSelected, c);
        if (accept(found, c, snap, point)) {
            // The lower bits are set for matched axes, so a coordinate without a match is left as
            // it was. The snap result and the caller's point move together.
            if (c.code & 3)
                snap.point.x = point.x = c.point.x;
            if (c.code & 12)
                snap.point.y = point.y = c.point.y;
        }
    } else {
        alignActive = false;
    }
    // The flag is raised when the guide differs from the one before the call and is not cleared
    // here.
    if (alignFields() != before)
        changed = true;
}

void UIToolWithGuides::alignBox(bool enabled, SnapResult &snap, const Point2 &offset,
                                const Point2 &pointer)
{
    const AlignFields before = alignFields();
    if (enabled) {
        Rect2 box = boundsOfShapes(canvas ? canvas->selectedShapes() : QList<Shape *>());
        // The selection's bounds are shifted by the offset, and it is this shifted box that gets
        // compared.
        box.x += offset.x;
        box.y += offset.y;
        AlignCandidate c;
        const bool found = findBoxAlignment(box, pointer, c);
        if (accept(found, c, snap, pointer)) {
            // The bits shifted down by 4 pick the box's own line, and the pointer is moved by that
            // line's distance to its target. With the box's left edge at 12, the target at 10 and
            // the pointer at 50, the snap point becomes 50 - (12 - 10) = 48.
            if (c.code & 3)
                snap.point.x = pointer.x - (xLine(box, (c.code >> 4) & 3) - c.point.x);
            if (c.code & 12)
                snap.point.y = pointer.y - (yLine(box, (c.code >> 4) & 12) - c.point.y);
        }
    } else {
        alignActive = false;
    }
    if (alignFields() != before)
        changed = true;
}

void UIToolWithGuides::drawAlignmentGuides(QPainter *painter, const QTransform &view)
{
    if (!alignActive)
        return;
    // The pen is the one painter setting changed here, so it alone is kept and put back.
    const QPen saved = painter->pen();
    painter->setPen(QPen(QColor(64, 0, 255, 96)));
    if (alignHorizontal)
        painter->drawLine(view.map(QPointF(kGuideFrom, alignPosition.y)),
                          view.map(QPointF(kGuideTo, alignPosition.y)));
    if (alignVertical)
        painter->drawLine(view.map(QPointF(alignPosition.x, kGuideFrom)),
                          view.map(QPointF(alignPosition.x, kGuideTo)));
    painter->setPen(saved);
}
