// Pushes a mode choice onto the undo stack, and keeps the wheel from changing
// a row's mode while the user scrolls the layer list.

#include "ui/cutcombobox.h"

#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"
#include "model/undo/undochangecutsetting.h"
#include "ui/cutsettingtreeitem.h"

#include <QTreeWidgetItem>

CutComboBox::CutComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, &CutComboBox::changeItem);
}

CutComboBox::~CutComboBox() = default;

void CutComboBox::wheelEvent(QWheelEvent *event)
{
    QWidget::wheelEvent(event);
}

void CutComboBox::changeItem(int index)
{
    if (updating || index < 0 || !item)
        return;
    item->setText(column, currentText());
    CutSetting *layer = layerOfItem(item);
    if (layer && column == 2)
        appState().undoManager->push(new UndoChangeCutSetting(layer, CutProp_Type, qint32(index), 0));
}
