#include "io/jobfiles/scprotranslator.h"

#include "io/importlimits.h"
#include "io/translatoralert.h"
#include "tests/io/jobfiles/jobfiletestsupport.h"

#include <cmath>

namespace {

class SCProImportTest : public JobFileTest
{
protected:
    std::unique_ptr<Shape> import(const QByteArray &xml)
    {
        SCProTranslator t;
        return std::unique_ptr<Shape>(t.importFile(xml.constData(), xml.size()));
    }
    // One document of the given node lists, one "Path" each.
    static QByteArray document(const QList<QByteArray> &paths, const QByteArray &scale = {})
    {
        QByteArray x = "<SignCut><Image>" + scale + "<Paths>";
        for (const QByteArray &nodes : paths)
            x += "<Path><Nodes>" + nodes + "</Nodes></Path>";
        return x + "</Paths></Image></SignCut>";
    }
};

} // namespace

TEST(SignCutPoint, TwoPartsOrTheOrigin)
{
    const struct {
        const char *text;
        Point2 want;
    } cases[] = {
        {"1.5;-2", {1.5f, -2}}, {"1;;2", {1, 2}}, {";1;2;", {1, 2}}, {"1;2;3", {0, 0}},
        {"5", {0, 0}},          {"", {0, 0}},     {"a;3", {0, 3}},   {"nan;1e39", {0, 0}},
    };
    for (const auto &c : cases) {
        const Point2 p = signCutPoint(QString::fromLatin1(c.text));
        EXPECT_EQ(p.x, c.want.x) << c.text;
        EXPECT_EQ(p.y, c.want.y) << c.text;
    }
}

TEST_F(SCProImportTest, HandWrittenFileGivesLinesCurvesAndItsScale)
{
    const std::unique_ptr<Shape> g = import(fixture("contours.scpro2"));
    ASSERT_TRUE(g);
    ASSERT_EQ(children(g.get()).size(), 2) << "a path without nodes leaves no shape";
    EXPECT_EQ(g->transform.a, 2.0f);
    EXPECT_EQ(g->transform.d, 0.5f);

    // The square repeats its first point: closed onto vertex 0.
    const PathShape *square = pathAt(g.get(), 0);
    EXPECT_EQ(layerIndex(square), 0);
    ASSERT_EQ(square->verts.size(), 4);
    ASSERT_EQ(square->prims.size(), 4);
    for (const Prim &p : square->prims)
        EXPECT_TRUE(p.isLine());
    EXPECT_EQ(square->prims.last().start, 3);
    EXPECT_EQ(square->prims.last().end, 0);
    expectSegments(segments(square), {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}},
                   "square");

    // The curve leaves 20;0 towards 25;0 and arrives at 30;10 from 30;5.
    const PathShape *curve = pathAt(g.get(), 1);
    ASSERT_EQ(curve->prims.size(), 2);
    EXPECT_TRUE(curve->prims.at(0).isCubic());
    EXPECT_TRUE(curve->prims.at(1).isLine());
    EXPECT_EQ(curve->verts.at(0).c0x, 25.0f);
    EXPECT_EQ(curve->verts.at(0).c0y, 0.0f);
    EXPECT_EQ(curve->verts.at(1).c1x, 30.0f);
    EXPECT_EQ(curve->verts.at(1).c1y, 5.0f);
}

TEST_F(SCProImportTest, NodesMakeLinesCubicsAndClosedContours)
{
    // Closing hands the last node's incoming handle to the first.
    const std::unique_ptr<Shape> closed = import(document(
        {"<Node status='16384' point='0;0'/><Node point='10;0' bez1='3;3' bez2='7;3'/>"
         "<Node point='0;0' bez1='7;-3' bez2='3;-3'/>"}));
    ASSERT_TRUE(closed);
    const PathShape *lens = pathAt(closed.get(), 0);
    ASSERT_EQ(lens->verts.size(), 2);
    EXPECT_EQ(lens->prims.last().end, 0);
    EXPECT_EQ(lens->verts.at(0).c1x, 3.0f);
    EXPECT_EQ(lens->verts.at(0).c1y, -3.0f);
    EXPECT_TRUE(lens->prims.at(0).isCubic() && lens->prims.at(1).isCubic());

    // Missing handles after the first node lie at the origin.
    const std::unique_ptr<Shape> bare = import(document({"<Node point='5;5'/><Node point='10;5'/>"}));
    ASSERT_TRUE(bare);
    const PathShape *p = pathAt(bare.get(), 0);
    ASSERT_EQ(p->prims.size(), 1);
    EXPECT_TRUE(p->prims.at(0).isCubic());
    EXPECT_EQ(p->verts.at(0).c0x, 0.0f);
    EXPECT_EQ(p->verts.at(1).c1y, 0.0f);

    // A node that starts a contour after the first still joins the path.
    const std::unique_ptr<Shape> restart = import(document(
        {"<Node status='16384' point='0;0'/><Node point='1;0' bez1='0;0' bez2='1;0'/>"
         "<Node status='16384' point='2;0'/>"}));
    ASSERT_TRUE(restart);
    EXPECT_EQ(pathAt(restart.get(), 0)->prims.size(), 2);
    EXPECT_TRUE(pathAt(restart.get(), 0)->prims.at(0).isLine());
}

