// RectF2ds: the union of a list of rectangles.

#include "param/shape/rect2d.h"

Rect2d RectF2ds::merge() const
{
    Rect2d r;
    for (const auto &rect : *this)
        r.unite(rect);
    return r;
}
