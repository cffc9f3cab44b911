#pragma once

// Fitting the 9-point correction from the nine measured box points, the
// field-shape stage it shares with the correction, and the small numerical
// routines both use. Internal to the library.

#include <vector>

#include "calib/taglenpar.h"

namespace tvkcal {

// Least squares through the origin by the normal equations, inverted by the
// adjugate; arrays are 1-based with room for 20 observations and parameters.
class LeastSquares {
public:
    static constexpr int kMax = 20;

    LeastSquares() = default;
    // x holds n*m values, observation by observation; y holds n values.
    // False when the data does not fit the arrays.
    bool setData(std::vector<double> x, std::vector<double> y);
    void solve();

    double X[kMax + 1][kMax + 1] = {};
    double Y[kMax + 1] = {};
    double c[kMax + 1] = {};
    double Ainv[kMax + 1][kMax + 1] = {};
    double B[kMax + 1][kMax + 1] = {};
    double A[kMax + 1][kMax + 1] = {};
    int n = 0;
    int m = 0;

private:
    // Leibniz expansion of A; with skipRow > 0 the minor without that row
    // and column fixedCol.
    double expand(int skipRow, int fixedCol);
    void permute(int pos, int skipRow, int fixedCol, bool *used);

    int m_perm[kMax + 1] = {};
    double m_det = 0.0;
};

// Writes the fitted coefficients into rec.calPar.pt9Data. Values that come
// out non-finite (degenerate points) keep what the record held.
void calcCalib9PtParas(tagLenPar &rec);

// Shear, trapezoid and scale stage; in and out may be one object.
bool correctFieldShape(const tagLenPar &rec, const tagVelPointF &in, tagVelPointF &out);

// Angle in radians between two measured lines (only x2, y2 are used).
double lineAngle(const CalData first[2], const CalData second[2]);

// a*x + b*y + c = 0 through p and q.
void lineFromPoints(const tagVelPointF &p, const tagVelPointF &q, double line[3]);

// False for parallel lines, with out left as it was.
bool lineIntersect(const double l1[3], const double l2[3], tagVelPointF &out);

} // namespace tvkcal
