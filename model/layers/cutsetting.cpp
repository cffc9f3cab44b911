// The layer record apart from its file forms (cutsetting_xml.cpp and
// cutsetting_json.cpp): copying, defaults, tabs, library links and field diffs.

#include "model/layers/cutsetting.h"

#include "app/core/jsonnumber.h"
#include "app/core/statictables.h"
#include "model/layers/cutsetting_fields.h"
#include "model/layers/cutsetting_table.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// Null until setCutLibraryFinder is called. While it is null every link counts as unresolved and
// layers use their own settings.
CutLibraryFinder g_cutLibraryFinder = nullptr;

} // namespace

CutBase::~CutBase() = default;
bool CutBase::isTool() const { return false; }
bool CutBase::hasFillOrOffset() const { return false; }
bool CutBase::hasFill() const { return false; }
bool CutBase::hasOffset() const { return false; }
bool CutBase::hasLine() const { return false; }
bool CutBase::isImage() const { return false; }

// The layer starts with a palette entry of its own, marked owned so that setPaletteEntry knows it
// may delete it.
CutSetting::CutSetting()
{
    paletteEntry = new LayerPaletteEntry;
    paletteEntry->owned = true;
    subLayers.append(CutSubLayer());
    resetToDefaults();
}

// Delegating to the default constructor gives paletteEntry a valid value first, since
// copyPaletteEntryOf may delete what is there. Name, palette entry and priority are copied here
// because copyFrom leaves them out. The tab snapshot and sourceSubLayer are not carried over.
CutSetting::CutSetting(const CutSetting &other) : CutSetting()
{
    copyFrom(other, -1);
    name = other.name;
    copyPaletteEntryOf(other);
    priority = other.priority;
}

CutSetting &CutSetting::operator=(const CutSetting &other)
{
    if (this == &other)
        return *this;
    // As in the copy constructor, what copyFrom leaves out is added by hand. The target's own tab
    // snapshot and sourceSubLayer stay as they were.
    copyFrom(other, -1);
    name = other.name;
    copyPaletteEntryOf(other);
    priority = other.priority;
    return *this;
}

CutSetting::~CutSetting()
{
    // Deletes the palette entry if this layer owns it; a shared one is left to its holder.
    setPaletteEntry(nullptr);
}

void CutSetting::setPaletteEntry(LayerPaletteEntry *entry)
{
    // Setting the same entry again must do nothing: going on would delete an owned entry and then
    // keep the dangling pointer.
    if (entry == paletteEntry)
        return;
    if (paletteEntry && paletteEntry->owned)
        delete paletteEntry;
    paletteEntry = entry;
}

// A shared entry is shared by pointer, while an owned one is duplicated. Two layers pointing at
// one owned entry would both delete it.
void CutSetting::copyPaletteEntryOf(const CutSetting &src)
{
    if (!src.paletteEntry) {
        setPaletteEntry(nullptr);
        return;
    }
    if (!src.paletteEntry->owned) {
        setPaletteEntry(src.paletteEntry);
        return;
    }
    auto *copy = new LayerPaletteEntry(*src.paletteEntry);
    // The duplicate starts with no uses, whatever the source's count was.
    copy->useCount = 0;
    setPaletteEntry(copy);
}

// resetSavedTabFields gives the snapshot the same starting values, so a default changed here has
// to be changed there too.
void CutSetting::resetTabFields()
{
    manualTabs = true;
    tabSize = 0.5f;
    tabsUseSpacing = true;
    tabCount = -1;
    tabCountMax = -1;
    limitMaxTabs = false;
    tabSpacing = 50.0f;
    skipInnerTabs = false;
    tabCutPower = 0.0f;
    tabsSummary = false;
}

void CutSetting::resetSavedTabFields()
{
    savedTabsEnabled = false;
    savedManualTabs = true;
    savedTabSize = 0.5f;
    savedTabsUseSpacing = true;
    savedTabCount = -1;
    savedTabCountMax = -1;
    savedLimitMaxTabs = false;
    savedTabSpacing = 50.0f;
    savedSkipInnerTabs = false;
    savedTabCutPower = 0.0f;
}

