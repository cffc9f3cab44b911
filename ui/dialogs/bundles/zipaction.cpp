// Bundle entry nodes and the two writer-entry builders.

#include "ui/dialogs/bundles/zipaction.h"

#include "io/zip/zipwriter.h"

#include <QFileInfo>

// Implements the tree that holds bundle entries, and builds the entries that can write themselves
// into an archive. Each node owns its children, so deleting a root frees everything below it. The
// searches and forEach walk the tree recursively, parent before children. The two builders fill a
// value map and attach a write function that looks up "filename" only when it is called.
ZipAction::~ZipAction()
{
    qDeleteAll(children);
}

// For children A (with child A1) and B the order is A, A1, B, so a match in A1 wins over one in B.
// Null means no match.
ZipAction *ZipAction::findFirst(const QString &key, const QVariant &match) const
{
    for (ZipAction *child : children) {
        if (child->value(key) == match)
            return child;
        if (ZipAction *below = child->findFirst(key, match))
            return below;
    }
    return nullptr;
}

void ZipAction::findAll(const QString &key, const QVariant &match, QList<ZipAction *> &found) const
{
    for (ZipAction *child : children) {
        if (child->value(key) == match)
            found.append(child);
        child->findAll(key, match, found);
    }
}

// Iterates the live child lists: a visitor may change a node's values but must not add or remove
// nodes. The method is const, yet the nodes it hands out are not.
void ZipAction::forEach(const std::function<void(ZipAction *)> &visitor) const
{
    for (ZipAction *child : children) {
        visitor(child);
        child->forEach(visitor);
    }
}

int ZipAction::row() const
{
    if (!parent)
        return 0;
    // The cast only satisfies the list's element type; the pointer is compared, not written
    // through. The search is linear in the number of siblings.
    return int(parent->children.indexOf(const_cast<ZipAction *>(this)));
}

std::unique_ptr<ZipWriterAction> ZipWriterDataAction(const QString &name, const QString &fileName,
                                                     const QString &description,
                                                     const QByteArray &bytes)
{
    auto action = std::make_unique<ZipWriterAction>();
    action->values = {
        {QStringLiteral("id"), QString(QStringLiteral("data:") + name)},
        {QStringLiteral("class"), QStringLiteral("writer")},
        {QStringLiteral("name"), name},
        {QStringLiteral("source"), fileName},
        {QStringLiteral("filename"), fileName},
        {QStringLiteral("size"), qint64(bytes.size())},
        {QStringLiteral("desc"), description},
        {QStringLiteral("checkable"), true},
        {QStringLiteral("checked"), true},
    };
    // The lambda holds its own QByteArray, so the content outlives the caller's variable.
    action->write = [bytes](ZipWriter *writer, QVariantMap &values) {
        return writer->addData(values.value(QStringLiteral("filename")).toString(), bytes);
    };
    return action;
}

// Size and modification time are read now, the content only when write runs, so a file changed in
// between is stored with its newer content. For "a.b.txt" the "name" is "a", while "source" and
// "filename" keep "a.b.txt". Files of the same name from different folders start with equal
// "filename" values.
std::unique_ptr<ZipWriterAction> ZipWriterFileAction(const QString &filePath,
                                                     const QString &description)
{
    const QFileInfo info(filePath);
    auto action = std::make_unique<ZipWriterAction>();
    action->values = {
        {QStringLiteral("id"), QString(QStringLiteral("file:") + filePath)},
        {QStringLiteral("class"), QStringLiteral("writer")},
        {QStringLiteral("path"), filePath},
        {QStringLiteral("name"), info.baseName()},
        {QStringLiteral("source"), info.fileName()},
        {QStringLiteral("filename"), info.fileName()},
        {QStringLiteral("size"), qint64(info.size())},
        {QStringLiteral("modified"), info.lastModified()},
        {QStringLiteral("desc"), description},
        {QStringLiteral("checkable"), true},
        {QStringLiteral("checked"), true},
    };
    action->write = [filePath](ZipWriter *writer, QVariantMap &values) {
        return writer->addFile(values.value(QStringLiteral("filename")).toString(), filePath);
    };
    return action;
}
