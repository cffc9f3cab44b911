// The constant tables and strings other than the SVG colours: theme keys, edit
// cursors, material test limits, laser and camera lists, fixed names and keys.

#include "app/core/statictables.h"

#include <QCoreApplication>

#include <array>
#include <cmath>

namespace {

constexpr const char *kPaletteRoles[] = {
    "WindowText", "Button", "Light", "Midlight", "Dark", "Mid", "Text",
    "BrightText", "ButtonText", "Base", "Window", "Shadow", "Highlight",
    "HighlightedText", "Link", "LinkVisited", "AlternateBase", "NoRole",
    "ToolTipBase", "ToolTipText", "PlaceholderText",
};
static_assert(std::size(kPaletteRoles) == 21);

constexpr const char *kWorkspaceColors[] = {
    "WorkspaceBackground", "WorkspaceForeground", "GridMinor", "GridMajor",
    "DrawLine", "DrawFill", "SelectLine", "SelectFill", "SelectExcLine",
    "SelectExcFill", "SelectIncLine", "SelectIncFill", "SelectedNodeLine",
    "SelectedNodeFill", "SelectedNodeSmoothLine", "SelectedNodeSmoothFill",
    "SelectedPrimLine", "SelectedPrimFill", "HandleLine", "HandleFill",
    "HandleRotateLine", "HandleRotateFill", "HandleBezierLine", "HandleBezierFill",
    "DragNodeLine", "DragNodeFill", "DragConstrainXLine", "DragConstrainXFill",
    "DragConstrainYLine", "DragConstrainYFill", "MeasurePrimLine",
    "MeasureSelectedLine", "IntersectAddLine", "IntersectAddFill",
    "IntersectSubLine", "IntersectSubFill", "Tabs", "TabsError", "InfoLine",
    "InfoFill", "QuestionLine", "QuestionFill", "WarningLine", "WarningFill",
    "CriticalLine", "CriticalFill", "SuccessLine", "SuccessFill",
    "PreviewBackground", "PreviewCursor", "PreviewWorkpiece", "PreviewMove",
    "PreviewCut", "PreviewShapes", "PreviewProps", "PreviewRetractRapid",
    "PreviewRetractFeed", "PreviewPlungeRapid", "PreviewPlungeFeed",
    "PreviewBacklash", "PreviewBacklashLow", "PreviewBacklashHigh",
    "ImageTraceBackground", "ImageTraceLine", "BrandColorBase",
    "BrandColorHigh", "BrandColorLow",
};
static_assert(std::size(kWorkspaceColors) == 67);

// Table order is load order; number 14 keeps the system text cursor.
constexpr EditCursorEntry kEditCursors[] = {
    {0, ":/res/icons/PointCursor.png", 16, 16},
    {4, ":/res/icons/PointCursor-Fillet.png", 16, 16},
    {6, ":/res/icons/FilletCursor-NoSpace.png", 16, 16},
    {5, ":/res/icons/FilletCursor-NoCurved.png", 16, 16},
    {7, ":/res/icons/PointCursor-Corner.png", 16, 16},
    {1, ":/res/icons/IntersectionCursor.png", 16, 16},
    {2, ":/res/icons/LineCursor.png", 16, 16},
    {3, ":/res/icons/LineCenter.png", 16, 16},
    {8, ":/res/icons/BendCursor.png", 16, 10},
    {9, ":/res/icons/Cursor-TwoPointRot.png", 2, 2},
    {10, ":/res/icons/CursorInvalid.png", 8, 8},
    {11, ":/res/icons/CursorInsertTab.png", 8, 8},
    {12, ":/res/icons/CursorMoveTab.png", 8, 8},
    {13, ":/res/icons/TrimCursor.png", 11, 11},
    {14, nullptr, 8, 8},
    {15, ":/res/icons/barcode.png", 0, 0},
};
static_assert(std::size(kEditCursors) == 16);

constexpr MaterialTestLimit kLimitsGalvo[] = {
    {10.0f, 15000.0f, 50.0f, 0, 100.0f, 1000.0f, MaterialTestUnitSpeed, ""},
    {1.0f, 100.0f, 10.0f, 1, 10.0f, 100.0f, MaterialTestUnitPercent, ""},
    {0.0001f, 1.0f, 0.001f, 4, 0.001f, 0.01f, MaterialTestUnitLength, ""},
    {1.0f, 100.0f, 1.0f, 0, 1.0f, 10.0f, MaterialTestUnitNone, ""},
    {1.0f, 4000.0f, 5.0f, 1, 10.0f, 100.0f, MaterialTestUnitKilohertz, ""},
    {0.05f, 1000.0f, 5.0f, 2, 50.0f, 400.0f, MaterialTestUnitNanoseconds, ""},
};

constexpr MaterialTestLimit kLimitsLaser[] = {
    {1.0f, 5000.0f, 50.0f, 0, 10.0f, 300.0f, MaterialTestUnitSpeed, ""},
    {1.0f, 100.0f, 10.0f, 1, 10.0f, 100.0f, MaterialTestUnitPercent, ""},
    {0.01f, 2.0f, 0.01f, 3, 0.05f, 0.15f, MaterialTestUnitLength, ""},
    {1.0f, 100.0f, 1.0f, 0, 1.0f, 10.0f, MaterialTestUnitNone, ""},
    {0.1f, 250.0f, 5.0f, 1, 1.0f, 20.0f, MaterialTestUnitKilohertz, ""},
};

// Each prefix whose second or third octet starts with a zero is listed twice:
// some neighbour tables drop the leading zero.
constexpr const char *kNetworkModulePrefixes[] = {
    "10:51:2c", "18:fe:34", "24:0a:c4", "24:a:c4", "24:62:ab", "24:6f:28",
    "24:b2:de", "2c:3a:e8", "2c:f4:32", "30:ae:a4", "3c:71:bf", "40:f5:20",
    "48:3f:da", "4c:11:ae", "50:02:91", "50:2:91", "54:5a:a6", "5c:cf:7f",
    "60:01:94", "60:1:94", "68:c6:3a", "70:03:9f", "70:3:9f", "7c:9e:bd",
    "7c:df:a1", "80:7d:3a", "84:0d:8e", "84:d:8e", "84:cc:a8", "84:f3:eb",
    "8c:aa:b5", "90:97:d5", "98:f4:ab", "a0:20:a6", "a4:7b:9d", "a4:cf:12",
    "ac:67:b2", "ac:d0:74", "b4:e6:2d", "b8:f0:09", "b8:f0:9", "bc:dd:c2",
    "c4:4f:33", "c8:2b:96", "cc:50:e3", "d8:a0:1d", "d8:f1:5b", "dc:4f:22",
    "e0:98:06", "e0:98:6", "ec:fa:bc", "f0:08:d1", "f0:8:d1", "f4:cf:a2",
    "fc:f5:c4",
};
static_assert(std::size(kNetworkModulePrefixes) == 55);

constexpr float kAspect4x3 = 4.0f / 3.0f;
constexpr float kAspect16x9 = 16.0f / 9.0f;

// Product pages are not linked from here; the chooser only needs the optics.
constexpr CameraProduct kCameraProducts[] = {
    {"5ze - 66", kAspect4x3, 1.04f, ""},
    {"5za - 90", kAspect4x3, 1.42f, ""},
    {"5di - 120", kAspect4x3, 1.52f, ""},
    {"5di - 140", kAspect4x3, 1.8f, ""},
    {"5di - 150", kAspect4x3, 2.4f, ""},
    {"5ri - 60", kAspect4x3, 0.825f, ""},
    {"8da Z - 85", kAspect16x9, 1.5f, ""},
    {"8do D - 120", kAspect16x9, 2.4f, ""},
    {"8zi Z - 75", kAspect4x3, 1.2f, ""},
    {"8zi Z - 120", kAspect4x3, 2.1f, ""},
};

} // namespace

