// The operand rules and the commands that line shapes up against a
// reference: align, distribute, same size and move together.

#include "ui/commands/arrange.h"

#include "app/core/appstate.h"
#include "app/core/rect2.h"
#include "model/shapes/selection.h"
#include "model/shapes/shape.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"
#include "ui/machine/keyboardmodifiers.h"

#include <algorithm>
#include <cmath>

namespace {

// The lower edge, size and centre of a rectangle on one axis (0 X, 1 Y).
float lowerEdge(const Rect2 &r, int axis)
{
    return axis == 0 ? r.x : r.y;
}

float extent(const Rect2 &r, int axis)
{
    return axis == 0 ? r.width : r.height;
}

float upperEdge(const Rect2 &r, int axis)
{
    return lowerEdge(r, axis) + extent(r, axis);
}

float centreOn(const Rect2 &r, int axis)
{
    return lowerEdge(r, axis) + extent(r, axis) / 2.0f;
}

Point2 onAxis(int axis, float value)
{
    return axis == 0 ? Point2(value, 0.0f) : Point2(0.0f, value);
}

// One named undo group for the lifetime of the object.
class NamedGroup
{
public:
    // Opens the group before naming it, and the destructor closes it on every way out of the
    // scope. The commands below create it after their operand checks, so a refused command opens
    // no group.
    explicit NamedGroup(const QString &name)
    {
        undoManager()->beginGroup();
        undoManager()->setGroupName(name);
    }
    ~NamedGroup() { undoManager()->endGroup(); }
    NamedGroup(const NamedGroup &) = delete;
    NamedGroup &operator=(const NamedGroup &) = delete;

    static UndoManager *undoManager() { return appState().undoManager; }
    void push(UndoNode *command) { undoManager()->push(command); }
};

// edge 0 lower, 1 centre, 2 upper; zero moves are pushed only when asked.
void alignOnAxis(const QList<Shape *> &selection, int axis, int edge, const QString &label, bool pushZero)
{
    // A single locked shape comes last in this list and so becomes the reference; otherwise the
    // last unlocked shape is the reference.
    const QList<Shape *> operands = alignmentOperands(selection);
    if (operands.size() < 2)
        return;
    NamedGroup group(QStringLiteral("Align ") + label);
    const Rect2 reference = operands.last()->bounds();
    auto edgeOf = [axis, edge](const Rect2 &r) {
        return edge == 0 ? lowerEdge(r, axis) : edge == 1 ? centreOn(r, axis) : upperEdge(r, axis);
    };
    for (Shape *s : operands) {
        // With a reference at 10 of width 20 and a shape at 0 of width 4, the lower edges give 10,
        // the centres 20 - 2 = 18 and the upper edges 30 - 4 = 26. The reference itself gets 0.
        const float delta = edgeOf(reference) - edgeOf(s->bounds());
        if (pushZero || delta != 0.0f)
            group.push(new UndoMoveShapes(s, onAxis(axis, delta)));
    }
}

void makeSameSize(const QList<Shape *> &selection, int axis)
{
    const QList<Shape *> operands = alignmentOperands(selection);
    if (operands.size() < 2)
        return;
    // Shift is read once before the loop, so one command treats all its operands alike.
    const bool both = heldKeyboardModifiers().testFlag(Qt::ShiftModifier);
    const float wanted = extent(operands.last()->bounds(), axis);
    // A reference without size on the axis would flatten every other shape.
    if (std::fabs(wanted) < kArrangeMinSize)
        return;
    NamedGroup group(axis == 0 ? QStringLiteral("Make same width") : QStringLiteral("Make same height"));
    for (Shape *s : operands) {
        float size = extent(s->bounds(), axis);
        // Keeps the division below away from zero; such a shape ends up with factor 1 and gets no
        // scale step.
        if (std::fabs(size) < kArrangeMinSize)
            size = wanted;
        // A width of 20 against a wanted 30 gives 1.5. With Shift the height is scaled by 1.5 too,
        // so 20 by 10 becomes 30 by 15.
        const float factor = wanted / size;
        const float other = both ? factor : 1.0f;
        if (factor != 1.0f || other != 1.0f)
            group.push(new UndoScaleShapes(s, axis == 0 ? Point2(factor, other) : Point2(other, factor)));
    }
}

} // namespace

