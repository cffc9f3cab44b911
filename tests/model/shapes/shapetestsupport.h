#pragma once

#include "model/shapes/pathshape.h"
#include "model/shapes/shape.h"

#include <QStringList>
#include <gtest/gtest.h>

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
