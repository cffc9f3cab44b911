// The transform bodies: parametric shapes and texts scaled through their sizes,
// and flips that turn an array's grid round when all its sources flip.

#include "model/undo/undotransformcommands.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/rect2.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/modelshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/starshape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undohooks.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Moves, scales, rotates, shears, mirrors and places shapes, bakes path matrices and transforms 3D
// models, each as a step that can be undone. Constructors apply the change at once. Undo puts back
// saved matrices, sizes and vertices instead of computing the inverse, so rounding does not build
// up. Scale, rotate and shear append their saved state in redo and use it up in undo, so the two
// must alternate. Both also run the same skip test on each shape, so a shape's lock and path link
// must be the same at undo as at redo, or the saved entries would go to the wrong shapes.
bool isTextOnPath(const Shape *s)
{
    return s->type() == ShapeType::Text && s->flags.hasState(ShapeFlags::UsesOther);
}

// Locked shapes and text laid on a path keep their placement.
bool keepsPlacement(const Shape *s)
{
    return s->isLocked() || isTextOnPath(s);
}

void sendMoveEvents()
{
    LaserEvent::send(ShapesTransformed);
    LaserEvent::send(ShapesEdited);
}

// The two size values of a parametric shape; null for other types.
bool sizeValues(Shape *s, float *&first, float *&second)
{
    // The pointers lead into the shape, so a caller can scale or restore the sizes without knowing
    // the type. They are left untouched when the result is false.
    switch (s->type()) {
    case ShapeType::Rect: {
        auto *r = static_cast<RectShape *>(s);
        first = &r->halfWidth;
        second = &r->halfHeight;
        return true;
    }
    case ShapeType::Ellipse: {
        auto *e = static_cast<EllipseShape *>(s);
        first = &e->radiusX;
        second = &e->radiusY;
        return true;
    }
    case ShapeType::Polygon: {
        auto *p = static_cast<PolygonShape *>(s);
        first = &p->radiusX;
        second = &p->radiusY;
        return true;
    }
    case ShapeType::Star: {
        auto *p = static_cast<StarShape *>(s);
        first = &p->radiusX;
        second = &p->radiusY;
        return true;
    }
    case ShapeType::DualStar: {
        auto *p = static_cast<DualStarShape *>(s);
        first = &p->radiusX;
        second = &p->radiusY;
        return true;
    }
    default:
        return false;
    }
}

// The tabs a shape showed before a scale or shear, put back once its outline
// is back: taken after the change they would already be re-projected onto
// the changed outline, some dropped and some moved.
void restoreTabs(Shape *s, const QList<Point2> &tabs)
{
    if (!tabs.isEmpty())
        s->setTabs(tabs, true);
}

QList<Matrix2> transformsOf(const QList<Shape *> &shapes)
{
    QList<Matrix2> out;
    out.reserve(shapes.size());
    // A null shape gets a default matrix as a placeholder, which keeps the list index for index
    // with shapes.
    for (const Shape *s : shapes)
        out.append(s ? s->transform : Matrix2());
    return out;
}

// Puts back the transforms a move saved, on the shapes it moved.
void putTransforms(const QList<Shape *> &shapes, const QList<Matrix2> &transforms, bool skipKept)
{
    const qsizetype n = std::min(shapes.size(), transforms.size());
    for (qsizetype i = 0; i < n; ++i) {
        Shape *s = shapes.at(i);
        // With skipKept the shapes that a move passed over are left alone here too. Steps that
        // place every shape pass false, so that locked ones are also put back.
        if (s && !(skipKept && keepsPlacement(s)))
            s->setTransform(transforms.at(i));
    }
    sendMoveEvents();
}

// m, then a translation by -centre, then `step`, then +centre.
Matrix2 aboutCentre(const Matrix2 &m, const Point2 &centre, const Matrix2 &step)
{
    // With centre (10, 5) and a step that doubles, the point (12, 5) goes to (2, 0), then (4, 0),
    // and ends at (14, 5); the centre itself stays put.
    Matrix2 out = m;
    out.translate(Point2(-centre.x, -centre.y));
    out = out * step;
    out.translate(centre);
    return out;
}

