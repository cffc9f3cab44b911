#pragma once

// The layer record: a layer's processing settings and sub-layers, its tie to
// the palette, and the names and look-ups its editor and file forms share.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class CutLibraryEntry;
class CutSetting;
class QXmlStreamReader;
class QXmlStreamWriter;

// Ties a layer record to one of the 32 palette layers. The palette's own
// entries are shared by the records and never freed by them; a record may
// instead own a private one (owned set), freed and deep-copied with it.
struct LayerPaletteEntry
{
    qint32 index = 0; // 0-29 colour layers, 30/31 tool layers, -1 the array layer
    QColor color;
    qint32 kind = 0; // 1 colour layer, 2 tool layer, 0 otherwise
    bool owned = false;
    QString name;
    qint32 useCount = 0;
};

// One value a layer held as it entered the program: its layer (a library
// entry by its path), sub-layer (-1 for the layer's own fields and its
// first sub-layer's, which the file forms keep with them), field, what was
// read and what it was set to.
struct HeldLayerValue
{
    QString layer;
    qint32 subLayer = -1;
    QLatin1StringView key;
    double read = 0.0;
    double set = 0.0;
};
// "Layer 'Engrave': dotTime 100000 was set to 5000.", translated.
QString heldLayerValueText(const HeldLayerValue &value);

// Sub-layer kinds.
enum CutType : qint32 {
    CutType_Line = 0,
    CutType_Fill = 1,
    CutType_OffsetFill = 2,
    CutType_FillAndLine = 3, // only in old files; readers split it
    CutType_Image = 4,
    CutType_Tool = 5,
};

// One processing pass over a layer's shapes. Members carry the names of
// their keys in the file forms. A plain value record.
struct CutSubLayer
{
    qint32 type = CutType_Line;
    bool suboutput = true;
    float minPower = 20.0f;
    float maxPower = 20.0f;
    bool defaultPower1 = false;
    float minPower2 = 20.0f;
    float maxPower2 = 20.0f;
    bool defaultPower2 = false;
    float speed = 100.0f;
    bool defaultSpeed = false;
    float kerf = 0.0f;
    float zOffset = 0.0f;
    float uOffset = 0.0f;
    qint32 numPasses = 1;
    float zPerPass = 0.0f;
    float anglePerPass = 0.0f;
    bool enableLaser1 = true;
    bool enableLaser2 = false;
    bool perforate = false;
    float perfLen = 0.1f;
    float perfSkip = 0.1f;
    bool dotMode = false;
    float dotTime = 0.0f;
    float dotSpacing = 0.1f;
    float startDelay = 0.0f;
    float endDelay = 0.0f;
    float throughPower = 0.0f;
    float throughPower2 = 0.0f;
    bool enableCutThroughStart = false;
    bool enableCutThroughEnd = false;
    qint32 frequency = 20000;
    bool overrideFrequency = false;
    qint32 PPI = 200;
    bool enablePPI = false;
    float QPulseWidth = 200.0f;
    qint32 LaserOn_TC = 100;
    qint32 LaserOff_TC = 100;
    qint32 End_TC = 100;
    qint32 Polygon_TC = 100;
    float JumpSpeed = 4000.5f;
    qint32 MinJumpDelay = 10;
    qint32 MaxJumpDelay = 85;
    float JumpDistLimit = 10.0f;
    float wobbleStep = 0.05f;
    float wobbleSize = 0.1f;
    bool wobbleEnable = false;
    bool useAltSource = false;
    bool OverrideGalvoTimings = false;
    bool runBlower = true;
    bool autoBlower = false;
    bool blowerSpeedOverride = false;
    float blowerSpeedPercent = 100.0f;
    float overcut = 0.0f;
    float rampLength = 0.0f;
    bool rampOuter = false;
    bool leadIn = false;
    bool leadOut = false;
    float leadLength = 0.0f;
    float leadAngle = 0.0f;
    qint32 leadStyle = 1; // 0 line, 1 arc
    qint32 scanOpt = 2;   // 0 individual, 1 by group, 2 merge all
    bool bidir = true;
    bool crossHatch = false;
    bool overscan = true;
    float overscanPercent = 2.5f;
    float dccValue = 100.0f;
    float dotWidth = 0.08f;
    bool useDotCorrection = false;
    bool isCleanup = false;
    bool floodFill = false;
    float interval = 0.1f;
    float angle = 0.0f;
    bool autoRotate = false;
    bool tabsEnabled = false;
    QString subname;
    bool forceConstantPower = false;

