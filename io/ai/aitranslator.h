#pragma once

// The Illustrator, PDF and PostScript importer. One object is the state of one
// import: the byte buffer and its read position, the PDF object table, and the
// graphics state of the content interpreter shared by PDF page content and
// PostScript-era Illustrator lines. Its readers live in io/ai/.

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "io/ai/pdffilters.h"
#include "io/ai/pdfobject.h"
#include "io/importlimits.h"
#include "io/translator.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>

#include <cstdint>

class BitmapShape;
class GroupShape;
class PathShape;
class QTextStream;

namespace AILimits {
// Nested imports (embedded and compressed Illustrator data inside each
// other), form XObjects drawing forms, and arrays or dictionaries inside each
// other: each stops at its bound instead of recursing without end.
constexpr int MaxNestedImports = 8;
constexpr int MaxFormDepth = 32;
constexpr int MaxObjectDepth = ImportLimits::MaxElementDepth;
// Content bytes interpreted in one import, forms drawn again and again
// included.
constexpr qint64 MaxInterpretedBytes = qint64(512) << 20;
} // namespace AILimits

// An image's description as its dictionary (or an inline image) gives it.
struct PdfImageInfo
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerComponent = 0;
    int32_t predictor = 0;
    QByteArray colorSpace;
    QByteArray filter;
    int32_t k = 0;
    bool blackIs1 = false;
    bool invert = false;
    PDFObject_Stream *palette = nullptr; // not owned: lives in the object table
    QString paletteBase;
};

// Bytes 0..2 of an RGB sample and 0..3 of a CMYK sample as one grey value.
int rgbToGray(const unsigned char *rgb);
int cmykToGray(const unsigned char *cmyk);
// True when the array names "Separation", "DeviceCMYK" and "Black".
bool isSeparationBlack(const PDFObject_Array *array);
uint8_t pngPredictByte(int filterType, uint8_t raw, uint8_t left, uint8_t up, uint8_t upLeft);
// Trailing NUL, TAB, LF, CR and space, then leading NUL, space and TAB.
void trimLineEnds(QByteArray &line);
// Appends the line's content tokens to tokens.
void tokenizeContentLine(const QByteArray &line, QList<QByteArray> &tokens);
// zstd frame(s) to a malloc'ed buffer the caller frees; at most maxOutput
// bytes, more sets *capHit and fails.
bool zstdDecompress(const QByteArray &input, char **output, qint64 *outputSize,
                    qint64 maxOutput = PdfLimits::MaxDecodedBytes, bool *capHit = nullptr);

class AITranslator : public Translator
{
public:
    AITranslator();
    ~AITranslator() override;

    QString name() const override;
    static Translator *create();

    Shape *importFile(const char *data, qint64 length) override;
    bool exportFile(QList<Shape *> &shapes, QIODevice *device) override;
    // Export (aiexport.cpp): the comments, prolog, setup and layer lines, and
    // one shape's outline; scale is points per millimetre on each axis.
    void writeHeader(QTextStream &out, const QList<Shape *> &shapes, const Point2 &scale);
    void writeShape(QTextStream &out, Shape *shape, const Point2 &scale);

    // ---- Entry and pages ---------------------------------------------------
    GroupShape *importPage(int pageIndex, bool embeddedOnly);
    bool hasIllustratorPrivateData();
    int findPageByIndex(PDFObject_Dictionary *node, int index, PDFObject_Dictionary *&found,
                        int depth = 0);
    GroupShape *importEmbeddedAI(PDFObject_Dictionary *privateData);
    bool appendStreamData(PDFObject *stream, QByteArray &buffer);

    // ---- PDF objects ---------------------------------------------------------
    bool readLine(QByteArray &line);
    bool readObjectHeaderLine(QByteArray &line);
    PDFObject *parseObject();
    bool parseIndirectObject(int number, int generation);
    bool parseObjectStream(PDFObject_Stream *stream);
    PDFObject *lookupTyped(const PDFObject_Dictionary *dictionary, const QByteArray &key,
                           PDFObjectType type);
    PDFObject_Dictionary *findDictionaryByName(const QByteArray &key, const QByteArray &value);
    PDFObject_Dictionary *findCatalog();
    // The table entry, null when absent.
    PDFObject *object(int32_t number) const { return objects.value(number, nullptr); }
    // Stores an object under its number, freeing one it replaces.
    void storeObject(int32_t number, PDFObject *o);

    // ---- PostScript-era Illustrator -----------------------------------------
    // Reads lines into `line` up to and with the one starting with `end`
    // (or the data's end), for the sections the import passes over.
    void skipPostScriptTo(QByteArray &line, const char *end);
    bool readPostScriptHeader();
    GroupShape *importPostScript();

    // ---- Content interpreter -------------------------------------------------
    void runContentStream(PDFObject_Dictionary *holder, const QByteArray &content, int start);
    bool interpretLine(const QByteArray &line, PathShape *&currentPath, Point2 &currentPoint,
                       int &currentVertex, PDFObject_Dictionary *holder);
    void readInlineImage(const QByteArray &content, int &pos);

    // ---- Images ----------------------------------------------------------------
    bool readImageInfo(const PDFObject_Dictionary *dictionary, const QByteArray &data,
                       PdfImageInfo &info);
    QImage decodeImage(const PdfImageInfo &info, const QByteArray &data);
    BitmapShape *imageXObjectToShape(const PDFObject_Dictionary *dictionary,
                                     const QByteArray &data);
    BitmapShape *makeBitmapShape(const QImage &image, const Point2 &origin);

