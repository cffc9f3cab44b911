#include "model/cutsetting.h"

#include <iterator>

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

CutSubLayer *CutSetting::subLayersData()
{
    if (subLayers.isEmpty())
        subLayers.append(CutSubLayer());
    return subLayers.data();
}

QString CutSetting::modeName() const
{
    static const char *const names[] = {"", "Cut", "Scan", "Offset", "Scan+Cut", "Image", "Tool"};
    const int type = subLayers.isEmpty() ? 0 : subLayers.first().type;
    // Type 3 has no name of its own.
    if (type < 0 || type == 3 || type + 1 >= int(std::size(names)))
        return QString();
    return QString::fromLatin1(names[type + 1]);
}
