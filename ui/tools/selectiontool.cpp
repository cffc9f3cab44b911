// The selection tool's press, move and release, picking, auto-scroll,
// double-click and keys.

#include "ui/tools/selectiontool.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/selection.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undoshapepropertycommands.h"
#include "model/undo/undotextcommands.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>

#include <cmath>

namespace {

// Radians per degree: keyPress states its rotation steps in degrees and the host's rotateSelection
// gets them multiplied by this.
constexpr float kDegree = 0.017453292f;

void push(UndoNode *command)
{
    appState().undoManager->push(command);
}

// Distance on screen, in pixels, between two design points. The drag threshold is compared with
// this, so it feels the same at every zoom: at 0.5 design units per pixel, a move of (3, 4) units
// is 5 units long and counts as 10 pixels.
float widgetDistance(const Point2 &a, const Point2 &b)
{
    return std::hypot(a.x - b.x, a.y - b.y) / designUnitsPerPixel();
}

} // namespace

// ---- status texts ----

QString selectionExtentText(const Rect2 &box, int count)
{
    // The box is in millimetres and only the text is converted: a value of 25.4 reads "25.4", or
    // "1.000" when the canvas shows inches.
    const QLocale locale;
    const bool inches = canvasUnitsAreInches();
    auto number = [&](float v) {
        return inches ? locale.toString(v * 0.03937008, 'f', 3) : locale.toString(double(v), 'f', 1);
    };
    // The four-argument arg() fills %1 to %4 in one pass, so text inside a number is never taken
    // for a marker; the count then fills %5. The box's top() is its largest y.
    return QStringLiteral("  Min (%1x, %2y) to Max (%3x, %4y)  %5 objects")
        .arg(number(box.x), number(box.y), number(box.right()), number(box.top()))
        .arg(count);
}

QString moveDistanceText(const Point2 &d)
{
    // Inches get two decimals here against three in the extent text: a move of 12.7 mm reads
    // "0.50x".
    const QLocale locale;
    if (canvasUnitsAreInches())
        return QStringLiteral("%1x, %2y").arg(locale.toString(d.x / 25.4, 'f', 2), locale.toString(d.y / 25.4, 'f', 2));
    return QStringLiteral("%1x, %2y").arg(locale.toString(double(d.x), 'f', 1), locale.toString(double(d.y), 'f', 1));
}

// The range is open at -180 and closed at 180: 270 becomes -90, -180 becomes 180 and 180 stays.
// Both loops share one counter that stops them after 64 turns, so an infinite angle, which
// subtraction never changes, cannot hang the program.
QString degreesText(float degrees)
{
    // Repeated corrections: a long drag can wind past a whole turn.
    int turns = 0;
    while (degrees > 180.0f && turns++ < 64)
        degrees -= 360.0f;
    while (degrees <= -180.0f && turns++ < 64)
        degrees += 360.0f;
    return QLocale().toString(double(degrees), 'f', 1);
}

// ---- life cycle ----

const QImage &SelectionTool::rotateImage(int mirror)
{
    // Built once, on the first call, and shared by all tools from then on. The order of the list
    // is the meaning of the mirror argument, and the clamp below keeps an index outside 0 to 3
    // from reading past the list.
    static const QList<QImage> images = [] {
        QImage plain = QImage(QStringLiteral(":/res/icons/rotate-128.png"))
                           .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return QList<QImage>{plain, plain.mirrored(true, false), plain.mirrored(false, true),
                             plain.mirrored(true, true)};
    }();
    return images[std::clamp(mirror, 0, 3)];
}

SelectionTool::SelectionTool(EditWindow *canvasWindow) : UIToolWithGuides(canvasWindow)
{
    pressSnap.reset();
    alignActive = false;
    // Called for its side effect: the shared images are loaded now and not during the first paint.
    rotateImage(0);
    updateShapeHint();
}

SelectionTool::~SelectionTool()
{
    stopAutoScroll();
    // A drag the tool leaves unfinished is abandoned, not half recorded.
    if (liveCommand) {
        // The live command's changes already show on the shapes, so they have to be undone before
        // the command that knows how to do it is deleted.
        liveCommand->undo();
        delete liveCommand;
        liveCommand = nullptr;
    }
    if (hintShown && canvas && canvas->host())
        canvas->host()->ClearHighlitMessage_Slot();
    // A press raises this flag and its release lowers it; a tool destroyed in between has to lower
    // it itself.
    textQuickPreview = false;
}

