// The JSON form of a layer record: device profiles, the preferences and the
// material test keep layers as these objects.

#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"
#include "model/layers/cutsetting_fields.h"

#include <QJsonArray>
#include <QJsonValue>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Leaves the choice of whether to write, and the turning of codes into names, to emitCutField. The
// callback only fits the value it is given to a JSON type.
template<typename Record>
void writeJsonField(QJsonObject &object, const CutFieldOf<Record> &field, const Record &record,
                    const Record &defaults)
{
    emitCutField(field, record, defaults, [&object](QLatin1StringView key, const auto &value) {
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, float>)
            object.insert(key, double(value)); // widened: reads back exactly
        else if constexpr (std::is_same_v<T, QLatin1StringView>)
            object.insert(key, QString(value));
        else
            object.insert(key, value);
    });
}

// The key is passed separately from the field's own, so that the same row can also read the old
// second pass, where "post_speed" fills speed.
template<typename Record>
void readJsonField(const QJsonObject &object, const CutFieldOf<Record> &field, Record &record,
                   const QString &key)
{
    std::visit(
        [&](auto member) {
            auto &target = record.*member;
            using T = std::remove_cvref_t<decltype(target)>;
            if constexpr (std::is_same_v<T, bool>) {
                readJsonBool(object, key, target);
            } else if constexpr (std::is_same_v<T, qint32>) {
                if (field.names.empty()) {
                    readJsonInt(object, key, target);
                    return;
                }
                // Named fields are accepted as text only. "arc" sets leadStyle to 1; a number or
                // an unknown word gives -1 and leaves the target as it was.
                const QJsonValue v = object.value(key);
                const qint32 code = v.isString() ? cutFieldNameCode(field.names, v.toString()) : -1;
                if (code >= 0)
                    target = code;
            } else if constexpr (std::is_same_v<T, float>) {
                readJsonFloat(object, key, target);
            } else {
                readJsonString(object, key, target);
            }
        },
        field.member);
}

// "enableCutThrough" of old files: present and not null sets both switches,
// to false unless it is a boolean.
void readLegacyCutThrough(const QJsonObject &object, const QString &key, CutSubLayer &s)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return;
    const bool on = v.isBool() && v.toBool();
    s.enableCutThroughStart = on;
    s.enableCutThroughEnd = on;
}

} // namespace

// Adds to the object it is given instead of starting a new one, because the first sublayer shares
// the layer's object. A negative index is not written, which keeps the palette index already
// stored there from being replaced.
void CutSubLayer::toJson(QJsonObject &object, qint32 index) const
{
    const CutSubLayer defaults;
    object.insert("type"_L1, cutModeName(type));
    if (index >= 0)
        object.insert("index"_L1, index);
    // The lead settings travel as a group. Without a lead in or out, or on a cut that is not a
    // line, even the lead rows with the Always rule are left out.
    const bool leadGroup = type == CutType_Line && (leadIn || leadOut);
    for (const CutSubLayerField &f : cutSubLayerFields()) {
        if ((f.flags & CutField_LeadGroup) && !leadGroup)
            continue;
        writeJsonField(object, f, *this, defaults);
    }
}

// Reads over the present values without a reset, so the caller supplies a fresh or reset record.
// The return value is the stored index, or -1 if none was read.
qint32 CutSubLayer::fromJson(const QJsonObject &object)
{
    const QJsonValue t = object.value("type"_L1);
    if (t.isString())
        cutTypeFromName(t.toString(), true, type);
    qint32 index = -1;
    readJsonInt(object, u"index"_s, index);
    for (const CutSubLayerField &f : cutSubLayerFields())
        readJsonField(object, f, *this, QString(f.key));
    // Read after the table, so in a file holding both forms the old key decides over the two
    // separate switches. The "post_" list has the opposite order.
    readLegacyCutThrough(object, u"enableCutThrough"_s, *this);
    return index;
}

void CutSetting::toJson(QJsonObject &object, bool includeHide) const
{
    const CutSetting defaults;
    const qint32 index = paletteIndex();
    const bool hidden = includeHide && hide;
    object.insert("type"_L1, modeName());
    object.insert("index"_L1, index);
    // A tool layer is saved in this short form, without sublayer or cut fields, and the function
    // ends here.
    if (isToolLayerEntry()) {
        object.insert("name"_L1, cutToolLayerName(index));
        object.insert("hide"_L1, hidden);
        if (frame)
            object.insert("frame"_L1, true);
        if (priority != -1)
            object.insert("priority"_L1, priority);
        return;
    }
    writeJsonString(object, u"name"_s, name);
    if (!linkPath.isEmpty())
        writeJsonString(object, u"LinkPath"_s, linkPath);
    subLayers.first().toJson(object, -1);
    const bool image = isImage();
    for (const CutLayerField &f : cutLayerFields()) {
        if ((f.flags & CutField_ImageOnly) && !image)
            continue;
        // The general writer would see the real hide value. Using the masked one keeps a hidden
        // layer's state out of the object when includeHide is false.
        if (f.key == "hide"_L1) {
            if (hidden != defaults.hide)
                object.insert(f.key, hidden);
            continue;
        }
        writeJsonField(object, f, *this, defaults);
    }
    if (subLayers.size() >= 2) {
        QJsonArray list;
        // Starts at 1 because sublayer 0 is already in the layer's own object. The positions
        // written here are what the reader sorts by.
        for (qsizetype i = 1; i < subLayers.size(); ++i) {
            QJsonObject sub;
            subLayers.at(i).toJson(sub, qint32(i));
            list.append(sub);
        }
        object.insert("SubLayers"_L1, list);
    }
}