// ---- the operand rules ----

QList<Shape *> unlockedShapes(const QList<Shape *> &selection)
{
    QList<Shape *> out;
    for (Shape *s : selection) {
        if (!s->isLocked())
            out.append(s);
    }
    return out;
}

QList<Shape *> alignmentOperands(const QList<Shape *> &selection)
{
    QList<Shape *> out = unlockedShapes(selection);
    Shape *locked = nullptr;
    int lockedCount = 0;
    for (Shape *s : selection) {
        if (s->isLocked()) {
            locked = s;
            ++lockedCount;
        }
    }
    // Callers use the last entry as the reference, so the locked shape has to be appended after
    // the unlocked ones, wherever it stood in the selection.
    if (lockedCount == 1)
        out.append(locked);
    return out;
}

QList<Shape *> orderedOperands(const QList<Shape *> &selection, bool lead, bool trail)
{
    QList<Shape *> out;
    // first() and last() below need a list that is not empty.
    if (selection.isEmpty())
        return out;
    if (lead && selection.first()->isLocked())
        out.append(selection.first());
    out.append(unlockedShapes(selection));
    // The size test keeps a lone locked shape from being added twice when lead and trail are both
    // set. For locked A, B, locked C, D, locked E with both set the result is A, B, D, E.
    if (trail && selection.size() >= 2 && selection.last()->isLocked())
        out.append(selection.last());
    return out;
}

// ---- align ----

void alignHorizontal(const QList<Shape *> &selection, int edge, const QString &label)
{
    // Passes true for pushZero, so each operand gets a step even when its offset is 0;
    // alignVertical leaves such steps out.
    alignOnAxis(selection, 0, edge, label, true);
}

void alignVertical(const QList<Shape *> &selection, int edge, const QString &label)
{
    alignOnAxis(selection, 1, edge, label, false);
}

void alignCentres(const QList<Shape *> &selection)
{
    const QList<Shape *> operands = alignmentOperands(selection);
    if (operands.size() < 2)
        return;
    NamedGroup group(QStringLiteral("Align centers"));
    const Rect2 r = operands.last()->bounds();
    for (Shape *s : operands) {
        const Rect2 b = s->bounds();
        // Both axes go into one move per shape, and a step is pushed even for a zero offset, the
        // reference's own included.
        group.push(new UndoMoveShapes(s, Point2(centreOn(r, 0) - centreOn(b, 0), centreOn(r, 1) - centreOn(b, 1))));
    }
}

// ---- distribute ----

void distributeShapes(int mode, const QList<Shape *> &selection, const QString &label, int axis)
{
    const QList<Shape *> operands = orderedOperands(selection, true, true);
    const qsizetype n = operands.size();
    // The two outermost shapes stay put, so there must be at least one between them; this also
    // keeps n - 1 above zero in the divisions below.
    if (n < 3)
        return;
    NamedGroup group(QStringLiteral("Distribute ") + label);
    // Bounds are taken once, before anything is pushed, and all offsets are worked out from them.
    struct Record
    {
        Shape *shape;
        Rect2 bounds;
        float key;
    };
    QList<Record> records;
    for (Shape *s : operands) {
        const Rect2 b = s->bounds();
        records.append({s, b, mode == 0 ? centreOn(b, axis) : lowerEdge(b, axis)});
    }
    // Position, not selection order, decides which shapes are the fixed ends; shapes with equal
    // keys keep their operand order.
    std::stable_sort(records.begin(), records.end(), [](const Record &l, const Record &r) { return l.key < r.key; });

    QList<Shape *> moved;
    QList<Point2> offsets;
    if (mode == 0) {
        const float first = records.first().key;
        // Centres at 0, 10 and 50 give a step of 25, so the middle shape moves by 15 to reach 25.
        const float step = (records.last().key - first) / float(n - 1);
        float target = first;
        for (qsizetype i = 1; i < n - 1; ++i) {
            target += step;
            moved.append(records[i].shape);
            offsets.append(onAxis(axis, target - centreOn(records[i].bounds, axis)));
        }
    } else {
        float sizes = 0.0f;
        for (const Record &r : std::as_const(records))
            sizes += extent(r.bounds, axis);
        // The whole selection's extent: locked shapes outside the operands count.
        const float gap = (extent(boundsOfShapes(selection), axis) - sizes) / float(n - 1);
        // With an extent of 100 and sizes 10, 20 and 30 the gap is 20: the middle shape starts at
        // 30 and ends at 50, which leaves 20 up to the last one at 70. When the sizes add up to
        // more than the extent the gap is negative and neighbours overlap by equal amounts.
        float cursor = upperEdge(records.first().bounds, axis);
        for (qsizetype i = 1; i < n - 1; ++i) {
            cursor += gap;
            moved.append(records[i].shape);
            offsets.append(onAxis(axis, cursor - lowerEdge(records[i].bounds, axis)));
            cursor += extent(records[i].bounds, axis);
        }
    }
    // The two lists are built in step, so each offset belongs to the shape at the same index, and
    // all the moves form one command.
    group.push(new UndoSetShapePositions(moved, offsets));
}

