// The selection's handles: building the list, hitting and drawing them, the
// hover cursors, and the drag step of every mode with its live command.

#include "ui/tools/selectiontool.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/modelshape.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/selection.h"
#include "model/shapes/textshape.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoshapepropertycommands.h"
#include "model/undo/undotextcommands.h"
#include "model/undo/undotransformcommands.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRadToDeg = 57.295776f;

// Looks up the cursor for a combination of side bits and falls back to the plain arrow for a
// combination not in the table. The caller passes the bits as the rotate handles carry them, which
// differ from the bits of the scale handles.
QCursor rotateCursor(int sides)
{
    struct Entry
    {
        int sides;
        const char *image;
    };
    static const Entry kImages[] = {
        {5, ":/res/icons/cursor-rotate-upperleft.png"},
        {10, ":/res/icons/cursor-rotate-lowerright.png"},
        {9, ":/res/icons/cursor-rotate-lowerleft.png"},
        {6, ":/res/icons/cursor-rotate-upperright.png"},
    };
    // Built on the first call and not at program start, because QPixmap needs a running GUI
    // application. The list follows the order of kImages, so one index serves both.
    static const QList<QCursor> cursors = [] {
        QList<QCursor> list;
        for (const Entry &e : kImages)
            list.append(QCursor(QPixmap(QString::fromLatin1(e.image)), 12, 12));
        return list;
    }();
    for (int i = 0; i < 4; ++i) {
        if (kImages[i].sides == sides)
            return cursors[i];
    }
    return QCursor(Qt::ArrowCursor);
}

// A text that follows a path counts as immovable in rebuildHandles, just like a locked shape.
bool textOnPath(const Shape *s)
{
    return s->type() == ShapeType::Text && static_cast<const TextShape *>(s)->path;
}

// The only selected shape when it has the type, else none.
template <class T>
T *singleOf(const QList<Shape *> &selection, ShapeType type)
{
    if (selection.size() != 1 || selection[0]->type() != type)
        return nullptr;
    // The cast is valid only because the type was compared first, so T and the type passed in must
    // belong together.
    return static_cast<T *>(selection[0]);
}

QString hintText(const char *text)
{
    return QCoreApplication::translate("SelectionTool", text);
}

} // namespace

// ---- the handle list ----

