// Fill keys, the layer list, defaults from the default document and the
// comparisons.

#include "param/fillparam.h"

#include "param/defaultparammgr.h"
#include "param/serirule.h"

#include <algorithm>
#include <cmath>

namespace {

bool near(double a, double b) { return std::fabs(a - b) < 1e-4; }

template <class Steps, class R>
SdkError layerKeys(Steps s, R &r)
{
    return s("enabled", r.enabled)("fillType", r.fillType)("penID", r.penID)("enableOutline", r.enableOutline)(
        "caclAsOne", r.caclAsOne)("enableFillEvenly", r.enableFillEvenly)("enableCrossFill", r.enableCrossFill)(
        "fillAngle", r.fillAngle)("fillSpace", r.fillSpace)("rayStartAngle", r.rayStartAngle)(
        "rayLineCount", r.rayLineCount)("startOffset", r.startOffset)("endOffset", r.endOffset)(
        "outlineOffset", r.outlineOffset)("clipType", r.clipType);
}

// Layer i from element i while both exist; the first bad element ends it.
SdkError loadLayers(const SeriObject &from, FillLayerParam *layers)
{
    SeriArray arr(utils::JsonLoad::instance);
    SdkError rc = from.getSeriArray("layer", arr);
    for (size_t i = 0; rc == SdkError::Success && i < FillParam::kLayerCount && i < arr.size(); ++i) {
        SeriObject view(utils::JsonLoad::instance);
        rc = arr.getSeriObject(i, view);
        if (rc == SdkError::Success)
            rc = layers[i].load(view);
    }
    return rc;
}

SdkError saveLayers(SeriObject &to, const FillLayerParam *layers)
{
    SeriArray arr(utils::JsonSave::instance);
    arr.reserve(FillParam::kLayerCount);
    SdkError rc = SdkError::Success;
    for (size_t i = 0; rc == SdkError::Success && i < FillParam::kLayerCount; ++i) {
        SeriObject element(utils::JsonSave::instance);
        rc = layers[i].save(element);
        if (rc == SdkError::Success)
            rc = arr.addSeriObject(std::move(element));
    }
    return rc != SdkError::Success ? rc : to.setSeriArray("layer", std::move(arr));
}

} // namespace

FillLayerParam::FillLayerParam() { DefaultParamMgr::loadDefaults("struct FillLayerParam", *this); }

SdkError FillLayerParam::load(const SeriObject &from) { return layerKeys(seri::Reader(from), *this); }
SdkError FillLayerParam::save(SeriObject &to) const { return layerKeys(seri::Writer(to), *this); }

bool FillLayerParam::isSameEffect(const FillLayerParam &o) const
{
    if (enabled != o.enabled)
        return false;
    if (!enabled)
        return true;
    if (fillType != o.fillType || fillType == 0 || fillType > 8)
        return false;
    const bool common = penID == o.penID && enableOutline == o.enableOutline && caclAsOne == o.caclAsOne
        && outlineOffset == o.outlineOffset && clipType == o.clipType;
    if (!common)
        return false;
    if (fillType <= 4) {
        if (enableCrossFill != o.enableCrossFill || fillAngle != o.fillAngle || fillSpace != o.fillSpace
            || enableFillEvenly != o.enableFillEvenly)
            return false;
        return enableFillEvenly || (near(startOffset, o.startOffset) && near(endOffset, o.endOffset));
    }
    if (fillType == 5)
        return fillSpace == o.fillSpace;
    return rayStartAngle == o.rayStartAngle && rayLineCount == o.rayLineCount;
}

bool FillLayerParam::fillAffectOnShapeRange(double &range) const
{
    range = enabled ? std::max(0.0, -outlineOffset) : 0.0;
    return true;
}

SdkError FillParam::load(const SeriObject &from)
{
    return seri::Reader(from)
        .step([&] { return loadLayers(from, layers); })("enableEdge", enableEdge)("edgeFirst", edgeFirst)(
            "simplify", simplify);
}

SdkError FillParam::save(SeriObject &to) const
{
    return seri::Writer(to)
        .step([&] { return saveLayers(to, layers); })("enableEdge", enableEdge)("edgeFirst", edgeFirst)(
            "simplify", simplify);
}

bool FillParam::isFillEnabled() const { return enabledFillLayerCount() > 0; }

bool FillParam::disableFill()
{
    const bool was = isFillEnabled();
    for (FillLayerParam &layer : layers)
        layer.enabled = false;
    return was;
}

uint64_t FillParam::enabledFillLayerCount() const
{
    return static_cast<uint64_t>(std::count_if(std::begin(layers), std::end(layers),
                                               [](const FillLayerParam &l) { return l.enabled; }));
}

bool FillParam::fillAffectOnShapeRange(double &range) const
{
    range = 0.0;
    for (const FillLayerParam &layer : layers) {
        double r = 0.0;
        layer.fillAffectOnShapeRange(r);
        range = std::max(range, r);
    }
    return true;
}

bool FillParam::isSameEffect(const FillParam &o) const
{
    if (isFillEnabled() != o.isFillEnabled())
        return false;
    if (!isFillEnabled())
        return true;
    if (enableEdge != o.enableEdge || edgeFirst != o.edgeFirst || simplify != o.simplify)
        return false;
    for (int i = 0; i < kLayerCount; ++i) {
        if (!layers[i].isSameEffect(o.layers[i]))
            return false;
    }
    return true;
}

SdkError FillParam::validate() const { return SdkError::Success; }
