// The plain keys of prefs.ini that the record keeps, spelled as the file
// spells them. Members of AppPrefs, so the rows reach its private fields.

#include "model/document/appprefs.h"

// Ties the spelling of a plain preference to the place in the record that holds its value, in
// tables split by value type because a row's accessor returns a reference to exactly one type. A
// caller walks a table, passes its own AppPrefs to the row's field function and gets back a live
// reference, through which it can fetch the value to write out or store the one just read. The
// tables hold no values and no state of their own, so one set serves any number of records. The
// drag handle switches form a second bool table because they depend on a setting in the first.
std::span<const AppPrefsKey<bool>> AppPrefs::boolKeys()
{
    // The array is static because the function returns only a view of it; an automatic array would
    // be gone before the caller read its first row. The lambdas capture nothing, which is what
    // lets them convert to the plain function pointer in AppPrefsKey, so a row can use only the
    // record it is passed. The written-out "-> bool &" matters too: without it the lambda would
    // return a bool by value, and the row would not compile. A field named here cannot be a
    // bit-field, since no reference can be bound to one.
    static const AppPrefsKey<bool> keys[] = {
        {"LoadDefaultCutLayers", [](AppPrefs &p) -> bool & { return p.loadDefaultCutLayers; }},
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
        {"DiscardOutOfBoundsShapes", [](AppPrefs &p) -> bool & { return p.discardOutOfBoundsShapes; }},
        {"SaveJobLog", [](AppPrefs &p) -> bool & { return p.saveJobLog; }},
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
        {"IgnoreStartIfMonitorOff", [](AppPrefs &p) -> bool & { return p.ignoreStartIfMonitorOff; }},
        {"DockMoveAsGroup", [](AppPrefs &p) -> bool & { return p.dockMoveAsGroup; }},
        {"DockLockInner", [](AppPrefs &p) -> bool & { return p.dockLockInner; }},
        {"UseDefaultCameraCapture", [](AppPrefs &p) -> bool & { return p.useDefaultCameraCapture; }},
        {"GridSnapEnabled", [](AppPrefs &p) -> bool & { return p.m_gridSnapEnabled; }},
        {"ObjSnapEnabled", [](AppPrefs &p) -> bool & { return p.m_objSnapEnabled; }},
        {"ShowCenterCross", [](AppPrefs &p) -> bool & { return p.showCenterCross; }},
        {"Antialiasing", [](AppPrefs &p) -> bool & { return p.antialiasing; }},
        {"FilledView", [](AppPrefs &p) -> bool & { return p.filledView; }},
        {"ShowFullSpanCursor", [](AppPrefs &p) -> bool & { return p.showFullSpanCursor; }},
        {"DarkBackground", [](AppPrefs &p) -> bool & { return p.darkBackground; }},
        {"InvertMouseZoom", [](AppPrefs &p) -> bool & { return p.invertMouseZoom; }},
        {"RevertToSelectModeAfterShape", [](AppPrefs &p) -> bool & { return p.revertToSelectModeAfterShape; }},
        {"ShowLaserPosition", [](AppPrefs &p) -> bool & { return p.showLaserPosition; }},
        {"AlwaysTextDlg", [](AppPrefs &p) -> bool & { return p.alwaysTextDlg; }},
        {"UseGestures", [](AppPrefs &p) -> bool & { return p.useGestures; }},
        {"LastBarCode_ShowText", [](AppPrefs &p) -> bool & { return p.lastBarCode.showText; }},
        {"LastBarCode_ProcessControlChars", [](AppPrefs &p) -> bool & { return p.lastBarCode.processControlChars; }},
        {"UseSystemClipboard", [](AppPrefs &p) -> bool & { return p.useSystemClipboard; }},
        {"ShowRotaryOnMain", [](AppPrefs &p) -> bool & { return p.showRotaryOnMain; }},
        {"ShowCylinderCorrectionOnMain", [](AppPrefs &p) -> bool & { return p.showCylinderCorrectionOnMain; }},
        {"ShowLockedShapesWarning", [](AppPrefs &p) -> bool & { return p.showLockedShapesWarning; }},
        // The status poll's help prompts.
        {"ShowAlarm2Helper", [](AppPrefs &p) -> bool & { return p.showAlarm2Helper; }},
        {"ShowConnectionLostHelper", [](AppPrefs &p) -> bool & { return p.showConnectionLostHelper; }},
        {"LockAspect", [](AppPrefs &p) -> bool & { return p.lockAspect; }},
        {"SaveDragHandleStates", [](AppPrefs &p) -> bool & { return p.saveDragHandleStates; }},
        {"NoStartKeyboardFocus", [](AppPrefs &p) -> bool & { return p.noStartKeyboardFocus; }},
        {"ShowPaletteLabels", [](AppPrefs &p) -> bool & { return p.showPaletteLabels; }},
        // the offset and array tool dialogs
        {"OffsetOuterOnly", [](AppPrefs &p) -> bool & { return p.offsetOuterOnly; }},
        {"OffsetSelectOutput", [](AppPrefs &p) -> bool & { return p.offsetSelectOutput; }},
        {"OffsetDeleteOriginals", [](AppPrefs &p) -> bool & { return p.offsetDeleteOriginals; }},
        {"OffsetOptimizeOutput", [](AppPrefs &p) -> bool & { return p.offsetOptimizeOutput; }},
        {"GridArray_SelectResults", [](AppPrefs &p) -> bool & { return p.gridArraySelectResults; }},
        {"GridArray_GroupResults", [](AppPrefs &p) -> bool & { return p.gridArrayGroupResults; }},
        {"RadialArray_UseLastAsCenter", [](AppPrefs &p) -> bool & { return p.radialArrayUseLastAsCenter; }},
        {"RadialArray_SelectResults", [](AppPrefs &p) -> bool & { return p.radialArraySelectResults; }},
        {"RadialArray_GroupResults", [](AppPrefs &p) -> bool & { return p.radialArrayGroupResults; }},
        // The live framing dialog's choices.
        {"Frame_Individually", [](AppPrefs &p) -> bool & { return p.frameIndividually; }},
        {"Frame_OutsideOnly", [](AppPrefs &p) -> bool & { return p.frameOutsideOnly; }},
        {"Frame_ImageBounds", [](AppPrefs &p) -> bool & { return p.frameImageBounds; }},
        {"Frame_ToolsOnly", [](AppPrefs &p) -> bool & { return p.frameToolsOnly; }},
        // The start-up checks and the first show.
        {"AutoCheckForUpdates", [](AppPrefs &p) -> bool & { return p.autoCheckForUpdates; }},
        // image commands
        {"DeleteAfterTrace", [](AppPrefs &p) -> bool & { return p.deleteAfterTrace; }},
        // Interface, camera, desktop, import, fonts, arrays, preview, notices.
        // "EnableRTL" and "SimpleProjectSetting" have fallbacks of their own.
        {"ShowDockWindowHelp", [](AppPrefs &p) -> bool & { return p.showDockWindowHelp; }},
        {"ReduceMotion", [](AppPrefs &p) -> bool & { return p.reduceMotion; }},
        {"EnableRTL", [](AppPrefs &p) -> bool & { return p.enableRTL; }},
        {"UseHighestCameraRes", [](AppPrefs &p) -> bool & { return p.useHighestCameraRes; }},
        {"ColorCameraView", [](AppPrefs &p) -> bool & { return p.colorCameraView; }},
        {"CameraRotate90", [](AppPrefs &p) -> bool & { return p.cameraRotate90; }},
        {"BypassSystemDialogs", [](AppPrefs &p) -> bool & { return p.bypassSystemDialogs; }},
        {"UseExternalFileDialog", [](AppPrefs &p) -> bool & { return p.useExternalFileDialog; }},
        {"LooseColorMatch", [](AppPrefs &p) -> bool & { return p.looseColorMatch; }},
        {"SelectImportedShapes", [](AppPrefs &p) -> bool & { return p.selectImportedShapes; }},
        {"CenterImportedShapes", [](AppPrefs &p) -> bool & { return p.centerImportedShapes; }},
        {"Fonts_ShowTTF", [](AppPrefs &p) -> bool & { return p.showSystemFonts; }},
        {"Fonts_ShowSHX", [](AppPrefs &p) -> bool & { return p.showShxFonts; }},
        {"GridArray_XReverse", [](AppPrefs &p) -> bool & { return p.gridArrayXReverse; }},
        {"GridArray_YReverse", [](AppPrefs &p) -> bool & { return p.gridArrayYReverse; }},
        {"GridArray_BetweenCentersX", [](AppPrefs &p) -> bool & { return p.gridArrayBetweenCentersX; }},
        {"GridArray_BetweenCentersY", [](AppPrefs &p) -> bool & { return p.gridArrayBetweenCentersY; }},
        {"GridArray_CreateVirtual", [](AppPrefs &p) -> bool & { return p.gridArrayCreateVirtual; }},
        {"GridArray_XShiftByHalf", [](AppPrefs &p) -> bool & { return p.gridArrayXShiftByHalf; }},
        {"GridArray_YShiftByHalf", [](AppPrefs &p) -> bool & { return p.gridArrayYShiftByHalf; }},
        {"GridArray_RandomOrientation", [](AppPrefs &p) -> bool & { return p.gridArrayRandomOrientation; }},
        {"RadialArray_RotateCopies", [](AppPrefs &p) -> bool & { return p.radialArrayRotateCopies; }},
        {"PreviewShowTraversals", [](AppPrefs &p) -> bool & { return p.previewShowTraversals; }},
        {"PreviewShadeByPower", [](AppPrefs &p) -> bool & { return p.previewShadeByPower; }},
        {"PreviewInverted", [](AppPrefs &p) -> bool & { return p.previewInverted; }},
        {"SimpleProjectSetting", [](AppPrefs &p) -> bool & { return p.simpleProjectSetting; }},
        {"ShowWin32Warning", [](AppPrefs &p) -> bool & { return p.showWin32Warning; }},
        {"ShowLinuxEOLWarning", [](AppPrefs &p) -> bool & { return p.showLinuxEOLWarning; }},
    };
    // The array turns into a span here and its length goes along with it, taken from the array's
    // type. No count or end marker has to be kept in step: a row added above is seen by whoever
    // walks the span. The rows are const, yet the fields they lead to are not, so a caller can
    // change a record through this view but not the table.
    return keys;
}

