// The warp and deform tools: picking, dragging, the preview group and the
// end of the tool.

#include "ui/tools/transform/controlgridtool.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "geometry/deform/deformmap.h"
#include "geometry/deform/warppathset.h"
#include "model/document/appprefs.h"
#include "model/shapes/selection.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/snapping.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/tools/snapcursor.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>
#include <utility>

// Lays a grid of points over the bounds of the selection and, while one is dragged, shows reshaped
// copies in place of the originals. A press picks the point, moves go through refresh() to
// reshape(), which takes the last preview back and builds another with mapShapes(), and the
// release records the point lists before and after as an undo step. While pressed is set, points
// holds the grabbed point's move and symmetric() adds the mirror moves on the fly. The preview
// belongs to the tool until commitPreview() pushes it.
ControlGridTool::ControlGridTool(EditWindow *canvasWindow, int side, int mergeId)
    : UITool(canvasWindow), m_side(side), m_mergeId(mergeId)
{
    setupGrid();
}

void ControlGridTool::setupGrid()
{
    m_regrid = false;
    homePoints.clear();
    bounds = boundsOfShapes(currentSelection());
    // Bounds without positive finite size would divide by zero in the
    // mapping: such a selection gets no points, so nothing can change.
    const bool usable = std::isfinite(bounds.width) && std::isfinite(bounds.height) && bounds.width > 0.0f
                        && bounds.height > 0.0f && !currentSelection().isEmpty();
    if (usable) {
        // i steps along x and j along y, so with side 1 the order is (x, y), (x, y + h), (x + w,
        // y), (x + w, y + h). mapShapes(), symmetric() and drawLines() rely on this order.
        for (int i = 0; i <= m_side; ++i)
            for (int j = 0; j <= m_side; ++j)
                homePoints.append(Point2(bounds.x + bounds.width * float(i) / float(m_side),
                                         bounds.y + bounds.height * float(j) / float(m_side)));
    }
    points = pointsAtPress = homePoints;
}

ControlGridTool::~ControlGridTool()
{
    UndoManager *undo = appState().undoManager;
    if (!undo) {
        delete preview;
        return;
    }
    // Only a point left away from its start changes the shapes: a click, or
    // a drag taken back, leaves the originals as they were.
    if (preview && points == homePoints)
        discardPreview();
    // Needed after discardPreview() too: the point moves still have to leave the history, and with
    // preview null no step is pushed.
    commitPreview();
}

void ControlGridTool::commitPreview()
{
    UndoManager *undo = appState().undoManager;
    const UndoManager::OwnSteps own(undo);
    // Every point move goes, wherever it lies: none may outlive the tool.
    undo->dropAllById(m_mergeId);
    detachControlPointTool(undo->undoList, this);
    detachControlPointTool(undo->redoList, this);
    // The member is emptied as the group is handed over, so the tool no longer holds what the
    // history owns. The point moves were dropped before this push.
    if (preview)
        undo->push(std::exchange(preview, nullptr));
    undo->removePendingOwner(this);
}

void ControlGridTool::recordStanding()
{
    commitPreview();
    pressed = false;
    grabbed = -1;
    // The old points belong to the shapes as they were before the step. The new grid waits for
    // shapesChanged() or the next press, whichever comes first.
    m_regrid = true;
}

bool ControlGridTool::allowsHistoryMove(const UndoNode *entry, bool) const
{
    return entry && entry->mergeId() == m_mergeId;
}

void ControlGridTool::shapesChanged()
{
    if (m_regrid && !pressed)
        setupGrid();
}

void ControlGridTool::discardPreview()
{
    const UndoManager::OwnSteps own(appState().undoManager);
    // Must come before the delete: it brings back the originals and their selection, which
    // reshape() then reads as its sources.
    preview->undo();
    delete preview;
    preview = nullptr;
    if (UndoManager *undo = appState().undoManager)
        undo->removePendingOwner(this);
}

bool ControlGridTool::allowsUndo()
{
    MinNode *newest = appState().undoManager->undoList.head;
    return newest && static_cast<UndoNode *>(newest)->mergeId() == m_mergeId;
}

bool ControlGridTool::allowsRedo()
{
    MinNode *newest = appState().undoManager->redoList.head;
    return newest && static_cast<UndoNode *>(newest)->mergeId() == m_mergeId;
}

int ControlGridTool::pick(const Point2 &p) const
{
    int best = -1;
    float bestD2 = 0.0f;
    for (int r = 0; r < int(points.size()); ++r) {
        const Point2 d = points.at(storageIndex(r)) - p;
        const float d2 = d.x * d.x + d.y * d.y;
        if (best < 0 || d2 < bestD2) {
            best = r;
            bestD2 = d2;
        }
    }
    // The distance is turned from design units into pixels, so the reach looks the same at any
    // zoom. At 0.5 units per pixel a point 4 units away is 8 pixels off and is picked; one 6 units
    // away is 12 and is not.
    if (best < 0 || std::sqrt(bestD2) / designUnitsPerPixel() > kPickPixels)
        return -1;
    return best;
}

