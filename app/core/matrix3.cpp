// The model transform's products, scaling and Euler rotation, all applied
// after the transform as it stands ("this, then").

#include "app/core/matrix3.h"

#include <cmath>

const Matrix3 Matrix3::identity;

Matrix3 Matrix3::fromTranslation(const Point3 &t)
{
    Matrix3 r;
    r.m[9] = t.x;
    r.m[10] = t.y;
    r.m[11] = t.z;
    return r;
}

Matrix3 Matrix3::fromScale(float s)
{
    Matrix3 r;
    for (float &v : r.m)
        v = 0.0f;
    r.m[0] = r.m[4] = r.m[8] = s;
    return r;
}

Matrix3 Matrix3::operator*(const Matrix3 &o) const
{
    Matrix3 r;
    for (int row = 0; row < 4; ++row) {
        const float *in = m + row * 3;
        for (int col = 0; col < 3; ++col)
            r.m[row * 3 + col] = in[0] * o.m[col] + in[1] * o.m[3 + col] + in[2] * o.m[6 + col];
    }
    r.m[9] += o.m[9];
    r.m[10] += o.m[10];
    r.m[11] += o.m[11];
    return r;
}

Point3 Matrix3::map(const Point3 &p) const
{
    return {p.x * m[0] + p.y * m[3] + p.z * m[6] + m[9],
            p.x * m[1] + p.y * m[4] + p.z * m[7] + m[10],
            p.x * m[2] + p.y * m[5] + p.z * m[8] + m[11]};
}

void Matrix3::scale(const Point3 &s)
{
    for (int row = 0; row < 4; ++row) {
        m[row * 3] *= s.x;
        m[row * 3 + 1] *= s.y;
        m[row * 3 + 2] *= s.z;
    }
}

void Matrix3::rotateEuler(const Point3 &angles)
{
    constexpr float degToRad = 0.017453292f;
    // Each axis: the indices of its rotation's cos, −sin, sin, cos entries.
    struct Axis
    {
        float degrees;
        int cosA, negSin, sin, cosB;
    };
    const Axis axes[] = {
        {angles.x, 4, 5, 7, 8}, // Y to (0, cos, −sin), Z to (0, sin, cos)
        {angles.y, 0, 6, 2, 8}, // X to (cos, 0, sin), Z to (−sin, 0, cos)
        {angles.z, 0, 1, 3, 4}, // X to (cos, −sin, 0), Y to (sin, cos, 0)
    };
    for (const Axis &axis : axes) {
        // Exact zeros are skipped so an unrotated model keeps its matrix bit for bit.
        if (axis.degrees == 0.0f)
            continue;
        const float a = axis.degrees * degToRad;
        const float c = std::cos(a);
        const float s = std::sin(a);
        Matrix3 r;
        r.m[axis.cosA] = c;
        r.m[axis.negSin] = -s;
        r.m[axis.sin] = s;
        r.m[axis.cosB] = c;
        *this = *this * r;
    }
}

bool Matrix3::operator==(const Matrix3 &o) const
{
    for (int i = 0; i < 12; ++i) {
        if (m[i] != o.m[i])
            return false;
    }
    return true;
}
