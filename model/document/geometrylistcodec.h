#pragma once

// Writers of the text forms in which "Shape" elements carry their geometry
// (transforms, tabs, path and model lists); geometrylistparse.h reads them.

#include "app/core/matrix2.h"
#include "app/core/matrix3.h"
#include "app/core/point2.h"
#include "app/core/point3.h"
#include "model/shapes/pathlist.h"

#include <QList>
#include <QString>

#include <string>

class QXmlStreamWriter;
struct Face;

// Coordinates are written as the C conversions %.8g (g8) and %.6g (g6) of the
// float widened to double, whatever the locale.
namespace geometrylist {

void appendG8(std::string &out, float v);
void appendG6(std::string &out, float v);
QString g8(float v);
QString g6(float v);

// "a b c d e f".
QString encodeTransform(const Matrix2 &m);
// "x,y " for every point, the last one included.
QString encodeTabs(const QList<Point2> &tabs);
// Format 1: "Vx y" per vertex, then the non-zero control values by name and
// "S" for a smooth vertex.
QString encodeVertList(const QList<Vert> &verts);
// Format 1: "LineClosed" or "LineOpen" for plain polylines over the vertices
// in order, otherwise "L"/"B" start " " end per primitive.
QString encodePrimList(const QList<Prim> &prims, qsizetype vertCount);
// Format 0: one empty "V" element per vertex, then one "P" per primitive,
// written into the element that is open.
void writeFormat0Lists(QXmlStreamWriter &w, const QList<Vert> &verts, const QList<Prim> &prims);

// Models: twelve g6 values; "Vx y z" per vertex; "T"/"P" indices "N" normal.
QString encodeTransform3d(const Matrix3 &m);
QString encodeVert3List(const QList<Point3> &verts);
QString encodeFaceList(const QList<Face> &faces);

} // namespace geometrylist