std::span<const char *const> themePaletteRoleNames() { return kPaletteRoles; }
std::span<const char *const> themeWorkspaceColorNames() { return kWorkspaceColors; }
std::span<const EditCursorEntry> editCursorTable() { return kEditCursors; }
std::span<const MaterialTestLimit> materialTestLimitsGalvo() { return kLimitsGalvo; }
std::span<const MaterialTestLimit> materialTestLimitsLaser() { return kLimitsLaser; }
std::span<const char *const> networkModuleMacPrefixes() { return kNetworkModulePrefixes; }
std::span<const CameraProduct> cameraProducts() { return kCameraProducts; }

bool isNetworkModuleAddress(const QString &hardwareAddress)
{
    for (const char *prefix : kNetworkModulePrefixes) {
        if (hardwareAddress.startsWith(QLatin1String(prefix), Qt::CaseSensitive))
            return true;
    }
    return false;
}

const QList<QList<qreal>> &canvasDashPatterns()
{
    static const QList<QList<qreal>> patterns{
        {20, 20},
        {7.5, 2.5},
        {7.5, 2.5, 2.5, 2.5, 2.5, 2.5},
        {3, 1},
        {3, 1, 1, 1, 1, 1},
        {3, 3}, // the full-span cross-hair
        {5, 5}, // the workspace's centre cross
    };
    return patterns;
}

