// The reader of "Shape" elements (projects, the clipboard, shape files) and
// the link passes that tie the shapes together once the last one is read.

#include "model/document/projectfile_shapes_read.h"
#include "model/document/projectfile_shapes_read_p.h"

#include "app/core/appstate.h"
#include "model/document/geometrylistformat.h"
#include "model/document/geometrylistparse.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/valueattributes.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/modelshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/shapehost.h"
#include "model/shapes/shapelinks.h"
#include "model/shapes/sharedlistpool.h"
#include "model/shapes/starshape.h"
#include "model/shapes/textshape.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

using namespace shaperead;

// Turns "Shape" elements of an XML stream into shape objects and ties them together afterwards.
// readShape picks the class from the type name, fills in the attributes, then walks the child
// elements, calling itself again for group members, backup paths and logos. While reading, ids,
// number pairs and array memberships are noted in the document's tables, so a reference may name a
// shape that comes later in the file. Once the last shape is in, linkShapesById, resolveShapeLinks
// and resolveArrayLinks run in that order and turn the notes into pointers. Those tables hold raw
// pointers, so a shape that is dropped must leave them through forgetShapeTree before it is
// deleted.
int s_readingShapeList = 0;

// Shapes inside shapes (groups, backup and logo paths) are read by recursion;
// a file nesting them deeper than any drawing does is cut off here instead
// of exhausting the stack.
constexpr int kMaxShapeDepth = 200;
// Number of readShape calls now on the stack. It is one counter for the whole process, not one per
// document.
int s_shapeDepth = 0;

// Ties the depth count to a scope: readShape returns from several places, and the destructor
// lowers the count on each of them.
struct DepthGuard
{
    DepthGuard() { ++s_shapeDepth; }
    ~DepthGuard() { --s_shapeDepth; }
    // A copy would lower the count a second time for a single increase.
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
};

// Gives back a new object that the caller owns, or null for a type name it does not know.
Shape *createShape(QStringView type)
{
    if (type == L1("Path"))
        return new PathShape;
    if (type == L1("Ellipse"))
        return new EllipseShape;
    if (type == L1("Rect"))
        return new RectShape;
    if (type == L1("Polygon"))
        return new PolygonShape;
    if (type == L1("Star"))
        return new StarShape;
    if (type == L1("DualStar"))
        return new DualStarShape;
    // An empty type name makes a group, so an element without a type is still read together with
    // its children.
    if (type == L1("Group") || type.isEmpty())
        return new GroupShape;
    if (type == L1("Bitmap"))
        return new BitmapShape;
    if (type == L1("Text"))
        return new TextShape;
    if (type == L1("QrCode") || type == L1("BarCode"))
        return new BarCodeShape;
    if (type == L1("Model"))
        return new ModelShape;
    if (type == L1("VirtualArray"))
        return new ArrayShape;
    return nullptr;
}

// 0..31; the two tool layers keep their parity above 31.
int32_t normaliseLayerIndex(int32_t index)
{
    if (index < 0)
        return 0;
    // Indices 0 to 30 stay as they are. 31 is odd and comes out of the parity step below as 31
    // again.
    if (index <= 30)
        return index;
    // Folds larger numbers onto the last two entries: 32 gives 30, 33 gives 31, 40 gives 30.
    return (index % 2 == 0) ? 30 : 31;
}

CutSetting *layerEntry(bool imageTable, int32_t index)
{
    const QList<CutSetting *> &table = imageTable ? appState().defaultImageCuts
                                                  : appState().defaultVectorCuts;
    // value() returns null when the table is shorter than the index, so a shape may end up without
    // a layer.
    return table.value(index, nullptr);
}

QString lineText(const QXmlStreamReader &reader)
{
    return QString::number(reader.lineNumber());
}

void warnStreamError(ProjectDocument &doc, const QXmlStreamReader &reader)
{
    // Does nothing while the stream is in order, so it can be called after any read. Both texts go
    // into one arg() call, so a percent sign inside the error text is not taken for a placeholder.
    if (reader.hasError())
        doc.loadWarnings.append(
            QStringLiteral("%0 (line %1?)").arg(reader.errorString(), lineText(reader)));
}

// Calls f with each item of text between single spaces, empty items kept,
// until f returns false.
template <typename F>
void forEachItem(QStringView text, QChar separator, F f)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        // The last item is handed over before the test for the missing separator ends the loop. "1
        // 2" with two spaces gives "1", "" and "2", and an empty text gives one empty item.
        if (!f(text.sliced(from, (at < 0 ? text.size() : at) - from)) || at < 0)
            return;
        from = at + 1;
    }
}

