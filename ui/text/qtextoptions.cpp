// The text options bar: new texts from its settings, the texts it loads.

#include "ui/dialogs/properties/qtextoptions.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/textshape.h"

namespace {

// Texts that follow a converted outline are not edited through the bar.
TextShape *plainText(Shape *shape)
{
    if (!shape || shape->type() != ShapeType::Text)
        return nullptr;
    auto *text = static_cast<TextShape *>(shape);
    return text->backupPath ? nullptr : text;
}

} // namespace

QTextOptions::QTextOptions(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("QTextOptions"));
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
    setLineWidth(0);
    const AppPrefs *prefs = appState().prefs;
    // A family that is not installed would be saved under a name no load
    // finds: the one the system draws in its place stands in.
    font = fontRegistry().fontOrStandIn(prefs ? prefs->defaultFontName : QStringLiteral("Arial"));
    retranslate();
}

QTextOptions::~QTextOptions() = default;

TextShape *QTextOptions::createTextShape() const
{
    auto *text = new TextShape;
    text->font = font;
    text->height = height;
    text->letterSpacing = letterSpacing;
    text->lineSpacing = lineSpacing;
    text->alignH = alignH;
    text->alignV = alignV;
    text->bold = bold ? 1 : 0;
    text->italic = italic ? 1 : 0;
    text->weld = weld ? 1 : 0;
    text->bendDistort = bendDistort ? 1 : 0;
    text->rtl = rtl ? 1 : 0;
    text->forceCase = forceCase ? 1 : 0;
    text->variableOffset = variableOffset;
    text->variableMode = 0;
    text->setText(QString());
    return text;
}

void QTextOptions::setTextShape(TextShape *text, bool existing)
{
    TextShape *plain = plainText(text);
    m_texts.clear();
    m_existing = existing;
    if (!plain) {
        setEnabled(false);
        return;
    }
    m_texts.append(plain);
    setEnabled(true);
    copyFrom(*plain);
    updateControls();
}

void QTextOptions::setTextShapes(QList<::Shape *> shapes)
{
    QList<TextShape *> texts;
    for (::Shape *shape : shapes) {
        if (TextShape *text = plainText(shape))
            texts.append(text);
    }
    if (texts.size() < 2) {
        setTextShape(texts.value(0), true);
        return;
    }
    m_texts = texts;
    m_existing = true;
    setEnabled(true);
    copyFrom(*texts.first());
    updateControls();
}

void QTextOptions::copyFrom(const TextShape &text)
{
    font = text.font;
    font.font.setKerning(true);
    height = text.height;
    letterSpacing = text.letterSpacing;
    lineSpacing = text.lineSpacing;
    alignH = text.alignH;
    alignV = text.alignV;
    variableMode = text.variableMode;
    bold = text.bold != 0;
    italic = text.italic != 0;
    weld = text.weld != 0;
    bendDistort = text.bendDistort != 0;
    rtl = text.rtl != 0;
    forceCase = text.forceCase != 0;
    variableOffset = text.variableOffset;
}

void QTextOptions::updateControls()
{
}

void QTextOptions::refreshUnits()
{
    updateControls();
}

void QTextOptions::retranslate()
{
    setWindowTitle(tr("Font"));
}