    // Not stored: fill angle gathered by the auto-rotate step, and a
    // preparation flag of job building.
    float angleOffset = 0.0f;
    bool jobPrep = true;
    // Not stored: job building's marks for the layer's last Cut pass and for
    // passes whose output depends on inner and outer shapes.
    bool lastCut = false;
    bool needsInnerOuter = false;

    // Ids (CutSettingProperty) of the fields in which other differs; 46 in
    // front means the layer must be rebuilt.
    QList<qint32> diffFields(const CutSubLayer &other) const;

    // JSON form: "index" is written only for index 0 or more; reading
    // applies the keys over the current values and returns "index"
    // truncated, or -1 when it is missing or no number.
    void toJson(QJsonObject &object, qint32 index) const;
    qint32 fromJson(const QJsonObject &object);

    // XML form into the element the caller opened; number -1 (the first
    // sub-layer) writes no attributes, any other "type" and "index".
    void toXml(QXmlStreamWriter &writer, qint32 number) const;
    // Reads a "SubLayer" element up to its end; returns its "index"
    // attribute, 0 when it is missing or no 32-bit integer.
    qint32 fromXml(QXmlStreamReader &reader);
    // One key element into this record when its name is a sub-layer key;
    // the reader is not moved.
    void readXmlKey(const QXmlStreamReader &reader);
};

// The door of a load: holds every record it brought in (holdToFieldRanges)
// and gives the words that name each value held, each once (a layer's
// vector and image records share their name).
QStringList holdLoadedLayers(const QList<CutSetting *> &layers);

// Numeric id of a layer or sub-layer field, for comparisons and per-field
// undo. 27 is free; 46-50 and 55 only occur in comparison results.
enum CutSettingProperty : qint32 {
    CutProp_Type = 0,
    CutProp_Name = 1,
    CutProp_MinPower = 2,
    CutProp_MaxPower = 3,
    CutProp_DefaultPower1 = 4,
    CutProp_MinPower2 = 5,
    CutProp_MaxPower2 = 6,
    CutProp_DefaultPower2 = 7,
    CutProp_Speed = 8,
    CutProp_DefaultSpeed = 9,
    CutProp_Kerf = 10,
    CutProp_ZOffset = 11,
    CutProp_UOffset = 12,
    CutProp_Overcut = 13,
    CutProp_ScanOpt = 14,
    CutProp_GlobalRepeat = 15,
    CutProp_Frame = 16,
    CutProp_DoOutput = 17,
    CutProp_Hide = 18,
    CutProp_RunBlower = 19,
    CutProp_AutoBlower = 20,
    CutProp_Bidir = 21,
    CutProp_CrossHatch = 22,
    CutProp_Overscan = 23,
    CutProp_OverscanPercent = 24,
    CutProp_DotWidth = 25,
    CutProp_UseDotCorrection = 26,
    CutProp_FloodFill = 28,
    CutProp_EnableLaser1 = 29,
    CutProp_EnableLaser2 = 30,
    CutProp_NumPasses = 31,
    CutProp_ZPerPass = 32,
    CutProp_AnglePerPass = 33,
    CutProp_AutoRotate = 34,
    CutProp_Interval = 35,
    CutProp_Angle = 36,
    CutProp_Negative = 37,
    CutProp_PassThrough = 38,
    CutProp_DitherMode = 39,
    CutProp_Dpi = 40,
    CutProp_LeadIn = 41,
    CutProp_LeadOut = 42,
    CutProp_LeadAngle = 43,
    CutProp_LeadLength = 44,
    CutProp_LeadStyle = 45,
    CutProp_General = 46,
    CutProp_ManualTabs = 47,
    CutProp_TabGroup = 48,
    CutProp_TabsReset = 49,
    CutProp_TabsEnabled = 50,
    CutProp_UsePen = 51,
    CutProp_Frequency = 52,
    CutProp_QPulseWidth = 53,
    CutProp_LinkPath = 54,
    CutProp_SubLayerCount = 55,
};

// Interface of a layer's processing record.
// The tab settings of a layer as one value: the layer's own fields (the main
// record) or the editing record used while the layer editor shows its tabs.
struct TabSettings
{
    bool tabsEnabled = false;
    bool manualTabs = true;
    float tabSize = 0.5f;       // tab width, mm
    bool tabsUseSpacing = true; // by spacing (true) or by count
    qint32 tabCount = -1;
    qint32 tabCountMax = -1;
    bool limitMaxTabs = false;
    float tabSpacing = 50.0f;   // mm
    bool skipInnerTabs = false;
    float tabCutPower = 0.0f;   // a fraction, or a percentage above 1
};

