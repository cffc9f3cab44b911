// The SVG "use" element: a copy of a shape named by id, placed by the
// element's offsets, size and transform, each copied shape on the layer of
// the shape it copies.

#include "io/svgtranslator.h"

#include "io/svg/svgleafwalk.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shapehost.h"
#include "model/shapes/shapelinks.h"

#include <QDomElement>
#include <QHash>

#include <utility>

namespace {

// What copying a definition would make: shapes that are no group, and path
// vertices. Walked without recursion and over the subtree only (a referenced
// group of the result has siblings).
void countLeaves(Shape *root, qint64 &shapes, qint64 &vertices)
{
    forEachLeafShape(root, [&shapes, &vertices](Shape *s) {
        ++shapes;
        if (s->type() == ShapeType::Path)
            vertices += s->toPath()->verts.size();
    });
}

// The definition and its copy side by side, depth first, as (source, copy)
// pairs of every shape that is no group.
QList<std::pair<Shape *, Shape *>> leafPairs(Shape *source, Shape *copy)
{
    QList<std::pair<Shape *, Shape *>> leaves;
    QList<std::pair<Shape *, Shape *>> pending{{source, copy}};
    while (!pending.isEmpty()) {
        const auto [s, c] = pending.takeLast();
        if (s->type() != ShapeType::Group || c->type() != ShapeType::Group) {
            leaves.append(std::pair(s, c));
            continue;
        }
        QList<std::pair<Shape *, Shape *>> children;
        Shape *cs = static_cast<GroupShape *>(s)->firstChild();
        Shape *cc = static_cast<GroupShape *>(c)->firstChild();
        for (; cs && cc; cs = GroupShape::nextSibling(cs), cc = GroupShape::nextSibling(cc))
            children.append(std::pair(cs, cc));
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.append(*it);
    }
    return leaves;
}

// Uses that draw elements of the drawing again, one inside the other.
constexpr int kMaxUseChain = 32;

} // namespace

void SVGTranslator::drawAgain(const QDomElement &element, const QString &key, const Matrix2 &matrix,
                              GroupShape *parent, QColor colour)
{
    // A shape of the drawing that is no definition (a copy of a single
    // shape, as drawing programs make them) is read once more in the use's
    // place. Such uses can name each other, so the chain is held short and
    // never closes on itself.
    const auto drawn = m_drawnElements.constFind(key);
    if (!parent || drawn == m_drawnElements.cend() || m_expanding.contains(key)
        || m_expanding.size() >= kMaxUseChain)
        return;
    bool noPaint = false;
    resolveStyle(element, colour, noPaint);
    m_expanding.insert(key);
    auto *holder = new GroupShape;
    importElement(*drawn, matrix, holder, colour);
    m_expanding.remove(key);
    Shape *result = holder;
    if (holder->childCount() == 1) {
        result = holder->firstChild();
        holder->removeChild(result, false);
        delete holder;
    } else if (holder->childCount() == 0) {
        delete holder;
        return;
    }
    parent->addChild(result, true);
}

