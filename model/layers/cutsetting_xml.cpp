// The XML form of a layer record, embedded in project files and cut
// libraries. The writer's bytes are part of the file format.

#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"
#include "model/layers/cutsetting_fields.h"
#include "model/layers/valueattributes.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Writes layer records as XML elements and reads them back. Both directions walk the same field
// tables, which pair a key with a record member, so the two sides agree on names and types. The
// first sub-layer has no element of its own: its keys stand directly in the layer element, and the
// reader hands it the keys that no layer rule claims. Further sub-layers are nested SubLayer
// elements. The reader passes over the elements once, lets "index" choose the record when the
// caller gives none, and settles sub-layers and tool records after the loop.
template<typename Record>
void writeXmlField(QXmlStreamWriter &writer, const CutFieldOf<Record> &field, const Record &record,
                   const Record &defaults)
{
    // The value arrives in its own type, which picks the writer. Booleans go out as 1 or 0 because
    // readValueBool parses a number, and floats in the exact form so that reading gives the same
    // float back.
    emitCutField(field, record, defaults, [&writer](QLatin1StringView key, const auto &value) {
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>)
            writeIntValue(writer, key, value ? 1 : 0);
        else if constexpr (std::is_same_v<T, qint32>)
            writeIntValue(writer, key, value);
        else if constexpr (std::is_same_v<T, float>)
            writeExactFloatValue(writer, key, value);
        else if constexpr (std::is_same_v<T, QLatin1StringView>)
            writeStringValue(writer, key, QString(value));
        else
            writeStringValue(writer, key, value);
    });
}

} // namespace

// Must be called right after the element was started, while attributes can still be added. A
// negative number stands for the first sub-layer, which shares the layer's element and so writes
// no type or index attribute of its own.
void CutSubLayer::toXml(QXmlStreamWriter &writer, qint32 number) const
{
    const CutSubLayer defaults;
    if (number >= 0) {
        writer.writeAttribute(u"type"_s, cutModeName(type));
        writer.writeAttribute(u"index"_s, QString::number(number));
    }
    // Keys flagged as lead group are written only for a line sub-layer with a lead-in or lead-out
    // set; other sub-layers leave the whole group out.
    const bool leadGroup = type == CutType_Line && (leadIn || leadOut);
    for (const CutSubLayerField &f : cutSubLayerFields()) {
        if ((f.flags & CutField_JsonOnly) || ((f.flags & CutField_LeadGroup) && !leadGroup))
            continue;
        writeXmlField(writer, f, *this, defaults);
    }
}

// The order matters to fromXml: without a target it skips the keys that come before "index", so
// "index" has to be the first child element.
void CutSetting::toXml(QXmlStreamWriter &writer) const
{
    const CutSetting defaults;
    const qint32 index = paletteIndex();
    writer.writeAttribute(u"type"_s, modeName());
    writeIntValue(writer, "index"_L1, index);
    // Tool layers have a short form: the name comes from the index rather than the record, and
    // only hide, frame and priority can follow. These are the three values fromXml keeps for a
    // tool.
    if (isToolLayerEntry()) {
        writeStringValue(writer, "name"_L1, cutToolLayerName(index));
        writeChangedBoolValue(writer, "hide"_L1, hide, defaults.hide);
        writeChangedBoolValue(writer, "frame"_L1, frame, defaults.frame);
        if (priority != -1)
            writeIntValue(writer, "priority"_L1, priority);
        return;
    }
    writeStringValue(writer, "name"_L1, name);
    if (!linkPath.isEmpty())
        writeStringValue(writer, "LinkPath"_L1, linkPath);
    // Needs at least one sub-layer in the list. The -1 puts its keys straight into the layer
    // element.
    subLayers.first().toXml(writer, -1);
    const bool image = isImage();
    for (const CutLayerField &f : cutLayerFields()) {
        if ((f.flags & CutField_ImageOnly) && !image)
            continue;
        writeXmlField(writer, f, *this, defaults);
    }
    // Numbering starts at 1, since fromXml drops a SubLayer whose index is 0 or less.
    for (qsizetype i = 1; i < subLayers.size(); ++i) {
        writer.writeStartElement(u"SubLayer"_s);
        subLayers.at(i).toXml(writer, qint32(i));
        writer.writeEndElement();
    }
}

