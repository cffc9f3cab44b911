// The import's field tables, value maps and summary orders.

#include "ui/galvo/import/galvoconfigimport.h"

#include <vector>

namespace {

using K = ConfigFieldKind;
// Single letters keep each table row short enough to scan; they are visible only inside this
// source file.
constexpr K B = K::Bool, F = K::Float, I = K::Int, S = K::String;

// One setting with its key in either format (nullptr: the format has none)
// and, where they differ, the kinds of the two formats.
struct SharedRow
{
    // The setting's own name, which later code tests rather than the configuration key: the
    // summary picks its wording by exact name or by endings such as BitHigh and PortBit, so
    // renaming a setting can change how its row reads.
    const char *settingKey;
    // The two kinds differ in three rows, the start mark, door protect and done mark ports: Float
    // for Velmora, Int for EZCad. Code handling a port value must therefore cope with both.
    K velmoraKind;
    K ezcadKind;
    // UTF-8 text, since the degree sign is not ASCII; the summary decodes it with fromUtf8.
    const char *unit;
    const char *label;
    // Two rows have nullptr here, StartFramePortBit and DoneMarkDuration, and rowsOf leaves them
    // out of the Velmora table.
    const char *velmoraKey;
    const char *ezcadKey;
};

// Only marks the label for the translation tools and yields the plain literal. The translation
// happens later, in summaryHtml's tr call, so the context has to stay the class name used there or
// the labels would appear untranslated.
#define TR(text) QT_TRANSLATE_NOOP("GalvoConfigImport", text)

// The single source for both field tables. A configuration key spelled here is repeated in
// summaryOrder, so change both together: a listed key with no matching field is skipped without a
// message, and a field whose key is not listed moves to the end of the page. Row order here does
// not decide the order of the summary.
const SharedRow kRows[] = {
    {"Laser_Type", I, I, "", TR("Laser Type"), "LASERTYPE", "LASERTYPE"},
    {"Laser_FiberType", I, I, "", TR("Fiber Source Type"), "FIBERTYPE", "m_nIPGSerialNo"},
    {GalvoConfigImport::kSizeKey, F, F, "mm", TR("Field Size"), "LEN_WORKSIZE", "FIELDSIZE"},
    {"FieldAngle", F, F, "\u00b0", TR("Field Angle"), "LEN_ROTATEANGLE", "FIELDANGLE"},
    {"Galvo_1_is_X", B, B, "", TR("Galvo 1 is X"), "LEN_XYFLIP", "GALVOX"},
    {"Galvo_1_Bulge", F, F, "", TR("Galvo 1 Bulge"), "LEN_BUCKETX", "GALVODISTOR0"},
    {"Galvo_2_Bulge", F, F, "", TR("Galvo 2 Bulge"), "LEN_BUCKETY", "GALVODISTOR1"},
    {"Galvo_1_Skew", F, F, "", TR("Galvo 1 Skew"), "LEN_PRRLX", "GALVOHORVER0"},
    {"Galvo_2_Skew", F, F, "", TR("Galvo 2 Skew"), "LEN_PRRLY", "GALVOHORVER1"},
    {"Galvo_1_Trapezoid", F, F, "", TR("Galvo 1 Trapezoid"), "LEN_TRAPEX", "GALVOTRAPEDISTOR0"},
    {"Galvo_2_Trapezoid", F, F, "", TR("Galvo 2 Trapezoid"), "LEN_TRAPEY", "GALVOTRAPEDISTOR1"},
    {"Galvo_1_Scale", F, F, "%", TR("Galvo 1 Scale"), "LEN_SCALEX", "GALVOASPECT0"},
    {"Galvo_2_Scale", F, F, "%", TR("Galvo 2 Scale"), "LEN_SCALEY", "GALVOASPECT1"},
    {"Galvo_1_Sign", F, F, "", TR("Galvo 1 Negate"), "LEN_XINVERT", "GALVONEGATE0"},
    {"Galvo_2_Sign", F, F, "", TR("Galvo 2 Negate"), "LEN_YINVERT", "GALVONEGATE1"},
    {"Laser_PWMEnabled", B, B, "", TR("Enable PWM"), "OPC_ENPWMOUT", "ENPWMOUT"},
    {"Laser_MaxFreq", F, F, "kHz", TR("Max Freq"), "MAXPWMFREQ", "MAXPWMFREQ"},
    {"Laser_MinFreq", F, F, "kHz", TR("Min Freq"), "MINPWMFREQ", "MINPWMFREQ"},
    {"Laser_TickleEnable", B, B, "", TR("Enable Tickle"), "ENPWMTICK", "ENPWMTICK"},
    {"Laser_TickleFreq", F, F, "kHz", TR("Tickle Frequency"), "OPC_PWMTICKPERIOD", "PWMTICKPERIOD"},
    {"Laser_TicklePulse", F, F, "us", TR("Tickle Pulse"), "OPC_PWMTICKPULSEWIDTH", "PWMTICKPULSEWIDTH"},
    {"Laser_CO2FPKEnable", B, B, "", TR("Enable CO2 FPK"), "OPC_ENCO2FPK", "ENCO2FPK"},
    {"Laser_CO2FPKStart", F, F, "%", TR("FPK Start Power"), "OPC_CO2FPKSTARTPOWER", "CO2FPKSTARTPOWER"},
    {"Laser_CO2FPKIncrement", F, F, "%", TR("FPK Increment Power"), "OPC_CO2FPKINCPOWER", "CO2FPKINCPOWER"},
    {"Laser_SPI_Simmer", F, F, "%", TR("SPI Simmer Current"), "OPC_SPISIMMERCUR", "SPISIMMERCUR"},
    {"Laser_QPulseWidthEnabled", B, B, "", TR("Enable Q-Pulse Width"), "m_bEnableIPGSetPulseWidth",
     "m_bEnableIPGSetPulseWidth"},
    //: MO = Master Oscillator (noun), Delay is how long to wait for the MO to open.
    {"Laser_OpenMODelay", F, F, "ms", TR("Open MO Delay"), "OPC_MoDelay", "m_nIPGOpenMoDelayTimeMs"},
    {"StartMarkPortBit", F, I, "", TR("Start Marking Port"), "STARTMARKPORT", "STARTMARKPORT"},
    {"StartFramePortBit", I, I, "", TR("Start Framing Port"), nullptr, "REDLIGHTINPORT"},
    {"StartMarkBitHigh", B, B, "", TR("Start Mark High/Low"), "MarkInPortLowValid", "m_nMarkStartPortLowValid"},
    {"ReadyPortBit", I, I, "", TR("Ready Light Port"), "m_nLaserReadyOutport", "m_nLaserReadyOutport"},
    {"ReadyBitHigh", B, B, "", TR("Ready Light High/Low"), "m_nLaserReadyOutportLowValid",
     "m_nLaserReadyOutportLowValid"},
    {"DoorProtectPortBit", F, I, "", TR("Door Protect Switch Input"), "DOORINPORT", "DOORINPORT"},
    {"DoorProtectBitHigh", B, B, "", TR("Door Protect High/Low"), "DoorInportLowValid", "m_nDoorInportLowValid"},
    {"DoneMarkPortBit", F, I, "", TR("Done Mark Port"), "MKENDOUTPORT", "MARKFINISHOUTPORT"},
    {"DoneMarkBitHigh", B, B, "", TR("Done Mark Input High/Low"), "m_nMarkFinishOutportLowValid",
     "m_nMarkFinishOutportLowValid"},
    {"DoneMarkDuration", I, I, "", TR("Done Mark Pulse Duration (ms)"), nullptr, "m_nMarkFinishPulseTimeMs"},
    {"BusyPortBit", F, F, "", TR("Laser Busy Port"), "MARKOUTPORT", "MARKOUTPORT"},
    {"BusyBitHigh", B, B, "", TR("Laser Busy Light High/Low"), "MKENDOUTPORTLOWVAL", "m_nMarkOutportLowValid"},
    {"RedLightPortBit", I, I, "", TR("Red Light Port"), "REDLIGHTOUTPORT", "REDLIGHTOUTPORT"},
    {"RedLightBitHigh", B, B, "", TR("Red Dot High/Low"), "nRedLightOutportLowValid", "m_nRedLightOutportLowValid"},
    {"RedLightAlways", B, B, "", TR("Red Dot Always On"), "REDALWAYSSHOW", "REDALWAYSSHOW"},
    {"FrameSpeed", F, F, "mm/s", TR("Frame Speed"), "REDLIGHTSPEED", "REDLIGHTSPEED"},
    {"RedDotOffsetX", F, F, "mm", TR("Red Dot Offset X"), "REDLIGHTOFFSETX", "REDLIGHTOFFSETX"},
    {"RedDotOffsetY", F, F, "mm", TR("Red Dot Offset Y"), "REDLIGHTOFFSETY", "REDLIGHTOFFSETY"},
    {"RedDotScaleX", F, F, "", TR("Red Dot Scale X"), "REDLIGHTSCALEX", "REDLIGHTSCALE"},
    {"RedDotScaleY", F, F, "", TR("Red Dot Scale Y"), "REDLIGHTSCALEY", "REDLIGHTSCALEY"},
    {"RedDotRestX", F, F, "mm", TR("Red Dot Rest Pos X"), "AFTERPOSX", "AFTERPOSX"},
    {"RedDotRestY", F, F, "mm", TR("Red Dot Rest Pos Y"), "AFTERPOSY", "AFTERPOSY"},
    {"EnableCorFile", B, B, "", TR("Use COR File"), "ENABLECORFILE", "ENABLECORFILE"},
    {"CorrectionFile", S, S, "", TR("Correction File"), "CORFILE", "CORFILE"},
    {"Default_LaserOn_TC", I, I, "uS", TR("Laser On Delay uS"), "OPENDEPLAY_000", "Default_LaserOn_TC"},
    {"Default_LaserOff_TC", I, I, "uS", TR("Laser Off Delay uS"), "SHUTDEPLAY_000", "Default_LaserOff_TC"},
    {"Default_End_TC", I, I, "uS", TR("End Delay uS"), "ENDDEPLAY_000", "Default_End_TC"},
    {"Default_Polygon_TC", I, I, "uS", TR("Polygon Delay uS"), "CORNERDEPLAY_000", "Default_Polygon_TC"},
    {"Default_JumpSpeed", F, F, "mm/sec", TR("Jump Speed"), "ADV_JUMPSPEED_000", "Default_JumpSpeed"},
    {"Default_MinJumpDelay", I, I, "uS", TR("Min Jump Delay uS"), "ADV_JUMPMINDELAY_000", "Default_MinJumpDelay"},
    {"Default_MaxJumpDelay", I, I, "uS", TR("Max Jump Delay uS"), "ADV_JUMPMAXDELAY_000", "Default_MaxJumpDelay"},
    // A float, as the setting and the pen library have it: 10.5 mm stays 10.5.
    {"Default_MaxJumpDistance", F, F, "mm", TR("Max Jump Distance"), "ADV_JUMPMAXDISTANCE_000",
     "Default_MaxJumpDistance"},
};

#undef TR

// Picks one format's key and kind from each shared row, keeping the row order. The results copy
// pointers, not text, which works because the strings are literals that live as long as the
// program.
std::vector<ConfigFieldRow> rowsOf(GalvoConfigFormat format)
{
    std::vector<ConfigFieldRow> rows;
    for (const SharedRow &r : kRows) {
        const bool velmora = format == GalvoConfigFormat::Velmora;
        const char *key = velmora ? r.velmoraKey : r.ezcadKey;
        // A null key means the format has no such entry. REDLIGHTINPORT, for example, gives an
        // EZCad row for StartFramePortBit and nothing for Velmora.
        if (key)
            rows.push_back({key, {r.settingKey, velmora ? r.velmoraKind : r.ezcadKind, r.unit, r.label}});
    }
    return rows;
}

} // namespace