QList<Point2> ControlGridTool::symmetric(const QList<Point2> &from) const
{
    QList<Point2> out = from;
    if (grabbed < 0 || grabbed >= count() || out.size() != count())
        return out;
    const Qt::KeyboardModifiers mods = heldKeyboardModifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    if (!shift && !alt)
        return out;
    const int n = m_side + 1;
    // Pick indices run row by row, storage column by column. With side 3 and grabbed 7, i is 3 and
    // j is 1, storage index 13; Shift then moves 1, Alt 14, and both together also 2.
    const int i = grabbed % n;
    const int j = grabbed / n;
    auto at = [n](int ci, int cj) { return n * ci + cj; };
    // The offset is taken from the home position, and a mirror point is set to its own home plus
    // the mirrored offset, which replaces any earlier move of it. An offset of (5, 2) gives (-5,
    // 2) for Shift, (5, -2) for Alt and (-5, -2) for the opposite point.
    const Point2 d = from.at(at(i, j)) - homePoints.at(at(i, j));
    const int m = m_side;
    if (shift)
        out[at(m - i, j)] = homePoints.at(at(m - i, j)) + Point2(-d.x, d.y);
    if (alt)
        out[at(i, m - j)] = homePoints.at(at(i, m - j)) + Point2(d.x, -d.y);
    if (shift && alt)
        out[at(m - i, m - j)] = homePoints.at(at(m - i, m - j)) - d;
    return out;
}

void ControlGridTool::mouseMove(Point2 &point)
{
    if (!pressed) {
        pressPoint = currentPoint = point;
        refresh();
        return;
    }
    if (!dragStarted) {
        // Measured in pixels from the press. Once passed, dragStarted stays set until the next
        // press, so coming back near the start still moves the point.
        if ((pressPoint - point).length() / designUnitsPerPixel() < canvasPrefs().dragSelThreshold)
            return;
        dragStarted = true;
    }
    currentPoint = point;
    refresh();
}

void ControlGridTool::mousePress(Point2 &point)
{
    if (m_regrid)
        setupGrid();
    pressPoint = currentPoint = point;
    dragStarted = false;
    grabbed = pick(point);
    pointsAtPress = points;
    if (grabbed < 0) {
        setArrowCursor();
        pressed = false;
        return;
    }
    // The point stays where it is until the drag passes the threshold: a
    // click on a point off the snap grid moves nothing.
    setPointCursor();
    pressed = true;
}

void ControlGridTool::refresh()
{
    if (!pressed) {
        setCursorId(pick(currentPoint) >= 0 ? int(CursorPoint) : int(CursorArrow));
    } else if (grabbed >= 0 && dragStarted) {
        const bool control = heldKeyboardModifiers() & Qt::ControlModifier;
        // Ctrl turns the setting round: it suspends snapping that is on and asks for snapping that
        // is off.
        if (control != canvasPrefs().objSnapEnabled()) {
            snap.reset();
            snapPointDefault(currentPoint, nullptr, -1, -1, &snap, 0x40000008, true);
            setCursorId(snapKindCursor(snap.kind, CursorArrow, MidpointAsLine));
        }
        // The point takes the pointer's position itself, not the distance dragged. The mirror
        // moves stay out of points, so letting go of Shift or Alt during the drag takes them back
        // at the next refresh.
        points[storageIndex(grabbed)] = currentPoint;
        // Outlines only while dragging: images follow at the release.
        reshape(false);
    }
    LaserEvent::send(RepaintCanvas);
}

void ControlGridTool::recordMove()
{
    UndoManager *undo = appState().undoManager;
    const UndoManager::OwnSteps own(undo);
    undo->push(pointCommand(pointsAtPress, points));
}

void ControlGridTool::mouseRelease(Point2 &point)
{
    if (!pressed)
        return;
    mouseMove(point);
    pressed = false;
    // A press that never became a drag records nothing.
    if (!dragStarted) {
        grabbed = -1;
        return;
    }
    // Here the mirror moves are written into points. symmetric() needs grabbed, so that is cleared
    // afterwards; pressed is cleared before the step is made, because
    // DeformTool::deformSelection() includes images only when it is false.
    points = symmetric(points);
    grabbed = -1;
    recordMove();
}

bool ControlGridTool::mouseDoubleClick(Point2 &point)
{
    pressPoint = currentPoint = point;
    pointsAtPress = points;
    grabbed = pick(point);
    if (grabbed < 0)
        return false;
    // Home means a zero offset, so with Shift or Alt held symmetric() sends the mirror points home
    // too.
    points[storageIndex(grabbed)] = homePoints.at(storageIndex(grabbed));
    points = symmetric(points);
    grabbed = -1;
    recordMove();
    return true;
}

void ControlGridTool::setControlPoints(const QList<Point2> &newPoints)
{
    if (newPoints.size() == points.size())
        points = newPoints;
}

