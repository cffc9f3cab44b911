/*
 * Builds, resets and queries a layer's processing record. A new record starts with a palette entry
 * of its own and one default sub-layer, and the queries scan the sub-layers, answering false when
 * there are none.
 */
#include "model/cutsetting.h"

#include <algorithm>

CutSetting::CutSetting()
{
    paletteEntry = new LayerPaletteEntry;
    paletteEntry->owned = true;
    subLayers.append(CutSubLayer());
    resetToDefaults();
}

CutSetting::~CutSetting()
{
    // An entry not marked owned belongs to someone else and must outlive this record.
    if (paletteEntry && paletteEntry->owned)
        delete paletteEntry;
}

// The palette entry, ordinal, use count and editingTabs stay as they are.
void CutSetting::resetToDefaults()
{
    subLayers.clear();
    subLayers.append(CutSubLayer());
    frame = true;
    doOutput = true;
    hide = false;
    tabs = TabSettings();
    editingTabSettings = TabSettings();
}

bool CutSetting::isTool() const
{
    return !subLayers.isEmpty() && subLayers.first().type == 5;
}

bool CutSetting::hasLine() const
{
    return std::any_of(subLayers.cbegin(), subLayers.cend(),
                       [](const CutSubLayer &s) { return s.type == 0; });
}

bool CutSetting::hasTabsEnabled() const
{
    return std::any_of(subLayers.cbegin(), subLayers.cend(),
                       [](const CutSubLayer &s) { return s.tabsEnabled; });
}

const TabSettings &CutSetting::tabSettingsInUse() const
{
    return editingTabs ? editingTabSettings : tabs;
}
