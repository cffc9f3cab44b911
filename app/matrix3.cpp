/*
 * Builds, combines and applies affine transforms held as four rows of three floats, the last row
 * being the translation. Points are row vectors, so in a * b the left matrix acts first, and scale
 * and rotateEuler act after whatever the matrix already does. The factories and rotations set only
 * some cells and rely on a new matrix being the identity.
 */
#include "app/matrix3.h"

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
    // The result is built apart from both operands, which lets rotateEuler assign a product back
    // to its own left side.
    Matrix3 r;
    for (int row = 0; row < 4; ++row) {
        const float *in = m + row * 3;
        for (int col = 0; col < 3; ++col)
            r.m[row * 3 + col] = in[0] * o.m[col] + in[1] * o.m[3 + col] + in[2] * o.m[6 + col];
    }
    // Only the translation row has an implied fourth element of 1, so o's translation is added
    // there alone.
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
    // Row 3 is included, so the translation scales too: an x offset of 10 with s.x = 2 becomes 20.
    for (int row = 0; row < 4; ++row) {
        m[row * 3] *= s.x;
        m[row * 3 + 1] *= s.y;
        m[row * 3 + 2] *= s.z;
    }
}

void Matrix3::rotateEuler(const Point3 &angles)
{
    constexpr float degToRad = 0.017453292f;
    // Exact zeros are skipped so an unrotated model keeps its matrix bit for bit.
    if (angles.x != 0.0f) {
        const float a = angles.x * degToRad;
        const float c = std::cos(a), s = std::sin(a);
        Matrix3 r;
        r.m[4] = c;
        r.m[5] = -s;
        r.m[7] = s;
        r.m[8] = c;
        *this = *this * r;
    }
    if (angles.y != 0.0f) {
        const float a = angles.y * degToRad;
        const float c = std::cos(a), s = std::sin(a);
        Matrix3 r;
        r.m[0] = c;
        r.m[2] = s;
        r.m[6] = -s;
        r.m[8] = c;
        *this = *this * r;
    }
    if (angles.z != 0.0f) {
        // A positive angle takes +x towards -y: 90 degrees maps (1, 0, 0) to about (0, -1, 0).
        const float a = angles.z * degToRad;
        const float c = std::cos(a), s = std::sin(a);
        Matrix3 r;
        r.m[0] = c;
        r.m[1] = -s;
        r.m[3] = s;
        r.m[4] = c;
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
