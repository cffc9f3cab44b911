#pragma once

// The AutoCAD DXF translator: the import of the text form of DXF drawings
// (its readers live beside this header, one file per concern) and the
// shared pieces of the DXF export: the drawing unit, the colour-number
// table and the layer record.

#include "app/core/point2.h"
#include "io/importlimits.h"
#include "io/translator.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>

class GroupShape;
class PathShape;
class FontEntry;
class QPointF;
class QTextStream;
struct DxfRunPoint;
struct LayerPaletteEntry;

// The DXF colour numbers 0 to 255 as red, green, blue; entry 7 is black (the
// drawing colour on a white bed), not the white of CAD screens.
using DxfRgb = std::array<quint8, 3>;
extern const std::array<DxfRgb, 256> aciColors;

// One LAYER table entry (the export fills one per cut layer it writes).
struct DxfLayer
{
    QString handle;          // code 5
    QString name;            // code 2
    QColor color;            // from trueColor or aciColors; invalid for numbers above 255
    int colorNumber = 0;     // code 62, made non-negative
    uint32_t trueColor = 0;  // code 420, 0xRRGGBB
    int flags = 0;           // code 70, kept as read
    bool on = true;          // false when code 62 was negative
    bool hasTrueColor = false;
};

// One STYLE table entry.
struct DxfTextStyle
{
    QString name;             // as written
    float height = 0.0f;      // code 40
    float widthFactor = 1.0f; // code 41
    QString fontFile;         // code 3
    QString fontFamily;       // code 1000, the first extended-data string
};

// One LTYPE table entry: positive elements are dashes, negative ones gaps,
// 0 a dot, all in drawing units.
struct DxfLineType
{
    QString name;
    float patternLength = 0.0f;
    QList<float> dashes;
};

// One block definition, owned by the translator together with its group.
struct DxfBlock
{
    QByteArray name;
    GroupShape *group = nullptr;
    // Blocks this definition inserts that are not placed into it yet.
    QSet<QString> unresolvedRefs;
};

// An INSERT met inside a block definition, waiting for its block.
struct PendingInsert
{
    QString blockName;
    PathShape *placeholder = nullptr; // an empty path in group, standing where the copy goes
    GroupShape *group = nullptr;      // the definition's group that holds the placeholder
    Point2 position;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float angle = 0.0f; // degrees
};

class DXFTranslator : public Translator
{
public:
    DXFTranslator();
    ~DXFTranslator() override;

    QString name() const override;
    static Translator *create();

    // A new group in millimetres, or null: no ENTITIES section, nothing
    // drawable in it, or an import limit crossed (reported through the alert
    // hook, or the debug log with quiet).
    Shape *importFile(const char *data, qint64 length) override;

    // Millimetres per drawing unit from a "DXFUnits" value: 0 mm, 1 cm, 2 m,
    // 3 microns, 4 inches, 5 feet, 6 km; anything else counts as mm.
    void setUnits(int value);

    // ---- Reader (dxfreader.cpp) ----------------------------------------
    // One line with its line end; false at the end of the data, also for a
    // last line without a line end.
    bool readLine(QByteArray &out);
    // One group code and its value, trailing white space stripped; false
    // when either line is missing or the code line is no integer.
    bool readPair(int &code, QByteArray &value);
    // The code of the next pair without consuming it; false when it cannot
    // be read.
    bool peekCode(int &code);
    bool findSection(const QByteArray &name);
    void readHeader();
    void readTables();
    void readObjects();
    // False when the data (or a readable group code) ran out before the
    // section's ENDSEC.
    bool readEntities(bool blockMode);
    void readLayer();
    void readTextStyle();
    void readCommonField(int code, const QByteArray &value);
    // The common fields an entity gives before its first point (code 10),
    // up to the point or the next entity, which stay unread.
    void readFieldsBeforePoint();
    void joinPathsByLayer(GroupShape *result);

    // ---- Entities (dxfentities.cpp, dxflinetypes.cpp) -------------------
    void readArc();
    void readCircle();
    void readLwPolyline();
    void readPolyline();
    void readDimension();
    void addBulgeArc(Point2 from, Point2 to, float bulge, PathShape *path, bool mirrored);
    void readLineType();
    void readLineEntity();
    void readEllipse();

    // ---- Blocks (dxfblocks.cpp) ----------------------------------------
    void beginBlock();
    void endBlock();
    void readInsert();
    void resolveBlockInserts();

    // ---- Splines (dxfspline.cpp) and text (dxftext.cpp) ------------------
    void readSpline();
    void readText();
    void readAttrib();
    void readMText();
    void readDictionary();
    void readXRecord();
    QString readDictionaryHandle();
    FontEntry findFont(const QString &name);

    // A coordinate of the file in millimetres.
    float toMmX(double x) const { return float(double(unitScale) * (x - extMinX)); }
    float toMmY(double y) const { return float(double(unitScale) * (y - extMinY)); }

