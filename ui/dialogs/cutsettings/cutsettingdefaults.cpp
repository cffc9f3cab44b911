// The device's default layers from the editor: making the edited layer the
// default of its palette index or of every index, and resetting the layer
// to its default. The device's lists change at once, the layer with OK.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "ui/alerts/alertbox.h"
#include "ui/machine/keyboardmodifiers.h"

using namespace cutsettings;

namespace {

// Image and non-image layers have independent defaults.
bool isImageLayer(const CutSetting &layer)
{
    // The first sublayer decides; a layer without sublayers counts as non-image.
    return layer.subLayerCount() > 0 && layer.subLayer(0).type == CutType_Image;
}

const QList<CutSetting *> &defaultsOf(const LaserDevice &device, bool image)
{
    return image ? device.defaultImageCuts : device.defaultVectorCuts;
}

QString builtInName(int index)
{
    // Pads to two digits: 5 gives "C05" and 12 gives "C12".
    return QString::asprintf("C%02d", index);
}

template <class Dialog>
void makeDefault(Dialog &d)
{
    LaserDevice *device = editorDevice(d.protocol);
    if (!device)
        return;
    // Must run before workingCopy is read below, so that the default is made from what the form
    // shows.
    d.SaveSettings();
    const bool image = isImageLayer(d.workingCopy);
    const int index = d.workingCopy.paletteIndex();
    QList<CutSetting *> list;
    // The device takes a whole list, so the defaults of the other indexes are carried over and
    // only the one with this index is replaced. Null entries are dropped.
    for (CutSetting *c : defaultsOf(*device, image)) {
        if (c && c->paletteIndex() != index)
            list.append(c);
    }
    list.append(&d.workingCopy);
    device->setDefaultCutList(list, image);
}

template <class Dialog>
void makeDefaultForAll(Dialog &d)
{
    LaserDevice *device = editorDevice(d.protocol);
    if (!device)
        return;
    // Asked before SaveSettings(), so a refusal leaves the working copy and the device as they
    // were.
    if (!showAlertQuestion(Dialog::tr("Make Default for All Layers"),
                           Dialog::tr("Are you sure you want to make this the default for all layers on this device?"),
                           true, false, &d))
        return;
    d.SaveSettings();
    const bool image = isImageLayer(d.workingCopy);
    // Each palette layer keeps its name, palette entry and priority.
    QList<CutSetting> records;
    for (const CutSetting *paletteLayer : defaultCutSettingList(image)) {
        if (!paletteLayer)
            continue;
        CutSetting record(*paletteLayer);
        record.copyFrom(d.workingCopy, -1);
        records.append(record);
    }
    // The pointers are collected only after all records are in place, because appending to the
    // list may move its elements and leave earlier pointers dangling.
    QList<CutSetting *> list;
    for (CutSetting &r : records)
        list.append(&r);
    device->setDefaultCutList(list, image);
}

template <class Dialog>
void resetToDefault(Dialog &d, bool restoreImageAfterShift)
{
    const LaserDevice *device = editorDevice(d.protocol);
    if (!device)
        return;
    CutSetting &w = d.workingCopy;
    // Read before the copies below overwrite the layer, as both the choice of list and the later
    // type repair depend on it.
    const bool image = isImageLayer(w);
    const int index = w.paletteIndex();
    const CutSetting *found = nullptr;
    // There is no break, so the last of several defaults with the same index wins.
    for (const CutSetting *c : defaultsOf(*device, image)) {
        if (c && c->paletteIndex() == index)
            found = c;
    }
    // Holding Shift asks for the built-in values even when the device has a stored default.
    const bool builtIn = heldKeyboardModifiers().testFlag(Qt::ShiftModifier);
    if (builtIn || !found) {
        w.copyFrom(CutSetting(), -1);
        w.name = builtInName(index);
    } else {
        w.copyFrom(*found, -1);
        w.name = found->name.isEmpty() ? builtInName(index) : found->name;
    }
    // Without Shift an image layer is made an image again in both editors, even if no stored
    // default was found. With Shift it depends on the caller's flag.
    if (image && (!builtIn || restoreImageAfterShift))
        w.subLayer(0).type = CutType_Image;
    // Comes after the name and type are settled, so the form loads the finished layer.
    d.LoadSettings();

    // The tab values have a second, live copy for editing, which is brought in line with the reset
    // layer before the two tab handlers run.
    TabSettings &live = w.editingTabSettings;
    live.tabsEnabled = w.hasTabsEnabled();
    live.manualTabs = w.manualTabs;
    live.tabSize = w.tabSize;
    live.tabCount = w.tabCount;
    live.tabSpacing = w.tabSpacing;
    live.tabCutPower = w.tabCutPower;
    live.skipInnerTabs = w.skipInnerTabs;
    d.TabsTypeChanged();
    d.TabGenChanged(live.tabsEnabled, live.manualTabs);

    // An index outside the targets gives null, and then no shapes are marked. The repaint is sent
    // either way.
    const CutSetting *layer =
        d.currentLayer >= 0 && d.currentLayer < d.layerTargets.size() ? d.layerTargets.at(d.currentLayer) : nullptr;
    if (ProjectDocument *doc = appState().document; doc && layer)
        doc->markLayerShapesChanged(layer->paletteEntry);
    LaserEvent::send(RepaintCanvas);
}

} // namespace

void CutSettingEdit::on_pbMakeDefault_clicked()
{
    makeDefault(*this);
}

void CutSettingEditGalvo::on_pbMakeDefault_clicked()
{
    makeDefault(*this);
}

void CutSettingEdit::on_pbMakeDefaultForAll_clicked()
{
    makeDefaultForAll(*this);
}

void CutSettingEditGalvo::on_pbMakeDefaultForAll_clicked()
{
    makeDefaultForAll(*this);
}

void CutSettingEdit::on_pbResetToDefault_clicked()
{
    // True turns an image layer back into an image after a Shift reset too.
    resetToDefault(*this, true);
}

// The galvo editor makes an image layer an image again only after a reset
// to the stored default.
void CutSettingEditGalvo::on_pbResetToDefault_clicked()
{
    resetToDefault(*this, false);
}
