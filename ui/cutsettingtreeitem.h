#pragma once

#include <QTreeWidgetItem>

class CutSetting;

// One row of the layer list. The layer is also kept in column 0's user-role
// data (as a 64-bit integer), where the cell widgets read it.
class CutSettingTreeItem : public QTreeWidgetItem
{
public:
    CutSettingTreeItem() : QTreeWidgetItem(0) {}
    ~CutSettingTreeItem() override;

    CutSetting *cutSetting = nullptr; // in AppState's layer lists, not owned
};

// The layer stored in an item's column 0 user-role data, or null.
CutSetting *layerOfItem(const QTreeWidgetItem *item);
// Stores layer as the item's column 0 user-role data.
void setLayerOfItem(QTreeWidgetItem *item, CutSetting *layer);
