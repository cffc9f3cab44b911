// The text options bar: its stored values, the texts it loads, and every
// change written into them as one undo step or directly.

#include "ui/text/qtextoptions.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/textshape.h"
#include "model/undo/undohooks.h"
#include "model/undo/undotextcommands.h"
#include "ui/text/qtextoptionsform.h"
#include "ui/text/qvtfontcombobox.h"
#include "ui/widgets/qnumentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Texts that show the outline saved for a missing font are not edited here.
TextShape *plainText(Shape *shape)
{
    // The type is checked before the cast, and null passes through as null, so callers can hand in
    // any shape.
    if (!shape || shape->type() != ShapeType::Text)
        return nullptr;
    auto *text = static_cast<TextShape *>(shape);
    return text->useBackupPath ? nullptr : text;
}

// A NaN equals nothing, not even another NaN, so a text holding one counts as different and gets
// the new value.
bool sameFloat(float a, float b)
{
    return !std::isnan(a) && !std::isnan(b) && a == b;
}

// Any kind other than height and letter spacing yields the line spacing, so only the three number
// kinds may be passed.
float *floatOf(TextShape *text, int32_t kind)
{
    switch (kind) {
    case TextProp_Height: return &text->height;
    case TextProp_LetterSpacing: return &text->letterSpacing;
    default: return &text->lineSpacing;
    }
}

// The direct write, used when no undo step is made. Switches are stored as exactly 0 or 1, and a
// kind without a case changes nothing. Redrawing is left to the caller, which does it once after
// the last text.
void writeInto(TextShape *text, int32_t kind, int32_t value)
{
    const auto flag = uint8_t(value != 0 ? 1 : 0);
    switch (kind) {
    case TextProp_AlignH: text->alignH = value; break;
    case TextProp_AlignV: text->alignV = value; break;
    case TextProp_Bold: text->bold = flag; break;
    case TextProp_Italic: text->italic = flag; break;
    case TextProp_Weld: text->weld = flag; break;
    case TextProp_BendDistort: text->bendDistort = flag; break;
    case TextProp_ForceCase: text->forceCase = flag; break;
    case TextProp_Eval: text->variableMode = value; break;
    case TextProp_VariableOffset: text->variableOffset = value; break;
    case TextProp_RightToLeft: text->rtl = flag; break;
    default: break;
    }
}

// The command has made its change when built; without a history it is
// only not kept.
void pushUndo(UndoNode *step)
{
    // Callers must not touch the step afterwards, since without an undo manager it is already
    // deleted.
    if (UndoManager *undo = appState().undoManager)
        undo->push(step);
    else
        delete step;
}

// The range test depends on the order of the property kinds: everything numbered from Bold to
// ForceCase counts as a switch. RightToLeft lies outside that range and is named separately. A new
// kind placed between them would be treated as on or off.
bool isSwitch(int32_t kind)
{
    return (kind >= TextProp_Bold && kind <= TextProp_ForceCase) || kind == TextProp_RightToLeft;
}

} // namespace

QTextOptions::QTextOptions(QWidget *parent) : QFrame(parent), ui(std::make_unique<Ui::QTextOptions>())
{
    // The form's widgets exist only after this call, so every use of them comes later.
    ui->setupUi(this);
    ui->sbHeight->setUnitMode(0);
    // The height entry gets a range for 0 and another for 1, the two modes updateUnits switches
    // between.
    ui->sbHeight->setRange(0.01f, 2000.0f, 2.5f, 2, 0);
    ui->sbHeight->setRange(0.001f, 75.0f, 0.0625f, 4, 1);
    ui->sbHeight->setDisplayValue(25.0f);
    ui->sbLetterSpacing->setUnitMode(2);
    ui->sbLetterSpacing->setRange(-50.0f, 150.0f, 1.0f, 2, 2);
    ui->sbLetterSpacing->setDisplayValue(0.0f);
    ui->sbLineSpacing->setUnitMode(2);
    ui->sbLineSpacing->setRange(-100.0f, 300.0f, 2.5f, 2, 2);
    ui->sbLineSpacing->setDisplayValue(0.0f);

    // Without preferences the bar starts on Arial and keeps the height set above.
    const AppPrefs *prefs = appState().prefs;
    setFontByName(prefs ? prefs->defaultFontName : QStringLiteral("Arial"));
    if (prefs)
        ui->sbHeight->setValueInUnits(prefs->defaultFontHeight, 0);
    popupOpen = false;
    // The fields are filled from the widgets once font and height are in place, so both sides
    // start out equal. The form's initial checks and alignments thereby become the settings of the
    // first new text.
    readControls();
    // Slots are matched by the pattern on_, object name, signal name. Renaming a slot or a widget
    // breaks the link without a compile error. Connecting after the setup above keeps those
    // initial changes away from the slots.
    QMetaObject::connectSlotsByName(this);
    // This slot's name does not follow the pattern, so it is connected by hand.
    connect(ui->fcFont, &QVTFontComboBox::currentVTFontChanged, this, &QTextOptions::onCurrentFontChanged);
}

