// The SVG import: from the bytes to the returned group, the document's size
// and viewBox in millimetres, lengths with units, the defs pass, the element
// dispatch and the table of shapes named by id.

#include "io/svgtranslator.h"

#include "app/core/progress.h"
#include "io/svg/svgprefs.h"
#include "io/svg/svgstyle.h"
#include "io/translatoralert.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shapehost.h"
#include "model/shapes/shapeiterator.h"

#include <QIODevice>
#include <QCoreApplication>
#include <QDebug>
#include <QDomDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr float kMmPer96Pixel = 25.4f / 96.0f;
constexpr float kMmPer72Pixel = 25.4f / 72.0f;

// The import's dialog: its scale, the part the parse takes, when it comes
// up, and the elements converted between two looks at it.
constexpr int kProgressSteps = 1000;
constexpr int kParseSteps = 400;
constexpr int kProgressDelayMs = 1000;
constexpr int kElementsPerTick = 256;

// The bytes as the parser reads them, reporting how far it has read and
// ending the read when the user cancels.
class ReadingProgress : public QIODevice
{
public:
    ReadingProgress(const char *data, qint64 length, Progress *progress, bool &cancelled)
        : m_data(data), m_length(length), m_progress(progress), m_cancelled(cancelled)
    {
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_length - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        if (m_progress) {
            m_progress->setValue(int(qint64(kParseSteps) * m_at / std::max<qint64>(m_length, 1)));
            if (m_progress->wasCanceled())
                m_cancelled = true;
        }
        if (m_cancelled)
            return -1;
        const qint64 n = std::min(max, m_length - m_at);
        std::memcpy(out, m_data + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const char *m_data;
    qint64 m_length;
    qint64 m_at = 0;
    Progress *m_progress;
    bool &m_cancelled;
};

} // namespace

SVGTranslator::SVGTranslator()
    : mmPerPixel(prefSvg96dpi() ? kMmPer96Pixel : kMmPer72Pixel)
{
}

SVGTranslator::~SVGTranslator()
{
    // The import is over: nothing reads the colour map any more, and
    // withdrawing each shape from it one by one costs time a large file of
    // definitions does not need to spend.
    colorMap = ImportColorMap();
    for (const SvgDefinition &d : std::as_const(definitions)) {
        if (d.owned)
            discardShape(d.shape);
    }
}

Shape *SVGTranslator::importFile(const char *data, qint64 length)
{
    defining = false;
    if (!data || length <= 0)
        return nullptr;

    // Qt's DOM and the readers below recurse once per level.
    qint64 elements = 0;
    if (!xmlNestingWithin(data, length, ImportLimits::MaxElementDepth, &elements)) {
        reportImportLimit(ImportLimit::ElementDepth, quiet);
        return nullptr;
    }
    // The tree and the shapes of a large file cost far more than its bytes:
    // counted first, a file that would take more memory than there is says
    // so instead of ending the program.
    const uint64_t usable = usableMemory ? usableMemory() : 0;
    const qint64 needed = elements * kBytesPerElement;
    if (usable > 0 && uint64_t(needed) > usable) {
        constexpr qint64 kMb = qint64(1) << 20;
        translatorAlert(QCoreApplication::translate("ImportLimits", "File too large"),
                        QCoreApplication::translate("SVGTranslator",
                                                    "The file holds %1 elements, which would take about %2 MB "
                                                    "to import; %3 MB are free.\nNothing was imported.")
                            .arg(elements)
                            .arg((needed + kMb - 1) / kMb)
                            .arg(qint64(usable) / kMb),
                        quiet);
        return nullptr;
    }

    std::unique_ptr<Progress> progress;
    if (!quiet) {
        ProgressDialogRequest request;
        request.context = "SVGTranslator";
        request.label = "Importing SVG...";
        request.minimum = 0;
        request.maximum = kProgressSteps;
        request.minimumWidth = 300;
        request.minimumDurationMs = kProgressDelayMs;
        request.cancelButton = true;
        progress = openProgressDialog(request);
    }
    m_progress = progress.get();
    m_elements = elements;
    m_converted = 0;
    m_cancelled = false;

    // Qt's reader fetches no external DTD or entity and keeps its entity
    // expansion limit, so the bytes are all that is read.
    ReadingProgress device(data, length, m_progress, m_cancelled);
    device.open(QIODevice::ReadOnly);
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    const bool parsed = document.setContent(&device, false, &message, &line, &column);
    if (m_cancelled) {
        m_progress = nullptr;
        return nullptr;
    }
    if (!parsed) {
        const QString title = QCoreApplication::translate("SVGTranslator", "Error parsing SVG");
        const QString text =
            QCoreApplication::translate("SVGTranslator",
                                        "An error occurred while reading:\n%1 - on line %2, column %3")
                .arg(message)
                .arg(line)
                .arg(column);
        translatorAlert(title, text, quiet);
        return nullptr;
    }

    if (prefSvgAutoDpi())
        recogniseProducer(document);

    const QDomElement root = document.documentElement();
    if (root.isNull())
        return nullptr;

    auto *group = new GroupShape;
    viewport = Matrix2::identity;
    if (readViewport(root, viewport)) {
        flipViewport(viewport);
        importDefs(root, QColor());
        importChildren(root, viewport, group, QColor());
    }
    // The elements would keep the whole parsed document alive.
    m_drawnElements.clear();
    m_paintServers.clear();
    m_paintServerRoot = QDomElement();
    m_progress = nullptr;
    if (m_cancelled) {
        // Nothing of a cancelled import reaches the document.
        discardShape(group);
        return nullptr;
    }

    if (!budget.exceeded() && shapeTreeDepth(group) > ImportLimits::MaxGroupDepth)
        budget.exceed(ImportLimit::GroupDepth);
    // The map only keeps pointers; nothing reads it after this.
    GroupShape *result = takeWithinBudget(group, budget, quiet);
    if (!result)
        return nullptr;
    if (result->childCount() == 0) {
        delete result;
        return nullptr;
    }
    colorMap.assignLayers();
    result->invalidate();
    return keepInRange(result, budget, quiet);
}

void SVGTranslator::recogniseProducer(const QDomNode &document)
{
    const QDomNodeList nodes = document.childNodes();
    const int count = nodes.count();
    for (int i = 0; i < count; ++i) {
        const QDomNode node = nodes.at(i);
        if (!node.isComment())
            continue;
        const QString text = node.toComment().data();
        if (text.contains(QLatin1String("Silhouette Studio")))
            continue;
        if (text.contains(QLatin1String("Adobe Illustrator")))
            mmPerPixel = kMmPer72Pixel;
        else if (text.contains(QLatin1String("Created with Inkscape")))
            mmPerPixel = kMmPer96Pixel;
    }
}

Point2 SVGTranslator::elementOffset(const QDomElement &element) const
{
    const QString xText = element.attribute(QStringLiteral("x")).trimmed();
    const QString yText = element.attribute(QStringLiteral("y")).trimmed();
    Point2 offset;
    float v = 0.0f;
    LengthUnit u = LengthUnit::User;
    if (!xText.isEmpty() && parseLength(xText, v, u))
        offset.x = lengthToMm(v, u);
    if (!yText.isEmpty() && parseLength(yText, v, u))
        offset.y = lengthToMm(v, u);
    return offset;
}

bool SVGTranslator::readViewBox(const QDomElement &element, SvgViewBox &box) const
{
    box = SvgViewBox();
    const QString text = element.attribute(QStringLiteral("viewBox")).trimmed();
    if (text.isEmpty())
        return true;
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList parts = text.split(separators);
    float v[4] = {0.0f, 0.0f, -1.0f, -1.0f};
    LengthUnit u = LengthUnit::User;
    if (parts.size() >= 4) {
        for (int i = 0; i < 4; ++i)
            parseLength(parts.at(i), v[i], u);
    }
    // A box of zero size disables the element; a negative (or unreadable)
    // one is no box at all.
    if (v[2] == 0.0f || v[3] == 0.0f)
        return false;
    box.x = v[0];
    box.y = v[1];
    box.width = v[2];
    box.height = v[3];
    box.aspect = element.attribute(QStringLiteral("preserveAspectRatio"));
    return true;
}

Matrix2 SVGTranslator::viewBoxMatrix(const SvgViewBox &box, float width, float height)
{
    // preserveAspectRatio: [defer] <align> [meet | slice], xMidYMid meet
    // when absent or unreadable.
    QStringList words = box.aspect.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty() && words.first() == QLatin1String("defer"))
        words.removeFirst();
    float alignX = 0.5f;
    float alignY = 0.5f;
    bool none = false;
    bool slice = false;
    static const QRegularExpression alignment(QStringLiteral("^x(Min|Mid|Max)Y(Min|Mid|Max)$"));
    const auto place = [](QStringView which) { return which == u"Min" ? 0.0f : which == u"Mid" ? 0.5f : 1.0f; };
    if (!words.isEmpty()) {
        const QRegularExpressionMatch m = alignment.match(words.first());
        if (words.first() == QLatin1String("none")) {
            none = true;
        } else if (m.hasMatch()) {
            alignX = place(m.capturedView(1));
            alignY = place(m.capturedView(2));
        } else {
            words.clear();
        }
        slice = words.size() >= 2 && words.at(1) == QLatin1String("slice");
    }
    float sx = width / box.width;
    float sy = height / box.height;
    if (!none)
        sx = sy = slice ? std::max(sx, sy) : std::min(sx, sy);
    const float tx = none ? 0.0f : alignX * (width - box.width * sx);
    const float ty = none ? 0.0f : alignY * (height - box.height * sy);
    return Matrix2(sx, 0.0f, 0.0f, sy, tx - box.x * sx, ty - box.y * sy);
}

