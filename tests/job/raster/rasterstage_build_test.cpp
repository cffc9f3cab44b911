// The raster stage inside a whole build: a Cut pass that follows a flood
// fill on the same layer waits for the raster output, and the order graph
// keeps no node of a deleted shape.

#include "rastertestsupport.h"

#include "model/shapes/shapetestsupport.h"

namespace {

class RasterBuildTest : public RasterStageTest
{
protected:
    // Builds and checks the graph as the raster stage leaves it; the
    // returned items are the output in cutting order.
    QList<Shape *> buildChecked(CutPlan &plan, const QList<Shape *> &shapes)
    {
        dialog.onLabel = [&plan](const QString &label) {
            if (label == QStringLiteral("Optimizing cut plan..."))
                expectGraphKeyedByPlan(plan);
        };
        DebugCapture log;
        CutBuilder::build(plan, shapes, Point2(0, 0), &device, Matrix2::identity);
        for (const QString &l : log.lines())
            EXPECT_FALSE(l.contains(QStringLiteral("broken dependency graph"))) << l.toStdString();
        EXPECT_FALSE(plan.aborted);
        return plan.items;
    }
    static qsizetype lastRasterIndex(const QList<Shape *> &items)
    {
        qsizetype last = -1;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items[i]->type() == ShapeType::Path
                && (static_cast<PathShape *>(items[i])->pathFlags & PathShape::RasterOutlineFlag))
                last = i;
        return last;
    }
    static qsizetype firstCutIndex(const QList<Shape *> &items, const QList<CutSetting *> &layers)
    {
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items[i]->layer && items[i]->layer->subLayer(0).type == CutType_Line
                && layers.contains(items[i]->layer))
                return i;
        return -1;
    }
};

TEST_F(RasterBuildTest, CutPassAfterAFloodFillWaitsForIt)
{
    device.floodFill = true;
    document.optimizeSettings.byLayer = 0;
    CutSetting *layer = makeLayer({CutType_Fill, CutType_Line});
    layer->subLayer(0).floodFill = true;
    layer->subLayer(0).interval = 1.0f;
    CutPlan plan;
    // The cut squares lie nearer the start point than the fill's far end.
    const QList<Shape *> items =
        buildChecked(plan, {square(0, 0, 10, layer), square(40, 0, 10, layer)});
    ASSERT_EQ(items.size(), 3);
    const qsizetype raster = lastRasterIndex(items);
    ASSERT_EQ(raster, 0);
    const qsizetype cut = firstCutIndex(items, plan.layers);
    EXPECT_GT(cut, raster);
}

} // namespace
