// The two-column JSON tree: one node per key or array element.

#include "ui/widgets/qjsonmodel.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

QJsonModel::QJsonModel(QObject *parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>())
{
}

QJsonModel::~QJsonModel() = default;

bool QJsonModel::loadJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (document.isNull()) {
        qDebug() << "cannot load json";
        return false;
    }
    beginResetModel();
    m_root = std::make_unique<Node>();
    build(m_root.get(), document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    endResetModel();
    return true;
}

void QJsonModel::build(Node *node, const QJsonValue &value)
{
    auto add = [node](const QString &key, const QJsonValue &v) {
        auto child = std::make_unique<Node>();
        child->key = key;
        child->parent = node;
        child->row = int(node->children.size());
        build(child.get(), v);
        node->children.push_back(std::move(child));
    };
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            add(it.key(), it.value());
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            add(QString::number(i), array.at(i));
    } else {
        node->value = value;
    }
}

const QJsonModel::Node *QJsonModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<const Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex QJsonModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= 2 || (parent.isValid() && parent.column() != 0))
        return {};
    const Node *node = nodeOf(parent);
    if (row < 0 || row >= int(node->children.size()))
        return {};
    return createIndex(row, column, node->children[size_t(row)].get());
}

QModelIndex QJsonModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const Node *up = nodeOf(child)->parent;
    if (!up || up == m_root.get())
        return {};
    return createIndex(up->row, 0, const_cast<Node *>(up));
}

int QJsonModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int QJsonModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant QJsonModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Node *node = nodeOf(index);
    if (index.column() == 0)
        return node->key;
    if (node->value.isString())
        return node->value.toString();
    if (node->value.isBool())
        return node->value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (node->value.isDouble())
        return QString::number(node->value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (node->value.isNull())
        return QStringLiteral("null");
    return QString();
}

QVariant QJsonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    if (section == 0)
        return QStringLiteral("key");
    if (section == 1)
        return QStringLiteral("value");
    return {};
}