const QMap<int, QString> &materialTestParamNames()
{
    // Translated when built; no translator is installed yet, so the source text stays.
    static const QMap<int, QString> names{
        {0, QCoreApplication::translate("MaterialTest", "Speed")},
        {1, QCoreApplication::translate("MaterialTest", "Power")},
        {2, QCoreApplication::translate("MaterialTest", "Interval")},
        {3, QCoreApplication::translate("MaterialTest", "Passes")},
        {4, QCoreApplication::translate("MaterialTest", "Frequency")},
        {5, QCoreApplication::translate("MaterialTest", "Q-Pulse")},
    };
    return names;
}

const QMap<int, QString> &materialTestFieldNames()
{
    static const QMap<int, QString> names{
        {0, QStringLiteral("Count")}, {1, QStringLiteral("Param")},
        {2, QStringLiteral("Min")},   {3, QStringLiteral("Max")},
        {4, QStringLiteral("Size")},  {5, QStringLiteral("Center")},
    };
    return names;
}

const QMap<int, QString> &fiberSourceNames()
{
    static const QMap<int, QString> names{
        {0, QStringLiteral("RAYCUS")},
        {1, QStringLiteral("JPT")},
        {2, QStringLiteral("IPG_YLP")},
        {3, QStringLiteral("IPG_YLPM")},
        {4, QStringLiteral("QUANTEL_M20HF")},
        {5, QStringLiteral("QUANTEL_M20")},
        {6, QStringLiteral("MANLIGHT_PL")},
        {7, QStringLiteral("VGEN_YPFL")},
        {8, QStringLiteral("EO")},
        {9, QStringLiteral("QUANTEL_M20EG")},
        {10, QStringLiteral("QUANTEL_M30EG")},
        {11, QStringLiteral("IPG_YLP_E")},
        {12, QStringLiteral("HFB")},
        {13, QStringLiteral("Orion Laser")},
    };
    return names;
}

const QMap<int, bool> &fiberSourceSupported()
{
    static const QMap<int, bool> supported = [] {
        QMap<int, bool> m;
        for (int i = 0; i <= 13; ++i)
            m.insert(i, i <= 3);
        return m;
    }();
    return supported;
}

const QMap<int, int> &importedFiberSource()
{
    static const QMap<int, int> map = [] {
        QMap<int, int> m{{2, 0}, {7, 1}, {0, 2}, {1, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}};
        for (int i = 8; i <= 13; ++i)
            m.insert(i, i);
        return m;
    }();
    return map;
}

const QMap<int, QString> &laserTypeNames()
{
    static const QMap<int, QString> names{
        {0, QStringLiteral("CO2")},
        {1, QStringLiteral("Fiber")},
        {2, QStringLiteral("UV/YAG")},
        {3, QStringLiteral("SPI")},
    };
    return names;
}