bool SVGTranslator::readViewport(const QDomElement &element, Matrix2 &matrix)
{
    m_viewBoxShift = Point2();
    m_viewportSize = Point2();
    const QString widthText = element.attribute(QStringLiteral("width")).trimmed();
    const QString heightText = element.attribute(QStringLiteral("height")).trimmed();
    recogniseProducerAttributes(element);

    float width = 0.0f;
    float height = 0.0f;
    LengthUnit widthUnit = LengthUnit::User;
    LengthUnit heightUnit = LengthUnit::User;
    bool sized = !widthText.isEmpty() && parseLength(widthText, width, widthUnit);
    sized = !heightText.isEmpty() && parseLength(heightText, height, heightUnit) && sized;

    const Point2 offset = elementOffset(element);

    const auto unitScale = [this](LengthUnit unit, float number) {
        switch (unit) {
        case LengthUnit::Mm: return 1.0f;
        case LengthUnit::Cm: return 10.0f;
        case LengthUnit::In: return 25.4f;
        case LengthUnit::Pt: return mmPerPoint;
        case LengthUnit::Pc: return 12.0f * mmPerPoint;
        case LengthUnit::Percent: return number / 100.0f * mmPerPixel;
        case LengthUnit::User:
        case LengthUnit::Px: break;
        }
        return mmPerPixel;
    };

    float sx = 1.0f;
    float sy = 1.0f;
    if (sized) {
        sx = unitScale(widthUnit, width);
        sy = unitScale(heightUnit, height);
        // One user unit is one unit of the width and height texts.
        if (widthUnit != LengthUnit::Percent && heightUnit != LengthUnit::Percent)
            m_viewportSize = Point2(width, height);
    }

    SvgViewBox box;
    if (!readViewBox(element, box))
        return false;
    if (box.valid() && std::isfinite(box.width) && std::isfinite(box.height)) {
        // The viewport in millimetres: the width and height, a percentage
        // scaling the box, or without both the box at one pixel a unit.
        float w = box.width * mmPerPixel;
        float h = box.height * mmPerPixel;
        if (sized) {
            w = widthUnit == LengthUnit::Percent ? box.width * sx : width * sx;
            h = heightUnit == LengthUnit::Percent ? box.height * sy : height * sy;
        }
        const Matrix2 fit = viewBoxMatrix(box, w, h);
        sx = fit.a;
        sy = fit.d;
        m_viewBoxShift = Point2(fit.e, fit.f);
        m_viewportSize = Point2(box.width, box.height);
    }

    matrix.a = sx;
    matrix.d = sy;
    matrix.e += m_viewBoxShift.x + offset.x;
    matrix.f += m_viewBoxShift.y + offset.y;
    return true;
}

