#pragma once

// The ordered shape list behind the canvas selection and the internal
// clipboard, and the plain and output bounds of any shape list.

#include "app/core/rect2.h"

#include <QList>

#include <cstdint>

struct Matrix2;
class Shape;

// The canvas selection (kind 0) marks its members selected and never deletes
// them; the internal clipboard (kind 1) owns its members and deletes them
// when they leave.
class Selection
{
public:
    enum Kind : int32_t { CanvasSelection = 0, OwningList = 1 };

    explicit Selection(int32_t kind = CanvasSelection);
    ~Selection();
    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;

    bool add(Shape *shape);
    bool insert(int index, Shape *shape);
    bool remove(Shape *shape);
    // Never deletes, whatever the kind.
    bool removeAt(int index);
    void clear();
    // No duplicate check, as a caller restoring an earlier list expects.
    void setShapes(const QList<Shape *> &list);
    void replace(Shape *oldShape, Shape *newShape);
    // Each member followed by its owning array, once.
    QList<Shape *> withOwningArrays() const;

    QList<Shape *> shapes;
    int32_t kind;
};

void addOutputBoundsOfShapes(const QList<Shape *> &list, const Matrix2 &extra, Rect2 &box,
                             bool &boxValid, bool ignoreOutput);
Rect2 boundsOfShapes(const QList<Shape *> &list);
