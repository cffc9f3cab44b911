#include "model/cutsetting.h"

CutSetting::CutSetting()
{
    paletteEntry = new LayerPaletteEntry;
    paletteEntry->owned = true;
    subLayers.append(CutSubLayer());
    resetToDefaults();
}

CutSetting::~CutSetting()
{
    if (paletteEntry && paletteEntry->owned)
        delete paletteEntry;
}

void CutSetting::resetToDefaults()
{
    subLayers.clear();
    subLayers.append(CutSubLayer());
    frame = true;
    doOutput = true;
    hide = false;
}

bool CutSetting::isTool() const
{
    return !subLayers.isEmpty() && subLayers.first().type == 5;
}
