// The builder's site record and the words of its out-of-memory box.

#include "job/builder/buildsite.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/shape.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

namespace BuildStage {
// Records what a build is working on and turns that record into the message for running out of
// memory. setBuildStage starts a fresh record, and a BuildSiteScope narrows it to a layer or shape
// while it lives. The record sits in the plan, so it survives the unwinding of the stage's stack.
// The stage words are only marked for translation here; outOfMemoryText translates them when it
// builds its sentence.
const char *const Flatten = QT_TRANSLATE_NOOP("CutBuilder", "flattening the shapes");
const char *const Checks = QT_TRANSLATE_NOOP("CutBuilder", "checking for duplicate and open shapes");
const char *const Layers = QT_TRANSLATE_NOOP("CutBuilder", "preparing the layers");
const char *const Ordering = QT_TRANSLATE_NOOP("CutBuilder", "ordering the shapes");
const char *const InnerOuter = QT_TRANSLATE_NOOP("CutBuilder", "computing inner and outer shapes");
const char *const FillOutlines = QT_TRANSLATE_NOOP("CutBuilder", "grouping the outlines of a fill layer");
const char *const Raster = QT_TRANSLATE_NOOP("CutBuilder", "rasterizing vectors and images");
const char *const FloodFill = QT_TRANSLATE_NOOP("CutBuilder", "rasterizing flood fills");
const char *const OffsetFill = QT_TRANSLATE_NOOP("CutBuilder", "generating offset fills");
const char *const Slices = QT_TRANSLATE_NOOP("CutBuilder", "generating 3D slices");
const char *const Images = QT_TRANSLATE_NOOP("CutBuilder", "engraving images together");
const char *const Optimize = QT_TRANSLATE_NOOP("CutBuilder", "optimizing the cut order");
const char *const Finish = QT_TRANSLATE_NOOP("CutBuilder", "finishing the output paths");
const char *const Writing = QT_TRANSLATE_NOOP("CutBuilder", "writing the job for the machine");
} // namespace BuildStage

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CutBuilder", text);
}

} // namespace

void setBuildStage(CutPlan &plan, const char *activity)
{
    plan.site = BuildSite{};
    plan.site.activity = activity;
}

// Saves the whole site, then overwrites only what it was given, so a null layer keeps the outer
// scope's layer. The exception count taken here lets the destructor tell a normal exit from
// unwinding, even if another exception was already in flight.
BuildSiteScope::BuildSiteScope(CutPlan &plan, const char *activity, const CutSetting *layer, const Shape *shape)
    : m_plan(plan), m_outer(plan.site), m_exceptions(std::uncaught_exceptions())
{
    BuildSite &site = plan.site;
    if (activity)
        site.activity = activity;
    if (layer)
        site.layer = layer->name;
    if (shape) {
        // The second argument is the fallback: a shape without an entry in itemSource names
        // itself.
        const Shape *named = plan.itemSource.value(const_cast<Shape *>(shape), const_cast<Shape *>(shape));
        site.shapeType = int(named->type());
        // Emptied for other types, so that an outer scope's image is not reported together with
        // this shape.
        site.imageFile = named->type() == ShapeType::Bitmap ? static_cast<const BitmapShape *>(named)->sourceFile
                                                            : QString();
    }
}

BuildSiteScope::~BuildSiteScope()
{
    if (std::uncaught_exceptions() == m_exceptions)
        m_plan.site = std::move(m_outer);
}

QString outOfMemoryText(const BuildSite &site)
{
    QString text = tr("There is not enough memory to build the job");
    if (!site.activity && site.layer.isEmpty() && site.shapeType < 0)
        return text + QLatin1Char('.');
    // For the ordering stage, layer 'Cut' and an image at parts/logo.png this gives "It ran out
    // while ordering the shapes on layer 'Cut' (image 'logo.png')". The shape type is named only
    // when there is no image file, and a type below 0 means no shape is known.
    QString where = site.activity ? tr("It ran out while %1").arg(tr(site.activity)) : tr("It ran out");
    if (!site.layer.isEmpty())
        where += tr(" on layer '%1'").arg(site.layer);
    if (!site.imageFile.isEmpty())
        where += tr(" (image '%1')").arg(QFileInfo(site.imageFile).fileName());
    else if (site.shapeType >= 0)
        where += tr(" (shape: %1)").arg(shapeTypeName(site.shapeType));
    return text + QStringLiteral(".\n\n") + where + QLatin1Char('.');
}