Point2 boundsCentre(Shape *s)
{
    const Rect2 box = s->bounds();
    return Point2(box.x + box.width * 0.5f, box.y + box.height * 0.5f);
}

} // namespace

// ---- UndoMoveShapes ----

UndoMoveShapes::UndoMoveShapes(const QList<Shape *> &shapes, const Point2 &offset)
    : shapes(shapes), offset(offset), timestamp(undoTimestamp()), transformsBefore(transformsOf(shapes))
{
    // The matrices are read again right after the move, so redo can set this exact result without
    // adding the offset a second time.
    apply(offset);
    transformsAfter = transformsOf(shapes);
}

UndoMoveShapes::UndoMoveShapes(Shape *shape, const Point2 &offset)
    : UndoMoveShapes(QList<Shape *>{shape}, offset)
{
}

void UndoMoveShapes::apply(const Point2 &by)
{
    for (Shape *s : std::as_const(shapes)) {
        if (s && !keepsPlacement(s))
            s->translate(by);
    }
    sendMoveEvents();
}

// The saved transforms, not the offset added or taken away: float sums of
// merged moves drift.
void UndoMoveShapes::redo()
{
    putTransforms(shapes, transformsAfter, true);
}

void UndoMoveShapes::undo()
{
    putTransforms(shapes, transformsBefore, true);
}

// Joins a newer move with the one before it when both fall within the time window and cover the
// same shapes. The newer step keeps its own transformsAfter, which already contains both moves,
// and only its starting matrices are replaced.
bool UndoMoveShapes::mergeWith(UndoNode *previous)
{
    if (previous->mergeId() != UndoMerge_MoveShapes)
        return false;
    auto *older = dynamic_cast<UndoMoveShapes *>(previous);
    if (!older || older->shapes.size() != shapes.size() || !withinMergeWindow(timestamp, older->timestamp))
        return false;
    // With equal list sizes, finding every shape in the older list means that both moved the same
    // set, in whatever order.
    for (Shape *s : std::as_const(shapes)) {
        if (!older->shapes.contains(s))
            return false;
    }
    // Offsets (3, 2) and (5, 0) add up to (8, 2). Undo and redo do not read the sum; they work
    // from the matrices.
    offset = Point2(offset.x + older->offset.x, offset.y + older->offset.y);
    // The state before both moves, shape by shape (the order may differ).
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        // If the older list is A, B and this one B, A, the entry at 0 takes the older matrix at 1.
        const qsizetype j = older->shapes.indexOf(shapes.at(i));
        if (j >= 0 && j < older->transformsBefore.size() && i < transformsBefore.size())
            transformsBefore[i] = older->transformsBefore.at(j);
    }
    return true;
}

// ---- UndoScaleShapes ----

UndoScaleShapes::UndoScaleShapes(const QList<Shape *> &shapes, const Point2 &scale, const Point2 &centre)
    : scale(scale), centre(centre), shapes(shapes)
{
    // The comparison is exact, so only a pure flip counts: (-1, 1) sets flipX, while (-2, 1) is an
    // ordinary scale with a negative factor and leaves array settings alone.
    flipX = scale.x == -1.0f && std::fabs(scale.y) == 1.0f;
    flipY = std::fabs(scale.x) == 1.0f && scale.y == -1.0f;
    mirror = flipX || flipY;
    redo();
}

UndoScaleShapes::UndoScaleShapes(Shape *shape, const Point2 &scale)
    : UndoScaleShapes(QList<Shape *>{shape}, scale, boundsCentre(shape))
{
}

// Equal factors with no pure flip. (2, 2) and (-2, -2) pass, (2, 3) fails, and (-1, -1) fails
// because it counts as a mirror.
bool UndoScaleShapes::uniform() const
{
    return !mirror && std::fabs(scale.x - scale.y) < 1e-6f;
}

