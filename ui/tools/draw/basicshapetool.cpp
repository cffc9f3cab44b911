// The basic shape tools: the box drag, its previews and the creation step.

#include "ui/tools/draw/basicshapetool.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/textshape.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undoshapepropertycommands.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/tools/snapcursor.h"

#include <QLocale>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

// Provides the box-draw steps that the drawing tools share, and the five shape tools built on
// them. beginBoxDraw() stores the press point, moveBoxDraw() the snapped pointer, and dragBox()
// turns the two into centre and size. BasicShapeTool runs these from its mouse events and leaves
// move, refresh and overlay to SelectionTool while drawing() is false. During the drag
// drawPreview() outlines the box; on release createCommand() makes the shape from the same centre
// and size, and the selection change joins it in one undo group.
constexpr float kPi = 3.14159265f;

// The closed outline of points i = 0 .. n-1 at angle a(i), radius factor f(i).
template <class Angle, class Factor>
void drawStarLike(QPainter *painter, const QTransform &view, const Point2 &centre, const Point2 &size,
                  int n, float ySign, Angle angle, Factor factor)
{
    // The mirroring scales the offsets and not the centre, so the outline flips in place inside
    // its box.
    const Point2 m = BasicShapeTool::previewMirror();
    QPolygonF polygon;
    for (int i = 0; i < n; ++i) {
        const float a = angle(i);
        const float f = factor(i);
        // Angle 0 lies on the y axis, on the side ySign picks. For size (20, 10), factor 1 and no
        // mirroring, it gives the centre moved by 5 along y.
        const float x = centre.x + std::sin(a) * size.x / 2.0f * f * m.x;
        const float y = centre.y + ySign * std::cos(a) * size.y / 2.0f * f * m.y;
        polygon << view.map(QPointF(x, y));
    }
    painter->drawPolygon(polygon);
}

} // namespace

void dragBox(const Point2 &p, const Point2 &c, bool square, bool fromCentre, bool &started,
             Point2 &centre, Point2 &size)
{
    if (!started) {
        // Dividing by the units per pixel makes the threshold a screen distance, the same at every
        // zoom. Until it is passed, centre and size keep the caller's values.
        if ((p - c).length() / designUnitsPerPixel() < canvasPrefs().dragSelThreshold)
            return;
        // The caller keeps this flag between moves, so a drag that comes back to its press point
        // shrinks the box and does not fall back to a click.
        started = true;
    }
    float w = std::fabs(c.x - p.x);
    float h = std::fabs(c.y - p.y);
    if (square)
        w = h = std::max(w, h);
    float x0 = 0.0f;
    float y0 = 0.0f;
    if (fromCentre) {
        // The corner is taken before the sides are doubled. With p (10, 10) and c (14, 13) it is
        // (6, 7), the box then measures 8 by 6 and its centre is p again.
        x0 = p.x - w;
        y0 = p.y - h;
        w *= 2.0f;
        h *= 2.0f;
    } else {
        // The box grows from p towards the pointer. As a square it can reach past the pointer on
        // the shorter axis: p (10, 10) and c (4, 8) give side 6, corner (4, 4) and centre (7, 7).
        x0 = p.x > c.x ? p.x - w : p.x;
        y0 = p.y > c.y ? p.y - h : p.y;
    }
    size = Point2(w, h);
    centre = Point2(x0 + w / 2.0f, y0 + h / 2.0f);
}

QString boxSizeText(const Point2 &size, bool square)
{
    const QLocale locale;
    if (square)
        return QStringLiteral("s: %1").arg(locale.toString(double(size.x), 'f', 2));
    return QStringLiteral("w: %1,  h: %2")
        .arg(locale.toString(double(size.x), 'f', 2), locale.toString(double(size.y), 'f', 2));
}

QPen layerPreviewPen(const LayerPaletteEntry *entry)
{
    QPen pen(entry ? entry->color : QColor(Qt::black));
    pen.setWidth(0);
    return pen;
}

