#pragma once

// A point or vector of the 3-D model shape.
struct Point3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Point3() = default;
    constexpr Point3(float px, float py, float pz) : x(px), y(py), z(pz) {}

    constexpr bool operator==(const Point3 &o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Point3 &o) const { return !(*this == o); }
};