void SelectionTool::stopAutoScroll()
{
    // Zero means that no timer runs, so this may be called at any time and more than once.
    if (autoScrollTimer) {
        killTimer(autoScrollTimer);
        autoScrollTimer = 0;
    }
}

// Takes back the drag step shown so far. The pointer ends null, so a later step, cancel or
// destructor neither undoes nor deletes the command twice.
void SelectionTool::clearLiveCommand()
{
    if (!liveCommand)
        return;
    liveCommand->undo();
    delete liveCommand;
    liveCommand = nullptr;
}

void SelectionTool::clearHint()
{
    if (canvas && canvas->host())
        canvas->host()->ClearHighlitMessage_Slot();
}

// An exclusive or: with the preference on, a plain drag snaps and a Ctrl drag does not; with it
// off, the reverse holds.
bool SelectionTool::dragSnapsToObjects(Qt::KeyboardModifiers mods)
{
    return bool(mods & Qt::ControlModifier) != canvasPrefs().objSnapEnabled();
}

// ---- picking ----

Shape *SelectionTool::pickShapeAt(const Point2 &point, float tolerance)
{
    ProjectDocument *document = appState().document;
    if (!document)
        return nullptr;
    QList<Shape *> hits;
    document->shapesAtPoint(point, tolerance, hits, false, true);
    // value(0) gives null for an empty list, where operator[] would not be allowed.
    Shape *hit = hits.value(0);
    if (canvasPrefs().filledView) {
        // The outline's layer ordinal, or -1 without an outline, goes along to the fill search. If
        // that finds no filled shape, the outline hit stands.
        int32_t ordinal = hit && hit->layer ? hit->layerOrdinal() : -1;
        if (Shape *filled = document->fillShapeAt(point, ordinal, false))
            hit = filled;
    }
    return hit;
}

QList<Shape *> SelectionTool::pickShapes(const Point2 &from, const Point2 &to, float pixelDistance)
{
    QList<Shape *> result;
    ProjectDocument *document = appState().document;
    if (!document)
        return result;
    const AppPrefs &prefs = canvasPrefs();
    // A click: only the end point is used. The tolerance preference is in pixels and is turned
    // into design units here, as pickShapeAt expects.
    if (pixelDistance < prefs.dragSelThreshold) {
        if (Shape *hit = pickShapeAt(to, prefs.clickSelTolerance() * designUnitsPerPixel()))
            result.append(hit);
        return result;
    }
    const Rect2 band(from, to);
    // The band's direction on screen decides: leftwards selects what it
    // touches, rightwards what lies inside.
    const Point2 v = prefs.toDeviceCoords(to - from);
    // A band dragged straight up or down has v.x equal to 0 and so counts as rightwards.
    // drawRubberBand makes the same test for its colour, and the two have to stay alike or the
    // band would promise the wrong kind of selection.
    if (v.x < 0.0f)
        document->shapesTouchingRect(band, result, false);
    else
        document->shapesInsideRect(band, result, false);
    return result;
}

void SelectionTool::drawRubberBand(QPainter *painter, const QTransform &view, const Point2 &from,
                                   const Point2 &to)
{
    const AppPrefs &prefs = canvasPrefs();
    const Point2 v = prefs.toDeviceCoords(to - from);
    QColor colour;
    // Green stands for a band that selects what it touches, red for one that selects what lies
    // inside; a dark background gets brighter, denser shades.
    if (prefs.darkBackground)
        colour = v.x < 0.0f ? QColor(0, 192, 0, 192) : QColor(255, 0, 0, 192);
    else
        colour = v.x < 0.0f ? QColor(0, 128, 0, 128) : QColor(255, 0, 0, 128);
    QColor fill = colour;
    fill.setAlpha(16);
    painter->setPen(QPen(colour, 2));
    painter->setBrush(fill);
    // The two mapped corners can come in any order, so normalized() turns a negative width or
    // height into a positive one.
    painter->drawRect(QRectF(view.map(QPointF(from.x, from.y)), view.map(QPointF(to.x, to.y))).normalized());
    painter->setBrush(Qt::NoBrush);
}

// ---- press, move, release ----

