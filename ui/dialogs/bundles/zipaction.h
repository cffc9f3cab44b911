#pragma once

// The entry tree of the bundle dialogs: each node is a text-keyed map of
// everything the entry knows, passed through to the bundle's manifest; a
// writer entry also knows how to store its content into an archive.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class ZipWriter;

struct ZipAction
{
    ZipAction() = default;
    explicit ZipAction(QVariantMap initial) : values(std::move(initial)) {}
    ZipAction(const ZipAction &) = delete;
    ZipAction &operator=(const ZipAction &) = delete;
    // Destroys the subtree.
    virtual ~ZipAction();

    // An invalid variant for a missing key, which is not added.
    QVariant value(const QString &key) const { return values.value(key); }

    // Below this node in pre-order (a node, its subtree, its next sibling);
    // the node itself is not visited. Values compare as variants.
    ZipAction *findFirst(const QString &key, const QVariant &match) const;
    void findAll(const QString &key, const QVariant &match, QList<ZipAction *> &found) const;
    void forEach(const std::function<void(ZipAction *)> &visitor) const;
    // Position among the parent's children: 0 without a parent, -1 when the
    // parent does not list it.
    int row() const;

    QVariantMap values;
    ZipAction *parent = nullptr; // not owned; null for a root
    QList<ZipAction *> children; // owned, in display order
};

struct ZipWriterAction : ZipAction
{
    // Stores the entry under values' current "filename", so a name made
    // unique after the entry was built is the one written.
    using WriteFunction = std::function<bool(ZipWriter *writer, QVariantMap &values)>;
    WriteFunction write;
};

// A member written from memory: "id" "data:" + name.
std::unique_ptr<ZipWriterAction> ZipWriterDataAction(const QString &name, const QString &fileName,
                                                     const QString &description,
                                                     const QByteArray &bytes);
// A member copied from a file when the archive is written: "id" "file:" + path.
std::unique_ptr<ZipWriterAction> ZipWriterFileAction(const QString &filePath,
                                                     const QString &description);
