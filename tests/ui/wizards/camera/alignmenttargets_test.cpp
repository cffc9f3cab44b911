// The alignment target resource: one group about the origin, four marks on a
// 180 mm square on the line layer, their numbers on the fill layer, mark 1
// top-left and then clockwise; and it is what the generator beside this test
// writes. With VT_WRITE_ALIGNMENT_TARGETS set to the source folder the test
// writes the resource and its picture there first.

#include "alignmenttargets.h"

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/textshape.h"
#include "tests/model/layers/cutsettingtestkit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Mark
{
    Point2 centre;
    QList<float> radii;
    int layer = -1;
};

// What a loaded project holds, read by hand: its top-level shapes, and per
// number text the mark nearest to it.
struct Reading
{
    int topLevel = 0;
    bool group = false;
    QList<Mark> marks;                 // by centre
    QList<std::pair<QString, Point2>> numbers;
    QList<int> numberLayers;
};

Reading read(const QString &path)
{
    Reading r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return r;
    ProjectDocument document;
    if (!document.load(&file))
        return r;
    for (Shape *s = document.firstShape(); s; s = GroupShape::nextSibling(s))
        ++r.topLevel;
    Shape *first = document.firstShape();
    r.group = first && first->type() == ShapeType::Group;
    if (!r.group)
        return r;
    for (Shape *leaf : static_cast<GroupShape *>(first)->leafShapes()) {
        const Point2 c = leaf->globalTransform().map(Point2(0, 0));
        const int layer = leaf->layer ? leaf->layer->paletteIndex() : -1;
        if (leaf->type() == ShapeType::Ellipse) {
            auto *e = static_cast<EllipseShape *>(leaf);
            Mark *m = nullptr;
            for (Mark &k : r.marks)
                if ((k.centre - c).length() < 1e-3f)
                    m = &k;
            if (!m) {
                r.marks.append(Mark{c, {}, layer});
                m = &r.marks.last();
            }
            m->radii << e->radiusX;
            EXPECT_FLOAT_EQ(e->radiusX, e->radiusY);
            EXPECT_EQ(m->layer, layer);
        } else if (leaf->type() == ShapeType::Text) {
            r.numbers.append({static_cast<TextShape *>(leaf)->text, c});
            r.numberLayers << layer;
        }
    }
    return r;
}

void expectTheTarget(const Reading &r)
{
    EXPECT_EQ(r.topLevel, 1);
    ASSERT_TRUE(r.group);
    ASSERT_EQ(r.marks.size(), 4);
    // Mark 1 top-left (y up), then clockwise, 180 mm apart.
    const Point2 corners[4] = {{-90, 90}, {90, 90}, {90, -90}, {-90, -90}};
    ASSERT_EQ(r.numbers.size(), 4);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(r.numbers[n].first, QString::number(n + 1));
        EXPECT_EQ(r.numberLayers[n], 0) << n;
        // The number's nearest mark is its corner's, and it sits inside the square.
        const Point2 at = r.numbers[n].second;
        const Mark *nearest = &r.marks[0];
        for (const Mark &m : r.marks)
            if ((m.centre - at).length() < (nearest->centre - at).length())
                nearest = &m;
        EXPECT_NEAR(nearest->centre.x, corners[n].x, 1e-3) << n;
        EXPECT_NEAR(nearest->centre.y, corners[n].y, 1e-3) << n;
        EXPECT_LT(std::fabs(at.x), 90.0f);
        EXPECT_LT(std::fabs(at.y), 90.0f);
        EXPECT_EQ(nearest->layer, 1) << n;
        EXPECT_EQ(nearest->radii, (QList<float>{5.0f, 1.5f})) << n;
    }
}

} // namespace

TEST(AlignmentTargets, TheResourceHoldsFourNumberedMarksAboutTheOrigin)
{
    ScopedLayerLists layers;
    const QByteArray folder = qgetenv("VT_WRITE_ALIGNMENT_TARGETS");
    if (!folder.isEmpty()) {
        const QDir root(QString::fromLocal8Bit(folder));
        ASSERT_TRUE(alignmenttargets::writeTargetProject(root.filePath("res/misc/alignmenttargets.vtrn")));
        ASSERT_TRUE(alignmenttargets::drawTargetPicture().save(root.filePath("res/graphics/alignment-targets.png")));
    }
    expectTheTarget(read(QStringLiteral(":/res/misc/alignmenttargets.vtrn")));
    // The picture the wizard shows is there.
    EXPECT_FALSE(QImage(QStringLiteral(":/res/graphics/alignment-targets.png")).isNull());
}

TEST(AlignmentTargets, TheGeneratorWritesTheSameTarget)
{
    ScopedLayerLists layers;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("target.vtrn");
    ASSERT_TRUE(alignmenttargets::writeTargetProject(path));
    expectTheTarget(read(path));
}
