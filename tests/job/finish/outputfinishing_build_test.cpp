// Output finishing as the last stage of a whole build.

#include "job/builder/cutbuilder.h"
#include "job/plan/cutplan.h"
#include "model/shapes/pathshape.h"

#include "job/jobtestsupport.h"
#include "model/shapes/pathfixtures.h"

using FinishBuildTest = JobTest;

// Runs a 10 wide square through a complete build, on a galvo and on another device, with three
// layer repeats, a kerf of 0.1 and pause slicing all set. Three items mean the repeats were
// written out as copies; the other device keeps one.
TEST_F(FinishBuildTest, GalvoBuildRepeatsTheKerfCompensatedLayer)
{
    struct Case
    {
        bool galvo;
        int copies;
    } cases[] = {{true, 3}, {false, 1}};
    for (const Case &c : cases) {
        device.galvo = c.galvo;
        // The galvo repeats are only copied out when items are ordered by layer.
        document.optimizeSettings.byLayer = 0;
        CutSetting *layer = makeLayer({CutType_Line});
        layer->globalRepeat = 3;
        layer->subLayer(0).kerf = 0.1f;
        PathPtr square = squarePath(0, 0, 10);
        square->layer = layer;

        CutPlan plan;
        // At speed 100 a slice of 0.05 allows 100 * 0.05 = 5 units a primitive, the limit checked
        // below.
        plan.pauseSliceTime = 0.05f;
        layer->subLayer(0).speed = 100.0f;
        CutBuilder::build(plan, {square.get()}, Point2(0, 0), &device, Matrix2::identity);
        ASSERT_FALSE(plan.aborted);
        ASSERT_EQ(plan.items.size(), c.copies) << c.galvo;
        for (Shape *item : std::as_const(plan.items)) {
            // The kerf pushes each side out by 0.1, so 10 becomes 10.2 on every copy.
            EXPECT_NEAR(item->bounds().width, 10.2f, 0.01f);
            auto *p = static_cast<PathShape *>(item);
            for (const Prim &q : p->prims)
                EXPECT_LE((p->vertexPoint(q.end) - p->vertexPoint(q.start)).length(), 5.0f + 1e-4f);
        }
        // The document's shape is left as it was.
        EXPECT_NEAR(square->bounds().width, 10.0f, 1e-4f);
    }
}