// Text on a path may grow evenly but is not stretched or flipped. Redo and undo both ask this,
// which keeps the saved lists in step with the shapes.
bool UndoScaleShapes::skipped(const Shape *s) const
{
    return s->isLocked() || (!uniform() && isTextOnPath(s));
}

// Each change here is its own inverse, a negation or a swapped flag, so undo calls the same method
// to get back.
void UndoScaleShapes::toggleArrays()
{
    for (auto it = arrayMembers.cbegin(); it != arrayMembers.cend(); ++it) {
        ArrayShape *array = it.key();
        // The grid turns only when all sources were flipped. With two of three sources in the
        // selection, the array keeps its settings.
        if (array->sourceShapes().size() != it.value().size())
            continue;
        if (flipX) {
            array->settings.colReverseDir = !array->settings.colReverseDir;
            array->settings.rowShift = -array->settings.rowShift;
        } else if (flipY) {
            array->settings.rowReverseDir = !array->settings.rowReverseDir;
            array->settings.colShift = -array->settings.colShift;
        }
    }
}

void UndoScaleShapes::redo()
{
    // Undo leaves the members in place, since it needs them itself, so they are gathered afresh
    // here.
    arrayMembers.clear();
    const bool even = uniform();
    const float sx = scale.x;
    const float sy = scale.y;
    for (Shape *s : std::as_const(shapes)) {
        if (skipped(s))
            continue;
        // Held as a set per array, so a shape is counted once when compared with the number of
        // sources.
        if (mirror && s->owningArray)
            arrayMembers[s->owningArray].insert(s);
        savedTabs.append(s->getTabs(false, false));
        const Matrix2 m = s->transform;
        Point2 saved(0, 0);
        Point2 bend(0, 0);
        bool scaled = false;
        const ShapeType type = s->type();
        float *first = nullptr;
        float *second = nullptr;
        const bool parametric = sizeValues(s, first, second);
        // Rectangles, ellipses, polygons, stars and texts can take the scale into their own sizes,
        // which keeps the matrix free of it. Other types go through the matrix further down.
        if (parametric || type == ShapeType::Text) {
            float theta = 0.0f;
            float skew = 0.0f;
            Point2 move;
            Point2 factors;
            m.decompose(theta, move, factors, skew);
            // The angle is turned from radians into degrees, and the shape counts as aligned at
            // any multiple of 90 degrees without skew.
            const bool axisAligned =
                std::fabs(skew) < 1e-5f && std::fabs(std::fmod(theta * 57.29578f, 90.0f)) < 1e-5f;
            // True near 0 or a half turn, where the shape's own x runs along the page's x. At a
            // quarter turn the factors swap: half sizes 10 and 4 scaled by (3, 1) become 10 and
            // 12.
            const bool straight = std::fabs(theta) < 0.1f || std::fabs(theta) > 3.14f;
            // A shape at another angle under unequal factors would become slanted, which two size
            // values cannot express, so it is left to the matrix.
            if (even || axisAligned) {
                if (parametric) {
                    saved = Point2(*first, *second);
                    *first *= std::fabs(straight ? sx : sy);
                    *second *= std::fabs(straight ? sy : sx);
                    lightRefresh(s);
                    scaled = true;
                } else {
                    auto *text = static_cast<TextShape *>(s);
                    // Text has a single height, so it can absorb only an even scale. One drawn
                    // from its saved outline is scaled by the matrix, as the height is not changed
                    // for it.
                    if (even && !text->useBackupPath) {
                        const float f = straight ? sy : sx;
                        // Undo reads the height from y. With a factor of 2, height 10 becomes 20
                        // and a valid bend point (4, 6) becomes (8, 12).
                        saved = Point2(f, text->height);
                        bend = text->bendPoint;
                        text->height = std::fabs(f) * text->height;
                        if (text->bendValid)
                            text->bendPoint = Point2(text->bendPoint.x * f, text->bendPoint.y * f);
                        lightRefresh(s);
                        scaled = true;
                    }
                }
            }
        }
        // Every shape that is not skipped adds one entry to each list, zeros included, so undo can
        // walk them all with a single index.
        savedTransforms.append(m);
        savedSizes.append(saved);
        savedBends.append(bend);
        sizeScaled.append(scaled);
        Matrix2 next;
        if (!scaled) {
            Matrix2 step;
            step.scale(scale);
            next = aboutCentre(m, centre, step);
        } else {
            // The size carries the scale; a negative factor becomes a mirror.
            next = m;
            // The shape's origin still has to move away from the centre although the size took the
            // scale: with centre 10 and factor 2, an origin at 30 goes to 50.
            next.e = (m.e - centre.x) * sx + centre.x;
            next.f = (m.f - centre.y) * sy + centre.y;
            // The size was multiplied by the absolute factor, so the sign is put into the matrix
            // here. The a and c entries make up x and are negated for a flip in x; b and d do the
            // same for y.
            if (sx < 0) {
                next.a = -next.a;
                next.c = -next.c;
            }
            if (sy < 0) {
                next.b = -next.b;
                next.d = -next.d;
            }
        }
        s->setTransform(next);
    }
    // Has to wait until the loop has seen all shapes, because the member counts are complete only
    // then.
    if (mirror)
        toggleArrays();
    LaserEvent::send(ShapePropertiesChanged);
}