void SVGTranslator::recogniseProducerAttributes(const QDomElement &element)
{
    if (!prefSvgAutoDpi())
        return;
    for (const char *key : {"inkscape:version", "xmlns:inkscape", "xmlns:sodipodi"}) {
        if (!element.attribute(QLatin1String(key)).isEmpty())
            mmPerPixel = kMmPer96Pixel;
    }
}

bool SVGTranslator::readNestedViewport(const QDomElement &element, Matrix2 &inner)
{
    recogniseProducerAttributes(element);
    // Position and size in the parent's user units; the size is the whole
    // parent viewport when not given.
    Point2 at;
    userLength(element, element.attribute(QStringLiteral("x")), SvgAxis::X, at.x);
    userLength(element, element.attribute(QStringLiteral("y")), SvgAxis::Y, at.y);
    SvgViewBox box;
    if (!readViewBox(element, box))
        return false;
    // Where the parent's size is unknown, the box keeps its own.
    Point2 size(m_viewportSize.x > 0.0f ? m_viewportSize.x : box.width,
                m_viewportSize.y > 0.0f ? m_viewportSize.y : box.height);
    userLength(element, element.attribute(QStringLiteral("width")), SvgAxis::X, size.x);
    userLength(element, element.attribute(QStringLiteral("height")), SvgAxis::Y, size.y);
    inner = Matrix2::fromTranslation(at);
    if (box.valid()) {
        // A viewport of no size shows nothing.
        if (!(size.x > 0.0f) || !(size.y > 0.0f))
            return false;
        inner = viewBoxMatrix(box, size.x, size.y) * inner;
        m_viewportSize = Point2(box.width, box.height);
    } else {
        m_viewportSize = Point2(std::max(size.x, 0.0f), std::max(size.y, 0.0f));
    }
    return true;
}