void SelectionTool::rebuildHandles(bool withShapeHandles)
{
    // Rebuilds everything from the current selection: box, status text and handle list. Indexes
    // that handleAt returned earlier mean nothing after this call.
    const QList<Shape *> selection = canvas->selectedShapes();
    selectionBox = boundsOfShapes(selection);
    handles.clear();
    if (selection.isEmpty()) {
        statusString.clear();
        statusValid = false;
        return;
    }
    statusString = selectionExtentText(selectionBox, int(selection.size()));
    statusValid = true;

    const AppPrefs &prefs = canvasPrefs();
    const bool model = selection.size() == 1 && selection[0]->type() == ShapeType::Model;
    const float x = selectionBox.x, y = selectionBox.y;
    const float w = selectionBox.width, h = selectionBox.height;
    const Point2 c(x + w / 2.0f, y + h / 2.0f);
    // Offsets below are given in pixels and multiplied by s, so the handles keep their distance
    // from the box on screen at every zoom.
    const float s = designUnitsPerPixel();
    const int mx = prefs.mirrorX ? -1 : 1;
    const int my = prefs.mirrorY ? -1 : 1;
    auto add = [&](const Point2 &p, int kind, int sides) { handles.append({p, kind, sides}); };

    // One shape that is neither locked nor on a path is enough to clear this. When it stays true,
    // the list holds just the four corner marks and no handle for scaling, rotating or shearing.
    bool frozen = true;
    for (Shape *shape : selection)
        frozen = frozen && (shape->isLocked() || textOnPath(shape));
    if (frozen) {
        add(Point2(x, y + h), HandleCorner, 5);
        add(Point2(x + w, y + h), HandleCorner, 6);
        add(Point2(x + w, y), HandleCorner, 10);
        add(Point2(x, y), HandleCorner, 9);
        return;
    }

    // r walks the box in y and k in x, with the centre at 0, 0. The order of adding matters a
    // little: handleAt gives a tie to the handle added first.
    for (int r = -1; r <= 1; ++r) {
        for (int k = -1; k <= 1; ++k) {
            if (r == 0 && k == 0) {
                if (prefs.showMoveHandles)
                    add(c, HandleMove, 0);
                continue;
            }
            if (prefs.showScaleHandles) {
                // Side bits of a scale handle: 1 is high x, 2 low x, 4 low y, 8 high y. For
                // example k = 1 and r = -1 give 1 | 4 = 5, the corner at high x and low y.
                // scaleStep picks its anchor from the same bits.
                const int sides = (k < 0 ? 2 : k > 0 ? 1 : 0) | (r < 0 ? 4 : r > 0 ? 8 : 0);
                const bool vertical = sides & 12;
                const bool horizontal = sides & 3;
                // A flat box cannot be scaled across its flat side, as the factor would divide by
                // nearly zero. A horizontal line with h = 0 loses each handle with bit 4 or 8,
                // corners included, and keeps only 1 and 2.
                if (!(vertical && std::fabs(h) < kDegenerate) && !(horizontal && std::fabs(w) < kDegenerate)) {
                    add(Point2(c.x + k * w / 2 + k * 10 * s, c.y + r * h / 2 + r * 10 * s), HandleScale, sides);
                    if (model)
                        add(Point2(c.x + k * w / 2 + k * 28 * s, c.y + r * h / 2 + r * 28 * s),
                            HandleModelScale, sides);
                }
            }
            // mx and my are each 1 or -1, so this holds for exactly one of the nine cells and the
            // handles below are added once.
            if (k == mx && r == my) {
                if (prefs.showShearHandles) {
                    // For shear and model rotation the number only tells two handles apart: 2 sits
                    // beyond the high x edge, 4 beyond the high y edge. shearStep turns 2 into a
                    // vertical shear and 4 into a horizontal one.
                    if (std::fabs(w) >= kDegenerate)
                        add(Point2(x + w + 10 * s, y + 0.75f * h + 5 * s), HandleShear, 2);
                    if (std::fabs(h) >= kDegenerate)
                        add(Point2(x + 0.75f * w + 5 * s, y + h + 10 * s), HandleShear, 4);
                }
                if (model) {
                    if (std::fabs(w) >= kDegenerate)
                        add(Point2(x + w + 54 * s, c.y), HandleModelRotate, 2);
                    if (std::fabs(h) >= kDegenerate)
                        add(Point2(c.x, y + h + 54 * s), HandleModelRotate, 4);
                }
            }
        }
    }
    if (prefs.showRotateHandles) {
        for (int r = -1; r <= 1; r += 2) {
            for (int k = -1; k <= 1; k += 2) {
                // Rotate handles count their sides the other way from scale handles and follow the
                // mirroring, so that cursor and image suit the corner as seen on screen. The
                // corner k = 1, r = 1 gives 2 | 4 = 6 without mirroring, and 1 | 4 = 5 when only x
                // is mirrored.
                const int sides = (k == mx ? 2 : k == -mx ? 1 : 0) | (r == my ? 4 : r == -my ? 8 : 0);
                add(Point2(c.x + k * w / 2 + k * 18 * s, c.y + r * h / 2 + r * 18 * s), HandleRotate, sides);
            }
        }
    }
    if (selection.size() != 1)
        return;
    Shape *shape = selection[0];
    // The bend, radius and polygon points below are kept in the shape's own coordinates and must
    // go through this transform to join the other handles.
    const Matrix2 global = shape->globalTransform();
    if (shape->type() == ShapeType::Text) {
        auto *text = static_cast<TextShape *>(shape);
        if (text->bendAvailable)
            add(global.map(text->bendPoint), HandleTextBend, 0);
    }
    // The bend handle above is offered either way; only the radius and sides handles wait for this
    // flag.
    if (!withShapeHandles)
        return;
    if (shape->type() == ShapeType::Rect) {
        auto *rect = static_cast<RectShape *>(shape);
        const float W = rect->halfWidth, H = rect->halfHeight, R = rect->cornerRadius;
        // The radius is cut to the half sides so that the handle stays on the outline. A positive
        // radius puts it on the edge y = H, a negative one on the edge x = W. With W = 50 and H =
        // 30, R = 10 gives (40, 30), R = -10 gives (50, 20) and R = -80 is cut to 30, giving (50,
        // 0).
        const float q = std::min({std::fabs(R), W, H});
        add(global.map(R >= 0.0f ? Point2(W - q, H) : Point2(W, H - q)), HandleCornerRadius, 0);
    } else if (shape->type() == ShapeType::Polygon) {
        auto *polygon = static_cast<PolygonShape *>(shape);
        // The factor is a quarter turn divided by 17, so 3 sides lie at angle 0 on the y axis and
        // 20 sides at 90 degrees on the x axis. parameterStep turns the angle back into a count,
        // so the two formulas must change together.
        const float a = float(polygon->sides - 3) * 0.09239978f;
        const float rho = std::max(polygon->radiusX, polygon->radiusY);
        const Point2 p = prefs.toDeviceCoords(Point2(std::sin(a) * rho, std::cos(a) * rho));
        add(global.map(p), HandlePolygonSides, 0);
    }
}