void SelectionTool::mousePress(Point2 &point)
{
    // Everything a former drag may have left is reset first, because each early return below
    // relies on it: the release then sees DragNone, no picked shape and no drag begun.
    dragMode = DragNone;
    alignActive = false;
    pressPoint = currentPoint = point;
    pressed = true;
    snapStarted = dragStarted = constrained = swallowRelease = false;
    textQuickPreview = true;
    pickedShape = nullptr;

    // A tool that is not interactive ignores its handles, so its press falls through to guides and
    // picking.
    int h = interactive ? handleAt(point) : -1;
    // Keeps the box as it stood at the press, since rebuildHandles recomputes selectionBox.
    pressBox = selectionBox;
    const Qt::KeyboardModifiers mods = heldKeyboardModifiers();
    const AppPrefs &prefs = canvasPrefs();
    // In pixels, and converted where the shape is picked. Alt swaps the click tolerance for three
    // times the object snap distance.
    const float tolerance = (mods & Qt::AltModifier) ? 3.0f * prefs.objSnap() : prefs.clickSelTolerance();
    pressSnap.reset();

    if (h >= 0) {
        if (handles[h].kind == HandleMove) {
            // A selection held by its move handle snaps by its centre: a box at x 10 with width 40
            // gives 30.
            pressSnap.kind = SnapCentre;
            pressSnap.point = Point2(pressBox.x + pressBox.width / 2.0f, pressBox.y + pressBox.height / 2.0f);
        }
    } else {
        // With Shift or Ctrl the press can only begin a click or band that changes the selection.
        // Leaving here keeps it from starting a guide or moving a shape; combinePicked reads the
        // keys again at the release.
        if ((mods & (Qt::ShiftModifier | Qt::ControlModifier)) || !appState().document) {
            dragMode = DragNone;
            return;
        }
        // Tested in widget pixels and before the picking, so within 8 pixels of the top or left
        // edge a guide wins over a shape, though a handle wins over both. The nearer edge decides:
        // (5, 3) starts a horizontal guide, (3, 5) a vertical one, and a tie is horizontal.
        const QPointF w = canvas->viewTransform.map(QPointF(point.x, point.y));
        if (w.x() < kEdgeGuidePixels || w.y() < kEdgeGuidePixels) {
            setCursorId(CursorLine);
            dragMode = DragGuide;
            horizontalGuide = w.y() <= w.x();
            return;
        }
        // An unselected shape is only remembered here. mouseMove selects it once a drag begins, or
        // mouseRelease if none does, so the press itself adds no undo step.
        if (Shape *hit = pickShapeAt(point, tolerance * designUnitsPerPixel())) {
            if (!hit->isSelected())
                pickedShape = hit;
            // Snapping works on a copy, which leaves the caller's point where the press was.
            Point2 copy = point;
            snapPointDefault(copy, nullptr, -1, -1, &pressSnap, 0x8, false);
            if (pressSnap.shape && pressSnap.shape->isLayerHidden())
                pressSnap.kind = 0;
            // Pressing a shape's outline acts like pressing the move handle. With nothing selected
            // there may be no such handle; h then stays -1 and mouseMove sets the move up after
            // selecting the shape.
            if (moveOnPress && interactive) {
                for (int i = 0; i < handles.size(); ++i) {
                    if (handles[i].kind == HandleMove) {
                        h = i;
                        break;
                    }
                }
            }
        }
    }
    if (h < 0) {
        dragMode = DragNone;
        return;
    }
    // For example, a handle at (10, 10) pressed at (12, 9) gives (-2, 1).
    handleOffset = handles[h].position - pressPoint;
    pressedHandle = handles[h];
    // The plain assignment works because handle kinds and drag modes share their numbers; a corner
    // marker, kind 0, becomes DragNone and so begins a pick. Renumbering one enum means
    // renumbering the other.
    dragMode = pressedHandle.kind;
    if (dragMode == DragRotate || dragMode == DragModelRotate)
        canvas->setCursor(Qt::ArrowCursor);
}

void SelectionTool::refresh()
{
    updateInteraction(CursorArrow);
}

void SelectionTool::mouseMove(Point2 &point)
{
    if (!pressed) {
        pressPoint = point;
        refresh();
        return;
    }
    if (!dragStarted) {
        // Until the pointer has travelled the threshold, nothing changes and currentPoint stays at
        // the press point. Once begun, a drag is not tested again, so it can return to its start.
        if (widgetDistance(pressPoint, point) < canvasPrefs().dragSelThreshold)
            return;
        dragStarted = true;
        if (pickedShape && moveOnPress && interactive) {
            // The order matters: the shape is selected first, then the handles are rebuilt for the
            // new selection, and only then is there a move handle of its own to take as the
            // pressed one.
            push(new UndoChangeSelection(pickedShape));
            rebuildHandles(false);
            dragMode = DragMove;
            for (const SelectionHandle &h : std::as_const(handles)) {
                if (h.kind == HandleMove) {
                    pressedHandle = h;
                    break;
                }
            }
            updateShapeHint();
        }
    }
    currentPoint = point;
    currentWidgetPoint = canvas->viewTransform.map(QPointF(point.x, point.y));
    // The canvas's own rectangle: its position in the parent does not count.
    const QRectF inside(0, 0, canvas->width(), canvas->height());
    // The timer is started once on leaving the canvas and runs until the pointer returns or the
    // drag ends; further moves outside do not restart it.
    if (inside.contains(currentWidgetPoint))
        stopAutoScroll();
    else if (!autoScrollTimer)
        autoScrollTimer = startTimer(kAutoScrollMs, Qt::CoarseTimer);
    refresh();
    changed = true;
}

