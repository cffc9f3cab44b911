// The member list of an open archive.

#include "ui/dialogs/bundles/zipreaderlistmodel.h"

#include "io/zip/zipreader.h"

ZipReaderListModel::ZipReaderListModel(ZipReader *reader, QObject *parent)
    : QAbstractTableModel(parent), m_reader(reader)
{
}

int ZipReaderListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no rows, which keeps the table flat. Without a reader the model is simply
    // empty.
    return parent.isValid() || !m_reader ? 0 : m_reader->entryCount();
}

int ZipReaderListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ZipReaderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_reader)
        return {};
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        switch (column) {
        case 0: {
            const QByteArray name = m_reader->entryName(row);
            // The limit counts UTF-8 bytes, not characters, and is tested before the conversion so
            // that a huge name is never decoded. A name of exactly 1048576 bytes is already
            // replaced.
            if (name.size() >= MaxShownNameBytes)
                return QStringLiteral("(filename too long)");
            return QString::fromUtf8(name);
        }
        case 1:
            return QVariant::fromValue<qint64>(qint64(m_reader->entrySize(row)));
        case 2:
            return m_reader->isDirectory(row) ? QStringLiteral("Folder") : QStringLiteral("File");
        case 3:
            // Like the size, the time is handed out as a plain number: whole seconds since 1970 in
            // UTC.
            return m_reader->entryModified(row).toSecsSinceEpoch();
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole)
        return column == 1 ? int(Qt::AlignRight) : int(Qt::AlignLeft);
    // Checks are kept by row number, so they fit only as long as the reader's entries keep their
    // order.
    if (role == Qt::CheckStateRole && column == 0)
        return m_checked.contains(row) ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool ZipReaderListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != 0)
        return false;
    // Unchecking removes the row, so the map holds checked rows only and data() needs to test no
    // more than the key's presence.
    if (value.toInt() == Qt::Checked)
        m_checked.insert(index.row(), true);
    else
        m_checked.remove(index.row());
    return true;
}

QVariant ZipReaderListModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        static const char *const headers[] = {"Name", "Size", "Type", "Modified"};
        // The range test comes before the array access; section 4 yields an invalid value.
        return section >= 0 && section < 4 ? QString::fromLatin1(headers[section]) : QVariant();
    }
    if (role == Qt::TextAlignmentRole)
        return section == 1 ? int(Qt::AlignRight) : int(Qt::AlignLeft);
    return {};
}

Qt::ItemFlags ZipReaderListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}
