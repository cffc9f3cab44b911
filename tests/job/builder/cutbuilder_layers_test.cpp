/*
 * Checks how the plan's copies of the layers are adapted to the device, the device settings and
 * the preferences, while the document's own layers stay as they are. Most tests add a square with
 * addShape, which creates the copy, then call adaptLayersToDevice and read the result from
 * plan.layers. Three sources steer the rules: the flags of ChosenDevice, the named settings of the
 * LaserDevice and the AppPrefs. SetUp makes the shared application state point to the fixture's
 * own settings and preferences. The last test runs the whole build, to cover copies that are made
 * late.
 */
#include "job/builder/cutbuilder.h"

#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/shapes/pathshape.h"

#include "job/jobtestsupport.h"
#include "model/shapes/pathfixtures.h"

namespace {

// A device whose answers the test chooses.
class ChosenDevice : public JobDevice
{
public:
    bool isGalvo() const override { return galvo; }
    bool isStreamed() const override { return streamed; }
    bool supportsMinPower() const override { return minPower; }
    bool supportsFloodFill() const override { return floodFill; }
    bool supportsFastPausing() const override { return true; }
    bool usesXToolDialect() const override { return false; }
    bool supportsOverscan() const override { return false; }
    bool cylinderCorrection(bool &, int32_t &, float &, float &, bool &) override { return false; }
    // The defaults describe a laser with min power and flood fill that is neither galvo nor
    // streamed; tests change only what they need.
    bool galvo = false;
    bool streamed = false;
    bool minPower = true;
    bool floodFill = true;
};

class LayerCopyTest : public JobTest
{
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        m_prefs = appState().prefs;
        m_device = appState().device;
        // The adaptation reads preferences and device settings through the shared state, so the
        // fixture's objects are put there and the old pointers restored in TearDown.
        appState().prefs = &prefs;
        appState().device = &laser;
    }
    void TearDown() override
    {
        appState().prefs = m_prefs;
        appState().device = m_device;
        // Frees the squares while the layers they refer to still exist.
        owned.clear();
        JobTest::TearDown();
    }
    // The fixture keeps the square, so tests can pass the pointer on without deleting it.
    PathShape *square(float x, CutSetting *layer)
    {
        owned.push_back(squarePath(x, 0, 5));
        owned.back()->layer = layer;
        return owned.back().get();
    }
    // The copy the build made for the document layer's pass.
    static const CutSetting *copyOf(const CutPlan &plan, const CutSetting *layer, int pass = 0)
    {
        // Copies of one layer share its name, so the pass number is needed to tell them apart.
        // Null if that pass has no copy.
        for (const CutSetting *c : plan.layers)
            if (c->name == layer->name && c->sourceSubLayer == pass)
                return c;
        return nullptr;
    }
    void build(CutPlan &plan, const QList<Shape *> &shapes)
    {
        CutBuilder::build(plan, shapes, Point2(0, 0), &chosen, Matrix2::identity);
    }

    AppPrefs prefs;
    LaserDevice laser;
    ChosenDevice chosen;
    std::vector<PathPtr> owned;

private:
    AppPrefs *m_prefs = nullptr;
    LaserDevice *m_device = nullptr;
};

TEST_F(LayerCopyTest, DisabledSubLayersLeaveTheCopy)
{
    CutSetting *layer = makeLayer({CutType_Line, CutType_Line});
    layer->subLayer(0).suboutput = false;
    // A recognisable speed on the enabled sub-layer shows that it was the disabled one that went.
    layer->subLayer(1).speed = 42.0f;
    CutPlan plan;
    CutBuilder::addShape(plan, square(0, layer), Matrix2::identity);
    CutBuilder::adaptLayersToDevice(plan, &chosen);
    ASSERT_EQ(plan.layers.size(), 1);
    ASSERT_EQ(plan.layers.first()->subLayerCount(), 1);
    EXPECT_EQ(plan.layers.first()->subLayer(0).speed, 42.0f);
    EXPECT_EQ(layer->subLayerCount(), 2); // the document's layer is untouched
}

