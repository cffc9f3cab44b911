#pragma once

// The name tables of layer records, sub-layer types and image modes, read by
// the record's name look-ups and by its file forms' readers and writers.

#include <QString>

#include <span>

// Sub-layer type names, indexed by type + 1: "" first, then "Cut", "Scan",
// "Offset", "Scan+Cut", "Image", "Tool". The one table read by the mode name
// of a layer and by the layer settings' readers and writers.
std::span<const QString> cutModeNames();

// Image modes ("ditherMode") in mode order: key name of the file forms,
// display name, tool tip source text (translated in the context QObject, %1
// the product name) and its disambiguation.
struct ImageModeInfo
{
    const char *key;
    const char *displayName;
    const char *tooltip;
    const char *disambiguation;
};
std::span<const ImageModeInfo> imageModeTable();
