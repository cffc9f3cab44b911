// Colour groups of an import and the pass that gives them palette layers.

#include "io/importcolormap.h"

#include "app/core/appstate.h"
#include "io/translatordescriptor.h"
#include "io/translator.h"
#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "tests/model/layers/cutsettingtestkit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test gets its own preferences, an empty map and strict colour matching. The map holds plain
// pointers, so the vector beside it owns the shapes and keeps them alive until TearDown, after the
// last assignLayers call.
class ColorMapTest : public LayerListsFixture
{
protected:
    void SetUp() override
    {
        LayerListsFixture::SetUp();
        appState().prefs = &prefs;
        // The match setting outlives the fixture object. Tests that need the loose limit switch it
        // on themselves, and TearDown puts it back to loose for whatever runs next.
        setPaletteLooseColorMatch(false);
    }
    void TearDown() override
    {
        setPaletteLooseColorMatch(true);
        appState().prefs = nullptr;
        // Shapes point at layers, so they are released while the state made by the base SetUp
        // still exists.
        shapes.clear();
        LayerListsFixture::TearDown();
    }

    // The returned pointer stays valid while more shapes are added: a growing vector moves the
    // unique_ptrs, not the shapes they own.
    PathShape *path()
    {
        shapes.push_back(std::make_unique<PathShape>());
        return static_cast<PathShape *>(shapes.back().get());
    }

    // Gives -1 for a layer outside the default vector list, so a shape left without a layer fails
    // an index check instead of passing as layer 0.
    static int layerIndex(const Shape *s)
    {
        return int(appState().defaultVectorCuts.indexOf(s->layer));
    }

    AppPrefs prefs;
    ImportColorMap map;
    std::vector<std::unique_ptr<Shape>> shapes;
};

// Colours at least the strict limit away from every one of the 32 palette
// colours, in a fixed order.
QList<QColor> farColours(int n)
{
    QList<QColor> out;
    // The steps give 7 x 7 x 6 = 294 distinct candidates, and each loop stops once n are found.
    // The list can come out shorter than n, so a caller that needs the full number has to check
    // its size.
    for (int r = 0; r < 256 && out.size() < n; r += 37)
        for (int g = 0; g < 256 && out.size() < n; g += 41)
            for (int b = 0; b < 256 && out.size() < n; b += 43) {
                const QColor c(r, g, b);
                if (nearestPaletteIndexTools(c, true) == -1)
                    out.append(c);
            }
    return out;
}

} // namespace

TEST_F(ColorMapTest, AlphaIsIgnoredAndOneColourIsOneGroup)
{
    PathShape *a = path();
    PathShape *b = path();
    // Half-transparent and opaque red share the key qRgb(255, 0, 0), so the second call joins the
    // first group instead of opening another.
    map.addShape(QColor(255, 0, 0, 128), a);
    map.addShape(QColor(255, 0, 0), b);
    ASSERT_EQ(map.groups.size(), 1);
    EXPECT_EQ(map.groups[0].shapes, (QList<Shape *>{a, b}));
    EXPECT_EQ(map.colorIndex.keys(), (QList<QRgb>{qRgb(255, 0, 0)}));
    // The tag in aux is the group's index plus one, which leaves 0 for "not in a group".
    // assignLayers clears it again.
    EXPECT_EQ(a->aux, 1);
    EXPECT_EQ(b->aux, 1);
    map.assignLayers();
    EXPECT_EQ(layerIndex(a), 2);
    EXPECT_EQ(layerIndex(b), 2);
    EXPECT_EQ(a->aux, 0);
    EXPECT_EQ(b->aux, 0);
}

TEST_F(ColorMapTest, ProposalThresholds)
{
    // No colour lies at distance 2559 from black (it is no sum of three
    // squares), so 2558 is the nearest distance that still matches.
    struct Case { QColor colour; bool loose; int proposal; };
    // Distances are squared: (50, 7, 3) lies 2500 + 49 + 9 = 2558 from black, and (48, 16, 0) lies
    // 2304 + 256 = 2560. The second gets no proposal under the strict limit but entry 0 under the
    // loose one.
    const Case cases[] = {
        {QColor(50, 7, 3), false, 0},  // 2558
        {QColor(48, 16, 0), false, -1}, // 2560
        {QColor(48, 16, 0), true, 0},
        {QColor(0, 0, 255), false, 1}, // exact
    };
    for (const Case &c : cases) {
        setPaletteLooseColorMatch(c.loose);
        ImportColorMap m;
        PathShape *p = path();
        m.addShape(c.colour, p);
        ASSERT_EQ(m.groups.size(), 1);
        EXPECT_EQ(m.groups[0].paletteIndex, c.proposal) << c.colour.name().toStdString() << c.loose;
    }
}

