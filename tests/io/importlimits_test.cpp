// The import limits, the nesting scan, the tree and number checks, and the
// alert hook's quiet path.

#include "io/importlimits.h"

#include "app/core/matrix2.h"
#include "io/translatoralert.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

TEST(ImportLimits, NestingScan)
{
    // Builds depth elements inside one another, so the deepest point equals depth: nested(3) just
    // fits a limit of 3 and nested(4) does not.
    const auto nested = [](int depth) {
        QByteArray s;
        for (int i = 0; i < depth; ++i)
            s += "<g>";
        for (int i = 0; i < depth; ++i)
            s += "</g>";
        return s;
    };
    struct Case { QByteArray xml; int limit; bool within; };
    const Case cases[] = {
        {nested(3), 3, true},
        {nested(4), 3, false},
        {"<a><b/><b/><b/><b/></a>", 2, true}, // siblings do not add up
        {nested(ImportLimits::MaxElementDepth), ImportLimits::MaxElementDepth, true},
        {nested(100000), ImportLimits::MaxElementDepth, false},
        {"<a><b><c>", 2, false},  // unclosed, still counted up to the break
        {"<a><b></a>", 5, true},  // malformed: left to the real parser
        {"", 1, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(xmlNestingWithin(c.xml.constData(), c.xml.size(), c.limit), c.within)
            << c.xml.left(40).constData();
}

// Reaching a maximum exactly is still within budget, and one more crosses it. Vertices cross
// first, so neither the later shape overflow nor an explicit exceed call may replace the reported
// limit.
TEST(ImportLimits, BudgetRemembersTheFirstLimitCrossed)
{
    ImportBudget b;
    EXPECT_TRUE(b.addShapes(ImportLimits::MaxShapes));
    EXPECT_TRUE(b.addVertices(ImportLimits::MaxVertices));
    EXPECT_FALSE(b.exceeded());
    EXPECT_FALSE(b.addVertices(1));
    EXPECT_FALSE(b.addShapes(1));
    EXPECT_EQ(b.limit(), ImportLimit::Vertices);
    b.exceed(ImportLimit::GroupDepth);
    EXPECT_EQ(b.limit(), ImportLimit::Vertices);
    for (ImportLimit l : {ImportLimit::ElementDepth, ImportLimit::GroupDepth, ImportLimit::Shapes,
                          ImportLimit::Vertices, ImportLimit::ImageSize})
        EXPECT_FALSE(importLimitText(l).isEmpty());
}

// Depth counts levels including the shape itself: the root, five nested groups and the path make
// 7. The second path directly under the root adds nothing, as the longest branch decides.
TEST(ImportLimits, TreeDepthAndFiniteNumbers)
{
    auto root = std::make_unique<GroupShape>();
    EXPECT_EQ(shapeTreeDepth(root.get()), 1);
    GroupShape *g = root.get();
    for (int i = 0; i < 5; ++i) {
        auto *inner = new GroupShape;
        g->addChild(inner, false);
        g = inner;
    }
    auto *path = new PathShape;
    path->verts.append(Vert(1.0f, 2.0f));
    g->addChild(path, false);
    root->addChild(new PathShape, false);
    EXPECT_EQ(shapeTreeDepth(root.get()), 7);
    EXPECT_EQ(shapeTreeDepth(path), 1);
    EXPECT_EQ(shapeTreeDepth(nullptr), 0);

    EXPECT_TRUE(shapeNumbersFinite(root.get()));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    path->verts[0].c1y = nan;
    EXPECT_FALSE(shapeNumbersFinite(root.get()));
    // The vertex is made finite again so that the next failure can come from the group's transform
    // alone.
    path->verts[0].c1y = 0.0f;
    g->transform.e = inf;
    EXPECT_FALSE(shapeNumbersFinite(root.get()));
    EXPECT_TRUE(shapeNumbersFinite(path)) << "a shape is checked with its members, not its parents";
    EXPECT_FALSE(isFiniteMatrix(g->transform));
    EXPECT_FALSE(isFinitePoint(Point2(0.0f, nan)));
    const float big = std::numeric_limits<float>::max();
    // Doubling the largest float overflows to infinity, which is how an oversized coordinate shows
    // up after conversion.
    EXPECT_FALSE(isFiniteNumber(big * 2.0f)); // a 1e39 coordinate in single precision
    EXPECT_TRUE(isFiniteNumber(big));
}

TEST(TranslatorAlert, HookOrDebugLog)
{
    QStringList seen;
    // The hook captures a local list by reference, so it has to be cleared before the test
    // returns.
    setTranslatorAlertHook([&seen](const QString &title, const QString &text) { seen << title << text; });
    translatorAlert("Title", "Text");
    translatorAlert("Quiet", "Only logged", true);
    reportImportLimit(ImportLimit::Shapes, false);
    reportImportLimit(ImportLimit::None, false);
    setTranslatorAlertHook({});
    translatorAlert("No hook", "Logged");
    // Two alerts of two strings each reach the hook: the first one and the shape limit. The quiet
    // alert, the None report and the alert sent after clearing add nothing.
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0], "Title");
    EXPECT_EQ(seen[1], "Text");
    EXPECT_TRUE(seen[3].contains(QString::number(ImportLimits::MaxShapes)));
}
