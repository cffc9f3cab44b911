// The sub-layer tab bar of both editors.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include <QTabBar>

namespace {

// Least form (cut settings editor, sub-layer tabs): one tab per sub-layer
// with its type's icon and "%1 %2" label, and the current tab; the colours
// of switched-off sub-layers, the button limits and the bar's shape come
// with the sub-layer work.
template <class Dialog, class IconOf>
void rebuildTabs(Dialog &d, int select, IconOf iconOf)
{
    if (d.updating || d.switchingSubLayer)
        return;
    QTabBar *bar = d.form->tabCuts;
    const QSignalBlocker block(bar);
    if (bar->count() > 0)
        d.currentSubLayer = bar->currentIndex();
    while (bar->count() > 0)
        bar->removeTab(bar->count() - 1);
    if (select >= 0)
        d.currentSubLayer = select;
    for (int i = 0; i < d.workingCopy.subLayerCount(); ++i) {
        const CutSubLayer &sub = d.workingCopy.subLayer(i);
        const QIcon *icon = iconOf(sub.type);
        if (!icon) {
            bar->addTab(QString());
            continue;
        }
        const QString name = sub.subname.isEmpty() ? cutTypeDisplayName(sub.type) : sub.subname;
        bar->addTab(*icon, QStringLiteral("%1 %2").arg(name).arg(i + 1));
    }
    bar->setCurrentIndex(d.currentSubLayer);
}

} // namespace

void CutSettingEdit::RebuildSubLayerTabs(int select)
{
    rebuildTabs(*this, select, [this](qint32 type) -> const QIcon * {
        switch (type) {
        case CutType_Line:
            return &iconCut;
        case CutType_Fill:
            return &iconFill;
        case CutType_OffsetFill:
            return &iconOffsetFill;
        default:
            return nullptr;
        }
    });
}

void CutSettingEditGalvo::RebuildSubLayerTabs(int select)
{
    rebuildTabs(*this, select, [this](qint32 type) -> const QIcon * {
        switch (type) {
        case CutType_Line:
            return &iconCut;
        case CutType_Fill:
            return &iconFill;
        case CutType_OffsetFill:
            return &iconOffsetFill;
        case CutType_Image:
            return &iconImage;
        default:
            return nullptr;
        }
    });
}

// Least form (cut settings editor, sub-layer tabs).
void CutSettingEdit::on_tabMoved(int, int)
{
    ignoreTabChange = true;
}

// Least form (cut settings editor, sub-layer tabs).
void CutSettingEditGalvo::on_tabMoved(int, int)
{
    ignoreTabChange = true;
}