    // ---- State ------------------------------------------------------------------
    QList<QByteArray> operands;
    QMap<int32_t, PDFObject *> objects; // owned
    QColor strokeColor;
    QColor fillColor;
    bool errorFlag = false;
    bool isPdf = false;
    bool isPostScript = false;
    bool rasterLineFlag = false;
    bool skipTextLines = false;
    QByteArray rasterEndMarker;
    float aiVersion = 0.0f;
    bool epsCandidate = false;
    const char *data = nullptr; // not owned
    qint64 pos = 0;
    qint64 size = 0;
    Rect2 artBox;
    Point2 origin;
    float scale = 1.0f;
    GroupShape *rootGroup = nullptr;
    GroupShape *currentGroup = nullptr;
    bool inLayer = false;
    bool inTextObject = false;
    bool layerVisible = false;
    int32_t colorModel = 1;
    QList<Matrix2> ctmStack;
    Matrix2 ctm;
    QList<PathShape *> pendingPaths; // owned until painted or discarded

    // The page last chosen by the page question or the Control shortcut.
    static int lastPdfPage;

    // Alerts go to the debug log (imports behind the user's back).
    bool quiet = false;
    // How deep this reader sits in nested imports (0 for the file itself).
    int nestingDepth = 0;
    PdfDecodeContext decodeContext;
    ImportBudget budget;

private:
    PDFObject *parseObjectAt(int depth);
    PDFObject *parseNumberOrReference();
    PDFObject *parseInteger();
    PDFObject *parseReal();
    PDFObject *parseReference();
    PDFObject *parseBoolean();
    PDFObject *parseLiteralString();
    PDFObject *parseHexString();
    PDFObject *parseArray(int depth);
    PDFObject *parseDictionary(int depth);
    PDFObject *parseStreamBody(PDFObject_Dictionary *dictionary);
    QByteArray readName();
    void skipWhite();
    void skipSpaceTabEol();
    void skipWhiteBeforeLine() { skipWhite(); }

    // Everything of importFile but the final limit check.
    Shape *importContent();
    // A fresh reader over other bytes, with the nesting depth and the
    // decoding allowance passed down and what it used taken back.
    Shape *importNested(AITranslator &nested, const QByteArray &bytes);
    // The art box in millimetres from a box in points, with the device
    // mirror, and the origin that puts the box's corner at (0, 0).
    void setArtBoxFromPoints(float x0, float y0, float x1, float y1);
    // (W, 0)/(0, H) offsets of the mirrored axes.
    static Point2 deviceOffset();
    // Millimetres per point on each axis, negated where the device mirrors.
    static Point2 mirroredPointScale();

    // Content interpretation.
    void dispatchOperator(const QByteArray &token, PathShape *&currentPath, Point2 &currentPoint,
                          int &currentVertex, PDFObject_Dictionary *holder, bool &lineOk,
                          bool &stopLine);
    Point2 mapPoint(float x, float y) const;
    float operandFloat(qsizetype i) const;
    void beginSubpath(PathShape *&currentPath);
    // Counts against the vertex limit as it goes, discarded paths too, so
    // content that never paints cannot grow without bound.
    void appendVertex(PathShape *path, const Point2 &p);
    void rectangle(PathShape *&currentPath, Point2 &currentPoint, int &currentVertex);
    void lineTo(PathShape *currentPath, Point2 &currentPoint, int &currentVertex);
    void curveTo(PathShape *currentPath, Point2 &currentPoint, int &currentVertex);
    void curveV(PathShape *currentPath, Point2 &currentPoint, int &currentVertex);
    void curveY(PathShape *currentPath, Point2 &currentPoint, int &currentVertex);
    bool beginGroup();
    int currentGroupDepth() const;
    bool endGroup();
    void paint(const QByteArray &token, char dispatch, PathShape *&currentPath,
               int &currentVertex);
    void discardPending(PathShape *&currentPath);
    QColor colorFromGray(float g) const;
    QColor colorFromRgb(float r, float g, float b) const;
    QColor colorFromCmyk(float c, float m, float y, float k) const;
    void selectColorModel(const QByteArray &name, PDFObject_Dictionary *holder);
    void setColorByModel(bool stroke);
    void drawXObject(PDFObject_Dictionary *holder);
    void readRaster();
    // Into the current group and, with a valid colour, the colour map;
    // deleted instead once a limit is crossed or its numbers are not finite.
    bool placeShape(Shape *shape, const QColor &colour);

    // Per-line copies of the preferences the mapping reads.
    float m_sx = 0.35277778f;
    float m_sy = 0.35277778f;
    int m_formDepth = 0;
    qint64 m_interpretedBytes = 0;
    // The number look-ahead's last scan: bytes from..stop hold no deciding
    // byte before stop.
    qint64 m_lookAheadFrom = -1;
    QSet<const PDFObject_Dictionary *> m_pageWalkVisited;
    // The page tree root's resources, the fallback of "Do" (not owned).
    PDFObject_Dictionary *m_rootResources = nullptr;
    bool m_rootResourcesKnown = false;
    qint64 m_lookAheadStop = -1;
};
