#pragma once

// The preferences record: every user choice that outlives a run and is not
// tied to one project or one machine, the configured machines among them,
// and its JSON file "prefs.ini". One record lives for the run (AppState);
// short-lived ones read a file without touching the live one.

#include "app/core/appstate.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "model/document/laserdevice.h"
#include "model/document/devicelist.h"
#include "model/document/appprefs_keys.h"
#include "model/document/projectsettings.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/fontentry.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

#include <span>

// It needs no widgets, so it sits below the widget layer.
class AppPrefs
{
    Q_DECLARE_TR_FUNCTIONS(AppPrefs)

public:
    AppPrefs();
    AppPrefs(const AppPrefs &other) = default;
    AppPrefs(AppPrefs &&other) = default;
    // Makes a record read from a file live: every stored field and list,
    // deep copies of the devices, the mirror flags, the display units and
    // the show-hidden-fonts switch. The handle flags come along only when the
    // source stores them; the other run-time fields stay this record's.
    AppPrefs &operator=(const AppPrefs &other);
    AppPrefs &operator=(AppPrefs &&other) = default;
    ~AppPrefs() = default;

    // Every plain preference under its key (members in key order once
    // serialised): the rows of the tables below and the window's place.
    // The support data shows it; the file holds storedJson.
    QJsonObject toJson() const;
    // The plain keys by JSON type (appprefs_keys_table.cpp).
    static std::span<const AppPrefsKey<bool>> boolKeys();
    static std::span<const AppPrefsKey<int32_t>> intKeys();
    static std::span<const AppPrefsKey<float>> floatKeys();
    static std::span<const AppPrefsKey<QString>> stringKeys();
    static std::span<const AppPrefsKey<bool>> handleKeys();
    // The main window's place from a preferences object: each key that
    // holds a value of its type replaces the field, the others are kept.
    void readWindowKeys(const QJsonObject &json);

    // ---- the preferences file ----
    // Reads the keys the object holds, each only from a value of its own
    // JSON type, on top of the current values; a file of one key is an
    // overlay. A few keys have fixed fallbacks ("units", "EnableRTL",
    // "LastBarCode_EvalType", "SimpleProjectSetting", "SerialPortExcludes").
    // It also fills the program's default layers and sets the default
    // display units of AppState, whichever record reads. Always true.
    bool fromJson(const QJsonObject &json);
    // 0 read, 1 no such file, 2 not opened after OpenAttempts tries
    // openRetryDelayMs apart, not JSON, or not a JSON object. Logs why.
    int loadFile(const QString &path);
    // Writes path + ".new" and renames it into place, keeping the previous
    // file as path + ".old" where that name is free or holds the generation
    // before. Something that is not a file at path is moved aside first. false,
    // with the old file untouched and the system's reason in reason, when
    // the new one cannot be written whole or put in place.
    bool save(const QString &path, QString *reason = nullptr) const;
    // What save writes: toJson and the keys and lists the file keeps beside
    // it, among them the program's default layers.
    QJsonObject storedJson() const;
    static constexpr int OpenAttempts = 10;
    static int openRetryDelayMs; // 500; tests shorten it
    // What the kept layers held as files were read into them, one text per
    // value (layer, field, value read, value set), gathered over the loads
    // into this record until the window takes them to say once.
    QStringList heldLayers;

    bool loadDefaultCutLayers = true; // "LoadDefaultCutLayers"
    // "DeviceList": every configured machine; the record owns them and,
    // through them, their four layer lists. Copies of the record copy both.
    DeviceList devices;
    int32_t defaultDevice = -1; // "DefaultDevice": the row of the device chosen at start, -1 none

    float outputTolerance = 0.05f; // "OutputTolerance": cubic flattening, mm
    float curveTolerance = 1.0f;   // "DisplayTolerance": display and mask flattening, pixels
    // Raised by the project reader while it reads; never stored.
    bool useImageCache = true;
    QString defaultFontName = QStringLiteral("Arial"); // "DefaultFontName": the stand-in for a missing font
    bool mirrorX = false; // copies of the current device's origin flags, not stored
    bool mirrorY = false;
    // A direction of the design as the device sees it: X negated when its
    // origin is at the right, Y when it is at the bottom.
    Point2 toDeviceCoords(const Point2 &p) const
    {
        return {mirrorX ? -p.x : p.x, mirrorY ? -p.y : p.y};
    }