void UndoScaleShapes::undo()
{
    qsizetype i = 0;
    for (Shape *s : std::as_const(shapes)) {
        if (skipped(s))
            continue;
        if (i >= savedTransforms.size())
            break;
        // Sizes come back first, then the matrix, and the tabs last, when the outline they sit on
        // is the old one again.
        if (sizeScaled.at(i)) {
            float *first = nullptr;
            float *second = nullptr;
            const Point2 saved = savedSizes.at(i);
            if (sizeValues(s, first, second)) {
                *first = saved.x;
                *second = saved.y;
            } else if (s->type() == ShapeType::Text) {
                // The saved values, not a division that drifts.
                auto *text = static_cast<TextShape *>(s);
                text->height = saved.y;
                text->bendPoint = savedBends.at(i);
            }
            lightRefresh(s);
        }
        s->setTransform(savedTransforms.at(i));
        restoreTabs(s, savedTabs.at(i));
        ++i;
    }
    // The members gathered by the last redo are used, so the same arrays are turned back.
    if (mirror && !arrayMembers.isEmpty())
        toggleArrays();
    // Redo appends, so entries left here would be matched with the wrong shapes the next time undo
    // runs.
    savedTransforms.clear();
    savedSizes.clear();
    savedBends.clear();
    sizeScaled.clear();
    savedTabs.clear();
    LaserEvent::send(ShapePropertiesChanged);
    LaserEvent::send(ShapesTransformed);
}

// ---- UndoRotateShapes ----

UndoRotateShapes::UndoRotateShapes(const QList<Shape *> &shapes, float angle, const Point2 &centre)
    : centre(centre), angle(angle), shapes(shapes)
{
    redo();
}

void UndoRotateShapes::redo()
{
    Matrix2 step;
    step.rotate(angle);
    for (Shape *s : std::as_const(shapes)) {
        if (keepsPlacement(s))
            continue;
        // The whole matrix is kept, as turning back by the negative angle would leave small
        // rounding errors.
        savedTransforms.append(s->transform);
        s->setTransform(aboutCentre(s->transform, centre, step));
    }
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(ShapesTransformed);
}

void UndoRotateShapes::undo()
{
    qsizetype i = 0;
    for (Shape *s : std::as_const(shapes)) {
        if (keepsPlacement(s))
            continue;
        if (i < savedTransforms.size())
            s->setTransform(savedTransforms.at(i++));
    }
    savedTransforms.clear();
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(ShapesTransformed);
}