// ---- same size ----

void makeSameWidth(const QList<Shape *> &selection)
{
    makeSameSize(selection, 0);
}

void makeSameHeight(const QList<Shape *> &selection)
{
    makeSameSize(selection, 1);
}

// ---- move together ----

void moveTogether(const QList<Shape *> &selection, char direction)
{
    // Without lead, a locked first shape is left out, while a locked last shape is kept as the
    // reference. Once two operands are present, the last operand is the last shape of the
    // selection.
    const QList<Shape *> operands = orderedOperands(selection, false, true);
    const qsizetype n = operands.size();
    if (n < 2)
        return;
    // Any direction other than 'h' is treated as vertical.
    const int axis = direction == 'h' ? 0 : 1;
    NamedGroup group(axis == 0 ? QStringLiteral("Move together horizontally")
                               : QStringLiteral("Move together vertically"));
    const Rect2 reference = operands.last()->bounds();
    const float lo = lowerEdge(reference, axis);
    const float hi = upperEdge(reference, axis);
    const float mid = (lo + hi) / 2.0f;

    struct Entry
    {
        Shape *shape;
        Rect2 bounds;
        float centre;
    };
    // Shapes are sorted to the side of the reference on which their centre lies. One centred
    // exactly on mid joins neither list and keeps its place, unless both lists stay empty.
    QList<Entry> before, after;
    for (Shape *s : operands) {
        const Rect2 b = s->bounds();
        const float c = centreOn(b, axis);
        if (c < mid)
            before.append({s, b, c});
        else if (c > mid)
            after.append({s, b, c});
    }
    // Nearest the reference first; equal centres keep their order.
    std::stable_sort(before.begin(), before.end(), [](const Entry &l, const Entry &r) { return l.centre > r.centre; });
    // The order sets the stacking: the first entry touches the reference and each later one
    // touches the entry before it.
    std::stable_sort(after.begin(), after.end(), [](const Entry &l, const Entry &r) { return l.centre < r.centre; });
    if (before.isEmpty() && after.isEmpty()) {
        // All on one centre: split by place in the list around the middle one.
        for (qsizetype i = 0; i < n; ++i) {
            const Rect2 b = operands[i]->bounds();
            if (i < n / 2)
                before.append({operands[i], b, centreOn(b, axis)});
            else if (i > n / 2)
                after.append({operands[i], b, centreOn(b, axis)});
        }
    }
    float packed = 0.0f;
    for (const Entry &e : std::as_const(before)) {
        // With lo at 100 and extents of 10 and 20, the first shape's upper edge goes to 100 and
        // the second's to 90, so they fill 90 to 100 and 70 to 90.
        group.push(new UndoMoveShapes(e.shape, onAxis(axis, lo - upperEdge(e.bounds, axis) - packed)));
        packed += extent(e.bounds, axis);
    }
    // The two sides stack independently, so the running size starts again at zero.
    packed = 0.0f;
    for (const Entry &e : std::as_const(after)) {
        // The mirror case grows upwards: with hi at 150 and a first shape of extent 10, the lower
        // edges go to 150 and then 160.
        group.push(new UndoMoveShapes(e.shape, onAxis(axis, hi - lowerEdge(e.bounds, axis) + packed)));
        packed += extent(e.bounds, axis);
    }
}