float SVGTranslator::fontSize(const QDomElement &element) const
{
    // The font-size property, inherited: resolved from the root down so
    // that relative sizes build on their parents'.
    QList<QString> chain;
    for (QDomElement e = element; !e.isNull();) {
        QString value;
        if (!styleDeclaration(e.attribute(QStringLiteral("style")), u"font-size", value)
            && !styleDeclaration(classStyle(e), u"font-size", value))
            value = e.attribute(QStringLiteral("font-size")).trimmed();
        chain.prepend(value);
        const QDomNode up = e.parentNode();
        if (!up.isElement() || chain.size() > ImportLimits::MaxElementDepth)
            break;
        e = up.toElement();
    }
    float size = kDefaultFontSize;
    for (const QString &value : std::as_const(chain)) {
        float number = 0.0f;
        LengthUnit unit = LengthUnit::User;
        if (value.isEmpty() || !parseLength(value, number, unit) || !std::isfinite(number))
            continue;
        if (unit == LengthUnit::Percent)
            number = size * number / 100.0f;
        else if (unit == LengthUnit::User && value.endsWith(QLatin1String("em")))
            number *= size;
        else if (unit == LengthUnit::User && value.endsWith(QLatin1String("ex")))
            number *= size / 2.0f;
        else if (unit != LengthUnit::User && unit != LengthUnit::Px)
            number = lengthToMm(number, unit) / mmPerPixel;
        // A keyword reads as no number and keeps the inherited size.
        if (number > 0.0f)
            size = number;
    }
    return size;
}

