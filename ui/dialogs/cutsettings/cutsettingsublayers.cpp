// The sub-layer tab bar of both editors: building and labelling it, adding,
// cloning, removing, renaming and switching off sub-layers, dragging and
// selecting them.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include "app/core/laserevent.h"
#include "ui/theme/core_theme.h"

#include <QApplication>
#include <QTabBar>

using namespace cutsettings;

namespace {

constexpr int kMaxSubLayers = 11;
// The workspace colour of a switched-off sub-layer's tab in the laser editor.
constexpr int kDisabledTabColor = 45;

QString tabLabel(const CutSubLayer &sub, int position)
{
    const QString name = sub.subname.isEmpty() ? cutTypeDisplayName(sub.type) : sub.subname;
    return QStringLiteral("%1 %2").arg(name).arg(position);
}

// An invalid colour gives the tab the bar's own text colour.
QColor laserTabColor(bool output)
{
    const Core_Theme *theme = appState().theme;
    if (!theme)
        return {};
    return output ? theme->paletteColor(QPalette::Text, QPalette::Active) : theme->workspaceColor(kDisabledTabColor);
}

QColor galvoTabColor(bool output)
{
    return output ? QApplication::palette().color(QPalette::Text) : QColor(Qt::red);
}

// The icon of a type that has a page in the editor, else null.
const QIcon *typeIcon(const CutSettingEdit &d, qint32 type)
{
    switch (type) {
    case CutType_Line:
        return &d.iconCut;
    case CutType_Fill:
        return &d.iconFill;
    case CutType_OffsetFill:
        return &d.iconOffsetFill;
    default:
        return nullptr;
    }
}

const QIcon *typeIcon(const CutSettingEditGalvo &d, qint32 type)
{
    switch (type) {
    case CutType_Line:
        return &d.iconCut;
    case CutType_Fill:
        return &d.iconFill;
    case CutType_OffsetFill:
        return &d.iconOffsetFill;
    case CutType_Image:
        return &d.iconImage;
    default:
        return nullptr;
    }
}

inline QColor tabColor(const CutSettingEdit &, bool output)
{
    return laserTabColor(output);
}

inline QColor tabColor(const CutSettingEditGalvo &, bool output)
{
    return galvoTabColor(output);
}

inline bool tabsMovable(const CutSettingEdit &)
{
    return true;
}

// An image layer's passes run in the order the image needs.
inline bool tabsMovable(const CutSettingEditGalvo &d)
{
    return d.workingCopy.subLayer(0).type != CutType_Image;
}

template <class Dialog>
void rebuildTabs(Dialog &d, int select)
{
    if (d.updating || d.switchingSubLayer)
        return;
    auto *f = d.form;
    QTabBar *bar = f->tabCuts;
    const QSignalBlocker block(bar);
    if (bar->count() > 0)
        d.currentSubLayer = bar->currentIndex();
    while (bar->count() > 0)
        bar->removeTab(bar->count() - 1);
    if (select >= 0)
        d.currentSubLayer = select;
    const int count = d.workingCopy.subLayerCount();
    for (int i = 0; i < count; ++i) {
        const CutSubLayer &sub = d.workingCopy.subLayer(i);
        const QIcon *icon = typeIcon(d, sub.type);
        if (!icon) {
            bar->addTab(QString());
            continue;
        }
        const int at = bar->addTab(*icon, tabLabel(sub, i + 1));
        if (!sub.suboutput)
            bar->setTabTextColor(at, tabColor(d, false));
    }
    f->btnRemoveSubLayer->setEnabled(count >= 2);
    f->btnAddSubLayer->setEnabled(count < kMaxSubLayers);
    f->btnCloneSubLayer->setEnabled(count < kMaxSubLayers);
    bar->setShape(QTabBar::RoundedNorth);
    bar->setExpanding(false);
    bar->setMovable(tabsMovable(d));
    bar->setCurrentIndex(d.currentSubLayer);
}

// The first sub-layer of the device's default for this layer's palette
// index (the last entry of that index wins), else a new one.
template <class Dialog>
CutSubLayer newSubLayer(const Dialog &d)
{
    const LaserDevice *device = editorDevice(d.protocol);
    if (!device)
        return {};
    const bool image = d.workingCopy.subLayer(0).type == CutType_Image;
    const QList<CutSetting *> &defaults = image ? device->defaultImageCuts : device->defaultVectorCuts;
    const int index = d.workingCopy.paletteIndex();
    for (auto it = defaults.crbegin(); it != defaults.crend(); ++it) {
        if (*it && (*it)->paletteIndex() == index && (*it)->subLayerCount() > 0)
            return (*it)->subLayer(0);
    }
    return {};
}

template <class Dialog>
void appendSubLayer(Dialog &d, const CutSubLayer &sub)
{
    d.workingCopy.subLayers.append(sub);
    d.RebuildSubLayerTabs(d.workingCopy.subLayerCount() - 1);
    d.LoadSettings();
}

template <class Dialog>
void addSubLayer(Dialog &d)
{
    if (d.workingCopy.subLayerCount() >= kMaxSubLayers)
        return;
    d.SaveSettings();
    appendSubLayer(d, newSubLayer(d));
}

template <class Dialog>
void cloneSubLayer(Dialog &d)
{
    if (d.workingCopy.subLayerCount() >= kMaxSubLayers)
        return;
    d.SaveSettings();
    const int shown = d.currentSubLayer >= 0 && d.currentSubLayer < d.workingCopy.subLayerCount() ? d.currentSubLayer : 0;
    appendSubLayer(d, CutSubLayer(d.workingCopy.subLayer(shown)));
    d.UpdateTabPreview();
    LaserEvent::send(RepaintCanvas);
}

template <class Dialog>
void removeSubLayer(Dialog &d)
{
    const int at = d.form->tabCuts->currentIndex();
    const int count = d.workingCopy.subLayerCount();
    if (at < 0 || at >= count || count < 2)
        return;
    d.workingCopy.subLayers.removeAt(at);
    if (d.workingCopy.subLayerCount() == 1)
        d.workingCopy.subLayer(0).suboutput = true;
    d.RebuildSubLayerTabs(-1);
    d.LoadSettings();
    d.UpdateTabPreview();
    LaserEvent::send(RepaintCanvas);
}

template <class Dialog>
void renameSubLayer(Dialog &d, const QString &text)
{
    if (d.updating)
        return;
    if (d.currentSubLayer < 0 || d.currentSubLayer >= d.workingCopy.subLayerCount())
        return;
    d.workingCopy.subLayer(d.currentSubLayer).subname = text;
    d.RebuildSubLayerTabs(-1);
}

// Not while loading, like every value-change slot: the load sets the box
// before the last fields of the sub-layer are in place, and a store then
// would write the fields of the sub-layer shown before into this one. The
// rebuild colours the tab anyway.
template <class Dialog>
void outputToggled(Dialog &d, bool on)
{
    if (d.updating)
        return;
    d.SaveSettings();
    QTabBar *bar = d.form->tabCuts;
    bar->setTabTextColor(bar->currentIndex(), tabColor(d, on));
}

template <class Dialog>
void tabMoved(Dialog &d, int from, int to)
{
    if (d.updating)
        return;
    QTabBar *bar = d.form->tabCuts;
    // Only a move that changes the current tab is followed by a tab change;
    // a flag left raised otherwise would make the next real change skip
    // its store and reload, and the form would land in another sub-layer.
    d.ignoreTabChange = bar->currentIndex() != d.currentSubLayer;
    const int count = d.workingCopy.subLayerCount();
    if (from >= 0 && to >= 0 && from < count && to < count)
        d.workingCopy.subLayers.move(from, to);
    for (int i = 0; i < bar->count() && i < count; ++i) {
        const CutSubLayer &sub = d.workingCopy.subLayer(i);
        if (typeIcon(d, sub.type))
            bar->setTabText(i, tabLabel(sub, i + 1));
    }
}

template <class Dialog>
void tabChanged(Dialog &d, int index)
{
    if (d.updating)
        return;
    if (!d.ignoreTabChange) {
        d.switchingSubLayer = true;
        d.SaveSettings();
        d.LoadSettings();
        d.UpdateTabPreview();
        d.switchingSubLayer = false;
        LaserEvent::send(RepaintCanvas);
    }
    d.currentSubLayer = index;
    d.ignoreTabChange = false;
}

} // namespace

