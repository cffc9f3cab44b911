#pragma once
// An operation above the shapes.
#include "model/shapes/shape.h"
