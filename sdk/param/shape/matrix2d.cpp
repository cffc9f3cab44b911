// Matrix2d's transforms, makers, decomposition and JSON form.

#include "param/shape/matrix2d.h"

#include "param/seriobject.h"
#include "utils/numeric/numeric.h"

#include <cmath>
#include <utility>

namespace {

// The public angles are in degrees while std::sin, std::cos and std::tan take radians, so rotate
// and shear multiply by this factor first; 180 degrees becomes about 3.14159.
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

} // namespace

Matrix2d::Matrix2d() : m_e{1, 0, 0, 1, 0, 0} {}
// The elements are copied one by one, so the array passed in need not outlive the matrix. e0 and
// e1 are the image of the x unit vector, e2 and e3 that of the y unit vector, e4 and e5 that of
// the origin.
Matrix2d::Matrix2d(const double (&e)[6]) : m_e{e[0], e[1], e[2], e[3], e[4], e[5]} {}

Matrix2d &Matrix2d::resetMatrix(Matrix2d &m)
{
    return m = Matrix2d();
}
Matrix2d &Matrix2d::reset()
{
    return resetMatrix(*this);
}

Matrix2d &Matrix2d::translate(Matrix2d &m, double dx, double dy)
{
    // The shift comes after the held mapping, so it adds to the offset alone and is not scaled or
    // turned by e0 to e3.
    m.m_e[4] += dx;
    m.m_e[5] += dy;
    return m;
}
Matrix2d &Matrix2d::translate(double dx, double dy)
{
    return translate(*this, dx, dy);
}
Matrix2d Matrix2d::translate(double dx, double dy) const
{
    // The const forms work on a local copy that is not const; the static form changes it and
    // returns a reference to it, which is copied into the result before the local ends.
    Matrix2d c(*this);
    return translate(c, dx, dy);
}
Matrix2d &Matrix2d::translateTo(Matrix2d &m, double fromX, double fromY, double toX, double toY)
{
    // Only the difference of the two positions counts: from (2, 3) to (5, 7) adds (3, 4) to the
    // offset.
    return translate(m, toX - fromX, toY - fromY);
}

Matrix2d &Matrix2d::scale(Matrix2d &m, double cx, double cy, double sx, double sy)
{
    double *e = m.m_e;
    // Elements 0, 2 and 4 make up the mapped x and elements 1, 3 and 5 the mapped y, so each
    // factor touches its own three.
    e[0] *= sx;
    e[2] *= sx;
    e[1] *= sy;
    e[3] *= sy;
    // This keeps (cx, cy) fixed. Scaling the identity by 2 about cx = 10 gives e4 = (1 - 2) * 10 +
    // 0 = -10, and x = 10 maps to 2 * 10 - 10 = 10.
    e[4] = (1 - sx) * cx + sx * e[4];
    e[5] = (1 - sy) * cy + sy * e[5];
    return m;
}
Matrix2d &Matrix2d::scale(double cx, double cy, double sx, double sy)
{
    return scale(*this, cx, cy, sx, sy);
}
Matrix2d Matrix2d::scale(double cx, double cy, double sx, double sy) const
{
    Matrix2d c(*this);
    return scale(c, cx, cy, sx, sy);
}
Matrix2d &Matrix2d::mirrorEx(Matrix2d &m, double cx, double cy, double kx, double ky)
{
    // kx and ky are plain scale factors: -1 mirrors that coordinate about the centre and 1 leaves
    // it alone, but other values also change the size.
    return scale(m, cx, cy, kx, ky);
}

Matrix2d &Matrix2d::rotateEx(Matrix2d &m, double cx, double cy, double s, double c)
{
    // Each new element mixes the old x and y parts of its column, so all six are saved before the
    // first is overwritten.
    const double e0 = m.m_e[0], e1 = m.m_e[1], e2 = m.m_e[2], e3 = m.m_e[3], e4 = m.m_e[4],
                 e5 = m.m_e[5];
    m.m_e[0] = e0 * c - e1 * s;
    m.m_e[1] = e1 * c + e0 * s;
    m.m_e[2] = e2 * c - e3 * s;
    m.m_e[3] = e3 * c + e2 * s;
    // The offset is turned as a point relative to the centre. For the identity, s = 1, c = 0 and
    // centre (1, 0), it becomes (1, -1), and (2, 0) then maps to (1, 1).
    m.m_e[4] = (e4 - cx) * c - (e5 - cy) * s + cx;
    m.m_e[5] = (e5 - cy) * c + (e4 - cx) * s + cy;
    return m;
}
Matrix2d &Matrix2d::rotate(Matrix2d &m, double cx, double cy, double angle)
{
    const double r = angle * kDegToRad;
    return rotateEx(m, cx, cy, std::sin(r), std::cos(r));
}
Matrix2d &Matrix2d::rotate(double cx, double cy, double angle)
{
    return rotate(*this, cx, cy, angle);
}
Matrix2d Matrix2d::rotate(double cx, double cy, double angle) const
{
    Matrix2d c(*this);
    return rotate(c, cx, cy, angle);
}