// ---- UndoShearShapes ----

UndoShearShapes::UndoShearShapes(const QList<Shape *> &shapes, const Point2 &shear, const Point2 &centre)
    : shear(shear), centre(centre), shapes(shapes)
{
    redo();
}

void UndoShearShapes::redo()
{
    // Adds shear.x times y to x, and shear.y times x to y. With shear (0.5, 0) a point whose y is
    // 4 above the centre's moves by 2 in x, and points level with the centre stay.
    const Matrix2 step(1.0f, shear.y, shear.x, 1.0f, 0.0f, 0.0f);
    for (Shape *s : std::as_const(shapes)) {
        if (keepsPlacement(s))
            continue;
        savedTransforms.append(s->transform);
        // Taken before the matrix changes. Sizes need no saving, since a shear touches only the
        // matrix.
        savedTabs.append(s->getTabs(false, false));
        s->setTransform(aboutCentre(s->transform, centre, step));
    }
    LaserEvent::send(ShapePropertiesChanged);
    LaserEvent::send(ShapesTransformed);
}

void UndoShearShapes::undo()
{
    qsizetype i = 0;
    for (Shape *s : std::as_const(shapes)) {
        if (keepsPlacement(s))
            continue;
        if (i >= savedTransforms.size())
            break;
        s->setTransform(savedTransforms.at(i));
        restoreTabs(s, savedTabs.at(i));
        ++i;
    }
    savedTransforms.clear();
    savedTabs.clear();
    LaserEvent::send(ShapePropertiesChanged);
    LaserEvent::send(ShapesTransformed);
}

// ---- UndoMirrorShapes ----

UndoMirrorShapes::UndoMirrorShapes(const QList<Shape *> &shapes, const Matrix2 &reflection)
{
    // Works on clones and leaves the originals as they are. The reflection is applied after each
    // copy's own matrix, so it must already contain the position of the mirror axis.
    for (Shape *s : shapes) {
        Shape *copy = s->clone();
        copy->setTransform(copy->transform * reflection);
        copies.append(copy);
    }
    redo();
}

// The copies belong to this step only while they are out of the document. Deleting them while the
// document holds them would leave it with dangling pointers.
UndoMirrorShapes::~UndoMirrorShapes()
{
    if (copiesDetached)
        qDeleteAll(copies);
}

void UndoMirrorShapes::redo()
{
    for (Shape *copy : std::as_const(copies))
        appState().document->addShape(copy, true);
    // From here on the document holds the copies; undo takes them back and sets the flag again,
    // and a later redo adds the same objects, not new clones.
    copiesDetached = false;
    LaserEvent::send(ShapesEdited);
}

void UndoMirrorShapes::undo()
{
    for (Shape *copy : std::as_const(copies))
        appState().document->removeShape(copy, true);
    copiesDetached = true;
    LaserEvent::send(ShapesEdited);
}

// ---- UndoSetShapePositions ----

UndoSetShapePositions::UndoSetShapePositions(const QList<Shape *> &shapes, const QList<Point2> &offsets)
    : shapes(shapes), offsets(offsets), transformsBefore(transformsOf(shapes))
{
    apply();
    transformsAfter = transformsOf(shapes);
}

void UndoSetShapePositions::apply()
{
    // Shapes and offsets are paired by index, and a surplus on either side is ignored. Unlike a
    // plain move, locked shapes are shifted as well, and null entries are not allowed.
    const qsizetype n = std::min(shapes.size(), offsets.size());
    for (qsizetype i = 0; i < n; ++i)
        shapes.at(i)->translate(offsets.at(i));
    sendMoveEvents();
}

void UndoSetShapePositions::redo()
{
    putTransforms(shapes, transformsAfter, false);
}

void UndoSetShapePositions::undo()
{
    putTransforms(shapes, transformsBefore, false);
}

// ---- UndoSetShapeTransforms ----

