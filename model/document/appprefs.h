#pragma once

// Stand-in for the preferences record: only the fields the application core
// and the document read, until the preferences store lands and replaces it.

#include "app/core/appstate.h"
#include "app/core/point2.h"
#include "model/document/laserdevice.h"
#include "model/document/projectsettings.h"

#include <QJsonObject>
#include <QStringList>

// It needs no widgets, so it sits below the widget layer.
class AppPrefs
{
public:
    AppPrefs() = default;

    // Every preference under its key (members in key order once serialised).
    QJsonObject toJson() const;

    float outputTolerance = 0.05f; // "OutputTolerance": cubic flattening, mm
    float curveTolerance = 1.0f;   // display and mask flattening, pixels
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

    // The job origin; the setters also store it in the current device's
    // setting of the same name.
    int32_t cutOrigin = 0;
    int32_t alignH = 0;
    int32_t alignV = 0;
    void setCutOrigin(int32_t v) { cutOrigin = v; storeOnDevice("CutOrigin", v); }
    void setAlignH(int32_t v) { alignH = v; storeOnDevice("AlignH", v); }
    void setAlignV(int32_t v) { alignV = v; storeOnDevice("AlignV", v); }

    // The path-optimisation settings a new document starts from, under the
    // project's "Optimize_" keys; the job-origin members of the record are
    // not used here (the three fields above are the preferences).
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

    // "SerialPortExcludes": port names the port lists leave out.
    QStringList serialPortExcludes;
    // Whether the list above outlives the run; until the preferences store
    // saves it, "/PortExclude.txt" must stay where it is.
    bool keepsSerialPortExcludes = false;

    bool simpleMode = false; // "SimpleMode": the layer editor leaves the tab preview alone
    bool playFailedTransferSound = true; // "PlayFailedTransferSound"
    float supportHeight = 0.0f; // mm
    void setSupportHeight(float mm)
    {
        supportHeight = mm;
        if (appState().device)
            appState().device->setSettingFloat("SupportHeight", mm);
    }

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
    // Where the nesting command sends the user; not stored, empty until the
    // nesting service is chosen.
    QString nestServiceUrl;

private:
    static void storeOnDevice(const char *key, int32_t v)
    {
        if (appState().device)
            appState().device->setSettingInt(key, v);
    }
};