// Defined here because the header only forward-declares the form class, and unique_ptr needs the
// complete type to delete it.
QTextOptions::~QTextOptions() = default;

void QTextOptions::readControls()
{
    // Kerning is turned on in the bar's copy, not in the chooser's entry.
    font = ui->fcFont->currentFont;
    font.font.setKerning(true);
    height = ui->sbHeight->valueInUnits(0, false);
    letterSpacing = ui->sbLetterSpacing->evaluateText(false);
    lineSpacing = ui->sbLineSpacing->evaluateText(false);
    hAlign = ui->cbHAlign->currentIndex();
    vAlign = ui->cbVAlign->currentIndex();
    evalType = ui->cbEvalType->currentIndex();
    bold = ui->cbBold->isChecked();
    italic = ui->cbItalic->isChecked();
    weld = ui->cbWeld->isChecked();
    distort = ui->cbDistort->isChecked();
    rightToLeft = ui->cbRTL->isChecked();
    forceUpperCase = ui->cbForceUpperCase->isChecked();
    variableOffset = ui->sbVariableOffset->value();
}

TextShape *QTextOptions::createTextShape()
{
    // With the preference on, the input direction replaces the stored one for each new text.
    // Otherwise the stored direction is used as it stands.
    const AppPrefs *prefs = appState().prefs;
    if (prefs && prefs->enableRTL)
        rightToLeft = inputLocaleIsRightToLeft();
    auto *text = new TextShape;
    text->font = font;
    text->height = height;
    text->letterSpacing = letterSpacing;
    text->lineSpacing = lineSpacing;
    text->alignH = hAlign;
    text->alignV = vAlign;
    text->bold = bold ? 1 : 0;
    text->italic = italic ? 1 : 0;
    text->weld = weld ? 1 : 0;
    text->bendDistort = distort ? 1 : 0;
    text->rtl = rightToLeft ? 1 : 0;
    text->forceCase = forceUpperCase ? 1 : 0;
    // Variable text is chosen on a text that exists, never inherited.
    text->variableMode = 0;
    text->variableOffset = variableOffset;
    // Defaults set while another text was loaded are this text's.
    if (m_pendingFamily) {
        // Only the new text gets the waiting font. The bar's own font and height still mirror the
        // loaded text, and follow when the new text is loaded through loadFrom.
        text->font = fontRegistry().fontOrStandIn(*m_pendingFamily);
        text->font.font.setKerning(true);
    }
    if (m_pendingHeight)
        text->height = *m_pendingHeight;
    // The defaults are used up by one text, so a later one takes the bar's stored values again.
    m_pendingFamily.reset();
    m_pendingHeight.reset();
    text->setText(QString());
    return text;
}

// Fills the stored values only. Callers follow it with updateControls, or the widgets would go on
// showing the previous text.
void QTextOptions::loadFrom(const TextShape &text)
{
    font = text.font;
    font.font.setKerning(true);
    height = text.height;
    letterSpacing = text.letterSpacing;
    lineSpacing = text.lineSpacing;
    hAlign = text.alignH;
    vAlign = text.alignV;
    evalType = text.variableMode;
    bold = text.bold != 0;
    italic = text.italic != 0;
    weld = text.weld != 0;
    distort = text.bendDistort != 0;
    rightToLeft = text.rtl != 0;
    forceUpperCase = text.forceCase != 0;
    variableOffset = text.variableOffset;
}