bool SVGTranslator::userLength(const QDomElement &element, const QString &raw, SvgAxis axis,
                               float &value) const
{
    const QString text = raw.trimmed();
    float number = 0.0f;
    LengthUnit unit = LengthUnit::User;
    if (text.isEmpty() || !parseLength(text, number, unit))
        return false;
    switch (unit) {
    case LengthUnit::User:
        if (text.endsWith(QLatin1String("em")))
            number *= fontSize(element);
        else if (text.endsWith(QLatin1String("ex")))
            number *= fontSize(element) / 2.0f;
        break;
    case LengthUnit::Px:
        break;
    case LengthUnit::Percent: {
        // Of the nearest viewport's width, height or normalised diagonal;
        // a viewport of unknown size leaves the number as user units.
        const Point2 v = m_viewportSize;
        if (v.x > 0.0f && v.y > 0.0f) {
            const float base = axis == SvgAxis::X   ? v.x
                               : axis == SvgAxis::Y ? v.y
                                                    : float(std::sqrt((double(v.x) * v.x + double(v.y) * v.y) / 2.0));
            number = number / 100.0f * base;
        }
        break;
    }
    default:
        // Absolute units by their CSS size: a user unit is one pixel.
        number = lengthToMm(number, unit) / mmPerPixel;
        break;
    }
    value = number;
    return true;
}

void SVGTranslator::flipViewport(Matrix2 &matrix) const
{
    // The viewBox shift is in the box's axes, so it turns with them; the x
    // and y offsets stay millimetre offsets of the design.
    matrix.e -= m_viewBoxShift.x;
    matrix.f -= m_viewBoxShift.y;
    matrix.d = -matrix.d;
    if (prefMirrorX())
        matrix.a = -matrix.a;
    if (prefMirrorY())
        matrix.d = -matrix.d;
    const float signX = matrix.a < 0.0f ? -1.0f : 1.0f;
    const float signY = matrix.d < 0.0f ? -1.0f : 1.0f;
    matrix.e += signX * m_viewBoxShift.x;
    matrix.f += signY * m_viewBoxShift.y;
    // The flipped page would hang from y 0 downwards, below a bed whose
    // origin is at the bottom: its top edge goes to the bed's top edge.
    if (signY < 0.0f)
        matrix.f += prefBedHeight();
}

bool SVGTranslator::parseLength(const QString &text, float &value, LengthUnit &unit) const
{
    if (text.isEmpty()) {
        value = 0.0f;
        unit = LengthUnit::User;
        return false;
    }
    if (text.startsWith(QLatin1String("NaN")))
        return false;
    qsizetype end = text.size();
    while (end > 0) {
        const QChar ch = text.at(end - 1);
        if (ch.isNumber() || ch == QLatin1Char('.'))
            break;
        --end;
    }
    static const struct { const char *text; LengthUnit unit; } kUnits[] = {
        {"mm", LengthUnit::Mm}, {"cm", LengthUnit::Cm}, {"in", LengthUnit::In},
        {"px", LengthUnit::Px}, {"pt", LengthUnit::Pt}, {"pc", LengthUnit::Pc},
        {"%", LengthUnit::Percent},
    };
    const QStringView tail = QStringView(text).mid(end);
    unit = LengthUnit::User;
    for (const auto &entry : kUnits) {
        if (tail == QLatin1String(entry.text))
            unit = entry.unit;
    }
    bool ok = false;
    const float number = QStringView(text).left(end).toFloat(&ok);
    value = ok ? number : 0.0f;
    return true;
}