// Returns the index of the nearest handle, or -1 when there is none or it is too far away. Taking
// the nearest, not the first within reach, keeps handles apart when a small selection crowds them
// together.
int SelectionTool::handleAt(const Point2 &p) const
{
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < handles.size(); ++i) {
        const float d = std::hypot(handles[i].position.x - p.x, handles[i].position.y - p.y);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // Positions are in design units, and dividing by units per pixel makes the reach a fixed
    // distance on screen.
    if (best >= 0 && bestDistance / designUnitsPerPixel() < kHandleHitPixels)
        return best;
    return -1;
}

void SelectionTool::updateShapeHint()
{
    CanvasHost *host = canvas ? canvas->host() : nullptr;
    if (!host)
        return;
    const QList<Shape *> selection = canvas->selectedShapes();
    if (selection.size() != 1) {
        host->ClearHighlitMessage_Slot();
        hintShown = false;
        return;
    }
    const ShapeType type = selection[0]->type();
    if (type == ShapeType::Rect) {
        host->showHighlitMessage(hintText("Hold the (Ctrl/⌘) key to show the corner radius control"), true);
        hintShown = true;
    } else if (type == ShapeType::Polygon) {
        host->showHighlitMessage(hintText("Hold the (Ctrl/⌘) key to show the polygon sides control"), true);
        // Remembers that the message on show is this tool's hint. For another type of shape the
        // message is cleared only if this is set, so a message from elsewhere is left alone.
        hintShown = true;
    } else if (hintShown) {
        host->ClearHighlitMessage_Slot();
        hintShown = false;
    }
}

// ---- hover and drag ----

void SelectionTool::updateInteraction(int defaultCursor)
{
    if (pressed)
        dragStep();
    else
        hoverStep(defaultCursor);
}

