#pragma once

// A JSON document as a two-column tree, key and value, for item views such
// as the support-data viewer. Scalar values can be edited in place; arrays
// and objects cannot.

#include <QAbstractItemModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QJsonValue;

// One node of the tree; it owns its children, its parent owns it.
class JsonModelItem
{
public:
    explicit JsonModelItem(JsonModelItem *parent = nullptr) : parent(parent) {}
    ~JsonModelItem() { qDeleteAll(children); }
    JsonModelItem(const JsonModelItem &) = delete;
    JsonModelItem &operator=(const JsonModelItem &) = delete;

    // A node and its subtree for the value, keyed "root" until the caller
    // names it.
    static JsonModelItem *load(const QJsonValue &value, JsonModelItem *parent);
    int row() const { return parent ? int(parent->children.indexOf(this)) : 0; }

    QString key;
    QString value; // the text of a scalar; empty for arrays and objects
    int type = 0;  // QJsonValue::Type: 0 null, 1 bool, 2 double, 3 string, 4 array, 5 object
    QList<JsonModelItem *> children;
    JsonModelItem *parent = nullptr;
};

class QJsonModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit QJsonModel(QObject *parent = nullptr);
    ~QJsonModel() override;

    // Replaces the tree; text that is no JSON document keeps the tree as it
    // was and answers false.
    bool loadJson(const QByteArray &json);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    JsonModelItem *itemOf(const QModelIndex &index) const;

    JsonModelItem *root = nullptr; // owned
    QStringList headers;
};