namespace {

// Files hold what their writer typed, which may be anything: a value is held
// to what the boxes of its field take, and a number that is not one (NaN,
// infinity) is the field's default.
template<typename T>
T heldWithin(T value, const CutFieldRange &r)
{
    // The value must be finite: NaN fails both comparisons and would reach the cast. Both callers
    // rule it out before calling.
    const double v = double(value);
    if (v >= r.low && v <= r.high)
        return value;
    if (r.period > 0.0) {
        // Periodic values are turned by whole periods into the range. With low 0, high 360 and
        // period 360, 370 becomes 10 and -30 becomes 330. If the range is narrower than the period
        // the result can still lie outside, and the original value is clamped instead.
        const double turned = v - std::floor((v - r.low) / r.period) * r.period;
        if (turned >= r.low && turned <= r.high)
            return T(turned);
    }
    // For integers the ends are rounded inwards, so that the result is a whole number inside the
    // range: 0.5 to 9.7 clamps to 1 to 9.
    if constexpr (std::is_integral_v<T>)
        return T(std::clamp(v, std::ceil(r.low), std::floor(r.high)));
    else
        return T(std::clamp(v, r.low, r.high));
}

// Speeds, intervals and resolutions are divisors of the job: zero and below
// are the default.
bool isDivisor(QLatin1StringView key)
{
    return key == QLatin1StringView("speed") || key == QLatin1StringView("interval")
        || key == QLatin1StringView("dpi");
}

// Holds one keyed field of a record; a change goes to held.
template<typename Record>
void holdKeyedField(Record &record, const Record &fresh, const CutFieldOf<Record> &field, qint32 subLayer,
                    const QString &layer, QList<HeldLayerValue> &held)
{
    // The field table stores member pointers of several types in a variant. Only float and qint32
    // members are held; for others, such as flags and texts, the visitor does nothing.
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<T, float> || std::is_same_v<T, qint32>) {
                const T read = record.*member;
                T set = read;
                // The default is tried before the range, so a speed of -5 becomes the default
                // speed and not the lowest allowed one. Infinity also takes the default, although
                // it could be clamped. A field without a range keeps any other finite value.
                if (!std::isfinite(double(read)) || (isDivisor(field.key) && !(read > T(0))))
                    set = fresh.*member;
                else if (const CutFieldRange *range = findCutFieldRange(QString(field.key)))
                    set = heldWithin(read, *range);
                // NaN is unequal to everything, so a NaN that was read always gets past this test
                // and is replaced and recorded.
                if (set == read)
                    return;
                record.*member = set;
                held.append({layer, subLayer, field.key, double(read), double(set)});
            }
        },
        field.member);
}

// Holds one keyed field to what the given forms' boxes take; a change goes
// to held.
template<typename Record>
void holdToBounds(Record &record, const CutFieldOf<Record> &field, quint8 editors, bool qPulse,
                  qint32 subLayer, const QString &layer, QList<HeldLayerValue> &held)
{
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<T, float> || std::is_same_v<T, qint32>) {
                const CutFieldRange *range = findCutFieldRange(QString(field.key));
                T &v = record.*member;
                // This step only narrows values that already lie in the field's general range.
                // Anything outside it, NaN included, is passed over here; holdToFieldRanges is the
                // step that deals with those. With a general range of 0 to 100 and bounds of 10 to
                // 80, 90 becomes 80 while 150 stays.
                if (!range || !(double(v) >= range->low && double(v) <= range->high))
                    return;
                const CutFieldBounds b = cutFieldBoundsFor(field.key, editors, qPulse);
                const T set = heldWithin(v, CutFieldRange{field.key, b.low, b.high});
                if (set == v)
                    return;
                // v refers to the record itself, so the old value has to be noted before it is
                // overwritten.
                held.append({layer, subLayer, field.key, double(v), double(set)});
                v = set;
            }
        },
        field.member);
}

} // namespace

QString heldLayerValueText(const HeldLayerValue &value)
{
    // Seven significant digits are about what a float carries, so 0.1f widened to double prints as
    // 0.1 and not with its rounding tail. Integers of more than seven digits come out in exponent
    // form.
    const auto number = [](double v) { return QString::number(v, 'g', 7); };
    // Indexes count from 0 but are shown from 1, so index 1 reads "sub-layer 2". 0 and -1 both
    // mean the layer itself. The texts are passed to a single arg call, so a layer name containing
    // "%2" is not taken for a place marker.
    if (value.subLayer > 0)
        return QCoreApplication::translate("CutSetting", "Layer '%1', sub-layer %2: %3 %4 was set to %5.")
            .arg(value.layer, QString::number(value.subLayer + 1), QString(value.key), number(value.read),
                 number(value.set));
    return QCoreApplication::translate("CutSetting", "Layer '%1': %2 %3 was set to %4.")
        .arg(value.layer, QString(value.key), number(value.read), number(value.set));
}

