#pragma once

// The bundle entry tree as an item model for the export and import
// dialogs' tree views: four columns (name, size, a narrow unnamed one,
// notes), a check box in column 0 for checkable entries, and the icon table
// the rows' icon keys point into.

#include "ui/dialogs/bundles/zipaction.h"

#include <QAbstractItemModel>
#include <QLocale>
#include <QVariantMap>

#include <memory>

class ZipWriter;

class ZipActionModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 4;

    explicit ZipActionModel(QObject *parent = nullptr);
    ~ZipActionModel() override;

    // The file-type icons and each registered device type's, size x size.
    void loadIcons(int size);
    // The model takes the action. An action whose "id" is already in the
    // tree is destroyed and the result is invalid.
    QModelIndex addAction(std::unique_ptr<ZipAction> action, const QModelIndex &parent = {});
    // Under the top-level group node of that text, made when missing.
    QModelIndex addToGroup(std::unique_ptr<ZipAction> action, const QString &group);
    void clear();
    // Redraws the action's row, columns 0 to 3.
    void actionChanged(ZipAction *action);
    ZipAction &root() { return m_root; }
    const QVariantMap &icons() const { return m_icons; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Only the check box of column 0; emits rowChecked and no dataChanged,
    // so listeners redraw what depends on it.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static ZipAction *actionAt(const QModelIndex &index)
    {
        return static_cast<ZipAction *>(index.internalPointer());
    }
    QModelIndex indexOf(ZipAction *action, int column = 0) const;

signals:
    void rowChecked(const QModelIndex &index, bool state);

private:
    ZipAction *nodeOf(const QModelIndex &index) const;
    QVariant notesText(const ZipAction &action) const;

    ZipAction m_root;
    QVariantMap m_icons;
    QLocale m_locale;
};

// The manifest member from the model's selected writer entries, their
// values less the keys that stay in the program; false when it cannot be
// added.
bool ZipWriterManifest(ZipWriter *writer, ZipActionModel &model, const QString &memberName);
// Gives every node a "link-filename" (empty when it has none, so the
// manifest carries null) and, where it names an entry's "filename", sets
// "link-checked" from that entry's check.
void UpdateLinkStatus(ZipActionModel &model);
