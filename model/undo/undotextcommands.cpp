// The text steps' bodies: each property kind mapped to its field, the merges of
// font, height and spacing drags, and variable text evaluated for baking.

#include "model/undo/undotextcommands.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/shapelinks.h"
#include "model/shapes/textshape.h"
#include "model/undo/undohooks.h"

#include <QCoreApplication>

namespace {

// Applies edits to text shapes, and to barcodes when variable text is baked, as steps that can be
// undone and redone. A constructor first takes down the old state and then applies the new one, so
// a step is already in effect once it has been built. Undo and redo run through one shared writer
// in most classes, which sets the fields, refreshes the shape and sends the events that tell the
// rest of the program. The steps hold plain pointers to their shapes, so these must still exist
// whenever undo or redo runs.
bool isFloatKind(int32_t kind)
{
    return kind >= TextProp_Height && kind <= TextProp_LineSpacing;
}

// Offset and evaluation type lie apart from the alignments in the enum, so the integer kinds are
// listed one by one instead of tested as a range.
bool isIntKind(int32_t kind)
{
    return kind == TextProp_AlignH || kind == TextProp_AlignV || kind == TextProp_Eval
           || kind == TextProp_VariableOffset;
}

// The range covers kinds 6 to 10 and relies on the enum keeping them together. Right-to-left is
// 13, behind the two integer kinds 11 and 12, and needs its own test.
bool isSwitchKind(int32_t kind)
{
    return (kind >= TextProp_Bold && kind <= TextProp_ForceCase) || kind == TextProp_RightToLeft;
}

// Returns a pointer into the text itself, so that one lookup serves both recording and writing.
// The cases must agree with isSwitchKind: a kind accepted there but absent here would make record
// dereference null.
uint8_t *switchField(TextShape *t, int32_t kind)
{
    switch (kind) {
    case TextProp_Bold: return &t->bold;
    case TextProp_Italic: return &t->italic;
    case TextProp_Weld: return &t->weld;
    case TextProp_BendDistort: return &t->bendDistort;
    case TextProp_ForceCase: return &t->forceCase;
    case TextProp_RightToLeft: return &t->rtl;
    default: return nullptr;
    }
}

int32_t *intField(TextShape *t, int32_t kind)
{
    switch (kind) {
    case TextProp_AlignH: return &t->alignH;
    case TextProp_AlignV: return &t->alignV;
    case TextProp_Eval: return &t->variableMode;
    case TextProp_VariableOffset: return &t->variableOffset;
    default: return nullptr;
    }
}

float *floatField(TextShape *t, int32_t kind)
{
    switch (kind) {
    case TextProp_Height: return &t->height;
    case TextProp_LetterSpacing: return &t->letterSpacing;
    case TextProp_LineSpacing: return &t->lineSpacing;
    default: return nullptr;
    }
}

ProjectDocument *document()
{
    return appState().document;
}

} // namespace

// ---- UndoChangeTextProperty ----

UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &list, const FontEntry &font)
    : kind(TextProp_Font)
{
    newFont = font;
    record(list, true);
    // Only construction notes the font as recent; redo does not come through here again.
    recordRecentFont(font);
    redo();
}

UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &list, float value, int32_t kind)
    : kind(kind)
{
    // The union member has to match the kind, since write reads f for float kinds and i for the
    // others. A float passed with, say, TextProp_Bold is not served, so no text is recorded and
    // the value is never read.
    newValue.f = value;
    record(list, isFloatKind(kind));
    redo();
}

// The tag type selects this overload. TextProp_AlignH passed as a plain kind lands in the integer
// form instead, which serves only the evaluation type and the variable offset.
UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &list, int32_t value, AlignHTag)
    : kind(TextProp_AlignH)
{
    newValue.i = value;
    record(list, true);
    redo();
}

UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &list, int32_t value, AlignVTag)
    : kind(TextProp_AlignV)
{
    newValue.i = value;
    record(list, true);
    redo();
}

UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &list, int32_t value, int32_t kind)
    : kind(kind)
{
    newValue.i = value;
    record(list, kind == TextProp_Eval || kind == TextProp_VariableOffset);
    redo();
}

UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &list, bool value, int32_t kind)
    : kind(kind)
{
    newValue.i = value ? 1 : 0;
    record(list, isSwitchKind(kind));
    redo();
}

UndoChangeTextProperty::~UndoChangeTextProperty() = default;

// Fills texts and exactly one of the old value lists, in the same order, because write finds an
// old value by the index of its text. When the kind is not served, texts stays empty and the loops
// of redo and undo have nothing to do.
void UndoChangeTextProperty::record(const QList<TextShape *> &list, bool served)
{
    if (!served)
        return;
    // The field lookups are dereferenced without a null test, which holds because served is true
    // only for kinds that have a field.
    for (TextShape *t : list) {
        texts.append(t);
        if (kind == TextProp_Font)
            oldFonts.append(t->font);
        else if (isFloatKind(kind))
            oldFloats.append(*floatField(t, kind));
        else if (isIntKind(kind))
            oldInts.append(*intField(t, kind));
        else
            oldInts.append(*switchField(t, kind) ? 1 : 0);
    }
}

QString UndoChangeTextProperty::kindLabel(int32_t kind)
{
    // Indexed by the kind's number, so the order must follow TextPropertyKind: kind 3 gives "Set
    // line spacing" and kind 13 the right-to-left label. A new kind needs its label at the same
    // position.
    static const char *const labels[] = {
        "Set text font",          "Set text height",           "Set text spacing",
        "Set line spacing",       "Set text H-align",          "Set text V-align",
        "Set text bold",          "Set text italic",           "Set text auto-weld",
        "Set text bend distort",  "Set text force upper case", "Set text evaluation type",
        "Set text variable offset", "Set text Right-to-Left",
    };
    // Rejects negative kinds as well as those past the table; both get an empty label.
    if (kind < 0 || kind >= int32_t(std::size(labels)))
        return QString();
    return QString::fromLatin1(labels[kind]);
}

QString UndoChangeTextProperty::name() const
{
    return kindLabel(kind);
}

// Takes the new value, which is shared by all texts, or the old value at this text's index.
// Switches are brought to exactly 0 or 1, and a kind without a field changes nothing.
void UndoChangeTextProperty::write(TextShape *t, int index, bool useNew)
{
    if (kind == TextProp_Font) {
        t->font = useNew ? newFont : oldFonts[index];
    } else if (isFloatKind(kind)) {
        *floatField(t, kind) = useNew ? newValue.f : oldFloats[index];
    } else if (isIntKind(kind)) {
        *intField(t, kind) = useNew ? newValue.i : oldInts[index];
    } else if (uint8_t *field = switchField(t, kind)) {
        *field = (useNew ? newValue.i : oldInts[index]) != 0 ? 1 : 0;
    }
    refreshShape(t);
}

// Runs once after the whole list, so a step on fifty texts sends two events and not a hundred.
void UndoChangeTextProperty::finish()
{
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(ShapesTransformed);
}

void UndoChangeTextProperty::redo()
{
    for (int i = 0; i < texts.size(); ++i)
        write(texts[i], i, true);
    finish();
}

void UndoChangeTextProperty::undo()
{
    for (int i = 0; i < texts.size(); ++i)
        write(texts[i], i, false);
    finish();
}

// Called on the newer step, which takes over the older one's starting values and keeps its own new
// value. Height 5 to 6 followed by 6 to 8 becomes 5 to 8.
bool UndoChangeTextProperty::mergeWith(UndoNode *previous)
{
    if (previous->mergeId() != UndoMerge_TextProperty)
        return false;
    auto *older = static_cast<UndoChangeTextProperty *>(previous);
    // Only font, height and the two spacings merge. The text lists must be equal in order too,
    // since the old values taken over are matched by index.
    if (older->kind != kind || kind < TextProp_Font || kind > TextProp_LineSpacing || older->texts != texts)
        return false;
    if (kind == TextProp_Font)
        oldFonts = older->oldFonts;
    else
        oldFloats = older->oldFloats;
    return true;
}

