// The writer of "Shape" elements for projects and the clipboard, with the
// numbering of shared lists, shape IDs and arrays that a save does first.

#include "model/document/shapefilewriter.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/geometrylistcodec.h"
#include "model/document/geometrylistformat.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/barcodetype.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/gridarraysettings.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/modelshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/starshape.h"
#include "model/shapes/textshape.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QXmlStreamWriter>

// Turns shapes into XML elements, after assigning the numbers by which those elements refer to one
// another. prepareShapeWrite() numbers path lists, linked shapes, images and arrays; writeShape()
// only looks the numbers up, so it has to run afterwards. writeShapeList() walks a linked list and
// calls writeShape(), which calls back into it for the children of a group. Where sharing applies,
// a list or image is written in full at its first use and by number from then on. Projects are
// saved through the installed hooks, a chosen set of shapes through writeShapes().
int32_t ProjectDocument::shapesWritten = 0;
// May be empty. It is given the count of shapes passed so far, before the next one is written.
std::function<void(int32_t)> ProjectDocument::saveProgress;

namespace {

using geometrylist::g6;
using geometrylist::g8;

// Takes 64 bits so that the narrower integer fields pass through unchanged.
QString num(int64_t v)
{
    return QString::number(v);
}

// Writes the stored number itself: a bool becomes 0 or 1, but a field holding 2 would come out as
// 2.
QString flag(uint8_t v)
{
    return QString::number(v);
}

// Without preferences the image cache counts as on.
bool imageCacheSwitch()
{
    const AppPrefs *prefs = appState().prefs;
    return !prefs || prefs->useImageCache;
}

// The 20 grid attributes of a virtual array on the element open in the writer.
void writeAttributes(const GridArraySettings &s, QXmlStreamWriter &w)
{
    w.writeAttribute(QStringLiteral("numCols"), num(s.numCols));
    w.writeAttribute(QStringLiteral("numRows"), num(s.numRows));
    w.writeAttribute(QStringLiteral("colSpace"), g6(s.colSpace));
    w.writeAttribute(QStringLiteral("rowSpace"), g6(s.rowSpace));
    w.writeAttribute(QStringLiteral("colShift"), g6(s.colShift));
    w.writeAttribute(QStringLiteral("rowShift"), g6(s.rowShift));
    w.writeAttribute(QStringLiteral("colSpaceFromCenter"), flag(s.colSpaceFromCenter));
    w.writeAttribute(QStringLiteral("rowSpaceFromCenter"), flag(s.rowSpaceFromCenter));
    w.writeAttribute(QStringLiteral("colReverseDir"), flag(s.colReverseDir));
    w.writeAttribute(QStringLiteral("rowReverseDir"), flag(s.rowReverseDir));
    w.writeAttribute(QStringLiteral("colXMirror"), flag(s.colXMirror));
    w.writeAttribute(QStringLiteral("rowXMirror"), flag(s.rowXMirror));
    w.writeAttribute(QStringLiteral("colYMirror"), flag(s.colYMirror));
    w.writeAttribute(QStringLiteral("rowYMirror"), flag(s.rowYMirror));
    w.writeAttribute(QStringLiteral("incVariableText"), flag(s.incVariableText));
    w.writeAttribute(QStringLiteral("incAmount"), num(s.incAmount));
    w.writeAttribute(QStringLiteral("colShiftByHalf"), flag(s.colShiftByHalf));
    w.writeAttribute(QStringLiteral("rowShiftByHalf"), flag(s.rowShiftByHalf));
    w.writeAttribute(QStringLiteral("randomRotation"), flag(s.randomRotation));
    w.writeAttribute(QStringLiteral("randomSeed"), num(s.randomSeed));
}

} // namespace

// Joins ten fields whose order is the format, so none may be moved or dropped. Qt gives -1 for
// whichever of point and pixel size is not in use: a plain 12-point font of family Sans becomes
// "Sans,12,-1,5,400,0,0,0,0,0".
QString fontToString(const QFont &font)
{
    const QStringList fields{
        font.family(),
        QString::number(font.pointSize()),
        QString::number(font.pixelSize()),
        QString::number(int(font.styleHint())),
        QString::number(int(font.weight())),
        QString::number(int(font.style())),
        QString::number(int(font.underline())),
        QString::number(int(font.strikeOut())),
        QString::number(int(font.fixedPitch())),
        QStringLiteral("0"),
    };
    return fields.join(QLatin1Char(','));
}

