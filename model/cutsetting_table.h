#pragma once

#include <QString>

#include <span>

// Sub-layer type names, indexed by type + 1: "" first, then "Cut", "Scan",
// "Offset", "Scan+Cut", "Image", "Tool". The one table read by the mode name
// of a layer and by the layer settings' readers and writers.
std::span<const QString> cutModeNames();