Matrix2d &Matrix2d::mirror(Matrix2d &m, double cx, double cy, bool first, bool second)
{
    double *e = m.m_e;
    if (first) {
        e[1] = -e[1];
        e[3] = -e[3];
        // With cy = 5, the identity's e5 becomes 10, so y = 3 maps to -3 + 10 = 7. Setting both
        // flags equals a half turn about (cx, cy).
        e[5] = 2 * cy - e[5];
    }
    if (second) {
        e[0] = -e[0];
        e[2] = -e[2];
        e[4] = 2 * cx - e[4];
    }
    return m;
}
Matrix2d &Matrix2d::mirror(double cx, double cy, bool first, bool second)
{
    return mirror(*this, cx, cy, first, second);
}
Matrix2d Matrix2d::mirror(double cx, double cy, bool first, bool second) const
{
    Matrix2d c(*this);
    return mirror(c, cx, cy, first, second);
}

Matrix2d &Matrix2d::shearEx(Matrix2d &m, double cx, double cy, double kx, double ky)
{
    const double e0 = m.m_e[0], e1 = m.m_e[1], e2 = m.m_e[2], e3 = m.m_e[3], e4 = m.m_e[4],
                 e5 = m.m_e[5];
    // Both directions use the old values, so this is one combined shear and not an x shear
    // followed by a y shear. The determinant is multiplied by 1 - kx * ky; with kx = ky = 1 the
    // plane collapses onto a line and the matrix is no longer reversible.
    m.m_e[0] = e0 + kx * e1;
    m.m_e[2] = e2 + kx * e3;
    m.m_e[4] = e4 + kx * (e5 - cy);
    m.m_e[1] = e1 + ky * e0;
    m.m_e[3] = e3 + ky * e2;
    m.m_e[5] = e5 + ky * (e4 - cx);
    return m;
}
Matrix2d &Matrix2d::shear(Matrix2d &m, double cx, double cy, double angleX, double angleY)
{
    // The tangent turns an angle into a shift per unit of distance: 45 degrees gives a factor of
    // about 1, and the factor grows without bound towards 90.
    return shearEx(m, cx, cy, std::tan(angleX * kDegToRad), std::tan(angleY * kDegToRad));
}
Matrix2d &Matrix2d::shear(double cx, double cy, double angleX, double angleY)
{
    return shear(*this, cx, cy, angleX, angleY);
}
Matrix2d Matrix2d::shear(double cx, double cy, double angleX, double angleY) const
{
    Matrix2d c(*this);
    return shear(c, cx, cy, angleX, angleY);
}

Matrix2d &Matrix2d::preConcat(Matrix2d &m, const Matrix2d &q)
{
    const double *a = m.m_e;
    const double *b = q.m_e;
    // All products are finished before m is assigned, so q may be m itself. Here the linear part
    // of m also acts on the offset of q: for m scaling by 2 and q moving x by 3, e4 = 2 * 3 = 6,
    // and x = 1 maps to 8.
    const double r[6] = {
        a[0] * b[0] + a[2] * b[1],        a[1] * b[0] + a[3] * b[1],
        a[0] * b[2] + a[2] * b[3],        a[1] * b[2] + a[3] * b[3],
        a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5],
    };
    return m = Matrix2d(r);
}
Matrix2d &Matrix2d::preConcat(const Matrix2d &q)
{
    return preConcat(*this, q);
}
Matrix2d Matrix2d::preConcat(const Matrix2d &q) const
{
    Matrix2d c(*this);
    return preConcat(c, q);
}

Matrix2d &Matrix2d::postConcat(Matrix2d &m, const Matrix2d &q)
{
    const double *a = m.m_e;
    const double *b = q.m_e;
    // Here q acts on the offset of m. With the same scale by 2 and move by 3, e4 = 3, and x = 1
    // maps to 5. As in preConcat, the separate array lets m and q be the same object, as in a *=
    // a.
    const double r[6] = {
        a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
        a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
        a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5],
    };
    return m = Matrix2d(r);
}
Matrix2d &Matrix2d::postConcat(const Matrix2d &q)
{
    return postConcat(*this, q);
}
Matrix2d Matrix2d::postConcat(const Matrix2d &q) const
{
    Matrix2d c(*this);
    return postConcat(c, q);
}
Matrix2d &Matrix2d::operator*=(const Matrix2d &q)
{
    return postConcat(*this, q);
}
Matrix2d Matrix2d::operator*(const Matrix2d &q) const
{
    return postConcat(q);
}

