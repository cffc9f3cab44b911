// Adding and dropping members by the list's kind (marking them selected or
// deleting them), and the union of a shape list's bounds.

#include "model/shapes/selection.h"

#include "model/shapes/arrayshape.h"
#include "model/shapes/shape.h"

#include <utility>

// Keeps an ordered list of shapes and, as members come and go, either updates their selected flag
// or, for an owning list, deletes them on remove and clear. The destructor and setShapes both go
// through clear, so one place decides the fate of a whole list. The free functions at the end
// merge the bounds of a list, whether or not a Selection holds it.
Selection::Selection(int32_t kind) : kind(kind) {}

Selection::~Selection()
{
    clear();
}

bool Selection::add(Shape *shape)
{
    if (!shape || shapes.contains(shape))
        return false;
    shapes.append(shape);
    if (kind == CanvasSelection)
        shape->setSelected(true);
    return true;
}

bool Selection::insert(int index, Shape *shape)
{
    if (!shape || index < 0 || index > shapes.size())
        return false;
    shapes.insert(index, shape);
    shape->setSelected(true);
    return true;
}

bool Selection::remove(Shape *shape)
{
    const qsizetype i = shapes.indexOf(shape);
    // indexOf can find a null entry left by replace, so the null test still refuses a null
    // argument.
    if (!shape || i < 0)
        return false;
    shapes.removeAt(i);
    if (kind == OwningList)
        delete shape;
    else
        shape->setSelected(false);
    return true;
}

bool Selection::removeAt(int index)
{
    if (index < 0 || index >= shapes.size())
        return false;
    if (Shape *s = shapes.takeAt(index))
        s->setSelected(false);
    return true;
}

void Selection::clear()
{
    // Take the list first: deleting a member may run code that looks at it.
    const QList<Shape *> old = std::exchange(shapes, {});
    for (Shape *s : old) {
        if (!s)
            continue;
        if (kind == OwningList)
            delete s;
        else
            s->setSelected(false);
    }
}

void Selection::setShapes(const QList<Shape *> &list)
{
    // The old members go before the new list is read, so an owning list must not be handed shapes
    // it already holds.
    clear();
    for (Shape *s : list) {
        if (!s)
            continue;
        shapes.append(s);
        if (kind == CanvasSelection)
            s->setSelected(true);
    }
}

void Selection::replace(Shape *oldShape, Shape *newShape)
{
    const qsizetype i = shapes.indexOf(oldShape);
    if (!oldShape || i < 0)
        return;
    // The slot keeps its position, and a null newShape leaves a null entry in it, which is why the
    // loops over members test for null.
    shapes[i] = newShape;
    oldShape->setSelected(false);
    if (newShape)
        newShape->setSelected(true);
}

QList<Shape *> Selection::withOwningArrays() const
{
    QList<Shape *> out;
    out.reserve(shapes.size());
    for (Shape *s : shapes) {
        out.append(s);
        if (s && s->owningArray && !out.contains(s->owningArray))
            out.append(s->owningArray);
    }
    return out;
}

void addOutputBoundsOfShapes(const QList<Shape *> &list, const Matrix2 &extra, Rect2 &box,
                             bool &boxValid, bool ignoreOutput)
{
    for (Shape *s : list)
        s->addToOutputBounds(extra, box, boxValid, ignoreOutput, false);
}

Rect2 boundsOfShapes(const QList<Shape *> &list)
{
    Rect2 r;
    // The first real shape sets the rectangle, so a default Rect2 is not merged in; without one,
    // that default is returned.
    bool first = true;
    for (Shape *s : list) {
        if (!s)
            continue;
        if (first) {
            r = s->bounds();
            first = false;
        } else {
            r.unite(s->bounds());
        }
    }
    return r;
}