// Whole-number settings, including choices that are kept as numbers. The reference must bind to an
// int32_t itself, so a field later changed to an enum, an int64_t or a short no longer fits its
// row and stops the build instead of being converted silently. Such a field needs either to stay
// an int32_t or to be handled outside this table.
std::span<const AppPrefsKey<int32_t>> AppPrefs::intKeys()
{
    // The key's prefix does not tell where the field lives. LastBarCode_CodeType leads into the
    // nested lastBarCode, while LastBarCode_EvalType and LastBarCode_VarOffset lead to fields of
    // the record itself. DefaultDevice is a position in the device list, not an identity, so it
    // has meaning only together with that list and its order. removeUnregisteredDevices keeps the
    // two in step: with the value 3, dropping the device at 1 makes it 2, and dropping the device
    // at 3 itself makes it 0.
    static const AppPrefsKey<int32_t> keys[] = {
        {"DXFUnits", [](AppPrefs &p) -> int32_t & { return p.dxfUnits; }},
        {"Frame_Mode", [](AppPrefs &p) -> int32_t & { return p.frameMode; }}, // the live framing dialog's
        {"Optimize_ByLayer", [](AppPrefs &p) -> int32_t & { return p.optimize.byLayer; }},
        {"Optimize_ByGroup", [](AppPrefs &p) -> int32_t & { return p.optimize.byGroup; }},
        {"Optimize_ByPriority", [](AppPrefs &p) -> int32_t & { return p.optimize.byPriority; }},
        {"Optimize_WhichDirection", [](AppPrefs &p) -> int32_t & { return p.optimize.whichDirection; }},
        {"AlignH", [](AppPrefs &p) -> int32_t & { return p.m_alignH; }},
        {"AlignV", [](AppPrefs &p) -> int32_t & { return p.m_alignV; }},
        {"CutOrigin", [](AppPrefs &p) -> int32_t & { return p.m_cutOrigin; }},
        {"GridShade", [](AppPrefs &p) -> int32_t & { return p.m_gridShade; }},
        {"units", [](AppPrefs &p) -> int32_t & { return p.m_defaultUnits; }},
        {"DefaultDevice", [](AppPrefs &p) -> int32_t & { return p.defaultDevice; }},
        {"NodeCursorSize", [](AppPrefs &p) -> int32_t & { return p.nodeCursorSize; }},
        {"ToolButtonSize", [](AppPrefs &p) -> int32_t & { return p.toolButtonSize; }},
        {"ToolButtonSizeHDPI", [](AppPrefs &p) -> int32_t & { return p.toolButtonSizeHDPI; }},
        {"LastBarCode_EvalType", [](AppPrefs &p) -> int32_t & { return p.lastBarCodeEvalType; }},
        {"LastBarCode_VarOffset", [](AppPrefs &p) -> int32_t & { return p.lastBarCodeVarOffset; }},
        {"LastBarCode_CodeType", [](AppPrefs &p) -> int32_t & { return p.lastBarCode.barCodeType; }},
        {"LastBarCode_Opt1", [](AppPrefs &p) -> int32_t & { return p.lastBarCode.option1; }},
        {"LastBarCode_Opt2", [](AppPrefs &p) -> int32_t & { return p.lastBarCode.option2; }},
        {"LastBarCode_Opt3", [](AppPrefs &p) -> int32_t & { return p.lastBarCode.option3; }},
        {"LastBarCode_InputMode", [](AppPrefs &p) -> int32_t & { return p.lastBarCode.inputMode; }},
        {"AutoSaveSeconds", [](AppPrefs &p) -> int32_t & { return p.autoSaveSeconds; }},
        {"AnchorH", [](AppPrefs &p) -> int32_t & { return p.anchorH; }},
        {"AnchorV", [](AppPrefs &p) -> int32_t & { return p.anchorV; }},
        {"ProjectSaveVersion", [](AppPrefs &p) -> int32_t & { return p.projectSaveVersion; }},
        // the offset tool dialog
        {"OffsetDirection", [](AppPrefs &p) -> int32_t & { return p.offsetDirection; }},
        {"OffsetCorners", [](AppPrefs &p) -> int32_t & { return p.offsetCorners; }},
        // The start-up checks.
        {"LastUpdateCheck", [](AppPrefs &p) -> int32_t & { return p.lastUpdateCheck; }},
        // The array dialogs and the preview.
        {"GridArray_RandomSeed", [](AppPrefs &p) -> int32_t & { return p.gridArrayRandomSeed; }},
        {"RadialArray_NumCopies", [](AppPrefs &p) -> int32_t & { return p.radialArrayNumCopies; }},
        {"PreviewPlaySpeed", [](AppPrefs &p) -> int32_t & { return p.previewPlaySpeed; }},
    };
    // A row carries no default, minimum or maximum. Storing through it is a plain assignment, so a
    // negative DefaultDevice or an AutoSaveSeconds of 0 would land in the record as it is. Any
    // limit has to be applied by the code that reads the value in or by the code that uses it.
    return keys;
}

