// Reaches up into geometry.
#include "model/shapes/shape.h"

#include "geometry/op.h"