    // What the file importers and exporters read ("LooseColorMatch" is the
    // palette's own switch).
    bool matchToolLayerColors = false; // "MatchToolLayerColors": colours may land on T1 and T2
    bool groupImportedShapes = false;  // "GroupImportedShapes": a one-child result is unwrapped
    int32_t dxfUnits = 0;              // "DXFUnits": 0 mm, 1 cm, 2 m, 3 um, 4 in, 5 ft, 6 km
    bool dxfAutoDetectUnits = true;    // "DXFAutoDetectUnits": the header's unit wins
    float dxfAutoClose = 0.01f;        // "DXFAutoClose": end-to-start snap distance, mm
    bool dxfIgnoreText = false;        // "DxfIgnoreText"
    bool dxfExportArcs = true;         // "DXFExportArcs": arcs as polyline bulges
    bool hpgl1000 = false;             // "Hpgl_1000": 1000 plotter units per inch, not 1016
    bool svg96dpi = true;              // "Svg96dpi"
    bool svgAutoDpi = true;            // "SvgAutoDpi"
    bool importHiddenAILayers = false; // "ImportHiddenAILayers"

    bool saveSelectionPrefsToProject = false; // "SaveSelectionPrefsToProject"
    bool saveJobOriginPrefsToProject = false; // "SaveJobOriginPrefsToProject"

    // The path-optimisation settings a new document starts from, under the
    // project's "Optimize_" keys; the job-origin members of the record are
    // not used here (alignH, alignV and cutOrigin below are the preferences).
    OptimizeSettings optimize{
        .byLayer = 0,
        .byGroup = -1,
        .byPriority = 1,
        .whichDirection = 0,
        .innerToOuter = true,
        .byDirection = false,
        .reduceTravel = true,
        .hideBacklash = false,
        .reduceDirChanges = false,
        .chooseCorners = false,
        .allowReverse = true,
        .removeOverlaps = false,
        .optimalEntryPoint = false,
        .overlapDist = 0.025f,
        .cutSelected = false,
        .useSelectedOrigin = false,
    };
    bool optimizeCuts = true; // "Optimize_OptimizeCuts": order jobs at all
    bool cutPriority = true;  // "Optimize_CutPriority": order by layer by default
    // The job road: shapes outside the bed left out of Absolute Coords jobs,
    // and one job-log row per started or sent job.
    bool discardOutOfBoundsShapes = true; // "DiscardOutOfBoundsShapes"
    bool saveJobLog = false;              // "SaveJobLog"

    // "SerialPortExcludes": port names the port lists leave out.
    QStringList serialPortExcludes;
    // The list above is saved, so "/PortExclude.txt" may be retired.
    bool keepsSerialPortExcludes = true;

    bool simpleMode = false; // "SimpleMode": the layer editor leaves the tab preview alone
    bool playFailedTransferSound = true; // "PlayFailedTransferSound"
    // Start, Pause and Stop are ignored while the display is off.
    bool ignoreStartIfMonitorOff = false; // "IgnoreStartIfMonitorOff"
    // Docking, the run-time axis reversal the dock commands follow, SHX
    // fonts and the nesting service.
    bool dockMoveAsGroup = true; // "DockMoveAsGroup": the selection docks as one block
    bool dockLockInner = true;   // "DockLockInner": inner shapes ride with their frame
    float dockPadding = 0.0f;    // "DockPadding", mm left between docked shapes
    // Left and right (X) or up and down (Y) swapped for the commands; set
    // during the run, never stored.
    bool axisReversedX = false;
    bool axisReversedY = false;
    QString shxFontFolder; // "SHXPath": the folder scanned for SHX fonts

