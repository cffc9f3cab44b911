#pragma once

// The working state the raster stage of the cut builder shares between its
// loops (merged images, flood fills, the per-item loop), the scan settings
// it works out per layer copy, and the test seam of its scanner.

#include "geometry/raster/rasterscanner.h"

#include <QList>
#include <QSet>

#include <functional>

class CutSetting;
struct CutPlan;
class JobDevice;
struct LayerPass;
class PathShape;
class PathTree;
class Progress;
class Shape;

namespace RasterStage {

// Tests only: sees the stage's scanner before its first scan, so that a
// test can make every scan come back without output.
inline std::function<void(RasterScanner &)> scannerHook;

// The labels of the stage, translated in "CutBuilder" where they are set.
extern const char *const kLabelRaster;
extern const char *const kLabelFlood;
extern const char *const kLabelOffset;
extern const char *const kLabelSlices;

// Progress of the stage: 2000 steps after the first 1000 of the section.
constexpr int kStageOffset = 1000;
constexpr int kStageSpan = 2000;

// How one layer copy is scanned.
struct ScanParams
{
    float interval = 0.0f; // mm; the image pitch for image items
    float overscan = 0.0f; // mm, 0 for none
    float runUp = 0.0f;    // mm
    float angle = 0.0f;    // degrees, after the device's Y mirror
    bool flood = false;
    float lineShift = 0.0f;
    float startAdjust = 0.0f;
    float dotHalfWidth = 0.0f;
    int angleSteps = 1;
};

struct Context
{
    Context(CutPlan &p, JobDevice *d, QSet<Shape *> &flood, PathTree &t, Progress *progressDialog,
            int base)
        : plan(p), protocol(d), floodGroups(flood), tree(t), progress(progressDialog),
          progressBase(base)
    {
    }

    CutPlan &plan;
    JobDevice *protocol;
    QSet<Shape *> &floodGroups;
    PathTree &tree;
    Progress *progress;
    int progressBase;

    RasterScanner scanner;
    // Items later loops must leave alone.
    QSet<Shape *> handled;
    // Merged source images, deleted once at the end of the stage.
    QList<Shape *> mergedImages;
    int done = 0;
    int total = 0;
    int step = kStageSpan;

    int progressValue() const;
    bool cancelled() const;
    void setLabel(const char *label) const;
    void setValue(int value) const;
};

ScanParams scanParams(const Context &ctx, const CutSetting *layer, bool imageItem);
// Layer repeats; a layer runs at least once.
int repeatsOf(const CutSetting *layer);
// Loads the per-layer fields of the scanner; flood decides the galvo walker.
void applyParams(RasterScanner &scanner, const ScanParams &params, bool flood, bool galvo);
// The scanner's output, now the caller's; null when the scan failed or left
// an image out.
PathShape *takeOutput(RasterScanner &scanner);
// The box for a scan that came back without output. The caller stops the
// plan: a job without that output would leave part of the design out.
void reportNoOutput(Shape *item, const CutSetting *layer);
// The same for a scan of the scanner's: an image it left out for its size
// is named with that size, anything else as above.
void reportNoOutput(const RasterScanner &scanner, Shape *item, const CutSetting *layer);
// The box for a picture that has more pixels on a side at the layer's
// interval (mmPerDot) than a scan takes: its size in pixels and the
// interval, not memory, are the reason. The caller stops the plan.
void reportTooLarge(Shape *item, const CutSetting *layer, double columns, double rows, float mmPerDot,
                    int maxPixels);
// The reverse-interval shifts for the sub-layer's speed and laser, zero
// without a device or for a preview.
void reverseShifts(const CutPlan &plan, const CutSetting *layer, float &lineShift,
                   float &startAdjust);
// The node, tree place and list bookkeeping of a source that leaves the
// plan: its graph nodes (a group's per child) go, it leaves the tree, the
// source map and the pass record's copy maps, and it is deleted.
void discardSource(Context &ctx, LayerPass *record, Shape *source);
// A replacement takes over the source's graph node: a group's first child's,
// the other children's prerequisites being copied to it and their nodes
// removed.
void takeOverNodes(Context &ctx, Shape *source, Shape *replacement);
// The same for the containment tree.
void takeOverTreePlace(Context &ctx, Shape *source, Shape *replacement);

// The three loops.
void mergeImages(Context &ctx);
// False when the stage must stop (cancelled).
bool floodFills(Context &ctx);
bool perItemLoop(Context &ctx);

} // namespace RasterStage