TEST_F(SCProImportTest, ScaleFollowsTheDeviceOrigin)
{
    const QByteArray nodes = "<Node point='0;0'/><Node point='1;0' bez1='0;0' bez2='1;0'/>";
    const struct {
        const char *scale;
        bool mirrorY;
        float a, d;
    } cases[] = {
        {"<Scale x='2'/>", false, 2, 1},
        {"<Scale x='2'/>", true, 2, -1},
        {"<Scale y='3'/>", false, 1, 3},
        {"<Scale x='nan' y='0'/>", false, 1, 1},
        {"", false, 1, 1},
    };
    for (const auto &c : cases) {
        prefs.mirrorY = c.mirrorY;
        const std::unique_ptr<Shape> g = import(document({nodes}, c.scale));
        ASSERT_TRUE(g) << c.scale;
        EXPECT_EQ(g->transform.a, c.a) << c.scale;
        EXPECT_EQ(g->transform.d, c.d) << c.scale;
    }
}

TEST_F(SCProImportTest, DocumentsWithoutPathsGiveNull)
{
    const char *documents[] = {
        // Not SignCut: nothing imported, not an empty group.
        "<Other><Image><Paths><Path><Nodes><Node point='0;0'/><Node point='1;1'/></Nodes></Path>"
        "</Paths></Image></Other>",
        "<SignCut><Image><Paths><Path><Nodes><Node point='0;0'/></Nodes></Path></Paths></Image>"
        "</SignCut>",
        // Elements out of place are skipped with their content.
        "<SignCut><Paths><Path><Nodes><Node point='0;0'/><Node point='1;1'/></Nodes></Path>"
        "</Paths><Image><Path><Nodes><Node point='0;0'/><Node point='1;1'/></Nodes></Path></Image>"
        "</SignCut>",
        "",
        "not xml at all",
    };
    for (const char *d : documents)
        EXPECT_FALSE(import(d)) << d;
}

TEST_F(SCProImportTest, MalformedXmlKeepsWhatWasRead)
{
    const QByteArray good = "<Node point='0;0'/><Node point='1;0' bez1='0;0' bez2='1;0'/>";
    const QByteArray cases[] = {
        document({good}).left(document({good}).size() - 20),
        "<SignCut><Image><Paths><Path><Nodes>" + good + "<Node point='5;5' bez1=",
        "<SignCut><Image><Paths><Path><Nodes>" + good + "</Nodes></Path><Path><Nodes></Oops>",
    };
    for (const QByteArray &c : cases) {
        const std::unique_ptr<Shape> g = import(c);
        ASSERT_TRUE(g) << c.constData();
        ASSERT_EQ(children(g.get()).size(), 1) << c.constData();
        expectSegments(segments(pathAt(g.get(), 0)), {{0, 0, 1, 0}}, c.constData());
    }
}

TEST_F(SCProImportTest, CoordinatesPastTheFloatRangeAreRefused)
{
    const QByteArray good = "<Node point='0;0'/><Node point='1;0'/>";
    // Each number is finite; the spans and products are not.
    const QByteArray wide = "<Node point='-3e38;0'/><Node point='3e38;0'/>";
    std::unique_ptr<Shape> g = import(document({good, wide}));
    ASSERT_TRUE(g);
    EXPECT_EQ(children(g.get()).size(), 1);
    const Rect2 b = g->bounds();
    EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.width));

    EXPECT_FALSE(import(document({"<Node point='1e38;0'/><Node point='2e38;0'/>"}, "<Scale x='1e30' y='1'/>")));
}

// A fuzzed file, broken off mid-way, whose y scale (about 1e38) is a finite
// float but takes its points past the float range. Of its two contours the
// one at the origin stays finite; the other (points up to y = 15) would be
// infinite once scaled, so it is left out and the file reported once. A
// group's bounds alone hide it: the union skips a child's NaN width.
TEST_F(SCProImportTest, AScaleThatOverflowsThePointsImportsNothingInfinite)
{
    QFile file(QStringLiteral(VT_TEST_DATA_DIR "/fuzz/scpro/overflowing-scale.scpro2"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QStringList alerts;
    setTranslatorAlertHook([&](const QString &title, const QString &text) { alerts.append(title + ": " + text); });
    for (const bool checked : {false, true}) {
        SCOPED_TRACE(checked ? "through the framework's check" : "the importer alone");
        alerts.clear();
        SCProTranslator t;
        std::unique_ptr<Shape> g(checked ? t.importChecked(bytes.constData(), bytes.size())
                                         : t.importFile(bytes.constData(), bytes.size()));
        ASSERT_TRUE(g);
        EXPECT_TRUE(shapeTreeBoundsFinite(g.get()));
        const QList<Shape *> kept = children(g.get());
        ASSERT_EQ(kept.size(), 1);
        const Rect2 b = kept.first()->bounds();
        EXPECT_EQ(b.x, 0.0f);
        EXPECT_EQ(b.y, 0.0f);
        EXPECT_EQ(b.width, 0.0f);
        EXPECT_EQ(b.height, 0.0f);
        EXPECT_EQ(alerts.size(), 1);
    }
    setTranslatorAlertHook({});
}