void QTextOptions::setTextShape(TextShape *text, bool undoable)
{
    // A text with a backup path becomes null here and is handled as if no text had been given.
    TextShape *plain = plainText(text);
    textShapes.clear();
    recordUndo = undoable;
    if (!plain) {
        // The list is already empty at this point, so defaults that waited behind the previous
        // text can be taken. If none wait, the last text's values remain: after a 40 mm text, the
        // next new one is 40 mm too.
        takePendingDefaults();
        setEnabled(false);
        return;
    }
    textShapes.append(plain);
    setEnabled(true);
    loadFrom(*plain);
    updateControls();
}

bool QTextOptions::letGoOfTexts(const std::function<bool(const TextShape *)> &stays)
{
    bool went = false;
    // Runs from the end so that a removal does not shift the entries still to be visited.
    for (qsizetype i = textShapes.size() - 1; i >= 0; --i) {
        if (stays(textShapes.at(i)))
            continue;
        textShapes.removeAt(i);
        // The open list's saved fonts stay paired with their texts.
        if (i < savedFonts.size())
            savedFonts.removeAt(i);
        went = true;
    }
    // Emptying goes through setTextShape, which also takes waiting defaults and disables the bar.
    // A bar that had no texts to begin with is left as it is.
    if (went && textShapes.isEmpty())
        setTextShape(nullptr, false);
    return went;
}

// Once the filter has run, the casts below are valid because only plain texts remain. The list is
// a copy, so the caller's selection is not altered.
void QTextOptions::setTextShapes(QList<::Shape *> shapes)
{
    for (qsizetype i = shapes.size() - 1; i >= 0; --i) {
        if (!plainText(shapes.at(i)))
            shapes.removeAt(i);
    }
    // None or one left is handed to the single-text path. A rectangle and one text end up there,
    // while a rectangle and two texts continue below.
    if (shapes.size() < 2) {
        setTextShape(shapes.isEmpty() ? nullptr : static_cast<TextShape *>(shapes.first()), true);
        return;
    }
    textShapes.clear();
    for (::Shape *shape : std::as_const(shapes))
        textShapes.append(static_cast<TextShape *>(shape));
    setEnabled(true);
    recordUndo = true;
    // The bar shows the first text's values. The others keep their own until a control is changed.
    loadFrom(*textShapes.first());
    updateControls();
}

void QTextOptions::updateControls()
{
    // One locked text locks the controls for the whole selection, because a change is written into
    // all texts. One text on a path is enough to block line spacing.
    bool locked = false;
    bool lineSpacingBlocked = false;
    for (const TextShape *text : std::as_const(textShapes)) {
        locked = locked || text->isLocked();
        lineSpacingBlocked = lineSpacingBlocked || text->isLocked() || text->path;
    }
    // Bold is drawn by system fonts only; the last text decides.
    const bool boldBlocked = !textShapes.isEmpty() && textShapes.last()->font.isShx();

    // Setting an index or a value emits the same signals as a user's choice, and without the guard
    // these would be written back into the texts. Restoring the previous state instead of false
    // keeps a guard raised by a caller in force.
    const bool wasUpdating = std::exchange(updating, true);
    ui->fcFont->setCurrentFont(font);
    ui->sbHeight->setValueInUnits(height, 0);
    ui->sbLetterSpacing->setDisplayValue(letterSpacing);
    ui->sbLineSpacing->setDisplayValue(lineSpacing);
    ui->cbHAlign->setCurrentIndex(hAlign);
    ui->cbVAlign->setCurrentIndex(vAlign);
    ui->cbEvalType->setCurrentIndex(evalType);
    ui->cbBold->setChecked(bold);
    ui->cbItalic->setChecked(italic);
    ui->cbWeld->setChecked(weld);
    ui->cbDistort->setChecked(distort);
    ui->cbRTL->setChecked(rightToLeft);
    ui->cbForceUpperCase->setChecked(forceUpperCase);
    ui->sbVariableOffset->setValue(variableOffset);

    const QList<QWidget *> controls = {ui->fcFont, ui->sbHeight, ui->sbLetterSpacing, ui->sbLineSpacing,
                                       ui->cbHAlign, ui->cbVAlign, ui->cbEvalType, ui->cbBold,
                                       ui->cbItalic, ui->cbWeld, ui->cbDistort, ui->cbRTL,
                                       ui->cbForceUpperCase, ui->sbVariableOffset};
    // The general state goes first. Run after the two narrower blocks, this loop would enable line
    // spacing and bold again.
    for (QWidget *control : controls)
        control->setEnabled(!locked);
    if (lineSpacingBlocked)
        ui->sbLineSpacing->setEnabled(false);
    if (boldBlocked)
        ui->cbBold->setEnabled(false);
    const AppPrefs *prefs = appState().prefs;
    ui->cbRTL->setVisible(prefs && prefs->enableRTL);
    updating = wasUpdating;
}

