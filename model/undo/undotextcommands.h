#pragma once

// The text steps: properties, string, bend, the whole Edit Text state, the path
// a text runs on, the missing-font outline and baking variable text.

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "model/shapes/fontentry.h"
#include "model/undo/undomanager.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class BarCodeShape;
class PathShape;
class Shape;
class TextShape;

// Which property an UndoChangeTextProperty sets.
enum TextPropertyKind : int32_t {
    TextProp_Font = 0,
    TextProp_Height = 1,
    TextProp_LetterSpacing = 2,
    TextProp_LineSpacing = 3,
    TextProp_AlignH = 4,
    TextProp_AlignV = 5,
    TextProp_Bold = 6,
    TextProp_Italic = 7,
    TextProp_Weld = 8,
    TextProp_BendDistort = 9,
    TextProp_ForceCase = 10,
    TextProp_Eval = 11,
    TextProp_VariableOffset = 12,
    TextProp_RightToLeft = 13,
};

// One property set to one value on a list of texts. A form handed a kind it
// does not serve records nothing and only sends its events.
class UndoChangeTextProperty : public UndoNode
{
public:
    enum AlignHTag { AlignH };
    enum AlignVTag { AlignV };

    UndoChangeTextProperty(const QList<TextShape *> &texts, const FontEntry &font);
    UndoChangeTextProperty(const QList<TextShape *> &texts, float value, int32_t kind);
    UndoChangeTextProperty(const QList<TextShape *> &texts, int32_t value, AlignHTag);
    UndoChangeTextProperty(const QList<TextShape *> &texts, int32_t value, AlignVTag);
    UndoChangeTextProperty(const QList<TextShape *> &texts, int32_t value, int32_t kind);
    UndoChangeTextProperty(const QList<TextShape *> &texts, bool value, int32_t kind);
    ~UndoChangeTextProperty() override;

    QString name() const override;
    void undo() override;
    void redo() override;
    int mergeId() const override { return UndoMerge_TextProperty; }
    bool mergeWith(UndoNode *previous) override;

    static QString kindLabel(int32_t kind);

    int32_t kind;
    QList<TextShape *> texts;
    QList<FontEntry> oldFonts;
    QList<int32_t> oldInts;
    QList<float> oldFloats;
    FontEntry newFont;
    union {
        float f;
        int32_t i;
    } newValue{0};

private:
    void record(const QList<TextShape *> &list, bool served);
    void write(TextShape *t, int index, bool useNew);
    void finish();
};

class UndoChangeTextString : public UndoNode
{
public:
    UndoChangeTextString(TextShape *text, const QString &newString);
    ~UndoChangeTextString() override;
    QString name() const override { return QStringLiteral("Edit Text"); }
    void undo() override;
    void redo() override;
    int mergeId() const override { return UndoMerge_TextString; }

    TextShape *text;
    QString oldString;
    QString newString;

private:
    void apply(const QString &s);
};

class UndoChangeTextBend : public UndoNode
{
public:
    UndoChangeTextBend(TextShape *text, bool newBend, const Point2 &newPoint);
    ~UndoChangeTextBend() override;
    QString name() const override;
    void undo() override;
    void redo() override;
    int mergeId() const override { return UndoMerge_TextBend; }
    bool mergeWith(UndoNode *previous) override;

    TextShape *text;
    bool oldBend;
    bool newBend;
    Point2 oldPoint;
    Point2 newPoint;

private:
    void apply(bool bend, const Point2 &point);
};

// The whole state of a text before and after the Edit Text dialog.
class UndoEditTextShape : public UndoNode
{
public:
    // The edited shape stays the caller's; only its state is copied.
    UndoEditTextShape(TextShape *text, const TextShape &edited);
    ~UndoEditTextShape() override;
    QString name() const override { return QStringLiteral("Edit Text Shape"); }
    void undo() override;
    void redo() override;

    TextShape *text;
    std::unique_ptr<TextShape> before;
    std::unique_ptr<TextShape> after;

private:
    void apply(const TextShape &state);
};

class UndoApplyPathToText : public UndoNode
{
public:
    UndoApplyPathToText(TextShape *text, Shape *path);
    ~UndoApplyPathToText() override;
    QString name() const override;
    void undo() override;
    void redo() override;

    TextShape *text;
    Matrix2 savedTransform;
    Shape *path;
};

// Drops the saved outline of a text whose font was missing at load time.
class UndoRemoveBackupPath : public UndoNode
{
public:
    explicit UndoRemoveBackupPath(TextShape *text);
    // Frees the saved outline when the removal is in effect. The text itself
    // is never read here: a later command may already have freed it.
    ~UndoRemoveBackupPath() override;
    QString name() const override { return QStringLiteral("Convert to Text"); }
    void undo() override;
    void redo() override;

    TextShape *text;
    // Owned by the command while removed, handed back to the text on undo.
    std::unique_ptr<PathShape> savedBackupPath;
    QString savedMissingFontName;
    uint32_t savedMissingFontFlags = 0;
    bool removed = false;
};

// Replaces variable text by its value as evaluated once, at construction.
class UndoBakeVariableText : public UndoNode
{
public:
    explicit UndoBakeVariableText(const QList<Shape *> &shapes);
    ~UndoBakeVariableText() override;
    QString name() const override { return QStringLiteral("Bake Variable Text"); }
    void undo() override;
    void redo() override;

    struct BakedText
    {
        TextShape *text = nullptr;
        QString oldString;
        QString bakedString;
        int32_t oldMode = 0;
    };
    struct BakedBarCode
    {
        BarCodeShape *barcode = nullptr;
        QByteArray oldContent;
        QByteArray bakedContent;
        int32_t oldMode = 0;
    };
    QList<BakedText> texts;
    QList<BakedBarCode> barcodes;

private:
    void apply(bool baked);
};
