#pragma once

// The base every file-format reader and writer derives from; the format
// registry's factories make one for each import or export.
//
// How the folder is laid out:
// The registry, the translator base, the exporters' atomic file write
// (exportToFile, over saveFileAtomically) and one source pair per translator
// sit at the top; a translator whose reading spreads over many concerns keeps
// its readers in a sub-folder. io/svg/ holds the SVG import's readers, members of
// SVGTranslator by concern (the document and dispatch, colours and style
// sheets, path data and arcs, basic shapes and groups, use references,
// embedded images with their clip masks, text), and the export's writers
// (svgexport.cpp). io/dxf/ holds DXFTranslator: its header and life cycle, the
// line and group-code reader with the sections and tables, and the entity
// readers by concern (arcs and polylines, line types, lines and ellipses,
// blocks and inserts, splines, text), with the export beside them.
// io/jobfiles/ holds the importers of job and cutter files that set their
// layers themselves: G-code, HPGL, Ruida job files (with the command-stream
// reader, over the Ruida unscrambler of CoreGui/laser/dsp/) and SignCut Pro.
// io/ai/ holds the Illustrator, PDF and PostScript importer whole:
// AITranslator, the PDF object tree and reader, the stream filters, the
// content interpreter shared by PDF pages and PostScript-era Illustrator
// lines, images and rasters. io/zip/ holds the zip archives of the settings
// and vendor bundles, written and read over libzip (ZipWriter, ZipReader).

#include "io/importcolormap.h"

#include <QList>
#include <QString>

class QIODevice;
class Shape;

// One object serves one import or export and is then deleted by its caller
// through the virtual destructor.
class Translator
{
public:
    Translator() = default;
    Translator(const Translator &) = delete;
    Translator &operator=(const Translator &) = delete;
    virtual ~Translator();

    virtual QString name() const = 0;
    // The bytes are valid only during the call. Returns a new shape owned by
    // the caller, or null when nothing was imported.
    virtual Shape *importFile(const char *data, qint64 length);
    // importFile, with the returned tree checked once before anyone takes
    // its shapes: a shape whose bounds are not finite (numbers that
    // multiplied past the float range) refuses the whole result with the
    // file's alert, so no job is ever built from it. Quiet callers get a
    // debug-log line instead of the alert.
    Shape *importChecked(const char *data, qint64 length, bool quiet = false);
    // The caller keeps the shapes and opens and closes the device.
    virtual bool exportFile(QList<Shape *> &shapes, QIODevice *device);

    // Filled by the importers of coloured art during their one import and
    // finished with assignLayers; never reset, since the object serves one
    // operation.
    ImportColorMap colorMap;
};
