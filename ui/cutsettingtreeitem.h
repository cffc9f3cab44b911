#pragma once

// The layer list's row item, and the calls that keep a row's layer in its
// column 0 data, where the cell widgets read it.

#include <QTreeWidgetItem>

class CutSetting;

// The layer is also kept in column 0's user-role data, as a 64-bit integer.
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