    // The camera: the live preview's highest frame rate, the wanted camera
    // rate when the device profile names none, and Qt Multimedia in place of
    // the local capture backend for local cameras.
    float cameraPreviewFps = 2.5f;        // "CameraPreviewFps"
    float cameraModeFps = 1.0f;           // "CameraModeFps"
    bool useDefaultCameraCapture = false; // "UseDefaultCameraCapture"
    // Where the nesting command sends the user; not stored, empty until the
    // nesting service is chosen.
    QString nestServiceUrl;

    // ---- device-aware values ----
    // Each getter takes the current device's setting of the same name when
    // it holds one of the right JSON type (a number, a boolean) and keeps it
    // as the preference; each setter writes the preference and the device.
    int32_t alignH() const;    // "AlignH": 0 left, 1 centre, 2 right
    int32_t alignV() const;    // "AlignV": 0 top, 1 middle, 2 bottom
    int32_t cutOrigin() const; // "CutOrigin": the job origin mode
    int32_t gridShade() const; // "GridShade": 0-255, 255 no grid lines
    float gridSpacing() const; // "GridSpacing", mm
    float gridSnap() const;    // "GridSnap", mm; 0 switches grid snapping off
    bool gridSnapEnabled() const;
    float objSnap() const;     // "ObjSnap", pixels
    bool objSnapEnabled() const;
    float clickSelTolerance() const; // "ClickSelTolerance", pixels
    float supportHeight() const;     // "SupportHeight", mm
    void setAlignH(int32_t v);
    void setAlignV(int32_t v);
    void setCutOrigin(int32_t v);
    void setGridShade(int32_t v);
    void setGridSpacing(float v);
    void setGridSnap(float v);
    void setGridSnapEnabled(bool v);
    void setObjSnap(float v);
    void setObjSnapEnabled(bool v);
    void setClickSelTolerance(float v);
    void setSupportHeight(float v);

    // The display units (a Units mode): the current device's "Units" when
    // it has one, else the default units, which a device without "Units"
    // is then given.
    int32_t units() const;
    void setUnits(int32_t mode);
    // "units": the program's default display units; no device involved.
    int32_t defaultUnits() const { return m_defaultUnits; }
    // The mode the last units() or setUnits gave; never stored.
    int32_t currentUnits() const { return m_currentUnits; }
    void setDefaultUnits(int32_t mode) { m_defaultUnits = mode; }

    // The point of rect the anchor codes name, mirrored as the device is:
    // the preferences' codes (the device's first), or the ones given.
    Point2 anchorPoint(const Rect2 &rect) const;
    Point2 anchorPoint(const Rect2 &rect, int32_t h, int32_t v) const;
    // Swaps the codes 0 and 2 on each axis the device's origin mirrors.
    void mirrorAnchors(int32_t &h, int32_t &v) const;
    // Both coordinates rounded to whole multiples of "GridSnap" (halves away
    // from zero) while grid snapping is on and the step is not 0.
    void snapToGrid(Point2 &p) const;

    // ---- canvas and tools ----
    float dragSelThreshold = 2.0f;     // "DragSelThreshold", pixels
    bool showCenterCross = false;      // "ShowCenterCross"
    bool antialiasing = true;          // "Antialiasing"
    bool filledView = false;           // "FilledView"
    bool showFullSpanCursor = false;   // "ShowFullSpanCursor"
    bool darkBackground = false;       // "DarkBackground"
    bool invertMouseZoom = false;      // "InvertMouseZoom"
    int32_t nodeCursorSize = 0;        // "NodeCursorSize": 0-3
    bool revertToSelectModeAfterShape = false; // "RevertToSelectModeAfterShape"
    float controlMoveIncrement = 1.0f; // "ControlMoveIncrement", mm
    float normalMoveIncrement = 5.0f;  // "NormalMoveIncrement", mm
    float shiftMoveIncrement = 20.0f;  // "ShiftMoveIncrement", mm
    bool showMoveHandles = true;       // "ShowMoveHandles"
    bool showScaleHandles = true;      // "ShowScaleHandles"
    bool showRotateHandles = true;     // "ShowRotateHandles"
    bool showShearHandles = true;      // "ShowShearHandles"
    bool showLaserPosition = false;    // "ShowLaserPosition": the head marker on the canvas
    bool alwaysTextDlg = false;        // "AlwaysTextDlg"
    bool useGestures = false;          // "UseGestures"
    int32_t toolButtonSize = 2;        // "ToolButtonSize": step 0 to 6
    int32_t toolButtonSizeHDPI = 0;    // "ToolButtonSizeHDPI": step -5 to 5
    bool highDpi = false;              // high-DPI scaling is on; set at start, not stored
    bool showPaletteLabels = true;     // "ShowPaletteLabels": the layer swatches carry their numbers
    // "LastAcceptedEULA": the digest of the licence text the user last
    // accepted; empty before the first acceptance.
    QString lastAcceptedEULA;