UndoSetShapeTransforms::UndoSetShapeTransforms(const QList<Shape *> &shapes, const QList<Matrix2> &transforms,
                                               const QString &name)
    : shapes(shapes), newTransforms(transforms), label(name)
{
    // Read before apply changes them. The list must not contain null, unlike the one for a move.
    for (Shape *s : shapes)
        oldTransforms.append(s->transform);
    apply(newTransforms);
}

QString UndoSetShapeTransforms::name() const
{
    return label.isEmpty() ? QStringLiteral("Set shape positions") : label;
}

void UndoSetShapeTransforms::apply(const QList<Matrix2> &transforms)
{
    QList<Shape *> tops;
    const qsizetype n = std::min(shapes.size(), transforms.size());
    for (qsizetype i = 0; i < n; ++i) {
        Shape *s = shapes.at(i);
        s->setTransform(transforms.at(i));
        Shape *top = s;
        // Climbs to the outermost group. Two children of one group lead to the same top, which is
        // listed once and invalidated once, after all the new matrices are set.
        while (top->parent)
            top = top->parent;
        if (!tops.contains(top))
            tops.append(top);
    }
    for (Shape *top : std::as_const(tops))
        top->invalidate();
    sendMoveEvents();
}

void UndoSetShapeTransforms::redo()
{
    apply(newTransforms);
}

void UndoSetShapeTransforms::undo()
{
    apply(oldTransforms);
}

// ---- UndoBakeTransform ----

UndoBakeTransform::UndoBakeTransform(PathShape *path)
    : path(path), savedTransform(path->transform)
{
    // With an identity matrix there is nothing to bake. The step then stays inactive, and its undo
    // and redo return without touching the path or sending events.
    if (savedTransform.isIdentity())
        return;
    active = true;
    // Copied before baking, because baking rewrites the vertices in place.
    savedVerts = path->verts;
    path->bakeTransform(0);
    LaserEvent::send(ShapesEdited);
}

QString UndoBakeTransform::name() const
{
    return QCoreApplication::translate("UndoBakeTransform", "Bake transform",
                                       "undo name for 'Bake vertex transforms'");
}

void UndoBakeTransform::redo()
{
    if (!active)
        return;
    path->bakeTransform(0);
    LaserEvent::send(ShapesEdited);
}

void UndoBakeTransform::undo()
{
    if (!active)
        return;
    // Vertices and matrix must return together: baked vertices under the old matrix would be
    // transformed twice, and old vertices under the baked one not at all.
    path->verts = savedVerts;
    path->setTransform(savedTransform);
    LaserEvent::send(ShapesEdited);
}

// ---- UndoRotateModel / UndoScaleModel ----

UndoRotateModel::UndoRotateModel(ModelShape *model, float ax, float ay, float az)
    : angles{ax, ay, az}, model(model)
{
    redo();
}

void UndoRotateModel::redo()
{
    // Read anew on each redo, so undo goes back to the matrix the model had just before. The
    // rotation is worked out on a copy and set in one call.
    savedXForm = model->xform3d();
    Matrix3 m = savedXForm;
    m.rotateEuler(Point3(angles[0], angles[1], angles[2]));
    model->setXForm3d(m);
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(ShapesTransformed);
}

void UndoRotateModel::undo()
{
    model->setXForm3d(savedXForm);
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(ShapesTransformed);
}

UndoScaleModel::UndoScaleModel(ModelShape *model, float fx, float fy, float fz)
    : factors{fx, fy, fz}, model(model)
{
    redo();
}

void UndoScaleModel::redo()
{
    // Keeping the matrix makes undo work for any factors, even a 0, which could not be reversed by
    // dividing.
    savedXForm = model->xform3d();
    Matrix3 m = savedXForm;
    m.scale(Point3(factors[0], factors[1], factors[2]));
    model->setXForm3d(m);
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(ShapesTransformed);
}

void UndoScaleModel::undo()
{
    model->setXForm3d(savedXForm);
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(ShapesTransformed);
}
