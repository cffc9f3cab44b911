// The import limits' messages, the nesting scan and the tree and number
// checks.

#include "io/importlimits.h"

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "io/translatoralert.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shape.h"

#include <QCoreApplication>
#include <QList>
#include <QXmlStreamReader>

#include <utility>

namespace {

// Bounds what one import may make and weeds out shapes whose numbers overflow. ImportBudget counts
// and remembers the first limit crossed; reportImportLimit shows the text importLimitText gives
// for it. The checks of nesting, numbers and bounds walk with a counter or a work list instead of
// calling themselves, while pruneOutOfRange recurses once per nested group. keepShapesInRange runs
// after the budget is settled: it passes a finite result through and otherwise prunes it, deleting
// what it drops.
QString tr(const char *text)
{
    return QCoreApplication::translate("ImportLimits", text);
}

} // namespace

QString importLimitText(ImportLimit which)
{
    switch (which) {
    case ImportLimit::None:
        break;
    case ImportLimit::ElementDepth:
        return tr("The file nests its elements more than %1 levels deep.")
            .arg(ImportLimits::MaxElementDepth);
    case ImportLimit::GroupDepth:
        return tr("The drawing nests its groups more than %1 levels deep.")
            .arg(ImportLimits::MaxGroupDepth);
    case ImportLimit::Shapes:
        return tr("The drawing would make more than %1 shapes.").arg(ImportLimits::MaxShapes);
    case ImportLimit::Vertices:
        return tr("The drawing would make more than %1 path points.")
            .arg(ImportLimits::MaxVertices);
    case ImportLimit::ImageSize:
        return tr("The drawing holds an image too large to load.");
    case ImportLimit::DecodedData:
        // The limit is kept in bytes; shifting right by 20 turns 256 << 20 back into 256 for the
        // message.
        return tr("The file's compressed data unpacks to more than %1 MB.")
            .arg(ImportLimits::MaxDecodedBytes >> 20);
    case ImportLimit::NestedData:
        return tr("The file nests its data inside itself too deeply.");
    }
    // Reached for None, which has no message.
    return QString();
}

void reportImportLimit(ImportLimit which, bool quiet)
{
    if (which == ImportLimit::None)
        return;
    translatorAlert(tr("File too large"), importLimitText(which) + QLatin1Char('\n')
                                              + tr("Nothing was imported."),
                    quiet);
}

// The count is added before the test, so exactly 1000000 shapes still pass and one more does not.
// The result speaks for the whole budget: it is also false when another limit was crossed earlier.
bool ImportBudget::addShapes(qint64 n)
{
    m_shapes += n;
    if (m_shapes > ImportLimits::MaxShapes)
        exceed(ImportLimit::Shapes);
    return !exceeded();
}

bool ImportBudget::addVertices(qint64 n)
{
    m_vertices += n;
    if (m_vertices > ImportLimits::MaxVertices)
        exceed(ImportLimit::Vertices);
    return !exceeded();
}

bool ImportBudget::addImageBytes(qint64 n)
{
    m_imageBytes += n;
    if (m_imageBytes > ImportLimits::MaxImageBytes)
        exceed(ImportLimit::ImageSize);
    return !exceeded();
}

// Later limits are ignored, so the message names the one that stopped the import.
void ImportBudget::exceed(ImportLimit which)
{
    if (m_exceeded == ImportLimit::None)
        m_exceeded = which;
}

