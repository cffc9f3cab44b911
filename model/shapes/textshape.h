#pragma once

// The text shape, a line or block of text in a system or SHX font, and the
// mirroring and welding hooks that the layers above install for its layout.

#include "model/shapes/fontentry.h"
#include "model/shapes/pathshape.h"

#include <QList>
#include <QPainterPath>
#include <QString>

#include <memory>

// When on, text shapes show their evaluated variable text (barcodes evaluate
// theirs regardless). Job output and baking set it for their duration.
extern bool variableTextEnabled;
// Set while text is edited or dragged interactively: layouts skip welding.
extern bool textQuickPreview;

// The device origin flags the layout mirrors glyphs by. The preferences
// live above the shape model, so the program installs the reader; without
// one nothing is mirrored.
struct TextMirrorFlags
{
    bool mirrorX = false;
    bool mirrorY = false;
};
using TextMirrorReader = TextMirrorFlags (*)();
void setTextMirrorReader(TextMirrorReader reader);
TextMirrorFlags textMirrorFlags();

// Welding unions the glyph contours of an outline (offset 0, mitred
// corners). The offsetting engine is a geometry operation above the shape
// model, so the geometry layer installs the welder; without one texts are
// laid out unwelded. The result is null, one PathShape or a GroupShape of
// PathShapes, owned by the caller; the outline is read, never changed.
using TextWelder = std::unique_ptr<Shape> (*)(PathShape *outline);
void setTextWelder(TextWelder welder);

class TextMetricsF;

// Rolls p onto the arc around centre whose baseline radius is |lineRadius|
// (distances along the line become arc lengths); returns the rotation angle
// that belongs to the point (for Matrix2::setRotation).
float mapPointToBend(const Point2 &p, const Point2 &centre, float lineRadius, Point2 &out);

// Everything else sees it through its generated outline, rebuilt lazily when
// the path-stale flag is set.
class TextShape : public Shape
{
public:
    TextShape();
    ~TextShape() override;

    ShapeType type() const override { return ShapeType::Text; }
    PathShape *toPath() override;

