// DXF export: shapes as an ASCII R12 drawing in the chosen drawing unit,
// mirrored like the machine's origin, one LAYER per cut layer used; circles
// and ellipses as themselves, everything else as polylines, flattened or
// with circular arcs as bulges.

#include "io/dxf/dxfexport.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/dmatrix2.h"
#include "io/dxf/dxftranslator.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QPointF>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// Entities in the ENTITIES section start their handles here ("90").
constexpr int kFirstHandle = 144;
// Writes shapes as pairs of group code and value, one section after the other. exportFile sets
// units and mirroring, then writes the header, the layer table and the entities in that order; the
// table step fills exportLayers, which the entity step looks layers up in. writeEntity descends
// into groups and array copies and picks a form for each remaining shape: circle, ellipse,
// flattened polyline or polyline with bulges. Coordinates stay in world millimetres until they are
// written, where mirroring and the division by unitScale are applied.
constexpr int kRealDigits = 8;
constexpr double kFullTurn = 6.283185307179586;

// A shape without a cut layer goes on the layer every DXF reader knows.
DxfLayer unlayered()
{
    DxfLayer layer;
    layer.name = QStringLiteral("0");
    layer.colorNumber = 7;
    return layer;
}

DxfLayer layerFor(const LayerPaletteEntry *record)
{
    DxfLayer layer;
    layer.name = QStringLiteral("Layer_%0").arg(record->index);
    layer.color = record->color;
    layer.colorNumber = nearestAciIndex(record->color);
    return layer;
}

QString handleText(int handle)
{
    return QString::number(handle, 16);
}

} // namespace

// A pair takes two lines, the code and the value. The QVariant's type picks the format, so 0 and
// 0.0f take different branches. An unsupported type still gets its empty value line, which keeps
// the pairs after it in step.
void writeDxfGroup(QTextStream &out, int code, const QVariant &value)
{
    out << "  " << code << '\n';
    switch (value.typeId()) {
    case QMetaType::QString:
        out << value.toString();
        break;
    case QMetaType::Int:
        out << value.toInt();
        break;
    case QMetaType::Float:
        out << value.toFloat();
        break;
    case QMetaType::Double:
        out << value.toDouble();
        break;
    default:
        qDebug() << "Invalid DXF property type" << value.typeName();
        break;
    }
    out << '\n';
}

