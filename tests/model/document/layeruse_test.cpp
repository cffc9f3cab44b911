/*
 * Checks which layers count as in use and as turning their fill between runs. The fixture supplies
 * numbered layers through vectorLayer(), and turningLayer() sets one up so that both the query and
 * the advance accept it; the tests then take away one condition at a time. The last test builds a
 * shape list by hand and reads the tallies that countLayerUse leaves on the layers.
 */
#include "model/document/layeruse.h"

#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "tests/model/layers/cutsettingtestkit.h"

#include <limits>

namespace {

class LayerUseTest : public LayerListsFixture
{
protected:
    // Layer 2 used, output on, with a fill that turns 30 degrees per pass.
    CutSetting *turningLayer()
    {
        CutSetting *c = vectorLayer(2);
        c->useCount = 1;
        // The fill goes in at index 1, behind a default sub-layer, so the look-up has to go past
        // the first one.
        CutSubLayer fill;
        fill.type = CutType_Fill;
        fill.autoRotate = true;
        fill.anglePerPass = 30.0f;
        fill.numPasses = 2;
        c->subLayers = {CutSubLayer(), fill};
        return c;
    }
};

} // namespace

TEST_F(LayerUseTest, RotatingFillsOnlyCountOnUsedOutputLayers)
{
    EXPECT_FALSE(anyOutputLayerRotatesFill());
    CutSetting *c = turningLayer();
    EXPECT_TRUE(anyOutputLayerRotatesFill());

    struct Case
    {
        const char *what;
        void (*change)(CutSetting *);
        bool rotates;
    };
    // Each row breaks one condition. The last two stay true because angle and use count are
    // compared with zero, not tested for being positive: NaN and -1 both differ from 0.
    const Case cases[] = {
        {"unused", [](CutSetting *l) { l->useCount = 0; }, false},
        {"no output", [](CutSetting *l) { l->doOutput = false; }, false},
        {"sub-layer off", [](CutSetting *l) { l->subLayer(1).suboutput = false; }, false},
        {"no auto-rotate", [](CutSetting *l) { l->subLayer(1).autoRotate = false; }, false},
        {"zero angle", [](CutSetting *l) { l->subLayer(1).anglePerPass = 0.0f; }, false},
        {"line sub-layer", [](CutSetting *l) { l->subLayer(1).type = CutType_Line; }, false},
        {"NaN angle", [](CutSetting *l) { l->subLayer(1).anglePerPass = std::numeric_limits<float>::quiet_NaN(); },
         true},
        {"negative use", [](CutSetting *l) { l->useCount = -1; }, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const CutSetting saved(*c);
        // Put back separately, so every row starts from a use count of 1 whatever the record
        // assignment does with it.
        const qint32 use = c->useCount;
        k.change(c);
        EXPECT_EQ(anyOutputLayerRotatesFill(), k.rotates);
        *c = saved;
        c->useCount = use;
    }
}

TEST_F(LayerUseTest, AdvancingTurnsOnlyUsedOutputLayers)
{
    CutSetting *c = turningLayer();
    CutSetting *idle = vectorLayer(3);
    idle->subLayers = c->subLayers; // same fill, but unused
    EXPECT_TRUE(advanceAutoRotateLayers());
    // One advance covers the whole job: 30 degrees per pass times 2 passes.
    EXPECT_EQ(c->subLayer(1).angleOffset, 60.0f);
    EXPECT_EQ(idle->subLayer(1).angleOffset, 0.0f);
    c->doOutput = false;
    EXPECT_FALSE(advanceAutoRotateLayers());
    EXPECT_EQ(c->subLayer(1).angleOffset, 60.0f);
}

TEST_F(LayerUseTest, CountingWalksGroupsAndSkipsArrays)
{
    MinList shapes;
    auto *a = new RectShape;
    a->layer = vectorLayer(1);
    auto *group = new GroupShape;
    auto *b = new RectShape;
    b->layer = vectorLayer(1);
    auto *c = new RectShape; // no layer
    group->addChild(b, false);
    group->addChild(c, false);
    auto *array = new ArrayShape;
    array->layer = vectorLayer(4);
    shapes.insertAfter(nullptr, a);
    shapes.insertAfter(a, group);
    shapes.insertAfter(group, array);
    countLayerUse(static_cast<Shape *>(shapes.head));
    // The loose rectangle and the one inside the group make 2; the grouped shape without a layer
    // is passed over.
    EXPECT_EQ(vectorLayer(1)->shapeTally, 2);
    EXPECT_EQ(vectorLayer(4)->shapeTally, 0);
    countLayerUse(nullptr);
}