Matrix2d Matrix2d::make(double e0, double e1, double e2, double e3, double e4, double e5)
{
    const double e[6] = {e0, e1, e2, e3, e4, e5};
    return Matrix2d(e);
}
Matrix2d Matrix2d::makeTranslate(double dx, double dy)
{
    return make(1, 0, 0, 1, dx, dy);
}
Matrix2d Matrix2d::makeScale(double sx, double sy, double cx, double cy)
{
    Matrix2d m;
    // The makers take the factors, angle or flags first and the centre last, whereas the
    // transforms take the centre first. In scale and shear all four are doubles, so a mix-up would
    // still compile.
    return scale(m, cx, cy, sx, sy);
}
Matrix2d Matrix2d::makeRotate(double angle, double cx, double cy)
{
    Matrix2d m;
    return rotate(m, cx, cy, angle);
}
Matrix2d Matrix2d::makeMirror(bool first, bool second, double cx, double cy)
{
    Matrix2d m;
    return mirror(m, cx, cy, first, second);
}
Matrix2d Matrix2d::makeShear(double angleX, double angleY, double cx, double cy)
{
    Matrix2d m;
    return shear(m, cx, cy, angleX, angleY);
}

double Matrix2d::determinant(Matrix2d m)
{
    // The signed factor by which the mapping multiplies areas: negative when it flips orientation,
    // and independent of the offset.
    return m.m_e[0] * m.m_e[3] - m.m_e[2] * m.m_e[1];
}
double Matrix2d::determinant() const
{
    return determinant(*this);
}
bool Matrix2d::reversible(Matrix2d m)
{
    return determinant(m) != 0;
}
bool Matrix2d::reversible() const
{
    return reversible(*this);
}

bool Matrix2d::operator==(const Matrix2d &o) const
{
    for (int i = 0; i < 6; ++i) {
        const double d = m_e[i] - o.m_e[i];
        // The negated range test makes a NaN difference count as unequal, so a matrix holding NaN
        // does not even equal itself. Being a tolerance, the relation is not transitive: 0 and
        // 0.00008 match, as do 0.00008 and 0.00016, but 0 and 0.00016 do not.
        if (!(d > -1e-4 && d < 1e-4))
            return false;
    }
    return true;
}

bool Matrix2d::deconstruct(double &tx, double &ty, double &rotation, double &scaleX,
                           double &scaleY, double &shearX, double &shearY) const
{
    const double *e = m_e;
    if (e[0] * e[3] - e[2] * e[1] == 0)
        return false;
    // The images of the unit square's corners (0, 0), (1, 0), (0, 1) and (1, 1); the differences
    // between them are free of the offset.
    const Point2d p00{e[4], e[5]};
    const Point2d p10{e[0] + e[4], e[1] + e[5]};
    const Point2d p01{e[2] + e[4], e[3] + e[5]};
    const Point2d p11{e[0] + e[2] + e[4], e[1] + e[3] + e[5]};

    tx = p00.x;
    ty = p00.y;
    rotation = utils::_impl::radianOfVector(p10.x - p00.x, p10.y - p00.y) * kRadToDeg;
    scaleX = utils::_impl::distance(p10.x - p00.x, p10.y - p00.y);
    const double ux = p10.x - p11.x, uy = p10.y - p11.y;
    const double vx = p01.x - p11.x, vy = p01.y - p11.y;
    const double dot = vx * ux + vy * uy;
    scaleY = std::sqrt(ux * ux + uy * uy - dot * dot);
    shearX = utils::_impl::radianOf3Point(p00.x, p00.y, p10.x, p10.y, p11.x, p11.y) * kRadToDeg - 90;
    // Rotation, two scales and one shear already give four parameters for the four linear
    // elements, so the second shear is fixed at 0.
    shearY = 0;

    Matrix2d rebuilt = makeTranslate(tx, ty);
    // rebuilt must stay non-const: on a const matrix these calls would pick the overloads that
    // return a copy, and their results would be lost.
    rebuilt.rotate(tx, ty, rotation);
    rebuilt.scale(tx, ty, scaleX, scaleY);
    rebuilt.shear(p10.x, p10.y, shearX, shearY);
    return rebuilt == *this;
}

SdkError Matrix2d::load(const SeriObject &from, const char *key)
{
    SeriArray arr(utils::JsonLoad::instance);
    SdkError rc = from.getSeriArray(key, arr);
    // Elements go straight into m_e, so those read before a failure stay changed, and a shorter
    // array leaves the remaining elements as they were. Start from a fresh matrix if identity
    // values should fill the gaps.
    for (size_t i = 0; rc == SdkError::Success && i < 6 && i < arr.size(); ++i)
        rc = arr.get(i, m_e[i]);
    return rc;
}

SdkError Matrix2d::save(SeriObject &to, const char *key) const
{
    SeriArray arr(utils::JsonSave::instance);
    arr.reserve(6);
    for (double v : m_e) {
        const SdkError rc = arr.add(v);
        if (rc != SdkError::Success)
            return rc;
    }
    // The array is attached only after all six numbers were added, so a failed add leaves the
    // target object untouched.
    return to.setSeriArray(key, std::move(arr));
}
