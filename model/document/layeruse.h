#pragma once

// Which of the program's layers the open document uses, counted over its
// shapes, and the per-run turn of the used layers' auto-rotating fills.

#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"

class Shape;

// Calls fn for every record of the program's vector and image layer lists.
template <class Fn>
void forEachLayer(Fn &&fn)
{
    const AppState &state = appState();
    for (const QList<CutSetting *> *list : {&state.defaultVectorCuts, &state.defaultImageCuts}) {
        for (CutSetting *c : *list) {
            if (c)
                fn(c);
        }
    }
}

// The vector layers in use, then the image layers in use, in list order.
QList<CutSetting *> usedLayers();

// Sets every layer's shapeTally to the number of the open document's shapes
// on it (0 for all without a document).
void tallyLayerUse();

// Every layer's use count, and every palette entry's, set to what the open
// document's shapes give (fromDocument), else to 0: a document that goes
// takes its shapes without releasing their layers one by one.
void setLayerUse(bool fromDocument);

// Adds the use of every shape of a shape list (from its first node, groups
// walked, virtual arrays skipped) to its layer's shapeTally.
void countLayerUse(Shape *first);

// Some used vector layer with output on has a fill sub-layer that turns by
// a non-zero angle every run. Changes nothing.
bool anyOutputLayerRotatesFill();

// Turns the fills of every used vector layer with output on by one run's
// angle, so the next job fills at the new angle; true when any changed.
bool advanceAutoRotateLayers();