Matrix2 parseXForm(QStringView text)
{
    // Starts as the identity, so numbers missing at the end keep its values: "2 0 0 2" gives a
    // scale by two with no offset.
    float m[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    int i = 0;
    forEachItem(text, QLatin1Char(' '), [&](QStringView item) {
        m[i++] = textFloatOrZero(item);
        // Stops after the sixth number. A longer text would otherwise write past the end of m.
        return i < 6;
    });
    return Matrix2(m[0], m[1], m[2], m[3], m[4], m[5]);
}

// Takes at most twelve numbers. Elements the text does not reach keep what the default constructor
// gave them.
Matrix3 parseXForm3d(QStringView text)
{
    Matrix3 m;
    int i = 0;
    forEachItem(text, QLatin1Char(' '), [&](QStringView item) {
        m.m[i++] = textFloatOrZero(item);
        return i < 12;
    });
    return m;
}

QList<Point2> parseTabs(QStringView text)
{
    QList<Point2> tabs;
    forEachItem(text, QLatin1Char(' '), [&](QStringView item) {
        // Exactly two parts around one comma make a point.
        const qsizetype comma = item.indexOf(QLatin1Char(','));
        // "1,2 3 4,5,6 7,8" gives the points (1,2) and (7,8): "3" has no comma and "4,5,6" has
        // two. Bad items are skipped and the reading goes on.
        if (!item.isEmpty() && comma >= 0 && item.indexOf(QLatin1Char(','), comma + 1) < 0)
            tabs.append(Point2(textFloatOrZero(item.first(comma)), textFloatOrZero(item.sliced(comma + 1))));
        return true;
    });
    return tabs;
}

// The pieces of what readElementText(SkipChildElements) returns, each
// handed to take as the reader delivers it (valid until the next read).
template <typename Take>
void forEachTextPiece(QXmlStreamReader &reader, Take take)
{
    // The reader must stand on the start tag whose text is wanted. On return without an error it
    // stands on the matching end tag.
    if (!reader.isStartElement())
        return;
    for (;;) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            take(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            return;
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::Comment:
            break;
        case QXmlStreamReader::StartElement:
            // Consumes the nested element including its end tag, so the next EndElement seen above
            // belongs to the outer element.
            reader.skipCurrentElement();
            break;
        default:
            // After an error readNext keeps returning an invalid token, and without this test the
            // loop would never end.
            if (reader.hasError())
                return;
        }
    }
}

// The text gathered into the load's buffer instead of a new string per
// element; valid until the next read.
QStringView elementText(ProjectDocument &doc, QXmlStreamReader &reader)
{
    QString &text = doc.elementTextBuffer;
    // Resizing to zero keeps the allocated memory for the next element. readShape lends the same
    // buffer to VertListPieces, so a returned view has to be parsed before another list is read.
    text.resize(0);
    forEachTextPiece(reader, [&text](QStringView piece) { text.append(piece); });
    return text;
}

// Primitives that reach past the vertices (a list fetched by number for
// another path, lists given in the wrong order) are dropped.
// True when any was dropped.
bool dropPrimsOutsideVerts(PathShape *path)
{
    // An index is good from 0 to n - 1: with 4 vertices 3 passes and 4 does not. With no vertices
    // at all every primitive is dropped.
    const qsizetype n = path->verts.size();
    bool bad = false;
    for (const Prim &p : std::as_const(path->prims))
        bad = bad || p.start < 0 || p.start >= n || p.end < 0 || p.end >= n;
    // A list without bad entries is left untouched, so it can go on sharing its data. The result
    // tells readShape whether the list still is the one it put into the pool.
    if (!bad)
        return false;
    QList<Prim> kept;
    for (const Prim &p : std::as_const(path->prims)) {
        if (p.start >= 0 && p.start < n && p.end >= 0 && p.end < n)
            kept.append(p);
    }
    path->prims = PrimList(kept);
    return true;
}

// The same for faces whose 3-D vertex list was replaced after them.
void dropFacesOutsideVerts(ModelShape *model)
{
    const qsizetype n = model->vertices.size();
    model->faces.removeIf([n](const Face &f) {
        // One index out of range drops the whole face, since a face cannot be drawn with a corner
        // missing.
        for (int32_t i : f.indices) {
            if (i < 0 || i >= n)
                return true;
        }
        return false;
    });
}

// Whether target may be what user follows (a text) or is masked by (an
// image): a text follows only a path; nothing links to itself, to a group it
// sits in or into a loop; a target serves one user.
bool acceptableLink(Shape *user, Shape *target)
{
    if (!user || !target || user == target)
        return false;
    if (user->type() == ShapeType::Text && target->type() != ShapeType::Path)
        return false;
    // An array cannot serve as the mask of an image.
    if (user->type() == ShapeType::Bitmap && target->type() == ShapeType::VirtualArray)
        return false;
    // The same user is let through again, so applying a link twice does no harm.
    if (target->usedBy && target->usedBy != user)
        return false;
    // Climbs from the user through its enclosing groups. This needs the parent pointers, which is
    // one reason links are made only after the shapes are in place.
    for (Shape *p = user->parent; p; p = p->parent) {
        if (p == target)
            return false;
    }
    // Follows the links that start at the target. If image A is already masked by B, then masking
    // B by A walks from A to B, meets the user and is refused. The step limit ends the walk should
    // there be a loop that does not pass through the user.
    int steps = 0;
    for (Shape *s = linkedShape(target); s && steps < 10000; s = linkedShape(s), ++steps) {
        if (s == user)
            return false;
    }
    return true;
}