// Returns true if anything was changed. held may be null; otherwise the changes are appended to
// what it already contains.
bool holdToLaserFieldRanges(CutSetting &layer, bool qPulse, QList<HeldLayerValue> *held)
{
    QList<HeldLayerValue> found;
    for (int i = 0; i < layer.subLayerCount(); ++i) {
        CutSubLayer sub = layer.subLayer(i);
        const qsizetype before = found.size();
        // A job's copy keeps one sub-layer of its source: named as there.
        const qint32 number = layer.subLayerCount() == 1 ? layer.sourceSubLayer : i;
        // A copy made from sub-layer 2 reports index 2, shown as "sub-layer 3", although it holds
        // just one. Number 0 or below is reported as the layer itself.
        for (const CutSubLayerField &field : cutSubLayerFields())
            holdToBounds(sub, field, CutEditors_Laser, qPulse, number > 0 ? number : -1, layer.name, found);
        if (found.size() != before)
            layer.subLayer(i) = sub;
    }
    // The layer's own fields (the picture's DPI, the halftone cells) are
    // read by the stages as the sub-layers' are.
    for (const CutLayerField &field : cutLayerFields())
        holdToBounds(layer, field, CutEditors_Laser, qPulse, -1, layer.name, found);
    if (held)
        held->append(found);
    return !found.isEmpty();
}

// Replaces unusable values in the sub-layers and then in the layer. Without a held list the
// changes are written to the debug log, so they do not pass unnoticed.
bool CutSetting::holdToFieldRanges(QList<HeldLayerValue> *held)
{
    QList<HeldLayerValue> found;
    // Freshly built records supply the defaults that holdKeyedField falls back on.
    const CutSubLayer freshSub;
    for (qsizetype i = 0; i < subLayers.size(); ++i) {
        CutSubLayer s = subLayers.at(i);
        const qsizetype before = found.size();
        // The first sub-layer's keys stand in the layer's own element.
        for (const CutSubLayerField &field : cutSubLayerFields())
            holdKeyedField(s, freshSub, field, i == 0 ? -1 : qint32(i), name, found);
        // Reading through at() and writing back only on a change keeps a sub-layer list that is
        // shared with another layer from being detached for nothing.
        if (found.size() != before)
            subLayers[i] = s;
    }
    const CutSetting fresh;
    for (const CutLayerField &field : cutLayerFields())
        holdKeyedField(*this, fresh, field, -1, name, found);
    if (held)
        held->append(found);
    else
        for (const HeldLayerValue &v : std::as_const(found))
            qDebug().noquote() << heldLayerValueText(v);
    return !found.isEmpty();
}

// Null layers are skipped. Equal texts are reported once, so two layers of the same name with the
// same bad value give a single line, though both are corrected.
QStringList holdLoadedLayers(const QList<CutSetting *> &layers)
{
    QStringList texts;
    for (CutSetting *layer : layers) {
        if (!layer)
            continue;
        QList<HeldLayerValue> held;
        layer->holdToFieldRanges(&held);
        for (const HeldLayerValue &v : std::as_const(held)) {
            const QString text = heldLayerValueText(v);
            if (!texts.contains(text))
                texts.append(text);
        }
    }
    return texts;
}

// Name and palette entry are not settings and stay as they are. The list ends with exactly one
// default sub-layer, which code using the first sub-layer counts on.
void CutSetting::resetToDefaults()
{
    linkDirty = true;
    linkPath.clear();
    subLayers.clear();
    subLayers.append(CutSubLayer());
    resetTabFields();
    resetSavedTabFields();
    tabSnapshotValid = false;
    priority = 0;
    frame = true;
    doOutput = true;
    hide = false;
    globalRepeat = 1;
    cellsPerInch = 50.0f;
    halftoneAngle = 22.5f;
    negative = false;
    passThrough = false;
    ditherMode = 4;
    cleanupPass = false;
    dpi = 254.0f;
    linkDPItoInterval = true;
    usePen = false;
    jobPrepAny = true;
}

