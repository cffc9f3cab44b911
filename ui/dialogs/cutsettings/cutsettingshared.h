#pragma once

// What the laser and the galvo editor do alike, over either dialog class:
// both forms name the shared widgets the same, so one body serves both
// without a common base class.

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/layers/cutsetting.h"

#include <QListWidget>

namespace cutsettings {

inline QIcon paletteIcon(const CutSetting &layer, bool selected)
{
    const QList<QIcon> &icons = selected ? appState().paletteIconsAlt : appState().paletteIcons;
    const int index = layer.paletteIndex();
    return index >= 0 && index < icons.size() ? icons.at(index) : QIcon();
}

template <class Dialog>
void setCutSettingList(Dialog &d, const QList<CutSetting *> &layers, int index, Protocol *protocol)
{
    d.singleSetting = false;
    d.layerCopies.clear();
    d.layerTargets.clear();
    for (CutSetting *layer : layers) {
        layer->tabsResetPending = false;
        d.layerCopies.append(*layer);
        d.layerTargets.append(layer);
    }
    if (index >= 0 && index < d.layerCopies.size())
        d.SelectLayer(d.layerCopies.at(index));
    d.currentLayer = index;
    d.UpdateTabPreview();
    d.protocol = protocol;
    d.FillPalette();
    d.LoadSettings();
}

template <class Dialog>
void setCutSetting(Dialog &d, CutSetting *setting, Protocol *protocol)
{
    d.singleSetting = true;
    d.workingCopy = *setting;
    d.layerCopies.clear();
    d.workingCopy.tabsResetPending = false;
    d.layerCopies.append(d.workingCopy);
    d.layerTargets = {setting};
    d.currentLayer = 0;
    d.UpdateTabPreview();
    d.protocol = protocol;
    d.FillPalette();
    d.form->lwPalette->hide();
    d.LoadSettings();
}

// A linked layer shows its library entry's settings under its own name and
// place in the palette.
template <class Dialog>
void selectLayer(Dialog &d, const CutSetting &layer)
{
    CutSetting shown(layer);
    if (shown.hasValidLink()) {
        if (CutSetting *entry = shown.resolved(); entry && entry != &shown) {
            // The entry's own record has no link; the layer keeps its own.
            shown.copyFrom(*entry, -1);
            shown.linkPath = layer.linkPath;
        }
    }
    // A copy keeps the name, the palette entry and the priority of layer.
    shown.name = layer.name;
    shown.priority = layer.priority;
    d.workingCopy = shown;
}

template <class Dialog>
void fillPalette(Dialog &d)
{
    QListWidget *list = d.form->lwPalette;
    d.updating = true;
    list->clear();
    list->setMaximumWidth(44);
    for (int row = 0; row < d.layerCopies.size(); ++row) {
        const CutSetting &layer = d.layerCopies.at(row);
        auto *item = new QListWidgetItem(list);
        item->setData(Qt::UserRole, row);
        item->setToolTip(layer.name);
        if (row == d.currentLayer) {
            item->setIcon(paletteIcon(layer, true));
            item->setSelected(true);
        } else {
            item->setIcon(paletteIcon(layer, false));
        }
    }
    list->setCurrentRow(d.currentLayer);
    d.updating = false;
}

template <class Dialog>
void paletteRowChanged(Dialog &d, int row)
{
    if (d.updating)
        return;
    QListWidget *list = d.form->lwPalette;
    const int count = int(d.layerCopies.size());
    if (d.currentLayer >= 0 && d.currentLayer < count) {
        if (QListWidgetItem *item = list->item(d.currentLayer))
            item->setIcon(paletteIcon(d.layerCopies.at(d.currentLayer), false));
    }
    d.SaveSettings();
    if (row < 0 || row >= count)
        return;
    d.currentLayer = row;
    if (QListWidgetItem *item = list->item(row))
        item->setIcon(paletteIcon(d.layerCopies.at(row), true));
    d.SelectLayer(d.layerCopies.at(row));
    d.LoadSettings();
    d.UpdateTabPreview();
    LaserEvent::send(RepaintCanvas);
}

} // namespace cutsettings