class CutBase
{
public:
    virtual ~CutBase();
    virtual void toJson(QJsonObject &object, bool includeHide) const = 0;
    virtual void toXml(QXmlStreamWriter &writer) const = 0;
    virtual bool isTool() const;
    virtual bool hasFillOrOffset() const;
    virtual bool hasFill() const;
    virtual bool hasOffset() const;
    virtual bool hasLine() const;
    virtual bool isImage() const;
    virtual float speed() const = 0;
};

// The processing record of one layer: layer-wide settings plus one or more
// sub-layers, sub-layer 0 deciding the layer's kind.
class CutSetting : public CutBase
{
public:
    CutSetting();
    CutSetting(const CutSetting &other);
    CutSetting &operator=(const CutSetting &other);
    ~CutSetting() override;

    // JSON form; the hide switch is stored as off unless includeHide.
    void toJson(QJsonObject &object, bool includeHide) const override;
    // Without a target the object's "index" and "type" pick the record in
    // the program's layer lists. Never fails, reports nothing; as the XML
    // reader, it holds nothing either.
    static void fromJson(const QJsonObject &object, CutSetting *target);
    // XML form into the layer element the caller opened: the "type"
    // attribute, then the key elements.
    void toXml(QXmlStreamWriter &writer) const override;
    // Reads the layer element the reader stands on, up to its end element.
    // Without a target the element's "index" picks the record. Values are
    // read as they stand; the door the record enters by holds them
    // (holdToFieldRanges).
    static void fromXml(QXmlStreamReader &reader, CutSetting *target);
    // A tool layer in the file forms: tool palette entry or index 30 and up.
    bool isToolLayerEntry() const;
    qint32 paletteIndex() const;

    bool isTool() const override;
    bool hasFillOrOffset() const override;
    bool hasFill() const override;
    bool hasOffset() const override;
    bool hasLine() const override;
    bool isImage() const override;
    float speed() const override;

    // Layer-level settings and all sub-layers (subLayer -1) or one of them;
    // neither the name nor the palette entry.
    void copyFrom(const CutSetting &src, qint32 subLayer);
    // A copy holding only one sub-layer; the caller owns it.
    CutSetting *clone(qint32 subLayer) const;
    // Every default except the name and the palette entry.
    void resetToDefaults();
    // Layer files come from other people. Where a record enters the
    // document, a library or the kept layers, every field a box edits is
    // held to what the boxes of that field take on any machine
    // (cutFieldRanges); a value that is no finite number is its default, and
    // a speed, interval or resolution of zero or less (a job divides by
    // them) too. True when something changed; each value held goes to held,
    // or without it to the debug log.
    bool holdToFieldRanges(QList<HeldLayerValue> *held = nullptr);

    CutSubLayer *subLayersData();
    const CutSubLayer *constSubLayers() const;
    int subLayerCount() const;
    CutSubLayer &subLayer(int i);
    const CutSubLayer &subLayer(int i) const;

    // Type name of sub-layer 0 ("Cut", "Scan", ...; "" for old and unknown
    // kinds).
    QString modeName() const;

    void setTabsEnabled(bool enabled);
    bool hasTabsEnabled() const;
    // The main record: this layer's tab fields, with tabsEnabled from
    // hasTabsEnabled.
    TabSettings mainTabSettings() const;
    // The editing record while editingTabs is on, else the main one.
    TabSettings tabSettingsInUse() const;
    void updateTabsFlag();
    // The snapshot also starts the live preview: the editing record takes
    // the snapshot's values and tab generation uses it until the reset,
    // which returns the editing record to a new layer's values.
    void takeTabSnapshot(bool forceEnabled);
    void resetTabSnapshot();

    bool hasValidLink();
    // The linked library entry's record while the link is valid, else this.
    CutSetting *resolved();

    bool hasAutoRotateStep() const;
    bool advanceAutoRotate();

    void clearAdvancedOptions(bool keepFrequency);

    // Ids (CutSettingProperty) of the fields in which other differs. Only
    // this record's tabsResetPending is reported (49).
    QList<qint32> diffFields(const CutSetting &other) const;

    // Replaces the palette entry, freeing an owned one held before.
    void setPaletteEntry(LayerPaletteEntry *entry);

