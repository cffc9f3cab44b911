// Maps a switch cell's column to its layer property and pushes the change;
// the show cell stores the inverse, as the layer keeps a hide flag.

#include "ui/cutcheckbox.h"

#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"
#include "model/undo/undochangecutsetting.h"
#include "ui/cutsettingtreeitem.h"

CutCheckBox::CutCheckBox(QWidget *parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::stateChanged, this, &CutCheckBox::checkChanged);
}

CutCheckBox::~CutCheckBox() = default;

void CutCheckBox::checkChanged(int state)
{
    if (updating)
        return;
    CutSetting *layer = layerOfItem(item);
    if (!layer)
        return;
    const bool on = state != Qt::Unchecked;
    qint32 property = -1;
    bool value = on;
    switch (column) {
    case 3: property = CutProp_Frame; break;
    case 4: property = CutProp_DoOutput; break;
    case 5: property = CutProp_Hide; value = !on; break;
    case 6: property = CutProp_RunBlower; break;
    default: return;
    }
    appState().undoManager->push(new UndoChangeCutSetting(layer, property, value, 0));
}
