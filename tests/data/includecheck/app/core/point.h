#pragma once
// A point of the fixture tree, with an operator the roof defines.
struct Point {};
Point operator+(const Point &a, const Point &b);