TEST_F(ColorMapTest, ATakenProposalGoesToTheNearestFreeLayerElseTheLowest)
{
    for (bool loose : {true, false}) {
        setPaletteLooseColorMatch(loose);
        ImportColorMap m;
        PathShape *blue = path();
        PathShape *nearBlue = path();
        m.addShape(QColor(0, 0, 255), blue);
        // Only 25 away from entry 1, this colour proposes the same layer as pure blue, yet it
        // forms a second group because its RGB differs. Groups are served in order of entry, so
        // blue keeps layer 1 and this one has to move on.
        m.addShape(QColor(0, 0, 250), nearBlue);
        EXPECT_EQ(m.groups[1].paletteIndex, 1);
        m.assignLayers();
        EXPECT_EQ(layerIndex(blue), 1);
        // Entry 9 (0, 0, 160) is 8100 away: near enough only with the loose limit.
        EXPECT_EQ(layerIndex(nearBlue), loose ? 9 : 0) << loose;
    }
}

TEST_F(ColorMapTest, ToolLayerColoursStayOffTheToolLayersUnlessAllowed)
{
    // This is the exact colour of entry 30, so only the preference can keep the shape off that
    // layer.
    const QColor t1 = layerPaletteColors()[30];
    for (bool allowed : {false, true}) {
        prefs.matchToolLayerColors = allowed;
        ImportColorMap m;
        PathShape *p = path();
        m.addShape(t1, p);
        m.assignLayers();
        if (allowed) {
            EXPECT_EQ(layerIndex(p), 30);
        } else {
            EXPECT_EQ(layerIndex(p), 5) << "the nearest colour layer, orange";
        }
    }

    // Orange claims C05 first: the T1 colour still never lands on T1 or T2.
    prefs.matchToolLayerColors = false;
    PathShape *orange = path();
    PathShape *p = path();
    map.addShape(layerPaletteColors()[5], orange);
    map.addShape(t1, p);
    map.assignLayers();
    EXPECT_EQ(layerIndex(orange), 5);
    // The exact layer is left open here. The lower bound also catches a shape that got no layer,
    // since layerIndex would then be -1.
    EXPECT_GE(layerIndex(p), 0);
    EXPECT_LT(layerIndex(p), 30);
}

TEST_F(ColorMapTest, ThirtyOneFarColoursFillC00ToC29ThenStayOnC29)
{
    const QList<QColor> colours = farColours(31);
    ASSERT_EQ(colours.size(), 31);
    QList<PathShape *> firsts;
    // None of these colours has a proposal, so each group takes the lowest free layer in order of
    // entry. The thirtieth takes 29, and the last one finds nothing free.
    for (const QColor &c : colours) {
        firsts.append(path());
        map.addShape(c, firsts.back());
    }
    // A second shape of the first colour, entered last, follows its group.
    PathShape *again = path();
    map.addShape(colours[0], again);
    map.assignLayers();
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(layerIndex(firsts[i]), i) << i;
    EXPECT_EQ(layerIndex(firsts[30]), 29);
    EXPECT_EQ(layerIndex(again), 0);
}

TEST_F(ColorMapTest, AFarColourAfterThirtyExactOnesTakesTheStartingFallback)
{
    // Every layer from 0 to 29 is claimed by an exact match, so no group has used the fallback
    // before the far colour needs it. Its result of 29 is therefore the fallback's initial value,
    // not one left by an earlier group.
    QList<PathShape *> exact;
    for (int i = 0; i < 30; ++i) {
        exact.append(path());
        map.addShape(layerPaletteColors()[size_t(i)], exact.back());
    }
    PathShape *far = path();
    map.addShape(farColours(1).value(0), far);
    map.assignLayers();
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(layerIndex(exact[i]), i);
    EXPECT_EQ(layerIndex(far), 29);
}

