#include "app/core/point.h"

// The ground floor's operator, defined on the roof.
Point operator+(const Point &a, const Point &) { return a; }
