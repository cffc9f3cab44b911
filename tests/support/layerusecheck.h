#pragma once

// The use counts of the program's layers and palette entries against the
// shapes of the open document: a layer with shapes is listed and saved only
// while its count says so.

#include "app/core/appstate.h"
#include "model/document/layeruse.h"
#include "model/layers/cutsetting.h"

#include <QMap>

#include <string>

// Empty when every layer's and every palette entry's use count equals the
// document's shapes on it; else one line per count that differs.
inline std::string layerUseMismatches()
{
    tallyLayerUse();
    std::string out;
    QMap<const LayerPaletteEntry *, int> entryShapes;
    forEachLayer([&](CutSetting *c) {
        if (c->paletteEntry)
            entryShapes[c->paletteEntry] += c->shapeTally;
        if (c->useCount != c->shapeTally)
            out += "layer " + std::to_string(c->paletteIndex()) + (c->isImage() ? " (image)" : "") + ": count " +
                   std::to_string(c->useCount) + ", shapes " + std::to_string(c->shapeTally) + "\n";
    });
    for (auto it = entryShapes.cbegin(); it != entryShapes.cend(); ++it) {
        if (it.key()->useCount != it.value())
            out += "palette entry " + std::to_string(it.key()->index) + ": count " +
                   std::to_string(it.key()->useCount) + ", shapes " + std::to_string(it.value()) + "\n";
    }
    return out;
}
