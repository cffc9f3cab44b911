// The barcode encoders behind the shape, apart so only this file sees zint and
// OpenCV's markers: the symbol drawn, as SVG text and as a glyph-outlined path.

#include "model/shapes/barcodesymbol.h"

#include "model/shapes/barcodeshape.h"
#include "model/shapes/barcodetype.h"
#include "model/shapes/pathshape.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QTransform>

#include <opencv2/aruco.hpp>
#include <opencv2/core.hpp>
#include <zint.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <locale>
#include <map>
#include <memory>
#include <sstream>

// Encodes a payload into a SymbolDrawing, a plain list of rectangles and texts, and converts that
// into SVG text or a PathShape. drawSymbol looks up the symbology and goes to OpenCV when the
// entry names a marker dictionary, otherwise to zint. Both encoders fill the same record, so
// drawingToSvg and drawingToPath work without knowing which one ran. A failure comes back as false
// with an error text, which symbolToSvg and markerToSvg store in the shape's renderError. Y grows
// downward in the drawing and is negated only when path vertices are made.
const char *const kMarkerUnavailable = "Marker family not available";

namespace {

// The digits of EAN and UPC are set in a fixed-pitch face.
bool isMonospaceSymbology(int symbology)
{
    switch (symbology) {
    case 13: case 14: case 34: case 35: case 37: case 38: case 69: case 130: case 135: case 136:
        return true;
    default:
        return false;
    }
}

// zint prefixes its texts with "Error NNN: " or "Warning NNN: "; users get
// the reason alone.
QString zintReason(const char *errtxt)
{
    // The length limit keeps the read within 100 bytes even if no terminator is found.
    const QString text = QString::fromUtf8(errtxt, int(strnlen(errtxt, 100)));
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Skips the colon and the space after it: in "Error 205: Invalid" the colon is at 9 and the
    // reason starts at 11. A text without a colon is returned whole.
    return colon < 0 ? text : text.mid(colon + 2);
}

// Lets unique_ptr release the symbol on every return path. The vector output is freed with it, so
// whatever is needed must be copied out first.
struct ZintDeleter
{
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

bool encodeWithZint(const BarCodeShape &shape, const QByteArray &text, SymbolDrawing &out,
                    QString &error)
{
    std::unique_ptr<zint_symbol, ZintDeleter> sym(ZBarcode_Create());
    if (!sym) {
        error = QStringLiteral("Out of memory");
        return false;
    }
    sym->symbology = shape.symbology;
    sym->option_1 = shape.option1;
    sym->option_2 = shape.option2;
    sym->option_3 = shape.option3;
    sym->show_hrt = shape.showText;
    sym->input_mode = shape.inputMode;
    // Far beyond any symbology's capacity: zint rejects it as too long.
    const int length = int(std::min<qsizetype>(text.size(), INT_MAX));
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym.get(), reinterpret_cast<const unsigned char *>(text.constData()), length, 0);
    // zint returns non-zero for warnings as well as errors, and both are refused here.
    if (rc != 0) {
        error = zintReason(sym->errtxt);
        return false;
    }
    const zint_vector *v = sym->vector;
    if (!v) {
        error = QStringLiteral("No vector output");
        return false;
    }
    out = SymbolDrawing();
    out.width = v->width;
    out.height = v->height;
    // The rectangles and strings are linked lists owned by sym; they are copied because sym is
    // gone when this function returns.
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next)
        out.rects.push_back({r->x, r->y, r->width, r->height});
    for (const zint_vector_string *s = v->strings; s; s = s->next) {
        SymbolText t;
        t.x = s->x;
        t.y = s->y;
        t.size = s->fsize;
        t.rotation = s->rotation;
        t.align = s->halign;
        t.text = QByteArray(reinterpret_cast<const char *>(s->text));
        out.texts.push_back(t);
    }
    out.monospace = isMonospaceSymbology(shape.symbology);
    out.bold = (sym->output_options & BOLD_TEXT) && !out.monospace;
    return true;
}

// The classic locale keeps the decimal separator a point whatever locale the program runs in, as
// SVG requires. The stream's default precision gives six significant digits, so 0.123456789 is
// written as 0.123457.
void appendNumber(std::string &s, float value)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << value;
    s += os.str();
}

void appendNumber(std::string &s, int value)
{
    s += std::to_string(value);
}

