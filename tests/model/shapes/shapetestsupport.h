#pragma once

#include "model/shapes/pathshape.h"
#include "model/shapes/shape.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

// Every shape test ends with no shape left alive and no derived count left.
class ShapeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(Shape::liveShapeCount, 0) << "shapes leaked";
        EXPECT_EQ(Shape::derivedShapeCount, 0);
    }
};

// Records every (copy, source) pair a clone reports.
class RecordingCloneObserver : public ShapeCloneObserver
{
public:
    void shapeCloned(Shape *copy, const Shape *source) override
    {
        copies.append(copy);
        sources.append(source);
    }
    QList<Shape *> copies;
    QList<const Shape *> sources;
};

// A path from a vertex list and (type, start, end) triples.
inline PathShape *makePath(std::initializer_list<std::pair<float, float>> points,
                           std::initializer_list<Prim> prims)
{
    auto *p = new PathShape;
    for (const auto &[x, y] : points)
        p->verts.append(Vert(x, y));
    for (const Prim &q : prims)
        p->prims.append(q);
    return p;
}

inline Prim line(int s, int e)
{
    return Prim(Prim::Line, s, e);
}

inline Prim cubic(int s, int e)
{
    return Prim(Prim::Cubic, s, e);
}

// The length of a path in its own coordinates, cubics sampled finely: a
// measure that does not go through the path's own length code.
inline double sampledLength(const PathShape &p)
{
    double total = 0;
    for (const Prim &q : p.prims) {
        const Vert &a = p.verts[q.start];
        const Vert &b = p.verts[q.end];
        if (q.isLine()) {
            total += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            continue;
        }
        double px = a.x, py = a.y;
        for (int i = 1; i <= 400; ++i) {
            const double t = i / 400.0, u = 1 - t;
            const double x = u * u * u * a.x + 3 * u * u * t * a.c0x + 3 * u * t * t * b.c1x + t * t * t * b.x;
            const double y = u * u * u * a.y + 3 * u * u * t * a.c0y + 3 * u * t * t * b.c1y + t * t * t * b.y;
            total += std::hypot(x - px, y - py);
            px = x;
            py = y;
        }
    }
    return total;
}

// Captures Qt debug output while alive.
class DebugCapture
{
public:
    DebugCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    const QStringList &lines() const { return s_lines; }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        s_lines.append(msg);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};
