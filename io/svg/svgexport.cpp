// SVG export: shapes as one document in millimetres, every element with
// its transform and the machine's axis flip, fill-layer shapes merged into
// their outermost closed path and drawn even-odd.

#include "io/svgtranslator.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/imagemask.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/selection.h"

#include <QBuffer>
#include <QImage>
#include <QSet>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

const QString kSvgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
const QString kXLinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");

// The probe copies only decide containment: their gaps close this far.
constexpr float kProbeGapTolerance = 0.0001f;
// Below this difference of the radii an ellipse is written as a circle.
constexpr float kCircleTolerance = 1e-5f;
// The smallest side of the document, the last digit the root's millimetre
// sizes are written with.
constexpr float kMinExtent = 0.001f;

QString pointText(float x, float y)
{
    return formatSvgNumber(x) + QLatin1Char(',') + formatSvgNumber(y);
}

// The "d" text: "M" where a primitive does not start at the last end, "z"
// after the primitive that comes back to the part's first vertex index.
QString pathData(const PathShape &path)
{
    QString d;
    int lastEnd = -1;
    int partStart = -1;
    const qsizetype vertexCount = path.verts.size();
    for (const Prim &p : path.prims) {
        // A damaged primitive names no point.
        if (p.start < 0 || p.start >= vertexCount || p.end < 0 || p.end >= vertexCount)
            continue;
        const Vert &s = path.verts.at(p.start);
        const Vert &e = path.verts.at(p.end);
        if (p.start != lastEnd) {
            d += QLatin1Char('M') + pointText(s.x, s.y);
            partStart = p.start;
        }
        if (p.isCubic()) {
            d += QLatin1Char('C') + pointText(s.c0x, s.c0y);
        } else if (p.end == p.start) {
            continue;
        }
        if (p.isCubic())
            d += QLatin1Char(',') + pointText(e.c1x, e.c1y) + QLatin1Char(',');
        else
            d += QLatin1Char('L');
        d += pointText(e.x, e.y);
        if (p.end == partStart)
            d += QLatin1Char('z');
        lastEnd = p.end;
    }
    return d;
}

QString hexColour(const CutSetting *layer)
{
    const QColor c = layer->paletteEntry ? layer->paletteEntry->color : QColor(0, 0, 0);
    return QString::asprintf("#%02x%02x%02x", c.red(), c.green(), c.blue());
}

void writeNumber(QXmlStreamWriter &writer, const QString &name, double value)
{
    writer.writeAttribute(name, formatSvgNumber(value));
}

// The fill paths' write order: layer priority, then the first sub-layer's
// type; the sort is stable, so equal keys keep tree order.
bool drawsBefore(const PathShape *a, const PathShape *b)
{
    const auto key = [](const PathShape *p) {
        if (!p->layer)
            return std::make_pair(0, 0);
        const int type = p->layer->subLayers.isEmpty() ? 0 : p->layer->subLayer(0).type;
        return std::make_pair(int(p->layer->priority), type);
    };
    return key(a) < key(b);
}

} // namespace

bool SVGTranslator::exportFile(QList<Shape *> &shapes, QIODevice *device)
{
    if (shapes.isEmpty() || !device)
        return false;
    QXmlStreamWriter writer(device);
    writeDocument(shapes, writer);
    // A device that refused bytes leaves a cut-off document: not a success.
    return !writer.hasError();
}

