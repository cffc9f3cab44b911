// Drawings written by ezdxf (tests/data/dxf/make_fixtures.py) import with
// the sizes, places and path lengths that ezdxf itself computes for them
// (expected.json, written by the same script).

#include "tests/io/dxf/dxftestsupport.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

namespace {

class DxfFixtureTest : public DxfTest
{
protected:
    static QJsonObject expected(const QString &name)
    {
        const QJsonDocument doc = QJsonDocument::fromJson(readDxfFixture("expected.json"));
        return doc.object().value(name).toObject();
    }
};

TEST_F(DxfFixtureTest, DrawingsMatchEzdxfsGeometry)
{
    struct Case
    {
        const char *file;
        bool compareLength; // dashes and mesh edges are not in ezdxf's length
    } cases[] = {
        {"lines_r12.dxf", false},     {"lines_r2000.dxf", false},   {"curves_r12.dxf", true},
        {"curves_r2000.dxf", true},   {"polylines_r12.dxf", true},  {"polylines_r2000.dxf", true},
        {"polyface_r12.dxf", false},  {"polyface_r2000.dxf", false}, {"blocks_r12.dxf", true},
        {"blocks_r2000.dxf", true},   {"blocks_inch.dxf", true},    {"blocks_extmin.dxf", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QJsonObject e = expected(c.file);
        ASSERT_FALSE(e.isEmpty());
        ASSERT_NE(import(readDxfFixture(c.file)), nullptr);
        World world;
        collect(result.get(), world);
        const double unit = e["units"].toInt() == 1 ? 25.4 : 1.0;
        const Rect2 box = world.bounds();
        // ezdxf's boxes of flattened curves, to within its flattening.
        const double tol = 0.002 * unit;
        EXPECT_NEAR(box.width, e["size"][0].toDouble() * unit, tol);
        EXPECT_NEAR(box.height, e["size"][1].toDouble() * unit, tol);
        const double shiftX = e["extmin"][0].toDouble();
        const double shiftY = e["extmin"][1].toDouble();
        EXPECT_NEAR(box.x, (e["min"][0].toDouble() - shiftX) * unit, tol);
        EXPECT_NEAR(box.y, (e["min"][1].toDouble() - shiftY) * unit, tol);
        if (c.compareLength) {
            EXPECT_NEAR(world.length(), e["length"].toDouble() * unit,
                        0.001 * e["length"].toDouble() * unit);
        }
    }
}

TEST_F(DxfFixtureTest, DashesAndMeshEdges)
{
    for (const char *file : {"lines_r12.dxf", "lines_r2000.dxf"}) {
        SCOPED_TRACE(file);
        ASSERT_NE(import(readDxfFixture(file)), nullptr);
        World world;
        collect(result.get(), world);
        // The solid line and 13 dashes of 0.5 with a last one of 0.25.
        EXPECT_NEAR(world.length(), 10 + 13 * 0.5 + 0.25, 1e-3);
    }
    for (const char *file : {"polyface_r12.dxf", "polyface_r2000.dxf"}) {
        SCOPED_TRACE(file);
        ASSERT_NE(import(readDxfFixture(file)), nullptr);
        ASSERT_EQ(group()->childCount(), 1);
        const PathShape *p = child(0)->toPath();
        EXPECT_EQ(p->prims.size(), 8); // two squares, the shared edge twice
        EXPECT_EQ(p->verts.size(), 6);
    }
}

TEST_F(DxfFixtureTest, SplinesMatchEzdxfsFlattening)
{
    for (const char *file : {"splines.dxf", "closed_spline.dxf"}) {
        SCOPED_TRACE(file);
        const QJsonArray pieces = expected(file)["splines"].toArray();
        ASSERT_FALSE(pieces.isEmpty());
        ASSERT_NE(import(readDxfFixture(file)), nullptr);
        const QList<Shape *> shapes = children();
        ASSERT_EQ(shapes.size(), pieces.size());
        for (qsizetype i = 0; i < shapes.size(); ++i) {
            const QJsonObject e = pieces.at(i).toObject();
            const int degree = e["degree"].toInt();
            SCOPED_TRACE(testing::Message() << "degree " << degree);
            PathShape *p = shapes.at(i)->toPath();
            // The curve tolerance of a drawing this size (0.05 / 4) and the
            // arc fitting's 0.0125 on top of it.
            const double tol = 0.025;
            const Rect2 box = p->bounds();
            EXPECT_NEAR(box.x, e["min"][0].toDouble(), tol);
            EXPECT_NEAR(box.y, e["min"][1].toDouble(), tol);
            EXPECT_NEAR(box.width, e["size"][0].toDouble(), tol);
            EXPECT_NEAR(box.height, e["size"][1].toDouble(), tol);
            EXPECT_NEAR(p->length(&Matrix2::identity), e["length"].toDouble(),
                        0.001 * e["length"].toDouble());
            EXPECT_EQ(p->isClosed(), e["closed"].toBool());
            // Clamped quadratics and cubics with unit weights come in exactly,
            // as cubic pieces only; the rest is fitted.
            const bool rational = i == 4 && !e["closed"].toBool();
            int lines = 0;
            for (const Prim &q : p->prims)
                lines += q.isLine();
            if ((degree == 2 || degree == 3) && !rational && !e["closed"].toBool()) {
                EXPECT_EQ(lines, 0);
            }
        }
    }
}

} // namespace
