// The bundle entry model, its icon table, the manifest writer and the link
// refresh.

#include "ui/dialogs/bundles/zipactionmodel.h"

#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/appversion.h"
#include "io/zip/zipwriter.h"
#include "model/document/randomidentifier.h"

#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

namespace {

const QString kChecked = QStringLiteral("checked");
const QString kCheckable = QStringLiteral("checkable");
const QString kStatus = QStringLiteral("status");
const QString kLinkName = QStringLiteral("link-name");

struct IconResource
{
    const char *key;
    const char *resource;
};

// The key is what an entry's "icon" value names; data() turns it into a pixmap through m_icons.
// The "default" row serves entries that have no "icon" value at all.
constexpr IconResource kIconTable[] = {
    {"default", ":/res/icons/vantor-square-256.png"},
    {"filetype:preferences", ":/res/icons/vantor-square-256.png"},
    {"filetype:art-library", ":/res/icons/filetype-art-library-256.png"},
    {"filetype:material-library", ":/res/icons/filetype-material-library-256.png"},
    {"filetype:tool-library", ":/res/icons/filetype-bit-library-256.png"},
    {"filetype:image-presets", ":/res/icons/filetype-image-presets-256.png"},
    {"filetype:materialtest-presets", ":/res/icons/filetype-materialtest-presets-256.png"},
    {"filetype:hotkeys", ":/res/icons/filetype-hotkeys-256.png"},
};

// Values that only the program reads; the manifest leaves them out.
const QStringList kProgramOnlyKeys = {
    QStringLiteral("id"),        QStringLiteral("class"),     QStringLiteral("path"),
    QStringLiteral("link-path"), QStringLiteral("checked"),   QStringLiteral("checkable"),
    QStringLiteral("desc"),
};

} // namespace

ZipActionModel::ZipActionModel(QObject *parent) : QAbstractItemModel(parent) {}

ZipActionModel::~ZipActionModel() = default;

// Empties the map first, so it can run again with another size without leaving pixmaps of the old
// one. No signal goes out, and rows already on screen pick up the new pixmaps at their next
// repaint.
void ZipActionModel::loadIcons(int size)
{
    m_icons.clear();
    for (const IconResource &row : kIconTable) {
        const QIcon icon(QString::fromLatin1(row.resource));
        m_icons.insert(QString::fromLatin1(row.key), icon.pixmap(QSize(size, size), QIcon::Normal, QIcon::Off));
    }
    for (ProtocolDescriptor *d = ProtocolDescriptor::first(); d; d = d->nextDescriptor()) {
        const QPixmap pixmap(d->iconPath);
        // Only the height is fixed here; the width follows the picture's proportions. A picture
        // that failed to load is stored as the null pixmap it is, because Qt prints a warning when
        // asked to scale one. The "protocol:" prefix keeps device names apart from the table's own
        // keys.
        m_icons.insert(QStringLiteral("protocol:") + d->name,
                       pixmap.isNull() ? pixmap : pixmap.scaledToHeight(size, Qt::SmoothTransformation));
    }
}

// An invalid index stands for the hidden root, so callers can treat top-level and nested entries
// alike. The const_cast lets the const item-model methods share this with addAction, which changes
// the node.
ZipAction *ZipActionModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? actionAt(index) : const_cast<ZipAction *>(&m_root);
}

// The root and null both give the invalid index. Other actions must already hang in the tree,
// since their row is asked of them.
QModelIndex ZipActionModel::indexOf(ZipAction *action, int column) const
{
    if (!action || action == &m_root)
        return {};
    return createIndex(action->row(), column, action);
}

QModelIndex ZipActionModel::addAction(std::unique_ptr<ZipAction> action, const QModelIndex &parent)
{
    if (!action)
        return {};
    const QVariant id = action->value(QStringLiteral("id"));
    // The search starts at the root, so an id must be unique in the whole tree and not just under
    // this parent. Entries without an id skip the test and may repeat.
    if (id.isValid() && m_root.findFirst(QStringLiteral("id"), id))
        return {};
    ZipAction *node = nodeOf(parent);
    // Rebuilt from the node instead of reusing the argument, so that it is a column 0 index even
    // if the caller passed another column. rowCount() reports children under column 0 only.
    const QModelIndex parentIndex = indexOf(node);
    const int row = int(node->children.size());
    // Must come before the list changes, as views compare the state before and after. New entries
    // go last: with three children present the new row is 3.
    beginInsertRows(parentIndex, row, row);
    action->parent = node;
    // From here the tree owns the node, and clear() deletes it.
    node->children.append(action.release());
    endInsertRows();
    return index(row, 0, parentIndex);
}