void ControlGridTool::reshape(bool includeImages)
{
    if (points.isEmpty())
        return;
    UndoManager *undo = appState().undoManager;
    const UndoManager::OwnSteps own(undo);
    // The last copies go before the sources are read: the originals must be selected again, so
    // that each preview is mapped from them and no reshaping is applied twice.
    if (preview)
        discardPreview();
    sourceShapes = currentSelection();
    const QList<Point2> at = pressed ? symmetric(points) : points;
    const QList<Shape *> copies = mapShapes(at, sourceShapes, includeImages);
    auto *group = new UndoGroup;
    group->groupName = previewName();
    // Children newest at the head: each command acts as it is made.
    group->children.insertAfter(nullptr, new UndoAddNewShapes(copies, nullptr, true));
    // The order is add, select, delete, so the selection is already on the copies when the
    // originals go.
    group->children.insertAfter(nullptr, new UndoChangeSelection(copies));
    group->children.insertAfter(nullptr, new UndoDeleteShapes(sourceShapes, false, true));
    preview = group;
    // The copies stand without a step until the tool ends.
    if (undo)
        undo->addPendingOwner(this);
}

void ControlGridTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    if (points.isEmpty())
        return;
    const QList<Point2> at = pressed ? symmetric(points) : points;
    QList<QPointF> mapped;
    for (const Point2 &p : at)
        mapped << view.map(QPointF(p.x, p.y));
    QPen line(canvasPrefs().darkBackground ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 64));
    line.setWidth(0);
    painter->setPen(line);
    painter->setBrush(Qt::NoBrush);
    drawLines(painter, mapped);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 128, 255, 192));
    const int half = int(kPointPixels / 2.0f);
    for (const QPointF &p : std::as_const(mapped))
        painter->drawEllipse(QRect(int(p.x()) - half, int(p.y()) - half, int(kPointPixels), int(kPointPixels)));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(Qt::black);
}

// ---- warp ----

WarpTool::WarpTool(EditWindow *canvasWindow) : ControlGridTool(canvasWindow, 1, UndoMerge_WarpPoints) {}

QList<Shape *> WarpTool::mapShapes(const QList<Point2> &at, const QList<Shape *> &sources, bool includeImages)
{
    WarpPathSet request;
    request.area = bounds;
    for (int k = 0; k < 4; ++k)
        request.corners[k] = at.at(k);
    request.sources = sources;
    request.rebuild(includeImages);
    return request.results;
}

UndoNode *WarpTool::pointCommand(const QList<Point2> &before, const QList<Point2> &after)
{
    return new UndoChangeWarpPoints(this, before, after);
}

QString WarpTool::previewName() const
{
    return QCoreApplication::translate("WarpTool", "Warp shapes");
}

void WarpTool::drawLines(QPainter *painter, const QList<QPointF> &at)
{
    // (x, y), (x + w, y), (x + w, y + h), (x, y + h) and back.
    painter->drawPolyline(QPolygonF{at.at(0), at.at(2), at.at(3), at.at(1), at.at(0)});
}

bool WarpTool::statusText(QString &text, bool &replace)
{
    replace = false;
    text = QCoreApplication::translate("WarpTool", "Drag corners to warp.  Hold Shift or Ctrl for symmetry");
    return true;
}

// ---- deform ----

DeformTool::DeformTool(EditWindow *canvasWindow) : ControlGridTool(canvasWindow, 3, UndoMerge_DeformPoints) {}

QList<Shape *> DeformTool::mapShapes(const QList<Point2> &at, const QList<Shape *> &sources,
                                     bool includeImages)
{
    DeformMap request;
    request.area = bounds;
    for (int k = 0; k < 16; ++k)
        request.points[k] = at.at(k);
    request.sources = sources;
    request.build(includeImages);
    return request.results;
}

UndoNode *DeformTool::pointCommand(const QList<Point2> &before, const QList<Point2> &after)
{
    return new UndoChangeDeformPoints(this, before, after);
}

QString DeformTool::previewName() const
{
    return QCoreApplication::translate("DeformTool", "Deform shapes");
}

void DeformTool::drawLines(QPainter *painter, const QList<QPointF> &at)
{
    auto curve = [&](const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &d) {
        QPolygonF line;
        // Seventeen samples of a cubic Bezier curve. At k = 8 the weights are 1/8, 3/8, 3/8 and
        // 1/8: the line starts at a, ends at d and is merely pulled towards b and c.
        for (int k = 0; k <= 16; ++k) {
            const qreal t = k / 16.0;
            const qreal u = 1.0 - t;
            line << a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
        }
        painter->drawPolyline(line);
    };
    // Four neighbours in storage share i, so these curves run along y; the next loop steps by 4
    // and gives those along x.
    for (int i = 0; i < 4; ++i)
        curve(at.at(4 * i), at.at(4 * i + 1), at.at(4 * i + 2), at.at(4 * i + 3));
    for (int j = 0; j < 4; ++j)
        curve(at.at(j), at.at(4 + j), at.at(8 + j), at.at(12 + j));
}

bool DeformTool::statusText(QString &text, bool &replace)
{
    replace = false;
    text = QCoreApplication::translate("DeformTool", "Drag points to deform.  Hold Shift or Ctrl for symmetry");
    return true;
}