const QMap<int, int> &importedLaserType()
{
    static const QMap<int, int> map{{0, 0}, {1, 2}, {2, 2}, {3, 1}, {4, 3}};
    return map;
}

const QStringList &tvkConfigSummaryKeys()
{
    // Spelled as the imported files have them (OCP_PWMTICKPULSEWIDTH included).
    static const QStringList keys{
        "LASERTYPE", "LEN_WORKSIZE", "LEN_ROTATEANGLE", "OPC_ENPWMOUT", "MINPWMFREQ",
        "MAXPWMFREQ", "m_bEnableIPGSetPulseWidth", "OPC_MoDelay", "COR_FILENAME",
        "LEN_XYFLIP", "LEN_XINVERT", "LEN_SCALEX", "LEN_BUCKETX", "LEN_PRRLX",
        "LEN_TRAPEX", "LEN_YINVERT", "LEN_SCALEY", "LEN_BUCKETY", "LEN_PRRLY",
        "LEN_TRAPEY", "REDLIGHTSPEED", "REDALWAYSSHOW", "REDLIGHTOFFSETX",
        "REDLIGHTOFFSETY", "REDLIGHTSCALEX", "REDLIGHTSCALEY", "AFTERPOSX",
        "AFTERPOSY", "ENPWMTICK", "OPC_PWMTICKPERIOD", "OCP_PWMTICKPULSEWIDTH",
        "OPC_ENCO2FPK", "OPC_CO2FPKSTARTPOWER", "OPC_CO2FPKINCPOWER",
        "STARTMARKPORT", "MarkInPortLowValid", "m_nLaserReadyOutport",
        "m_nLaserReadyOutportLowValid", "DOORINPORT", "DoorInportLowValid",
        "MKENDOUTPORT", "MKENDOUTPORTLOWVAL", "REDLIGHTOUTPORT",
        "nRedLightOutportLowValid",
    };
    return keys;
}

const QStringList &ezcadConfigSummaryKeys()
{
    // Spelled as the imported files have them (REDLIGHTSCALE without X included).
    static const QStringList keys{
        "LASERTYPE", "m_nIPGSerialNo", "FIELDSIZE", "FIELDANGLE", "ENPWMOUT",
        "MINPWMFREQ", "MAXPWMFREQ", "m_bEnableIPGSetPulseWidth",
        "m_nIPGOpenMoDelayTimeMs", "CORFILE", "GALVOX", "GALVONEGATE0",
        "GALVOASPECT0", "GALVODISTOR0", "GALVOHORVER0", "GALVOTRAPEDISTOR0",
        "GALVONEGATE1", "GALVOASPECT1", "GALVODISTOR1", "GALVOHORVER1",
        "GALVOTRAPEDISTOR1", "REDLIGHTSPEED", "REDALWAYSSHOW", "REDLIGHTOFFSETX",
        "REDLIGHTOFFSETY", "REDLIGHTSCALE", "REDLIGHTSCALEY", "AFTERPOSX",
        "AFTERPOSY", "ENPWMTICK", "PWMTICKPERIOD", "PWMTICKPULSEWIDTH", "ENCO2FPK",
        "CO2FPKSTARTPOWER", "CO2FPKINCPOWER", "STARTMARKPORT",
        "m_nMarkStartPortLowValid", "m_nLaserReadyOutport",
        "m_nLaserReadyOutportLowValid", "DOORINPORT", "m_nDoorInportLowValid",
        "MARKFINISHOUTPORT", "m_nMarkFinishOutportLowValid", "REDLIGHTOUTPORT",
        "m_nRedLightOutportLowValid",
    };
    return keys;
}

const QString &gcodeLetterChars()
{
    static const QString letters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return letters;
}

const QString &gcodeIdentifierChars()
{
    static const QString chars = QStringLiteral("_abcdefghijklmnopqrstuvwxyz");
    return chars;
}

