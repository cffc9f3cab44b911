#pragma once

// Turns document shapes into a finished cut plan: flattening into items on
// one-pass layer copies, the checks, the orderings under the order graph,
// the raster stage and the output finishing, under one progress dialog.

#include "app/core/matrix2.h"
#include "app/core/point2.h"

#include <QList>
#include <QSet>

class CutOptimizer;
class CutSetting;
struct CutPlan;
class JobDevice;
class PathShape;
class PathTree;
class Progress;
class Shape;
struct OptimizeSettings;

// Keeps no state between calls: everything lives in the plan, the dialog and
// stage-local objects. GUI thread only. Texts are translated in "CutBuilder".
//
// The progress dialog is the core layer's Progress, opened through
// openProgressDialog (app/core/progress.h); the widget layer installs a
// modal QProgressDialog behind it, and without a factory the build runs with
// no dialog.
class CutBuilder
{
public:
    // Each section of the job owns this much of the dialog's scale.
    static constexpr int kSectionSpan = 5000;
    // End points of a single-part path that meet this closely are joined, mm.
    static constexpr float kGapTolerance = 0.0001f;
    // Items whose bounds agree this closely are compared path by path, and
    // paths this close are duplicates, mm.
    static constexpr float kDuplicateBoundsTolerance = 0.025f;
    static constexpr float kDuplicatePathTolerance = 0.0125f;
    // The problem boxes default to their third caption, "Cancel".
    static constexpr int kProblemBoxDefault = 2;
    // Shorter lead-ins and lead-outs count as zero length, mm.
    static constexpr float kMinLeadLength = 0.01f;

    // Fills plan from shapes. protocol is the active device; without one
    // nothing is built and the plan is aborted. The caller tests
    // plan.aborted afterwards. Memory running out in any stage is the one
    // door's to catch: the plan is emptied and aborted, and the error box
    // (job/jobalerts.h) names the stage, the layer and the shape it was on.
    static void build(CutPlan &plan, QList<Shape *> shapes, const Point2 &startPoint,
                      JobDevice *protocol, const Matrix2 &outputTransform);

    // Flattening and the pass split.
    static void addShape(CutPlan &plan, Shape *shape, const Matrix2 &outputTransform);
    // Takes ownership of item: keeps it in the plan or deletes it.
    static void addItem(CutPlan &plan, Shape *item, Shape *source);
    static void splitPasses(CutPlan &plan, PathTree &tree);

    // What the two orderings are handed, from the document's optimisation
    // settings; the builder runs them, tests read them.
    static void configureCoarseOrdering(CutOptimizer &optimizer, const CutPlan &plan,
                                        const OptimizeSettings &settings, bool galvo,
                                        const Point2 &startPoint);
    static void configureFineOrdering(CutOptimizer &optimizer, const CutPlan &plan,
                                      const OptimizeSettings &settings, bool galvo);
    // "Optimize_WhichDirection" 0-3 as a direction; others give (0, 1).
    static Point2 directionVector(int whichDirection);

    // ---- the stages ----

    // Shapes duplicated in place on one layer, then open shapes set to fill:
    // each finding asks the user (job/jobalerts.h) to go on, to be shown the
    // shapes (selected in one undo step; problemsSelected) or to cancel.
    // Removes null entries and deletes items without a layer. False stops
    // the build.
    static bool checkDuplicatesAndOpenShapes(CutPlan &plan);
    // Layer copies for the device, first section only: image layers keep
    // their first sub-layer unless a galvo device slices them in 3D.
    static void trimImageLayers(CutPlan &plan, JobDevice *protocol);
    // Drops disabled sub-layers and switches off what the device or the
    // preferences rule out. Copies in adjusted are left alone and every
    // copy adjusted is added, so pass copies that later sections make are
    // adjusted once too; the first call (adjusted empty) also fills
    // layerHasTabs.
    static void adaptLayersToDevice(CutPlan &plan, JobDevice *protocol,
                                    QSet<const CutSetting *> &adjusted);
    static void adaptLayersToDevice(CutPlan &plan, JobDevice *protocol);
    // Which outlines of each fill layer are filled as one region; the flood
    // fill groups it makes are entered in floodGroups. The builder's tree is
    // left unchanged.
    // False when the user cancelled between shapes (progress from
    // progressMin to progressMax): what was grouped stays consistent.
    static bool groupFills(CutPlan &plan, PathTree &tree, QSet<Shape *> &floodGroups,
                           Progress *progress = nullptr, int progressMin = 0, int progressMax = 0);
    // Replaces every item of a non-cut pass by what the machine traces:
    // merged image rows, flood (snake) fills, offset-fill rings, scan lines
    // at every angle step with layer repeats and cross-hatch, 3D slices.
    // The replacements take over their sources' list slots, graph nodes and
    // tree places; the sources are deleted, and items ends up listing what
    // the pass records hold. Cancelling stops the stage; in the offset and
    // slice paths it also aborts the plan (job/raster/).
    static void rasterizeLayers(CutPlan &plan, JobDevice *protocol, QSet<Shape *> &floodGroups,
                                PathTree &tree, Progress *progress, int progressBase);
    // Engraves images of one pass (all on layer) together as one set of
    // rows. The output takes the first image's slot in items (or is appended
    // when it has none), its graph node and an owner group at the top of the
    // first image's; the other images' slots are emptied and their nodes
    // removed. The images themselves are left to the caller. Null for an
    // empty list or when the scan made nothing. total and step are the
    // stage's progress figures; done grows by the number of images.
    static PathShape *rasterizeImageGroup(CutPlan &plan, const QList<Shape *> &images,
                                          CutSetting *layer, float overscan, Progress *progress,
                                          int progressBase, int total, int step,
                                          QSet<Shape *> &handled, int &done, JobDevice *protocol);
    // Layer settings that will most likely cut badly, collected in the plan's
    // messages; when there are any the user is asked whether to go on, with
    // the dialog hidden meanwhile. False when the user declined.
    static bool checkLayers(CutPlan &plan, JobDevice *protocol, Progress *progress);
    // Output finishing (job/finish/): kerf and leads, overlap removal, tabs
    // and patterns, cylinder correction, galvo layer repeats, pause slices.
    // False when the user cancelled.
    static bool finishOutputPaths(CutPlan &plan, JobDevice *protocol, Progress *progress,
                                  int sections);

private:
    // The stages of build, in their order.
    static void buildStages(CutPlan &plan, QList<Shape *> shapes, const Point2 &startPoint,
                            JobDevice *protocol, const Matrix2 &outputTransform);
};