    // ---- the main window ----
    bool useSystemClipboard = true;            // "UseSystemClipboard": paste follows the system clipboard
    int32_t autoSaveSeconds = 120;             // "AutoSaveSeconds": 0 switches auto-save off
    bool showRotaryOnMain = false;             // "ShowRotaryOnMain"
    bool showCylinderCorrectionOnMain = false; // "ShowCylinderCorrectionOnMain"
    bool showLockedShapesWarning = true;       // "ShowLockedShapesWarning"
    // The status poll's help prompts on "ALARM:2" and a lost connection.
    bool showAlarm2Helper = true;          // "ShowAlarm2Helper"
    bool showConnectionLostHelper = true;  // "ShowConnectionLostHelper"
    bool lockAspect = true;                    // "LockAspect", copied from the window before a save
    int32_t anchorH = 1;                       // "AnchorH": the edit bar's corner, column
    int32_t anchorV = 1;                       // "AnchorV": its row
    // The bounds of the two high-DPI steps (tool buttons, display font);
    // not stored.
    int32_t toolButtonStepMinHDPI = -5;
    int32_t toolButtonStepMaxHDPI = 5;
    int32_t fontStepMinHDPI = -4;
    int32_t fontStepMaxHDPI = 4;
    // "ArtLibraries": the art-library files the user opened.
    QStringList artLibraries;
    // "FontRecents": newest first, at most three; only each entry's family
    // and flags are kept.
    QList<FontEntry> fontRecents;
    static constexpr int MaxRecentFonts = 3;
    // A font already listed keeps its place; a new one goes first and the
    // oldest beyond three drops out. Font choosers are told either way.
    void addRecentFont(const FontEntry &font);
    QList<FontEntry> fontFavorites; // "FontFavorites": only flags and family are stored
    // "FontsHidden": ascending by family without regard to case, which
    // isFontHidden relies on.
    QList<FontEntry> fontsHidden;
    // Appends the font unless an entry has the identical family and the
    // same SHX bit, then re-sorts; font choosers are told either way.
    void addFavoriteFont(const FontEntry &font);
    void addHiddenFont(const FontEntry &font);
    // Drop every entry of the exact family with the font's SHX bit; font
    // choosers are told also when nothing was listed.
    void removeFavoriteFont(const FontEntry &font);
    void removeHiddenFont(const FontEntry &font);
    // An entry of the exact family whose SHX bit equals the font's.
    bool isFontHidden(const FontEntry &font) const;
    bool showSystemFonts = true; // "Fonts_ShowTTF"
    bool showShxFonts = true;    // "Fonts_ShowSHX"
    bool showHiddenFonts = false; // the chooser lists hidden fonts; for the run, not stored

