#pragma once

// The text options bar: the settings new texts take (font, height, spacing,
// alignment, style switches, variable text), and the texts it is given
// (one text, or every text of a selection, shown from the first). A change
// made in the bar is written into all of them: one undo step for texts in
// the document, directly for a text still being created.

#include "model/shapes/fontentry.h"

#include <QFrame>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Shape;
class TextShape;

namespace Ui {
class QTextOptions;
}

class QTextOptions : public QFrame
{
    Q_OBJECT
public:
    explicit QTextOptions(QWidget *parent = nullptr);
    ~QTextOptions() override;

    Ui::QTextOptions *form() const { return ui.get(); }

    // A new text with the bar's settings, always as plain text; the caller
    // owns it. With "EnableRTL" the direction first follows the input
    // method's language.
    TextShape *createTextShape();
    // The text the bar shows and edits (not owned): a text without a backup
    // path counts, anything else disables the bar, keeping the stored
    // values. recordUndo: the text is in the document, so edits become
    // undo steps.
    void setTextShape(TextShape *text, bool recordUndo);
    // The texts of a selection; shapes that are not plain texts are left
    // out, and none left disables the bar.
    void setTextShapes(QList<::Shape *> shapes);
    TextShape *textShape() const { return textShapes.isEmpty() ? nullptr : textShapes.first(); }
    // Lets go of the loaded texts `stays` turns down (a step took them out
    // of the design and may free them); with none left the bar is emptied
    // as by setTextShape(nullptr). True when one went.
    bool letGoOfTexts(const std::function<bool(const TextShape *)> &stays);

    // Copies every widget into the stored values.
    void readControls();
    // Shows the stored values and the enabled states the loaded texts allow.
    void updateControls();
    // The chooser on that family, or on the installed family the system
    // draws for it; the bar takes the chooser's font.
    void setFontByName(const QString &family);
    // New default font and height (mm) from the settings. With no text
    // loaded the bar takes them at once; a loaded text keeps its own, and
    // they wait for the next new text or for the bar to be emptied.
    void setNewTextDefaults(const std::optional<QString> &family, std::optional<float> heightMm);
    // The height entry in the interface's unit set, then the values shown.
    void updateUnits();
    // The form's texts in the current language; the stored values stay.
    void retranslate();
    // Redraws the loaded texts after a direct change.
    void refreshShapes();
    // The variable-text type and offset controls hidden or shown; values
    // and texts are left alone.
    void setVariableTextHidden(bool hide);

    // The stored values: the next new text's settings and a mirror of the
    // loaded texts.
    FontEntry font;
    float height = 25.0f; // mm
    float letterSpacing = 0.0f;
    float lineSpacing = 0.0f;
    int32_t hAlign = 1;
    int32_t vAlign = 1;
    int32_t evalType = 0;
    bool bold = false;
    bool italic = false;
    bool weld = true;
    bool distort = false;
    bool rightToLeft = false;
    bool forceUpperCase = false;
    int32_t variableOffset = 0;

    QList<TextShape *> textShapes; // not owned
    bool recordUndo = false;
    bool updating = false;
    bool popupOpen = false;
    // The loaded texts' own fonts while the list previews others on them.
    QList<FontEntry> savedFonts;

private slots:
    void fcFont_CurrentIndexChanged(int index);
    void on_sbHeight_editingFinished();
    void on_sbLetterSpacing_editingFinished();
    void on_sbLineSpacing_editingFinished();
    void on_cbHAlign_currentIndexChanged(int index);
    void on_cbVAlign_currentIndexChanged(int index);
    void on_fcFont_highlighted(int index);
    void on_cbBold_clicked(bool checked);
    void on_cbItalic_clicked(bool checked);
    void on_cbWeld_clicked(bool checked);
    void on_cbDistort_clicked(bool checked);
    void on_cbRTL_clicked(bool checked);
    void on_cbEvalType_currentIndexChanged(int index);
    void on_sbVariableOffset_valueChanged(int value);
    void on_fcFont_popupStateChanged(bool open);
    void onCurrentFontChanged(FontEntry f);
    void on_cbForceUpperCase_clicked(bool checked);

private:
    void loadFrom(const TextShape &text);
    // The waiting defaults into the stored values, shown.
    void takePendingDefaults();
    // A switch or choice: stored, then into the loaded texts.
    void changeProperty(int32_t kind, int32_t value);
    // A number entry finished editing.
    void numberFinished(int32_t kind);
    // The texts whose font is not f.
    QList<TextShape *> textsWithoutFont(const FontEntry &f) const;
    void writeFont(const FontEntry &f);

    std::unique_ptr<Ui::QTextOptions> ui;
    std::optional<QString> m_pendingFamily;
    std::optional<float> m_pendingHeight;
};