    // The record loop: the next pair of the current record, or false before
    // the next record's 0/name pair (left unread) or at the end of the data.
    bool recordPair(int &code, QByteArray &value);
    // A real value of the file; a value that does not parse is 0, and one
    // that is not finite also marks the entity being read as unusable.
    double real(const QByteArray &value);
    int integer(const QByteArray &value) const;
    // Enters a new shape into the colour map under entityColor with the next
    // export number.
    void enterShape(Shape *shape);
    // Appends an entered shape to targetGroup, or withdraws and deletes it
    // when it carries numbers that are not finite or the import's budget
    // is spent. True when it was placed.
    bool placeShape(Shape *shape);
    void discardShape(Shape *shape);
    // World coordinates far past any machine bed come only from damaged or
    // hostile files; refusing them keeps every sum of bounds finite too.
    static constexpr float MaxCoordinate = ImportLimits::MaxCoordinate;
    // Finite numbers, and world bounds within MaxCoordinate.
    bool inDrawingRange(Shape *shape);
    // Counts a copy of the tree about to be placed at the given depth below
    // the result group; false when a limit is crossed.
    bool chargeCopy(const Shape *tree, int depth);

    bool badNumber = false; // set by real(), cleared at the start of every record
    // The line at pos as a view of the bytes: false at the end of the data
    // (then also for a last line without a line end).
    bool nextLine(const char *&line, qsizetype &length);
    bool readCodeLine(int &code);
    // The last code line the record loop looked at, read again for free.
    qint64 peekedAt = -1;
    qint64 peekedEnd = 0;
    int peeked = 0;

    // ---- State of one import ---------------------------------------------
    QMap<QString, QString> xrecordStrings;
    QMap<QString, QString> mtextDictionaries;
    bool autoDetectUnits = true;
    float unitScale = 1.0f;
    const bool skipInvisible = true;
    GroupShape *targetGroup = nullptr;
    bool inBlock = false;
    DxfBlock *currentBlock = nullptr; // owned while open, then moved into blocks
    Point2 blockBase;
    QMap<QByteArray, DxfBlock *> blocks; // owned, with their groups
    QMap<QByteArray, QList<PendingInsert>> pendingInserts;
    QColor entityColor;
    DxfLayer entityLayer;
    bool entityVisible = true;
    QMap<QString, DxfLayer> layers;
    QMap<QString, DxfTextStyle> textStyles; // by upper-cased name
    QMap<QString, DxfLineType> lineTypes;   // by upper-cased name
    double extMinX = 0.0;
    double extMinY = 0.0;
    double extMaxX = 0.0;
    double extMaxY = 0.0;
    QByteArray lineBuffer;
    const char *data = nullptr; // the caller's bytes, during importFile only
    qint64 pos = 0;
    qint64 size = 0;
    int shapeCounter = 0;
    int entityHandle = -1;

    bool quiet = false; // a crossed limit goes to the debug log, not an alert
    ImportBudget budget;

    // ---- Export (dxfexport.cpp) ------------------------------------------
    // False, writing nothing, for an empty list; otherwise HEADER, TABLES
    // (when a shape has a cut layer) and ENTITIES. The device's errors are
    // the caller's to find (its saveFileAtomically).
    bool exportFile(QList<Shape *> &shapes, QIODevice *device) override;
    void writeHeader(QIODevice *device);
    void writeTables(const QList<Shape *> &shapes, QIODevice *device);
    bool writeEntities(const QList<Shape *> &shapes, QIODevice *device);
    void collectExportLayer(Shape *shape);
    bool writeEntity(Shape *shape, QTextStream &out);
    void writeShapeWithArcs(Shape *shape, const DxfLayer &layer, QTextStream &out);
    void writePolylineRun(const QList<DxfRunPoint> &run, bool closed, const DxfLayer &layer,
                          QTextStream &out);
    // The shape's LAYER entry; layer "0" with colour 7 without a cut layer.
    DxfLayer exportLayerOf(const Shape *shape) const;
    // A world point in millimetres as written: mirrored, in drawing units.
    QPointF exportPoint(double x, double y) const;
    void writeEntityStart(QTextStream &out, const QString &kind, const DxfLayer &layer) const;

    float exportScaleX = 1.0f;
    float exportScaleY = 1.0f;
    float exportOffsetX = 0.0f;
    float exportOffsetY = 0.0f;
    int nextHandle = 144;
    // One entry per layer index record (Shape::cutIndexPtr) the shapes use.
    QMap<const LayerPaletteEntry *, DxfLayer> exportLayers;

private:
    // TEXT and ATTRIB differ only in which justification codes they take.
    void readSingleLineText(bool attrib);
    // Ends the open definition as its ENDBLK does: kept, or released when it
    // is unnamed or empty; an earlier definition of the name is released.
    void closeBlock();
    // Frees a block definition that is dropped: its pending placeholders, the
    // inserts waiting inside it and its shapes' colour entries go with it.
    void releaseBlock(DxfBlock *block);
};