// Copies the settings but not the name, palette entry, priority or tab snapshot; callers that want
// a full copy add those they need. linkDirty is set, not copied, because the link path may have
// changed.
void CutSetting::copyFrom(const CutSetting &src, qint32 subLayer)
{
    // Copying from oneself with one sub-layer must not read a cleared list.
    const QList<CutSubLayer> srcSubLayers = src.subLayers;
    linkPath = src.linkPath;
    linkDirty = true;
    frame = src.frame;
    doOutput = src.doOutput;
    hide = src.hide;
    globalRepeat = src.globalRepeat;
    // -1 takes the whole list. Any other index leaves exactly one sub-layer: from a source with
    // three, index 1 gives the second one alone, and index 5 gives a default one.
    if (subLayer == -1) {
        subLayers = srcSubLayers;
    } else {
        subLayers.clear();
        if (subLayer >= 0 && subLayer < srcSubLayers.size())
            subLayers.append(srcSubLayers.at(subLayer));
        else
            subLayers.append(CutSubLayer());
    }
    tabsSummary = src.tabsSummary;
    manualTabs = src.manualTabs;
    tabSize = src.tabSize;
    tabsUseSpacing = src.tabsUseSpacing;
    tabCount = src.tabCount;
    tabCountMax = src.tabCountMax;
    limitMaxTabs = src.limitMaxTabs;
    tabSpacing = src.tabSpacing;
    skipInnerTabs = src.skipInnerTabs;
    tabCutPower = src.tabCutPower;
    cellsPerInch = src.cellsPerInch;
    halftoneAngle = src.halftoneAngle;
    negative = src.negative;
    passThrough = src.passThrough;
    ditherMode = src.ditherMode;
    cleanupPass = src.cleanupPass;
    dpi = src.dpi;
    linkDPItoInterval = src.linkDPItoInterval;
    usePen = src.usePen;
    jobPrepAny = src.jobPrepAny;
    jobKey = src.jobKey;
}

// The caller owns the returned layer. sourceSubLayer remembers which sub-layer it was made from,
// which lets holdToLaserFieldRanges name that one in its messages.
CutSetting *CutSetting::clone(qint32 subLayer) const
{
    auto *copy = new CutSetting;
    copy->copyFrom(*this, subLayer);
    copy->name = name;
    copy->copyPaletteEntryOf(*this);
    copy->sourceSubLayer = subLayer;
    copy->priority = priority;
    // The flag copied from the source may stem from a sub-layer that was left out, so it is taken
    // again from the first one here. With subLayer -1 the source must therefore have at least one
    // sub-layer.
    copy->tabsSummary = copy->subLayers.first().tabsEnabled;
    return copy;
}

// The non-const data() first detaches a list shared with another layer, so writes stay in this
// one. The pointer holds until the list is resized, replaced or detached again.
CutSubLayer *CutSetting::subLayersData()
{
    return subLayers.data();
}

const CutSubLayer *CutSetting::constSubLayers() const
{
    return subLayers.constData();
}

int CutSetting::subLayerCount() const
{
    return int(subLayers.size());
}

// The index must lie between 0 and subLayerCount() - 1; it is not checked here. The non-const
// access detaches a shared list, and the reference does not survive a change of the list's size.
CutSubLayer &CutSetting::subLayer(int i)
{
    return subLayers[i];
}

const CutSubLayer &CutSetting::subLayer(int i) const
{
    return subLayers.at(i);
}

namespace {

template<typename Pred>
bool anySubLayer(const QList<CutSubLayer> &list, Pred pred)
{
    for (const CutSubLayer &s : list) {
        if (pred(s))
            return true;
    }
    return false;
}

// -1 stands for a layer without sub-layers.
qint32 firstType(const QList<CutSubLayer> &list)
{
    return list.isEmpty() ? -1 : list.first().type;
}

} // namespace

// isTool and isImage go by the first sub-layer alone, whereas the has... methods look through the
// whole list. A layer with Line first and Fill second answers true to both hasLine and hasFill.
bool CutSetting::isTool() const
{
    return firstType(subLayers) == CutType_Tool;
}

bool CutSetting::isImage() const
{
    return firstType(subLayers) == CutType_Image;
}

bool CutSetting::hasFillOrOffset() const
{
    return anySubLayer(subLayers, [](const CutSubLayer &s) {
        return s.type == CutType_Fill || s.type == CutType_OffsetFill;
    });
}

bool CutSetting::hasFill() const
{
    return anySubLayer(subLayers, [](const CutSubLayer &s) { return s.type == CutType_Fill; });
}

bool CutSetting::hasOffset() const
{
    return anySubLayer(subLayers, [](const CutSubLayer &s) { return s.type == CutType_OffsetFill; });
}

bool CutSetting::hasLine() const
{
    return anySubLayer(subLayers, [](const CutSubLayer &s) { return s.type == CutType_Line; });
}

// A layer without sub-layers gives 0, so check for that before dividing by the result.
float CutSetting::speed() const
{
    return subLayers.isEmpty() ? 0.0f : subLayers.first().speed;
}

