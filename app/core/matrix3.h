#pragma once

// The 3-D affine transform of a model shape's mesh: it turns, scales and moves
// the mesh before the mesh is seen along Z as a wireframe in the design.

#include "app/core/point3.h"

// A point maps to
// (x·m0 + y·m3 + z·m6 + m9, x·m1 + y·m4 + z·m7 + m10, x·m2 + y·m5 + z·m8 + m11):
// rows 0–2 are the images of the unit axes, row 3 the translation.
struct Matrix3
{
    float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

    static const Matrix3 identity;

    static Matrix3 fromTranslation(const Point3 &t);
    static Matrix3 fromScale(float s);

    // This, then m.
    Matrix3 operator*(const Matrix3 &o) const;
    Point3 map(const Point3 &p) const;
    // This, then a scale per axis.
    void scale(const Point3 &s);
    // This, then rotations about X, Y and Z in that order; angles in degrees.
    void rotateEuler(const Point3 &angles);

    bool operator==(const Matrix3 &o) const;
};