    // Projects and imports.
    QString lastProjectPath;        // "LastProjectPath": folder of the last opened or saved project
    QString lastImportPath;         // "LastImportPath": folder of the last design file opened
    int32_t projectSaveVersion = 1; // "ProjectSaveVersion": 1 ".vtrn2", 0 the legacy ".vtrn"
    QStringList recentFiles;        // "RecentFiles": newest first
    static constexpr int MaxRecentFiles = 24;
    // The entry at index into path; false, path untouched, out of range.
    bool recentFile(int index, QString &path) const;
    // "MaterialLibraries": the cut-library files the user opened.
    QStringList materialLibraries;
    // Slashes for backslashes, a case-insensitively equal entry removed, the
    // path at the front (and handed to the desktop's recent documents), at
    // most MaxRecentFiles kept.
    void addRecentFile(const QString &path);
    // Drops device-list entries whose device type is not registered. The
    // current index follows its device; it falls back to 0 when that entry
    // goes.
    void removeUnregisteredDevices();
    // ---- the device list ----
    // Frees every device and empties the list.
    void clearDevices();
    // New devices from an array of profiles, the caller owning them:
    // refused profiles left out, older type names brought up to date, an
    // identifier that is empty or not of the program's own form (ten
    // letters and digits) replaced.
    QList<LaserDevice *> readDeviceList(const QJsonValue &value) const;
    // Ten letters and digits that no device of the list has.
    QString newUniqueId() const;
    // Adds the devices of the object's "DeviceList": an identifier already
    // in the list is replaced, a display name that is taken becomes
    // "name (n)" with the first free n (nameBeforeImport keeps the file's).
    // The list's last device, or null when nothing was added.
    LaserDevice *importDevices(const QJsonObject &object);
    // The same from a device profile file; a parse error is logged.
    // importedName gets the last device's display name as the file had it;
    // problem, when nothing was imported, why, for the user.
    LaserDevice *importDevicesFromFile(const QString &path, QString *importedName = nullptr,
                                       QString *problem = nullptr);

    // Text and display fonts.
    float defaultFontHeight = 25.0f;    // "DefaultFontHeight", mm: the text tool's first height
    float displayFontHeight = 7.0f;     // "DisplayFontHeight"
    float displayFontOffsetHDPI = 0.0f; // "DisplayFontOffsetHDPI": -4 to 4 in high-DPI mode
    // "SaveDragHandleStates": the four handle keys are written and read
    // only when it is on.
    bool saveDragHandleStates = false;
    bool noStartKeyboardFocus = true; // "NoStartKeyboardFocus"
    QString language;                 // "Language": the interface language code, empty the system's

    // The start-up checks and the first show.
    bool autoCheckForUpdates = true; // "AutoCheckForUpdates"
    int32_t lastUpdateCheck = 0;     // "LastUpdateCheck": the day of the year of the last automatic check
    QString lastLibraryPath;         // "LastLibraryPath": the cut library opened without a device's own

    // ---- the main window's place, restored on its first show ----
    QByteArray windowState;            // "WindowState": docks and tool bars, stored as lower-case hex
    float windowPosX = -1.0f;          // "WindowPosX": top-left corner
    float windowPosY = -1.0f;          // "WindowPosY"
    float windowSizeX = -1.0f;         // "WindowSizeX"
    float windowSizeY = -1.0f;         // "WindowSizeY"
    bool windowIsMaximized = false;    // "WindowIsMaximized"

    // The offset and array tool dialogs: what Offset Shapes repeats, and
    // what the two array commands select and group afterwards.
    int32_t offsetDirection = 0;       // "OffsetDirection": 0 outward, 1 inward, 2 both
    int32_t offsetCorners = 0;         // "OffsetCorners": 0 round, 1 square, 2 mitred
    float offsetDistance = 5.0f;       // "OffsetDistance", mm
    bool offsetOuterOnly = false;      // "OffsetOuterOnly"
    bool offsetSelectOutput = false;   // "OffsetSelectOutput"
    bool offsetDeleteOriginals = false; // "OffsetDeleteOriginals"
    bool offsetOptimizeOutput = false; // "OffsetOptimizeOutput": arcs fitted to the result
    bool gridArraySelectResults = true;    // "GridArray_SelectResults"
    bool gridArrayGroupResults = true;     // "GridArray_GroupResults"
    bool radialArrayUseLastAsCenter = true; // "RadialArray_UseLastAsCenter"
    bool radialArraySelectResults = true;  // "RadialArray_SelectResults"
    bool radialArrayGroupResults = false;  // "RadialArray_GroupResults"
    // ---- the live framing dialog's choices ----
    bool frameIndividually = true; // "Frame_Individually"
    bool frameOutsideOnly = true;  // "Frame_OutsideOnly"
    bool frameImageBounds = false; // "Frame_ImageBounds"
    bool frameToolsOnly = false;   // "Frame_ToolsOnly"
    int32_t frameMode = 1;         // "Frame_Mode": 1 bounds, 2 hull, 3 contour

