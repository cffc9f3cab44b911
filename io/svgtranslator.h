#pragma once

// The SVG translator: export of shapes as an SVG document in millimetres,
// the reader of an element's "transform" list, and the import of an SVG
// document into shapes (its readers and the export's writers live in
// io/svg/).

#include "app/core/matrix2.h"
#include "io/importlimits.h"
#include "io/svg/svgtypes.h"
#include "io/translator.h"
#include "platform/memorystatus.h"

#include <QColor>
#include <QDomElement>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

class BitmapShape;
class GroupShape;
class PathShape;
class Progress;
struct PathTreeNode;
class QDomNode;
class QXmlStreamWriter;

class SVGTranslator : public Translator
{
public:
    SVGTranslator();
    ~SVGTranslator() override;

    QString name() const override;
    static Translator *create();

    // False for an empty list, with nothing written; otherwise the whole
    // document is written and true returned (the device's errors are not
    // looked at). The caller keeps the shapes and opens the device.
    bool exportFile(QList<Shape *> &shapes, QIODevice *device) override;

    // The element's "transform" list as one matrix, the first entry applied
    // last (the SVG meaning); the identity when there is none. Reading stops
    // at the first word that is no transform kind, with a debug line.
    static Matrix2 parseTransform(const QDomElement &element);

    // ---- Import (io/svg/) ----------------------------------------------
    // A new group in millimetres, Y up, or null: nothing imported, malformed
    // XML (reported through the alert hook, or the debug log when quiet) or
    // a limit crossed.
    Shape *importFile(const char *data, qint64 length) override;

    // The root's viewport: sets scale and translation of the identity from
    // width, height, viewBox, preserveAspectRatio, x and y in millimetres;
    // may change mmPerPixel. False when a viewBox of zero width or height
    // disables the element.
    bool readViewport(const QDomElement &element, Matrix2 &matrix);
    // A nested svg: the matrix from its user units into its parent's, from
    // x, y, width and height in the parent's user units and its viewBox;
    // sets the viewport size its contents see. False when it shows nothing.
    bool readNestedViewport(const QDomElement &element, Matrix2 &inner);
    // The element's viewBox; false for a box of zero size.
    bool readViewBox(const QDomElement &element, SvgViewBox &box) const;
    // The box fitted into a viewport of that size by preserveAspectRatio
    // (align and meet or slice, xMidYMid meet by default), in the viewport's
    // axes.
    static Matrix2 viewBoxMatrix(const SvgViewBox &box, float width, float height);
    // A length of a shape attribute in user units: absolute units by their
    // CSS size (a user unit being a pixel), percentages of the nearest
    // viewport's extent, em and ex of the element's font size. False, value
    // kept, for an empty or unreadable text.
    bool userLength(const QDomElement &element, const QString &text, SvgAxis axis, float &value) const;
    // The element's inherited font size in user units (16 by default).
    float fontSize(const QDomElement &element) const;
    static constexpr float kDefaultFontSize = 16.0f;
    bool parseLength(const QString &text, float &value, LengthUnit &unit) const;
    float lengthToMm(float value, LengthUnit unit) const;
    // A length as lengthToMm reads it, except that pixels stay as they are;
    // false, with value kept, for an empty or unreadable text.
    bool readLengthKeepingPixels(const QString &text, float &value) const;
    // The element's x and y in millimetres; one missing or unreadable is 0.
    Point2 elementOffset(const QDomElement &element) const;
    void importDefs(const QDomElement &element, QColor colour);
    void importChildren(const QDomElement &element, const Matrix2 &matrix, GroupShape *parent,
                        QColor colour);
    // One element of the dispatch.
    void importElement(const QDomElement &element, const Matrix2 &matrix, GroupShape *parent,
                       QColor colour);

    // Colours and class styles.
    bool resolveStyle(const QDomElement &element, QColor &colour, bool &noPaint) const;
    // The stroke and fill scan of a style text. The static form knows no
    // document, so it reads colours and a reference's fallback only; the
    // other reads paint servers and currentColor for the element.
    static bool parseStyleColour(const QString &text, QColor &colour, bool &noPaint);
    bool parseStyleColour(const QString &text, const QDomElement &element, QColor &colour,
                          bool &noPaint) const;
    // A colour text: hexadecimal, rgb()/rgba()/hsl()/hsla() in any case with
    // commas or blanks (an alpha is read past), or a colour name. The
    // colour's alpha is kept; false (the colour untouched) when it is none
    // of these.
    static bool parseColour(const QString &text, QColor &colour);
    // A paint value for the element: a colour (an ICC colour after it is
    // passed over), currentColor (the inherited color property, black when
    // none is set), or url(#id) of a gradient or pattern (its first stop's
    // colour, black without one) with an optional fallback colour.
    bool readPaint(const QString &text, const QDomElement &element, QColor &colour) const;
    QColor currentColour(const QDomElement &element) const;
    // The gradient or pattern of that id in the element's document.
    QDomElement paintServer(const QDomElement &element, const QString &id) const;
    QColor paintServerColour(const QDomElement &server) const;
    void readStyleSheet(const QDomElement &element);
    QString classStyle(const QDomElement &element) const;
    static bool styleValue(const QString &text, const QString &key, QString &out);