QModelIndex ZipActionModel::addToGroup(std::unique_ptr<ZipAction> action, const QString &group)
{
    ZipAction *groupNode = m_root.findFirst(QStringLiteral("group"), group);
    if (!groupNode) {
        auto made = std::make_unique<ZipAction>(QVariantMap{
            {QStringLiteral("class"), QStringLiteral("group")},
            {QStringLiteral("group"), group},
            {QStringLiteral("name"), group},
            {QStringLiteral("icon"), QStringLiteral("group")},
        });
        // The raw pointer is taken before the move and stays good after it: a group node has no
        // "id", so addAction() cannot reject and destroy it.
        groupNode = made.get();
        addAction(std::move(made));
    }
    // A new group stays in the tree even when this call refuses the action for a duplicate id.
    return addAction(std::move(action), indexOf(groupNode));
}

void ZipActionModel::clear()
{
    // An empty list would announce the removal of rows 0 to -1, which Qt does not accept. With
    // three children the range is 0 to 2.
    if (m_root.children.isEmpty())
        return;
    beginRemoveRows({}, 0, int(m_root.children.size()) - 1);
    qDeleteAll(m_root.children);
    // qDeleteAll leaves the dead pointers in the list, so it must be emptied before
    // endRemoveRows() lets the views ask again.
    m_root.children.clear();
    endRemoveRows();
}

void ZipActionModel::actionChanged(ZipAction *action)
{
    if (!action || action == &m_root)
        return;
    emit dataChanged(indexOf(action, 0), indexOf(action, ColumnCount - 1));
}

QModelIndex ZipActionModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() checks against rowCount() and columnCount(), which also refuses children under
    // any column but the first.
    if (!hasIndex(row, column, parent))
        return {};
    ZipAction *child = nodeOf(parent)->children.value(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ZipActionModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    ZipAction *up = actionAt(index)->parent;
    // Top-level entries report no parent, which keeps the root node out of the views' sight.
    // Otherwise the parent index is in column 0, matching the indexes that addAction() announces.
    if (!up || up == &m_root)
        return {};
    return createIndex(up->row(), 0, up);
}

QModelIndex ZipActionModel::sibling(int row, int column, const QModelIndex &index) const
{
    // The explicit "this->" is needed because the parameter hides the method of the same name.
    return this->index(row, column, parent(index));
}

int ZipActionModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int ZipActionModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

bool ZipActionModel::hasChildren(const QModelIndex &parent) const
{
    // The root claims children even while the tree is empty; rowCount() then still answers 0.
    if (!parent.isValid())
        return true;
    if (parent.column() != 0)
        return false;
    return !actionAt(parent)->children.isEmpty();
}

// The first match wins: a link name hides the status, and a "done" or "error" status hides the
// entry's own note.
QVariant ZipActionModel::notesText(const ZipAction &action) const
{
    const QVariant link = action.value(kLinkName);
    if (link.isValid())
        return link;
    const QString status = action.value(kStatus).toString();
    if (status == QLatin1String("done"))
        return tr("already done");
    if (status == QLatin1String("error"))
        return tr("error");
    return action.value(QStringLiteral("note"));
}

QVariant ZipActionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const ZipAction &action = *actionAt(index);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return action.value(QStringLiteral("name"));
        if (column == 1) {
            // Entries without a size show their note here, so the same text can stand in both the
            // size and the notes column.
            const QVariant size = action.value(QStringLiteral("size"));
            if (!size.isValid())
                return notesText(action);
            // Qt spells the 1024-byte unit "kB"; the customary name is "KB".
            QString text = m_locale.formattedDataSize(quint32(size.toLongLong()), 2,
                                                      QLocale::DataSizeTraditionalFormat);
            // In an English locale 1536 bytes read "1.50 KB". Units such as "MB" do not contain
            // "kB" and pass unchanged.
            text.replace(QLatin1String("kB"), QLatin1String("KB"));
            return text;
        }
        if (column == 3)
            return notesText(action);
        return {};
    case Qt::DecorationRole:
        if (column == 0) {
            // A pixmap stored on the entry itself goes before the icon table. A key that is set
            // but not in the table gives an invalid value, thus no icon, and does not fall back to
            // "default".
            const QVariant pixmap = action.value(QStringLiteral("icon-pixmap"));
            if (pixmap.isValid())
                return pixmap;
            const QVariant key = action.value(QStringLiteral("icon"));
            return m_icons.value(key.isValid() ? key.toString() : QStringLiteral("default"));
        }
        if (column == 3 && action.value(kLinkName).isValid())
            return m_icons.value(QStringLiteral("filetype:material-library"));
        return {};
    case Qt::ToolTipRole:
        return column == 0 ? action.value(QStringLiteral("desc")) : QVariant();
    case Qt::TextAlignmentRole:
        return int((column == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        // Entries that are not checkable get an invalid value instead of Unchecked, since a view
        // draws a box for any valid state.
        if (column == 0 && action.value(kCheckable).toBool())
            return action.value(kChecked).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool ZipActionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != 0)
        return false;
    // Only a full check counts; a partial one is stored as false.
    const bool state = value.toInt() == Qt::Checked;
    // Stored before the signal, so that a listener reading the entry sees the new state.
    actionAt(index)->values.insert(kChecked, state);
    emit rowChecked(index, state);
    return true;
}

