// Loading and saving the variant-tree JSON files: a failed load keeps the old
// tree and a failed save keeps the old file.

#include "app/core/jsonfile.h"

#include "app/core/atomicfile.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

// Keeps a JSON document as a QVariant tree: loading parses the file and turns Qt's JSON values
// into nested maps and lists, saving walks the tree the other way and hands the text to the atomic
// writer. The converters call one another recursively, so nested containers need no special
// handling. Constructing from a path drops the result of the load, so the caller learns of a
// failure from the error text.
JsonFile::JsonFile(const QString &path)
{
    load(path);
}

JsonFile::JsonFile(const QVariantMap &map)
    : m_root(map)
{
}

JsonFile JsonFile::fromVariantMap(const QVariantMap &map)
{
    return JsonFile(map);
}

bool JsonFile::load(const QString &path)
{
    // Tells a file that could not be opened from one that could not be parsed: after a parse error
    // the flag is true and the error text is set.
    m_opened = false;
    m_error.clear();
    // The new path is stored before the file is opened, so even after a failed load a save without
    // a path goes to it.
    if (!path.isEmpty())
        m_path = path;

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Unable to open file: %1\n%2").arg(m_path, file.errorString());
        return false;
    }
    m_opened = true;
    const QByteArray text = file.readAll();

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The previous root stays, so a broken file never wipes what the caller holds.
        m_error = parseError.errorString();
        qDebug() << m_error;
        return false;
    }

    m_root = QVariant();
    if (doc.isObject())
        m_root = jsonObjectToVariantMap(doc.object());
    else if (doc.isArray())
        m_root = jsonArrayToVariantList(doc.array());
    return true;
}

bool JsonFile::save(const QString &path)
{
    m_error.clear();
    if (!path.isEmpty())
        m_path = path;

    // Written beside the target and renamed over it, so a failed save leaves the old file whole.
    const QByteArray text = toJsonText(true);
    // The write counts as done only when the device took every byte; a short write makes the
    // callback report failure.
    const FileWriteResult result =
        saveFileAtomically(m_path, [&text](QIODevice &device) { return device.write(text) == text.size(); });
    // Tested before the overall result so that the two failures get different messages; only the
    // second carries the writer's reason.
    if (!result.opened) {
        m_error = QStringLiteral("Unable to open file: %1").arg(m_path);
        return false;
    }
    if (!result) {
        m_error = QStringLiteral("Unable to write file: %1\n%2").arg(m_path, result.reason);
        return false;
    }
    return true;
}

QByteArray JsonFile::toJsonText(bool indented) const
{
    QJsonDocument doc;
    // The exact type is compared, so a root of any other type, a string list for example, gives an
    // empty byte array.
    switch (m_root.metaType().id()) {
    case QMetaType::QVariantMap:
        doc.setObject(variantMapToJsonObject(m_root.toMap()));
        break;
    case QMetaType::QVariantList:
        doc.setArray(variantListToJsonArray(m_root.toList()));
        break;
    default:
        return QByteArray();
    }
    return doc.toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact);
}

QVariantMap jsonObjectToVariantMap(const QJsonObject &object)
{
    QVariantMap map;
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), jsonValueToVariant(it.value()));
    return map;
}

QVariantList jsonArrayToVariantList(const QJsonArray &array)
{
    QVariantList list;
    list.reserve(array.size());
    for (const QJsonValue &value : array)
        list.append(jsonValueToVariant(value));
    return list;
}

QVariant jsonValueToVariant(const QJsonValue &value)
{
    if (value.isObject())
        return jsonObjectToVariantMap(value.toObject());
    if (value.isArray())
        return jsonArrayToVariantList(value.toArray());
    // A JSON null becomes a nullptr variant, which variantToJsonValue recognises and writes back
    // as null.
    return value.toVariant();
}

QJsonObject variantMapToJsonObject(const QVariantMap &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        bool supported = false;
        const QJsonValue value = variantToJsonValue(it.value(), &supported);
        // A value of an unsupported type takes its key with it; the rest of the map is still
        // written.
        if (supported)
            object.insert(it.key(), value);
    }
    return object;
}

QJsonArray variantListToJsonArray(const QVariantList &list)
{
    QJsonArray array;
    for (const QVariant &item : list) {
        bool supported = false;
        const QJsonValue value = variantToJsonValue(item, &supported);
        // Skipping closes the gap, so later items move down: a list of int 1, unsigned 2 and int 3
        // is written as [1,3].
        if (supported)
            array.append(value);
    }
    return array;
}

QJsonValue variantToJsonValue(const QVariant &value, bool *supported)
{
    bool ok = true;
    QJsonValue result;
    // Matches the stored type exactly and tries no conversion, so a value that could be turned
    // into a number or string is not picked up by accident.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        result = value.toBool();
        break;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        result = value.toLongLong();
        break;
    case QMetaType::Double:
        result = value.toDouble();
        break;
    case QMetaType::Float:
        // Widening keeps the float's exact value, so 0.1f appears in the file as
        // 0.10000000149011612.
        result = double(value.toFloat());
        break;
    case QMetaType::QString:
        result = value.toString();
        break;
    case QMetaType::QVariantMap:
        result = variantMapToJsonObject(value.toMap());
        break;
    case QMetaType::QVariantList:
        result = variantListToJsonArray(value.toList());
        break;
    case QMetaType::Nullptr:
        // Null is a real value and counts as supported, unlike the undefined value given for
        // unknown types.
        result = QJsonValue(QJsonValue::Null);
        break;
    default:
        ok = false;
        result = QJsonValue(QJsonValue::Undefined);
        break;
    }
    if (supported)
        *supported = ok;
    return result;
}
