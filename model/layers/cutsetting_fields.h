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

// The forms that edit layer fields, each on one kind of machine. A box of
// the table is found by its form and object name.
enum CutEditorFlag : quint8 {
    CutEditor_Laser = 0x01,       // the laser layer editor
    CutEditor_Galvo = 0x02,       // the galvo layer editor
    CutEditor_LaserWindow = 0x04, // the window's layer fields, on a laser
    CutEditor_GalvoWindow = 0x08, // and on a galvo
    CutEditor_LaserTest = 0x10,   // the Material Test's minimum and maximum, on a laser
    CutEditor_GalvoTest = 0x20,   // and on a galvo
};
constexpr quint8 CutEditors_Laser = CutEditor_Laser | CutEditor_LaserWindow | CutEditor_LaserTest;
constexpr quint8 CutEditors_Galvo = CutEditor_Galvo | CutEditor_GalvoWindow | CutEditor_GalvoTest;

enum CutBoxFlag : quint8 {
    CutBox_PerInch = 0x1,  // shows 25.4 / the field (lines per inch)
    // At run time the box takes a part of its range: the machine's limits
    // (Max Speed, Min and Max Freq, the pulse width) or the tab size's.
    CutBox_Narrowed = 0x2,
    CutBox_QPulse = 0x4,   // shown only on a laser with a Q-pulse control ("EnableQPulse")
};

// One box of one form: the field it edits and the range it takes, in what
// it shows before the interface's length or speed factor. The boxes set
// their ranges from here, and a layer from a file is held to what the boxes
// of its field take together, so a box without a row cannot be written.
// The Material Test's rows are named by the field their parameter varies.
struct CutFieldBox
{
    quint8 editors; // CutEditorFlag
    QLatin1StringView box;
    QLatin1StringView key;
    double low;
    double high;
    double fieldPerShown = 1.0; // field = shown x this (1000: a kHz box of a Hz field)
    quint8 flags = 0;   // CutBoxFlag
};
std::span<const CutFieldBox> cutFieldBoxes();
// The row of a form's box; null for a box the table does not know.
const CutFieldBox *findCutFieldBox(quint8 editor, QStringView box);

// The field a Material Test parameter (MaterialTestParam) varies, which
// names its boxes' row; empty for another number.
QLatin1StringView materialTestFieldKey(qint32 param);

struct CutFieldBounds
{
    double low;
    double high;
};
// The range of a form's box as it shows it, before the interface's factor;
// one outside the table is a programming error.
CutFieldBounds cutBoxBounds(quint8 editor, QStringView box);

// What a field loads as: from the least any box of it takes on any machine
// to the most, its default included, so a file keeps what a user could
// type. Angles turn once round instead (period, 0 for other fields).
struct CutFieldRange
{
    QLatin1StringView key;
    double low;
    double high;
    double period = 0.0;
};
std::span<const CutFieldRange> cutFieldRanges();
// The range of a field by its key; null for a field no box edits.
const CutFieldRange *findCutFieldRange(QStringView key);
// What the boxes of the given forms take of a field, in the field's units,
// its default included: the column a job for that kind of machine holds its
// copies to. A laser counts its Q-pulse boxes only with qPulse. The field's
// load range where none of them has it.
CutFieldBounds cutFieldBoundsFor(QLatin1StringView key, quint8 editors, bool qPulse = true);

// Where a laser job reads its layers: a value of the layer or of a
// sub-layer that a galvo's boxes take but a laser's do not (a fiber project
// opened under a CO2 device, a library entry) is held, in the job's copy,
// to the laser's, and appended to held; the file keeps it. One past every
// box was set in this session (a speed of 0) and is left for the job check
// to refuse with a word.
bool holdToLaserFieldRanges(CutSetting &layer, bool qPulse, QList<HeldLayerValue> *held = nullptr);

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