// The returned span does not own its rows. It stays valid because it views function-local statics
// that are never changed after they are built.
std::span<const ConfigFieldRow> GalvoConfigImport::fieldTable(GalvoConfigFormat format)
{
    // Both tables are built on the first call, whichever format is asked for; later calls only
    // choose between them.
    static const std::vector<ConfigFieldRow> velmora = rowsOf(GalvoConfigFormat::Velmora);
    static const std::vector<ConfigFieldRow> ezcad = rowsOf(GalvoConfigFormat::EZCad);
    return format == GalvoConfigFormat::Velmora ? velmora : ezcad;
}

// Holds configuration keys, not setting names. The laser type must stay ahead of the fiber source
// and the CO2 rows, because fieldText decides whether to show those from the flags that the laser
// type row sets. Keys left out here are still shown, in ascending order after the listed ones.
const QStringList &GalvoConfigImport::summaryOrder(GalvoConfigFormat format)
{
    // FIBERTYPE, CORFILE and the delay keys are among those not listed, so they land in the sorted
    // tail, still after LASERTYPE.
    static const QStringList velmora = {
        "LASERTYPE", "LEN_WORKSIZE", "LEN_ROTATEANGLE", "OPC_ENPWMOUT", "MINPWMFREQ", "MAXPWMFREQ",
        "m_bEnableIPGSetPulseWidth", "OPC_MoDelay", "LEN_XYFLIP", "LEN_XINVERT", "LEN_SCALEX", "LEN_BUCKETX",
        "LEN_PRRLX", "LEN_TRAPEX", "LEN_YINVERT", "LEN_SCALEY", "LEN_BUCKETY", "LEN_PRRLY", "LEN_TRAPEY",
        "REDLIGHTSPEED", "REDALWAYSSHOW", "REDLIGHTOFFSETX", "REDLIGHTOFFSETY", "REDLIGHTSCALEX",
        "REDLIGHTSCALEY", "AFTERPOSX", "AFTERPOSY", "ENPWMTICK", "OPC_PWMTICKPERIOD", "OPC_PWMTICKPULSEWIDTH",
        "OPC_ENCO2FPK", "OPC_CO2FPKSTARTPOWER", "OPC_CO2FPKINCPOWER", "STARTMARKPORT", "MarkInPortLowValid",
        "m_nLaserReadyOutport", "m_nLaserReadyOutportLowValid", "DOORINPORT", "DoorInportLowValid",
        "MKENDOUTPORT", "MKENDOUTPORTLOWVAL", "REDLIGHTOUTPORT", "nRedLightOutportLowValid"};
    // The fiber source comes straight after the laser type it depends on, and the correction file
    // has a fixed place here, unlike in the Velmora list.
    static const QStringList ezcad = {
        "LASERTYPE", "m_nIPGSerialNo", "FIELDSIZE", "FIELDANGLE", "ENPWMOUT", "MINPWMFREQ", "MAXPWMFREQ",
        "m_bEnableIPGSetPulseWidth", "m_nIPGOpenMoDelayTimeMs", "CORFILE", "GALVOX", "GALVONEGATE0",
        "GALVOASPECT0", "GALVODISTOR0", "GALVOHORVER0", "GALVOTRAPEDISTOR0", "GALVONEGATE1", "GALVOASPECT1",
        "GALVODISTOR1", "GALVOHORVER1", "GALVOTRAPEDISTOR1", "REDLIGHTSPEED", "REDALWAYSSHOW",
        "REDLIGHTOFFSETX", "REDLIGHTOFFSETY", "REDLIGHTSCALE", "REDLIGHTSCALEY", "AFTERPOSX", "AFTERPOSY",
        "ENPWMTICK", "PWMTICKPERIOD", "PWMTICKPULSEWIDTH", "ENCO2FPK", "CO2FPKSTARTPOWER", "CO2FPKINCPOWER",
        "STARTMARKPORT", "m_nMarkStartPortLowValid", "m_nLaserReadyOutport", "m_nLaserReadyOutportLowValid",
        "DOORINPORT", "m_nDoorInportLowValid", "MARKFINISHOUTPORT", "m_nMarkFinishOutportLowValid",
        "REDLIGHTOUTPORT", "m_nRedLightOutportLowValid"};
    return format == GalvoConfigFormat::Velmora ? velmora : ezcad;
}