QString cutModeName(qint32 type)
{
    const auto names = cutModeNames();
    // The name table is shifted by one, with entry 0 for unknown types. Listing the known types
    // keeps any other number from a file from indexing past the table.
    switch (type) {
    case CutType_Line:
    case CutType_Fill:
    case CutType_OffsetFill:
    case CutType_Image:
    case CutType_Tool:
        return names[size_t(type) + 1];
    default:
        return names[0];
    }
}

QString CutSetting::modeName() const
{
    return cutModeName(firstType(subLayers));
}

qint32 CutSetting::paletteIndex() const
{
    // 0 is also what a layer without a palette entry gives, so it cannot be told apart from the
    // entry with index 0.
    return paletteEntry ? paletteEntry->index : 0;
}

bool CutSetting::isToolLayerEntry() const
{
    // Either mark is enough: an entry of kind 2, or an index of 30 or more. Without a palette
    // entry the index counts as 0 and the answer is false.
    return (paletteEntry && paletteEntry->kind == 2) || paletteIndex() >= 30;
}

void CutSetting::setTabsEnabled(bool enabled)
{
    for (CutSubLayer &s : subLayers)
        s.tabsEnabled = enabled;
    tabsSummary = enabled;
}

bool CutSetting::hasTabsEnabled() const
{
    return anySubLayer(subLayers, [](const CutSubLayer &s) { return s.tabsEnabled; });
}

// tabsSummary is a stored copy of what the sub-layers say. Code that changes tabsEnabled in a
// sub-layer directly has to call this afterwards, or the two drift apart; setTabsEnabled updates
// both.
void CutSetting::updateTabsFlag()
{
    tabsSummary = hasTabsEnabled();
}

// Saves the current tab fields and opens a separate set for editing. From here on tabSettingsInUse
// answers with that set and not the layer's own fields, until resetTabSnapshot. forceEnabled makes
// tabs count as enabled even if no sub-layer has them on.
void CutSetting::takeTabSnapshot(bool forceEnabled)
{
    savedTabsEnabled = hasTabsEnabled() || forceEnabled;
    savedManualTabs = manualTabs;
    savedTabSize = tabSize;
    savedTabsUseSpacing = tabsUseSpacing;
    savedTabCount = tabCount;
    savedTabCountMax = tabCountMax;
    savedLimitMaxTabs = limitMaxTabs;
    savedTabSpacing = tabSpacing;
    savedSkipInnerTabs = skipInnerTabs;
    savedTabCutPower = tabCutPower;
    tabSnapshotTaken = true;
    tabSnapshotValid = true;
    editingTabSettings = mainTabSettings();
    // This has to follow the assignment above, which fills the flag from the sub-layers and knows
    // nothing of forceEnabled.
    editingTabSettings.tabsEnabled = savedTabsEnabled;
    editingTabs = true;
}

// Ends the editing and drops the saved values without writing them back to the layer's tab fields.
// tabSnapshotTaken is left set.
void CutSetting::resetTabSnapshot()
{
    resetSavedTabFields();
    tabSnapshotValid = false;
    editingTabSettings = TabSettings();
    editingTabs = false;
}

void setCutLibraryFinder(CutLibraryFinder finder)
{
    g_cutLibraryFinder = finder;
}

CutLibraryHit findCutLibraryEntry(const QString &path)
{
    if (path.isEmpty() || !g_cutLibraryFinder)
        return {};
    return g_cutLibraryFinder(path);
}

bool CutSetting::hasValidLink()
{
    // Cleared before any test, so that a link which no longer resolves does not leave the entry
    // found last time behind.
    linkedEntry = nullptr;
    if (linkPath.isEmpty() || !g_cutLibraryFinder)
        return false;
    const CutLibraryHit hit = g_cutLibraryFinder(linkPath);
    if (!hit.entry || !hit.setting)
        return false;
    // A link holds only between layers whose first sub-layers are of the same type: a Fill layer
    // whose path leads to a Line entry is treated as unlinked.
    if (firstType(hit.setting->subLayers) != firstType(subLayers))
        return false;
    linkedEntry = hit.entry;
    return true;
}

// Applies the same tests as hasValidLink but answers with the settings to use: the linked ones, or
// this layer itself when the link fails. The linked settings are the finder's object and not a
// copy, so writing through the pointer changes them, and the caller must not delete it.
CutSetting *CutSetting::resolved()
{
    linkedEntry = nullptr;
    if (linkPath.isEmpty() || !g_cutLibraryFinder)
        return this;
    const CutLibraryHit hit = g_cutLibraryFinder(linkPath);
    if (!hit.entry || !hit.setting || firstType(hit.setting->subLayers) != firstType(subLayers))
        return this;
    linkedEntry = hit.entry;
    return hit.setting;
}

