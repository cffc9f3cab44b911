#pragma once
// A shape on the ground floor.
#include "app/core/point.h"
