#pragma once

// The algebra Matrix2 (float) and DMatrix2 (double) share, written once so the
// two precisions invert and rotate alike; included by their sources only.

#include <cmath>

// M has fields a–f of type T.
namespace affine2 {

// Inverse with a determinant floor: a singular matrix gives a huge, finite
// inverse instead of a division by zero (the zero matrix inverts to itself).
template <typename M, typename T>
M inverted(const M &m)
{
    T det = m.d * m.a - m.c * m.b;
    if (std::fabs(double(det)) < 1e-10)
        det = T(det < T(0) ? -1e-10 : 1e-10);
    const T k = T(1) / det;
    return M(m.d * k, -m.b * k, -m.c * k, m.a * k, (m.c * m.f - m.d * m.e) * k,
             -(m.a * m.f - m.b * m.e) * k);
}

// This, then a rotation by angle (clockwise in the Y-up design space), with
// cosine and sine in the matrix's own precision.
template <typename M, typename T>
void rotate(M &m, T angle)
{
    const T cs = std::cos(angle);
    const T sn = std::sin(angle);
    auto turn = [cs, sn](T &x, T &y) {
        const T nx = x * cs + y * sn;
        const T ny = -x * sn + y * cs;
        x = nx;
        y = ny;
    };
    turn(m.a, m.b);
    turn(m.c, m.d);
    turn(m.e, m.f);
}

} // namespace affine2
