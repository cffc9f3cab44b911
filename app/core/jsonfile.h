#pragma once

// A small JSON file kept as a variant tree (maps, lists, scalars), so features
// with their own JSON files edit plain key-value data; and the conversions
// between that tree and Qt's JSON values.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

class JsonFile
{
public:
    JsonFile() = default;
    explicit JsonFile(const QString &path);
    explicit JsonFile(const QVariantMap &map);
    static JsonFile fromVariantMap(const QVariantMap &map);

    // An empty path means the stored one.
    bool load(const QString &path = QString());
    bool save(const QString &path = QString());

    QByteArray toJsonText(bool indented) const;

    QVariant &root() { return m_root; }
    const QVariant &root() const { return m_root; }
    void setRoot(const QVariant &root) { m_root = root; }
    const QString &path() const { return m_path; }
    const QString &error() const { return m_error; }
    bool opened() const { return m_opened; }

private:
    QVariant m_root;
    QString m_path;
    QString m_error;
    bool m_opened = false;
};

QVariantMap jsonObjectToVariantMap(const QJsonObject &object);
QVariantList jsonArrayToVariantList(const QJsonArray &array);
QVariant jsonValueToVariant(const QJsonValue &value);

// Unsigned integers and every type not in the table are left out.
QJsonObject variantMapToJsonObject(const QVariantMap &map);
QJsonArray variantListToJsonArray(const QVariantList &list);
QJsonValue variantToJsonValue(const QVariant &value, bool *supported = nullptr);