void QTextOptions::setFontByName(const QString &family)
{
    const FontRegistry &registry = fontRegistry();
    // A family that is not installed would be saved under a name no load
    // finds: the one the system draws in its place stands in.
    if (registry.contains(family))
        ui->fcFont->setCurrentFont(family);
    else
        ui->fcFont->setCurrentFont(registry.fontOrStandIn(family));
    // Read back from the chooser, so the bar holds the entry the chooser settled on and not merely
    // the requested name.
    font = ui->fcFont->currentFont;
}

void QTextOptions::setNewTextDefaults(const std::optional<QString> &family, std::optional<float> heightMm)
{
    // A value that is not given leaves an earlier waiting one in place. Setting only the height
    // does not drop a family already waiting.
    if (family)
        m_pendingFamily = family;
    if (heightMm)
        m_pendingHeight = heightMm;
    if (textShapes.isEmpty())
        takePendingDefaults();
}

void QTextOptions::takePendingDefaults()
{
    // With nothing waiting the controls are not touched.
    if (!m_pendingFamily && !m_pendingHeight)
        return;
    if (m_pendingFamily)
        setFontByName(*m_pendingFamily);
    if (m_pendingHeight)
        height = *m_pendingHeight;
    m_pendingFamily.reset();
    m_pendingHeight.reset();
    updateControls();
}

void QTextOptions::updateUnits()
{
    // Device modes 0 and 1 show height in mode 0, and higher ones in mode 1. The stored height
    // stays in mm, and updateControls shows it again in the chosen unit.
    ui->sbHeight->setUnitMode(appState().deviceUnits.mode > 1 ? 1 : 0);
    updateControls();
}

void QTextOptions::retranslate()
{
    // The form's texts would reach the loaded texts as a choice: applied
    // under the guard, then the stored values shown again.
    const bool wasUpdating = std::exchange(updating, true);
    ui->retranslateUi(this);
    updating = wasUpdating;
    updateControls();
}

void QTextOptions::refreshShapes()
{
    if (textShapes.isEmpty())
        return;
    for (TextShape *text : std::as_const(textShapes))
        refreshShape(text);
    // The events go out once after the loop, not once per text.
    LaserEvent::send(RepaintCanvas);
    LaserEvent::send(ShapesTransformed);
}

void QTextOptions::setVariableTextHidden(bool hide)
{
    ui->cbEvalType->setVisible(!hide);
    ui->sbVariableOffset->setVisible(!hide);
    ui->lblVariableOffset->setVisible(!hide);
}

