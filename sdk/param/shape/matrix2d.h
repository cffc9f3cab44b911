#pragma once

// The 2-D affine matrix: elements 0 to 5 map (x, y) to
// (e0·x + e2·y + e4, e1·x + e3·y + e5). Every transform comes as a static
// form that changes the matrix passed in, a member that changes this matrix
// and a const member that returns a changed copy; each is applied after the
// mapping the matrix already holds. Angles are in degrees.

#include "param/param_global.h"
#include "param/shape/point2d.h"
#include "utils/error/sdkerror.h"

class SeriObject;

class PARAM_API Matrix2d {
public:
    Matrix2d();
    explicit Matrix2d(const double (&elements)[6]);

    double (&getMatrix())[6] { return m_e; }
    const double (&getMatrix() const)[6] { return m_e; }
    double &operator[](int i) { return m_e[i]; }
    double operator[](int i) const { return m_e[i]; }

    template <class P>
    P mapPoint(P p) const
    {
        const double x = p.x, y = p.y;
        p.x = m_e[0] * x + m_e[2] * y + m_e[4];
        p.y = m_e[1] * x + m_e[3] * y + m_e[5];
        return p;
    }

    static Matrix2d &resetMatrix(Matrix2d &m);
    Matrix2d &reset();

    static Matrix2d &translate(Matrix2d &m, double dx, double dy);
    Matrix2d &translate(double dx, double dy);
    Matrix2d translate(double dx, double dy) const;
    static Matrix2d &translateTo(Matrix2d &m, double fromX, double fromY, double toX, double toY);

    static Matrix2d &scale(Matrix2d &m, double cx, double cy, double sx, double sy);
    Matrix2d &scale(double cx, double cy, double sx, double sy);
    Matrix2d scale(double cx, double cy, double sx, double sy) const;
    static Matrix2d &mirrorEx(Matrix2d &m, double cx, double cy, double kx, double ky);

    // s and c: the sine and cosine of the angle.
    static Matrix2d &rotateEx(Matrix2d &m, double cx, double cy, double s, double c);
    static Matrix2d &rotate(Matrix2d &m, double cx, double cy, double angle);
    Matrix2d &rotate(double cx, double cy, double angle);
    Matrix2d rotate(double cx, double cy, double angle) const;

    // first: y mirrored about cy; second: x mirrored about cx.
    static Matrix2d &mirror(Matrix2d &m, double cx, double cy, bool first, bool second);
    Matrix2d &mirror(double cx, double cy, bool first, bool second);
    Matrix2d mirror(double cx, double cy, bool first, bool second) const;

    static Matrix2d &shearEx(Matrix2d &m, double cx, double cy, double kx, double ky);
    static Matrix2d &shear(Matrix2d &m, double cx, double cy, double angleX, double angleY);
    Matrix2d &shear(double cx, double cy, double angleX, double angleY);
    Matrix2d shear(double cx, double cy, double angleX, double angleY) const;

    // q first, then this matrix.
    static Matrix2d &preConcat(Matrix2d &m, const Matrix2d &q);
    Matrix2d &preConcat(const Matrix2d &q);
    Matrix2d preConcat(const Matrix2d &q) const;
    // This matrix first, then q; a * b maps by a, then by b.
    static Matrix2d &postConcat(Matrix2d &m, const Matrix2d &q);
    Matrix2d &postConcat(const Matrix2d &q);
    Matrix2d postConcat(const Matrix2d &q) const;
    Matrix2d &operator*=(const Matrix2d &q);
    Matrix2d operator*(const Matrix2d &q) const;

    // Makers start from the identity; note the argument orders.
    static Matrix2d make(double e0, double e1, double e2, double e3, double e4, double e5);
    static Matrix2d makeTranslate(double dx, double dy);
    static Matrix2d makeScale(double sx, double sy, double cx, double cy);
    static Matrix2d makeRotate(double angle, double cx, double cy);
    static Matrix2d makeMirror(bool first, bool second, double cx, double cy);
    static Matrix2d makeShear(double angleX, double angleY, double cx, double cy);

    static double determinant(Matrix2d m);
    double determinant() const;
    // Exactly: any determinant but 0 (NaN included).
    static bool reversible(Matrix2d m);
    bool reversible() const;

    // Each element within strictly less than 1e-4.
    bool operator==(const Matrix2d &o) const;
    bool operator!=(const Matrix2d &o) const { return !(*this == o); }

    // Translation, rotation, scale and shear whose rebuild equals this matrix
    // within 1e-4. False with the outputs untouched for a determinant of 0;
    // false with them written when the rebuild differs.
    bool deconstruct(double &tx, double &ty, double &rotation, double &scaleX, double &scaleY,
                     double &shearX, double &shearY) const;

    // A JSON array of six numbers under key. load reads the first min(size,
    // 6) elements and stops at the first bad one.
    SdkError load(const SeriObject &from, const char *key);
    SdkError save(SeriObject &to, const char *key) const;

private:
    double m_e[6];
};
