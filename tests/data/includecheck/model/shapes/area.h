#pragma once
// The shape floor's own overload of the ground floor's area().
#include "app/core/area.h"
struct Circle {};
int area(const Circle &circle);
