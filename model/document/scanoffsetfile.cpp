// One definition of a scanning-offset row in JSON, for the device profile and
// the .vtso file alike.

#include "model/document/scanoffsetfile.h"

#include "app/core/jsonnumber.h"

#include <QJsonDocument>
#include <QJsonObject>

// Converts scanning-offset rows to JSON objects and back, and wraps the array in a root object for
// the file form. Writer and reader use the same three keys, so a key changed in one has to change
// in the other.
QJsonArray scanOffsetsToJson(const QList<ScanOffset> &rows)
{
    QJsonArray array;
    for (const ScanOffset &r : rows) {
        QJsonObject o;
        o.insert(QStringLiteral("Speed"), double(r.speed));
        o.insert(QStringLiteral("LineShift"), double(r.lineShift));
        o.insert(QStringLiteral("StartAdjust"), double(r.startAdjust));
        array.append(o);
    }
    return array;
}

QList<ScanOffset> scanOffsetsFromJson(const QJsonArray &array)
{
    QList<ScanOffset> rows;
    ScanOffset entry; // each entry starts from the one before it
    for (const QJsonValue &v : array) {
        // A skipped element leaves entry untouched, so the values carried forward pass over it:
        // after a row with LineShift 0.1, a string and then {"Speed": 200} give a second row that
        // still has 0.1.
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        for (const auto &[key, field] : {std::pair{"Speed", &entry.speed}, std::pair{"LineShift", &entry.lineShift},
                                         std::pair{"StartAdjust", &entry.startAdjust}})
            readJsonNumber(o.value(QLatin1String(key)), QLatin1String(key), *field);
        rows.append(entry);
    }
    return rows;
}

QByteArray scanOffsetFileBytes(const QList<ScanOffset> &rows)
{
    QJsonObject root;
    root.insert(QStringLiteral("ScanOffsets"), scanOffsetsToJson(rows));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
