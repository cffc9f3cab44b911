#pragma once

// Path data of the SVG import: the tokenizer shared by path data and point
// lists, and the segment appenders that write lines, cubics and elliptical
// arcs into a path in document coordinates.

#include "app/core/point2.h"

#include <QStringList>

class PathShape;
struct Matrix2;
struct Vert;

// Command letters and number runs of path data or a point list.
QStringList splitPathTokens(const QString &text);

// A vertex as the readers append it: both control fields (1, 0) until a
// cubic sets one, flag 0.
Vert plainPathVertex(const Point2 &p);

// One line from the path's last vertex to M·point; nothing when they are the
// same position.
void pathLineTo(const Point2 &point, const Matrix2 &m, PathShape &path);
// One cubic from the path's last vertex; the three points in user units. A
// cubic whose control points lie on its ends becomes a line.
void pathCubicTo(const Point2 &c1, const Point2 &c2, const Point2 &end, const Matrix2 &m,
                 PathShape &path);
// The elliptical arc of path data from start to end, as cubics through M;
// tiny, flat or radius-less arcs become a line. The radii are written back
// as their absolute values.
void pathArcTo(const Point2 &start, const Point2 &end, Point2 &radii, float rotation, float largeArc,
               float sweep, const Matrix2 &m, PathShape &path);
// Signed angle in radians from u to v.
double vectorAngle(double ux, double uy, double vx, double vy);