QVariant ZipActionModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        switch (section) {
        case 0:
            return tr("Name");
        case 1:
            return tr("Size");
        case 2:
            return QString();
        case 3:
            return tr("Notes");
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && section == 1)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ZipActionModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ZipAction &action = *actionAt(index);
    Qt::ItemFlags result = Qt::ItemIsSelectable;
    // The notes cell follows the linked entry's check, as UpdateLinkStatus() last copied it, and
    // ignores the entry's own status.
    if (index.column() == 3) {
        if (action.value(QStringLiteral("link-checked")).toBool())
            result |= Qt::ItemIsEnabled;
        return result;
    }
    // A finished entry is disabled. If it is checkable it keeps its box, but the user cannot
    // toggle it.
    if (action.value(kStatus).toString() != QLatin1String("done"))
        result |= Qt::ItemIsEnabled;
    if (index.column() == 0 && action.value(kCheckable).toBool())
        result |= Qt::ItemIsUserCheckable;
    return result;
}

bool ZipWriterManifest(ZipWriter *writer, ZipActionModel &model, const QString &memberName)
{
    QJsonArray manifest;
    model.root().forEach([&manifest](ZipAction *node) {
        // Groups and other classes are passed over, though their children are still visited and
        // judged on their own.
        if (node->value(QStringLiteral("class")).toString() != QLatin1String("writer")
            || !node->value(kChecked).toBool())
            return;
        QJsonObject entry;
        // Every key not on the exclusion list is written, so a new value meant for the program
        // alone must be added to kProgramOnlyKeys. An invalid value becomes JSON null.
        for (auto it = node->values.cbegin(); it != node->values.cend(); ++it) {
            if (!kProgramOnlyKeys.contains(it.key()))
                entry.insert(it.key(), QJsonValue::fromVariant(it.value()));
        }
        manifest.append(entry);
    });
    const QJsonObject version{
        {QStringLiteral("Bundle"), QStringLiteral("1.0")},
        {QStringLiteral("Vantor"), appVersionText()},
    };
    const QJsonObject bundle{
        {QStringLiteral("guid"), newRandomIdentifier()},
        {QStringLiteral("manifest"), manifest},
        {QStringLiteral("version"), version},
    };
    // With nothing selected the member is still written, holding an empty manifest array.
    const QJsonDocument document(QJsonObject{{QStringLiteral("VantorSoftware"), bundle}});
    return writer->addData(memberName, document.toJson(QJsonDocument::Indented));
}

// Copies check states as they are at this moment. It has to run again after a check changes, and
// before ZipWriterManifest() if the manifest is to carry the current values.
void UpdateLinkStatus(ZipActionModel &model)
{
    ZipAction &root = model.root();
    const QString linkKey = QStringLiteral("link-filename");
    root.forEach([&root, &linkKey](ZipAction *node) {
        // Tests for the key and not for a valid value, so a link that is already set is kept.
        if (!node->values.contains(linkKey))
            node->values.insert(linkKey, QVariant());
        const QVariant link = node->values.value(linkKey);
        if (link.typeId() != QMetaType::QString || link.toString().isEmpty())
            return;
        // When no entry has that file name, an earlier "link-checked" stays as it was.
        if (const ZipAction *linked = root.findFirst(QStringLiteral("filename"), link))
            node->values.insert(QStringLiteral("link-checked"), linked->value(kChecked));
    });
}
