// The Illustrator export: shapes as an Illustrator 5-style PostScript text
// with one layer, every outline stroked in points in its layer's colour as
// CMYK; bitmaps are left out.

#include "io/ai/aitranslator.h"

#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"

#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// 72 points per inch divided by 25.4 mm per inch.
constexpr float kPointsPerMm = 2.8346457f;
// Significant digits, as QTextStream counts them in its default notation: with eight, 10 mm is
// written as 28.346457, with six as 28.3465.
constexpr int kPathDigits = 8;
constexpr int kBoxDigits = 6;

const char *const kProcsets[] = {
    "Adobe_level2_AI5 1.2 0", "Adobe_typography_AI5 1.0 1", "Adobe_ColorImage_AI6 1.1 0",
    "Adobe_Illustrator_AI5 1.2 0", "Adobe_cshow 2.0 8",
};

// Written after the prolog. The procsets are initialized here and the layer is opened, so every
// outline that follows lies inside it with a line width of 1 point. In the Lb line the first and
// third operands are 1, which dispatchOperator reads as a visible layer.
const char *const kSetup[] = {
    "%%BeginSetup",
    "Adobe_level2_AI5 /initialize get exec",
    "Adobe_cshow /initialize get exec",
    "Adobe_Illustrator_AI5_vars Adobe_Illustrator_AI5 Adobe_typography_AI5 /initialize get exec",
    "Adobe_ColorImage_AI6 /initialize get exec",
    "Adobe_Illustrator_AI5 /initialize get exec",
    "%%EndSetup",
    "%AI5_BeginLayer",
    "1 1 1 1 0 0 0 0 0 0 Lb",
    "(Layer 1) Ln",
    "1 XR",
    "0 A",
    "0 O",
    "0 J 0 j 1 w 10 M []0 d",
};

// Starts with the LB that closes the layer opened in the setup and then terminates the procsets in
// the reverse of the order in which they were initialized.
const char *const kTrailer[] = {
    "LB",
    "%AI5_EndLayer--",
    "%%PageTrailer",
    "gsave annotatepage grestore showpage",
    "%%Trailer",
    "Adobe_Illustrator_AI5 /terminate get exec",
    "Adobe_ColorImage_AI6 /terminate get exec",
    "Adobe_typography_AI5 /terminate get exec",
    "Adobe_cshow /terminate get exec",
    "Adobe_level2_AI5 /terminate get exec",
    "%%EOF",
};

// Points per millimetre on each axis, negated where the machine's origin
// mirrors it.
Point2 axisFactors()
{
    // Without preferences nothing is mirrored and both factors stay positive.
    const AppPrefs *prefs = appState().prefs;
    const Point2 k(kPointsPerMm, kPointsPerMm);
    return prefs ? prefs->toDeviceCoords(k) : k;
}

} // namespace

bool AITranslator::exportFile(QList<Shape *> &shapes, QIODevice *device)
{
    // Refused before the first byte is written, so the device stays untouched.
    if (shapes.isEmpty() || !device)
        return false;
    QTextStream out(device);
    // This local is a factor for each axis and hides the translator's own scale, which
    // interpretLine uses.
    const Point2 scale = axisFactors();
    writeHeader(out, shapes, scale);
    // Has to come after the header, which leaves the stream at the shorter precision of the box.
    out.setRealNumberPrecision(kPathDigits);
    for (Shape *s : std::as_const(shapes))
        writeShape(out, s, scale);
    for (const char *line : kTrailer)
        out << line << '\n';
    out.flush();
    return true;
}