    // Element readers: the element, its parent's matrix, the group that
    // receives the shapes (null only while defining) and the inherited
    // colour.
    void readPath(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                  QColor colour);
    void readPolyline(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                      QColor colour, bool closed);
    void importCircle(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                      QColor colour);
    void importEllipse(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                       QColor colour);
    void importRect(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                    QColor colour);
    void importLine(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                    QColor colour);
    void importGroup(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                     QColor colour);
    void importClipPath(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                        QColor colour);
    void importUse(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                   QColor colour);
    void importImage(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                     QColor colour);
    void readText(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                  QColor colour);
    // One node of a text element and, recursively, its children; the pen is
    // shared by the whole walk, the state copied down it.
    void readTextNode(const QDomNode &node, Point2 &pen, SvgTextState state, GroupShape *parent);
    // Sizes and positions the bitmap from the element's box, attaches its
    // clip mask and places it (the bitmap is handed over).
    void placeImage(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                    QColor colour, BitmapShape *bitmap);

    // A use naming an element of the drawing that is no definition: the
    // element is read again with the use's matrix.
    void drawAgain(const QDomElement &element, const QString &key, const Matrix2 &matrix,
                   GroupShape *parent, QColor colour);
    // Keeps the shape under the element's id (owned), or disposes of it.
    void registerDefinition(const QDomElement &element, Shape *shape, const Matrix2 &transform);
    // The placement rule: into the parent, else (defining) into the table
    // with the given matrix, else discarded. Shapes carrying numbers that
    // are not finite are discarded, and every placed shape counts against
    // the import's budget. True when the shape went into the parent.
    bool placeShape(const QDomElement &element, Shape *shape, GroupShape *parent,
                    const Matrix2 &definitionMatrix);
    // Withdraws the shape (each leaf of a group) from the colour map and
    // deletes it.
    void discardShape(Shape *shape);

    const float mmPerPoint = 25.4f / 72.0f;
    float mmPerPixel;
    bool quiet = false; // a parse error goes to the debug log, not an alert
    QMap<QString, QString> classStyles;
    QMap<QString, SvgDefinition> definitions;
    Matrix2 viewport;
    bool defining = false;
    ImportBudget budget;

    // What the import of one element holds at its peak: about 5.2 kB
    // measured over large drawings of plain shapes (the parsed tree, the
    // shapes and the tables together), with a margin. A file whose elements
    // would need more than the process can still take is refused before it
    // is parsed.
    static constexpr qint64 kBytesPerElement = 6000;
    // The memory the process can still take; tests stand in for it.
    static inline uint64_t (*usableMemory)() = readUsableMemory;

    bool exportIds = false;             // an "id" with the export number on every element
    bool exportFillsSeparately = false; // no merging of fill-layer shapes
    int nextExportId = 1;               // reset to 1 by every export

private:
    // ---- Export (io/svg/svgexport.cpp) ---------------------------------
    void writeDocument(const QList<Shape *> &shapes, QXmlStreamWriter &writer);
    // Fill-layer leaves become world-space paths in fill; the others go to
    // direct with their export numbers. owned receives the copies of
    // virtual arrays, which the export deletes.
    void collectShapes(Shape *shape, QList<PathShape *> &fill, QList<Shape *> &direct,
                       QList<Shape *> &owned);
    // Appends the fill path of every descendant of node (depth first, in
    // child order) to target; origin maps probe paths to fill paths.
    static void appendNestedPaths(PathShape *target, const PathTreeNode *node,
                                  const QHash<const PathShape *, PathShape *> &origin);
    void writeShape(QXmlStreamWriter &writer, Shape *shape);
    void writePath(QXmlStreamWriter &writer, Shape *shape);
    void writeEllipse(QXmlStreamWriter &writer, Shape *shape);
    void writeRect(QXmlStreamWriter &writer, Shape *shape);
    void writeImage(QXmlStreamWriter &writer, Shape *shape);
    void writeTransform(QXmlStreamWriter &writer, Shape *shape);
    void writeStyle(QXmlStreamWriter &writer, Shape *shape);
    void writeId(QXmlStreamWriter &writer, const Shape *shape) const;

    void recogniseProducer(const QDomNode &document);
    // The Inkscape attributes of a root, nested svg or symbol.
    void recogniseProducerAttributes(const QDomElement &element);
    // The Y flip of the design and the device's mirror flags on a viewport
    // matrix; the viewBox shift that readViewport left in m_viewBoxShift
    // follows the axes it flips.
    void flipViewport(Matrix2 &matrix) const;
    void setDefinition(const QString &id, const SvgDefinition &definition);
    // The shared body of groups and clip paths: the children read into a
    // new group, unwrapped when single, and placed. True when the result
    // went into the parent.
    bool readGroupBody(const QDomElement &element, const Matrix2 &parentMatrix, GroupShape *parent,
                       QColor colour, Shape *&result);
    // The import's progress dialog (none when quiet): the parse moves it over
    // its first part by the bytes read, the conversion over the rest by the
    // elements converted. A cancel ends both.
    void elementConverted();
    Progress *m_progress = nullptr;
    qint64 m_elements = 0;
    qint64 m_converted = 0;
    bool m_cancelled = false;
    Point2 m_viewBoxShift;
    // The nearest viewport's width and height in the current user units;
    // zero while unknown.
    Point2 m_viewportSize;
    // Gradients and patterns by id, indexed on the first reference into a
    // document.
    mutable QDomElement m_paintServerRoot;
    mutable QHash<QString, QDomElement> m_paintServers;
    // Elements of the drawing by id, for a use that names one that is no
    // definition, and the ids such uses are drawing right now.
    QHash<QString, QDomElement> m_drawnElements;
    QSet<QString> m_expanding;

    // The axis signs of the current device's mirror flags (the preferences'
    // copies): x -1 when mirrored, y +1 when mirrored, else -1.
    Point2 m_flip{1.0f, -1.0f};
};

// Six decimals in fixed notation, then trailing zeros and a final "." cut:
// 2.5 gives "2.5", 3 gives "3", 0.1234567 gives "0.123457".
QString formatSvgNumber(double value);