void SVGTranslator::importUse(const QDomElement &element, const Matrix2 &parentMatrix,
                              GroupShape *parent, QColor colour)
{
    const QString widthText = element.attribute(QStringLiteral("width")).trimmed();
    const QString heightText = element.attribute(QStringLiteral("height")).trimmed();
    float width = 0.0f;
    float height = 0.0f;
    LengthUnit widthUnit = LengthUnit::User;
    LengthUnit heightUnit = LengthUnit::User;
    const bool sized = !widthText.isEmpty() && parseLength(widthText, width, widthUnit)
                       && !heightText.isEmpty() && parseLength(heightText, height, heightUnit);
    Point2 offset;
    userLength(element, element.attribute(QStringLiteral("x")), SvgAxis::X, offset.x);
    userLength(element, element.attribute(QStringLiteral("y")), SvgAxis::Y, offset.y);

    const Matrix2 m = parseTransform(element) * parentMatrix;

    // Only the prefixed reference is read; its first character is taken for
    // the '#' whatever it is.
    const QString href = element.attribute(QStringLiteral("xlink:href"));
    if (href.isEmpty())
        return;
    const QString key = href.mid(1);
    const auto found = definitions.constFind(key);
    if (found == definitions.cend() || !found->shape) {
        drawAgain(element, key, Matrix2::fromTranslation(offset) * m, parent, colour);
        return;
    }
    const SvgDefinition definition = *found;

    // Copies of copies multiply: what this copy would make is counted before
    // it is made, and its depth is held to the group limit.
    qint64 shapes = 0;
    qint64 vertices = 0;
    countLeaves(definition.shape, shapes, vertices);
    if (!budget.addShapes(shapes) || !budget.addVertices(vertices))
        return;
    if (shapeTreeDepth(definition.shape) >= ImportLimits::MaxGroupDepth) {
        budget.exceed(ImportLimit::GroupDepth);
        return;
    }

    Shape *clone = definition.shape->clone();
    if (definition.hasColour)
        colour = definition.colour;

    // The copy leaves the definition's own placement (the matrix of the spot
    // where a referenced group of the result stands) and takes the element's;
    // its own transform (a circle's centre) stays in front. The offsets are
    // user units of the element, so they go through its matrix: the
    // document's scale and the mirror flags reach them as they reach the
    // shapes.
    Matrix2 x = clone->transform * definition.transform.inverted();
    if (definition.symbol) {
        // The symbol's box fitted into the use's size, else the symbol's
        // own, else the whole viewport (the box's own extent where that is
        // unknown).
        const SvgViewBox &box = definition.viewBox;
        Point2 size(m_viewportSize.x > 0.0f ? m_viewportSize.x : box.width,
                    m_viewportSize.y > 0.0f ? m_viewportSize.y : box.height);
        userLength(element, definition.symbolWidth, SvgAxis::X, size.x);
        userLength(element, definition.symbolHeight, SvgAxis::Y, size.y);
        userLength(element, widthText, SvgAxis::X, size.x);
        userLength(element, heightText, SvgAxis::Y, size.y);
        if (box.valid()) {
            // A viewport of no size shows nothing.
            if (!(size.x > 0.0f) || !(size.y > 0.0f)) {
                discardShape(clone);
                return;
            }
            x = x * viewBoxMatrix(box, size.x, size.y);
        }
    } else if (sized) {
        clone->setTransform(x);
        const Rect2 box = clone->bounds();
        // An axis the definition does not extend along keeps its size.
        const float fx = widthUnit == LengthUnit::Percent ? width / 100.0f
                         : box.width != 0.0f             ? width / box.width
                                                         : 1.0f;
        const float fy = heightUnit == LengthUnit::Percent ? height / 100.0f
                         : box.height != 0.0f             ? height / box.height
                                                          : 1.0f;
        x = x * Matrix2(fx, 0.0f, 0.0f, fy, 0.0f, 0.0f);
    }
    clone->setTransform(x * Matrix2::fromTranslation(offset) * m);

    // A picture given its own box by the element is placed in it; without
    // one it keeps the box of its definition, as it is copied below.
    if (clone->type() == ShapeType::Bitmap && sized) {
        // Counted again as it is placed; the mask comes from the element.
        budget.addShapes(-1);
        auto *bitmap = static_cast<BitmapShape *>(clone);
        if (bitmap->maskShape)
            bitmap->clearMask();
        placeImage(element, parentMatrix, parent, colour, bitmap);
        return;
    }

    bool noPaint = false;
    resolveStyle(element, colour, noPaint);
    if (noPaint && !definition.hasColour) {
        discardShape(clone);
        return;
    }

    const QList<std::pair<Shape *, Shape *>> leaves = leafPairs(definition.shape, clone);
    ShapeHost *host = currentShapeHost();
    QHash<const Shape *, Shape *> copyOf;
    for (const auto &[source, copy] : leaves)
        copyOf.insert(source, copy);
    for (const auto &[source, copy] : leaves) {
        const auto entered = colorMap.shapeIndex.constFind(source);
        if (entered != colorMap.shapeIndex.cend()) {
            const int group = entered.value();
            colorMap.groups[group].shapes.append(copy);
            colorMap.shapeIndex.insert(copy, group);
            copy->aux = group + 1;
        } else if (!source->layer) {
            colorMap.addShape(colour, copy);
        }
        // A shape that already has its layer (a clip mask on the tool layer)
        // keeps it.
        // A copied image uses the copy of its mask; a mask left outside the
        // copy is not shared.
        if (copy->type() == ShapeType::Bitmap) {
            auto *bitmap = static_cast<BitmapShape *>(copy);
            if (Shape *mask = copyOf.value(static_cast<BitmapShape *>(source)->maskShape))
                linkShapePair(bitmap, mask, host);
            else if (bitmap->maskShape)
                bitmap->clearMask();
        }
    }

    if (!shapeNumbersFinite(clone)) {
        budget.noteOutOfRange();
        discardShape(clone);
        return;
    }
    if (parent) {
        parent->addChild(clone, true);
        return;
    }
    if (defining)
        registerDefinition(element, clone, Matrix2::identity);
    else
        discardShape(clone);
}