namespace {

// The visit resolves the field's member pointer to a typed reference into the record, and that
// type picks the parser. A value that can't be read leaves the member as it was.
template<typename Record>
void readXmlField(const QXmlStreamReader &reader, const CutFieldOf<Record> &field, Record &record)
{
    std::visit(
        [&](auto member) {
            auto &target = record.*member;
            using T = std::remove_cvref_t<decltype(target)>;
            if constexpr (std::is_same_v<T, bool>) {
                readValueBool(reader, target);
            } else if constexpr (std::is_same_v<T, qint32>) {
                // An integer field without names holds a plain number; one with names is stored as
                // text and turned back into its code.
                if (field.names.empty()) {
                    readValueInt(reader, target);
                    return;
                }
                QString text;
                if (!readValueString(reader, text))
                    return;
                const qint32 code = cutFieldNameCode(field.names, text);
                // An unknown name gives a negative code and keeps the present value.
                if (code >= 0)
                    target = code;
            } else if constexpr (std::is_same_v<T, float>) {
                readValueFloat(reader, target);
            } else {
                readValueString(reader, target);
            }
        },
        field.member);
}

// One sub-layer key by name; false when the name is none of them.
bool readSubLayerKey(const QXmlStreamReader &reader, QStringView key, CutSubLayer &s)
{
    if (key == "enableCutThrough"_L1) {
        // Old files: one switch for both ends; unusable text clears both.
        bool on = false;
        readValueBool(reader, on);
        s.enableCutThroughStart = on;
        s.enableCutThroughEnd = on;
        return true;
    }
    const CutSubLayerField *f = findCutSubLayerField(key);
    if (!f)
        return false;
    readXmlField(reader, *f, s);
    return true;
}

// Expects the key with its "post_" prefix already cut off.
bool isXmlPostKey(QStringView key)
{
    for (QLatin1StringView k : cutXmlPostKeys()) {
        if (key == k)
            return true;
    }
    return false;
}

// Leaves the reader on the end of the current element, so that the caller's loop goes on with the
// next sibling.
void skipRestOf(QXmlStreamReader &reader)
{
    while (reader.readNextStartElement())
        reader.skipCurrentElement();
}

} // namespace

// Does not move the reader: the caller has to skip the element afterwards. A key that is not in
// the table changes nothing.
void CutSubLayer::readXmlKey(const QXmlStreamReader &reader)
{
    readSubLayerKey(reader, reader.name(), *this);
}

qint32 CutSubLayer::fromXml(QXmlStreamReader &reader)
{
    // The attributes belong to the current start element and have to be fetched before the loop
    // reads on.
    const QXmlStreamAttributes attributes = reader.attributes();
    cutTypeFromName(attributes.value("type"_L1), false, type);
    qint32 index = 0;
    // A missing or unusable index counts as 0, which makes the calling layer drop this sub-layer.
    if (!parseValueInt(attributes.value("index"_L1), index))
        index = 0;
    while (reader.readNextStartElement()) {
        readXmlKey(reader);
        // Moves to the end of the key element. Without it the next readNextStartElement would meet
        // that end and stop the loop after one key.
        reader.skipCurrentElement();
    }
    return index;
}