// Takes the device's laser type, not EZCad's code: 3 is SPI here, while EZCad's 3 is first mapped
// to 1, Fiber. Out of range gives an empty name, which callers treat as unknown.
QString GalvoConfigImport::galvoLaserTypeName(int type)
{
    static const char *const kNames[] = {"CO2", "Fiber", "UV/YAG", "SPI"};
    return type >= 0 && type < 4 ? QString::fromLatin1(kNames[type]) : QString();
}

namespace {
// The position is the code that ezcadFiberType returns, so the order must match its map: entries
// may be added at the end but not moved.
const char *const kFiberSources[] = {"RAYCUS", "JPT", "IPG_YLP", "IPG_YLPM", "QUANTEL_M20HF",
                                     "QUANTEL_M20", "MANLIGHT_PL", "VGEN_YPFL", "EO", "QUANTEL_M20EG",
                                     "QUANTEL_M30EG", "IPG_YLP_E", "HFB", "Orion Laser"};
constexpr int kFiberSourceCount = int(std::size(kFiberSources));
// Support is a prefix of the list, so a source further down cannot be marked as supported by
// raising this number without including all those before it.
constexpr int kSupportedFiberSources = 4; // RAYCUS to IPG_YLPM
} // namespace

QString GalvoConfigImport::fiberSourceName(int code)
{
    return code >= 0 && code < kFiberSourceCount ? QString::fromLatin1(kFiberSources[code]) : QString();
}