void SelectionTool::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != autoScrollTimer || !autoScrollTimer)
        return;
    const float w = float(canvas->width());
    const float h = float(canvas->height());
    const float px = float(currentWidgetPoint.x());
    const float py = float(currentWidgetPoint.y());
    float dx = 0.0f;
    float dy = 0.0f;
    // The overshoot past an edge, up to a cap, sets the speed, and a quarter of it is panned per
    // tick: 20 pixels beyond the right edge gives dx = -20, a step of 5 pixels.
    if (px < 0.0f)
        dx = std::min(-px, 54.0f);
    else if (px > w)
        dx = -std::min(px - w, 50.0f);
    if (py < 0.0f)
        dy = std::min(-py, 50.0f);
    else if (py > h)
        dy = -std::min(py - h, 50.0f);
    if (dx == 0.0f && dy == 0.0f)
        return;
    // Carries the view's mirroring into the pan, so that the canvas scrolls the right way on
    // flipped axes.
    const Point2 sign = canvasPrefs().toDeviceCoords(Point2(1.0f, 1.0f));
    canvas->panByPixels(sign.x * dx * 0.25f, sign.y * dy * 0.25f);
    // After the pan the resting pointer lies over another design point. Without recomputing it and
    // refreshing, the drag would stand still until the mouse moved.
    currentPoint = canvas->toScenePoint(QPoint(int(px), int(py)));
    refresh();
}

void SelectionTool::mouseRelease(Point2 &point)
{
    textQuickPreview = false;
    // A click on an unselected shape, which the press put off, is selected here. Clearing
    // pickedShape afterwards keeps the mouseMove call below from selecting it a second time.
    if (!dragStarted && pickedShape && moveOnPress) {
        push(new UndoChangeSelection(pickedShape));
        rebuildHandles(false);
        updateShapeHint();
    }
    pickedShape = nullptr;
    alignActive = false;
    // Set by a double-click that has done its work without a press; picking on its release would
    // disturb the selection.
    if (swallowRelease) {
        swallowRelease = false;
        pressed = false;
        return;
    }
    // Runs the last drag step at the release point, which is why pressed may only be cleared
    // afterwards. The step can also start the scroll timer when the release falls outside the
    // canvas, so the timer is stopped after it.
    mouseMove(point);
    pressed = false;
    stopAutoScroll();
    // currentPoint still equals the press point if no drag began, so d is then exactly 0. A drag
    // that ends close to its start also counts as a click.
    const float d = widgetDistance(pressPoint, currentPoint);
    // Without interaction only a click picks: a drag selects nothing.
    const bool marquee = d >= canvasPrefs().dragSelThreshold;
    if (appState().document && (dragMode == DragNone || dragMode == DragIdle) && (interactive || !marquee)) {
        bool endedEarly = false;
        // When the pick changes nothing, the release ends here, without rebuilding the handles.
        selectByPicking(point, d, endedEarly);
        if (endedEarly)
            return;
    }
    switch (dragMode) {
    case DragMove:
    case DragScale:
    case DragRotate:
    case DragShear:
    case DragModelScale:
    case DragModelRotate:
        if (liveCommand) {
            // The undo manager takes over the command. The pointer must be cleared, or the next
            // clearLiveCommand or the destructor would undo and delete a recorded step.
            push(liveCommand);
            liveCommand = nullptr;
        }
        break;
    case DragGuide:
        finishGuide();
        break;
    default:
        break;
    }
    // The comparison is exact: the shape handles appear for Ctrl alone, not for Ctrl with Shift.
    rebuildHandles(heldKeyboardModifiers() == Qt::ControlModifier);
    dragMode = DragIdle;
}

