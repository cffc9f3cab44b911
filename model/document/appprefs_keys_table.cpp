// The plain keys of prefs.ini that the record keeps, spelled as the file
// spells them.

#include "model/document/appprefs_keys.h"

#include "model/document/appprefs.h"

namespace {

const AppPrefsKey<bool> kBoolKeys[] = {
    {"UseImageCache", [](AppPrefs &p) -> bool & { return p.useImageCache; }},
    {"MatchToolLayerColors", [](AppPrefs &p) -> bool & { return p.matchToolLayerColors; }},
    {"GroupImportedShapes", [](AppPrefs &p) -> bool & { return p.groupImportedShapes; }},
    {"DXFAutoDetectUnits", [](AppPrefs &p) -> bool & { return p.dxfAutoDetectUnits; }},
    {"DxfIgnoreText", [](AppPrefs &p) -> bool & { return p.dxfIgnoreText; }},
    {"DXFExportArcs", [](AppPrefs &p) -> bool & { return p.dxfExportArcs; }},
    {"Hpgl_1000", [](AppPrefs &p) -> bool & { return p.hpgl1000; }},
    {"Svg96dpi", [](AppPrefs &p) -> bool & { return p.svg96dpi; }},
    {"SvgAutoDpi", [](AppPrefs &p) -> bool & { return p.svgAutoDpi; }},
    {"ImportHiddenAILayers", [](AppPrefs &p) -> bool & { return p.importHiddenAILayers; }},
    {"SaveSelectionPrefsToProject", [](AppPrefs &p) -> bool & { return p.saveSelectionPrefsToProject; }},
    {"SaveJobOriginPrefsToProject", [](AppPrefs &p) -> bool & { return p.saveJobOriginPrefsToProject; }},
    {"Optimize_OptimizeCuts", [](AppPrefs &p) -> bool & { return p.optimizeCuts; }},
    {"Optimize_CutPriority", [](AppPrefs &p) -> bool & { return p.cutPriority; }},
    {"Optimize_InnerToOuter", [](AppPrefs &p) -> bool & { return p.optimize.innerToOuter; }},
    {"Optimize_ByDirection", [](AppPrefs &p) -> bool & { return p.optimize.byDirection; }},
    {"Optimize_ReduceTravel", [](AppPrefs &p) -> bool & { return p.optimize.reduceTravel; }},
    {"Optimize_HideBacklash", [](AppPrefs &p) -> bool & { return p.optimize.hideBacklash; }},
    {"Optimize_ReduceDirChanges", [](AppPrefs &p) -> bool & { return p.optimize.reduceDirChanges; }},
    {"Optimize_OptimalEntryPoint", [](AppPrefs &p) -> bool & { return p.optimize.optimalEntryPoint; }},
    {"Optimize_ChooseCorners", [](AppPrefs &p) -> bool & { return p.optimize.chooseCorners; }},
    {"Optimize_AllowReverse", [](AppPrefs &p) -> bool & { return p.optimize.allowReverse; }},
    {"Optimize_RemoveOverlaps", [](AppPrefs &p) -> bool & { return p.optimize.removeOverlaps; }},
    {"Optimize_CutSelected", [](AppPrefs &p) -> bool & { return p.optimize.cutSelected; }},
    {"Optimize_UseSelectedOrigin", [](AppPrefs &p) -> bool & { return p.optimize.useSelectedOrigin; }},
    {"SimpleMode", [](AppPrefs &p) -> bool & { return p.simpleMode; }},
    {"PlayFailedTransferSound", [](AppPrefs &p) -> bool & { return p.playFailedTransferSound; }},
    {"DockMoveAsGroup", [](AppPrefs &p) -> bool & { return p.dockMoveAsGroup; }},
    {"DockLockInner", [](AppPrefs &p) -> bool & { return p.dockLockInner; }},
};

const AppPrefsKey<int32_t> kIntKeys[] = {
    {"DXFUnits", [](AppPrefs &p) -> int32_t & { return p.dxfUnits; }},
    {"Optimize_ByLayer", [](AppPrefs &p) -> int32_t & { return p.optimize.byLayer; }},
    {"Optimize_ByGroup", [](AppPrefs &p) -> int32_t & { return p.optimize.byGroup; }},
    {"Optimize_ByPriority", [](AppPrefs &p) -> int32_t & { return p.optimize.byPriority; }},
    {"Optimize_WhichDirection", [](AppPrefs &p) -> int32_t & { return p.optimize.whichDirection; }},
};

const AppPrefsKey<float> kFloatKeys[] = {
    {"OutputTolerance", [](AppPrefs &p) -> float & { return p.outputTolerance; }},
    {"DisplayTolerance", [](AppPrefs &p) -> float & { return p.curveTolerance; }},
    {"DXFAutoClose", [](AppPrefs &p) -> float & { return p.dxfAutoClose; }},
    {"Optimize_OverlapDist", [](AppPrefs &p) -> float & { return p.optimize.overlapDist; }},
    {"DockPadding", [](AppPrefs &p) -> float & { return p.dockPadding; }},
};

const AppPrefsKey<QString> kStringKeys[] = {
    {"DefaultFontName", [](AppPrefs &p) -> QString & { return p.defaultFontName; }},
    {"SHXPath", [](AppPrefs &p) -> QString & { return p.shxFontFolder; }},
};

} // namespace

std::span<const AppPrefsKey<bool>> appPrefsBoolKeys()
{
    return kBoolKeys;
}

std::span<const AppPrefsKey<int32_t>> appPrefsIntKeys()
{
    return kIntKeys;
}

std::span<const AppPrefsKey<float>> appPrefsFloatKeys()
{
    return kFloatKeys;
}

std::span<const AppPrefsKey<QString>> appPrefsStringKeys()
{
    return kStringKeys;
}