// ---- numbering before a write ----

void ProjectDocument::reattachShapeStorage()
{
    // With sharing off the pools are left as they are, and the numbering that follows works on
    // what they already hold.
    if (!listSharing)
        return;
    // Into this document's own pools: a list registered with another
    // document's pools would outlive them when that document goes first.
    for (Shape *s : allShapes(false)) {
        if (s->type() == ShapeType::Path) {
            sharePathLists(static_cast<PathShape *>(s));
        } else if (s->type() == ShapeType::Text) {
            // The path a text follows is also reached through the text, so its lists are covered
            // even when the walk itself does not return it.
            Shape *followed = static_cast<TextShape *>(s)->path;
            if (followed && followed->type() == ShapeType::Path)
                sharePathLists(static_cast<PathShape *>(followed));
        }
    }
}

// Gives IDs from 0 in walk order to shapes that carry the link flags, and fills the maps for both
// directions. With one text on one path among five shapes, those two get 0 and 1; the other three
// stay out of the maps, and writeShape() finds -1 for them.
void ProjectDocument::numberShapeIds()
{
    clearShapeIdMaps();
    int32_t next = 0;
    for (Shape *s : allShapes(true)) {
        if (s->flags.hasState(ShapeFlags::UsedByOther | ShapeFlags::UsesOther)) {
            shapeIds.insert(s, next);
            shapesById.insert(next, s);
            ++next;
        }
    }
}

// Arrays have a number range of their own, apart from the shape IDs, so an array and a linked
// shape may both be 0. All arrays are numbered before the first element is written, since a member
// may come ahead of its array in the list.
void ProjectDocument::numberArrayShapes()
{
    clearArrayIdMaps();
    int32_t next = 0;
    for (Shape *s : allShapes(false)) {
        if (s->type() == ShapeType::VirtualArray) {
            auto *array = static_cast<ArrayShape *>(s);
            arrayIds.insert(array, next);
            arraysById.insert(next, array);
            ++next;
        }
    }
}

// Has to run before each write. The lists are put into the pools first, because numbering covers
// what the pools hold at that moment.
void ProjectDocument::prepareShapeWrite()
{
    reattachShapeStorage();
    // The record of written numbers belongs to one save. Left over from an earlier one, it would
    // make writeShape() refer to a list whose text never appears in the new output.
    primPool.writtenNumbers.clear();
    primPool.numberLists();
    vertPool.writtenNumbers.clear();
    vertPool.numberLists();
    numberShapeIds();
    imageCache.numberForSave();
    // Emptied for the same reason as the list numbers: a key kept from the last save would leave
    // an image without its data.
    writtenKeys.clear();
    numberArrayShapes();
}

// ---- elements ----

namespace {

// The shared-list number of a path's list, or -1 when it is not shared.
template <typename T>
int sharedNumber(const SharedListPool<T> &pool, const QList<T> &list)
{
    // The key comes from the list's contents as they are now, so two paths with equal lists find
    // the same number.
    const QByteArray key = listDigest(list);
    if (!pool.isSharedKey(key))
        return -1;
    return pool.numberForKey(key);
}

} // namespace