void applyLink(Shape *user, Shape *target)
{
    if (!acceptableLink(user, target))
        return;
    if (user->type() == ShapeType::Text) {
        static_cast<TextShape *>(user)->path = target;
    } else if (user->type() == ShapeType::Bitmap) {
        static_cast<BitmapShape *>(user)->maskShape = target;
    } else {
        // Leaves before the target is marked: other types have no field for a link, and the target
        // would be blocked for a user that does not refer to it.
        return;
    }
    // The back pointer is what acceptableLink tests to keep a target to one user, so it is set
    // together with the link.
    target->usedBy = user;
    target->flags.setState(ShapeFlags::UsedByOther);
    if (user->type() == ShapeType::Bitmap)
        user->invalidate();
}

// Takes a shape that will not stay in the document out of every table of
// the load, so no link or array is ever made to it.
void forgetShapeTree(ProjectDocument &doc, Shape *shape)
{
    if (!shape)
        return;
    const auto idIt = doc.shapeIds.constFind(shape);
    if (idIt != doc.shapeIds.constEnd()) {
        // Two shapes may carry the same id, and the later one then holds the entry. If A and B
        // both have id 7, the table leads to B, and forgetting A must not remove it.
        if (doc.shapesById.value(*idIt) == shape)
            doc.shapesById.remove(*idIt);
        doc.shapeIds.remove(shape);
    }
    doc.pendingReferences.remove(shape);
    // Goes through every list, because the array id a shape was filed under is not kept with the
    // shape.
    for (auto it = doc.arrayMembers.begin(); it != doc.arrayMembers.end(); ++it)
        it->removeAll(shape);
    if (shape->type() == ShapeType::VirtualArray) {
        auto *array = static_cast<ArrayShape *>(shape);
        const auto a = doc.arrayIds.constFind(array);
        if (a != doc.arrayIds.constEnd()) {
            if (doc.arraysById.value(*a) == array)
                doc.arraysById.remove(*a);
            doc.arrayIds.remove(array);
        }
    }
    QList<PendingShapePair> &pairs = pendingShapePairs();
    // A pair left waiting here would be joined to the next shape with the same number, long after
    // this one was deleted.
    pairs.removeIf([shape](const PendingShapePair &p) { return p.shape == shape; });
    doc.removeShapeLink(shape);
    doc.mirrorFixupShapes.removeAll(shape);

    // Parts held by the shape go with it: group members, a text's backup path and a barcode's logo
    // may have entries of their own. A missing logo is caught by the null test at the top.
    switch (shape->type()) {
    case ShapeType::Group: {
        auto *group = static_cast<GroupShape *>(shape);
        // Forgetting a member does not take it out of its group, so the walk to the next sibling
        // still works.
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            forgetShapeTree(doc, c);
        break;
    }
    case ShapeType::Text:
        if (auto *text = static_cast<TextShape *>(shape); text->backupPath)
            forgetShapeTree(doc, text->backupPath.get());
        break;
    case ShapeType::BarCode:
        forgetShapeTree(doc, static_cast<BarCodeShape *>(shape)->logo);
        break;
    default:
        break;
    }
}

void discardShape(ProjectDocument &doc, Shape *shape)
{
    // Has to come before the delete, as it reads the shape's type and walks its parts.
    forgetShapeTree(doc, shape);
    delete shape;
}

void recordPair(ProjectDocument &doc, Shape *shape, int32_t number)
{
    // The first shape with a number waits in the list, and the next one with that number is linked
    // to it, whichever of the two is the user. With number 12 on a text and later on a path, the
    // path finds the text here. The entry stays, so a third shape with 12 would again be linked
    // with the first.
    if (const PendingShapePair *p = findPendingShapePair(number)) {
        if (p->shape != shape) // both numbers on one shape pair it with nothing
            doc.linkShapes(p->shape, shape);
    }
    else
        pendingShapePairs().append({shape, number});
}

// Whether laying out from reaches target: through a group's members, an
// array's sources and a text's path or an image's mask. An array whose
// sources reach the array itself would recurse without end.
bool reachesShape(Shape *from, const Shape *target)
{
    // An explicit list takes the place of recursion, so deep nesting does not use up the stack.
    QList<Shape *> pending{from};
    QSet<Shape *> seen;
    while (!pending.isEmpty()) {
        Shape *s = pending.takeLast();
        // Tested before the seen set, so a shape that is itself the target counts as reaching it.
        if (s == target)
            return true;
        // Each shape is expanded once, which ends the walk even where links form a circle.
        if (!s || seen.contains(s))
            continue;
        seen.insert(s);
        if (s->type() == ShapeType::Group) {
            for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = GroupShape::nextSibling(c))
                pending.append(c);
        } else if (s->type() == ShapeType::VirtualArray) {
            pending.append(static_cast<ArrayShape *>(s)->sourceShapes());
        } else if (Shape *linked = linkedShape(s)) {
            pending.append(linked);
        }
    }
    return false;
}