// With a target, that layer is filled and takes the palette entry of the index. Without one, the
// layer at that index in the application's default cuts is overwritten. Either is reset first, so
// keys missing from the object end up at their defaults.
void CutSetting::fromJson(const QJsonObject &object, CutSetting *target)
{
    const QJsonValue typeValue = object.value("type"_L1);
    const QString typeName = typeValue.isString() ? typeValue.toString() : QString();
    qint32 index = -1;
    readJsonInt(object, u"index"_s, index);
    // A missing or negative index becomes 0. One past 31 lands on a tool layer by its lowest bit:
    // 32 gives 30 and 33 gives 31.
    if (index < 0)
        index = 0;
    else if (index > 31)
        index = 30 + (index & 1);

    AppState &state = appState();
    CutSetting *layer = target;
    if (target) {
        target->resetToDefaults();
        if (index < state.palette.size())
            target->setPaletteEntry(state.palette.at(index));
    } else {
        const QList<CutSetting *> &list =
            typeName == "Image"_L1 ? state.defaultImageCuts : state.defaultVectorCuts;
        // Without a default layer in this slot there is nothing to fill, and the object is
        // ignored.
        if (index >= list.size() || !list.at(index))
            return;
        layer = list.at(index);
        layer->resetToDefaults();
    }

    CutSubLayer &first = layer->subLayers.first();
    first.fromJson(object);

    if (index >= 30) {
        // Of a tool layer only its index counts.
        layer->resetToDefaults();
        layer->name = cutToolLayerName(index);
        layer->subLayers.first().type = CutType_Tool;
        layer->doOutput = false;
        return;
    }

    bool legacyTwoPass = false;
    // The old combined type is split: this sublayer becomes the fill, and the flag lets the line
    // be added at the end, once it is known whether the file lists sublayers itself.
    if (layer->subLayers.first().type == CutType_FillAndLine) {
        layer->subLayers.first().type = CutType_Fill;
        legacyTwoPass = true;
    }

    readJsonString(object, u"LinkPath"_s, layer->linkPath);
    layer->linkDirty = true;
    readJsonString(object, u"name"_s, layer->name);
    const qint32 type = layer->subLayers.first().type;
    for (const CutLayerField &f : cutLayerFields()) {
        if (f.key == "doOutput"_L1)
            continue;
        if ((f.flags & CutField_ImageOnly) && type != CutType_Image)
            continue;
        readJsonField(object, f, *layer, QString(f.key));
    }
    layer->frame = true;
    if (type == CutType_Tool) {
        layer->doOutput = false;
        readJsonBool(object, u"frame"_s, layer->frame);
    } else {
        readJsonBool(object, u"doOutput"_s, layer->doOutput);
    }

    const QJsonValue subValue = object.value("SubLayers"_L1);
    if (subValue.isArray()) {
        // Ordered by index; a later element with the same index wins.
        std::map<qint32, CutSubLayer> extra;
        const QJsonArray list = subValue.toArray();
        for (const QJsonValue &element : list) {
            if (!element.isObject())
                continue;
            CutSubLayer s;
            const qint32 i = s.fromJson(element.toObject());
            // Index 0 is the sublayer read above and -1 means no index, so both are dropped. The
            // rest are appended without gaps: 2 and 5 end up next to each other.
            if (i > 0)
                extra[i] = s;
        }
        for (const auto &[i, s] : extra)
            layer->subLayers.append(s);
    }

    // Sublayers listed in the file take precedence; the line is built from the "post_" keys only
    // if none were added. Fields outside the key list, such as numPasses, keep a fresh sublayer's
    // values.
    if (legacyTwoPass && layer->subLayers.size() == 1) {
        CutSubLayer cut;
        cut.type = CutType_Line;
        for (QLatin1StringView key : cutJsonPostKeys()) {
            const QString postKey = u"post_"_s + key;
            // This key has no row in the field table, so the look-up below would pass over it
            // silently.
            if (key == "enableCutThrough"_L1) {
                readLegacyCutThrough(object, postKey, cut);
                continue;
            }
            if (const CutSubLayerField *f = findCutSubLayerField(QString(key)))
                readJsonField(object, *f, cut, postKey);
        }
        layer->subLayers.append(cut);
    }
}