void SelectionTool::selectByPicking(const Point2 &releasePoint, float pixelDistance, bool &endedEarly)
{
    const bool click = pixelDistance < canvasPrefs().dragSelThreshold;
    // A click is picked where the button was released, a band up to the last drag point.
    const QList<Shape *> picked = pickShapes(pressPoint, click ? releasePoint : currentPoint, pixelDistance);
    const QList<Shape *> current = canvas->selectedShapes();
    QList<Shape *> next;
    if (!combinePicked(current, picked, heldKeyboardModifiers(), next)) {
        endedEarly = true;
        return;
    }
    // combinePicked can accept a pick that alters nothing, such as Shift on a shape already
    // selected; no undo step is recorded then. The lists are compared in order, so the same shapes
    // in another order do count as a change.
    if (next != current)
        push(new UndoChangeSelection(next));
    updateShapeHint();
}

// With A and B selected and B and C picked: no key gives B, C; Shift gives A, B, C; Ctrl gives A,
// C; both keys give A. Without keys, an empty pick clears an existing selection. When the result
// is false, next is left untouched.
bool combinePicked(const QList<Shape *> &current, const QList<Shape *> &picked,
                   Qt::KeyboardModifiers mods, QList<Shape *> &next)
{
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    if (!shift && !ctrl) {
        if ((current.isEmpty() && picked.isEmpty())
            || (current.size() == 1 && picked.size() == 1 && current[0] == picked[0]))
            return false;
        next = picked;
        return true;
    }
    if (picked.isEmpty())
        return false;
    next = current;
    for (Shape *s : picked) {
        if (shift && ctrl)
            next.removeAll(s);
        else if (shift && !next.contains(s))
            next.append(s);
        else if (ctrl && !next.removeAll(s))
            next.append(s);
    }
    return true;
}

void SelectionTool::finishGuide()
{
    const QPointF w = canvas->viewTransform.map(QPointF(currentPoint.x, currentPoint.y));
    // A guide let go within 8 pixels of the edge it came from is dropped. A mere click in the edge
    // strip ends here too, because its point never left the strip.
    if ((horizontalGuide && w.y() < kEdgeGuidePixels) || (!horizontalGuide && w.x() < kEdgeGuidePixels))
        return;
    auto *guide = new PathShape;
    if (horizontalGuide) {
        // The line runs 40000 units to either side of the origin, so it does not depend on the
        // view.
        guide->verts.append(Vert(-kGuideLength, currentPoint.y));
        guide->verts.append(Vert(kGuideLength, currentPoint.y));
    } else {
        guide->verts.append(Vert(currentPoint.x, -kGuideLength));
        guide->verts.append(Vert(currentPoint.x, kGuideLength));
    }
    guide->prims.append(Prim(Prim::Line, 0, 1));
    guide->layer = defaultCutSettingForLayer(kGuideLayer, false);
    guide->invalidate();
    push(new UndoImportShape(guide, QCoreApplication::translate("SelectionTool", "Add Guide Line"), nullptr));
}

bool SelectionTool::mouseDoubleClick(Point2 &point)
{
    stopAutoScroll();
    const QList<Shape *> selection = canvas->selectedShapes();
    CanvasHost *host = canvas->host();
    if (selection.size() == 1) {
        Shape *shape = selection[0];
        // The handle decides between resetting a parameter and the ordinary double-click action.
        const int h = handleAt(point);
        const int kind = h >= 0 ? handles[h].kind : -1;
        switch (shape->type()) {
        case ShapeType::Text: {
            auto *text = static_cast<TextShape *>(shape);
            swallowRelease = true;
            if (kind == HandleTextBend && text->bend) {
                // Double-clicking the bend handle switches the bend off but passes the bend point
                // on unchanged.
                push(new UndoChangeTextBend(text, false, text->bendPoint));
                return true;
            }
            if (host) {
                const bool dialog = canvasPrefs().alwaysTextDlg;
                // The editor opens from the event loop, after this handler has returned, so
                // nothing it does runs inside the tool's own call. The lambda holds no pointer to
                // the tool, and with canvas as its context it is dropped if the canvas goes first.
                QTimer::singleShot(1, canvas, [host, dialog] {
                    if (dialog)
                        host->ShowEditTextDialog();
                    else
                        host->on_actionEditText_triggered();
                });
            }
            return true;
        }
        case ShapeType::Rect: {
            auto *rect = static_cast<RectShape *>(shape);
            // Only a rounded corner is reset to 0; on a square one the double-click goes on as a
            // press.
            if (kind == HandleCornerRadius && rect->cornerRadius != 0.0f) {
                swallowRelease = true;
                push(new UndoChangeRectCornerRadius(rect, 0.0f));
                return true;
            }
            break;
        }
        case ShapeType::BarCode:
            swallowRelease = true;
            if (host)
                QTimer::singleShot(1, canvas, [host] { host->on_actionEdit_BarCode_triggered(); });
            break;
        default:
            break;
        }
    }
    // Whatever was not handled above acts as an ordinary press, so a quick second click can still
    // pick or begin a drag.
    mousePress(point);
    return true;
}