bool xmlNestingWithin(const char *data, qint64 size, int maxDepth, qint64 *elements)
{
    if (elements)
        *elements = 0;
    // No bytes means no nesting; the count has already been set to 0 for the caller.
    if (!data || size <= 0)
        return true;
    // fromRawData does not copy, so data must stay valid and unchanged while the reader runs.
    QXmlStreamReader reader(QByteArray::fromRawData(data, qsizetype(size)));
    int depth = 0;
    // atEnd also turns true on a parse error, which is how malformed XML ends the scan and counts
    // as within the limit.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (elements)
                ++*elements;
            // Raised before the comparison, so the root is depth 1: with a maximum of 512, the
            // 512th level passes and the 513th stops the scan. The element that crosses the limit
            // is already in the count.
            if (++depth > maxDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

// Each entry carries its own depth, so the order of the walk does not matter. Null gives 0, a lone
// shape or an empty group 1, and a group holding a path 2.
int shapeTreeDepth(const Shape *root)
{
    if (!root)
        return 0;
    int deepest = 0;
    QList<std::pair<const Shape *, int>> pending{{root, 1}};
    while (!pending.isEmpty()) {
        const auto [s, depth] = pending.takeLast();
        deepest = std::max(deepest, depth);
        if (s->type() != ShapeType::Group)
            continue;
        const auto *g = static_cast<const GroupShape *>(s);
        for (const Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
            pending.append({c, depth + 1});
    }
    return deepest;
}

bool isFinitePoint(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool isFiniteMatrix(const Matrix2 &m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
           && std::isfinite(m.e) && std::isfinite(m.f);
}

// Looks at the stored numbers one by one and stops at the first infinity or not-a-number. Finite
// transforms can still overflow when multiplied down the tree; shapeTreeBoundsFinite covers that.
bool shapeNumbersFinite(const Shape *shape)
{
    if (!shape)
        return true;
    QList<const Shape *> pending{shape};
    while (!pending.isEmpty()) {
        const Shape *s = pending.takeLast();
        if (!isFiniteMatrix(s->transform))
            return false;
        if (s->type() == ShapeType::Group) {
            const auto *g = static_cast<const GroupShape *>(s);
            for (const Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
                pending.append(c);
        } else if (s->type() == ShapeType::Path) {
            for (const Vert &v : static_cast<const PathShape *>(s)->verts) {
                if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.c0x)
                    || !std::isfinite(v.c0y) || !std::isfinite(v.c1x) || !std::isfinite(v.c1y))
                    return false;
            }
        }
    }
    return true;
}

namespace {

// The list is taken by value because the walk uses it up. A group is tested itself and its members
// are then queued, so one bad shape at any depth gives false.
bool boundsFiniteBelow(QList<Shape *> pending)
{
    while (!pending.isEmpty()) {
        Shape *s = pending.takeLast();
        const Rect2 b = s->bounds();
        if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height))
            return false;
        if (s->type() == ShapeType::Group) {
            auto *g = static_cast<GroupShape *>(s);
            for (Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
                pending.append(c);
        }
    }
    return true;
}

} // namespace

bool shapeTreeBoundsFinite(const MinList &list)
{
    QList<Shape *> pending;
    for (MinNode *n = list.head; n; n = n->next)
        pending.append(static_cast<Shape *>(n));
    return boundsFiniteBelow(std::move(pending));
}

bool shapeTreeBoundsFinite(Shape *root)
{
    // Null counts as finite, since there is nothing to leave out.
    return !root || boundsFiniteBelow({root});
}

void reportCoordinatesOutOfRange(bool quiet)
{
    translatorAlert(QCoreApplication::translate("Translator", "Error reading file"),
                    QCoreApplication::translate("Translator",
                                                "The file holds coordinates out of range: the shapes "
                                                "that reach past them were not imported."),
                    quiet);
}

namespace {

// Drops below group each child whose bounds are not finite. A child group is
// pruned first and goes only when nothing is left of it or what is left
// still is not finite (its own transform overflows). True when something
// was dropped.
bool pruneOutOfRange(GroupShape *group)
{
    bool dropped = false;
    for (Shape *c = group->firstChild(); c;) {
        // Fetched first, because c may be deleted before the loop moves on.
        Shape *next = GroupShape::nextSibling(c);
        if (!shapeTreeBoundsFinite(c)) {
            bool keep = false;
            if (c->type() == ShapeType::Group) {
                auto *inner = static_cast<GroupShape *>(c);
                pruneOutOfRange(inner);
                // The members may have changed, so the group is invalidated before its bounds are
                // asked for again.
                inner->invalidate();
                keep = inner->childCount() > 0 && shapeTreeBoundsFinite(inner);
            }
            if (!keep) {
                // Unlinked before the delete, so the parent's child list does not keep a pointer
                // to freed memory.
                group->removeChild(c, false);
                delete c;
            }
            // Set for a kept group too: its bounds were not finite before the pruning and are now,
            // so something below it went.
            dropped = true;
        }
        c = next;
    }
    return dropped;
}

} // namespace

Shape *keepShapesInRange(Shape *result, const ImportBudget &budget, bool quiet)
{
    // The usual case: a finite result goes back untouched and without a message.
    if (!result || shapeTreeBoundsFinite(result))
        return result;
    // If the budget noted a shape left out earlier, takeWithinBudget has already shown this alert.
    if (!budget.outOfRange())
        reportCoordinatesOutOfRange(quiet);
    // A single shape has no members to save, so it goes as a whole.
    if (result->type() != ShapeType::Group) {
        delete result;
        return nullptr;
    }
    auto *group = static_cast<GroupShape *>(result);
    pruneOutOfRange(group);
    group->invalidate();
    // Even with members left, the group's own transform can push the bounds past the float range;
    // then the whole result is deleted and the caller gets null.
    if (group->childCount() == 0 || !shapeTreeBoundsFinite(group)) {
        delete group;
        return nullptr;
    }
    return group;
}