void SVGTranslator::writeDocument(const QList<Shape *> &shapes, QXmlStreamWriter &writer)
{
    const AppPrefs *prefs = appState().prefs;
    const bool mirrorX = prefs && prefs->mirrorX;
    const bool mirrorY = prefs && prefs->mirrorY;
    m_flip = Point2(mirrorX ? -1.0f : 1.0f, mirrorY ? 1.0f : -1.0f);

    writer.setAutoFormatting(true);
    writer.writeStartDocument(QStringLiteral("1.0"), false);
    writer.writeStartElement(QStringLiteral("svg"));
    writer.writeDefaultNamespace(kSvgNamespace);
    writer.writeNamespace(kXLinkNamespace, QStringLiteral("xlink"));

    // A flat drawing (one straight line, or lines along one axis) still gets
    // a box of some size on that axis: a side of zero makes a file no
    // reader shows. The shapes stay in the middle of the widened side.
    Rect2 bounds = boundsOfShapes(shapes);
    const float minExtent = std::max(outputTolerance(), kMinExtent);
    if (!(bounds.width >= minExtent)) {
        bounds.x -= (minExtent - (std::isfinite(bounds.width) ? bounds.width : 0.0f)) / 2.0f;
        bounds.width = minExtent;
    }
    if (!(bounds.height >= minExtent)) {
        bounds.y -= (minExtent - (std::isfinite(bounds.height) ? bounds.height : 0.0f)) / 2.0f;
        bounds.height = minExtent;
    }

    QList<PathShape *> fill;
    QList<Shape *> direct;
    QList<Shape *> owned;
    nextExportId = 1;
    for (Shape *s : shapes)
        collectShapes(s, fill, direct, owned);

    // World copies with their small gaps closed decide who lies inside whom.
    QList<Shape *> probes;
    QHash<const PathShape *, PathShape *> origin;
    const float tolerance = outputTolerance();
    for (PathShape *f : std::as_const(fill)) {
        Shape *world = Shape::toWorldPath(f, tolerance);
        if (!world)
            continue;
        QList<Shape *> pieces;
        if (world->type() == ShapeType::Path && static_cast<PathShape *>(world)->isMultiPart()) {
            static_cast<PathShape *>(world)->breakApart(pieces);
            delete world;
        } else if (world->type() == ShapeType::Path) {
            pieces.append(world);
        } else {
            delete world;
        }
        for (Shape *piece : std::as_const(pieces)) {
            auto *probe = static_cast<PathShape *>(piece);
            probe->closeGaps(kProbeGapTolerance, false);
            probes.append(probe);
            origin.insert(probe, f);
        }
    }
    PathTree tree;
    tree.build(probes, false, false, true, nullptr, 0, 0);

    double x0 = double(m_flip.x) * bounds.x;
    if (mirrorX)
        x0 -= bounds.width;
    double y0 = double(m_flip.y) * bounds.y;
    if (!mirrorY)
        y0 -= bounds.height;
    writer.writeAttribute(QStringLiteral("width"), QString::number(bounds.width, 'f', 3) + QStringLiteral("mm"));
    writer.writeAttribute(QStringLiteral("height"), QString::number(bounds.height, 'f', 3) + QStringLiteral("mm"));
    writer.writeAttribute(QStringLiteral("viewBox"), QString::asprintf("%f %f %f %f", x0, y0, double(bounds.width),
                                                                       double(bounds.height)));

    for (Shape *s : std::as_const(direct))
        writeShape(writer, s);

    QList<PathShape *> output;
    QSet<const PathShape *> taken;
    for (const PathTreeNode *node : std::as_const(tree.nodes)) {
        if (node->depth != 0 || !node->path)
            continue;
        PathShape *target = origin.value(node->path);
        // Two probes of one fill path must not write it twice.
        if (!target || taken.contains(target))
            continue;
        taken.insert(target);
        appendNestedPaths(target, node, origin);
        output.append(target);
    }
    std::stable_sort(output.begin(), output.end(), drawsBefore);
    for (PathShape *p : std::as_const(output))
        writeShape(writer, p);

    writer.writeEndElement();
    writer.writeEndDocument();

    tree.clear();
    qDeleteAll(probes);
    qDeleteAll(fill);
    qDeleteAll(owned);
}

