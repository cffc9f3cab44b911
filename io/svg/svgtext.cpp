// The SVG "text" element: every text node inside it becomes an editable text
// shape in a system font, placed at a pen that moves right by each node's
// width and jumps where an inner element gives its own x or y.

#include "io/svgtranslator.h"

#include "io/svg/svgprefs.h"
#include "io/svg/svgstyle.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/textmetrics.h"
#include "model/shapes/textshape.h"

#include <QDomElement>

#include <cmath>

namespace {

// The pen advance is measured at this pixel size and scaled to the height.
constexpr int kMeasurePixelSize = 100;

// The first family of a list, without the single quotes around it.
QString cleanFamily(QString family)
{
    if (family.contains(QLatin1Char(','))) {
        const QString first = family.section(QLatin1Char(','), 0, 0);
        if (!first.isEmpty())
            family = first;
    }
    if (family.size() >= 2 && family.startsWith(QLatin1Char('\'')) && family.endsWith(QLatin1Char('\'')))
        family = family.mid(1, family.size() - 2);
    return family;
}

int anchorCode(const QString &anchor)
{
    if (anchor == QLatin1String("middle"))
        return 1;
    if (anchor == QLatin1String("end"))
        return 2;
    return 0;
}

int baselineCode(const QString &baseline)
{
    if (baseline == QLatin1String("top") || baseline == QLatin1String("hanging"))
        return 0;
    if (baseline == QLatin1String("middle") || baseline == QLatin1String("central"))
        return 1;
    return 2;
}

// The style properties that replace an element's own attributes of the
// same name.
void applyProperties(const QMap<QString, QString> &props, QString &family, QString &fontSize,
                     QString &anchor)
{
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        if (it.key() == QLatin1String("font-family"))
            family = it.value();
        else if (it.key() == QLatin1String("font-size"))
            fontSize = it.value();
        else if (it.key() == QLatin1String("text-anchor"))
            anchor = it.value();
    }
}

} // namespace

void SVGTranslator::readText(const QDomElement &element, const Matrix2 &parentMatrix,
                             GroupShape *parent, QColor colour)
{
    // Text directly inside defs has no group to go to and no id to be
    // found by: it is not made at all.
    if (!parent)
        return;
    const Matrix2 m = parseTransform(element) * parentMatrix;
    bool noPaint = false;
    resolveStyle(element, colour, noPaint);
    if (noPaint)
        return;

    const QString xText = element.attribute(QStringLiteral("x"));
    const QString yText = element.attribute(QStringLiteral("y"));
    QString family = element.attribute(QStringLiteral("font-family"));
    QString fontSize = element.attribute(QStringLiteral("font-size"));
    QString fontWeight = element.attribute(QStringLiteral("font-weight"));
    QString baseline = element.attribute(QStringLiteral("alignment-baseline"));
    if (baseline.isEmpty())
        baseline = element.attribute(QStringLiteral("dominant-baseline"));
    QString anchor = element.attribute(QStringLiteral("text-anchor"));

    const QMap<QString, QString> props = collectStyleProperties(element);
    const QString cls = classStyle(element);
    if (!cls.isEmpty()) {
        styleValue(cls, QStringLiteral("font-weight"), fontWeight);
        styleValue(cls, QStringLiteral("font-family"), family);
        styleValue(cls, QStringLiteral("font-size"), fontSize);
    }

    float spacing = 0.0f;
    applyProperties(props, family, fontSize, anchor);
    const auto spacingText = props.constFind(QStringLiteral("letter-spacing"));
    if (spacingText != props.cend()) {
        float value = 0.0f;
        LengthUnit unit = LengthUnit::User;
        if (parseLength(*spacingText, value, unit))
            spacing = lengthToMm(value, unit);
    }
    family = cleanFamily(family);

    float size = 10.0f;
    readLengthKeepingPixels(fontSize, size);
    Point2 pen;
    readLengthKeepingPixels(xText, pen.x);
    readLengthKeepingPixels(yText, pen.y);

    SvgTextState state;
    state.size = size;
    // A size of 0 (a keyword such as "medium" reads as no number) spaces
    // nothing rather than dividing by it.
    state.letterSpacing = size != 0.0f ? (100.0f / size) * spacing * 4.0f : 0.0f;
    state.colour = colour;
    state.family = family;
    state.matrix = m;
    state.bold = fontWeight == QLatin1String("bold");
    state.italic = false;
    state.vertical = baselineCode(baseline);
    state.horizontal = anchorCode(anchor);
    readTextNode(element, pen, state, parent);
}

