#pragma once

#include "app/box3.h"
#include "app/matrix3.h"
#include "app/point2.h"
#include "app/point3.h"

#include <QList>

#include <cstdint>
#include <utility>
#include <vector>

// One polygon of a model mesh: vertex indices in order around the face.
struct Face
{
    QList<int32_t> indices;
    Point3 normal;

    // The project file marks these "T", every other face "P".
    bool isTriangle() const { return indices.size() == 3; }
};

// The wireframe of a mesh seen along Z, as plain lists: every vertex projects
// to one point (equal points merge) and every face edge becomes one line
// between point indices (an edge shared by two faces appears once).
struct Wireframe
{
    std::vector<Point2> points;
    std::vector<std::pair<int, int>> lines;
    // Faces left out because an index lies outside the vertex list.
    int badFaces = 0;
};

Wireframe buildWireframe(const QList<Point3> &vertices, const QList<Face> &faces,
                         const Matrix3 &projection);
