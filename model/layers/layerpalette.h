#pragma once

// The 32 palette layers the drawing is coloured by: their colours, the
// program's default layer records and tool bar, and nearest-colour matching.

#include <QColor>
#include <QList>
#include <QString>

#include <array>

class AppState;
class CutSetting;
struct LayerPaletteEntry;
class QAction;
class QFont;

// The 32 palette layers: C00-C29 (colour layers) and T1, T2 (tool layers).
int paletteSize();

// Display colour per palette index. Written only by applyPaletteFile before
// the layers are built, read-only afterwards.
std::array<QColor, 32> &layerPaletteColors();
// The colours before any "palette.json" (also a theme's layer colours).
const std::array<QRgb, 32> &defaultLayerPaletteRgb();

// Replaces the first palette colours by those of "palette.json" in the
// settings folder (an array of 1 to 32 hex strings). A missing or unusable
// file changes nothing, and says nothing.
void applyPaletteFile(const QString &settingsFolder);

// The palette entries, the vector layers (32 palette layers, then
// "VirtArray"), the image layers of the 30 colour layers and the copied image
// settings, from the palette tool bar's actions (separators skipped). Returns
// the palette actions in palette order. The main window's set-up calls it,
// then buildPaletteIcons.
QList<QAction *> buildDefaultLayers(AppState &state, const QList<QAction *> &toolBarActions);

// Frees what buildDefaultLayers made (records, the array layer's entry, the
// palette entries) and empties the lists; for whoever built them when the
// run ends.
void freeDefaultLayers(AppState &state);

// The tool bar icons and both icon lists of the state, drawn from the entries'
// colours; labels only with showLabels ("ShowPaletteLabels").
void buildPaletteIcons(AppState &state, const QList<QAction *> &toolBarActions, const QFont &windowFont,
                       bool showLabels);

// Moves the check mark of the palette actions to index and makes it current.
void setCurrentPaletteIndex(AppState &state, const QList<QAction *> &paletteActions, int index);

// Position of layer in the vector layer list, else in the image layer list,
// else -1.
int paletteIndexOfLayer(const AppState &state, const CutSetting *layer);
int paletteIndexOfLayer(const CutSetting *layer);

// The record of a palette index in the image layer list (image) or the
// vector layer list; an index outside the list gives the record at 0, an
// empty list null.
CutSetting *defaultCutSettingForLayer(int index, bool image);
// The same for the palette index selected in the main window
// (AppState::currentLayerIndex).
CutSetting *defaultCutSettingForCurrentLayer(bool image);
// A copy of the image or vector layer list sharing its records; for use at
// once: the device layer operations replace the records it holds.
QList<CutSetting *> defaultCutSettingList(bool image);
// The palette entry of an index; above 31 (or past the palette) entry 0,
// null without a palette.
LayerPaletteEntry *layerPaletteEntry(unsigned index);
// The entry of AppState::currentLayerIndex (-1 until set up: entry 0).
LayerPaletteEntry *currentLayerPaletteEntry();
// Label of a palette layer: "C05" for colour layers, "T1"/"T2" for the tool
// layers; empty outside 0-31.
QString paletteLayerLabel(int index);

// Nearest palette colour for importers: index 0-31 not excluded by the mask
// (bit i excludes index i), or -1 when none is near enough.
int nearestPaletteIndex(const QColor &color, quint64 excluded);
// The same over the 30 colour layers, or all 32 with includeTools.
int nearestPaletteIndexTools(const QColor &color, bool includeTools);

// "LooseColorMatch" (on by default): the preferences set it when applied;
// it widens the nearest-colour limit from 2560 to 15360.
void setPaletteLooseColorMatch(bool loose);