void SVGTranslator::collectShapes(Shape *shape, QList<PathShape *> &fill, QList<Shape *> &direct,
                                  QList<Shape *> &owned)
{
    if (shape->type() == ShapeType::Group) {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            collectShapes(c, fill, direct, owned);
        return;
    }
    if (shape->type() == ShapeType::VirtualArray) {
        const QList<Shape *> copies = static_cast<ArrayShape *>(shape)->generatedShapes();
        owned += copies;
        for (Shape *c : copies)
            collectShapes(c, fill, direct, owned);
        return;
    }
    if (exportFillsSeparately || !shape->layer || !shape->layer->hasFill()) {
        direct.append(shape);
        shape->tag = nextExportId++;
        return;
    }
    PathShape *outline = shape->toPath();
    if (!outline)
        return;
    PathShape *world = outline->clone();
    world->setTransform(shape->globalTransform());
    world->bakeTransform(0);
    // Fill paths carry no export number; the clone's copy of one would
    // repeat a direct shape's id.
    world->tag = -1;
    if (!world->isMultiPart()) {
        fill.append(world);
        return;
    }
    QList<Shape *> pieces;
    world->breakApart(pieces);
    delete world;
    for (Shape *piece : std::as_const(pieces)) {
        piece->tag = -1;
        fill.append(static_cast<PathShape *>(piece));
    }
}

void SVGTranslator::appendNestedPaths(PathShape *target, const PathTreeNode *node,
                                      const QHash<const PathShape *, PathShape *> &origin)
{
    for (const PathTreeNode *child : node->children) {
        if (child->path) {
            PathShape *inner = origin.value(child->path);
            if (inner && inner != target)
                target->appendPath(*inner);
        }
        appendNestedPaths(target, child, origin);
    }
}

void SVGTranslator::writeShape(QXmlStreamWriter &writer, Shape *shape)
{
    switch (shape->type()) {
    case ShapeType::Ellipse:
        writeEllipse(writer, shape);
        break;
    case ShapeType::Rect:
        writeRect(writer, shape);
        break;
    case ShapeType::Bitmap:
        writeImage(writer, shape);
        break;
    case ShapeType::Model:
    case ShapeType::Group:
    case ShapeType::VirtualArray:
        break;
    default:
        writePath(writer, shape);
        break;
    }
}

void SVGTranslator::writePath(QXmlStreamWriter &writer, Shape *shape)
{
    writer.writeStartElement(QStringLiteral("path"));
    writeTransform(writer, shape);
    writeStyle(writer, shape);
    writeId(writer, shape);
    const PathShape *path = shape->toPath();
    writer.writeAttribute(QStringLiteral("d"), path ? pathData(*path) : QString());
    writer.writeEndElement();
}

