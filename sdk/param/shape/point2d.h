#pragma once

// The plane points of the SDK's geometry: coordinates in the caller's unit
// (millimetres in the marking interface, device units for integers).

#include <cstdint>

template <class T>
struct Point2dConcept {
    T x{};
    T y{};

    // Equal when each coordinate differs by strictly less than 1e-4.
    friend bool operator==(const Point2dConcept &a, const Point2dConcept &b)
    {
        const double dx = double(a.x) - double(b.x);
        const double dy = double(a.y) - double(b.y);
        return dx > -1e-4 && dx < 1e-4 && dy > -1e-4 && dy < 1e-4;
    }
    friend bool operator!=(const Point2dConcept &a, const Point2dConcept &b) { return !(a == b); }
};

using Point2d = Point2dConcept<double>;
using Point2i = Point2dConcept<int32_t>;

// A point with an attribute that this library only copies; the points it
// makes carry 0.
struct MPointF2d {
    double x = 0;
    double y = 0;
    int32_t attribute = 0;
};