void QTextOptions::changeProperty(int32_t kind, int32_t value)
{
    // Stops the signals that updateControls and retranslate cause by setting widgets.
    if (updating)
        return;
    const bool on = value != 0;
    // The bar's value is stored before the texts are looked at, so a choice made with no text
    // loaded still applies to the next new one. A kind without a case ends here and never reaches
    // an undo step.
    switch (kind) {
    case TextProp_AlignH: hAlign = value; break;
    case TextProp_AlignV: vAlign = value; break;
    case TextProp_Bold: bold = on; break;
    case TextProp_Italic: italic = on; break;
    case TextProp_Weld: weld = on; break;
    case TextProp_BendDistort: distort = on; break;
    case TextProp_ForceCase: forceUpperCase = on; break;
    case TextProp_Eval: evalType = value; break;
    case TextProp_VariableOffset: variableOffset = value; break;
    case TextProp_RightToLeft: rightToLeft = on; break;
    default: return;
    }
    if (textShapes.isEmpty())
        return;
    // Building the step already changes the texts, so this branch returns without writing or
    // refreshing. Switches pass the bool, so any nonzero value counts as on.
    if (recordUndo) {
        UndoNode *step = nullptr;
        if (kind == TextProp_AlignH)
            step = new UndoChangeTextProperty(textShapes, value, UndoChangeTextProperty::AlignH);
        else if (kind == TextProp_AlignV)
            step = new UndoChangeTextProperty(textShapes, value, UndoChangeTextProperty::AlignV);
        else if (isSwitch(kind))
            step = new UndoChangeTextProperty(textShapes, on, kind);
        else
            step = new UndoChangeTextProperty(textShapes, value, kind);
        pushUndo(step);
        return;
    }
    for (TextShape *text : std::as_const(textShapes))
        writeInto(text, kind, value);
    refreshShapes();
}

void QTextOptions::numberFinished(int32_t kind)
{
    if (updating)
        return;
    // The entry and the stored field are chosen by the same kind, with line spacing as the
    // fallback in both, and must stay matched. Height is read in mm whatever unit is displayed.
    QNumEntry *entry = kind == TextProp_Height          ? ui->sbHeight
                       : kind == TextProp_LetterSpacing ? ui->sbLetterSpacing
                                                        : ui->sbLineSpacing;
    const float value = kind == TextProp_Height ? entry->valueInUnits(0, true) : entry->evaluateText(true);
    float &stored = kind == TextProp_Height ? height : kind == TextProp_LetterSpacing ? letterSpacing : lineSpacing;
    // Leaving an entry unchanged is no edit; Return in it is one, so a value
    // shown from the first text can be given to all.
    if (sameFloat(value, stored) && !textShapes.isEmpty() && !entry->hasFocus())
        return;
    // Take texts of 10 and 20 mm, shown as 10. Leaving the entry returned above and changed
    // neither. Return, with the focus still in the entry, arrives here and sets both to 10.
    stored = value;
    if (textShapes.isEmpty())
        return;
    // If every text already has the value, no empty undo step is recorded.
    bool differs = false;
    for (TextShape *text : std::as_const(textShapes))
        differs = differs || !sameFloat(*floatOf(text, kind), value);
    if (!differs)
        return;
    if (recordUndo) {
        pushUndo(new UndoChangeTextProperty(textShapes, value, kind));
        return;
    }
    for (TextShape *text : std::as_const(textShapes))
        *floatOf(text, kind) = value;
    refreshShapes();
}

// Keeps texts that already have the font out of the undo step. With no texts loaded the result is
// empty too.
QList<TextShape *> QTextOptions::textsWithoutFont(const FontEntry &f) const
{
    QList<TextShape *> changed;
    for (TextShape *text : textShapes) {
        if (text->font != f)
            changed.append(text);
    }
    return changed;
}

void QTextOptions::writeFont(const FontEntry &f)
{
    // Writes into every loaded text, including those that have the font already, and makes no undo
    // step.
    for (TextShape *text : std::as_const(textShapes))
        text->font = f;
    refreshShapes();
}

void QTextOptions::fcFont_CurrentIndexChanged(int)
{
}

void QTextOptions::on_sbHeight_editingFinished()
{
    numberFinished(TextProp_Height);
}

void QTextOptions::on_sbLetterSpacing_editingFinished()
{
    numberFinished(TextProp_LetterSpacing);
}

void QTextOptions::on_sbLineSpacing_editingFinished()
{
    numberFinished(TextProp_LineSpacing);
}

// This signal also comes when code changes the index, so the slot depends on the updating guard.
void QTextOptions::on_cbHAlign_currentIndexChanged(int index)
{
    changeProperty(TextProp_AlignH, index);
}