// ---- UndoChangeTextString ----

UndoChangeTextString::UndoChangeTextString(TextShape *text, const QString &newString)
    : text(text), oldString(text->text), newString(newString)
{
    redo();
}

UndoChangeTextString::~UndoChangeTextString() = default;

void UndoChangeTextString::apply(const QString &s)
{
    text->setText(s);
    refreshShape(text);
    LaserEvent::send(ShapesEdited);
}

void UndoChangeTextString::redo()
{
    apply(newString);
}

void UndoChangeTextString::undo()
{
    apply(oldString);
}

// ---- UndoChangeTextBend ----

UndoChangeTextBend::UndoChangeTextBend(TextShape *text, bool newBend, const Point2 &newPoint)
    : text(text), oldBend(text->bend != 0), newBend(newBend), oldPoint(text->bendPoint), newPoint(newPoint)
{
    apply(newBend, newPoint);
}

UndoChangeTextBend::~UndoChangeTextBend() = default;

// Named after the state the step sets, so switching the bend off reads as "Clear text bend" even
// while it is being undone.
QString UndoChangeTextBend::name() const
{
    return newBend ? QStringLiteral("Set text bend") : QStringLiteral("Clear text bend");
}

void UndoChangeTextBend::apply(bool bend, const Point2 &point)
{
    // The layout reads the same switch that the file stores.
    text->bend = bend ? 1 : 0;
    text->bendPoint = point;
    refreshShape(text);
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(ShapesTransformed);
}

void UndoChangeTextBend::redo()
{
    apply(newBend, newPoint);
}

void UndoChangeTextBend::undo()
{
    apply(oldBend, oldPoint);
}

bool UndoChangeTextBend::mergeWith(UndoNode *previous)
{
    if (previous->mergeId() != UndoMerge_TextBend)
        return false;
    auto *older = static_cast<UndoChangeTextBend *>(previous);
    oldBend = older->oldBend;
    oldPoint = older->oldPoint;
    return true;
}

// ---- UndoEditTextShape ----

UndoEditTextShape::UndoEditTextShape(TextShape *text, const TextShape &edited)
    : text(text), before(std::make_unique<TextShape>()), after(std::make_unique<TextShape>())
{
    // Both states are full copies, so later changes to the live text or to the caller's edited
    // shape do not reach them.
    before->copyFrom(*text);
    after->copyFrom(edited);
    redo();
}

// Defined here because the header only forward declares TextShape, and unique_ptr needs the
// complete type to delete it.
UndoEditTextShape::~UndoEditTextShape() = default;

void UndoEditTextShape::apply(const TextShape &state)
{
    text->copyFrom(state);
    LaserEvent::send(TextOrLayerEdited);
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent::send(RepaintCanvas);
}

void UndoEditTextShape::redo()
{
    apply(*after);
}

void UndoEditTextShape::undo()
{
    apply(*before);
}

// ---- UndoApplyPathToText ----

UndoApplyPathToText::UndoApplyPathToText(TextShape *text, Shape *path)
    : text(text), savedTransform(text->transform), path(path)
{
    redo();
}

UndoApplyPathToText::~UndoApplyPathToText() = default;

QString UndoApplyPathToText::name() const
{
    return QCoreApplication::translate("UndoApplyPathToText", "Apply Path to Text",
                                       "undo name for 'Apply Path to Text'");
}

void UndoApplyPathToText::redo()
{
    // Keeps only the translation of the text. A text rotated by 30 degrees at (40, 25) becomes
    // unrotated at (40, 25) before it is linked; the full matrix stays in savedTransform for undo.
    Matrix2 placed = Matrix2::identity;
    placed.e = savedTransform.e;
    placed.f = savedTransform.f;
    text->setTransform(placed);
    linkShapePair(text, path, document());
    path->invalidate();
    lightRefresh(text);
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(ShapesTransformed);
}

