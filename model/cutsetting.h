#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

// Stand-ins for the layer records; the cut-settings model replaces them. They
// carry only the fields the shape model reads and writes.

// Ties a layer record to one of the 32 palette layers.
class LayerPaletteEntry
{
public:
    int32_t index = 0; // first field: written as the shape's "CutIndex"
    QColor color;
    int32_t kind = 0;   // 1 colour layer, 2 tool layer, 0 otherwise
    bool owned = false; // a private entry, freed with its CutSetting
    QString name;
    int32_t useCount = 0;
};

// One sub-layer; only its type (0 = line cut, 5 = Tool) and tab switch are
// kept here.
struct CutSubLayer
{
    int32_t type = 0;
    bool tabsEnabled = false;
};

// The tab settings of a layer. A layer keeps a main record and an editing
// record of this layout; the editing one is used while the layer editor shows
// its tabs.
struct TabSettings
{
    bool tabsEnabled = false;
    bool manualTabs = true;
    float tabSize = 0.5f;       // tab width, mm
    bool tabsUseSpacing = true; // by spacing (true) or by count
    int32_t tabCount = -1;
    int32_t tabCountMax = -1;
    bool limitMaxTabs = false;
    float tabSpacing = 50.0f;   // mm
    bool skipInnerTabs = false;
    float tabCutPower = 0.0f;   // a fraction, or a percentage above 1
};

// One layer's processing record.
class CutSetting
{
public:
    CutSetting();
    virtual ~CutSetting();
    CutSetting(const CutSetting &) = delete;
    CutSetting &operator=(const CutSetting &) = delete;

    void resetToDefaults();
    // The first sub-layer is of the Tool type.
    bool isTool() const;
    // Some sub-layer is a line cut.
    virtual bool hasLine() const;
    // Some sub-layer has its tabs switched on.
    bool hasTabsEnabled() const;
    // The editing record while editingTabs is on, else the main one.
    const TabSettings &tabSettingsInUse() const;

    QList<CutSubLayer> subLayers;
    bool frame = true;
    bool doOutput = true;
    bool hide = false;
    bool changed = false; // changed since the last output preparation
    LayerPaletteEntry *paletteEntry = nullptr;
    int32_t ordinal = -1; // -1 while no shape uses the layer
    int32_t useCount = 0;
    TabSettings tabs;
    TabSettings editingTabSettings;
    // Tab generation uses the editing record, and tabs exist without a line
    // sub-layer.
    bool editingTabs = false;
    // 0 on a layer; the sub-layer's number on the per-sub-layer copies job
    // building makes (never saved).
    int32_t sourceSubLayer = 0;
    // Set by job building when a pass depends on inner and outer order.
    bool needsInnerOuter = false;
};
