/*
 * Checks how a list of vertices and faces is flattened into a wireframe of 2D points and index
 * pairs. The helpers build a cube and single faces, and the tests pass them through buildWireframe
 * with a default matrix, which drops Z. Points that coincide after projection are merged and lines
 * refer to them by position, so most checks count points and lines. The exact order of both is
 * fixed by one test.
 */
#include "model/modelshape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The three bits of the index choose the signs of x, y and z: vertex 5, binary 101, is (1, -1, 1).
// The faces below rely on this numbering.
QList<Point3> cubeVertices()
{
    QList<Point3> v;
    for (int i = 0; i < 8; ++i)
        v.append(Point3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
    return v;
}

Face face(std::initializer_list<int32_t> idx)
{
    Face f;
    f.indices = QList<int32_t>(idx);
    return f;
}

// Each face walks round its outline, so neighbouring indices differ in one bit, as in 0, 1, 3, 2.
// Another order would bring in diagonals and change the line counts.
QList<Face> cubeFaces()
{
    return {face({0, 1, 3, 2}), face({4, 6, 7, 5}), face({0, 4, 5, 1}),
            face({2, 3, 7, 6}), face({0, 2, 6, 4}), face({1, 5, 7, 3})};
}

int zeroLengthLines(const Wireframe &w)
{
    return int(std::count_if(w.lines.begin(), w.lines.end(),
                             [](const auto &l) { return l.first == l.second; }));
}

} // namespace

TEST(Wireframe, CubeSeenAlongZ)
{
    // The eight corners fall in pairs onto four points. Of the twelve edges, four shrink to points
    // and the other eight pair up into four visible lines, giving 4 + 4 = 8.
    const Wireframe w = buildWireframe(cubeVertices(), cubeFaces(), Matrix3());
    EXPECT_EQ(w.points.size(), 4u);
    EXPECT_EQ(w.lines.size(), 8u);
    // The edges parallel to Z project onto the corners and stay as points.
    EXPECT_EQ(zeroLengthLines(w), 4);
    EXPECT_EQ(w.badFaces, 0);
}

TEST(Wireframe, SharedEdgeDrawnOnceEitherDirection)
{
    const QList<Point3> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The first face closes with the edge from 2 to 0. The second face walks it as 0 to 2 in one
    // run and 2 to 0 in the other, so both give 3 + 3 - 1 = 5 lines.
    for (const auto &second : {face({0, 2, 3}), face({2, 0, 3})}) {
        const Wireframe w = buildWireframe(v, {face({0, 1, 2}), second}, Matrix3());
        EXPECT_EQ(w.points.size(), 4u);
        EXPECT_EQ(w.lines.size(), 5u);
    }
}

TEST(Wireframe, EdgeOrderStartsFromLastToFirst)
{
    const QList<Point3> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const Wireframe w = buildWireframe(v, {face({0, 1, 2}), face({1}), Face()}, Matrix3());
    // Points appear in the order the edges visit them: (2, 0) first.
    ASSERT_EQ(w.points.size(), 3u);
    // The first edge runs from the last index, 2, to the first, 0. Vertex 2 therefore becomes
    // point 0, vertex 0 point 1 and vertex 1 point 2, and the line pairs below use these new
    // numbers.
    EXPECT_EQ(w.points[0], Point2(1, 1));
    EXPECT_EQ(w.points[1], Point2(0, 0));
    ASSERT_EQ(w.lines.size(), 4u);
    EXPECT_EQ(w.lines[0], std::make_pair(0, 1));
    EXPECT_EQ(w.lines[1], std::make_pair(1, 2));
    EXPECT_EQ(w.lines[2], std::make_pair(2, 0));
    // A one-index face gives one zero-length line.
    EXPECT_EQ(w.lines[3], std::make_pair(2, 2));
}

TEST(Wireframe, FacesWithIndicesOutsideTheVertexListAreSkipped)
{
    const QList<Point3> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const Wireframe w = buildWireframe(
        v, {face({0, 1, 3}), face({-1, 0, 1}), face({0, 1, 2}), face({INT32_MAX})}, Matrix3());
    // One bad index drops the whole face, even when it comes last: 3 is just past the end of the
    // three vertices. The lines counted below all come from the one good face.
    EXPECT_EQ(w.badFaces, 3);
    EXPECT_EQ(w.points.size(), 3u);
    EXPECT_EQ(w.lines.size(), 3u);

    const Wireframe none = buildWireframe({}, {face({0, 1, 2})}, Matrix3());
    EXPECT_EQ(none.badFaces, 1);
    EXPECT_TRUE(none.points.empty());
}

TEST(Wireframe, SignedZeroMergesNaNNever)
{
    // A face of two indices is walked there and back, so its edges make four visits. For the NaN
    // face that means four separate points.
    const float nan = std::nanf("");
    const QList<Point3> v = {{0, 0, 0}, {-0.0f, 0, 1}, {nan, 0, 0}, {nan, 0, 0}};
    const Wireframe w = buildWireframe(v, {face({0, 1}), face({2, 3})}, Matrix3());
    // (0, 0) and (-0, 0) are one point; each NaN visit makes a new one.
    EXPECT_EQ(w.points.size(), 1u + 4u);
}

TEST(Wireframe, FaceMarks)
{
    EXPECT_TRUE(face({0, 1, 2}).isTriangle());
    EXPECT_FALSE(face({0, 1, 2, 3}).isTriangle());
    EXPECT_FALSE(Face().isTriangle());
    EXPECT_EQ(Face().normal, Point3(0, 0, 0));
}