void UndoApplyPathToText::undo()
{
    // The link is taken off before the old matrix returns, the reverse of the order in redo.
    unlinkShapePair(text, path, document());
    text->setTransform(savedTransform);
    path->invalidate();
    lightRefresh(text);
    LaserEvent::send(ShapesEdited);
    LaserEvent::send(ShapesTransformed);
}

// ---- UndoRemoveBackupPath ----

UndoRemoveBackupPath::UndoRemoveBackupPath(TextShape *text)
    : text(text), savedMissingFontName(text->missingFontName), savedMissingFontFlags(text->missingFontFlags)
{
    redo();
}

UndoRemoveBackupPath::~UndoRemoveBackupPath() = default;

void UndoRemoveBackupPath::redo()
{
    text->useBackupPath = 0;
    // Moves the outline out instead of copying it, so the text holds none while the removal is in
    // effect and this step is its sole owner.
    savedBackupPath = std::move(text->backupPath);
    text->missingFontName.clear();
    text->missingFontFlags = 0;
    removed = true;
    refreshShape(text);
    LaserEvent::send(ShapesEdited);
}

void UndoRemoveBackupPath::undo()
{
    // The switch is set to 1 and not to a remembered value, so the step is meant for a text that
    // was using its saved outline when the step was built.
    text->useBackupPath = 1;
    text->backupPath = std::move(savedBackupPath);
    text->missingFontName = savedMissingFontName;
    text->missingFontFlags = savedMissingFontFlags;
    removed = false;
    refreshShape(text);
    LaserEvent::send(ShapesEdited);
}

// ---- UndoBakeVariableText ----

UndoBakeVariableText::UndoBakeVariableText(const QList<Shape *> &shapes)
{
    // The global switch is on only while the values are evaluated, whatever its setting was, and
    // is put back before redo touches any shape.
    const bool wasOn = variableTextEnabled;
    variableTextEnabled = true;
    // Looks only at the shapes handed in and does not descend into groups. Shapes with mode 0 have
    // nothing to evaluate and are left out.
    for (Shape *s : shapes) {
        if (s->type() == ShapeType::Text) {
            auto *t = static_cast<TextShape *>(s);
            // The evaluated string is stored, so a later redo writes the same characters again
            // even if the variable would by then give another value.
            if (t->variableMode != 0)
                texts.append({t, t->text, t->displayText(), t->variableMode});
        } else if (s->type() == ShapeType::BarCode) {
            auto *b = static_cast<BarCodeShape *>(s);
            if (b->variableMode != 0)
                barcodes.append({b, b->content, b->evaluatedText(), b->variableMode});
        }
    }
    variableTextEnabled = wasOn;
    redo();
}

UndoBakeVariableText::~UndoBakeVariableText() = default;

// Content and mode change together: the evaluated string goes with mode 0, which stops further
// evaluation, and the old string with its old mode. Putting back one without the other would leave
// a template shown as plain text, or a fixed value treated as a template.
void UndoBakeVariableText::apply(bool baked)
{
    for (const BakedText &b : std::as_const(texts)) {
        b.text->setText(baked ? b.bakedString : b.oldString);
        b.text->variableMode = baked ? 0 : b.oldMode;
        b.text->invalidate();
        LaserEvent::send(ShapesTransformed);
    }
    for (const BakedBarCode &b : std::as_const(barcodes)) {
        b.barcode->content = baked ? b.bakedContent : b.oldContent;
        lightRefresh(b.barcode);
        b.barcode->invalidate();
        b.barcode->variableMode = baked ? 0 : b.oldMode;
        lightRefresh(b.barcode);
        b.barcode->invalidate();
        LaserEvent::send(ShapesTransformed);
    }
    LaserEvent::send(ShapesEdited);
}

void UndoBakeVariableText::redo()
{
    apply(true);
}

void UndoBakeVariableText::undo()
{
    apply(false);
}