void CutSettingEdit::RebuildSubLayerTabs(int select)
{
    rebuildTabs(*this, select);
}

void CutSettingEditGalvo::RebuildSubLayerTabs(int select)
{
    rebuildTabs(*this, select);
}

void CutSettingEdit::on_btnAddSubLayer_clicked()
{
    addSubLayer(*this);
}

void CutSettingEditGalvo::on_btnAddSubLayer_clicked()
{
    addSubLayer(*this);
}

void CutSettingEdit::on_btnCloneSubLayer_clicked()
{
    cloneSubLayer(*this);
}

void CutSettingEditGalvo::on_btnCloneSubLayer_clicked()
{
    cloneSubLayer(*this);
}

void CutSettingEdit::on_btnRemoveSubLayer_clicked()
{
    removeSubLayer(*this);
}

void CutSettingEditGalvo::on_btnRemoveSubLayer_clicked()
{
    removeSubLayer(*this);
}

void CutSettingEdit::on_txtSubLayerName_textChanged(const QString &text)
{
    renameSubLayer(*this, text);
}

void CutSettingEditGalvo::on_txtSubLayerName_textChanged(const QString &text)
{
    renameSubLayer(*this, text);
}

void CutSettingEdit::on_cbSubOutput_toggled(bool on)
{
    outputToggled(*this, on);
}

void CutSettingEditGalvo::on_cbSubOutput_toggled(bool on)
{
    outputToggled(*this, on);
}

void CutSettingEdit::on_tabMoved(int from, int to)
{
    tabMoved(*this, from, to);
}

void CutSettingEditGalvo::on_tabMoved(int from, int to)
{
    tabMoved(*this, from, to);
}

void CutSettingEdit::on_tabCuts_currentChanged(int index)
{
    tabChanged(*this, index);
}

void CutSettingEditGalvo::on_tabCuts_currentChanged(int index)
{
    tabChanged(*this, index);
}