void SVGTranslator::readTextNode(const QDomNode &node, Point2 &pen, SvgTextState state,
                                 GroupShape *parent)
{
    if (budget.exceeded())
        return;
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        QColor colour;
        bool noPaint = false;
        const bool decided = resolveStyle(element, colour, noPaint);
        if (noPaint)
            return;
        if (decided)
            state.colour = colour;
        QString family = element.attribute(QStringLiteral("font-family"));
        QString fontSize = element.attribute(QStringLiteral("font-size"));
        QString anchor = element.attribute(QStringLiteral("text-anchor"));
        applyProperties(collectStyleProperties(element), family, fontSize, anchor);
        family = cleanFamily(family);
        if (!family.isEmpty())
            state.family = family;
        readLengthKeepingPixels(element.attribute(QStringLiteral("x")), pen.x);
        readLengthKeepingPixels(element.attribute(QStringLiteral("y")), pen.y);
        if (element.attribute(QStringLiteral("font-weight")) == QLatin1String("bold"))
            state.bold = true;
        if (!anchor.isEmpty())
            state.horizontal = anchorCode(anchor);
        readLengthKeepingPixels(fontSize, state.size);

        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            readTextNode(child, pen, state, parent);
        return;
    }
    if (!node.isText())
        return;

    QString text = node.toText().data();
    QString measured;
    if (text.contains(QLatin1Char('\n'))) {
        text = text.trimmed();
        measured = text + QLatin1Char(' ');
    } else {
        measured = text;
    }
    const QDomNode up = node.parentNode();
    const QDomNode next = up.nextSibling();
    const bool joined = up.isElement() && up.toElement().tagName() == QLatin1String("tspan")
                        && next.isElement() && next.toElement().tagName() == QLatin1String("tspan");
    if (!joined)
        measured += QLatin1Char(' ');

    auto *shape = new TextShape;
    shape->alignH = state.horizontal;
    shape->alignV = state.vertical;
    shape->setText(text);
    const FontRegistry &fonts = fontRegistry();
    shape->font = fonts.hasSystemFont(state.family) ? fonts.systemFont(state.family)
                                                     : fonts.renderedSystemFont(prefDefaultFontName());
    shape->height = state.size;
    shape->italic = 0;
    shape->bold = state.bold ? 1 : 0;
    shape->letterSpacing = state.letterSpacing;

    Matrix2 local;
    if (prefMirrorX())
        local.a = -1.0f;
    if (!prefMirrorY())
        local.d = -1.0f;
    local.setTranslation(pen);

    FontEntry measure = shape->font;
    measure.setPixelSize(kMeasurePixelSize);
    const int advance = TextMetrics(measure).horizontalAdvance(measured);
    pen.x += float(advance) * shape->height / float(kMeasurePixelSize);

    // Blank text draws nothing: it moves the pen but makes no shape. Nor
    // does text of a size or spacing that is no finite number.
    if (text.trimmed().isEmpty() || !std::isfinite(shape->height) || !std::isfinite(shape->letterSpacing)) {
        delete shape;
        return;
    }
    colorMap.addShape(state.colour, shape);
    shape->setTransform(local * state.matrix);
    shape->invalidate();
    placeShape(QDomElement(), shape, parent, Matrix2::identity);
}