// Closes the subpath first..last of path: onto its first vertex when it
// came back there, else with a straight line (glyphs are areas).
void closeGlyphSubpath(PathShape &path, int first, int last)
{
    // Nothing to close before the first subpath, or when a subpath consists of its starting vertex
    // alone.
    if (first < 0 || last <= first)
        return;
    Vert &a = path.verts[first];
    const Vert &b = path.verts.at(last);
    if (a.x == b.x && a.y == b.y) {
        // The duplicate end vertex is dropped, so its incoming control point moves to the first
        // vertex. With vertices 10 to 14 and 14 lying on 10, the last segment 13-14 becomes 13-10.
        // This relies on last being the newest vertex, so a subpath must be closed before another
        // vertex is appended.
        a.c1x = b.c1x;
        a.c1y = b.c1y;
        path.verts.removeLast();
        path.prims.last().end = first;
    } else {
        path.prims.append(Prim(Prim::Line, last, first));
    }
}

void appendGlyphs(PathShape &path, const QPainterPath &glyphs, const QTransform &m)
{
    // Symbol units are Y-down; the design is Y-up.
    auto mapped = [&](const QPainterPath::Element &e) {
        const QPointF p = m.map(QPointF(e.x, e.y));
        return Point2(float(p.x()), float(-p.y()));
    };
    auto appendVertex = [&](const Point2 &p) {
        path.verts.append(Vert(p.x, p.y));
        return int(path.verts.size()) - 1;
    };
    int first = -1;
    int last = -1;
    const int count = glyphs.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = glyphs.elementAt(i);
        // A move closes the previous subpath before its own vertex is added. The test on last also
        // starts a subpath if the outline does not begin with a move.
        if (e.isMoveTo() || last < 0) {
            closeGlyphSubpath(path, first, last);
            first = last = appendVertex(mapped(e));
        } else if (e.isLineTo()) {
            const int v = appendVertex(mapped(e));
            path.prims.append(Prim(Prim::Line, last, v));
            last = v;
        } else if (e.isCurveTo()) {
            // Qt stores a cubic as three consecutive elements: first control point, second control
            // point, end point. An incomplete triple is skipped and last stays where it was.
            if (i + 2 >= count || glyphs.elementAt(i + 1).type != QPainterPath::CurveToDataElement
                || glyphs.elementAt(i + 2).type != QPainterPath::CurveToDataElement)
                continue;
            const Point2 c0 = mapped(e);
            const Point2 c1 = mapped(glyphs.elementAt(i + 1));
            const Point2 end = mapped(glyphs.elementAt(i + 2));
            // Control points live on the vertices, not on the segment: c0 leaves the start vertex,
            // c1 arrives at the end vertex.
            path.verts[last].c0x = c0.x;
            path.verts[last].c0y = c0.y;
            const int v = appendVertex(end);
            path.verts[v].c1x = c1.x;
            path.verts[v].c1y = c1.y;
            path.prims.append(Prim(Prim::Cubic, last, v));
            last = v;
            // Steps over the two data elements just consumed; the loop adds the third step.
            i += 2;
        }
    }
    // No move follows the last subpath, so it is closed here.
    closeGlyphSubpath(path, first, last);
}

// Glyphs are laid out at this pixel size and scaled down: font sizes are
// fractional and QFont's pixel size is not.
constexpr int kGlyphDesignSize = 1000;

void appendText(PathShape &path, const SymbolText &t, bool monospace, bool bold)
{
    // Fonts need the GUI application; without one the text is left out.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !(t.size > 0.0f))
        return;
    QFont font;
    if (monospace) {
        font.setFamilies({QStringLiteral("monospace")});
        font.setStyleHint(QFont::Monospace);
    } else {
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("sans-serif")});
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPixelSize(kGlyphDesignSize);
    font.setBold(bold);
    const QString s = QString::fromUtf8(t.text);
    QPainterPath glyphs;
    glyphs.addText(0.0, 0.0, font, s);
    const qreal advance = QFontMetricsF(font).horizontalAdvance(s);
    // The shift is in design pixels, because it is applied before the scaling. A centred text 3000
    // pixels long at size 20 is shifted by -1500, which the factor 0.02 turns into 30 symbol units
    // left of the anchor.
    const qreal offset = t.align == 1 ? 0.0 : t.align == 2 ? -advance : -advance / 2.0;
    const qreal k = qreal(t.size) / kGlyphDesignSize;
    QTransform m;
    // QTransform applies the last call first: the glyphs are shifted for alignment, scaled,
    // rotated about the anchor and only then moved to it. Another order would turn the text about
    // the wrong point.
    m.translate(t.x, t.y);
    m.rotate(t.rotation);
    m.scale(k, k);
    m.translate(offset, 0.0);
    appendGlyphs(path, glyphs, m);
}