const QString &gcodeBracketLetterChars()
{
    // Built from the letters set, so that set is always built first.
    static const QString chars = QStringLiteral("([\\") + gcodeLetterChars();
    return chars;
}

const QString &productName()
{
    static const QString name = QStringLiteral("Vantor");
    return name;
}

const QString &serialPortPrefix()
{
    static const QString prefix = QStringLiteral("COM");
    return prefix;
}

const double appPi = 2.0 * std::acos(0.0);

const QString &defaultProfileKey()
{
    static const QString key = QStringLiteral("**default**");
    return key;
}

const QString &defaultProfileName()
{
    static const QString name = QCoreApplication::translate("Profiles", "Default");
    return name;
}

const QString &defaultProfileIcon()
{
    static const QString icon = QStringLiteral("profile_logo");
    return icon;
}

const QString &showAtStartKey()
{
    static const QString key = QStringLiteral("**ShowAtStart**");
    return key;
}

const QStringList &bundleTextKeys()
{
    static const QStringList keys{"action", "name", "filename", "source",
                                  "group", "icon", "link-name", "link-filename"};
    return keys;
}

const QStringList &bundleNumberKeys()
{
    static const QStringList keys{"size"};
    return keys;
}

const QString &invalidAddressText()
{
    static const QString text =
        QCoreApplication::translate("DeviceSettings", "Invalid IP Address/Hostname");
    return text;
}

const QString &switchCheckBoxStyleSheet()
{
    static const QString sheet = QStringLiteral(
        "QCheckBox::indicator { width: 16px; height: 16px; }\n"
        "QCheckBox::indicator:checked,\n"
        "QCheckBox::indicator:checked:hover,\n"
        "QCheckBox::indicator:checked:pressed { image: url(:/res/icons/switch-on-128-g.png); }\n"
        "QCheckBox::indicator:unchecked,\n"
        "QCheckBox::indicator:unchecked:hover,\n"
        "QCheckBox::indicator:unchecked:pressed { image: url(:/res/icons/switch-off-128-r.png); }\n"
        "QCheckBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); }\n"
        "QCheckBox::indicator:unchecked:disabled { image: url(:/res/icons/switch-off-128-disabled.png); }\n");
    return sheet;
}

const QString &mainWindowBaseStyleSheet()
{
    static const QString sheet = QStringLiteral("QCheckBox { min-height: 1.25em; }\n") + switchCheckBoxStyleSheet()
                                 + QStringLiteral(
        "QGroupBox::indicator { width: 16px; height: 16px; }\n"
        "QGroupBox::indicator:checked { image: url(:/res/icons/switch-on-128-g.png); }\n"
        "QGroupBox::indicator:unchecked { image: url(:/res/icons/switch-off-128-r.png); }\n"
        "QDockWidget { color: white; }\n"
        "QDockWidget::title {\n"
        "    border: 1px solid rgb(100,20,20);\n"
        "    text-align: left;\n"
        "    padding-left: 2px;\n"
        "    background: qlineargradient(x1:0, y1:0, x2:1, y2:0,\n"
        "        stop:0 rgb(0,0,0), stop:0.6 rgb(190,50,50), stop:1 rgb(220,120,50));\n"
        "}\n");
    return sheet;
}

namespace {

// Everything exists before the entry: build the tables during static
// initialisation rather than at their first reader.
[[maybe_unused]] const bool tablesBuilt = [] {
    canvasDashPatterns();
    materialTestParamNames();
    materialTestFieldNames();
    fiberSourceNames();
    fiberSourceSupported();
    importedFiberSource();
    laserTypeNames();
    importedLaserType();
    tvkConfigSummaryKeys();
    ezcadConfigSummaryKeys();
    gcodeLetterChars();
    gcodeIdentifierChars();
    gcodeBracketLetterChars();
    productName();
    serialPortPrefix();
    defaultProfileKey();
    defaultProfileName();
    defaultProfileIcon();
    showAtStartKey();
    bundleTextKeys();
    bundleNumberKeys();
    invalidAddressText();
    mainWindowBaseStyleSheet();
    return true;
}();

} // namespace
