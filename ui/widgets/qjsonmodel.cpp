// The two-column JSON tree: one node per member or array element.

#include "ui/widgets/qjsonmodel.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

JsonModelItem *JsonModelItem::load(const QJsonValue &value, JsonModelItem *parent)
{
    auto *item = new JsonModelItem(parent);
    item->key = QStringLiteral("root");
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (const QString &name : object.keys()) {
            const QJsonValue member = object.value(name);
            JsonModelItem *child = load(member, item);
            child->key = name;
            child->type = int(member.type());
            item->children.append(child);
        }
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            JsonModelItem *child = load(element, item);
            child->key = QString::number(i);
            child->type = int(element.type());
            item->children.append(child);
        }
    } else {
        item->value = value.toVariant().toString();
        item->type = int(value.type());
    }
    return item;
}

QJsonModel::QJsonModel(QObject *parent)
    : QAbstractItemModel(parent), root(new JsonModelItem), headers{QStringLiteral("key"), QStringLiteral("value")}
{
}

QJsonModel::~QJsonModel()
{
    delete root;
}

bool QJsonModel::loadJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (document.isNull()) {
        // Written as the log readers know it, whatever compiler built this.
        qDebug() << "bool __cdecl QJsonModel::loadJson(const class QByteArray &)" << "cannot load json";
        return false;
    }
    beginResetModel();
    delete root;
    if (document.isArray()) {
        root = JsonModelItem::load(QJsonValue(document.array()), nullptr);
        root->type = int(QJsonValue::Array);
    } else {
        root = JsonModelItem::load(QJsonValue(document.object()), nullptr);
        root->type = int(QJsonValue::Object);
    }
    endResetModel();
    return true;
}

JsonModelItem *QJsonModel::itemOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<JsonModelItem *>(index.internalPointer()) : root;
}

QModelIndex QJsonModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    return createIndex(row, column, itemOf(parent)->children.at(row));
}

QModelIndex QJsonModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    JsonModelItem *up = itemOf(child)->parent;
    if (!up || up == root)
        return {};
    return createIndex(up->row(), 0, up);
}

int QJsonModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(itemOf(parent)->children.size());
}

int QJsonModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant QJsonModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const JsonModelItem *item = itemOf(index);
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return item->key;
        if (index.column() == 1)
            return item->value;
    } else if (role == Qt::EditRole && index.column() == 1) {
        return item->value;
    }
    return {};
}

bool QJsonModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != 1)
        return false;
    itemOf(index)->value = value.toString(); // the node keeps its type
    emit dataChanged(index, index, {Qt::EditRole});
    return true;
}

QVariant QJsonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return headers.value(section);
}

Qt::ItemFlags QJsonModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    if (index.isValid() && index.column() == 1) {
        const int type = itemOf(index)->type;
        if (type != int(QJsonValue::Array) && type != int(QJsonValue::Object))
            result |= Qt::ItemIsEditable;
    }
    return result;
}