// A layer that holds what only a galvo's boxes take (a fiber project
// opened under a CO2 device, a library entry) runs on a laser at the laser
// boxes' ends; a galvo keeps it. The frequency goes to the Q-pulse box's
// 4000 kHz on a laser that has one ("EnableQPulse"), else to the 250 kHz of
// the laser's Material Test. The document's layer is not changed. Before, a laser got 20000
// mm/s, 5000 passes and 20 s pauses that no laser box could hold.
TEST_F(LayerCopyTest, ALaserRunsWhatItsOwnBoxesTakeAGalvoTheWider)
{
    // All values lie beyond the laser limits, so each one has to move on a laser and stay put on a
    // galvo.
    CutSetting *layer = makeLayer({CutType_Line});
    CutSubLayer &s = layer->subLayer(0);
    s.speed = 20000.0f;
    s.numPasses = 5000;
    s.startDelay = s.endDelay = 20000.0f;
    s.QPulseWidth = 100000.0f;
    s.interval = 0.001f;
    // That is 5000 kHz, above both laser limits, so the result tells which one was applied:
    // 4000000 with the Q-pulse setting, 250000 without.
    s.frequency = 5000000;
    const struct
    {
        bool galvo, qPulse;
        int frequency;
    } cases[] = {{false, false, 250000}, {false, true, 4000000}, {true, false, 5000000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "galvo " << c.galvo << " Q-pulse " << c.qPulse);
        chosen.galvo = c.galvo;
        laser.setSettingBool("EnableQPulse", c.qPulse);
        // A new plan for each row, so every run starts from a fresh copy of the same document
        // layer.
        CutPlan plan;
        CutBuilder::addShape(plan, square(0, layer), Matrix2::identity);
        CutBuilder::adaptLayersToDevice(plan, &chosen);
        ASSERT_EQ(plan.layers.size(), 1);
        const CutSubLayer &copy = plan.layers.first()->subLayer(0);
        // The laser editor: speed to 15000 mm/s, passes to 1000, pauses to
        // 10000 ms, interval from 0.01 mm; the pulse width to its 10000 ns.
        EXPECT_EQ(copy.speed, c.galvo ? 20000.0f : 15000.0f);
        EXPECT_EQ(copy.numPasses, c.galvo ? 5000 : 1000);
        EXPECT_EQ(copy.startDelay, c.galvo ? 20000.0f : 10000.0f);
        EXPECT_EQ(copy.endDelay, c.galvo ? 20000.0f : 10000.0f);
        // The pulse width is limited only on a laser with the Q-pulse setting; without it the
        // value stays at 100000, as it does on a galvo.
        EXPECT_EQ(copy.QPulseWidth, c.galvo || !c.qPulse ? 100000.0f : 10000.0f);
        // The interval is bounded from below, so 0.001 is raised to 0.01 rather than cut down.
        EXPECT_EQ(copy.interval, c.galvo ? 0.001f : 0.01f);
        EXPECT_EQ(copy.frequency, c.frequency);
    }
    // Checked after all three runs, so a change made by any of them would show.
    EXPECT_EQ(layer->subLayer(0).speed, 20000.0f);
    EXPECT_EQ(layer->subLayer(0).numPasses, 5000);
    EXPECT_EQ(layer->subLayer(0).frequency, 5000000);
}