void QTextOptions::on_cbVAlign_currentIndexChanged(int index)
{
    changeProperty(TextProp_AlignV, index);
}

void QTextOptions::on_fcFont_highlighted(int index)
{
    // An index below zero stands for no entry. The font itself comes from the chooser, not from
    // the index.
    if (updating || index < 0)
        return;
    const FontEntry highlighted = ui->fcFont->highlightedFont;
    // With no text loaded this is empty and the function ends, so merely highlighting a font does
    // not change the one for new texts.
    const QList<TextShape *> changed = textsWithoutFont(highlighted);
    if (changed.isEmpty())
        return;
    font = highlighted;
    font.font.setKerning(true);
    // While the list is open fonts are written directly, so moving over ten entries leaves no undo
    // steps. Closing the list puts the saved fonts back.
    if (recordUndo && !popupOpen)
        pushUndo(new UndoChangeTextProperty(changed, font));
    else
        writeFont(font);
}

// Qt emits clicked for user actions and not for setChecked, so refreshing the check boxes does not
// lead here.
void QTextOptions::on_cbBold_clicked(bool checked)
{
    changeProperty(TextProp_Bold, checked);
}

void QTextOptions::on_cbItalic_clicked(bool checked)
{
    changeProperty(TextProp_Italic, checked);
}

void QTextOptions::on_cbWeld_clicked(bool checked)
{
    changeProperty(TextProp_Weld, checked);
}

void QTextOptions::on_cbDistort_clicked(bool checked)
{
    changeProperty(TextProp_BendDistort, checked);
}

void QTextOptions::on_cbRTL_clicked(bool checked)
{
    changeProperty(TextProp_RightToLeft, checked);
}

void QTextOptions::on_cbEvalType_currentIndexChanged(int index)
{
    changeProperty(TextProp_Eval, index);
}

void QTextOptions::on_sbVariableOffset_valueChanged(int value)
{
    changeProperty(TextProp_VariableOffset, value);
}

void QTextOptions::on_fcFont_popupStateChanged(bool open)
{
    // Only a real change from closed to open saves the fonts. A repeated open signal would
    // otherwise save previewed fonts as the texts' own.
    if (open && !popupOpen) {
        textQuickPreview = true;
        savedFonts.clear();
        // Fonts are saved in the order of the texts, because closing pairs them again by index.
        for (const TextShape *text : std::as_const(textShapes))
            savedFonts.append(text->font);
        popupOpen = true;
    } else if (!open && popupOpen) {
        textQuickPreview = false;
        // Texts in Arial and Times, both previewed in Courier, return to Arial and Times here, and
        // the bar returns to Arial. A choice reported after the close is thus compared with the
        // texts' own fonts. The smaller size keeps the index valid in both lists.
        const qsizetype n = std::min(savedFonts.size(), textShapes.size());
        for (qsizetype i = 0; i < n; ++i)
            textShapes[i]->font = savedFonts.at(i);
        // With no text loaded nothing was previewed: the bar keeps its font
        // rather than an empty one the next text would take.
        if (!savedFonts.isEmpty())
            font = savedFonts.first();
        refreshShapes();
        LaserEvent::send(FocusCanvas);
        popupOpen = false;
    } else {
        popupOpen = open;
    }
}

void QTextOptions::onCurrentFontChanged(FontEntry f)
{
    if (updating || f.family.isEmpty())
        return;
    // The argument serves only to reject an empty family. The font applied is the chooser's
    // current one.
    const FontEntry chosen = ui->fcFont->currentFont;
    const QList<TextShape *> changed = textsWithoutFont(chosen);
    // Stored before the early return, so a font chosen with no text loaded is used for the next
    // new text.
    font = chosen;
    font.font.setKerning(true);
    if (changed.isEmpty() || textShapes.isEmpty())
        return;
    if (recordUndo)
        pushUndo(new UndoChangeTextProperty(changed, font));
    else
        writeFont(font);
    // Whether bold is available depends on the font just applied, so the enabled states are worked
    // out again.
    updateControls();
}

void QTextOptions::on_cbForceUpperCase_clicked(bool checked)
{
    changeProperty(TextProp_ForceCase, checked);
}