// Finds the palette entry with the smallest squared RGB distance. Index 0 is left out because in
// DXF it means "by block" and not a colour. An exact match ends the search, and among equally near
// entries the lowest index wins.
int nearestAciIndex(const QColor &colour)
{
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    int best = 1;
    // Negative means nothing has been compared yet, so the first entry is always taken.
    int bestDistance = -1;
    for (int i = 1; i < 256; ++i) {
        const DxfRgb &c = aciColors[size_t(i)];
        const int dr = r - c[0], dg = g - c[1], db = b - c[2];
        const int distance = dr * dr + dg * dg + db * db;
        if (distance == 0)
            return i;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

bool DXFTranslator::exportFile(QList<Shape *> &shapes, QIODevice *device)
{
    const AppPrefs *prefs = appState().prefs;
    setUnits(prefs ? prefs->dxfUnits : 0);
    // These are members and may hold the mirroring of an earlier export, so they are reset before
    // the preferences are applied.
    exportScaleX = exportScaleY = 1.0f;
    exportOffsetX = exportOffsetY = 0.0f;
    if (prefs && prefs->mirrorX) {
        // Mirroring maps x to width - x: on a workspace 300 wide, 20 becomes 280.
        exportScaleX = -1.0f;
        exportOffsetX = appState().workspace.activeSize.x;
    }
    if (prefs && prefs->mirrorY) {
        exportScaleY = -1.0f;
        exportOffsetY = appState().workspace.activeSize.y;
    }
    // With nothing to write or no device to write to, the export fails before a byte is written.
    if (shapes.isEmpty() || !device)
        return false;
    writeHeader(device);
    writeTables(shapes, device);
    return writeEntities(shapes, device);
}

void DXFTranslator::writeHeader(QIODevice *device)
{
    QTextStream out(device);
    writeDxfGroup(out, 0, QStringLiteral("SECTION"));
    writeDxfGroup(out, 2, QStringLiteral("HEADER"));
    writeDxfGroup(out, 9, QStringLiteral("$ACADVER"));
    writeDxfGroup(out, 1, QStringLiteral("AC1009"));
    writeDxfGroup(out, 0, QStringLiteral("ENDSEC"));
    // Each section has a text stream of its own on the same device, so this one is emptied before
    // the next starts.
    out.flush();
}

void DXFTranslator::collectExportLayer(Shape *shape)
{
    // Keyed by the record's address, so shapes that share a cut layer share one table entry.
    if (const LayerPaletteEntry *record = shape->cutIndexPtr(); record && !exportLayers.contains(record))
        exportLayers.insert(record, layerFor(record));
    if (shape->type() != ShapeType::Group)
        return;
    // Groups are searched to any depth, because each child may have a layer of its own.
    const auto *group = static_cast<GroupShape *>(shape);
    for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
        collectExportLayer(c);
}

void DXFTranslator::writeTables(const QList<Shape *> &shapes, QIODevice *device)
{
    // Drops the entries of an earlier export, whose keys are plain pointers to layer records.
    exportLayers.clear();
    for (Shape *s : shapes)
        collectExportLayer(s);
    // Without cut layers no TABLES section is written, and the shapes go on layer "0".
    if (exportLayers.isEmpty())
        return;
    // By layer index: the records' addresses say nothing to a reader.
    QList<const LayerPaletteEntry *> order = exportLayers.keys();
    std::stable_sort(order.begin(), order.end(),
                     [](const LayerPaletteEntry *a, const LayerPaletteEntry *b) { return a->index < b->index; });

    QTextStream out(device);
    writeDxfGroup(out, 0, QStringLiteral("SECTION"));
    writeDxfGroup(out, 2, QStringLiteral("TABLES"));
    writeDxfGroup(out, 0, QStringLiteral("TABLE"));
    writeDxfGroup(out, 2, QStringLiteral("LAYER"));
    // The table announces how many LAYER entries follow.
    writeDxfGroup(out, 70, int(exportLayers.size()));
    for (const LayerPaletteEntry *record : std::as_const(order)) {
        const DxfLayer &layer = exportLayers[record];
        writeDxfGroup(out, 0, QStringLiteral("LAYER"));
        writeDxfGroup(out, 2, layer.name);
        writeDxfGroup(out, 70, 0);
        writeDxfGroup(out, 62, layer.colorNumber);
        writeDxfGroup(out, 6, QStringLiteral("CONTINUOUS"));
    }
    writeDxfGroup(out, 0, QStringLiteral("ENDTAB"));
    writeDxfGroup(out, 0, QStringLiteral("ENDSEC"));
    out.flush();
}

bool DXFTranslator::writeEntities(const QList<Shape *> &shapes, QIODevice *device)
{
    QTextStream out(device);
    // Eight significant digits instead of QTextStream's default six, which would shorten 1234.5678
    // to 1234.57.
    out.setRealNumberPrecision(kRealDigits);
    nextHandle = kFirstHandle;
    writeDxfGroup(out, 0, QStringLiteral("SECTION"));
    writeDxfGroup(out, 2, QStringLiteral("ENTITIES"));
    for (Shape *s : shapes) {
        // A failure stops at once and leaves the section without ENDSEC and EOF, so the output is
        // no complete drawing when this returns false.
        if (!writeEntity(s, out)) {
            out.flush();
            return false;
        }
    }
    writeDxfGroup(out, 0, QStringLiteral("ENDSEC"));
    writeDxfGroup(out, 0, QStringLiteral("EOF"));
    out.flush();
    return true;
}

DxfLayer DXFTranslator::exportLayerOf(const Shape *shape) const
{
    const LayerPaletteEntry *record = shape->cutIndexPtr();
    if (!record)
        return unlayered();
    // Copies of a virtual array may sit on a layer the table did not list;
    // readers take such layers as they come.
    return exportLayers.contains(record) ? exportLayers.value(record) : layerFor(record);
}

// World millimetres to drawing units, mirrored first and divided after: x = 20 on a mirrored width
// of 300 with a unitScale of 25.4 gives 280 / 25.4, about 11.02. It works in double so as not to
// add float rounding.
QPointF DXFTranslator::exportPoint(double x, double y) const
{
    return QPointF((double(exportScaleX) * x + double(exportOffsetX)) / double(unitScale),
                   (double(exportScaleY) * y + double(exportOffsetY)) / double(unitScale));
}

void DXFTranslator::writeEntityStart(QTextStream &out, const QString &kind, const DxfLayer &layer) const
{
    writeDxfGroup(out, 0, kind);
    writeDxfGroup(out, 5, handleText(nextHandle));
    writeDxfGroup(out, 8, layer.name);
    writeDxfGroup(out, 62, layer.colorNumber);
}

bool DXFTranslator::writeEntity(Shape *shape, QTextStream &out)
{
    // A group writes nothing for itself; its children carry their place in their global
    // transforms.
    if (shape->type() == ShapeType::Group) {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            if (!writeEntity(c, out))
                return false;
        return true;
    }
    if (shape->type() == ShapeType::VirtualArray) {
        const QList<Shape *> copies = static_cast<ArrayShape *>(shape)->generatedShapes();
        bool ok = true;
        // The copies are owned here. After a failure the loop runs on without writing, just to
        // delete the rest.
        for (Shape *c : copies) {
            if (ok)
                ok = writeEntity(c, out);
            delete c;
        }
        return ok;
    }
    const DxfLayer layer = exportLayerOf(shape);

    if (shape->type() == ShapeType::Ellipse) {
        const auto *ellipse = static_cast<EllipseShape *>(shape);
        const Matrix2 m = shape->globalTransform();
        float angle = 0.0f, skew = 0.0f;
        Point2 move, scale;
        // Only the skew and the scale are used: they tell whether the shape is still a circle or a
        // plain ellipse in the world.
        m.decompose(angle, move, scale, skew);
        const float rx = ellipse->radiusX, ry = ellipse->radiusY;
        // The ellipse is centred on its local origin, so its world centre is the translation part
        // of the transform.
        const float cx = (exportScaleX * m.e + exportOffsetX) / unitScale;
        const float cy = (exportScaleY * m.f + exportOffsetY) / unitScale;
        if (std::fabs(skew) < 0.00001f) {
            // Equal radii and scales of equal size stay a circle. The signs are ignored because a
            // flip gives a negative scale: radius 10 under (-2, 2) is a circle of radius 20.
            if (std::fabs(rx - ry) < 0.0001f && std::fabs(std::fabs(scale.x) - std::fabs(scale.y)) < 0.000001f) {
                writeEntityStart(out, QStringLiteral("CIRCLE"), layer);
                writeDxfGroup(out, 10, cx);
                writeDxfGroup(out, 20, cy);
                writeDxfGroup(out, 30, 0.0f);
                writeDxfGroup(out, 40, std::fabs(scale.x) * rx / unitScale);
                return true;
            }
            // The images of the two half axes under the transform, without the translation.
            const Point2 axis1(m.a * rx, m.b * rx);
            const Point2 axis2(m.c * ry, m.d * ry);
            const float l1 = axis1.length(), l2 = axis2.length();
            // DXF wants the major axis and a ratio of at most 1. Half axes of 10 and 15 make the
            // second one major, with a ratio of about 0.667.
            const bool first = l1 >= l2;
            const Point2 major = first ? axis1 : axis2;
            const float ratio = first ? l2 / l1 : l1 / l2;
            writeEntityStart(out, QStringLiteral("ELLIPSE"), layer);
            writeDxfGroup(out, 10, cx);
            writeDxfGroup(out, 20, cy);
            writeDxfGroup(out, 30, 0.0f);
            // The axis end is relative to the centre, so it takes the mirror sign but not the
            // offset.
            writeDxfGroup(out, 11, exportScaleX * major.x / unitScale);
            writeDxfGroup(out, 21, exportScaleY * major.y / unitScale);
            writeDxfGroup(out, 31, 0.0f);
            writeDxfGroup(out, 40, ratio);
            // Parameters from 0 to a full turn make the ellipse complete instead of an elliptic
            // arc.
            writeDxfGroup(out, 41, 0.0f);
            writeDxfGroup(out, 42, kFullTurn);
            return true;
        }
        // A skewed ellipse is no DXF ellipse: its outline goes as a polyline.
    }
    // Bitmaps have no outline to export; they are skipped without failing the export.
    if (shape->type() == ShapeType::Bitmap)
        return true;

    PathShape *outline = shape->toPath();
    // An outline without segments is skipped as well. writeShapeWithArcs depends on this test,
    // since it takes the first primitive without checking.
    if (!outline || outline->verts.size() < 2 || outline->prims.isEmpty())
        return true;
    const AppPrefs *prefs = appState().prefs;
    // Arcs are kept when there are no preferences to ask.
    if (prefs ? prefs->dxfExportArcs : true) {
        writeShapeWithArcs(shape, layer, out);
        return true;
    }

    QList<Shape *> parts;
    // Fills parts with new paths in world coordinates, flattened to the output tolerance; they are
    // owned here and deleted below.
    Shape::collectWorldPaths(shape, parts, outputTolerance());
    for (Shape *part : std::as_const(parts)) {
        auto *p = static_cast<PathShape *>(part);
        writeEntityStart(out, QStringLiteral("POLYLINE"), layer);
        // Bit 1 of code 70 marks the polyline as closed.
        if (p->isClosed())
            writeDxfGroup(out, 70, 1);
        // Announces that VERTEX records follow, up to SEQEND.
        writeDxfGroup(out, 66, 1);
        writeDxfGroup(out, 10, 0.0f);
        writeDxfGroup(out, 20, 0.0f);
        writeDxfGroup(out, 30, 0.0f);
        int last = -1;
        for (const Prim &q : std::as_const(p->prims)) {
            for (const int index : {q.start, q.end}) {
                // Neighbouring primitives share a vertex, which is written once: 0-1 and 1-2 give
                // 0, 1, 2. Indices outside the vertex list are passed over.
                if (index == last || index < 0 || index >= p->verts.size())
                    continue;
                last = index;
                const Vert &v = p->verts.at(index);
                writeDxfGroup(out, 0, QStringLiteral("VERTEX"));
                writeDxfGroup(out, 5, handleText(nextHandle));
                writeDxfGroup(out, 8, layer.name);
                writeDxfGroup(out, 10, (exportScaleX * v.x + exportOffsetX) / unitScale);
                writeDxfGroup(out, 20, (exportScaleY * v.y + exportOffsetY) / unitScale);
                ++nextHandle;
            }
        }
        writeDxfGroup(out, 0, QStringLiteral("SEQEND"));
        ++nextHandle;
    }
    qDeleteAll(parts);
    return true;
}

void DXFTranslator::writeShapeWithArcs(Shape *shape, const DxfLayer &layer, QTextStream &out)
{
    const PathShape *path = shape->toPath();
    const Matrix2 m = shape->globalTransform();
    const auto world = [&m](float x, float y) {
        return QPointF(double(m.a) * x + double(m.c) * y + double(m.e), double(m.b) * x + double(m.d) * y + double(m.f));
    };
    const double tolerance = outputTolerance();
    // -1 when exactly one axis is mirrored, which reverses the direction of every arc; with both
    // or none mirrored it is 1.
    const double turn = double(exportScaleX) * double(exportScaleY);
    const qsizetype count = path->verts.size();

    // Collects a chain of connected primitives in world coordinates, where each point carries the
    // bulge of the segment that leaves it.
    QList<DxfRunPoint> run;
    const auto append = [&run](const QPointF &p) { run.append(DxfRunPoint{p.x(), p.y(), 0.0}); };
    int previousEnd = -1;
    int runStart = path->prims.first().start;
    for (const Prim &q : path->prims) {
        const int s = q.start, t = q.end;
        // A damaged primitive names no point.
        if (s < 0 || s >= count || t < 0 || t >= count)
            continue;
        // A primitive that does not start where the last one ended begins a new polyline. For 0-1,
        // 1-2, 2-0, 3-4 the first run ends on its own start and is closed, and 3-4 becomes an open
        // run.
        if (previousEnd != -1 && previousEnd != s) {
            writePolylineRun(run, previousEnd == runStart, layer, out);
            run.clear();
            runStart = s;
        }
        const Vert &a = path->verts.at(s);
        const Vert &b = path->verts.at(t);
        if (q.isCubic()) {
            const QPointF p0 = world(a.x, a.y), p1 = world(a.c0x, a.c0y);
            const QPointF p2 = world(b.c1x, b.c1y), p3 = world(b.x, b.y);
            QPointF centre;
            double radius = 0.0;
            // A cubic that passes for a circular arc becomes one segment with a bulge; any other
            // is flattened into short lines.
            if (bezierToArc(p0, p1, p2, p3, centre, radius)) {
                // The start is added only if the segment before has not already left it as its
                // last point.
                if (s != previousEnd || run.isEmpty())
                    append(p0);
                const QPointF u = normalizedD(p0 - centre), w = normalizedD(p3 - centre);
                // Rounding may carry the cosine past 1, which has no angle.
                double sweep = std::acos(std::clamp(u.x() * w.x() + u.y() * w.y(), -1.0, 1.0));
                // acos gives only the size of the angle. The cross product gives its direction,
                // which turn reverses if the output is mirrored.
                if ((u.x() * w.y() - u.y() * w.x()) * turn < 0.0)
                    sweep = -sweep;
                // The bulge is the tangent of a quarter of the sweep, about 0.414 for a quarter
                // circle. It goes on the arc's start point, so it is set before the end point is
                // appended.
                run.last().bulge = std::tan(sweep / 4.0);
                append(p3);
            } else {
                QList<QPointF> points;
                flattenBezierD(p0, p1, p2, p3, tolerance, points);
                // The first flattened point repeats the end of the previous segment, so it is
                // skipped when the run goes on.
                for (qsizetype i = (s == previousEnd && !run.isEmpty()) ? 1 : 0; i < points.size(); ++i)
                    append(points.at(i));
            }
        } else {
            if (s != previousEnd || run.isEmpty())
                append(world(a.x, a.y));
            // A primitive from a vertex to itself adds no second point.
            if (t != s)
                append(world(b.x, b.y));
        }
        previousEnd = t;
    }
    // The loop writes a run only when the next one begins, so the last is written here.
    if (!run.isEmpty())
        writePolylineRun(run, previousEnd == runStart, layer, out);
}

void DXFTranslator::writePolylineRun(const QList<DxfRunPoint> &run, bool closed, const DxfLayer &layer,
                                     QTextStream &out)
{
    qsizetype points = run.size();
    writeEntityStart(out, QStringLiteral("POLYLINE"), layer);
    if (closed) {
        writeDxfGroup(out, 70, 1);
        // The closed flag already brings the line back to the start, so a repeated start point is
        // left out: a square collected as five points is written as four vertices. The dropped
        // point leaves no segment and so carries no bulge.
        if (points > 1 && run.last().x == run.first().x && run.last().y == run.first().y)
            --points;
    }
    writeDxfGroup(out, 66, 1);
    writeDxfGroup(out, 10, 0.0f);
    writeDxfGroup(out, 20, 0.0f);
    writeDxfGroup(out, 30, 0.0f);
    for (qsizetype i = 0; i < points; ++i) {
        const DxfRunPoint &p = run.at(i);
        // Mirroring and units are applied here and not earlier, since the run holds world
        // coordinates.
        const QPointF at = exportPoint(p.x, p.y);
        writeDxfGroup(out, 0, QStringLiteral("VERTEX"));
        writeDxfGroup(out, 5, handleText(nextHandle));
        writeDxfGroup(out, 8, layer.name);
        writeDxfGroup(out, 10, at.x());
        writeDxfGroup(out, 20, at.y());
        // A missing bulge means a straight segment, which is also how readPolyline takes it.
        if (p.bulge != 0.0)
            writeDxfGroup(out, 42, p.bulge);
        ++nextHandle;
    }
    writeDxfGroup(out, 0, QStringLiteral("SEQEND"));
    ++nextHandle;
}