float SVGTranslator::lengthToMm(float value, LengthUnit unit) const
{
    switch (unit) {
    case LengthUnit::Cm: return value * 10.0f;
    case LengthUnit::In: return value * 25.4f;
    case LengthUnit::Px: return value * mmPerPixel;
    case LengthUnit::Pt: return value * mmPerPoint;
    case LengthUnit::Pc: return value * 12.0f * mmPerPoint;
    case LengthUnit::User:
    case LengthUnit::Mm:
    case LengthUnit::Percent: break;
    }
    return value;
}

bool SVGTranslator::readLengthKeepingPixels(const QString &text, float &value) const
{
    float number = 0.0f;
    LengthUnit unit = LengthUnit::User;
    if (text.isEmpty() || !parseLength(text, number, unit))
        return false;
    value = unit == LengthUnit::Px ? number : lengthToMm(number, unit);
    return true;
}

void SVGTranslator::importDefs(const QDomElement &element, QColor colour)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (svgLocalName(child) == QLatin1String("defs")) {
            defining = true;
            importChildren(child, Matrix2::identity, nullptr, colour);
            defining = false;
            return;
        }
    }
}

void SVGTranslator::importChildren(const QDomElement &element, const Matrix2 &matrix,
                                   GroupShape *parent, QColor colour)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (budget.exceeded() || m_cancelled)
            return;
        elementConverted();
        importElement(child, matrix, parent, colour);
    }
}

void SVGTranslator::elementConverted()
{
    if (!m_progress || ++m_converted % kElementsPerTick != 0)
        return;
    const qint64 done = std::min(m_converted, m_elements);
    m_progress->setValue(kParseSteps
                         + int(qint64(kProgressSteps - kParseSteps) * done / std::max<qint64>(m_elements, 1)));
    if (m_progress->wasCanceled())
        m_cancelled = true;
}

void SVGTranslator::importElement(const QDomElement &child, const Matrix2 &matrix,
                                  GroupShape *parent, QColor colour)
{
    const QString name = svgLocalName(child);
    if (name == QLatin1String("svg")) {
        // A viewport of its own inside the parent's user space.
        const Matrix2 saved = viewport;
        const Point2 savedSize = m_viewportSize;
        Matrix2 inner;
        if (readNestedViewport(child, inner)) {
            viewport = inner * matrix;
            importDefs(child, QColor());
            importChildren(child, viewport, parent, QColor());
        }
        viewport = saved;
        m_viewportSize = savedSize;
    } else if (name == QLatin1String("path")) {
        if (defining && !parent) {
            auto *holder = new GroupShape;
            readPath(child, matrix, holder, colour);
            if (holder->totalChildCount() == 0)
                delete holder;
            else
                registerDefinition(child, holder, matrix);
        } else {
            readPath(child, matrix, parent, colour);
        }
    } else if (name == QLatin1String("clipPath")) {
        importClipPath(child, matrix, parent, colour);
    } else if (name == QLatin1String("polygon")) {
        readPolyline(child, matrix, parent, colour, true);
    } else if (name == QLatin1String("polyline")) {
        readPolyline(child, matrix, parent, colour, false);
    } else if (name == QLatin1String("circle")) {
        importCircle(child, matrix, parent, colour);
    } else if (name == QLatin1String("ellipse")) {
        importEllipse(child, matrix, parent, colour);
    } else if (name == QLatin1String("rect")) {
        importRect(child, matrix, parent, colour);
    } else if (name == QLatin1String("line")) {
        importLine(child, matrix, parent, colour);
    } else if (name == QLatin1String("image")) {
        importImage(child, matrix, parent, colour);
    } else if (name == QLatin1String("text")) {
        readText(child, matrix, parent, colour);
    } else if (name == QLatin1String("g") || name == QLatin1String("switch")) {
        importGroup(child, matrix, parent, colour);
    } else if (name == QLatin1String("symbol")) {
        // Read in its own user units: the use that draws it sets up the
        // viewport its box is fitted into.
        const Matrix2 saved = viewport;
        const Point2 savedSize = m_viewportSize;
        viewport = Matrix2::identity;
        SvgViewBox box;
        if (readViewBox(child, box)) {
            recogniseProducerAttributes(child);
            if (box.valid())
                m_viewportSize = Point2(box.width, box.height);
            auto *symbol = new GroupShape;
            importDefs(child, colour);
            importChildren(child, viewport, symbol, colour);
            if (symbol->totalChildCount() == 0) {
                delete symbol;
            } else {
                registerDefinition(child, symbol, Matrix2::identity);
                const auto entry = definitions.find(child.attribute(QStringLiteral("id")));
                if (entry != definitions.end() && entry->shape == symbol) {
                    entry->symbol = true;
                    entry->viewBox = box;
                    entry->symbolWidth = child.attribute(QStringLiteral("width"));
                    entry->symbolHeight = child.attribute(QStringLiteral("height"));
                }
            }
        }
        viewport = saved;
        m_viewportSize = savedSize;
    } else if (name == QLatin1String("style")) {
        readStyleSheet(child);
    } else if (name == QLatin1String("use")) {
        importUse(child, matrix, parent, colour);
    }

    // Drawn elements can be drawn again by a use that names them; they are
    // known once read, so an element never draws itself.
    if (parent && !defining) {
        const QString id = child.attribute(QStringLiteral("id"));
        if (!id.isEmpty() && !m_drawnElements.contains(id))
            m_drawnElements.insert(id, child);
    }
}