// ---- view and design changes ----

void SelectionTool::viewChanged()
{
    rebuildHandles(false);
}

void SelectionTool::shapesChanged()
{
    // A drag changes shapes itself at each step. Rebuilding then would overwrite the status text
    // the drag is showing, so it waits for the release.
    if (!(pressed && statusValid))
        rebuildHandles(false);
}

bool SelectionTool::cancel()
{
    // A drag still held is taken back: its shapes stand where it found them
    // and no release is owed.
    if (pressed) {
        stopAutoScroll();
        clearLiveCommand();
        pressed = dragStarted = snapStarted = false;
        dragMode = DragNone;
        pickedShape = nullptr;
        textQuickPreview = false;
    }
    rebuildHandles(false);
    return true;
}

bool SelectionTool::statusText(QString &text, bool &replace)
{
    // The text is written only when the status is valid; otherwise the caller's string stays as it
    // was.
    replace = false;
    if (statusValid)
        text = statusString;
    return statusValid;
}

// ---- keys ----

bool SelectionTool::keyPress(QKeyEvent *event)
{
    const int key = event->key();
    // Holding Ctrl brings up the extra shape handles and keyRelease takes them away. Neither
    // touches the handles during a drag; mouseRelease rebuilds them by the keys held then.
    if (key == Qt::Key_Control && !pressed)
        rebuildHandles(true);
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    CanvasHost *host = canvas ? canvas->host() : nullptr;
    // Returns true even without a host, so a rotation key counts as handled either way.
    auto rotate = [&](float degrees) {
        if (host)
            host->rotateSelection(degrees * kDegree);
        return true;
    };
    // Comma and period are the physical keys whatever Shift does; "<" and
    // ">" are typed characters (a key of their own on some layouts).
    if (ctrl && !alt) {
        // Ctrl gives the small steps, 15 degrees or 1.5 with Shift, against 90 and 45 without
        // Ctrl. Comma turns by a negative angle, period by a positive one.
        switch (key) {
        case Qt::Key_Comma: return rotate(shift ? -1.5f : -15.0f);
        case Qt::Key_Period: return rotate(shift ? 1.5f : 15.0f);
        case Qt::Key_Less: return rotate(-1.5f);
        case Qt::Key_Greater: return rotate(1.5f);
        default: return false;
        }
    }
    // Any other combination with Ctrl or Alt is reported as unhandled, so the single-letter
    // commands below work only without those keys. Shift does not block them.
    if (ctrl || alt)
        return false;
    switch (key) {
    case Qt::Key_Comma: return rotate(shift ? -45.0f : -90.0f);
    case Qt::Key_Period: return rotate(shift ? 45.0f : 90.0f);
    case Qt::Key_Less: return rotate(-45.0f);
    case Qt::Key_Greater: return rotate(45.0f);
    default: break;
    }
    if (!host)
        return false;
    switch (key) {
    case Qt::Key_B: host->on_actionAlign_Bottom_triggered(); return true;
    case Qt::Key_C: host->on_actionAlign_Vertical_Centers_triggered(); return true;
    case Qt::Key_E: host->on_actionAlign_Horizontal_Centers_triggered(); return true;
    case Qt::Key_H: host->on_actionFlip_Horizontal_triggered(); return true;
    case Qt::Key_L: host->on_actionAlign_Left_triggered(); return true;
    case Qt::Key_P: host->on_actionMove_to_Page_Center_triggered(); return true;
    case Qt::Key_R: host->on_actionAlign_Right_triggered(); return true;
    case Qt::Key_T: host->on_actionAlign_Top_triggered(); return true;
    case Qt::Key_V: host->on_actionFlip_Vertical_triggered(); return true;
    default: return false;
    }
}

bool SelectionTool::keyRelease(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control && !pressed)
        rebuildHandles(false);
    // Reported as unhandled even for Ctrl, since the tool only reacts to the key and does not
    // claim it.
    return false;
}