void beginBoxDraw(SelectionTool &tool, Point2 &point, Point2 &size)
{
    snapPointDefault(point, nullptr, -1, -1, nullptr, 0x8, false);
    // An empty result is used for the alignment because tool.snap may still hold the hit of an
    // earlier move.
    SnapResult fresh;
    tool.alignPoint(heldKeyboardModifiers() & Qt::AltModifier, false, fresh, point);
    tool.pressPoint = tool.currentPoint = point;
    tool.pressed = true;
    tool.dragStarted = false;
    size = Point2(0.0f, 0.0f);
}

void moveBoxDraw(SelectionTool &tool, Point2 &point, int fallbackCursor, int cursorRules)
{
    // Cleared first, so a hit from the previous move cannot decide this move's cursor or
    // alignment.
    tool.snap.reset();
    snapPointDefault(point, nullptr, -1, -1, &tool.snap, 0x8, false);
    tool.setCursorId(snapKindCursor(tool.snap.kind, fallbackCursor, cursorRules));
    tool.currentPoint = point;
}

BasicShapeTool::BasicShapeTool(EditWindow *canvasWindow) : SelectionTool(canvasWindow)
{
    pressed = false;
    moveOnPress = false;
}

Point2 BasicShapeTool::previewMirror()
{
    const AppPrefs &prefs = canvasPrefs();
    return Point2(prefs.mirrorX ? -1.0f : 1.0f, prefs.mirrorY ? -1.0f : 1.0f);
}

void BasicShapeTool::mousePress(Point2 &point)
{
    // The selection tool goes first so that handles of the present selection win over a new box.
    SelectionTool::mousePress(point);
    if (dragMode != DragNone)
        return;
    beginBoxDraw(*this, point, size);
    square = false;
    refresh();
}

void BasicShapeTool::mouseMove(Point2 &point)
{
    if (!drawing()) {
        SelectionTool::mouseMove(point);
        return;
    }
    moveBoxDraw(*this, point, CursorArrow, SnapCursorPlain);
    refresh();
}

void BasicShapeTool::refresh()
{
    if (!drawing()) {
        SelectionTool::refresh();
        return;
    }
    const Qt::KeyboardModifiers mods = heldKeyboardModifiers();
    // Read afresh at each refresh, so Shift pressed or let go in mid-drag changes the box without
    // a new press.
    square = mods & Qt::ShiftModifier;
    snapPointDefault(currentPoint, nullptr, -1, -1, nullptr, 0x8, false);
    alignPoint(mods & Qt::AltModifier, false, snap, currentPoint);
    dragBox(pressPoint, currentPoint, square, mods & Qt::ControlModifier, dragStarted, centre, size);
    if (dragStarted)
        changed = true;
}

void BasicShapeTool::mouseRelease(Point2 &point)
{
    // The selection tool's release picks at the point as given, so the
    // snapping of this move works on a copy.
    Point2 moved = point;
    mouseMove(moved);
    if (dragMode != DragNone || !dragStarted) {
        SelectionTool::mouseRelease(point);
        return;
    }
    UndoManager *undo = appState().undoManager;
    undo->beginGroup();
    // The shape is made by this call, inside the open group. That is why lastShape() below can be
    // taken as the new shape, and why the selection step must come after it.
    UndoNode *command = createCommand();
    undo->push(command);
    undo->setGroupName(command->name());
    if (ProjectDocument *document = appState().document)
        undo->push(new UndoChangeSelection(QList<Shape *>{document->lastShape()}));
    undo->endGroup();
    textQuickPreview = false;
    pickedShape = nullptr;
    dragStarted = false;
    rebuildHandles(false);
    pressed = false;
    clearAlignment();
    // Leaving DragNone hands statusText() back to the selection tool, so the size of the finished
    // box is no longer shown.
    dragMode = DragIdle;
}

void BasicShapeTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    if (!drawing()) {
        SelectionTool::drawOverlay(painter, view);
        return;
    }
    drawAlignmentGuides(painter, view);
    // The size stays (0, 0) from the press until the drag threshold is passed, so a plain click
    // shows no outline.
    if (size == Point2(0.0f, 0.0f))
        return;
    painter->setPen(layerPreviewPen(currentLayerPaletteEntry()));
    painter->setBrush(Qt::NoBrush);
    drawPreview(painter, view);
}

bool BasicShapeTool::statusText(QString &text, bool &replace)
{
    if (dragMode != DragNone)
        return SelectionTool::statusText(text, replace);
    replace = false;
    text = boxSizeText(size, square);
    return true;
}

// ---- the five shapes ----

void RectTool::drawPreview(QPainter *painter, const QTransform &view)
{
    // Mapping can reverse the corners when the view flips an axis, hence normalized().
    const QPointF a = view.map(QPointF(centre.x - size.x / 2.0f, centre.y - size.y / 2.0f));
    const QPointF b = view.map(QPointF(centre.x + size.x / 2.0f, centre.y + size.y / 2.0f));
    painter->drawRect(QRectF(a, b).normalized());
}

UndoNode *RectTool::createCommand()
{
    return new UndoCreateRect(centre, size, currentLayerPaletteEntry(), 0.0f);
}

void EllipseTool::drawPreview(QPainter *painter, const QTransform &view)
{
    const QPointF a = view.map(QPointF(centre.x - size.x / 2.0f, centre.y - size.y / 2.0f));
    const QPointF b = view.map(QPointF(centre.x + size.x / 2.0f, centre.y + size.y / 2.0f));
    painter->drawEllipse(QRectF(a, b).normalized());
}

UndoNode *EllipseTool::createCommand()
{
    return new UndoCreateEllipse(centre, size, currentLayerPaletteEntry());
}

void PolygonTool::drawPreview(QPainter *painter, const QTransform &view)
{
    const int n = std::max(sides, 3);
    // The half step puts an edge, not a corner, on the low y side. Three sides give 60, 180 and
    // 300 degrees, with the single corner at the high y end of the box.
    drawStarLike(
        painter, view, centre, size, n, -1.0f,
        [n](int i) { return (float(i) + 0.5f) * 2.0f * kPi / float(n); }, [](int) { return 1.0f; });
}

UndoNode *PolygonTool::createCommand()
{
    return new UndoCreatePolygon(centre, size, currentLayerPaletteEntry(), sides);
}

void StarTool::drawPreview(QPainter *painter, const QTransform &view)
{
    // Ten points 36 degrees apart, even ones on the box's ellipse and odd ones at 0.4 of it. A box
    // of 100 by 100 has tips at radius 50 and notches at 20.
    drawStarLike(
        painter, view, centre, size, 2 * kPoints, 1.0f, [](int i) { return float(i) * kPi / 5.0f; },
        [](int i) { return i % 2 == 0 ? 1.0f : kInnerRatio; });
}

UndoNode *StarTool::createCommand()
{
    return new UndoCreateStar(centre, size, currentLayerPaletteEntry(), kPoints, kInnerRatio, 0.0f);
}

void DualStarTool::drawPreview(QPainter *painter, const QTransform &view)
{
    // Twenty points 18 degrees apart, with factors repeating as 1.0, 0.4, 0.7, 0.4. Odd points are
    // sorted out first, so i % 4 is left to tell long tips from short ones.
    drawStarLike(
        painter, view, centre, size, 4 * StarTool::kPoints, 1.0f,
        [](int i) { return float(i) * kPi / 10.0f; },
        [](int i) { return i % 2 ? StarTool::kInnerRatio : i % 4 == 0 ? 1.0f : kMiddleRatio; });
}

UndoNode *DualStarTool::createCommand()
{
    return new UndoCreateDualStar(centre, size, currentLayerPaletteEntry(), StarTool::kPoints,
                                  StarTool::kInnerRatio, kMiddleRatio, 0.0f);
}
