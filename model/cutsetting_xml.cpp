// The XML form of a layer record, embedded in project files and cut
// libraries. The writer's bytes are part of the file format.

#include "app/appstate.h"
#include "model/cutsetting.h"
#include "model/cutsetting_fields.h"
#include "model/valueattributes.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The callback is instantiated once for each value type a field can have, and the type picks the
// writer at compile time. Booleans go out as 1 or 0, and what matches no named type must convert
// to a string.
template<typename Record>
void writeXmlField(QXmlStreamWriter &writer, const CutFieldOf<Record> &field, const Record &record,
                   const Record &defaults)
{
    emitCutField(field, record, defaults, [&writer](QLatin1StringView key, const auto &value) {
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>)
            writeIntValue(writer, key, value ? 1 : 0);
        else if constexpr (std::is_same_v<T, qint32>)
            writeIntValue(writer, key, value);
        else if constexpr (std::is_same_v<T, float>)
            writeFloatValue(writer, key, value);
        else if constexpr (std::is_same_v<T, QLatin1StringView>)
            writeStringValue(writer, key, QString(value));
        else
            writeStringValue(writer, key, value);
    });
}

// Counts tool layers from one: index 30 gives "T1" and 31 gives "T2".
QString toolLayerName(qint32 index)
{
    return u"T"_s + QString::number(index - 29);
}

} // namespace

void CutSubLayer::toXml(QXmlStreamWriter &writer, qint32 number) const
{
    const CutSubLayer defaults;
    // A negative number means the caller's element is the layer's own, which already carries type
    // and index; writing type again would repeat an attribute.
    if (number >= 0) {
        writer.writeAttribute(u"type"_s, cutModeName(type));
        writer.writeAttribute(u"index"_s, QString::number(number));
    }
    // Lead fields are written for a line cut with a lead-in or lead-out; otherwise the whole group
    // is left out, whatever its values.
    const bool leadGroup = type == CutType_Line && (leadIn || leadOut);
    for (const CutSubLayerField &f : cutSubLayerFields()) {
        if ((f.flags & CutField_JsonOnly) || ((f.flags & CutField_LeadGroup) && !leadGroup))
            continue;
        writeXmlField(writer, f, *this, defaults);
    }
}

void CutSetting::toXml(QXmlStreamWriter &writer) const
{
    const CutSetting defaults;
    const qint32 index = paletteIndex();
    // QXmlStreamWriter accepts attributes only straight after a start element, so the caller must
    // have just opened one and this has to come first.
    writer.writeAttribute(u"type"_s, modeName());
    writeIntValue(writer, "index"_L1, index);
    if (isToolLayerEntry()) {
        writeStringValue(writer, "name"_L1, toolLayerName(index));
        writeChangedBoolValue(writer, "hide"_L1, hide, defaults.hide);
        writeChangedBoolValue(writer, "frame"_L1, frame, defaults.frame);
        if (priority != -1)
            writeIntValue(writer, "priority"_L1, priority);
        // A tool layer ends here, without sub-layers or cut fields.
        return;
    }
    writeStringValue(writer, "name"_L1, name);
    if (!linkPath.isEmpty())
        writeStringValue(writer, "LinkPath"_L1, linkPath);
    // The first sub-layer shares the layer's element, so the list must not be empty.
    subLayers.first().toXml(writer, -1);
    const bool image = isImage();
    for (const CutLayerField &f : cutLayerFields()) {
        if ((f.flags & CutField_ImageOnly) && !image)
            continue;
        writeXmlField(writer, f, *this, defaults);
    }
    // Starts at 1 because sub-layer 0 is already written: three sub-layers give two SubLayer
    // elements, numbered 1 and 2.
    for (qsizetype i = 1; i < subLayers.size(); ++i) {
        writer.writeStartElement(u"SubLayer"_s);
        subLayers.at(i).toXml(writer, qint32(i));
        writer.writeEndElement();
    }
}