TEST_F(LayerCopyTest, RulesForTheDeviceAndThePreferences)
{
    struct Case
    {
        const char *name;
        int type;
        // Each row gives these in the same order; laser1 says whether laser 1 is on, while laser 2
        // is on in every row.
        bool galvo, streamed, onlyOne, laser1, minPower, floodFill;
        std::function<void(const CutSubLayer &, const CutSetting &)> check;
    } cases[] = {
        {"one laser at once", CutType_Line, false, false, true, true, true, true,
         [](const CutSubLayer &s, const CutSetting &) {
             // Both lasers were on; when only one may fire, laser 1 is the one kept.
             EXPECT_TRUE(s.enableLaser1);
             EXPECT_FALSE(s.enableLaser2);
         }},
        {"only laser 2 stays", CutType_Line, false, false, true, false, true, true,
         [](const CutSubLayer &s, const CutSetting &) { EXPECT_TRUE(s.enableLaser2); }},
        {"streamed devices ignore the setting", CutType_Line, false, true, true, true, true, true,
         [](const CutSubLayer &s, const CutSetting &) { EXPECT_TRUE(s.enableLaser2); }},
        {"no leads on a scan", CutType_Fill, false, false, false, true, true, true,
         [](const CutSubLayer &s, const CutSetting &l) {
             // The options were all switched on in the layer, so a false here means that the rule
             // for scans cleared them.
             EXPECT_FALSE(s.leadIn);
             EXPECT_FALSE(s.leadOut);
             EXPECT_FALSE(s.perforate);
             EXPECT_EQ(s.startDelay, 0.0f);
             EXPECT_TRUE(s.floodFill);
             EXPECT_TRUE(s.enablePPI); // a scan keeps its pulses per inch
             // The loop turns manualTabs off in the editing settings, so a scan must have it set
             // again in both places.
             EXPECT_TRUE(l.manualTabs);
             EXPECT_TRUE(l.editingTabSettings.manualTabs);
         }},
        {"cuts keep their leads", CutType_Line, false, false, false, true, true, true,
         [](const CutSubLayer &s, const CutSetting &) {
             EXPECT_TRUE(s.leadIn);
             // The device supports min power, so the 5 stays, while the angle step of 30 is reset
             // because this is no galvo.
             EXPECT_EQ(s.minPower, 5.0f);
             EXPECT_EQ(s.anglePerPass, 0.0f);
         }},
        {"no min power, no flood fill", CutType_Fill, false, false, false, true, false, false,
         [](const CutSubLayer &s, const CutSetting &) {
             // Both lasers lose their min power, since the limitation belongs to the device and
             // not to one laser.
             EXPECT_EQ(s.minPower, 0.0f);
             EXPECT_EQ(s.minPower2, 0.0f);
             EXPECT_FALSE(s.floodFill);
         }},
        {"galvo keeps angle steps", CutType_Line, true, false, true, true, true, true,
         [](const CutSubLayer &s, const CutSetting &) {
             // The angle step survives here, and laser 2 stays on although the only-one setting is
             // active, as that rule does not apply to a galvo. Dot mode is cleared.
             EXPECT_EQ(s.anglePerPass, 30.0f);
             EXPECT_TRUE(s.enableLaser2);
             EXPECT_FALSE(s.dotMode);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutSetting *layer = makeLayer({c.type});
        CutSubLayer &s = layer->subLayer(0);
        s.enableLaser1 = c.laser1;
        s.enableLaser2 = true;
        // Everything is switched on, so that each rule has something to clear and a kept option
        // can be told from a default.
        s.leadIn = s.leadOut = s.perforate = s.dotMode = s.floodFill = s.enablePPI = true;
        s.startDelay = 3.0f;
        s.minPower = s.minPower2 = 5.0f;
        s.anglePerPass = 30.0f;
        layer->editingTabSettings.manualTabs = false;
        // The setting outlives the case, so it is written every time, also when false.
        laser.setSettingBool("Laser2_OnlyOneAtOnce", c.onlyOne);
        chosen.galvo = c.galvo;
        chosen.streamed = c.streamed;
        chosen.minPower = c.minPower;
        chosen.floodFill = c.floodFill;
        CutPlan plan;
        CutBuilder::addShape(plan, square(0, layer), Matrix2::identity);
        CutBuilder::adaptLayersToDevice(plan, &chosen);
        ASSERT_EQ(plan.layers.size(), 1);
        c.check(plan.layers.first()->subLayer(0), *plan.layers.first());
    }
}

TEST_F(LayerCopyTest, ThreeDSliceImagesKeepTheirSubLayersOnGalvoOnly)
{
    for (bool galvo : {true, false}) {
        CutPlan plan;
        auto *copy = new CutSetting;
        // Three sub-layers, so that trimming to one is visible. The copy is put into the plan by
        // hand because trimImageLayers works on plan.layers alone.
        copy->subLayers = {CutSubLayer(), CutSubLayer(), CutSubLayer()};
        for (CutSubLayer &s : copy->subLayers)
            s.type = CutType_Image;
        copy->ditherMode = 10;
        plan.layers.append(copy);
        chosen.galvo = galvo;
        CutBuilder::trimImageLayers(plan, &chosen);
        // Off a galvo a single sub-layer remains; on a galvo this image mode keeps all three.
        EXPECT_EQ(copy->subLayerCount(), galvo ? 3 : 1);
    }
}

TEST_F(LayerCopyTest, TabsOnTheDocumentShapesClearTheOvercut)
{
    CutSetting *tabbed = makeLayer({CutType_Line}, 0, 0);
    CutSetting *plainLayer = makeLayer({CutType_Line}, 1, 1);
    // Both layers start with the same overcut, so a difference afterwards can only come from the
    // tabs.
    tabbed->subLayer(0).overcut = plainLayer->subLayer(0).overcut = 1.5f;
    auto *docShape = squarePath(0, 0, 5).release();
    docShape->layer = tabbed;
    // Only the document shape has a tab. The square handed to the plan has none, so the tab must
    // be found by looking through the document.
    docShape->primaryTabs = {Point2(2, 0)};
    document.addShape(docShape, false);
    CutPlan plan;
    CutBuilder::addShape(plan, square(0, tabbed), Matrix2::identity);
    CutBuilder::addShape(plan, square(10, plainLayer), Matrix2::identity);
    CutBuilder::adaptLayersToDevice(plan, &chosen);
    // The map is keyed by the document's layer, not by its copy.
    EXPECT_TRUE(plan.layerHasTabs.value(tabbed));
    EXPECT_FALSE(plan.layerHasTabs.value(plainLayer));
    EXPECT_EQ(copyOf(plan, tabbed)->subLayer(0).overcut, 0.0f);
    EXPECT_EQ(copyOf(plan, plainLayer)->subLayer(0).overcut, 1.5f);

    // Simple mode resets the advanced options instead.
    prefs.simpleMode = true;
    // A separate plan holding only the layer without tabs: its overcut is now cleared by simple
    // mode, and the tab map stays empty because tabs are not looked up.
    CutPlan simple;
    CutBuilder::addShape(simple, square(10, plainLayer), Matrix2::identity);
    CutBuilder::adaptLayersToDevice(simple, &chosen);
    EXPECT_TRUE(simple.layerHasTabs.isEmpty());
    EXPECT_EQ(simple.layers.first()->subLayer(0).overcut, 0.0f);
    // Taken out of the document before deletion, so that no dangling pointer stays behind.
    document.removeShape(docShape, false);
    delete docShape;
}

TEST_F(LayerCopyTest, PassCopiesOfLaterSectionsAreAdjustedToo)
{
    // The second layer's items all fall in the second section, so its second
    // pass gets its copy only then.
    CutSetting *first = makeLayer({CutType_Line}, 0, 0);
    CutSetting *later = makeLayer({CutType_Line, CutType_Line}, 1, 1);
    for (CutSetting *l : {first, later})
        for (CutSubLayer &s : l->subLayers)
            s.enableLaser2 = true;
    // With both lasers enabled on every sub-layer, a copy that missed the adaptation would still
    // have laser 2 on.
    laser.setSettingBool("Laser2_OnlyOneAtOnce", true);
    CutPlan plan;
    build(plan, {square(0, first), square(10, later)});
    ASSERT_FALSE(plan.aborted);
    // One copy for the single-pass layer and two for the other, the last of them made during the
    // second section.
    ASSERT_EQ(plan.layers.size(), 3);
    for (const CutSetting *c : std::as_const(plan.layers))
        EXPECT_FALSE(c->subLayer(0).enableLaser2) << c->name.toStdString() << " pass " << c->sourceSubLayer;
    // The first square is cut once and the second once per pass, which makes 1 + 2 items.
    EXPECT_EQ(plan.items.size(), 3);
}

} // namespace
