#pragma once

// The keyed fields of a layer record and its sub-layers, one set of tables
// shared by the XML and the JSON forms so that each key is named once.

#include "model/layers/cutsetting.h"

#include <QLatin1StringView>

#include <limits>
#include <span>
#include <type_traits>
#include <variant>

// The tables list the fields in the XML writing order; the JSON object keeps
// no order of its own.

enum class CutFieldRule : quint8 {
    Differs,        // when it differs from a freshly built record
    Always,
    NotEmpty,       // texts
    UnlessMinusOne, // "priority"
};

enum CutFieldFlag : quint8 {
    CutField_LeadGroup = 0x1, // only for a Cut sub-layer with lead-in or lead-out
    CutField_JsonOnly = 0x2,  // never written in the XML form
    CutField_ImageOnly = 0x4, // layer keys of Image layers
};

template<typename Record>
struct CutFieldOf
{
    using Member = std::variant<bool Record::*, qint32 Record::*, float Record::*, QString Record::*>;
    QLatin1StringView key;
    Member member;
    CutFieldRule rule = CutFieldRule::Differs;
    quint8 flags = 0;
    // Names of an enumeration stored by name, in code order; empty for
    // plain values.
    std::span<const QLatin1StringView> names = {};
};

using CutSubLayerField = CutFieldOf<CutSubLayer>;
using CutLayerField = CutFieldOf<CutSetting>;

// Sub-layer keys in XML order (defaultPower1/2 stand where JSON writes them).
std::span<const CutSubLayerField> cutSubLayerFields();
// Layer keys after the first sub-layer's, in XML order: "priority" to
// "halftoneAngle", then the Image-only keys.
std::span<const CutLayerField> cutLayerFields();
const CutSubLayerField *findCutSubLayerField(QStringView key);
const CutLayerField *findCutLayerField(QStringView key);

// What the layer editors let a user enter into a sub-layer field. low and
// high are the wider of the two editors' (the galvo one and the laser one):
// a layer loaded for no known machine is held to them. The laser editor's
// boxes are narrower for some fields; laserLow and laserHigh give theirs (NaN:
// the same as low and high). A value read from a file is held to the column
// of the machine it is loaded for, the editors' boxes take their ranges from
// the same columns, and a laser job holds its copies to the laser column, so
// the machine never gets what no box could hold.
struct CutFieldRange
{
    QLatin1StringView key;
    std::variant<qint32 CutSubLayer::*, float CutSubLayer::*> member;
    double low;
    double high;
    double laserLow = std::numeric_limits<double>::quiet_NaN();
    double laserHigh = std::numeric_limits<double>::quiet_NaN();
};
std::span<const CutFieldRange> cutSubLayerRanges();
// The range of a field of the table by its key; one outside the table is a
// programming error.
const CutFieldRange &cutSubLayerRange(QLatin1StringView key);

struct CutFieldBounds
{
    double low;
    double high;
};
CutFieldBounds cutFieldBounds(const CutFieldRange &range, CutFamily family);
// The laser editor's range of a field of the table.
CutFieldBounds laserFieldBounds(QLatin1StringView key);
// Holds every field of the table to the family's range; true when one changed.
bool holdToCutFieldRanges(CutSubLayer &sub, CutFamily family);
// Where a laser job reads its layers: a value inside the wider range but
// past the laser editor's (a layer from a library, or a project opened for a
// galvo) is held to the laser's. One past both ranges was set in this session
// (a speed of 0) and is left for the job check to refuse with a word.
bool holdToLaserFieldRanges(CutSubLayer &sub);

// The sub-layer keys of old two-pass layers, read with a "post_" prefix. The
// XML form knows 28 (enableCutThrough included); the JSON form 25, in the
// order it applies them.
std::span<const QLatin1StringView> cutXmlPostKeys();
std::span<const QLatin1StringView> cutJsonPostKeys();

// Code of a name in a name table, or -1.
qint32 cutFieldNameCode(std::span<const QLatin1StringView> names, QStringView name);

// Sub-layer type by its name ("Cut", "Scan", "Offset", "Image", "Tool", and
// "Scan+Cut" only with legacy); false leaves the type to the caller.
bool cutTypeFromName(QStringView name, bool legacy, qint32 &type);

// Name of a tool layer in the file forms: "T%01d" of the index minus 29.
QString cutToolLayerName(qint32 index);

// Calls sink(key, value) for a field that its rule writes: value is the
// field's bool, qint32, float or QString, or the QLatin1StringView name of an
// enumeration (never written for a code outside its table).
template<typename Record, typename Emit>
void emitCutField(const CutFieldOf<Record> &field, const Record &record, const Record &defaults, Emit &&sink)
{
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(record.*member)>;
            const T &value = record.*member;
            switch (field.rule) {
            case CutFieldRule::Differs:
                // Exact comparison: a NaN always differs.
                if (!(value != defaults.*member))
                    return;
                break;
            case CutFieldRule::Always:
                break;
            case CutFieldRule::NotEmpty:
                if constexpr (std::is_same_v<T, QString>) {
                    if (value.isEmpty())
                        return;
                }
                break;
            case CutFieldRule::UnlessMinusOne:
                if constexpr (std::is_same_v<T, qint32>) {
                    if (value == -1)
                        return;
                }
                break;
            }
            if constexpr (std::is_same_v<T, qint32>) {
                if (!field.names.empty()) {
                    if (value >= 0 && size_t(value) < field.names.size())
                        sink(field.key, field.names[size_t(value)]);
                    return;
                }
            }
            sink(field.key, value);
        },
        field.member);
}
