#include "model/shapes/area.h"

// Its own overload: on its floor.
int area(const Circle &) { return 3; }

// The ground floor's overload, defined a floor too high.
int area(const Box &) { return 4; }