namespace {

bool turnsEachRun(const CutSubLayer &s)
{
    // A step of 0 would turn nothing, so such a sub-layer does not count as rotating.
    return s.type == CutType_Fill && s.autoRotate && s.suboutput && s.anglePerPass != 0.0f;
}

} // namespace

bool CutSetting::hasAutoRotateStep() const
{
    return doOutput && anySubLayer(subLayers, turnsEachRun);
}

// Meant to be called once per run, as each call adds to the offset. Returns false and changes
// nothing when output is off or no sub-layer rotates.
bool CutSetting::advanceAutoRotate()
{
    if (!hasAutoRotateStep())
        return false;
    for (CutSubLayer &s : subLayers) {
        if (turnsEachRun(s))
            s.angleOffset += float(s.numPasses) * s.anglePerPass;
    }
    return true;
}

// Speed, power, pass count and interval are kept; the options around them go back to fixed values
// in each sub-layer.
void CutSetting::clearAdvancedOptions(bool keepFrequency)
{
    for (CutSubLayer &s : subLayers) {
        if (!keepFrequency) {
            s.frequency = 20000;
            s.overrideFrequency = false;
            s.useAltSource = false;
        }
        s.PPI = 200;
        s.enablePPI = false;
        s.blowerSpeedOverride = false;
        s.blowerSpeedPercent = 100.0f;
        s.overcut = 0.0f;
        s.rampLength = 0.0f;
        s.leadIn = false;
        s.leadOut = false;
        s.leadLength = 0.0f;
        s.leadAngle = 0.0f;
        s.bidir = true;
        s.crossHatch = false;
        s.angle = 0.0f;
        s.floodFill = false;
        s.scanOpt = 2;
        s.kerf = 0.0f;
        s.perforate = false;
        s.forceConstantPower = false;
    }
    // keepFrequency also preserves the repeat count, not just the frequency fields.
    if (!keepFrequency)
        globalRepeat = 1;
    resetTabFields();
    resetSavedTabFields();
}

QString cutTypeDisplayName(qint32 type)
{
    switch (type) {
    case CutType_Line:
        return QCoreApplication::translate("CutSetting", "Line", "type of cut");
    case CutType_Fill:
        return QCoreApplication::translate("CutSetting", "Fill", "type of cut");
    case CutType_OffsetFill:
        return QCoreApplication::translate("CutSetting", "Offset Fill", "type of cut");
    case CutType_Image:
        return QCoreApplication::translate("CutSetting", "Image");
    case CutType_Tool:
        return QCoreApplication::translate("CutSetting", "Tool");
    default:
        // An unknown type gives an empty text here, while cutModeName answers with its entry for
        // unknown types.
        return QString();
    }
}

namespace {

const ImageModeInfo *imageMode(qint32 mode)
{
    const auto table = imageModeTable();
    // The negative test must come first, since the cast would turn -1 into a huge index. Callers
    // turn the null answer into an empty text.
    if (mode < 0 || size_t(mode) >= table.size())
        return nullptr;
    return &table[size_t(mode)];
}

} // namespace

QString imageModeDisplayName(qint32 mode)
{
    const ImageModeInfo *m = imageMode(mode);
    return m ? QString::fromLatin1(m->displayName) : QString();
}

// Compares with the untranslated display names, case included. An unknown name gives 0, which
// cannot be told from a real match with mode 0.
qint32 imageModeFromDisplayName(const QString &name)
{
    const auto table = imageModeTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (name == QLatin1String(table[i].displayName))
            return qint32(i);
    }
    return 0;
}

QString imageModeTooltip(qint32 mode)
{
    const ImageModeInfo *m = imageMode(mode);
    if (!m)
        return QString();
    const QString text = QCoreApplication::translate("QObject", m->tooltip, m->disambiguation);
    // Only the text of mode 0 is given the product name; calling arg on a text without a place
    // marker would make Qt print a warning.
    return mode == 0 ? text.arg(productName()) : text;
}

QString imageModeKeyName(qint32 mode)
{
    const ImageModeInfo *m = imageMode(mode);
    return m ? QString::fromLatin1(m->key) : QString();
}

void readJsonInt(const QJsonObject &object, const QString &key, qint32 &target)
{
    const QJsonValue v = object.value(key);
    // A missing key or a value of another type, such as the text "5", leaves the target alone, so
    // callers set the default beforehand.
    if (!v.isDouble())
        return;
    // Out-of-range numbers from a file are held at the ends of the range.
    const double d = std::trunc(v.toDouble());
    // Both ends of qint32 are exact as doubles, so the comparisons are exact and the final cast is
    // always in range. 2.9 becomes 2, and 1e12 becomes 2147483647.
    if (d >= double(std::numeric_limits<qint32>::max()))
        target = std::numeric_limits<qint32>::max();
    else if (d <= double(std::numeric_limits<qint32>::min()))
        target = std::numeric_limits<qint32>::min();
    else
        target = qint32(d);
}

