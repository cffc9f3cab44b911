// The plan's layer copies brought in line with the device and the
// preferences: image sub-layers trimmed, disabled sub-layers dropped and the
// settings the machine cannot honour switched off, so later stages and the
// job writers take every copy at face value.

#include "job/builder/cutbuilder.h"

#include "app/core/appstate.h"
#include "job/jobdevice.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/cutsetting_fields.h"
#include "model/shapes/shape.h"

#include <QDebug>

namespace {

constexpr int kImageModeGrayscale = 9;
constexpr int kImageMode3dSlice = 10;
constexpr int kImageModeDot = 11;
constexpr int kScanOptIndividual = 0;

bool layerHasTabPoints(const CutSetting *layer)
{
    const ProjectDocument *doc = appState().document;
    if (!doc || !layer)
        return false;
    for (Shape *s : doc->shapesOnLayer(layer->paletteEntry))
        if (!s->activeTabs().isEmpty())
            return true;
    return false;
}

// The per-copy rules, in their order; S is the copy's first sub-layer.
void adaptCopy(CutPlan &plan, CutSetting &L, const JobDevice &protocol, bool onlyOneLaser,
               const AppPrefs *prefs)
{
    if (L.subLayerCount() == 0)
        return;
    const bool galvo = protocol.isGalvo();
    CutSubLayer &S = L.subLayer(0);
    const bool image = S.type == CutType_Image;
    const int mode = L.ditherMode;

    if (onlyOneLaser && S.enableLaser1 && S.enableLaser2)
        S.enableLaser2 = false;

    if (!galvo) {
        if (!(image && mode != kImageModeGrayscale))
            S.useDotCorrection = false;
    } else {
        if (image && (mode == kImageModeGrayscale || mode == kImageModeDot))
            S.useDotCorrection = false;
        if (L.hasLine())
            S.dotMode = false;
    }

    if (image && (mode == kImageModeGrayscale || mode == kImageModeDot))
        S.scanOpt = kScanOptIndividual;

    if (prefs) {
        if (!prefs->simpleMode) {
            if (plan.layerHasTabs.value(L.sourceLayer))
                S.overcut = 0.0f;
        } else {
            L.clearAdvancedOptions(galvo);
        }
    }

    // clearAdvancedOptions may have rewritten the list; S is fetched again.
    CutSubLayer &T = L.subLayer(0);
    if (!image && !protocol.supportsMinPower()) {
        T.minPower = 0.0f;
        T.minPower2 = 0.0f;
    }
    if (!galvo)
        T.anglePerPass = 0.0f;

    const bool hasCut = L.hasLine();
    if (!hasCut) {
        T.perforate = false;
        T.dotMode = false;
        T.leadIn = false;
        T.leadOut = false;
        T.enableCutThroughStart = false;
        T.enableCutThroughEnd = false;
        T.throughPower = 0.0f;
        T.throughPower2 = 0.0f;
        if (!(image && mode == kImageModeDot)) {
            T.startDelay = 0.0f;
            T.endDelay = 0.0f;
        }
        if (T.type == CutType_OffsetFill)
            T.scanOpt = kScanOptIndividual;
        L.manualTabs = true;
        L.editingTabSettings.manualTabs = true;
    } else {
        // The copies never regenerate tabs: the document shapes' points stand.
        L.manualTabs = true;
    }

    if ((T.type == CutType_Fill || T.type == CutType_FillAndLine) && T.floodFill
        && !protocol.supportsFloodFill())
        T.floodFill = false;

    if (!hasCut && T.type != CutType_Fill && T.type != CutType_OffsetFill)
        T.enablePPI = false;
}

} // namespace

void CutBuilder::trimImageLayers(CutPlan &plan, JobDevice *protocol)
{
    const bool galvo = protocol && protocol->isGalvo();
    for (CutSetting *copy : std::as_const(plan.layers)) {
        if (!copy || copy->subLayerCount() < 2 || copy->subLayer(0).type != CutType_Image)
            continue;
        if (galvo && copy->ditherMode == kImageMode3dSlice)
            continue;
        copy->subLayers.resize(1);
    }
}

void CutBuilder::adaptLayersToDevice(CutPlan &plan, JobDevice *protocol)
{
    QSet<const CutSetting *> adjusted;
    adaptLayersToDevice(plan, protocol, adjusted);
}

void CutBuilder::adaptLayersToDevice(CutPlan &plan, JobDevice *protocol,
                                     QSet<const CutSetting *> &adjusted)
{
    plan.layers.removeAll(nullptr);
    if (!protocol)
        return;
    const bool firstCall = adjusted.isEmpty();
    bool onlyOneLaser = false;
    bool qPulse = false;
    if (const LaserDevice *device = appState().device) {
        if (!protocol->isGalvo() && !protocol->isStreamed())
            device->getSettingBool("Laser2_OnlyOneAtOnce", onlyOneLaser);
        device->getSettingBool("EnableQPulse", qPulse);
    }
    const AppPrefs *prefs = appState().prefs;
    if (firstCall && prefs && !prefs->simpleMode) {
        for (CutSetting *layer : std::as_const(plan.usedLayers))
            plan.layerHasTabs.insert(layer, layerHasTabPoints(layer));
    }

    for (qsizetype i = plan.layers.size() - 1; i >= 0; --i) {
        CutSetting *copy = plan.layers.at(i);
        if (adjusted.contains(copy))
            continue;
        copy->subLayers.removeIf([](const CutSubLayer &s) { return !s.suboutput; });
    }
    for (CutSetting *copy : std::as_const(plan.layers)) {
        if (adjusted.contains(copy))
            continue;
        adaptCopy(plan, *copy, *protocol, onlyOneLaser, prefs);
        // A file keeps what any box takes (a fiber project opened under a
        // CO2 device, a library entry): a laser runs what its own boxes take.
        if (!protocol->isGalvo()) {
            QList<HeldLayerValue> held;
            holdToLaserFieldRanges(*copy, qPulse, &held);
            // A layer's pass copies hold its own fields alike: said once.
            for (const HeldLayerValue &v : std::as_const(held)) {
                const QString text = heldLayerValueText(v);
                if (plan.heldValues.contains(text))
                    continue;
                qDebug().noquote() << text;
                plan.heldValues.append(text);
            }
        }
        adjusted.insert(copy);
    }
}