void SVGTranslator::writeEllipse(QXmlStreamWriter &writer, Shape *shape)
{
    const auto *ellipse = static_cast<EllipseShape *>(shape);
    const bool circle = std::fabs(ellipse->radiusX - ellipse->radiusY) < kCircleTolerance;
    writer.writeStartElement(circle ? QStringLiteral("circle") : QStringLiteral("ellipse"));
    writeTransform(writer, shape);
    writeStyle(writer, shape);
    if (circle) {
        writeNumber(writer, QStringLiteral("r"), ellipse->radiusX);
    } else {
        writeNumber(writer, QStringLiteral("rx"), ellipse->radiusX);
        writeNumber(writer, QStringLiteral("ry"), ellipse->radiusY);
    }
    writer.writeAttribute(QStringLiteral("cx"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("cy"), QStringLiteral("0"));
    writeId(writer, shape);
    writer.writeEndElement();
}

void SVGTranslator::writeRect(QXmlStreamWriter &writer, Shape *shape)
{
    const auto *rect = static_cast<RectShape *>(shape);
    // Inward corners have no rect form.
    if (rect->cornerRadius < 0.0f) {
        writePath(writer, shape);
        return;
    }
    writer.writeStartElement(QStringLiteral("rect"));
    writeTransform(writer, shape);
    writeStyle(writer, shape);
    writeId(writer, shape);
    writeNumber(writer, QStringLiteral("x"), -rect->halfWidth);
    writeNumber(writer, QStringLiteral("y"), -rect->halfHeight);
    writeNumber(writer, QStringLiteral("width"), 2.0 * rect->halfWidth);
    writeNumber(writer, QStringLiteral("height"), 2.0 * rect->halfHeight);
    if (rect->cornerRadius != 0.0f)
        writeNumber(writer, QStringLiteral("rx"), rect->cornerRadius);
    writer.writeEndElement();
}

void SVGTranslator::writeImage(QXmlStreamWriter &writer, Shape *shape)
{
    auto *bitmap = static_cast<BitmapShape *>(shape);
    QImage pixels;
    if (bitmap->sourceImage && bitmap->maskShape) {
        MaskRender r;
        r.image = *bitmap->sourceImage;
        r.mask = bitmap->maskShape;
        r.dpi = 254;
        r.owner = bitmap;
        pixels = renderImageWithMask(r, false);
    } else if (bitmap->sourceImage) {
        pixels = *bitmap->sourceImage;
    } else {
        pixels = bitmap->processedImage();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixels.save(&buffer, "PNG");

    writer.writeStartElement(QStringLiteral("image"));
    writeTransform(writer, shape);
    writeNumber(writer, QStringLiteral("x"), -bitmap->halfWidth);
    writeNumber(writer, QStringLiteral("y"), -bitmap->halfHeight);
    writeNumber(writer, QStringLiteral("width"), 2.0 * bitmap->halfWidth);
    writeNumber(writer, QStringLiteral("height"), 2.0 * bitmap->halfHeight);
    writeId(writer, shape);
    writer.writeAttribute(kXLinkNamespace, QStringLiteral("href"),
                          QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    writer.writeEndElement();
}

void SVGTranslator::writeId(QXmlStreamWriter &writer, const Shape *shape) const
{
    // Only directly written shapes carry an export number.
    if (exportIds && shape->tag >= 0)
        writer.writeAttribute(QStringLiteral("id"), QString::asprintf("%d", shape->tag));
}

void SVGTranslator::writeTransform(QXmlStreamWriter &writer, Shape *shape)
{
    // Built without negative zeros, which would print as "-0".
    const Matrix2 flip(m_flip.x, 0.0f, 0.0f, m_flip.y, 0.0f, 0.0f);
    const Matrix2 t = shape->globalTransform() * flip;
    if (t == Matrix2::identity)
        return;
    QString value;
    if (t.a == 1.0f && t.b == 0.0f && t.c == 0.0f && t.d == 1.0f) {
        value = QStringLiteral("translate(") + formatSvgNumber(t.e) + QLatin1Char(',') + formatSvgNumber(t.f)
                + QLatin1Char(')');
    } else {
        value = QStringLiteral("matrix(");
        const float parts[6] = {t.a, t.b, t.c, t.d, t.e, t.f};
        for (int i = 0; i < 6; ++i) {
            if (i)
                value += QLatin1Char(',');
            value += formatSvgNumber(parts[i]);
        }
        value += QLatin1Char(')');
    }
    writer.writeAttribute(QStringLiteral("transform"), value);
}

void SVGTranslator::writeStyle(QXmlStreamWriter &writer, Shape *shape)
{
    const CutSetting *layer = shape->layer;
    if (!layer)
        return;
    const bool fill = layer->hasFillOrOffset();
    const bool stroke = !fill && (layer->hasLine() || layer->isTool());
    QString value = QStringLiteral("stroke:");
    if (stroke) {
        float angle = 0.0f, skew = 0.0f;
        Point2 move, scale;
        shape->globalTransform().decompose(angle, move, scale, skew);
        const float width = 0.05f / std::max(0.0001f, std::min(std::fabs(scale.x), std::fabs(scale.y)));
        value += hexColour(layer) + QString::asprintf(";stroke-width:%fmm;", double(width));
    } else {
        value += QStringLiteral("none;");
    }
    value += QStringLiteral("fill:");
    value += fill ? hexColour(layer) + QStringLiteral(";fill-rule:evenodd") : QStringLiteral("none");
    writer.writeAttribute(QStringLiteral("style"), value);
}