void appendRect(PathShape &path, const SymbolRect &r)
{
    // Segments refer to vertices by index in the whole path, so they are counted from the current
    // size. The modulo leads the fourth segment back to the first corner.
    const int base = int(path.verts.size());
    path.verts.append(Vert(r.x, -r.y));
    path.verts.append(Vert(r.x + r.width, -r.y));
    path.verts.append(Vert(r.x + r.width, -(r.y + r.height)));
    path.verts.append(Vert(r.x, -(r.y + r.height)));
    for (int k = 0; k < 4; ++k)
        path.prims.append(Prim(Prim::Line, base + k, base + (k + 1) % 4));
}

} // namespace

bool drawSymbol(const BarCodeShape &shape, const QByteArray &text, SymbolDrawing &out,
                QString &error)
{
    // An unknown symbology yields a default entry, whose dictionary of -1 sends it to zint.
    const BarcodeType entry = barcodeTypes().value(shape.symbology);
    if (entry.markerDictionary != -1)
        return drawMarker(entry, text, 1, out, error);
    return encodeWithZint(shape, text, out, error);
}

bool drawMarker(const BarcodeType &entry, const QByteArray &text, int border, SymbolDrawing &out,
                QString &error)
{
    bool ok = false;
    // The whole payload has to be a decimal number: "12" is accepted, "12a" is not.
    const int id = text.toInt(&ok, 10);
    if (!ok) {
        error = QStringLiteral("Invalid Number");
        return false;
    }
    // This OpenCV knows the predefined dictionaries up to AprilTag 36h11;
    // asking it for a later one throws.
    if (entry.markerDictionary < 0 || entry.markerDictionary > cv::aruco::DICT_APRILTAG_36h11) {
        error = QString::fromLatin1(kMarkerUnavailable);
        return false;
    }
    try {
        const cv::Ptr<cv::aruco::Dictionary> dict =
            cv::aruco::getPredefinedDictionary(entry.markerDictionary);
        // The dictionary holds one row per marker, so valid ids run from 0 to rows - 1.
        if (id < 0 || id >= dict->bytesList.rows) {
            error = QStringLiteral("Invalid Tag ID");
            return false;
        }
        // One pixel is drawn per cell: a 4-cell marker with border 1 gives a side of 6, and a
        // drawing 60 units wide.
        const int side = dict->markerSize + 2 * border;
        cv::Mat image;
        dict->drawMarker(id, side, image, border);
        // markerRectangles reads raw bytes, one per cell, so any other pixel format or size has to
        // stop here.
        if (image.type() != CV_8UC1 || image.rows != side || image.cols != side) {
            error = QStringLiteral("Marker drawing failed");
            return false;
        }
        out = SymbolDrawing();
        out.width = out.height = float(side * 10);
        out.rects = markerRectangles(image.ptr(0), side, int(image.step));
        out.alwaysWritePath = true;
        return true;
    } catch (const cv::Exception &e) {
        error = QString::fromStdString(e.msg);
        return false;
    }
}

// Sweeps the rows from the top of the turned image and keeps the rectangles still growing in open,
// keyed by start column. A rectangle is written once the next row has no run with the same start
// and length, so the output is ordered by where rectangles end.
std::vector<SymbolRect> markerRectangles(const uint8_t *pixels, int side, int stride)
{
    std::vector<SymbolRect> rects;
    std::map<int, int> open;    // start column -> run length
    std::map<int, int> heights; // start column -> rows so far
    auto addRect = [&](int start, int length, int height, int top) {
        rects.push_back({float(start * 10), float(top * 10), float(length * 10), float(height * 10)});
    };
    for (int r = 0; r < side; ++r) {
        // Rows are taken from the bottom up and columns from right to left, which together make
        // the half turn. The stride is used because image rows may be padded.
        const uint8_t *row = pixels + qsizetype(side - 1 - r) * stride;
        std::vector<std::pair<int, int>> runs;
        for (int i = 0; i < side;) {
            if (row[side - 1 - i] != 0) {
                ++i;
                continue;
            }
            const int start = i;
            while (i < side && row[side - 1 - i] == 0)
                ++i;
            runs.emplace_back(start, i - start);
        }
        for (auto it = open.begin(); it != open.end();) {
            auto match = runs.begin();
            while (match != runs.end() && !(match->first == it->first && match->second == it->second))
                ++match;
            if (match != runs.end()) {
                ++heights[it->first];
                // A run that extends an open rectangle is removed, so what remains in runs
                // afterwards starts new ones.
                runs.erase(match);
                ++it;
            } else {
                // The current row no longer belongs to the rectangle. A run at column 1, length 2,
                // present in rows 0 and 1 but not in row 2 has height 2 and top 0, giving x 10, y
                // 0, width 20, height 20.
                const int height = heights[it->first];
                addRect(it->first, it->second, height, r - height);
                heights.erase(it->first);
                it = open.erase(it);
            }
        }
        // Must follow the closing loop: a run with an old start but a new length reuses the same
        // key, which has to be free by then.
        for (const auto &[start, length] : runs) {
            open[start] = length;
            heights[start] = 1;
        }
    }
    // Rectangles that reach the last row have no later row to close them.
    for (const auto &[start, length] : open) {
        const int height = heights[start];
        addRect(start, length, height, side - height);
    }
    return rects;
}