// With a target the record is filled in place and keeps its values for absent keys. Without one,
// the index picks a default record of the program, which is reset first.
void CutSetting::fromXml(QXmlStreamReader &reader, CutSetting *target)
{
    const QString typeName = reader.attributes().value("type"_L1).toString();
    const bool imageElement = reader.name() == "CutSetting_Img"_L1;
    qint32 index = -1;
    CutSetting *record = target;
    // An index beyond the program's lists is read into this and dropped.
    std::unique_ptr<CutSetting> scratch;
    bool legacyTwoPass = false;
    CutSubLayer cutPass;
    // Sorted by index, so sub-layers are appended in index order whatever their order in the file:
    // indexes 3 and 1 end up at positions 2 and 1. A repeated index keeps the last one read.
    std::map<qint32, CutSubLayer> extra;
    // The code below uses first() on the list, which needs an entry.
    if (target && target->subLayers.isEmpty())
        target->subLayers.append(CutSubLayer());

    while (reader.readNextStartElement()) {
        const QStringView key = reader.name();
        if (key == "SubLayer"_L1 && record) {
            CutSubLayer s;
            const qint32 i = s.fromXml(reader);
            if (i > 0)
                extra[i] = s;
            // CutSubLayer::fromXml has already read up to the element's end; another skip would
            // swallow what follows.
            continue;
        }
        if (key == "index"_L1) {
            qint32 i = -1;
            readValueInt(reader, i);
            reader.skipCurrentElement();
            // An index without a usable value stays -1. Without a target no record can be chosen,
            // so the rest of the layer is passed over; with one it counts as 0.
            if (i < 0) {
                if (!target) {
                    skipRestOf(reader);
                    return;
                }
                i = 0;
            } else if (i > 31) {
                // Larger indexes fold onto the two tool layers by parity: 32 becomes 30 and 45
                // becomes 31.
                i = 30 + (i & 1);
            }
            index = i;
            if (!target) {
                AppState &state = appState();
                const QList<CutSetting *> &list = imageElement ? state.defaultImageCuts : state.defaultVectorCuts;
                if (i < list.size() && list.at(i)) {
                    record = list.at(i);
                } else {
                    scratch = std::make_unique<CutSetting>();
                    record = scratch.get();
                }
                // The writer leaves out values equal to the defaults, so old values would survive
                // here without the reset.
                record->resetToDefaults();
            }
            // From index 30 on the layer is a tool, whatever its type attribute says.
            if (i > 29) {
                record->name = cutToolLayerName(i);
                record->subLayers.first().type = CutType_Tool;
            } else if (typeName == "Scan+Cut"_L1) {
                record->subLayers.first().type = CutType_Fill;
                legacyTwoPass = true;
            } else {
                cutTypeFromName(typeName, false, record->subLayers.first().type);
            }
            continue;
        }
        if (!record) {
            // Nothing to fill before the index has chosen the record.
            reader.skipCurrentElement();
            continue;
        }
        if (key == "name"_L1) {
            readValueString(reader, record->name);
        } else if (key == "LinkPath"_L1) {
            if (readValueString(reader, record->linkPath))
                record->linkDirty = true;
        } else if (key == "frame"_L1) {
            readValueBool(reader, record->frame);
        } else if (const CutLayerField *f = findCutLayerField(key)) {
            readXmlField(reader, *f, *record);
        } else if (key.startsWith("post_"_L1) && isXmlPostKey(key.sliced(5))) {
            readSubLayerKey(reader, key.sliced(5), cutPass);
        } else {
            record->subLayers.first().readXmlKey(reader);
        }
        reader.skipCurrentElement();
    }

    if (!record)
        return;
    // Only the order of the indexes counts; gaps close up.
    for (const auto &[i, s] : extra)
        record->subLayers.append(s);
    // The old two-pass form gets its second sub-layer from the "post_" keys, but only if no
    // SubLayer element supplied one and those keys changed something from the defaults.
    if (legacyTwoPass && record->subLayers.size() == 1 && !cutPass.diffFields(CutSubLayer()).isEmpty()) {
        cutPass.type = CutType_Line;
        record->subLayers.append(cutPass);
    }
    // A tool keeps only frame, hide and priority from the file. They are saved before the reset
    // and put back after it, and the type has to be set again as well.
    if (record->subLayers.first().type == CutType_Tool) {
        const bool keptFrame = record->frame;
        const bool keptHide = record->hide;
        const qint32 keptPriority = record->priority;
        record->resetToDefaults();
        // Tool names come from the tool indexes; a tool kind at another
        // index (or none) keeps the name it was given.
        if (index > 29)
            record->name = cutToolLayerName(index);
        record->subLayers.first().type = CutType_Tool;
        record->frame = keptFrame;
        record->hide = keptHide;
        record->priority = keptPriority;
        record->doOutput = false;
    }
}
