// Cut Shapes and Convert to cut over the window's selection.

#include "ui/commands/cutcommands.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "geometry/boolean/cutshapes.h"
#include "job/builder/cutbuilder.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undomanager.h"
#include "ui/commands/commandhost.h"

#include <memory>

namespace {

constexpr float kFastPauseStep = 0.1f; // seconds

} // namespace

void cutSelectedShapes(CommandHost &host)
{
    // Passes a copy of the list, so a change to the window's selection during the cut does not
    // alter the operands.
    cutShapes(QList<Shape *>(host.selection().shapes));
}

void configureConvertPlan(CutPlan &plan, const AppPrefs &prefs, const OptimizeSettings &document,
                          const JobDevice *protocol, const LaserDevice *device)
{
    // Options start from nothing, so earlier ones in the plan do not survive. The document's
    // overlap setting counts only while the preferences optimize cuts, and pauseSliceTime keeps
    // its value unless slicing is needed.
    plan.options = 0;
    if (prefs.optimizeCuts) {
        plan.setOption(CutPlanOption::OptimizeOrder, true);
        plan.setOption(CutPlanOption::InnerToOuter, true);
        plan.setOption(CutPlanOption::RemoveOverlaps, document.removeOverlaps);
    }
    // A protocol that pauses at once needs no slicing, whatever the device says.
    if (protocol && !protocol->supportsFastPausing() && device) {
        bool fastPausing = true;
        // Set again after a failed read, so an absent setting counts as on whatever the call left
        // in the variable.
        if (!device->getSettingBool("FastPausing", fastPausing))
            fastPausing = true;
        if (fastPausing)
            plan.pauseSliceTime = kFastPauseStep;
    }
}

void convertSelectionToCut(CommandHost &host)
{
    const AppState &state = appState();
    if (!state.prefs)
        return;
    const QList<Shape *> shapes = host.selection().shapes;
    Rect2 bounds;
    bool outside = false;
    // The bounds are wanted only to find the job's anchor point; the work area is not checked and
    // the outside flag is not read.
    host.checkOutputBounds(bounds, true, false, outside);
    const Point2 origin = jobAnchorPoint(*state.prefs, bounds);

    CutPlan plan;
    // The open document's settings take precedence; those of the preferences stand in when there
    // is no document.
    const OptimizeSettings &optimize = state.document ? state.document->optimizeSettings : state.prefs->optimize;
    configureConvertPlan(plan, *state.prefs, optimize, state.protocol, state.device);
    CutBuilder::build(plan, shapes, origin, state.protocol, host.outputTransform());
    if (plan.aborted)
        return;

    // The items are taken out of the plan because they live on in the group after the plan is
    // destroyed at the end of this function.
    const QList<Shape *> items = plan.takeItems();
    if (items.isEmpty())
        return;
    auto group = std::make_unique<GroupShape>();
    for (Shape *item : items) {
        // The item's layer is the plan's copy, which goes with the plan.
        item->layer = defaultCutSettingForLayer(item->layer ? item->layer->paletteIndex() : 0, false);
        group->addChild(item, false);
    }
    group->invalidate();
    // The group stays in the unique_ptr until it is complete, then release hands it to the undo
    // step.
    appState().undoManager->push(new UndoImportShape(group.release(), QStringLiteral("Cut Path"), nullptr));
}