QByteArray drawingToSvg(const SymbolDrawing &d)
{
    std::string s;
    s += "<?xml version=\"1.0\" standalone=\"no\"?>\n";
    s += "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
         "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
    s += "<svg width=\"";
    // Rounded up so that the page is not smaller than the drawing: 50.2 becomes 51.
    appendNumber(s, int(std::ceil(d.width)));
    s += "\" height=\"";
    appendNumber(s, int(std::ceil(d.height)));
    s += "\" stroke=\"none\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\">\n";
    s += "<g id=\"barcode\" fill=\"#000000\">\n";
    if (!d.rects.empty() || d.alwaysWritePath) {
        s += "  <path d=\"";
        // Each rectangle is a closed subpath of relative moves, such as "M10 0h20v20h-20Z". The
        // minus is written literally, so widths must not be negative.
        for (const SymbolRect &r : d.rects) {
            s += 'M';
            appendNumber(s, r.x);
            s += ' ';
            appendNumber(s, r.y);
            s += 'h';
            appendNumber(s, r.width);
            s += 'v';
            appendNumber(s, r.height);
            s += "h-";
            appendNumber(s, r.width);
            s += 'Z';
        }
        s += "\"/>";
    }
    const char *family = d.monospace ? " font-family=\"monospace\"" : " font-family=\"Arial, sans-serif\"";
    for (const SymbolText &t : d.texts) {
        s += "\n<text x=\"";
        appendNumber(s, t.x);
        s += "\" y=\"";
        appendNumber(s, t.y);
        s += "\" text-anchor=\"";
        s += t.align == 1 ? "start" : t.align == 2 ? "end" : "middle";
        s += '"';
        s += family;
        s += " font-size=\"";
        appendNumber(s, t.size);
        s += '"';
        if (d.bold)
            s += " font-weight=\"bold\"";
        if (t.rotation != 0) {
            // The rotation is given about the text's own anchor; without the centre, SVG would
            // turn it about the page origin.
            s += " transform=\"rotate(";
            appendNumber(s, t.rotation);
            s += ',';
            appendNumber(s, t.x);
            s += ',';
            appendNumber(s, t.y);
            s += ")\"";
        }
        s += '>';
        // Escaped, since a payload may contain '<' or '&', which would break the markup.
        s += QString::fromUtf8(t.text).toHtmlEscaped().toStdString();
        s += "</text>";
    }
    s += "\n</g>\n</svg>\n";
    return QByteArray::fromStdString(s);
}

QByteArray symbolToSvg(BarCodeShape &shape, const QByteArray &text)
{
    SymbolDrawing drawing;
    QString error;
    if (!drawSymbol(shape, text, drawing, error)) {
        // Written on failure only, so an earlier error stays in place after a success.
        shape.renderError = error;
        return {};
    }
    return drawingToSvg(drawing);
}

QByteArray markerToSvg(BarCodeShape &shape, const BarcodeType &entry, const QByteArray &text,
                       int border)
{
    SymbolDrawing drawing;
    QString error;
    if (!drawMarker(entry, text, border, drawing, error)) {
        shape.renderError = error;
        return {};
    }
    return drawingToSvg(drawing);
}

PathShape *drawingToPath(const SymbolDrawing &d)
{
    auto path = std::make_unique<PathShape>();
    for (const SymbolRect &r : d.rects)
        appendRect(*path, r);
    for (const SymbolText &t : d.texts)
        appendText(*path, t, d.monospace, d.bold);
    // Segments are tested, not the drawing's lists: a drawing holding only texts still gives null
    // when no glyphs could be made. regeneratePath then draws its cross.
    if (path->prims.isEmpty())
        return nullptr;
    return path.release();
}
