// Layers are matched by palette index. A layer taken from the device is
// copied into the program's record rather than put in its place: shapes,
// undo steps and the layer panel hold the records of these lists, so a
// record must never be freed under them.

#include "model/document/devicelayers.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"

#include <QHash>

namespace {

const QString kJczFiber = QStringLiteral("JCZFiber");

bool loadsDefaultLayers()
{
    const AppPrefs *prefs = appState().prefs;
    return !prefs || prefs->loadDefaultCutLayers;
}

QHash<int, const CutSetting *> byPaletteIndex(const QList<CutSetting *> &layers)
{
    QHash<int, const CutSetting *> index;
    for (const CutSetting *layer : layers) {
        if (layer)
            index.insert(layer->paletteIndex(), layer);
    }
    return index;
}

// The device's layer in the program's record: its settings, sub-layers,
// library link and name; the record keeps its palette entry (the same
// index) and its use by shapes.
void copyInto(CutSetting &target, const CutSetting &source)
{
    target.copyFrom(source, -1);
    target.name = source.name;
}

void resetLayer(CutSetting &layer, int index, bool image)
{
    layer.copyFrom(CutSetting(), -1);
    layer.name = QString::asprintf("C%02d", index);
    if (image)
        layer.subLayer(0).type = CutType_Image;
}

void applyList(const QList<CutSetting *> &program, const QList<CutSetting *> &device, bool image)
{
    const QHash<int, const CutSetting *> stored = byPaletteIndex(device);
    for (CutSetting *layer : program) {
        if (!layer || (!image && layer->isTool()))
            continue;
        const int index = layer->paletteIndex();
        if (const CutSetting *source = stored.value(index))
            copyInto(*layer, *source);
        else
            resetLayer(*layer, index, image);
    }
}

void restoreList(const QList<CutSetting *> &program, const QList<CutSetting *> &device)
{
    const QHash<int, const CutSetting *> stored = byPaletteIndex(device);
    for (CutSetting *layer : program) {
        if (!layer)
            continue;
        if (const CutSetting *source = stored.value(layer->paletteIndex()))
            copyInto(*layer, *source);
    }
}

// The 32 palette layers; the array layer has no palette index to be found
// by again.
QList<CutSetting *> paletteLayers(const QList<CutSetting *> &layers)
{
    QList<CutSetting *> list;
    for (CutSetting *layer : layers) {
        if (layer && layer->paletteIndex() >= 0 && layer->paletteIndex() <= 31)
            list.append(layer);
    }
    return list;
}

} // namespace

void applyDeviceDefaultLayers()
{
    if (!loadsDefaultLayers()) {
        restoreDeviceLayers();
        return;
    }
    AppState &state = appState();
    const LaserDevice *device = state.device;
    if (!device)
        return;
    applyList(state.defaultVectorCuts, device->defaultVectorCuts, false);
    applyList(state.defaultImageCuts, device->defaultImageCuts, true);
    LaserEvent::send(LayersChanged);
}

void restoreDeviceLayers()
{
    AppState &state = appState();
    const LaserDevice *device = state.device;
    if (!device)
        return;
    if (device->name == kJczFiber
        && (!device->jczVectorCuts.isEmpty() || !device->jczImageCuts.isEmpty())) {
        restoreList(state.defaultVectorCuts, device->jczVectorCuts);
        restoreList(state.defaultImageCuts, device->jczImageCuts);
    } else {
        // What the reader sets outside the record (the layer templates)
        // is what this is for; the record itself goes.
        AppPrefs scratch;
        scratch.loadFile(settingsFolder() + QStringLiteral("/prefs.ini"));
    }
    LaserEvent::send(LayersChanged);
}

void storeLayersInDevice(bool notify)
{
    AppState &state = appState();
    LaserDevice *device = state.device;
    if (!device || loadsDefaultLayers())
        return;
    if (device->name == kJczFiber) {
        device->setCutList(paletteLayers(state.defaultVectorCuts), false);
        device->setCutList(paletteLayers(state.defaultImageCuts), true);
    }
    if (notify)
        LaserEvent::send(DeviceChanged);
}