// Settings with a fraction, held in single precision. A decimal such as 0.1 has no exact float,
// and widened to double it shows as about 0.100000001, so a value that went through the record
// should not be compared for equality with a double made from the same text. The key and the field
// need not share a name: DisplayTolerance fills curveTolerance. Renaming a field is therefore
// free, while changing a key's text would leave a value stored under the old spelling unread.
std::span<const AppPrefsKey<float>> AppPrefs::floatKeys()
{
    // Window places are kept as single coordinates, each with a row of its own, so nothing here
    // ties an X to its Y or a position to its size. The preview, image adjustment and machine
    // settings windows have both a position and a size; the BoolHelp and Measure rows give a
    // position only. A new window that should keep its size needs two more rows besides the two
    // for its position.
    static const AppPrefsKey<float> keys[] = {
        {"OutputTolerance", [](AppPrefs &p) -> float & { return p.outputTolerance; }},
        {"DisplayTolerance", [](AppPrefs &p) -> float & { return p.curveTolerance; }},
        {"DXFAutoClose", [](AppPrefs &p) -> float & { return p.dxfAutoClose; }},
        {"Optimize_OverlapDist", [](AppPrefs &p) -> float & { return p.optimize.overlapDist; }},
        {"DockPadding", [](AppPrefs &p) -> float & { return p.dockPadding; }},
        {"CameraPreviewFps", [](AppPrefs &p) -> float & { return p.cameraPreviewFps; }},
        {"CameraModeFps", [](AppPrefs &p) -> float & { return p.cameraModeFps; }},
        {"SupportHeight", [](AppPrefs &p) -> float & { return p.m_supportHeight; }},
        {"GridSpacing", [](AppPrefs &p) -> float & { return p.m_gridSpacing; }},
        {"GridSnap", [](AppPrefs &p) -> float & { return p.m_gridSnap; }},
        {"ObjSnap", [](AppPrefs &p) -> float & { return p.m_objSnap; }},
        {"ClickSelTolerance", [](AppPrefs &p) -> float & { return p.m_clickSelTolerance; }},
        {"DragSelThreshold", [](AppPrefs &p) -> float & { return p.dragSelThreshold; }},
        {"ControlMoveIncrement", [](AppPrefs &p) -> float & { return p.controlMoveIncrement; }},
        {"NormalMoveIncrement", [](AppPrefs &p) -> float & { return p.normalMoveIncrement; }},
        {"ShiftMoveIncrement", [](AppPrefs &p) -> float & { return p.shiftMoveIncrement; }},
        {"DefaultFontHeight", [](AppPrefs &p) -> float & { return p.defaultFontHeight; }},
        {"DisplayFontHeight", [](AppPrefs &p) -> float & { return p.displayFontHeight; }},
        {"DisplayFontOffsetHDPI", [](AppPrefs &p) -> float & { return p.displayFontOffsetHDPI; }},
        // the offset tool dialog
        {"OffsetDistance", [](AppPrefs &p) -> float & { return p.offsetDistance; }},
        // The array dialogs, the preview and the places of other windows.
        {"GridArray_XSpace", [](AppPrefs &p) -> float & { return p.gridArrayXSpace; }},
        {"GridArray_YSpace", [](AppPrefs &p) -> float & { return p.gridArrayYSpace; }},
        {"RadialArral_Start", [](AppPrefs &p) -> float & { return p.radialArrayStart; }},
        {"RadialArral_End", [](AppPrefs &p) -> float & { return p.radialArrayEnd; }},
        {"PreviewRapidRate", [](AppPrefs &p) -> float & { return p.previewRapidRate; }},
        {"PreviewPosX", [](AppPrefs &p) -> float & { return p.previewPosX; }},
        {"PreviewPosY", [](AppPrefs &p) -> float & { return p.previewPosY; }},
        {"PreviewSizeX", [](AppPrefs &p) -> float & { return p.previewSizeX; }},
        {"PreviewSizeY", [](AppPrefs &p) -> float & { return p.previewSizeY; }},
        {"AdjustImgPosX", [](AppPrefs &p) -> float & { return p.adjustImgPosX; }},
        {"AdjustImgPosY", [](AppPrefs &p) -> float & { return p.adjustImgPosY; }},
        {"AdjustImgSizeX", [](AppPrefs &p) -> float & { return p.adjustImgSizeX; }},
        {"AdjustImgSizeY", [](AppPrefs &p) -> float & { return p.adjustImgSizeY; }},
        {"MachineSettingsPosX", [](AppPrefs &p) -> float & { return p.machineSettingsPosX; }},
        {"MachineSettingsPosY", [](AppPrefs &p) -> float & { return p.machineSettingsPosY; }},
        {"MachineSettingsSizeX", [](AppPrefs &p) -> float & { return p.machineSettingsSizeX; }},
        {"MachineSettingsSizeY", [](AppPrefs &p) -> float & { return p.machineSettingsSizeY; }},
        {"BoolHelpPosX", [](AppPrefs &p) -> float & { return p.boolHelpPosX; }},
        {"BoolHelpPosY", [](AppPrefs &p) -> float & { return p.boolHelpPosY; }},
        {"MeasurePosX", [](AppPrefs &p) -> float & { return p.measurePosX; }},
        {"MeasurePosY", [](AppPrefs &p) -> float & { return p.measurePosY; }},
    };
    // The accessors take a non-const AppPrefs, so even code that only wants to look at a value
    // needs a record it may change. The reference they give back points into that record and is
    // good only as long as the record lives, whereas the span and its rows last as long as the
    // program.
    return keys;
}

