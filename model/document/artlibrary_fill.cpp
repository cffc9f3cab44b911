// Filling an art library: graphics from shapes, from design files and from
// other libraries, with the name-conflict question.

#include "model/document/artlibrary.h"

#include "app/core/appstate.h"
#include "app/core/matrix2.h"
#include "app/core/rect2.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"
#include "model/shapes/shapecloneset.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace {

// Turns shapes, design files and graphics of other libraries into compressed graphics held in
// pending. An import or a copy first settles its name in resolveNameConflict, which asks through
// the installed UI until the name is free or the user skips. Both then end in insertGraphic, which
// keeps entries and pending in step. An import leaves its graphic pending, while a copy or a
// Replace answer also calls save.
ArtLibraryUi *installedUi = nullptr;

// The XML of a graphic is usually small; this saves the first regrowths.
constexpr int kShapeBufferReserve = 32768;

} // namespace

void setArtLibraryUi(ArtLibraryUi *ui)
{
    installedUi = ui;
}

ArtLibraryUi *artLibraryUi()
{
    return installedUi;
}

// The name must be in neither list. A search then returns the complement of the insertion place,
// so -4 becomes position 3, while a name already present would turn into a negative position. The
// two places are searched separately because pending holds just the unsaved graphics.
void ArtLibrary::insertGraphic(const ArtEntry &entry, const PendingArtEntry &graphic)
{
    entries.insert(~findEntry(entry.name), entry);
    pending.insert(~findPending(graphic.name), graphic);
    dirty = true;
}

bool ArtLibrary::addShapes(const QList<Shape *> &shapes, const QString &entryName)
{
    if (shapes.isEmpty() || findEntry(entryName) >= 0 || !canOpenFile())
        return false;
    ProjectDocument document; // owns the clones once they are added
    ShapeCloneSet set;
    set.document = &document;
    set.cloneShapes(shapes, 0);
    set.relinkClones();
    // Starting from a real shape keeps an empty box at the origin from widening the result.
    Rect2 box = shapes.first()->bounds();
    for (Shape *clone : std::as_const(set.clones)) {
        box.unite(clone->bounds());
        document.addShape(clone, false);
    }
    set.restoreLinkIds();

    QByteArray xml;
    xml.reserve(kShapeBufferReserve);
    QBuffer buffer(&xml);
    buffer.open(QIODevice::WriteOnly);
    document.formatVersion = 1;
    // The library is still untouched here, so a failed write only drops the temporary document and
    // its clones.
    if (!document.writeShapes(&buffer, set.clones))
        return false;
    document.updateThumbnail();

    PendingArtEntry graphic;
    graphic.name = entryName;
    graphic.preview = document.thumbnailPng;
    // qCompress puts the decoded length in front as four big-endian bytes, the form readEntryData
    // expects: 1000 bytes of XML start with 00 00 03 E8.
    graphic.data = qCompress(xml);
    graphic.width = box.width;
    graphic.height = box.height;
    // The offsets stay 0 because the graphic has no place in the file before save; until then its
    // bytes come from pending.
    ArtEntry entry;
    entry.name = entryName;
    entry.previewSize = int32_t(graphic.preview.size());
    entry.dataSize = int32_t(graphic.data.size());
    entry.width = graphic.width;
    entry.height = graphic.height;
    insertGraphic(entry, graphic);
    return true;
}

bool ArtLibrary::importFile(const QString &designPath, QString &addedName)
{
    if (!canOpenFile())
        return false;
    Shape *imported = installedUi ? installedUi->loadFileAsShape(designPath) : nullptr;
    if (!imported)
        return false;
    QList<Shape *> shapes;
    const AppPrefs *prefs = appState().prefs;
    if (imported->type() == ShapeType::Group && !(prefs && prefs->groupImportedShapes)) {
        auto *group = static_cast<GroupShape *>(imported);
        const Matrix2 groupTransform = group->transform;
        // Taking children from the front keeps their order, and folding in the group's transform
        // keeps each one where the group placed it.
        while (Shape *child = group->firstChild()) {
            group->removeChild(child, false);
            child->setTransform(child->transform * groupTransform);
            shapes.append(child);
        }
        delete group;
    } else {
        shapes.append(imported);
    }

    // The cut comes before the conflict check, so the name compared is the one that will be
    // stored. "a.b.svg" gives "a.b".
    QString graphicName = QFileInfo(designPath).completeBaseName().left(NameLength);
    bool ok = false;
    resolveNameConflict(graphicName, ok);
    // addedName is written only when a graphic was really added, which lets the caller tell that
    // from a skip.
    if (ok && addShapes(shapes, graphicName))
        addedName = graphicName;
    qDeleteAll(shapes); // the library keeps its own clones
    return true;
}

void ArtLibrary::resolveNameConflict(QString &entryName, bool &ok)
{
    for (;;) {
        if (findEntry(entryName) < 0) {
            ok = true;
            return;
        }
        const ArtLibraryUi::ConflictAnswer answer =
            installedUi ? installedUi->askNameConflict() : ArtLibraryUi::Skip;
        // Rename can only come from an installed UI, so the pointer needs no check here. A
        // cancelled rename keeps the old name, and the next turn asks again.
        if (answer == ArtLibraryUi::Rename) {
            QString newName = entryName;
            if (installedUi->askNewName(newName))
                entryName = newName;
            continue;
        }
        if (answer == ArtLibraryUi::Replace) {
            const int found = findEntry(entryName);
            if (found >= 0 && canOpenFile())
                removeEntry(found);
            save();
            continue;
        }
        ok = false;
        return;
    }
}

bool ArtLibrary::copyEntryFrom(const ArtLibrary &source, int index)
{
    if (!canOpenFile() || index < 0 || index >= source.entries.size())
        return false;
    const ArtEntry &from = source.entries.at(index);
    PendingArtEntry graphic;
    graphic.name = from.name;
    graphic.width = from.width;
    graphic.height = from.height;
    // Preview and data are read out before the name question, since a Replace changes this
    // library's entries and source may be this same library.
    if (!source.readEntryPreview(index, graphic.preview))
        return false;
    // Bodies travel compressed, byte for byte.
    if (!source.readEntryData(index, graphic.data, false))
        return false;

    bool ok = false;
    resolveNameConflict(graphic.name, ok);
    if (!ok || findEntry(graphic.name) >= 0)
        return false;
    ArtEntry entry;
    entry.name = graphic.name;
    entry.previewSize = int32_t(graphic.preview.size());
    entry.dataSize = int32_t(graphic.data.size());
    entry.width = graphic.width;
    entry.height = graphic.height;
    insertGraphic(entry, graphic);
    // When only the save fails, the graphic stays pending and can still be written by a later
    // save.
    return save();
}