// False for unknown codes too. To tell unknown from unsupported, ask fiberSourceName first, as
// fiberSourceText does.
bool GalvoConfigImport::fiberSourceSupported(int code)
{
    return code >= 0 && code < kSupportedFiberSources;
}

// Turns EZCad's laser code into the device's type. Codes 1 and 2 both become 2 (UV/YAG), 3 becomes
// 1 (Fiber) and 4 becomes 3 (SPI); the range test comes before the lookup, so a negative or large
// code gives -1 instead of reading past the map.
int GalvoConfigImport::ezcadLaserType(int code)
{
    static const int kMap[] = {0, 2, 2, 1, 3};
    return code >= 0 && code < 5 ? kMap[code] : -1;
}

// Turns EZCad's fiber code into an index of kFiberSources: 0 becomes 2 (IPG_YLP), 2 becomes 0
// (RAYCUS) and 7 becomes 1 (JPT).
int GalvoConfigImport::ezcadFiberType(int code)
{
    static const int kMap[] = {2, 3, 0, 4, 5, 6, 7, 1};
    if (code >= 0 && code < 8)
        return kMap[code];
    // From 8 to 13 both numberings agree, so 8 stays 8 (EO); 14 and above are unknown.
    return code >= 8 && code <= 13 ? code : -1;
}