// Text settings, where the reference is to the record's own QString and not to a copy, so
// assigning through it replaces the text in place. Paths, names and other text are treated alike
// here: no slash is turned round and no file is looked for. Lists such as recentFiles or
// fontFavorites do not fit, since a row stands for exactly one value under one key.
std::span<const AppPrefsKey<QString>> AppPrefs::stringKeys()
{
    // ThemeName and ThemePath belong together although they are separate rows. setTheme changes
    // both at once, and only for a name in the theme list, so storing one of them through its row
    // without the other breaks the pair. ThemePath is also not always a file: for the default
    // theme it holds the word SYSTEM, which setTheme takes as the sign to remove the theme file
    // instead of writing one.
    static const AppPrefsKey<QString> keys[] = {
        {"DefaultFontName", [](AppPrefs &p) -> QString & { return p.defaultFontName; }},
        {"SHXPath", [](AppPrefs &p) -> QString & { return p.shxFontFolder; }},
        {"LastProjectPath", [](AppPrefs &p) -> QString & { return p.lastProjectPath; }},
        {"LastImportPath", [](AppPrefs &p) -> QString & { return p.lastImportPath; }},
        {"Language", [](AppPrefs &p) -> QString & { return p.language; }},
        {"LastAcceptedEULA", [](AppPrefs &p) -> QString & { return p.lastAcceptedEULA; }},
        // The first show.
        {"LastLibraryPath", [](AppPrefs &p) -> QString & { return p.lastLibraryPath; }},
        // Notices, last-used paths and the theme.
        {"CompatWarningHash", [](AppPrefs &p) -> QString & { return p.compatWarningHash; }},
        {"LastArtLibraryPath", [](AppPrefs &p) -> QString & { return p.lastArtLibraryPath; }},
        {"LastCSVPath", [](AppPrefs &p) -> QString & { return p.lastCSVPath; }},
        {"LastExportPath", [](AppPrefs &p) -> QString & { return p.lastExportPath; }},
        {"LastExportType", [](AppPrefs &p) -> QString & { return p.lastExportType; }},
        {"LastMachineSettingsPath", [](AppPrefs &p) -> QString & { return p.lastMachineSettingsPath; }},
        {"ThemeName", [](AppPrefs &p) -> QString & { return p.themeName; }},
        {"ThemePath", [](AppPrefs &p) -> QString & { return p.themePath; }},
    };
    // To keep another text setting, add its field to the record and one row above; this function
    // and its declaration stay as they are. With the 15 rows there are now the span has a size of
    // 15, and a further row makes it 16.
    return keys;
}

// Written and read only while "SaveDragHandleStates" is on.
std::span<const AppPrefsKey<bool>> AppPrefs::handleKeys()
{
    // These rows stand apart from boolKeys so that a walk over that table does not touch them. The
    // switch they hang on, SaveDragHandleStates, is itself a row of boolKeys, so when a file is
    // read that table has to come first: otherwise the decision would rest on the value the record
    // held before.
    static const AppPrefsKey<bool> keys[] = {
        {"ShowScaleHandles", [](AppPrefs &p) -> bool & { return p.showScaleHandles; }},
        {"ShowMoveHandles", [](AppPrefs &p) -> bool & { return p.showMoveHandles; }},
        {"ShowRotateHandles", [](AppPrefs &p) -> bool & { return p.showRotateHandles; }},
        {"ShowShearHandles", [](AppPrefs &p) -> bool & { return p.showShearHandles; }},
    };
    // The row type is the same as that of boolKeys, so code that walks one table can walk the
    // other. Nothing in the span says that it is conditional; the caller has to test
    // saveDragHandleStates before asking for it. A handle switch moved to boolKeys would lose that
    // condition.
    return keys;
}
