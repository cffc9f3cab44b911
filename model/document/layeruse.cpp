// The layer-use walks, in the document layer rather than with the layers
// because they read the open document's shapes as well as the layer lists.

#include "model/document/layeruse.h"

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"

// Works out which layers the document's shapes use. The recursive walk adds to each layer's
// shapeTally, a scratch count that has to be zeroed beforehand; setLayerUse then copies it to
// useCount and sums it per palette entry. The queries and the auto-rotate step read useCount, so a
// tally alone changes nothing for them.
void countLayerUse(Shape *first)
{
    for (Shape *s = first; s; s = static_cast<Shape *>(s->next)) {
        if (s->type() == ShapeType::Group) {
            countLayerUse(static_cast<GroupShape *>(s)->firstChild());
            continue;
        }
        if (s->type() == ShapeType::VirtualArray)
            continue;
        // A shape without a layer is not counted.
        if (s->layer)
            ++s->layer->shapeTally;
    }
}

QList<CutSetting *> usedLayers()
{
    AppState &state = appState();
    QList<CutSetting *> layers;
    for (CutSetting *c : std::as_const(state.defaultVectorCuts)) {
        if (c && c->useCount > 0)
            layers.append(c);
    }
    for (CutSetting *c : std::as_const(state.defaultImageCuts)) {
        if (c && c->useCount != 0)
            layers.append(c);
    }
    return layers;
}

// Zeroes first because the walk only adds; a second call would otherwise double the counts.
void tallyLayerUse()
{
    forEachLayer([](CutSetting *c) { c->shapeTally = 0; });
    if (const ProjectDocument *doc = appState().document)
        countLayerUse(doc->firstShape());
}

void setLayerUse(bool fromDocument)
{
    if (fromDocument)
        tallyLayerUse();
    else
        forEachLayer([](CutSetting *c) { c->shapeTally = 0; });
    // Cleared before the summing below, since layers can share an entry: two with 3 and 2 shapes
    // give it 5.
    for (LayerPaletteEntry *entry : std::as_const(appState().palette)) {
        if (entry)
            entry->useCount = 0;
    }
    forEachLayer([](CutSetting *c) {
        c->useCount = c->shapeTally;
        if (c->paletteEntry)
            c->paletteEntry->useCount += c->useCount;
    });
}

bool anyOutputLayerRotatesFill()
{
    for (const CutSetting *c : std::as_const(appState().defaultVectorCuts)) {
        if (!c || c->useCount == 0 || !c->doOutput)
            continue;
        for (const CutSubLayer &s : c->subLayers) {
            // A NaN angle counts as turning, like any other non-zero one.
            if (s.type == CutType_Fill && s.suboutput && s.autoRotate && !(s.anglePerPass == 0.0f))
                return true;
        }
    }
    return false;
}

bool advanceAutoRotateLayers()
{
    bool changed = false;
    for (CutSetting *c : std::as_const(appState().defaultVectorCuts)) {
        // No early exit, so every qualifying layer is turned, not just the first.
        if (c && c->useCount != 0 && c->doOutput && c->advanceAutoRotate())
            changed = true;
    }
    return changed;
}