    // Handles and outline points near a world point (model/shape_hittest.cpp).
    void hitTest(const Point2 &point, float tolerance, QList<HitRecord> &hits, int flags) override;
    bool isClosed() override { return true; }
    TextShape *clone(ShapeCloneObserver *observer = nullptr) const override;
    void updateBounds() override;
    void addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                           bool ignoreOutputSwitch, bool ignoreFrameSwitch) override;
    int propertyCount() const override { return 6; }
    bool propertyNames(int index, PropertyInfo &info) const override;
    bool getFloatProperty(int index, float &value) const override;
    bool getIntProperty(int index, int &value) const override;
    bool setFloatProperty(int index, float value) override;
    bool setIntProperty(int index, int value) override;
    void parentTransformChanged() override {}
    void setTransform(const Matrix2 &m) override;
    void translate(const Point2 &offset) override;
    bool hasVectorPath() const override { return true; }
    bool isFillable() override;
    void notifyDependents() override;

    // Tabs become spaces; lineCount follows the line feeds.
    void setText(const QString &text);
    void copyFrom(const TextShape &source);

    // The text that is laid out: the evaluated pattern while variable text is
    // on, else the typed text; upper-cased with forceCase.
    QString displayText() const;

    // ---- layout ----
    void rebuildOutline();
    // Uniform scale that makes the widest line fit maxWidth (squeeze off).
    float fitScale();
    // Where the line's glyph origin goes (own coordinates) and its
    // horizontal squeeze. charCount -1: the whole line.
    Point2 lineOrigin(const QString &line, int lineIndex, int charCount, float &squeeze);
    // Appends glyphs to outline, each point mapped as placement(x*sx, y*sy).
    void appendPainterPath(const QPainterPath &glyphs, const Point2 &scale,
                           const Matrix2 &placement);

    bool isShx() const { return font.isShx(); }

    // ---- fields, in file order ----
    FontEntry font;
    float height = 0.0f;        // "H", mm
    float letterSpacing = 0.0f; // "LS", percent of the design size
    float lineSpacing = 0.0f;   // "LnS", percent of the font's line spacing
    int32_t alignH = 0;         // "Ah": 0 left, 1 centre, 2 right
    int32_t alignV = 0;         // "Av": 0 top, 1 middle, 2 bottom
    int32_t variableMode = 0;   // "Eval": 0 none, 1 date, 2 data file, 3 serial, 4 layer
    uint8_t italic = 0;         // "Italic"
    uint8_t bold = 0;           // "Bold"
    uint8_t weld = 1;           // "Weld"
    uint8_t bendDistort = 0;    // "BendDistort"
    uint8_t rtl = 0;            // "RTL"
    uint8_t oldWidth = 0;       // "OldWidth": advance widths (files before 1.5.00)
    uint8_t oldCentering = 0;   // "OldCentering": no ink shift (files before 2.0.00)
    uint8_t forceCase = 0;      // "ForceCase"
    float maxWidth = 0.0f;      // "MaxWidth", mm; 0 = no limit
    uint8_t squeezeText = 1;    // "SqueezeText": squeeze lines (1) or scale all (0)
    uint8_t ignoreEmptyVars = 0; // "IgnoreEmptyVars"
    uint8_t bendAvailable = 0;
    uint8_t bend = 0;           // "Bend"
    uint8_t bendValid = 0;
    Point2 bendPoint{100.0f, 0.0f}; // "BendPX", "BendPY"
    int32_t variableOffset = 0; // "VariableOffset"
    float designSize = 4096.0f; // glyph pixel size; 100 for old files
    float cachedFitScale = 1.0f;
    uint8_t fitScaleStale = 1;
    Shape *path = nullptr;      // followed, not owned ("PathID")
    uint8_t useBackupPath = 0;
    std::unique_ptr<PathShape> backupPath; // "HasBackupPath", "BackupPath"
    QString missingFontName;
    uint32_t missingFontFlags = 0;
    QString text;               // "Str"
    int32_t lineCount = 0;
    struct CaretSegment
    {
        Point2 a;
        Point2 b;
    };
    QList<CaretSegment> caretSegments;
    std::unique_ptr<PathShape> outline;
    // The outline was laid out while textQuickPreview held (unwelded): the
    // first look at it after the quick mode ends lays it out in full, so a
    // text touched while another was typed is saved as Undo and Redo give it.
    bool quickOutline = false;
    // The start vertex and direction the user gave the outline (the Start
    // Points tool writes them into it, the file keeps them with it): every
    // outline laid out again takes them while the start lies on it, so Undo
    // and Redo of a layout change give the start back.
    int32_t startVertex = -1;
    int32_t startDirection = 0;
    // What the last layout gave its outline; the outline holding anything
    // else was set since.
    int32_t appliedStartVertex = -1;
    int32_t appliedStartDirection = 0;

    // ---- bent text and text on a path (model/textshape_bend.cpp) ----
    // Radius of the circle through the origin and bendPoint, centred on the
    // y axis; only meaningful while bendPoint.y is not 0.
    float bendRadius() const;
    // Distorting bend of a system font's glyphs, each point first mapped as
    // placement(x*scale.x, y*scale.y); lineY is the line's baseline.
    void appendBentPainterPath(const QPainterPath &glyphs, const Point2 &scale,
                               const Matrix2 &placement, float lineY, const Point2 &centre);
    // The same for placed glyph strokes (SHX).
    void appendBentPath(const PathShape &glyphs, float lineY, const Point2 &centre);
    // One line's characters upright along the arc.
    void appendRigidBentLine(const QString &line, const Point2 &centre, const Point2 &origin,
                             float squeeze);
    // The whole display text along path; fills caretSegments.
    void layoutOnPath();

    // ---- caret geometry (model/textshape_caret.cpp) ----
    // Indices count the typed text's characters, line feeds included.
    // Caret before character index in the straight layout, mid line height.
    Point2 caretPoint(int index, bool world);
    int charIndexAt(const Point2 &worldPoint);
    int charIndexOnAdjacentLine(int index, int lineDelta);
    // Advance of s[i] in mm with letter spacing; 0 past the end.
    float charAdvance(const QString &s, int i);
    // Caret segment of a character of text on a path (index clamped).
    CaretSegment caretSegment(int index) const;

private:
    // Pixel size, letter spacing, bold and italic from the fields.
    void prepareFont();
    // Line width and ink shift in design units, as lineOrigin measures them.
    void lineWidthAndShift(const TextMetricsF &metrics, const QString &part, float &width,
                           float &shift) const;
    // (lineSpacing + 100 %) of the font's line spacing, design units.
    float lineHeightOf(const TextMetricsF &metrics) const;
    // Stroke fonts lose the closing line unless keepClosingLine is set.
    void closeSubpath(int first, int last, bool keepClosingLine = false);
    void afterTextProperty();
    void weldOutline();
    // Before a layout: a start set on the outline becomes the text's own.
    void keepOutlineStart();
    // After it: the new outline takes the text's start.
    void applyOutlineStart();

};