TEST_F(ColorMapTest, BitmapsTakeTheImageLayerOfTheirColour)
{
    // Both shapes fall into one group with one palette index, and the shape's type then picks the
    // image or the vector list. Layers are compared directly because layerIndex searches the
    // vector list alone.
    shapes.push_back(std::make_unique<BitmapShape>());
    Shape *bitmap = shapes.back().get();
    PathShape *p = path();
    const QColor orange = layerPaletteColors()[5];
    map.addShape(orange, bitmap);
    map.addShape(orange, p);
    map.assignLayers();
    EXPECT_EQ(bitmap->layer, imageLayer(5));
    EXPECT_EQ(p->layer, vectorLayer(5));
}

TEST_F(ColorMapTest, RestoreForgetAndRemove)
{
    PathShape *red = path();
    PathShape *blue = path();
    map.addShape(QColor(255, 0, 0), red);
    map.addShape(QColor(0, 0, 255), blue);

    // Copies carry their original's tag; the untagged leaf and the groups
    // themselves are not entered.
    auto copy = std::make_unique<GroupShape>();
    auto *redCopy = new PathShape;
    redCopy->aux = red->aux;
    auto *inner = new GroupShape;
    auto *blueCopy = new PathShape;
    blueCopy->aux = blue->aux;
    auto *untagged = new PathShape;
    inner->addChild(blueCopy, false);
    inner->addChild(untagged, false);
    copy->addChild(redCopy, false);
    copy->addChild(inner, false);
    // The walk goes down through nested groups and uses each leaf's tag to find its group: aux 1
    // leads to groups[0], aux 2 to groups[1]. Restored leaves are appended after the originals.
    map.restoreShape(copy.get());
    EXPECT_EQ(map.groups[0].shapes, (QList<Shape *>{red, redCopy}));
    EXPECT_EQ(map.groups[1].shapes, (QList<Shape *>{blue, blueCopy}));
    EXPECT_FALSE(map.shapeIndex.contains(untagged));
    EXPECT_FALSE(map.shapeIndex.contains(copy.get()));
    EXPECT_FALSE(map.shapeIndex.contains(inner));

    // Forgetting a shape that was never entered changes nothing.
    PathShape stranger;
    const auto before = map.shapeIndex;
    map.forgetShape(&stranger);
    EXPECT_EQ(map.shapeIndex, before);
    EXPECT_EQ(map.groups[0].shapes.size(), 2);

    map.forgetShape(redCopy);
    EXPECT_EQ(map.groups[0].shapes, (QList<Shape *>{red}));
    EXPECT_FALSE(map.shapeIndex.contains(redCopy));

    // Unlike forgetShape, this call is given the colour as well. The tag of 2 survives, and that
    // is what restoreShape reads to find the group.
    map.removeShape(QColor(0, 0, 255), blueCopy);
    EXPECT_EQ(map.groups[1].shapes, (QList<Shape *>{blue}));
    EXPECT_EQ(blueCopy->aux, 2) << "removal keeps the tag";

    // Only entered shapes get layers; the rest keep theirs.
    untagged->layer = vectorLayer(7);
    map.assignLayers();
    EXPECT_EQ(layerIndex(red), 2);
    EXPECT_EQ(layerIndex(blue), 1);
    EXPECT_EQ(untagged->layer, vectorLayer(7));
    // A removed shape is passed over even though its tag is still set: assignLayers goes by the
    // groups' lists, not by aux.
    EXPECT_EQ(blueCopy->layer, nullptr);
    for (Shape *s : {static_cast<Shape *>(red), static_cast<Shape *>(blue)})
        EXPECT_EQ(s->aux, 0);
}

TEST(TranslatorBase, EveryTranslatorStartsWithAnEmptyColourMap)
{
    for (TranslatorDescriptor *d = TranslatorDescriptor::first(); d; d = d->nextDescriptor()) {
        std::unique_ptr<Translator> t(d->factory());
        EXPECT_TRUE(t->colorMap.groups.isEmpty()) << d->name.toStdString();
        EXPECT_TRUE(t->colorMap.colorIndex.isEmpty());
        EXPECT_TRUE(t->colorMap.shapeIndex.isEmpty());
    }
}
