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

// One sub-layer: its type (5 = Tool) and the values variable text shows.
struct CutSubLayer
{
    int32_t type = 0;
    float minPower = 20.0f;     // percent, "minPower"
    float maxPower = 20.0f;     // percent, "maxPower"
    int32_t frequency = 20000;  // Hz, "frequency"
    float speed = 100.0f;       // mm/s, "speed"
    float zOffset = 0.0f;       // mm, "zOffset"
    int32_t numPasses = 1;      // "numPasses"
    float interval = 0.1f;      // mm, "interval"
    float QPulseWidth = 200.0f; // ns, "QPulseWidth"
};

// One layer's processing record.
class CutSetting
{
public:
    CutSetting();
    ~CutSetting();
    CutSetting(const CutSetting &) = delete;
    CutSetting &operator=(const CutSetting &) = delete;

    void resetToDefaults();
    // The first sub-layer is of the Tool type.
    bool isTool() const;
    // Writable first sub-layer (the list detaches first).
    CutSubLayer *subLayersData();
    // "", "Cut", "Scan", "Offset", "Scan+Cut", "Image", "Tool" at type + 1.
    QString modeName() const;

    QList<CutSubLayer> subLayers;
    QString name;       // "name"
    float dpi = 254.0f; // "dpi"
    bool frame = true;
    bool doOutput = true;
    bool hide = false;
    bool changed = false; // changed since the last output preparation
    LayerPaletteEntry *paletteEntry = nullptr;
    int32_t ordinal = -1; // -1 while no shape uses the layer
    int32_t useCount = 0;
};