// While no button is down, pressPoint serves as the pointer position. A handle under it decides
// the cursor first, then a snap point, then the edge zone for guides, and last the default.
void SelectionTool::hoverStep(int defaultCursor)
{
    const int h = handleAt(pressPoint);
    if (h < 0) {
        snap.reset();
        snapPointDefault(pressPoint, nullptr, -1, -1, &snap, 0x8, false);
        // A snap to a shape on a hidden layer counts as no snap, otherwise the cursor would point
        // out something the user can't see.
        if (snap.shape && snap.shape->isLayerHidden())
            snap.kind = 0;
        switch (snap.kind) {
        case SnapCentre:
        case SnapCrossing: setCursorId(CursorIntersection); return;
        case SnapVertex:
        case 3:
        case SnapControl1:
        case SnapControl2: setCursorId(CursorPoint); return;
        case SnapOutline: setCursorId(CursorLine); return;
        case SnapMidpoint: setCursorId(CursorLineCenter); return;
        default: break;
        }
        // The edge zone is measured in view pixels from the left and top of the view, so the point
        // has to be mapped out of design coordinates first.
        const QPointF w = canvas->viewTransform.map(QPointF(pressPoint.x, pressPoint.y));
        setCursorId(w.x() < kEdgeGuidePixels || w.y() < kEdgeGuidePixels ? CursorLine : defaultCursor);
        return;
    }
    const SelectionHandle &handle = handles[h];
    const AppPrefs &prefs = canvasPrefs();
    // Mirroring one axis swaps the two diagonals on screen, while mirroring both swaps them back.
    // Hence the test for exactly one mirror and not for either.
    const bool oneMirror = prefs.mirrorX != prefs.mirrorY;
    const Qt::CursorShape diagonal = oneMirror ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor;
    const Qt::CursorShape opposite = oneMirror ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    switch (handle.kind) {
    case HandleMove:
        canvas->setCursor(Qt::SizeAllCursor);
        break;
    case HandleScale:
        switch (handle.sides) {
        case 1:
        case 2: canvas->setCursor(Qt::SizeHorCursor); break;
        case 4:
        case 8: canvas->setCursor(Qt::SizeVerCursor); break;
        case 5:
        case 10: canvas->setCursor(diagonal); break;
        case 9:
        case 6: canvas->setCursor(opposite); break;
        default: canvas->setCursor(Qt::ArrowCursor); break;
        }
        break;
    case HandleShear:
        // The shear handle on the x side is dragged up and down, the one on the y side left and
        // right, so the cursor runs across the side and not along its number.
        canvas->setCursor(handle.sides == 2 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        break;
    case HandleRotate:
        canvas->setCursor(rotateCursor(handle.sides));
        break;
    case HandleModelRotate:
        canvas->setCursor(handle.sides == 4 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        break;
    case HandleTextBend:
        setCursorId(CursorBend);
        break;
    case HandleCornerRadius:
    case HandlePolygonSides:
        canvas->setCursor(rotateCursor(6));
        break;
    default:
        break;
    }
}

// Runs for each pointer move with the button down. The step functions work from the state kept at
// the press, so each command holds the whole change since then and not the part since the last
// move.
void SelectionTool::dragStep()
{
    constrained = false;
    // The steps below assign liveCommand without looking at the old one, so it has to be cleared
    // before they run.
    clearLiveCommand();
    if (hintShown)
        clearHint();
    // Read afresh at each step, so pressing or letting go of a key in the middle of a drag takes
    // effect with the next move.
    const Qt::KeyboardModifiers mods = heldKeyboardModifiers();
    switch (dragMode) {
    case DragMove: moveStep(mods); break;
    case DragScale: scaleStep(mods); break;
    case DragRotate: rotateStep(mods); break;
    case DragShear: shearStep(); break;
    case DragTextBend:
    case DragCornerRadius:
    case DragPolygonSides: parameterStep(); break;
    case DragModelScale:
    case DragModelRotate: modelStep(mods); break;
    case DragGuide: guideStep(mods); break;
    default: break;
    }
}

// Shift limits the direction and turns snapping off for the step. Otherwise the pointer is snapped
// and aligned first, and the offset is worked out again from the result.
void SelectionTool::moveStep(Qt::KeyboardModifiers mods)
{
    const AppPrefs &prefs = canvasPrefs();
    Point2 C = currentPoint;
    Point2 d = C - pressPoint;
    if (mods & Qt::ShiftModifier) {
        d = constrainAngle(d);
        constrained = true;
    } else if (dragSnapsToObjects(mods)) {
        // Once the drag is longer than the click tolerance, its start moves onto the point that
        // was snapped at the press. Pressed at (10.3, 5) near a vertex at (10, 5) and dropped on a
        // target at (50, 5), the offset is exactly (40, 0), so the vertex lands on the target.
        // Grid snaps are left out, and snapStarted makes this happen once per drag.
        if (!snapStarted && d.length() >= prefs.clickSelTolerance() * designUnitsPerPixel()) {
            if (pressSnap.kind != 0 && pressSnap.kind != SnapGrid)
                pressPoint = pressSnap.point;
            snapStarted = true;
        }
        // pressPoint may just have moved, so the offset must be taken again before alignBox uses
        // it.
        d = C - pressPoint;
        snap.reset();
        if (pressSnap.kind != 0) {
            Point2 target = C;
            snapPoint(target, true, prefs.gridSnapEnabled(), pressSnap.shape, -1, -1, &snap, 0x8, true);
            if (snap.shape && snap.shape->isLayerHidden())
                snap.kind = 0;
        }
        alignBox(mods & Qt::AltModifier, snap, d, C);
        switch (snap.kind) {
        case SnapCentre:
        case SnapCrossing: setCursorId(CursorIntersection); break;
        case SnapVertex:
        case 3: setCursorId(CursorPoint); break;
        case SnapOutline: setCursorId(CursorLine); break;
        case SnapMidpoint: setCursorId(CursorLineCenter); break;
        default: setCursorId(CursorArrow); break;
        }
        if (snap.kind != 0)
            C = snap.point;
        // An alignment line fixes one coordinate only: a horizontal line sets y and leaves x to
        // the pointer, a vertical line the reverse.
        if (alignActive) {
            if (alignHorizontal)
                C.y = snap.point.y;
            if (alignVertical)
                C.x = snap.point.x;
        }
        d = C - pressPoint;
        // Written back so that later users of currentPoint see the snapped position and not the
        // raw pointer.
        currentPoint = C;
    }
    statusString = moveDistanceText(d);
    statusValid = true;
    liveCommand = new UndoMoveShapes(canvas->selectedShapes(), d);
}

void SelectionTool::scaleStep(Qt::KeyboardModifiers mods)
{
    SnapResult fresh;
    Point2 C = currentPoint;
    alignPoint(mods & Qt::AltModifier, true, fresh, C);
    const int S = pressedHandle.sides;
    // These masks keep an edge handle to its own axis. With fx = 0 the pointer's x drops out, nx
    // equals ox and sx comes out as 1.
    const float fx = (S & 3) ? 1.0f : 0.0f;
    const float fy = (S & 12) ? 1.0f : 0.0f;
    const float x0 = pressBox.x, y0 = pressBox.y, w0 = pressBox.width, h0 = pressBox.height;
    Point2 A, M;
    // A is the anchor that stays put and M the opposite corner that follows the pointer. Edge
    // handles share a corner pair, since the masks above make the other axis irrelevant.
    switch (S) {
    case 2:
    case 6:
    case 4: A = Point2(x0 + w0, y0 + h0); M = Point2(x0, y0); break;
    case 5: A = Point2(x0, y0 + h0); M = Point2(x0 + w0, y0); break;
    case 10: A = Point2(x0 + w0, y0); M = Point2(x0, y0 + h0); break;
    default: A = Point2(x0, y0); M = Point2(x0 + w0, y0 + h0); break;
    }
    // With Ctrl the anchor is the centre while M stays at the corner, so the reference length is
    // halved. On a box 100 wide, dragging the high x edge by 20 gives 120 / 100 = 1.2 normally and
    // 70 / 50 = 1.4 with Ctrl, which moves both edges by 20.
    if (mods & Qt::ControlModifier)
        A = Point2(x0 + w0 / 2.0f, y0 + h0 / 2.0f);
    const float s = designUnitsPerPixel();
    if (alignActive) {
        // The box edge, not the handle, goes on the line.
        if (alignHorizontal)
            C.y = (C.y - handleOffset.y) + (alignPosition.y > A.y ? 10.0f : -10.0f) * s;
        if (alignVertical)
            C.x = (C.x - handleOffset.x) + (alignPosition.x > A.x ? 10.0f : -10.0f) * s;
    }
    const float nx = (C.x - pressPoint.x) * fx + M.x - A.x;
    const float ny = (C.y - pressPoint.y) * fy + M.y - A.y;
    const float ox = M.x - A.x;
    const float oy = M.y - A.y;
    // An axis with almost no extent keeps factor 1 to avoid dividing by nearly zero. Dragging past
    // the anchor makes the factor negative, which flips the selection.
    float sx = std::fabs(ox) > kScaleFallback ? nx / ox : 1.0f;
    float sy = std::fabs(oy) > kScaleFallback ? ny / oy : 1.0f;
    const bool corner = S == 5 || S == 6 || S == 9 || S == 10;
    if (corner && !(mods & Qt::ShiftModifier)) {
        // Corners keep the proportions unless Shift is held. The larger factor wins, but each axis
        // keeps its own sign: 1.2 and -0.5 become 1.2 and -1.2.
        const float m = std::max(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
    }
    liveCommand = new UndoScaleShapes(canvas->selectedShapes(), Point2(sx, sy), A);
}

void SelectionTool::rotateStep(Qt::KeyboardModifiers mods)
{
    const Point2 c0(pressBox.x + pressBox.width / 2.0f, pressBox.y + pressBox.height / 2.0f);
    const Point2 a = pressPoint - c0;
    const Point2 b = currentPoint - c0;
    // The angle of the press minus the angle of the pointer, both seen from the centre of the box
    // at the press.
    float theta = std::atan2(a.y, a.x) - std::atan2(b.y, b.x);
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    // k is the number of steps per radian: 4 / pi gives steps of 45 degrees, 12 / pi 15 and 36 /
    // pi 5; zero means free rotation. With Shift, 0.3 rad times 3.82 rounds to 1, which is 15
    // degrees.
    float k = 0.0f;
    if (shift && ctrl)
        k = 4.0f / kPi;
    else if (shift)
        k = 12.0f / kPi;
    else if (ctrl)
        k = 36.0f / kPi;
    if (k != 0.0f)
        theta = std::round(theta * k) / k;
    float degrees = theta * kRadToDeg;
    // The difference of two atan2 results can go beyond half a turn. For the status text 340 is
    // shown as -20; the command gets theta as it is, since both mean the same position.
    if (degrees > 180.0f)
        degrees -= 360.0f;
    else if (degrees <= -180.0f)
        degrees += 360.0f;
    statusString = QStringLiteral("%1 deg").arg(QLocale().toString(double(degrees), 'f', 1));
    statusValid = true;
    liveCommand = new UndoRotateShapes(canvas->selectedShapes(), theta, c0);
}

void SelectionTool::shearStep()
{
    const Point2 c0(pressBox.x + pressBox.width / 2.0f, pressBox.y + pressBox.height / 2.0f);
    const Point2 d = pressPoint - c0;
    float kx = 0.0f;
    float ky = 0.0f;
    // The factor is the pointer's travel over the distance of the press from the centre, halved:
    // pressed 30 from the centre and moved by 12, it is 0.2. The tests keep a distance near zero
    // out of the division.
    if (pressedHandle.sides == 4 && std::fabs(d.x) > kDegenerate)
        kx = (currentPoint.x - pressPoint.x) / d.x * 0.5f;
    else if (pressedHandle.sides == 2 && std::fabs(d.y) > kScaleFallback)
        ky = (currentPoint.y - pressPoint.y) / d.y * 0.5f;
    // Without any shear no command is made, so the step leaves nothing to apply.
    if (kx * kx + ky * ky > 0.0f)
        liveCommand = new UndoShearShapes(canvas->selectedShapes(), Point2(kx, ky), c0);
}

// These modes hand their command to the undo manager at each step instead of setting liveCommand.
// The values are absolute, read from the pointer in the shape's own coordinates, and nothing
// happens if the selection is no longer one shape of the right type.
void SelectionTool::parameterStep()
{
    const QList<Shape *> selection = canvas->selectedShapes();
    if (dragMode == DragTextBend) {
        if (auto *text = singleOf<TextShape>(selection, ShapeType::Text))
            appState().undoManager->push(
                new UndoChangeTextBend(text, true, text->inverseTransform().map(currentPoint)));
    } else if (dragMode == DragCornerRadius) {
        if (auto *rect = singleOf<RectShape>(selection, ShapeType::Rect)) {
            const Point2 p = rect->inverseTransform().map(currentPoint);
            // How far the pointer lies inside the two edges that meet at the corner. The larger
            // distance decides both size and sign, matching the handle placed by rebuildHandles.
            // With half sides 50 and 30, the pointer at (40, 30) gives 10 and at (50, 12) gives
            // -18; beyond the corner both are 0.
            const float rx = std::max(0.0f, rect->halfWidth - p.x);
            const float ry = std::max(0.0f, rect->halfHeight - p.y);
            appState().undoManager->push(new UndoChangeRectCornerRadius(rect, rx >= ry ? rx : -ry));
        }
    } else if (auto *polygon = singleOf<PolygonShape>(selection, ShapeType::Polygon)) {
        const Point2 p = canvasPrefs().toDeviceCoords(polygon->inverseTransform().map(currentPoint));
        // x comes before y on purpose: the angle is measured from the y axis, as in
        // rebuildHandles. An angle of 0.5 gives 0.318 * 17 + 3 = 8.4, cut to 8 sides, and the
        // clamp holds the result between 3 and 20.
        const float a = std::atan2(p.x, p.y);
        const float n = std::clamp(a / (kPi / 2.0f) * 17.0f + 3.0f, 3.0f, 20.0f);
        appState().undoManager->push(new UndoChangePolygonSides(polygon, int(n)));
    }
}

void SelectionTool::modelStep(Qt::KeyboardModifiers mods)
{
    const QList<Shape *> selection = canvas->selectedShapes();
    if (selection.isEmpty() || selection[0]->type() != ShapeType::Model)
        return;
    auto *model = static_cast<ModelShape *>(selection[0]);
    const Point2 c0(pressBox.x + pressBox.width / 2.0f, pressBox.y + pressBox.height / 2.0f);
    const Point2 C = currentPoint;
    const Point2 P = pressPoint;
    if (dragMode == DragModelScale) {
        // Scale along one axis as the pointer's distance from the centre now over that at the
        // press, for example 75 / 50 = 1.5. A press level with the centre gives 1 instead of a
        // division by nearly zero.
        auto ratio = [](float now, float then) {
            return std::fabs(then) > kScaleFallback ? now / then : 1.0f;
        };
        float fx = ratio(C.x - c0.x, P.x - c0.x);
        float fy = ratio(C.y - c0.y, P.y - c0.y);
        if (pressedHandle.sides == 1 || pressedHandle.sides == 2)
            fy = 1.0f;
        if (pressedHandle.sides == 4 || pressedHandle.sides == 8)
            fx = 1.0f;
        liveCommand = new UndoScaleModel(model, fx, fy, 1.0f);
        return;
    }
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const float step = shift && ctrl ? 45.0f : shift ? 15.0f : ctrl ? 5.0f : 1.0f;
    // Horizontal travel turns about y and vertical travel about x. The travel is rounded to a
    // whole count first and then multiplied by the step: 2 units to the right make 11 counts, so
    // -11 degrees without keys and -165 with Shift.
    const float ay = -std::round((C.x - P.x) / 10.0f * kRadToDeg) * step;
    const float ax = std::round((C.y - P.y) / 10.0f * kRadToDeg) * step;
    if (ax == 0.0f || ay == 0.0f)
        statusString = QStringLiteral("%1 deg").arg(degreesText(ay != 0.0f ? ay : ax));
    else
        statusString = QStringLiteral("%1 xdeg, %2 ydeg").arg(degreesText(ay), degreesText(ax));
    statusValid = true;
    // The model command turns by degrees.
    liveCommand = new UndoRotateModel(model, ax, ay, 0.0f);
}

// Makes no command; it only moves currentPoint onto the snap, and drawOverlay draws the guide
// there.
void SelectionTool::guideStep(Qt::KeyboardModifiers mods)
{
    if (!dragSnapsToObjects(mods))
        return;
    snap.reset();
    Point2 target = currentPoint;
    snapPoint(target, true, canvasPrefs().gridSnapEnabled(), nullptr, -1, -1, &snap, 0x8, false);
    if (snap.shape && snap.shape->isLayerHidden())
        snap.kind = 0;
    if (snap.kind != 0)
        currentPoint = snap.point;
}

// ---- painting ----

void SelectionTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    if (!interactive)
        return;
    // With the button up the handles are drawn, with it down the feedback of the drag. Positions
    // are mapped to the view before drawing, so sizes below are in view pixels and don't grow with
    // the zoom.
    if (!pressed && (dragMode == DragNone || dragMode == DragIdle)) {
        const QBrush base(QColor(50, 50, 50, 128));
        const QBrush savedBrush = painter->brush();
        const qreal savedOpacity = painter->opacity();
        painter->setPen(Qt::white);
        for (const SelectionHandle &h : std::as_const(handles)) {
            const QPointF m = view.map(QPointF(h.position.x, h.position.y));
            const int px = int(m.x());
            const int py = int(m.y());
            // Set again for each handle, because several cases below put in a brush of their own.
            painter->setBrush(base);
            switch (h.kind) {
            case HandleCorner:
                painter->drawRect(px - 6, py - 2, 12, 4);
                painter->drawRect(px - 2, py - 6, 4, 12);
                break;
            case HandleMove:
            case HandleScale:
                painter->drawRect(px - 5, py - 5, 10, 10);
                break;
            case HandleShear:
                painter->setBrush(QColor(40, 40, 60, 128));
                painter->drawRect(px - 4, py - 4, 8, 8);
                break;
            case HandleTextBend:
            case HandleCornerRadius:
                painter->setBrush(QColor(0, 0, 255, 128));
                painter->drawEllipse(px - 5, py - 5, 10, 10);
                break;
            case HandlePolygonSides:
                painter->setBrush(QColor(128, 0, 255, 128));
                painter->drawEllipse(px - 5, py - 5, 10, 10);
                break;
            case HandleModelScale:
                // The colour shows which axes the handle scales: red is full for y, green for x. A
                // corner gets 255, 255, 128.
                painter->setBrush(QColor((h.sides & 12) ? 255 : 128, (h.sides & 3) ? 255 : 128, 128));
                painter->drawRect(px - 5, py - 5, 10, 10);
                break;
            case HandleRotate: {
                int image = -1;
                QPoint shift;
                switch (h.sides) {
                // The shift moves the image 8 pixels back towards the selection, so its signs are
                // opposite to the direction of the corner.
                case 5: image = 2; shift = QPoint(8, 8); break;
                case 6: image = 3; shift = QPoint(-8, 8); break;
                case 9: image = 0; shift = QPoint(8, -8); break;
                case 10: image = 1; shift = QPoint(-8, -8); break;
                default: break;
                }
                if (image >= 0) {
                    painter->setOpacity(0.5);
                    painter->drawImage(QPoint(px - 16, py - 16) + shift, rotateImage(image));
                    // Put back at once, so that handles drawn after this one are not half
                    // transparent.
                    painter->setOpacity(savedOpacity);
                }
                break;
            }
            case HandleModelRotate:
                if (h.sides == 2)
                    painter->drawImage(QPoint(px, py), rotateImage(3));
                else if (h.sides == 4)
                    painter->drawImage(QPoint(px, py), rotateImage(2));
                break;
            default:
                break;
            }
        }
        painter->setBrush(savedBrush);
        painter->setOpacity(savedOpacity);
        return;
    }
    if (!pressed)
        return;
    switch (dragMode) {
    case DragGuide: {
        painter->setPen(QPen(QColor(243, 105, 38), 1));
        const QPointF m = view.map(QPointF(currentPoint.x, currentPoint.y));
        if (horizontalGuide)
            painter->drawLine(QPointF(0, m.y()), QPointF(10000, m.y()));
        else
            painter->drawLine(QPointF(m.x(), 0), QPointF(m.x(), 10000));
        break;
    }
    case DragNone:
    case DragIdle:
        drawRubberBand(painter, view, pressPoint, currentPoint);
        break;
    case DragMove:
    case DragScale:
        drawAlignmentGuides(painter, view);
        if (dragMode == DragMove && constrained) {
            painter->setPen(QPen(QColor(64, 0, 255, 64)));
            const QPointF p = view.map(QPointF(pressPoint.x, pressPoint.y));
            // Draws eight rays from the start of the drag, one for each 45 degrees. The pair 0, 0
            // has no direction and is skipped.
            for (int a = -1; a <= 1; ++a) {
                for (int b = -1; b <= 1; ++b) {
                    if (a || b)
                        painter->drawLine(p, p + QPointF(a * 2000.0, b * 2000.0));
                }
            }
        }
        break;
    case DragTextBend: {
        auto *text = singleOf<TextShape>(canvas->selectedShapes(), ShapeType::Text);
        if (!text)
            break;
        const float bx = text->bendPoint.x, by = text->bendPoint.y;
        if (by == 0.0f)
            break;
        // Radius of the circle through the text's origin and the bend point with its centre on the
        // y axis at (0, r). For a bend point at (30, 10) it is 1000 / 20 = 50. With by = 0 the
        // baseline is straight and there is no circle, so that case has left already.
        const float r = (bx * bx + by * by) / (2.0f * by);
        // Written as a negated range so that a NaN fails it as well. Leaving here needs no
        // clean-up, as the painter's transform has not been changed yet.
        if (!(std::fabs(r) > 0.001f && std::fabs(r) < 1e7f))
            break;
        const QTransform saved = painter->transform();
        painter->setTransform(text->transform.toQTransform(view));
        QPen pen(QColor(0, 0, 255, 96), 0);
        // The painter now draws in the text's coordinates; a cosmetic pen keeps its width whatever
        // their scale.
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QPointF(0, r), std::fabs(r), std::fabs(r));
        painter->setTransform(saved);
        break;
    }
    default:
        break;
    }
}
