#pragma once

// A JSON document as a two-column tree, key and value, for the support-data
// viewer. Least form: the settings, options and help work replaces it in
// place with the full editable model under the same name.

#include <QAbstractItemModel>
#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <vector>

class QJsonModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit QJsonModel(QObject *parent = nullptr);
    ~QJsonModel() override;

    // Replaces the tree; bytes that are not a JSON object or array leave it
    // as it was, log "cannot load json" and answer false.
    bool loadJson(const QByteArray &json);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Node
    {
        QString key;
        QJsonValue value{QJsonValue::Undefined}; // objects and arrays show none
        Node *parent = nullptr;
        int row = 0;
        std::vector<std::unique_ptr<Node>> children;
    };
    static void build(Node *node, const QJsonValue &value);
    const Node *nodeOf(const QModelIndex &index) const;

    std::unique_ptr<Node> m_root;
};