void AITranslator::writeHeader(QTextStream &out, const QList<Shape *> &shapes, const Point2 &scale)
{
    const Rect2 bounds = boundsOfShapes(shapes);
    // A negative factor swaps the two edges: 10 to 20 mm become -28.35 and -56.69 points. The
    // smaller and the larger value are therefore picked only after scaling.
    const float x0 = bounds.x * scale.x, x1 = (bounds.x + bounds.width) * scale.x;
    const float y0 = bounds.y * scale.y, y1 = (bounds.y + bounds.height) * scale.y;
    // Adding 0 turns the negative zeros of mirrored axes into plain ones.
    const float minX = std::min(x0, x1) + 0.0f, maxX = std::max(x0, x1) + 0.0f;
    const float minY = std::min(y0, y1) + 0.0f, maxY = std::max(y0, y1) + 0.0f;

    // The document's name without its folders: a file handed on should not
    // carry the user's folder names.
    const ProjectDocument *document = appState().document;
    const QString title = document ? QFileInfo(document->filePath).fileName() : QString();

    out << "%!PS-Adobe-3.0\n";
    out << "%%Creator: " << appVersionText() << '\n';
    out << "%%Title: " << title << '\n';
    // Rounded outwards so that the whole numbers still enclose the artwork: 28.35 to 56.69 is
    // written as 28 to 57.
    out << "%%BoundingBox: " << int(std::floor(minX)) << ' ' << int(std::floor(minY)) << ' '
        << int(std::ceil(maxX)) << ' ' << int(std::ceil(maxY)) << '\n';
    out.setRealNumberPrecision(kBoxDigits);
    out << "%%HiResBoundingBox: " << minX << ' ' << minY << ' ' << maxX << ' ' << maxY << '\n';
    out << "%%DocumentProcessColors: Cyan Magenta Yellow Black\n";
    // The first procset stands on the keyword's own line and the others follow on "%%+"
    // continuation lines, so the loop below starts at 1.
    out << "%%DocumentSuppliedResources: procset " << kProcsets[0] << '\n';
    for (size_t i = 1; i < std::size(kProcsets); ++i)
        out << "%%+ procset " << kProcsets[i] << '\n';
    out << "%AI3_ColorUsage: Color\n";
    out << "%AI3_DocumentPreview: None\n";
    out << "%AI5_NumLayers: 1\n";
    out << "%AI5_FileFormat 2.0\n";
    out << "%%EndComments\n";
    out << "%%BeginProlog\n";
    for (const char *procset : kProcsets)
        out << "%%IncludeResource: procset " << procset << '\n';
    out << "%%EndProlog\n";
    for (const char *line : kSetup)
        out << line << '\n';
}

// Writes one shape, going down into groups and arrays. No matrix is handed down, because each
// outline is placed by its own globalTransform.
void AITranslator::writeShape(QTextStream &out, Shape *shape, const Point2 &scale)
{
    switch (shape->type()) {
    case ShapeType::Group: {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            writeShape(out, c, scale);
        return;
    }
    case ShapeType::VirtualArray: {
        // The copies are made for this call and belong to it, so each is deleted as soon as it is
        // written.
        const QList<Shape *> copies = static_cast<ArrayShape *>(shape)->generatedShapes();
        for (Shape *c : copies) {
            writeShape(out, c, scale);
            delete c;
        }
        return;
    }
    case ShapeType::Bitmap:
        return;
    default:
        break;
    }
    const PathShape *path = shape->toPath();
    if (!path || path->verts.size() < 2 || path->prims.isEmpty())
        return;
    // The colour must precede the outline it paints. Capital K with four operands is the stroke
    // colour, the same reading as in dispatchOperator; pure red becomes "0 1 1 0 K".
    if (shape->layer && shape->layer->paletteEntry) {
        const QColor cmyk = shape->layer->paletteEntry->color.toCmyk();
        out << cmyk.cyanF() << ' ' << cmyk.magentaF() << ' ' << cmyk.yellowF() << ' ' << cmyk.blackF() << " K\n";
    }
    const Matrix2 m = shape->globalTransform();
    // Maps a point of the shape through its transform and then into points. Adding 0.0 turns a
    // negative zero into a plain one, as in the header.
    const auto point = [&](float x, float y) {
        const Point2 p = m.map(Point2(x, y));
        // In double, so that 10 mm reads 28.346457 points.
        out << double(p.x) * double(scale.x) + 0.0 << ' ' << double(p.y) * double(scale.y) + 0.0;
    };
    const qsizetype count = path->verts.size();
    // No valid index is -1, so the first usable primitive always begins with a move.
    int lastEnd = -1;
    int partStart = path->prims.first().start;
    bool first = true;
    for (const Prim &q : path->prims) {
        // A damaged primitive names no point.
        if (q.start < 0 || q.start >= count || q.end < 0 || q.end >= count)
            continue;
        const Vert &s = path->verts.at(q.start);
        const Vert &e = path->verts.at(q.end);
        // Primitives that share a vertex index run on as one outline, and a jump paints the part
        // so far and starts the next. For 0-1, 1-2, 2-0 one move is written, then three lines; the
        // end equals partStart, so the part is closed with "s". Without 2-0 it would end in "S"
        // and stay open.
        if (q.start != lastEnd) {
            // Before the first part there is nothing to paint.
            if (!first)
                out << (lastEnd == partStart ? "s" : "S") << '\n';
            point(s.x, s.y);
            out << " m\n";
            partStart = q.start;
        }
        first = false;
        if (q.isCubic()) {
            // The curve leaves by the start vertex's c0 handle and arrives by the end vertex's c1
            // handle.
            point(s.c0x, s.c0y);
            out << ' ';
            point(e.c1x, e.c1y);
            out << ' ';
            point(e.x, e.y);
            out << " C\n";
        } else {
            point(e.x, e.y);
            out << " L\n";
        }
        lastEnd = q.end;
    }
    // The last part has no jump behind it and is painted here. If every primitive was damaged,
    // first is still true and no operator is written.
    if (!first)
        out << (lastEnd == partStart ? "s" : "S") << '\n';
}
