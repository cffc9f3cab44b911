#pragma once

// The text options bar: the font, height, spacing and flags new texts take,
// and the texts it shows and edits (one text, or every text of a selection,
// its settings taken from the first). Least form: the bar has no controls
// yet; the font chooser, the entries and writing a change into the texts
// come with the text options' own work, under these names.

#include "model/shapes/fontentry.h"

#include <QFrame>
#include <QList>

#include <cstdint>

class Shape;
class TextShape;

class QTextOptions : public QFrame
{
    Q_OBJECT
public:
    // The font is the preferences' default font name, or "Arial" without
    // preferences.
    explicit QTextOptions(QWidget *parent = nullptr);
    ~QTextOptions() override;

    // A new text with the bar's settings and an empty string; the caller
    // owns it.
    TextShape *createTextShape() const;
    // The text the bar shows and edits (not owned): a text without a backup
    // path counts, anything else clears the bar and disables it, keeping
    // the stored values. existing: the text is in the document, so edits go
    // through undo steps.
    void setTextShape(TextShape *text, bool existing);
    // The texts of a selection (shapes that are not plain texts are left
    // out): none disables the bar, one loads it, more load the first text's
    // settings and keep every text for the bar's changes.
    void setTextShapes(QList<::Shape *> shapes);
    TextShape *textShape() const { return m_texts.isEmpty() ? nullptr : m_texts.first(); }
    const QList<TextShape *> &textShapes() const { return m_texts; }
    bool textShapeExisting() const { return m_existing; }

    // Shows the stored values (after they changed, the units changed or the
    // text dialog closed).
    void updateControls();
    // The height entry in the unit set of the user interface.
    void refreshUnits();
    void updateUnits() { refreshUnits(); }
    void retranslate();

    FontEntry font;
    float height = 10.0f;       // mm
    float letterSpacing = 0.0f; // percent of the design size
    float lineSpacing = 0.0f;   // percent of the line spacing
    int32_t alignH = 0;
    int32_t alignV = 0;
    int32_t variableMode = 0;
    int32_t variableOffset = 0;
    bool bold = false;
    bool italic = false;
    bool weld = true;
    bool bendDistort = false;
    bool rtl = false;
    bool forceCase = false;

private:
    void copyFrom(const TextShape &text);

    QList<TextShape *> m_texts; // not owned
    bool m_existing = false;
};