void readJsonFloat(const QJsonObject &object, const QString &key, float &target)
{
    // Narrowing a double beyond the float range is undefined; such a value
    // does not convert, as in the XML form.
    jsonNumberFit(object.value(key), target);
}

void readJsonString(const QJsonObject &object, const QString &key, QString &target)
{
    const QJsonValue v = object.value(key);
    if (v.isString())
        target = v.toString();
}

void readJsonBool(const QJsonObject &object, const QString &key, bool &target)
{
    const QJsonValue v = object.value(key);
    // Only a real JSON true or false counts; 0, 1 and texts leave the target unchanged.
    if (v.isBool())
        target = v.toBool();
}

void writeJsonString(QJsonObject &object, const QString &key, const QString &value)
{
    object.insert(key, value);
}

// Lists the ids of the fields that differ; an empty list means that none of the compared fields
// do. The order carries meaning, because CutSetting::diffFields looks at the first id.
QList<qint32> CutSubLayer::diffFields(const CutSubLayer &b) const
{
    const CutSubLayer &a = *this;
    QList<qint32> ids;
    // Exact comparison, floats included: NaN always differs.
#define VT_DIFF(field, id)       \
    if (a.field != b.field)      \
        ids.append(id);
    if (a.type != b.type)
        ids.prepend(CutProp_Type);
    VT_DIFF(minPower, 2)
    VT_DIFF(maxPower, 3)
    VT_DIFF(minPower2, 5)
    VT_DIFF(maxPower2, 6)
    VT_DIFF(speed, 8)
    VT_DIFF(kerf, 10)
    VT_DIFF(zOffset, 11)
    VT_DIFF(uOffset, 12)
    VT_DIFF(defaultSpeed, 9)
    VT_DIFF(defaultPower1, 4)
    VT_DIFF(defaultPower2, 7)
    VT_DIFF(enableLaser1, 29)
    VT_DIFF(enableLaser2, 30)
    VT_DIFF(runBlower, 19)
    VT_DIFF(autoBlower, 20)
    VT_DIFF(overcut, 13)
    VT_DIFF(leadIn, 41)
    VT_DIFF(leadOut, 42)
    VT_DIFF(leadLength, 44)
    VT_DIFF(leadAngle, 43)
    VT_DIFF(leadStyle, 45)
    VT_DIFF(numPasses, 31)
    VT_DIFF(zPerPass, 32)
    VT_DIFF(anglePerPass, 33)
    VT_DIFF(bidir, 21)
    VT_DIFF(crossHatch, 22)
    VT_DIFF(scanOpt, 14)
    VT_DIFF(interval, 35)
    VT_DIFF(angle, 36)
    VT_DIFF(autoRotate, 34)
    VT_DIFF(overscan, 23)
    VT_DIFF(overscanPercent, 24)
    VT_DIFF(dccValue, 46)
    VT_DIFF(dotWidth, 25)
    VT_DIFF(useDotCorrection, 26)
    VT_DIFF(isCleanup, 46)
    VT_DIFF(floodFill, 28)
    VT_DIFF(frequency, 52)
    VT_DIFF(QPulseWidth, 53)
    VT_DIFF(tabsEnabled, 50)
#undef VT_DIFF

    const bool general = a.suboutput != b.suboutput || a.perforate != b.perforate || a.perfLen != b.perfLen
        || a.perfSkip != b.perfSkip || a.dotMode != b.dotMode || a.dotTime != b.dotTime
        || a.dotSpacing != b.dotSpacing || a.blowerSpeedOverride != b.blowerSpeedOverride
        || a.blowerSpeedPercent != b.blowerSpeedPercent || a.rampLength != b.rampLength
        || a.rampOuter != b.rampOuter || a.enableCutThroughStart != b.enableCutThroughStart
        || a.enableCutThroughEnd != b.enableCutThroughEnd || a.endDelay != b.endDelay
        || a.startDelay != b.startDelay || a.throughPower != b.throughPower || a.throughPower2 != b.throughPower2
        || a.overrideFrequency != b.overrideFrequency || a.PPI != b.PPI || a.enablePPI != b.enablePPI
        || a.LaserOn_TC != b.LaserOn_TC || a.LaserOff_TC != b.LaserOff_TC || a.End_TC != b.End_TC
        || a.Polygon_TC != b.Polygon_TC || a.JumpSpeed != b.JumpSpeed || a.MinJumpDelay != b.MinJumpDelay
        || a.MaxJumpDelay != b.MaxJumpDelay || a.JumpDistLimit != b.JumpDistLimit
        || a.wobbleStep != b.wobbleStep || a.wobbleSize != b.wobbleSize || a.wobbleEnable != b.wobbleEnable
        || a.useAltSource != b.useAltSource || a.OverrideGalvoTimings != b.OverrideGalvoTimings
        || a.subname != b.subname;
    // These fields have no id of their own and share the general one. It is put in front, even
    // before the type: a difference in type, speed and perforate gives general, type, 8.
    if (general || a.forceConstantPower != b.forceConstantPower)
        ids.prepend(CutProp_General);
    return ids;
}