    QString name;
    QString linkPath; // "LinkPath"
    bool manualTabs = true;
    float tabSize = 0.5f;
    qint32 tabCount = -1;
    qint32 tabCountMax = -1;
    bool limitMaxTabs = false;
    float tabSpacing = 50.0f;
    bool skipInnerTabs = false;
    bool tabsUseSpacing = true;
    float tabCutPower = 0.0f;
    qint32 priority = 0; // -1: no shape uses the layer
    bool doOutput = true;
    bool hide = false;
    qint32 globalRepeat = 1;
    bool usePen = false;
    float cellsPerInch = 50.0f;
    float halftoneAngle = 22.5f;
    bool negative = false;
    bool passThrough = false;
    qint32 ditherMode = 4;
    bool cleanupPass = false;
    float dpi = 254.0f;
    bool linkDPItoInterval = true;
    bool frame = true;

    LayerPaletteEntry *paletteEntry = nullptr;
    // Implicitly shared: snapshots in undo commands stay as they were.
    QList<CutSubLayer> subLayers;
    bool tabsSummary = false;

    bool savedTabsEnabled = false;
    bool savedManualTabs = true;
    float savedTabSize = 0.5f;
    bool savedTabsUseSpacing = true;
    qint32 savedTabCount = -1;
    qint32 savedTabCountMax = -1;
    bool savedLimitMaxTabs = false;
    float savedTabSpacing = 50.0f;
    bool savedSkipInnerTabs = false;
    float savedTabCutPower = 0.0f;
    bool tabSnapshotValid = false;
    bool tabSnapshotTaken = true;
    bool tabsResetPending = false;

    bool linkDirty = true;
    CutLibraryEntry *linkedEntry = nullptr; // in the cut library, not owned
    qint32 sourceSubLayer = 0;
    qint64 jobKey = 0;
    qint32 useCount = 0;
    // How often the layer's last shape went: the undo history tells a layer
    // one step emptied and filled again from one it left alone.
    quint32 emptiedCount = 0;
    qint32 shapeTally = 0;
    bool jobPrepAny = true;
    // Kept by the shapes on the layer: changed since the last output
    // preparation, and the layer's ordinal (-1 while no shape uses it).
    bool changed = false;
    qint32 ordinal = -1;
    // While the layer editor shows its tabs, generation uses this record and
    // tabs exist without a line sub-layer (never saved).
    TabSettings editingTabSettings;
    bool editingTabs = false;
    // Set by job building when a pass depends on inner and outer order.
    bool needsInnerOuter = false;
    // On job plan copies: the layer that supplied the settings (the linked
    // library entry or the document layer), not owned.
    CutSetting *sourceLayer = nullptr;

private:
    void copyPaletteEntryOf(const CutSetting &src);
    void resetTabFields();
    void resetSavedTabFields();
};

// Type name of a sub-layer kind from the mode name table; "" for type 3 and
// unknown kinds.
QString cutModeName(qint32 type);

// Display name of a sub-layer kind ("Line", "Fill", ...); empty for type 3
// and unknown kinds.
QString cutTypeDisplayName(qint32 type);

// Image modes ("ditherMode"): display names are not translated.
QString imageModeDisplayName(qint32 mode);
qint32 imageModeFromDisplayName(const QString &name);
QString imageModeTooltip(qint32 mode);
// The mode's name in the file forms ("stucki"); empty for unknown modes.
QString imageModeKeyName(qint32 mode);

// The cut library lives with its panel above this layer; it installs the
// lookup of an entry by its path and the entry's record here.
struct CutLibraryHit
{
    CutLibraryEntry *entry = nullptr;
    CutSetting *setting = nullptr;
    QString displayPath; // "material > thickness > name"
};
using CutLibraryFinder = CutLibraryHit (*)(const QString &path);
void setCutLibraryFinder(CutLibraryFinder finder);
// The entry stored under exactly that path; empty without a library.
CutLibraryHit findCutLibraryEntry(const QString &path);

// Field readers of the JSON form: the target keeps its value unless the key
// holds a value of the right kind.
void readJsonInt(const QJsonObject &object, const QString &key, qint32 &target);
void readJsonFloat(const QJsonObject &object, const QString &key, float &target);
void readJsonString(const QJsonObject &object, const QString &key, QString &target);
void readJsonBool(const QJsonObject &object, const QString &key, bool &target);
void writeJsonString(QJsonObject &object, const QString &key, const QString &value);
