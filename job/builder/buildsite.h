#pragma once

// What the builder is on, kept in the plan so that memory running out in any
// stage ends the build with a box naming the stage, the layer and the shape
// (CutBuilder::build catches it), never the program.

#include "job/plan/cutplan.h"

class CutSetting;
class Shape;

// The stages' words, untranslated, in the "CutBuilder" context.
namespace BuildStage {
extern const char *const Flatten;
extern const char *const Checks;
extern const char *const Layers;
extern const char *const Ordering;
extern const char *const InnerOuter;
extern const char *const FillOutlines;
extern const char *const Raster;
extern const char *const FloodFill;
extern const char *const OffsetFill;
extern const char *const Slices;
extern const char *const Images;
extern const char *const Optimize;
extern const char *const Finish;
// After the build: the device's job writer encoding the plan.
extern const char *const Writing;
} // namespace BuildStage

// A stage of the build: the layer and shape of the stage before are gone.
void setBuildStage(CutPlan &plan, const char *activity);

// The layer or shape a stage is on while it lives; it puts back what was
// there before, except while an exception unwinds it, so that the catch
// reads the innermost site. activity null keeps the stage's; shape is a
// plan item or a document shape (an item is named by its document shape).
class BuildSiteScope
{
public:
    BuildSiteScope(CutPlan &plan, const char *activity, const CutSetting *layer, const Shape *shape = nullptr);
    ~BuildSiteScope();
    BuildSiteScope(const BuildSiteScope &) = delete;
    BuildSiteScope &operator=(const BuildSiteScope &) = delete;

private:
    CutPlan &m_plan;
    BuildSite m_outer;
    int m_exceptions;
};

// "There is not enough memory to build the job" with the stage, layer and
// shape of site, as far as it knows them.
QString outOfMemoryText(const BuildSite &site);
