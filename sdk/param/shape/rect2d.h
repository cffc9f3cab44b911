#pragma once

// Rectangles and the one union rule every bounds computation uses.

#include "param/param_global.h"
#include "param/shape/point2d.h"

#include <algorithm>
#include <vector>

// (x, y) is the corner with the smaller coordinates; a negative width or
// height marks the rectangle empty.
template <class P = Point2d>
struct Rect2dConcept {
    double x = 0;
    double y = 0;
    double width = -1;
    double height = -1;

    bool isValid() const { return width >= 0 && height >= 0; }

    // The accumulator rule: an empty accumulator becomes r, whatever r is; a
    // valid one grows by a valid r and skips an empty one.
    Rect2dConcept &unite(const Rect2dConcept &r)
    {
        if (!isValid()) {
            *this = r;
        } else if (r.isValid()) {
            const double nx = std::min(x, r.x);
            const double ny = std::min(y, r.y);
            width = std::max(x + width, r.x + r.width) - nx;
            height = std::max(y + height, r.y + r.height) - ny;
            x = nx;
            y = ny;
        }
        return *this;
    }

    // {min x, min y, extent}; empty for no points.
    template <class Points>
    static Rect2dConcept boundsOf(const Points &points)
    {
        Rect2dConcept r;
        if (points.empty())
            return r;
        double x0 = points.front().x, y0 = points.front().y, x1 = x0, y1 = y0;
        for (const auto &p : points) {
            x0 = std::min(x0, double(p.x));
            y0 = std::min(y0, double(p.y));
            x1 = std::max(x1, double(p.x));
            y1 = std::max(y1, double(p.y));
        }
        r.x = x0;
        r.y = y0;
        r.width = x1 - x0;
        r.height = y1 - y0;
        return r;
    }
};

using Rect2d = Rect2dConcept<Point2d>;

class PARAM_API RectF2ds : public std::vector<Rect2d> {
public:
    using std::vector<Rect2d>::vector;

    // The union of all rectangles in order.
    Rect2d merge() const;
};
