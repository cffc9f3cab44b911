// Stores and reads back a layer list row's layer as an integer in its column 0
// data, for the cell widgets, which hold only the item.

#include "ui/cutsettingtreeitem.h"

CutSettingTreeItem::~CutSettingTreeItem() = default;

CutSetting *layerOfItem(const QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    return reinterpret_cast<CutSetting *>(quintptr(item->data(0, Qt::UserRole).toLongLong()));
}

void setLayerOfItem(QTreeWidgetItem *item, CutSetting *layer)
{
    item->setData(0, Qt::UserRole, qlonglong(quintptr(layer)));
}