void withPath(Shape *shape, const std::function<void(PathShape *)> &f)
{
    if (shape && shape->type() == ShapeType::Path)
        f(static_cast<PathShape *>(shape));
}

} // namespace

// A count above zero means that the loop in ReadShapes is running. Shapes read through the
// readShape hook alone do not raise it.
bool shaperead::readingShapeList()
{
    return s_readingShapeList > 0;
}

QList<PendingShapePair> &pendingShapePairs()
{
    // One list serves all documents and is created on first use. It must be emptied after each
    // load, or a number in the next file would pair with a shape of the previous one.
    static QList<PendingShapePair> pairs;
    return pairs;
}

// The pointer leads into the list itself and is void once something is appended or removed.
// recordPair adds a number only when it is not found here, so the first match is the only one.
const PendingShapePair *findPendingShapePair(int32_t number)
{
    for (const PendingShapePair &p : std::as_const(pendingShapePairs())) {
        if (p.number == number)
            return &p;
    }
    return nullptr;
}

void ProjectDocument::addPendingReference(Shape *shape, int32_t shapeId)
{
    // A second reference from the same shape replaces the first. The id is looked up in
    // linkShapesById, so its owner may be read later.
    pendingReferences.insert(shape, shapeId);
}

// Expects the reader on the start tag of the shape. Unless the stream fails, it returns with the
// reader on the matching end tag, also when the result is null, so callers simply go on to the
// next sibling. The caller owns the result. parentGroup is used only to tell members of a group
// from other shapes; adding the shape to the group is left to the caller.
Shape *ProjectDocument::readShape(QXmlStreamReader &reader, GroupShape *parentGroup)
{
    const DepthGuard depth;
    if (s_shapeDepth > kMaxShapeDepth) {
        loadWarnings.append(QStringLiteral("Shapes nested too deeply in file at line %1, skipped")
                                .arg(lineText(reader)));
        reader.skipCurrentElement();
        return nullptr;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    const Attrs a(attributes);
    const QStringView typeName = a.text(L1("Type"));
    Shape *shape = createShape(typeName);
    if (!shape) {
        loadWarnings.append(QStringLiteral("bad shape type %0 in file at line %1")
                                .arg(typeName.toString(), lineText(reader)));
        reader.skipCurrentElement();
        return nullptr;
    }
    const ShapeType type = shape->type();
    // Numbers the shapes in reading order, a group before its members. The link passes sort by it.
    shape->tag = loadSequence++;
    ElementState st;

    // Common attributes.
    if (a.nonEmpty(L1("CutOrder")))
        shape->cutOrder = a.integer(L1("CutOrder"));
    // "CutIndex" wins over "LayerIndex", and with neither the shape goes to layer 0. A child
    // element of either name may still change the layer below.
    int32_t layerIndex = 0;
    if (a.has(L1("CutIndex")))
        layerIndex = a.integer(L1("CutIndex"));
    else if (a.has(L1("LayerIndex")))
        layerIndex = a.integer(L1("LayerIndex"));
    layerIndex = normaliseLayerIndex(layerIndex);
    // Arrays get no layer from these attributes, and images take theirs from the image table.
    if (type != ShapeType::VirtualArray)
        shape->layer = layerEntry(type == ShapeType::Bitmap, layerIndex);
    if (a.nonEmpty(L1("PowerScale"))) {
        // As the property panel allows: 0 to 100 %; a value that is no
        // number keeps the full scale.
        float percent = 100.0f;
        if (!parseValueFloat(a.text(L1("PowerScale")), percent) || !std::isfinite(percent))
            percent = 100.0f;
        // "25" gives 0.25, "150" gives 1.0 and "-5" gives 0.
        shape->powerScale = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    }
    // A lock saved on a member of a group is ignored.
    if (a.nonEmpty(L1("Locked")) && !parentGroup)
        shape->setLocked(a.flag(L1("Locked")));
    if (a.nonEmpty(L1("ShapeID"))) {
        const int32_t id = a.integer(L1("ShapeID"));
        // Both directions are kept: shape to id for forgetting and for the pair pass, id to shape
        // for the lookup. With a repeated id the later shape takes over the second table.
        shapeIds.insert(shape, id);
        shapesById.insert(id, shape);
    }
    if (a.nonEmpty(L1("UsedByShape")))
        recordPair(*this, shape, a.integer(L1("UsedByShape")));
    if (a.nonEmpty(L1("UsesShape"))) {
        // Marks the side that follows or is masked. resolveShapeLinks looks for this flag, so a
        // pair is applied from the user to its target.
        shape->flags.setState(ShapeFlags::UsesOther);
        recordPair(*this, shape, a.integer(L1("UsesShape")));
    }
    if (a.has(L1("VArrayID")))
        st.arrayId = a.integer(L1("VArrayID"));

    // Type attributes.
    switch (type) {
    case ShapeType::Path:
        readPathAttributes(*this, static_cast<PathShape *>(shape), a, st);
        break;
    case ShapeType::Ellipse: {
        auto *e = static_cast<EllipseShape *>(shape);
        e->radiusX = a.number(L1("Rx"));
        e->radiusY = a.number(L1("Ry"));
        break;
    }
    case ShapeType::Rect: {
        auto *r = static_cast<RectShape *>(shape);
        // The file holds full sizes and the shape holds halves: a "W" of 30 gives a half width of
        // 15.
        r->halfWidth = a.number(L1("W")) * 0.5f;
        r->halfHeight = a.number(L1("H")) * 0.5f;
        r->cornerRadius = a.number(L1("Cr"));
        break;
    }
    case ShapeType::Polygon: {
        auto *p = static_cast<PolygonShape *>(shape);
        p->radiusX = a.number(L1("Rx"));
        p->radiusY = a.number(L1("Ry"));
        p->sides = a.integer(L1("N"));
        break;
    }
    case ShapeType::Star: {
        auto *s = static_cast<StarShape *>(shape);
        s->radiusX = a.number(L1("Rx"));
        s->radiusY = a.number(L1("Ry"));
        s->points = a.integer(L1("N"));
        s->bulge = a.number(L1("Bu"));
        s->ratio = a.number(L1("Ra"));
        break;
    }
    case ShapeType::DualStar: {
        auto *s = static_cast<DualStarShape *>(shape);
        s->radiusX = a.number(L1("Rx"));
        s->radiusY = a.number(L1("Ry"));
        s->points = a.integer(L1("N"));
        s->bulge = a.number(L1("Bu"));
        s->ratio = a.number(L1("Ra"));
        s->ratio2 = a.number(L1("Ra2"));
        break;
    }
    case ShapeType::Text:
        readTextAttributes(*this, static_cast<TextShape *>(shape), a, st);
        break;
    case ShapeType::Bitmap:
        readBitmapAttributes(*this, static_cast<BitmapShape *>(shape), a, st);
        break;
    case ShapeType::BarCode:
        readBarcodeAttributes(static_cast<BarCodeShape *>(shape), a);
        break;
    case ShapeType::VirtualArray:
        readArrayAttributes(*this, static_cast<ArrayShape *>(shape), a, st);
        break;
    default:
        break;
    }
    // An attribute reader has asked for the shape to be dropped. Its children are skipped unread,
    // and discardShape also takes back the ids and pairs noted above.
    if (st.discardNow) {
        discardShape(*this, shape);
        reader.skipCurrentElement();
        return nullptr;
    }

    // Members are filed by array id, so the array itself may come before or after them. Ids below
    // zero mean no array.
    if (type != ShapeType::VirtualArray && st.arrayId >= 0)
        arrayMembers[st.arrayId].append(shape);

    if ((shape->isPathType() || type == ShapeType::Text) && (a.nonEmpty(L1("StartV")) || a.nonEmpty(L1("Direction")))) {
        // The outline is asked for only when one of the two attributes is present, and it may be
        // null.
        if (PathShape *outline = shape->toPath()) {
            if (a.nonEmpty(L1("StartV")))
                outline->startVertex = a.integer(L1("StartV"));
            if (a.nonEmpty(L1("Direction")))
                outline->direction = a.integer(L1("Direction"));
        }
    }

    // Children.
    PathShape *path = type == ShapeType::Path ? static_cast<PathShape *>(shape) : nullptr;
    const int32_t format = formatVersion;
    // Version 0 stores each vertex and primitive as an element of its own; version 1 stores whole
    // lists as text.
    while (format == 0 || format == 1) {
        if (!reader.readNextStartElement())
            break;
        warnStreamError(*this, reader);
        const QStringView name = reader.name();
        if (format == 0 && name == geometrylist::Vertex) {
            if (path)
                path->verts.append(readVertElement(reader.attributes()));
            // Each branch has to leave the reader at the end of its element. Otherwise the next
            // readNextStartElement would stop at this element's end tag, and the remaining
            // children would be lost.
            reader.skipCurrentElement();
        } else if (format == 0 && name == geometrylist::Primitive) {
            if (path) {
                Prim p;
                // Checked against the vertices read so far, so a primitive has to come after the
                // vertices it uses.
                if (readPrimElement(reader.attributes(), int(path->verts.size()), p))
                    path->prims.append(p);
                else
                    loadWarnings.append(QStringLiteral("Error: prim uses bad vert index (line %0)")
                                            .arg(lineText(reader)));
            }
            reader.skipCurrentElement();
        } else if (format == 1 && name == geometrylist::VertList) {
            if (!path) {
                reader.skipCurrentElement();
                continue;
            }
            // The longest texts of a project: read as they arrive, or taken
            // from the lists read ahead when the text is one found there.
            QList<Vert> verts;
            VertListPieces pieces(verts, elementTextBuffer);
            VertListLookahead *ahead = VertListLookahead::current();
            const qint64 offset = ahead ? reader.characterOffset() : 0;
            bool first = true;
            QByteArray taken;
            forEachTextPiece(reader, [&](QStringView piece) {
                // Only the first piece is offered to the lists read ahead. On success verts is
                // already filled, and taken keeps the text in case more of it follows.
                if (first && ahead && ahead->take(piece, offset, verts, taken)) {
                    first = false;
                    return;
                }
                first = false;
                if (!taken.isEmpty()) {
                    // More text than the list taken: read it all here after all.
                    verts = QList<Vert>();
                    // The text already taken goes in first, so the pieces are parsed in the order
                    // they have in the file.
                    pieces.add(QString::fromLatin1(taken));
                    taken = QByteArray();
                }
                pieces.add(piece);
            });
            // With taken still filled, the list read ahead was the whole text and pieces was never
            // fed, so there is nothing to finish.
            if (taken.isEmpty())
                pieces.finish();
            path->verts = VertList(verts);
            // Tells the finishing step that the list is already in the pool.
            st.vertsPooled = listSharing;
            if (listSharing)
                shareVertList(vertPool, path->verts, st.vertId);
            else if (st.vertId >= 0)
                vertListsById.insert(st.vertId, VertList(path->verts.data()));
        } else if (format == 1 && name == geometrylist::PrimList) {
            if (!path) {
                reader.skipCurrentElement();
                continue;
            }
            QList<Prim> prims;
            // The parser is given the number of vertices known at this point, so the vertex list
            // should come first. dropPrimsOutsideVerts catches lists in the other order.
            parsePrimList(elementText(*this, reader), int(path->verts.size()), prims);
            path->prims = PrimList(prims);
            st.primsPooled = listSharing;
            if (listSharing)
                sharePrimList(primPool, path->prims, st.primId);
            else if (st.primId >= 0)
                primListsById.insert(st.primId, PrimList(path->prims.data()));
        } else if (format == 1 && name == geometrylist::Vert3List) {
            if (type != ShapeType::Model) {
                reader.skipCurrentElement();
                continue;
            }
            auto *model = static_cast<ModelShape *>(shape);
            QList<Point3> points;
            parseVert3List(elementText(*this, reader), points);
            model->vertices = points;
        } else if (format == 1 && name == geometrylist::FaceList) {
            if (type != ShapeType::Model) {
                reader.skipCurrentElement();
                continue;
            }
            auto *model = static_cast<ModelShape *>(shape);
            QList<Face> faces;
            parseFaceList(elementText(*this, reader), int(model->vertices.size()), faces);
            model->faces = faces;
        } else if (format == 1 && name == geometrylist::XForm3d) {
            if (type == ShapeType::Model)
                static_cast<ModelShape *>(shape)->setXForm3d(
                    parseXForm3d(elementText(*this, reader)));
            else
                reader.skipCurrentElement();
        } else if (format == 1 && name == L1("LogoPath")) {
            if (type != ShapeType::BarCode) {
                reader.skipCurrentElement();
                continue;
            }
            auto *barcode = static_cast<BarCodeShape *>(shape);
            // The "LogoPath" element is itself the shape: readShape takes the type and the rest
            // from its attributes.
            Shape *logo = readShape(reader);
            if (logo) {
                // Nothing links to a logo: it is part of its barcode.
                forgetShapeTree(*this, logo);
                if (logo->type() == ShapeType::Path) {
                    // The barcode owns its logo's layer; a table layer must
                    // never be handed to it.
                    logo->layer = nullptr;
                    // A second logo replaces the first, which the barcode owns through a plain
                    // pointer.
                    if (barcode->logo)
                        delete barcode->logo;
                    barcode->logo = static_cast<PathShape *>(logo);
                } else {
                    delete logo;
                }
            }
        } else if (name == L1("CutIndex") || name == L1("LayerIndex")) {
            qint32 index = 0;
            // If the value cannot be read, the index from the attributes stays in force.
            if (readValueAttribute(reader, index))
                layerIndex = normaliseLayerIndex(index);
            shape->layer = layerEntry(false, layerIndex);
            reader.skipCurrentElement();
        } else if (name == geometrylist::XForm) {
            shape->transform = parseXForm(elementText(*this, reader));
        } else if (name == geometrylist::Tabs) {
            shape->setTabs(parseTabs(elementText(*this, reader)), true);
        } else if (name == L1("Children")) {
            if (type == ShapeType::Group)
                readShapeChildren(reader, static_cast<GroupShape *>(shape));
            else
                reader.skipCurrentElement();
        } else if (name == L1("BackupPath")) {
            readBackupPath(reader, shape);
            if (type == ShapeType::Text && st.fontMissing) {
                // readBackupPath has already taken an earlier outline of this text off the list,
                // so only the current one is on it.
                if (PathShape *backup = static_cast<TextShape *>(shape)->backupPath.get())
                    mirrorFixupShapes.append(backup);
            }
        } else {
            reader.skipCurrentElement();
        }
    }
    // Any other format version reads no children.
    if (format != 0 && format != 1)
        reader.skipCurrentElement();
    // A path may carry just the id of a primitive list that an earlier path brought along. If the
    // first path stores its list under id 4, a second one with id 4 and no list of its own gets
    // the same primitives here.
    if (format == 1 && path && path->prims.isEmpty() && st.primId >= 0) {
        if (listSharing) {
            path->prims = primPool.listById(st.primId);
            // When the id was unknown the list is still empty and does not count as pooled.
            st.primsPooled = !path->prims.isEmpty();
        } else {
            const auto it = primListsById.constFind(st.primId);
            if (it != primListsById.constEnd())
                path->prims = PrimList(it->data());
        }
    }

    // Finish.
    if (path && dropPrimsOutsideVerts(path))
        st.primsPooled = false;
    // Runs after all children, because a vertex list that follows the faces may be shorter than
    // the one they were checked against.
    if (type == ShapeType::Model)
        dropFacesOutsideVerts(static_cast<ModelShape *>(shape));
    if (listSharing) {
        // A list this element has already put into this document's pools
        // holds the pooled data as it stands: sharing it again would find
        // the same entry and change nothing.
        if (path && currentShapeHost() == this) {
            // Lists built from single elements, fetched by id without a match or cut down above
            // get here. The -1 stands for no list id.
            if (!st.primsPooled)
                sharePrimList(primPool, path->prims, -1);
            if (!st.vertsPooled)
                shareVertList(vertPool, path->verts, -1);
        } else if (path) {
            path->attachToDocumentPools();
        }
        if (type == ShapeType::Text && st.fontMissing) {
            withPath(static_cast<TextShape *>(shape)->backupPath.get(),
                     [](PathShape *p) { p->attachToDocumentPools(); });
        }
    }
    // Has to wait for the children, since the transform and the backup path are read from them.
    if (type == ShapeType::Text) {
        compensateTextMirror(*this, static_cast<TextShape *>(shape));
        adjustOldLineSpacing(*this, static_cast<TextShape *>(shape));
    }
    shape->invalidate();
    // A path with no vertices or no primitives is dropped without a warning. Nothing is skipped
    // here, as the loop above has already read the element to its end.
    if ((path && (path->prims.isEmpty() || path->verts.isEmpty())) || st.discardAtFinish) {
        discardShape(*this, shape);
        return nullptr;
    }
    return shape;
}

void ProjectDocument::readShapeChildren(QXmlStreamReader &reader, GroupShape *group)
{
    while (reader.readNextStartElement()) {
        warnStreamError(*this, reader);
        if (reader.name() == L1("Shape")) {
            // A member that could not be read is left out, and the group keeps the others. Passing
            // the group is what makes readShape ignore the member's lock.
            if (Shape *child = readShape(reader, group))
                group->addChild(child, false);
        } else {
            reader.skipCurrentElement();
        }
    }
}

void ProjectDocument::readBackupPath(QXmlStreamReader &reader, Shape *shape)
{
    if (!shape || shape->type() != ShapeType::Text) {
        reader.skipCurrentElement();
        return;
    }
    auto *text = static_cast<TextShape *>(shape);
    // As with a logo, the element itself carries the shape's attributes. One without a type would
    // become a group and be dropped below.
    Shape *result = readShape(reader);
    if (result)
        forgetShapeTree(*this, result); // nothing links to a backup path
    // Only a path can stand in for the glyphs.
    if (result && result->type() != ShapeType::Path) {
        delete result;
        result = nullptr;
    }
    // The old outline is destroyed by the reset below, so its raw pointer has to leave the list
    // first.
    if (text->backupPath)
        mirrorFixupShapes.removeAll(text->backupPath.get());
    // A null result also clears an outline read earlier.
    text->backupPath.reset(static_cast<PathShape *>(result));
    // The start saved with the outline is the text's: the layout from its
    // font gives the same vertices.
    if (PathShape *backup = text->backupPath.get()) {
        text->startVertex = backup->startVertex;
        text->startDirection = backup->direction;
        text->flags.setCache(ShapeFlags::PathStale);
    }
}

// Returns false only when there is no root element or its name is not a known one, and then the
// document is unchanged. An error further on still gives true: the shapes read up to there are
// kept, and a warning is added.
bool ProjectDocument::ReadShapes(QIODevice *device, bool countLayerUse)
{
    QElapsedTimer timer;
    timer.start();
    QXmlStreamReader reader(device);
    if (!reader.readNextStartElement())
        return false;
    const QStringView root = reader.name();
    if (root != L1("VantorShapes") && root != L1("QuiveraShapes") && root != L1("VantorProject")
        && root != L1("QuiveraProject"))
        return false;

    const QXmlStreamAttributes rootAttributes = reader.attributes();
    const Attrs a(rootAttributes);
    // Without the attribute the document keeps the version it had. The value must be set before
    // the first shape, as readShape chooses the elements it understands by it.
    if (a.nonEmpty(L1("FormatVersion")))
        formatVersion = a.integer(L1("FormatVersion"));
    readMirrorState(rootAttributes);

    // The earlier cache state is handed back to endShapeLoad once reading is over.
    const bool cacheWas = beginShapeLoad();

    ++s_readingShapeList;
    while (reader.readNextStartElement()) {
        if (reader.name() == L1("Shape")) {
            if (Shape *shape = readShape(reader))
                addShape(shape, countLayerUse);
        } else {
            reader.skipCurrentElement();
        }
    }
    --s_readingShapeList;
    // readNextStartElement returns false both at the end of the root and on an error; this tells
    // the two apart.
    warnStreamError(*this, reader);

    // References by id come first, then the number pairs. Arrays come last because reachesShape
    // follows the path and mask links that the first two passes have made.
    linkShapesById();
    endShapeLoad(cacheWas);
    resolveShapeLinks(shapes);
    pendingShapePairs().clear();
    resolveArrayLinks();
    qDebug() << "ReadShapes:" << timer.elapsed() << "ms";
    return true;
}

void ProjectDocument::linkShapesById()
{
    // Reading order, so that the outcome never depends on hashing.
    QList<Shape *> users = pendingReferences.keys();
    std::sort(users.begin(), users.end(), [](const Shape *x, const Shape *y) { return x->tag < y->tag; });
    // When two users name the same target, the one read first gets it, and acceptableLink refuses
    // the other.
    for (Shape *user : std::as_const(users)) {
        user->flags.setState(ShapeFlags::UsesOther);
        const auto target = shapesById.constFind(pendingReferences.value(user));
        // A reference to an id that no shape carries is passed over.
        if (target != shapesById.constEnd())
            applyLink(user, *target);
    }
}

void ProjectDocument::resolveShapeLinks(const MinList &list)
{
    for (MinNode *n = list.head; n; n = n->next) {
        Shape *shape = static_cast<Shape *>(n);
        // The number pairs serve only shapes without an id of their own.
        if (shape->flags.hasState(ShapeFlags::UsesOther) && !shapeIds.contains(shape)) {
            if (Shape *partner = linkPairs.value(shape))
                applyLink(shape, partner);
        }
        // Members of a group are not in the outer list, so the pass goes down into each group.
        if (shape->type() == ShapeType::Group)
            resolveShapeLinks(static_cast<GroupShape *>(shape)->children);
    }
}

void ProjectDocument::resolveArrayLinks()
{
    QList<ArrayShape *> arrays = arrayIds.keys();
    // Reading order again, so it does not depend on hashing which array gets a source that several
    // could claim.
    std::sort(arrays.begin(), arrays.end(), [](const Shape *x, const Shape *y) { return x->tag < y->tag; });
    for (ArrayShape *array : std::as_const(arrays)) {
        const QList<Shape *> members = arrayMembers.value(arrayIds.value(array));
        QList<Shape *> accepted;
        for (Shape *m : members) {
            // One array per source, and never a group the array sits in,
            // nor a shape that leads back to the array through other arrays.
            bool ok = m != array && !m->owningArray;
            // Climbs through the groups around the array. Taking one of them as a source would
            // make the array lay out itself.
            for (Shape *p = array->parent; ok && p; p = p->parent)
                ok = p != m;
            // Sees the sources given to arrays earlier in this loop. If array 1 already repeats a
            // group holding array 2, then array 2 may not take a group holding array 1, since that
            // leads from array 1 back to array 2.
            ok = ok && !reachesShape(m, array);
            if (ok)
                accepted.append(m);
        }
        if (!accepted.isEmpty())
            array->addSourceShapes(accepted);
    }
}

// Lets other code run the reader through function objects on ProjectDocument instead of calling it
// directly.
void installShapeReadHooks()
{
    // Reads one shape without a parent group and makes no links. The caller runs the two link
    // hooks after the last shape.
    ProjectDocument::shapeFileHooks.readShape = [](ProjectDocument &doc, QXmlStreamReader &reader) {
        return doc.readShape(reader);
    };
    ProjectDocument::shapeFileHooks.linkShapesById = [](ProjectDocument &doc) { doc.linkShapesById(); };
    // Does the closing steps of ReadShapes except for the id pass, which has its own hook and
    // should run before this one. The pairs are cleared here too, as the list outlives the
    // document.
    ProjectDocument::shapeFileHooks.resolveLinks = [](ProjectDocument &doc) {
        doc.resolveShapeLinks(doc.shapes);
        pendingShapePairs().clear();
        doc.resolveArrayLinks();
    };
}

// Once the application object exists, so that the hooks are constructed
// whatever order the static objects of the program start in.
Q_COREAPP_STARTUP_FUNCTION(installShapeReadHooks)