// An empty list is what the library merge takes as equal settings. Priority, palette entry, job
// key and the tab snapshot are not compared. A pending tab reset is looked at in this layer alone,
// so swapping the two sides can change the answer.
QList<qint32> CutSetting::diffFields(const CutSetting &b) const
{
    const CutSetting &a = *this;
    QList<qint32> ids;
#define VT_DIFF(field, id)       \
    if (a.field != b.field)      \
        ids.append(id);
    VT_DIFF(linkPath, 54)
    VT_DIFF(name, 1)
    VT_DIFF(tabsSummary, 50)
    VT_DIFF(manualTabs, 47)
    if (a.tabsResetPending)
        ids.append(CutProp_TabsReset);
    // The tab measures are reported together under one id, however many of them differ.
    if (a.tabSize != b.tabSize || a.tabCount != b.tabCount || a.tabCountMax != b.tabCountMax
        || a.limitMaxTabs != b.limitMaxTabs || a.tabSpacing != b.tabSpacing || a.skipInnerTabs != b.skipInnerTabs
        || a.tabsUseSpacing != b.tabsUseSpacing || a.tabCutPower != b.tabCutPower)
        ids.append(CutProp_TabGroup);
    VT_DIFF(doOutput, 17)
    VT_DIFF(frame, 16)
    VT_DIFF(hide, 18)
    VT_DIFF(globalRepeat, 15)
    VT_DIFF(negative, 37)
    VT_DIFF(passThrough, 38)
    VT_DIFF(ditherMode, 39)
    VT_DIFF(dpi, 40)
    VT_DIFF(usePen, 51)
#undef VT_DIFF

    bool rebuild = a.cellsPerInch != b.cellsPerInch || a.halftoneAngle != b.halftoneAngle
        || a.linkDPItoInterval != b.linkDPItoInterval;
    if (a.subLayers.size() == b.subLayers.size()) {
        for (qsizetype i = 0; i < a.subLayers.size(); ++i) {
            const QList<qint32> sub = a.subLayers.at(i).diffFields(b.subLayers.at(i));
            if (sub.isEmpty())
                continue;
            // A general difference in a sub-layer makes the whole layer's difference general, and
            // that sub-layer's other ids are dropped. Otherwise its ids are appended without
            // saying which sub-layer they belong to, so two sub-layers that differ in speed give 8
            // twice.
            if (sub.first() == CutProp_General)
                rebuild = true;
            else
                ids.append(sub);
        }
    } else {
        // Lists of different length are not compared pair by pair; the count itself is the
        // difference.
        rebuild = true;
        ids.append(CutProp_SubLayerCount);
    }
    if (a.cleanupPass != b.cleanupPass || rebuild)
        ids.prepend(CutProp_General);
    return ids;
}

TabSettings CutSetting::mainTabSettings() const
{
    TabSettings t;
    // Asks the sub-layers directly and does not use tabsSummary, so the answer is right even
    // before updateTabsFlag has run.
    t.tabsEnabled = hasTabsEnabled();
    t.manualTabs = manualTabs;
    t.tabSize = tabSize;
    t.tabsUseSpacing = tabsUseSpacing;
    t.tabCount = tabCount;
    t.tabCountMax = tabCountMax;
    t.limitMaxTabs = limitMaxTabs;
    t.tabSpacing = tabSpacing;
    t.skipInnerTabs = skipInnerTabs;
    t.tabCutPower = tabCutPower;
    return t;
}

TabSettings CutSetting::tabSettingsInUse() const
{
    // Returns a copy either way; changing it affects neither the layer nor the set being edited.
    return editingTabs ? editingTabSettings : mainTabSettings();
}
