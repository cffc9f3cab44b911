// SVG export of shapes as path elements with their transforms, styles and
// export numbers, and the "transform" attribute reader.

#include "io/svgtranslator.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QDomElement>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

const QString kSvgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
const QString kXLinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");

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

} // namespace

QString formatSvgNumber(double value)
{
    QString text = QString::asprintf("%.6f", value);
    while (text.size() >= 2 && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.size() >= 2 && text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString SVGTranslator::name() const
{
    return QStringLiteral("SVG");
}

Translator *SVGTranslator::create()
{
    return new SVGTranslator;
}

bool SVGTranslator::exportFile(QList<Shape *> &shapes, QIODevice *device)
{
    if (shapes.isEmpty())
        return false;
    QXmlStreamWriter writer(device);
    writeDocument(shapes, writer);
    return true;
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

    Rect2 bounds = shapes.first()->bounds();
    for (qsizetype i = 1; i < shapes.size(); ++i)
        bounds.unite(shapes.at(i)->bounds());

    QList<Shape *> direct;
    QList<Shape *> owned; // copies made for virtual arrays
    nextExportId = 1;
    for (Shape *s : shapes)
        collectShapes(s, direct, owned);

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

    writer.writeEndElement();
    writer.writeEndDocument();
    qDeleteAll(owned);
}

void SVGTranslator::collectShapes(Shape *shape, QList<Shape *> &direct, QList<Shape *> &owned)
{
    if (shape->type() == ShapeType::Group) {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            collectShapes(c, direct, owned);
        return;
    }
    if (shape->type() == ShapeType::VirtualArray) {
        const QList<Shape *> copies = static_cast<ArrayShape *>(shape)->generatedShapes();
        owned += copies;
        for (Shape *c : copies)
            collectShapes(c, direct, owned);
        return;
    }
    // Fill-layer shapes are written as they are, too, until the merge of
    // nested fills into one even-odd path is built.
    direct.append(shape);
    shape->tag = nextExportId++;
}

void SVGTranslator::writeShape(QXmlStreamWriter &writer, Shape *shape)
{
    if (shape->type() == ShapeType::Model)
        return;
    writePath(writer, shape);
}

void SVGTranslator::writePath(QXmlStreamWriter &writer, Shape *shape)
{
    writer.writeStartElement(QStringLiteral("path"));
    writeTransform(writer, shape);
    writeStyle(writer, shape);
    if (exportIds)
        writer.writeAttribute(QStringLiteral("id"), QString::number(shape->tag));
    const PathShape *path = shape->toPath();
    writer.writeAttribute(QStringLiteral("d"), path ? pathData(*path) : QString());
    writer.writeEndElement();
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

Matrix2 SVGTranslator::parseTransform(const QDomElement &element)
{
    Matrix2 acc;
    const QString text = element.attribute(QStringLiteral("transform"));
    if (text.isEmpty())
        return acc;
    static const QRegularExpression separators(QStringLiteral("[\\s(),]+"));
    const QStringList tokens = text.split(separators, Qt::SkipEmptyParts);

    qsizetype at = 0;
    while (at < tokens.size()) {
        const QString &keyword = tokens.at(at);
        double numbers[6] = {};
        int n = 0;
        for (qsizetype k = at + 1; k < tokens.size(); ++k) {
            bool ok = false;
            const double v = tokens.at(k).toDouble(&ok);
            if (!ok)
                break;
            if (n < 6)
                numbers[n] = v;
            ++n;
        }
        const auto f = [&](int i) { return float(numbers[i]); };
        if (keyword == QLatin1String("translate") || keyword == QLatin1String("scale")) {
            if (n >= 1) {
                const bool translate = keyword == QLatin1String("translate");
                const float second = n >= 2 ? f(1) : (translate ? 0.0f : f(0));
                const Matrix2 m = translate ? Matrix2(1, 0, 0, 1, f(0), second) : Matrix2(f(0), 0, 0, second, 0, 0);
                acc = m * acc;
            }
            at += 1 + std::min(n, 2);
        } else if (keyword == QLatin1String("rotate")) {
            if (n >= 1) {
                const double radians = numbers[0] * M_PI / 180.0;
                const float cs = float(std::cos(radians));
                const float sn = float(std::sin(radians));
                const Point2 centre = n >= 3 ? Point2(f(1), f(2)) : Point2();
                const Matrix2 rotation =
                    Matrix2::fromTranslation(-centre) * Matrix2(cs, sn, -sn, cs, 0, 0) * Matrix2::fromTranslation(centre);
                acc = rotation * acc;
            }
            at += 1 + (n >= 3 ? 3 : std::min(n, 1));
        } else if (keyword == QLatin1String("matrix")) {
            if (n >= 6) {
                acc = Matrix2(f(0), f(1), f(2), f(3), f(4), f(5)) * acc;
                at += 7;
            } else {
                at += 1;
            }
        } else {
            qDebug().noquote() << "Unknown transform type:" << keyword;
            break;
        }
    }
    return acc;
}