    // What the barcode tool gives a new barcode: the last settings accepted
    // in the barcode dialog.
    int32_t lastBarCodeEvalType = 0;  // "LastBarCode_EvalType"
    int32_t lastBarCodeVarOffset = 0; // "LastBarCode_VarOffset"
    // "LastBarCode_CodeType", "LastBarCode_ShowText", "LastBarCode_Opt1" to
    // "LastBarCode_Opt3", "LastBarCode_ProcessControlChars",
    // "LastBarCode_InputMode".
    BarCodeSettings lastBarCode;

    // ---- image commands ----
    bool deleteAfterTrace = false; // "DeleteAfterTrace": the trace dialog's delete-image choice starts here

    // ---- interface, camera, desktop and import switches ----
    bool showDockWindowHelp = true;    // "ShowDockWindowHelp"
    bool reduceMotion = false;         // "ReduceMotion"
    // "EnableRTL": right-to-left text entry; a file without a boolean
    // follows the input locale's direction (inputLocaleIsRightToLeft).
    bool enableRTL = false;
    bool useHighestCameraRes = true;   // "UseHighestCameraRes"
    bool colorCameraView = true;       // "ColorCameraView"
    bool cameraRotate90 = false;       // "CameraRotate90"
    bool bypassSystemDialogs = false;  // "BypassSystemDialogs"
    bool useExternalFileDialog = false; // "UseExternalFileDialog"
    QString lastFolder; // where the next file dialog starts; kept for the run
    // "LooseColorMatch": handed to the layer palette after every read and
    // assignment.
    bool looseColorMatch = true;
    bool selectImportedShapes = true;  // "SelectImportedShapes"
    bool centerImportedShapes = false; // "CenterImportedShapes"

    // ---- the array dialogs ----
    float gridArrayXSpace = 5.0f;          // "GridArray_XSpace"
    float gridArrayYSpace = 5.0f;          // "GridArray_YSpace"
    bool gridArrayXReverse = false;        // "GridArray_XReverse"
    bool gridArrayYReverse = false;        // "GridArray_YReverse"
    bool gridArrayBetweenCentersX = false; // "GridArray_BetweenCentersX"
    bool gridArrayBetweenCentersY = false; // "GridArray_BetweenCentersY"
    bool gridArrayCreateVirtual = false;   // "GridArray_CreateVirtual"
    bool gridArrayXShiftByHalf = false;    // "GridArray_XShiftByHalf"
    bool gridArrayYShiftByHalf = false;    // "GridArray_YShiftByHalf"
    bool gridArrayRandomOrientation = false; // "GridArray_RandomOrientation"
    int32_t gridArrayRandomSeed = 0;       // "GridArray_RandomSeed"
    // The two angle keys are spelled "RadialArral_" in every file.
    float radialArrayStart = 0.0f;         // "RadialArral_Start", degrees
    float radialArrayEnd = 360.0f;         // "RadialArral_End", degrees
    int32_t radialArrayNumCopies = 8;      // "RadialArray_NumCopies"
    bool radialArrayRotateCopies = true;   // "RadialArray_RotateCopies"

    // ---- the job preview ----
    bool previewShowTraversals = true; // "PreviewShowTraversals"
    bool previewShadeByPower = false;  // "PreviewShadeByPower"
    bool previewInverted = false;      // "PreviewInverted"
    float previewRapidRate = 200.0f;   // "PreviewRapidRate"
    int32_t previewPlaySpeed = 0;      // "PreviewPlaySpeed"