// Writes one element, calling itself for nested outlines and, by way of writeShapeList(), for
// group children. QXmlStreamWriter takes attributes only until the first child or text of an
// element, so within each type every attribute must come before any nested shape, and the
// transform and lists come last. shareLists set to false keeps a path's lists inside its own
// element.
void ProjectDocument::writeShape(Shape *shape, int32_t format, QXmlStreamWriter &w,
                                 const QString &elementName, bool shareLists)
{
    if (!shape)
        return;
    const ShapeType type = shape->type();
    // The checks come before the start tag, so an empty text or a group without children leaves no
    // trace in the output.
    if (type == ShapeType::Text && static_cast<TextShape *>(shape)->text.isEmpty())
        return;
    if (type == ShapeType::Group && !static_cast<GroupShape *>(shape)->children.head)
        return;

    w.writeStartElement(elementName);

    // ---- common attributes ----
    w.writeAttribute(QStringLiteral("Type"), shapeTypeName(type));
    // A virtual array is written without a layer index even if it has a layer.
    if (shape->layer && type != ShapeType::VirtualArray)
        w.writeAttribute(QStringLiteral("CutIndex"), num(shape->layer->paletteIndex()));
    if (shape->cutOrder != 0)
        w.writeAttribute(QStringLiteral("CutOrder"), num(shape->cutOrder));
    // Stored as a fraction and written as a percentage, so 0.5 becomes 50; the neutral 1.0 is left
    // out, as cut order 0 is above.
    if (shape->powerScale != 1.0f)
        w.writeAttribute(QStringLiteral("PowerScale"), g6(shape->powerScale * 100.0f));
    // Only a shape without a parent records its lock; a locked shape inside a group is written
    // without the attribute.
    if (shape->isLocked() && !shape->parent)
        w.writeAttribute(QStringLiteral("Locked"), QStringLiteral("1"));
    // Gives -1 for a null pointer as well as for a shape without an ID, so callers need a single
    // test. The cast only matches the map's key type; the shape is not changed.
    const auto idOf = [this](const Shape *s) { return s ? shapeIds.value(const_cast<Shape *>(s), -1) : -1; };
    if (const int id = idOf(shape); id >= 0)
        w.writeAttribute(QStringLiteral("ShapeID"), num(id));
    // The link back from a followed shape to its user. It is dropped when the user has no ID,
    // rather than naming a shape that cannot be found.
    if (shape->flags.hasState(ShapeFlags::UsedByOther)) {
        if (const int id = idOf(shape->usedBy); id >= 0)
            w.writeAttribute(QStringLiteral("UsedByID"), num(id));
    }
    // An array missing from the numbering gets no number: "0" would make the
    // shape join whatever array is read as 0.
    if (shape->owningArray) {
        const auto it = arrayIds.constFind(shape->owningArray);
        if (it != arrayIds.constEnd())
            w.writeAttribute(QStringLiteral("VArrayID"), num(*it));
    }
    // Start vertex and direction are kept on the outline, so a rectangle or a text takes them from
    // toPath(), which may give null. The values -1 and 0 mean nothing was set and are not written.
    if (shape->isPathType()) {
        if (PathShape *outline = shape->toPath()) {
            if (outline->startVertex != -1)
                w.writeAttribute(QStringLiteral("StartV"), num(outline->startVertex));
            if (outline->direction != 0)
                w.writeAttribute(QStringLiteral("Direction"), num(outline->direction));
        }
    }

    // ---- type-specific attributes and leading children ----
    int vertId = -1;
    // Both numbers outlive the switch: the attributes are written inside it, the list texts only
    // after the transform. -1 means the list is not shared and its text goes into this element.
    int primId = -1;
    switch (type) {
    case ShapeType::Path: {
        auto *path = static_cast<PathShape *>(shape);
        // Numbers are used in format 1 only; in format 0, or when the caller refuses sharing, both
        // stay -1.
        if (format == 1 && shareLists) {
            vertId = sharedNumber(vertPool, path->verts.data());
            primId = sharedNumber(primPool, path->prims.data());
            // The two lists are shared independently, so a path may refer to common primitives and
            // still carry its own vertices.
            if (vertId >= 0)
                w.writeAttribute(geometrylist::VertId, num(vertId));
            if (primId >= 0)
                w.writeAttribute(geometrylist::PrimId, num(primId));
        }
        break;
    }
    case ShapeType::Ellipse: {
        auto *e = static_cast<EllipseShape *>(shape);
        w.writeAttribute(QStringLiteral("Rx"), g8(e->radiusX));
        w.writeAttribute(QStringLiteral("Ry"), g8(e->radiusY));
        break;
    }
    case ShapeType::Rect: {
        auto *r = static_cast<RectShape *>(shape);
        // The shape keeps half extents and the file full ones: a half width of 12.5 is written as
        // 25. Bitmaps and barcodes do the same.
        w.writeAttribute(QStringLiteral("W"), g8(r->halfWidth * 2.0f));
        w.writeAttribute(QStringLiteral("H"), g8(r->halfHeight * 2.0f));
        w.writeAttribute(QStringLiteral("Cr"), g8(r->cornerRadius));
        break;
    }
    case ShapeType::Polygon: {
        auto *p = static_cast<PolygonShape *>(shape);
        w.writeAttribute(QStringLiteral("Rx"), g8(p->radiusX));
        w.writeAttribute(QStringLiteral("Ry"), g8(p->radiusY));
        w.writeAttribute(QStringLiteral("N"), num(p->sides));
        break;
    }
    case ShapeType::Star: {
        auto *s = static_cast<StarShape *>(shape);
        w.writeAttribute(QStringLiteral("Rx"), g8(s->radiusX));
        w.writeAttribute(QStringLiteral("Ry"), g8(s->radiusY));
        w.writeAttribute(QStringLiteral("N"), num(s->points));
        w.writeAttribute(QStringLiteral("Bu"), g8(s->bulge));
        w.writeAttribute(QStringLiteral("Ra"), g8(s->ratio));
        break;
    }
    case ShapeType::DualStar: {
        auto *s = static_cast<DualStarShape *>(shape);
        w.writeAttribute(QStringLiteral("Rx"), g8(s->radiusX));
        w.writeAttribute(QStringLiteral("Ry"), g8(s->radiusY));
        w.writeAttribute(QStringLiteral("N"), num(s->points));
        w.writeAttribute(QStringLiteral("Bu"), g8(s->bulge));
        w.writeAttribute(QStringLiteral("Ra"), g8(s->ratio));
        w.writeAttribute(QStringLiteral("Ra2"), g8(s->ratio2));
        break;
    }
    case ShapeType::Text: {
        auto *t = static_cast<TextShape *>(shape);
        // Needs the IDs from numberShapeIds(); a text whose path has none is written without the
        // link.
        if (const int id = idOf(t->path); id >= 0)
            w.writeAttribute(QStringLiteral("PathID"), num(id));
        // The recorded name of a missing font takes precedence over the font the text holds, so
        // saving does not lose it. Its flags follow only if they mark an SHX font.
        if (!t->missingFontName.isEmpty()) {
            w.writeAttribute(QStringLiteral("Font"), t->missingFontName);
            if (t->missingFontFlags & FontEntry::Shx)
                w.writeAttribute(QStringLiteral("FontFlags"), num(t->missingFontFlags));
        } else if (t->font.isShx()) {
            w.writeAttribute(QStringLiteral("FontFlags"), num(t->font.flags));
            w.writeAttribute(QStringLiteral("Font"), t->font.family);
        } else {
            w.writeAttribute(QStringLiteral("Font"), fontToString(t->font.font));
        }
        // QXmlStreamWriter escapes line breaks in attribute values, so a text of several lines
        // keeps them when the file is parsed.
        w.writeAttribute(QStringLiteral("Str"), t->text);
        if (t->rtl)
            w.writeAttribute(QStringLiteral("RTL"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("H"), g8(t->height));
        w.writeAttribute(QStringLiteral("LS"), g8(t->letterSpacing));
        w.writeAttribute(QStringLiteral("LnS"), g8(t->lineSpacing));
        w.writeAttribute(QStringLiteral("Ah"), num(t->alignH));
        w.writeAttribute(QStringLiteral("Av"), num(t->alignV));
        const QString one = QStringLiteral("1");
        if (t->bold)
            w.writeAttribute(QStringLiteral("Bold"), one);
        if (t->italic)
            w.writeAttribute(QStringLiteral("Italic"), one);
        if (t->oldWidth)
            w.writeAttribute(QStringLiteral("OldWidth"), one);
        if (t->oldCentering)
            w.writeAttribute(QStringLiteral("OldCentering"), one);
        // Written in both states, whereas the switches around it appear only when they are set.
        w.writeAttribute(QStringLiteral("Weld"), flag(t->weld));
        if (t->bendDistort)
            w.writeAttribute(QStringLiteral("BendDistort"), one);
        if (t->forceCase)
            w.writeAttribute(QStringLiteral("ForceCase"), one);
        if (t->variableMode != 0)
            w.writeAttribute(QStringLiteral("Eval"), num(t->variableMode));
        if (t->variableOffset != 0)
            w.writeAttribute(QStringLiteral("VariableOffset"), num(t->variableOffset));
        // Only a bend the last layout could apply (a radius it accepted).
        if (t->bend && t->bendValid) {
            w.writeAttribute(QStringLiteral("Bend"), one);
            w.writeAttribute(QStringLiteral("BendPX"), g6(t->bendPoint.x));
            w.writeAttribute(QStringLiteral("BendPY"), g6(t->bendPoint.y));
        }
        // Zero or less means no width limit and is left out.
        if (t->maxWidth > 0.0f)
            w.writeAttribute(QStringLiteral("MaxWidth"), g6(t->maxWidth));
        // The reverse of its neighbours: this switch is written only when it is off.
        if (!t->squeezeText)
            w.writeAttribute(QStringLiteral("SqueezeText"), QStringLiteral("0"));
        if (t->ignoreEmptyVars)
            w.writeAttribute(QStringLiteral("IgnoreEmptyVars"), one);
        // Must stand before the nested outline, since opening that element closes the attribute
        // list of this one.
        w.writeAttribute(QStringLiteral("HasBackupPath"), one);
        // The outline's lists are written in place, without numbers, so the backup can be read
        // without any other element.
        writeShape(t->toPath(), format, w, QStringLiteral("BackupPath"), false);
        break;
    }
    case ShapeType::Bitmap: {
        auto *b = static_cast<BitmapShape *>(shape);
        if (b->maskShape) {
            if (const int id = idOf(b->maskShape); id >= 0)
                w.writeAttribute(QStringLiteral("MaskID"), num(id));
        }
        w.writeAttribute(QStringLiteral("W"), g8(b->halfWidth * 2.0f));
        w.writeAttribute(QStringLiteral("H"), g8(b->halfHeight * 2.0f));
        w.writeAttribute(QStringLiteral("Gamma"), g8(b->gamma));
        w.writeAttribute(QStringLiteral("Contrast"), g8(b->contrast));
        w.writeAttribute(QStringLiteral("Brightness"), g8(b->brightness));
        w.writeAttribute(QStringLiteral("EnhanceAmount"), g8(b->enhanceAmount));
        w.writeAttribute(QStringLiteral("EnhanceRadius"), num(b->enhanceRadius));
        w.writeAttribute(QStringLiteral("EnhanceDenoise"), num(b->enhanceDenoise));
        w.writeAttribute(QStringLiteral("File"), b->sourceFile);
        const bool cacheOn = imageCacheSwitch();
        // Records whether this element names its image by number. Only then may the data below be
        // left out, so in format 0 or with the cache off each bitmap carries its own.
        bool hashWritten = false;
        if (format >= 1 && cacheOn) {
            const auto it = imageCache.saveNumbers.constFind(b->sourceHash);
            // An empty hash does not count as a match, so an image without one is written with its
            // data.
            if (!b->sourceHash.isEmpty() && it != imageCache.saveNumbers.constEnd()) {
                w.writeAttribute(QStringLiteral("SourceHash"), *it);
                hashWritten = true;
            }
        }
        // Of three bitmaps with the same numbered image, all get SourceHash but only the first
        // gets Data.
        if (!(hashWritten && isWrittenKey(b->sourceHash))) {
            // Marking the key does not drop any data by itself, as the test above also asks for a
            // number on the element at hand.
            if (cacheOn)
                markWrittenKey(b->sourceHash);
            QByteArray bytes = b->encodedData;
            // With no encoded form at hand, the image is encoded as PNG in memory and the result
            // kept on the shape, which spares the next save the work.
            if (!b->hasEncodedData) {
                bytes.clear();
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                // Kept only when encoding worked, so a later save tries again.
                if (b->imageToSave().save(&buffer, "PNG"))
                    b->setEncodedData(bytes);
            }
            // Base64 is pure ASCII, so the Latin-1 conversion loses nothing; three bytes become
            // four characters.
            w.writeAttribute(QStringLiteral("Data"), QString::fromLatin1(bytes.toBase64()));
        }
        break;
    }
    case ShapeType::BarCode: {
        auto *c = static_cast<BarCodeShape *>(shape);
        w.writeAttribute(QStringLiteral("W"), g8(c->halfWidth * 2.0f));
        w.writeAttribute(QStringLiteral("H"), g8(c->halfHeight * 2.0f));
        // The content is held as UTF-8 bytes and has to be decoded, since the writer takes text.
        w.writeAttribute(QStringLiteral("Content"), QString::fromUtf8(c->content));
        // Here the offset depends on the mode, unlike in a text, where each is written by itself.
        if (c->variableMode != 0) {
            w.writeAttribute(QStringLiteral("VariableTextEval"), num(c->variableMode));
            w.writeAttribute(QStringLiteral("VariableOffset"), num(c->variableOffset));
        }
        w.writeAttribute(QStringLiteral("BarCodeType"), num(c->symbology));
        // value() returns a default entry for an unknown symbology instead of failing. The entry
        // decides which of the optional attributes this symbology has; the others are left out
        // whatever the shape holds.
        const BarcodeType kind = barcodeTypes().value(c->symbology);
        if (kind.showText)
            w.writeAttribute(QStringLiteral("ShowText"), flag(c->showText));
        if (kind.option1.kind != 0)
            w.writeAttribute(QStringLiteral("Option_1"), num(c->option1));
        if (kind.option2.kind != 0)
            w.writeAttribute(QStringLiteral("Option_2"), num(c->option2));
        if (kind.option3.kind != 0)
            w.writeAttribute(QStringLiteral("Option_3"), num(c->option3));
        w.writeAttribute(QStringLiteral("ProcessControlChars"), flag(c->processControlChars));
        w.writeAttribute(QStringLiteral("InputMode"), num(c->inputMode));
        // Written after the last attribute of the barcode. Unlike a text's backup, the logo
        // outline may refer to shared lists by number.
        if (c->logo)
            writeShape(c->logo->toPath(), format, w, QStringLiteral("LogoPath"), true);
        break;
    }
    case ShapeType::Model: {
        auto *m = static_cast<ModelShape *>(shape);
        w.writeAttribute(QStringLiteral("AsWireframe"), m->asWireframe ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("Ppmm"), g6(m->ppmm));
        break;
    }
    case ShapeType::VirtualArray: {
        auto *a = static_cast<ArrayShape *>(shape);
        // The array states its own number under the same attribute name that its members use to
        // name it; the Type attribute tells the two apart.
        const auto it = arrayIds.constFind(a);
        if (it != arrayIds.constEnd())
            w.writeAttribute(QStringLiteral("VArrayID"), num(*it));
        writeAttributes(a->settings, w);
        break;
    }
    case ShapeType::Group:
        break;
    }

    // ---- transform and tabs ----
    w.writeTextElement(geometrylist::XForm, geometrylist::encodeTransform(shape->transform));
    // Only tabs placed by hand are saved, and an empty set gives no element.
    if (shape->flags.hasState(ShapeFlags::PrimaryTabsManual)) {
        const QList<Point2> tabs = shape->getTabs(true, true);
        if (!tabs.isEmpty())
            w.writeTextElement(geometrylist::Tabs, geometrylist::encodeTabs(tabs));
    }

    // ---- trailing children ----
    if (type == ShapeType::Path) {
        auto *path = static_cast<PathShape *>(shape);
        // Format 0 writes both lists in one call and keeps no record of numbers.
        if (format == 0) {
            geometrylist::writeFormat0Lists(w, path->verts.data(), path->prims.data());
        } else if (format == 1) {
            // The first element naming a shared list carries its text.
            if (vertId < 0 || !vertPool.writtenNumbers.contains(vertId)) {
                // If two paths share list 3, both carry the number in their attributes but only
                // the first reaches this line.
                w.writeTextElement(geometrylist::VertList, geometrylist::encodeVertList(path->verts.data()));
                if (vertId >= 0)
                    vertPool.writtenNumbers.insert(vertId);
            }
            // Decided apart from the vertices: a path may leave out one list and still carry the
            // other.
            if (primId < 0 || !primPool.writtenNumbers.contains(primId)) {
                w.writeTextElement(geometrylist::PrimList,
                                   geometrylist::encodePrimList(path->prims.data(), path->verts.size()));
                if (primId >= 0)
                    primPool.writtenNumbers.insert(primId);
            }
        }
    } else if (type == ShapeType::Model) {
        auto *m = static_cast<ModelShape *>(shape);
        w.writeTextElement(geometrylist::XForm3d, geometrylist::encodeTransform3d(m->xform));
        w.writeTextElement(geometrylist::Vert3List, geometrylist::encodeVert3List(m->vertices));
        w.writeTextElement(geometrylist::FaceList, geometrylist::encodeFaceList(m->faces));
    } else if (type == ShapeType::Group) {
        w.writeStartElement(QStringLiteral("Children"));
        // Children go through the list writer, so empty paths and arrays are skipped and progress
        // is counted inside groups as well, to any depth.
        writeShapeList(static_cast<GroupShape *>(shape)->children, format, w);
        w.writeEndElement();
    }

    w.writeEndElement();
}

void ProjectDocument::writeShapeList(const MinList &list, int32_t format, QXmlStreamWriter &w)
{
    for (MinNode *n = list.head; n; n = n->next) {
        Shape *shape = static_cast<Shape *>(n);
        // The primitives alone decide: a path with vertices but no primitives is not written.
        const bool emptyPath = shape->type() == ShapeType::Path
                               && static_cast<PathShape *>(shape)->prims.isEmpty();
        // An array without sources has nothing to repeat and is passed over.
        const bool emptyArray = shape->type() == ShapeType::VirtualArray
                                && static_cast<ArrayShape *>(shape)->sources.isEmpty();
        if (!emptyPath && !emptyArray) {
            if (saveProgress)
                saveProgress(shapesWritten);
            writeShape(shape, format, w, QStringLiteral("Shape"), true);
        }
        // Skipped shapes count too, so the count follows the list and not the output. A group
        // counts after its children: reached at 3 with two written children, it reports 3, the
        // children report 3 and 4, and the count ends at 6.
        ++shapesWritten;
    }
}

// Writes a complete XML document of just the given shapes. They go straight to writeShape(), so at
// this level empty paths are not skipped and no progress is reported; null entries are ignored.
bool ProjectDocument::writeShapes(QIODevice *device, const QList<Shape *> &shapes)
{
    // Numbers the whole document and not only the given shapes, so the IDs may have gaps, and a
    // link may name a shape that is not in the output.
    prepareShapeWrite();
    QXmlStreamWriter w(device);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("%1Shapes").arg(QStringLiteral("Vantor")));
    w.writeAttribute(QStringLiteral("FormatVersion"), num(formatVersion));
    writeMirrorState(w);
    for (Shape *shape : shapes)
        writeShape(shape, formatVersion, w, QStringLiteral("Shape"), true);
    // The IDs hold for this one write and are cleared so that nothing later relies on them.
    clearShapeIdMaps();
    w.writeEndElement();
    w.writeEndDocument();
    // The writer remembers a failed write to the device, so one test at the end covers all the
    // calls above.
    return !w.hasError();
}

// The hooks capture nothing and get the document with each call, so one installation serves every
// document. prepareSave has to be called before writeShapes, which relies on its numbers and does
// not assign any.
void installShapeFileWriter()
{
    ProjectDocument::shapeFileHooks.prepareSave = [](ProjectDocument &doc) { doc.prepareShapeWrite(); };
    ProjectDocument::shapeFileHooks.writeShapes = [](ProjectDocument &doc, QXmlStreamWriter &w,
                                                     int32_t format) {
        doc.writeShapeList(doc.shapes, format, w);
        return !w.hasError();
    };
}

namespace {

// Installed once the application object exists, after every static object
// (the hook table among them) has been constructed.
void installAtStartup()
{
    installShapeFileWriter();
}

} // namespace

// Qt runs the registered function while the application object is constructed; running it again
// would only set the same hooks once more.
Q_COREAPP_STARTUP_FUNCTION(installAtStartup)
