// The text options stand-in: new texts from its settings, the shown text.

#include "ui/dialogs/properties/qtextoptions.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/textshape.h"

QTextOptions::QTextOptions()
{
    const AppPrefs *prefs = appState().prefs;
    const QString family = prefs ? prefs->defaultFontName : QStringLiteral("Arial");
    // The entry's three name-bearing parts are set from the same family so that they agree.
    font.family = family;
    font.displayName = family;
    font.font = QFont(family);
}

TextShape *QTextOptions::createTextShape() const
{
    auto *text = new TextShape;
    text->font = font;
    text->height = height;
    text->letterSpacing = letterSpacing;
    text->lineSpacing = lineSpacing;
    text->alignH = alignH;
    text->alignV = alignV;
    // The shape keeps its flags as numbers, hence the explicit 1 or 0.
    text->bold = bold ? 1 : 0;
    text->italic = italic ? 1 : 0;
    text->weld = weld ? 1 : 0;
    text->setText(QString());
    return text;
}

void QTextOptions::setTextShape(TextShape *text, bool existing)
{
    m_text = text;
    // Null forces the flag to false, so textShapeExisting() can be true only while textShape() is
    // not null.
    m_existing = text && existing;
}
