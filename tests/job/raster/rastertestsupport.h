/*
 * Replaces the application's device profile, preferences and alert hooks for the length of a test
 * and puts the device and preferences back afterwards. prepare() flattens shapes into a plan,
 * splits it into passes and makes the order graph by hand; run() then passes that plan to the
 * raster stage, and the static helpers read the result. The tree and the flood groups are handed
 * from prepare() to run() through the fixture, so a run() belongs to the latest prepare().
 * Document shapes stay in owned until TearDown().
 */
#pragma once

// A section prepared the way the raster stage finds it, with a device
// profile, preferences, recorded error boxes and readers of its output.

#include "app/core/appstate.h"
#include "job/builder/cutbuilder.h"
#include "job/jobalerts.h"
#include "job/plan/cutplan.h"
#include "job/raster/imagescanner.h"
#include "job/raster/rasterstage.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include "job/jobtestsupport.h"
#include "model/shapes/pathfixtures.h"

#include <QImage>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

class RasterStageTest : public JobTest
{
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        // Saved after the base SetUp() and restored before the base TearDown(), so the base
        // fixture finds its own pointers again.
        m_device = appState().device;
        m_prefs = appState().prefs;
        appState().device = &laser;
        appState().prefs = &prefs;
        BitmapPrefs bp;
        bp.present = true;
        bp.useImageCache = false;
        // Captured by value, because the reader is called long after bp has gone out of scope.
        BitmapShape::setPrefsReader([bp] { return bp; });
        JobAlertHooks hooks;
        hooks.critical = [this](const QString &title, const QString &text) {
            criticals.append(title + QStringLiteral(" | ") + text);
        };
        setJobAlertHooks(hooks);
    }
    void TearDown() override
    {
        // These hooks are static and would outlive the test, while their lambdas refer to its
        // locals or to this fixture.
        RasterStage::scannerHook = {};
        ImageScanner::scanFaultHook = {};
        setJobAlertHooks({});
        BitmapShape::setPrefsReader({});
        owned.clear();
        appState().device = m_device;
        appState().prefs = m_prefs;
        JobTest::TearDown();
    }

    // A document square; the test keeps it.
    PathShape *square(float x, float y, float size, CutSetting *layer)
    {
        PathPtr p = squarePath(x, y, size);
        p->layer = layer;
        owned.emplace_back(p.release());
        // Stays valid when owned grows: the vector moves its smart pointers, not the shapes.
        return static_cast<PathShape *>(owned.back().get());
    }
    // A w x h mm picture centred on (x, y); the test keeps it.
    BitmapShape *picture(const QImage &image, float x, float y, float w, float h,
                         CutSetting *layer)
    {
        auto b = std::make_unique<BitmapShape>();
        b->halfWidth = w * 0.5f;
        b->halfHeight = h * 0.5f;
        EXPECT_TRUE(b->setImage(image, false, true, false));
        b->setTransform(Matrix2::fromTranslation(Point2(x, y)));
        b->layer = layer;
        owned.push_back(std::move(b));
        return static_cast<BitmapShape *>(owned.back().get());
    }
    static QImage grey(int w, int h, int value)
    {
        QImage img(w, h, QImage::Format_Grayscale8);
        // The cast selects the overload that takes a raw pixel value, so 100 is stored as grey
        // level 100.
        img.fill(uint(value));
        return img;
    }
    // A picture layer of 1 mm pixels.
    CutSetting *imageLayer(int mode, int scanOpt, int priority = 0, int palette = 0)
    {
        CutSetting *l = makeLayer({CutType_Image}, priority, palette);
        l->ditherMode = mode;
        l->dpi = 25.4f;
        l->subLayer(0).scanOpt = scanOpt;
        l->subLayer(0).interval = 1.0f;
        l->subLayer(0).overscan = false;
        return l;
    }

    // Flattening, the first tree, the pass split, the fill grouping and the
    // order graph as a build makes them for one section.
    void prepare(CutPlan &plan, const QList<Shape *> &shapes)
    {
        for (Shape *s : shapes)
            CutBuilder::addShape(plan, s, Matrix2::identity);
        for (CutSetting *copy : std::as_const(plan.layers))
            copy->needsInnerOuter = true;
        tree.logTiming = false;
        // A test may prepare several plans; the tree must not keep the last
        // plan's shapes, which that test has freed.
        tree.clear();
        tree.build(plan.items, false, true, false, nullptr, 0, 0);
        CutBuilder::splitPasses(plan, tree);
        CutBuilder::groupFills(plan, tree, floodGroups);
        for (Shape *g : std::as_const(floodGroups))
            static_cast<GroupShape *>(g)->orderChildrenByProximity(-1.0f, -1.0f);
        // The tree and the split have used the flat list by now. It is filled again from the
        // records, so it follows pass order and holds a flood group as one entry.
        plan.items.clear();
        plan.orderGraph.clear();
        for (LayerPass *record : std::as_const(plan.passRecords)) {
            CutSetting *layer = record->layer;
            plan.orderGraph.addNode(layer, CutOrderGraph::LayerPassNode);
            // Ends up as the layer with the highest sublayer number below this one at the same
            // priority: with 0, 1 and 2 present, 2 waits for 1 and 1 for 0. The first has none and
            // gets no edge.
            const CutSetting *previous = nullptr;
            for (auto it = plan.layerIndex.value(layer->priority).constBegin();
                 it != plan.layerIndex.value(layer->priority).constEnd()
                 && it.key() < layer->sourceSubLayer;
                 ++it)
                previous = it.value();
            if (previous && previous != layer)
                plan.orderGraph.addEdge(layer, CutOrderGraph::LayerPassNode, previous,
                                        CutOrderGraph::LayerPassNode);
            for (Shape *s : std::as_const(record->shapes)) {
                plan.items.append(s);
                // A group is entered through its children and gets no node itself; the item made
                // from it later takes over the first child's node.
                QList<Shape *> keys{s};
                if (s->type() == ShapeType::Group) {
                    keys.clear();
                    const auto *g = static_cast<GroupShape *>(s);
                    for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
                        keys.append(c);
                }
                for (Shape *k : keys) {
                    plan.orderGraph.addNode(k, CutOrderGraph::ItemNode);
                    plan.orderGraph.addEdge(layer, CutOrderGraph::LayerPassNode, k,
                                            CutOrderGraph::ItemNode);
                }
            }
        }
    }
    void run(CutPlan &plan, Progress *progress = nullptr)
    {
        CutBuilder::rasterizeLayers(plan, &device, floodGroups, tree, progress, 0);
    }

    static LayerPass *recordOf(CutPlan &plan, int priority, int subLayer = 0)
    {
        // Gives null when no record matches, and the tests use the result unchecked, so ask only
        // for a priority the prepared plan contains.
        for (LayerPass *r : std::as_const(plan.passRecords))
            if (r->layer->priority == priority && r->layer->sourceSubLayer == subLayer)
                return r;
        return nullptr;
    }
    static bool waitsFor(const CutOrderGraph &g, const void *key, const void *before)
    {
        const CutOrderNode *n = g.find(key);
        const CutOrderNode *p = g.find(before);
        // Looks at direct prerequisites only, not along a chain. A key without a node gives false.
        return n && p && n->prerequisites.contains(const_cast<CutOrderNode *>(p));
    }
    // Every node's key is a layer copy of the plan or a shape of a record.
    static void expectGraphKeyedByPlan(CutPlan &plan)
    {
        QSet<const void *> keys;
        for (const CutSetting *l : std::as_const(plan.layers))
            keys.insert(l);
        for (const LayerPass *r : std::as_const(plan.passRecords))
            for (const Shape *s : r->shapes)
                keys.insert(s);
        // Checked from the graph to the plan only: a shape without a node passes, a node whose
        // shape has left the records does not.
        for (const auto &[key, node] : plan.orderGraph.nodes) {
            EXPECT_TRUE(keys.contains(key)) << "a node outlived its shape";
            EXPECT_EQ(node->key, key);
        }
    }
    // Directions (whole degrees, 0..359) of the burn spans of a path.
    static std::set<int> spanDirections(const PathShape &p)
    {
        std::set<int> out;
        for (const Prim &q : p.prims) {
            // A span without length has no direction; atan2(0, 0) would report it as 0 degrees.
            if (q.start == q.end)
                continue;
            const Vert &a = p.verts.at(q.start), &b = p.verts.at(q.end);
            int d = int(std::lround(std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI));
            // Brings negative angles into range: -90 becomes 270, and -180 and 180 both become
            // 180.
            out.insert(((d % 360) + 360) % 360);
        }
        return out;
    }
    // Counts the scans of the stage's scanner; fail makes them come back
    // without output.
    void watchScans(int &count, bool fail = false, QList<int> *thresholds = nullptr)
    {
        RasterStage::scannerHook = [&count, fail, thresholds](RasterScanner &s) {
            s.scanFaultHook = [&count, fail, thresholds, &s] {
                // Counted before the throw, so failed scans count too. The counter and the
                // threshold list are held by reference and pointer and must outlive the run.
                ++count;
                if (thresholds)
                    thresholds->append(s.threshold);
                if (fail)
                    throw std::bad_alloc();
            };
        };
    }

    // The profile behind appState() during a test, separate from the device that run() passes to
    // the stage.
    LaserDevice laser;
    AppPrefs prefs;
    PathTree tree;
    QSet<Shape *> floodGroups;
    QStringList criticals;
    std::vector<std::unique_ptr<Shape>> owned;

private:
    LaserDevice *m_device = nullptr;
    AppPrefs *m_prefs = nullptr;
};