    // ---- projects, notices and last-used paths ----
    bool simpleProjectSetting = true; // "SimpleProjectSetting": true unless the file holds false
    bool showWin32Warning = true;     // "ShowWin32Warning"
    bool showLinuxEOLWarning = true;  // "ShowLinuxEOLWarning"
    QString compatWarningHash;        // "CompatWarningHash"
    QString lastArtLibraryPath;       // "LastArtLibraryPath"
    QString lastCSVPath;              // "LastCSVPath"
    QString lastExportPath;           // "LastExportPath"
    QString lastExportType;           // "LastExportType"
    QString lastMachineSettingsPath;  // "LastMachineSettingsPath"

    // ---- other windows' places; -1 none stored yet ----
    float previewPosX = -1.0f, previewPosY = -1.0f, previewSizeX = -1.0f, previewSizeY = -1.0f;
    float adjustImgPosX = -1.0f, adjustImgPosY = -1.0f, adjustImgSizeX = -1.0f, adjustImgSizeY = -1.0f;
    float machineSettingsPosX = -1.0f, machineSettingsPosY = -1.0f;
    float machineSettingsSizeX = -1.0f, machineSettingsSizeY = -1.0f;
    float boolHelpPosX = -1.0f, boolHelpPosY = -1.0f;
    float measurePosX = -1.0f, measurePosY = -1.0f;

    // ---- themes ----
    QString themeName; // "ThemeName": the chosen theme's display name
    QString themePath = QStringLiteral("SYSTEM"); // "ThemePath": its file, or "SYSTEM"
    // Not stored: the names the theme chooser offers with their files, the
    // name of the system colours, and whether the user chose another theme
    // during this run.
    QStringList themeNameList;
    QMap<QString, QString> themePaths;
    QString defaultThemeName;
    bool themeChanged = false;
    // The chooser's names, rebuilt with their files: the system entry first,
    // then the built-in themes and those of the settings folder, each name
    // once (the first file wins).
    QStringList themeNames();
    // The theme applied now until the user chooses one, then "ThemeName".
    QString currentThemeName() const;
    // Records the choice for the next start: "ThemeName", "ThemePath" and
    // theme.ini, which names the theme file (none for the system colours).
    // An unknown name (letter case counts) changes only themeChanged.
    void setTheme(const QString &name);

    // ---- the axis calibration dialog's run-time values ----
    QString calibrationAxis = QStringLiteral("X");
    QMap<QString, double> calibrationValues;

private:
    // Reading steps that read what earlier steps wrote.
    void makeDeviceIdsUnique();
    // The order the font lists of favourites and hidden fonts are kept in,
    // for a list read from a file that may have been edited by hand: by
    // family without regard to case, one entry per font (identical family,
    // same SHX bit), the first kept.
    static void keepFontListOrder(QList<FontEntry> &list);
    void migrateLibraryPath();
    void readDefaultLayers(const QJsonObject &json);

    // Getters keep the device's answer here, so they are const to callers.
    mutable int32_t m_alignH = 2;
    mutable int32_t m_alignV = 0;
    mutable int32_t m_cutOrigin = 2;
    mutable int32_t m_gridShade = 224;
    mutable float m_gridSpacing = 10.0f;
    mutable float m_gridSnap = 1.0f;
    mutable bool m_gridSnapEnabled = true;
    mutable float m_objSnap = 10.0f;
    mutable bool m_objSnapEnabled = true;
    mutable float m_clickSelTolerance = 3.0f;
    mutable float m_supportHeight = 10.0f;
    int32_t m_defaultUnits = 0;
    mutable int32_t m_currentUnits = 0; // the display units now in force
};

// Whether the input method's locale writes right to left; "EnableRTL"
// follows it when a file holds no boolean for it, and the text tools ask it
// too. Tests install their own answer; null puts the input method back.
using InputDirectionReader = bool (*)();
void setInputDirectionReader(InputDirectionReader reader);
bool inputLocaleIsRightToLeft();

// Theme documents are read by the theme service above this floor: the name
// of the theme in a file (empty when it does not load), and the name of the
// theme applied now (empty when none is). Without them the theme list holds
// the system entry alone.
struct ThemeListReaders {
    QString (*themeNameOfFile)(const QString &path) = nullptr;
    QString (*appliedThemeName)() = nullptr;
};
void setThemeListReaders(const ThemeListReaders &readers);
