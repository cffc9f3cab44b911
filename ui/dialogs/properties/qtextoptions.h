#pragma once

// Stand-in for the main window's text options bar until the main window
// lands: the font, height, spacing and flags new texts take, and the text
// the bar shows. It has no controls yet.

#include "model/shapes/fontentry.h"

#include <cstdint>

class TextShape;

class QTextOptions
{
public:
    // The font is the preferences' default font name, or "Arial" without
    // preferences.
    QTextOptions();

    // A new text with the bar's settings and an empty string; the caller
    // owns it.
    TextShape *createTextShape() const;
    // The text the bar shows and edits (not owned); null clears it.
    // existing: the text is in the document, so edits go through undo steps.
    void setTextShape(TextShape *text, bool existing);
    TextShape *textShape() const { return m_text; }
    bool textShapeExisting() const { return m_existing; }

    FontEntry font;
    float height = 10.0f;       // mm
    float letterSpacing = 0.0f; // percent of the design size
    float lineSpacing = 0.0f;   // percent of the line spacing
    int32_t alignH = 0;
    int32_t alignV = 0;
    bool bold = false;
    bool italic = false;
    bool weld = true;

private:
    TextShape *m_text = nullptr;
    bool m_existing = false;
};