bool SVGTranslator::placeShape(const QDomElement &element, Shape *shape, GroupShape *parent,
                               const Matrix2 &definitionMatrix)
{
    if (!shapeNumbersFinite(shape)) {
        budget.noteOutOfRange();
        discardShape(shape);
        return false;
    }
    if (shape->type() != ShapeType::Group) {
        budget.addShapes(1);
        if (PathShape *path = shape->type() == ShapeType::Path ? shape->toPath() : nullptr)
            budget.addVertices(path->verts.size());
    }
    if (parent) {
        parent->addChild(shape, false);
        return true;
    }
    if (defining)
        registerDefinition(element, shape, definitionMatrix);
    else
        discardShape(shape);
    return false;
}

void SVGTranslator::discardShape(Shape *shape)
{
    for (ShapeIterator it(shape); it.current(); it.next(true))
        colorMap.forgetShape(it.current());
    // The open document's link map must not keep a shape that dies here
    // (an image linked to its clip mask inside a definition).
    if (ShapeHost *host = currentShapeHost())
        host->removeShapeLinksRecursive(shape);
    delete shape;
}

void SVGTranslator::registerDefinition(const QDomElement &element, Shape *shape,
                                       const Matrix2 &transform)
{
    const QString id = element.attribute(QStringLiteral("id"));
    if (id.isEmpty()) {
        discardShape(shape);
        return;
    }
    QColor colour;
    bool noPaint = false;
    resolveStyle(element, colour, noPaint);
    SvgDefinition definition;
    definition.transform = transform;
    definition.shape = shape;
    definition.colour = noPaint ? QColor() : colour;
    definition.hasColour = !noPaint;
    definition.owned = true;
    setDefinition(id, definition);
}

void SVGTranslator::setDefinition(const QString &id, const SvgDefinition &definition)
{
    // A second definition of one id replaces the first; an owned shape of
    // the old entry would otherwise be lost to everyone.
    const auto old = definitions.constFind(id);
    if (old != definitions.cend() && old->owned && old->shape != definition.shape) {
        // References to named groups inside the old shape die with it.
        QSet<const Shape *> dying;
        for (ShapeIterator it(old->shape); it.current(); it.next(true))
            dying.insert(it.current());
        discardShape(old->shape);
        for (auto it = definitions.begin(); it != definitions.end();) {
            if (!it->owned && dying.contains(it->shape))
                it = definitions.erase(it);
            else
                ++it;
        }
    }
    definitions.insert(id, definition);
}
