#pragma once

// The members of an open archive as a four-column list (name, size, type,
// modification time) with a check box per row.

#include <QAbstractTableModel>
#include <QMap>

class ZipReader;

class ZipReaderListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Names this long or longer are not shown.
    static constexpr qsizetype MaxShownNameBytes = 1048576;

    // The reader is not owned and must outlive the model.
    explicit ZipReaderListModel(ZipReader *reader, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    ZipReader *m_reader;
    QMap<int, bool> m_checked;
};
