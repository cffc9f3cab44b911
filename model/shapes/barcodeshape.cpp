// The barcode shape: its text evaluated (variable text, control-character
// names) and its path regenerated from the symbol, scaled to its width.

#include "model/shapes/barcodeshape.h"

#include "app/core/debuglog.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/barcodesymbol.h"
#include "model/shapes/barcodetype.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/variabletext.h"
#include "model/shapes/variabletextformat.h"

#include <QDebug>

#include <memory>

namespace {

// A token longer than the longest name ("<NUL>") can no longer match.
constexpr qsizetype kLongestControlName = 5;

} // namespace

// The table is built once, on the first call, and then shared by reference. The position of a name
// in the list is its character code, so the order must not change: "<GS>" at index 29 becomes
// 0x1D.
const QMap<QString, QChar> &barcodeControlCharNames()
{
    static const QMap<QString, QChar> names = [] {
        static const char *const list[32] = {
            "<NUL>", "<SOH>", "<STX>", "<ETX>", "<EOT>", "<ENQ>", "<ACK>", "<BEL>",
            "<BS>",  "<HT>",  "<LF>",  "<VT>",  "<FF>",  "<CR>",  "<SO>",  "<SI>",
            "<DLE>", "<DC1>", "<DC2>", "<DC3>", "<DC4>", "<NAK>", "<SYN>", "<ETB>",
            "<CAN>", "<EM>",  "<SUB>", "<ESC>", "<FS>",  "<GS>",  "<RS>",  "<US>",
        };
        QMap<QString, QChar> map;
        for (int c = 0; c < 32; ++c)
            map.insert(QString::fromLatin1(list[c]), QChar(c));
        return map;
    }();
    return names;
}

// One pass with two states: outside a token characters are copied, and from '<' on they collect in
// token until it matches a name or grows too long. "A<GS>B" gives 'A', 0x1D, 'B'.
QString replaceControlCharNames(const QString &text, const QMap<QString, QChar> &names)
{
    QString out;
    out.reserve(text.size());
    QString token;
    bool inToken = false;
    for (const QChar ch : text) {
        if (!inToken) {
            if (ch == QLatin1Char('<')) {
                inToken = true;
                token = ch;
            } else {
                out += ch;
            }
            continue;
        }
        token += ch;
        if (ch == QLatin1Char('>') && names.contains(token)) {
            out += names.value(token);
            inToken = false;
        } else if (token.size() > kLongestControlName) {
            // No name matched, so the characters go out as they stand and are not scanned again.
            // In "<bcdefg" the token is given up at "<bcdef", and 'g' is then copied directly.
            out += token;
            inToken = false;
        }
    }
    // Text that ends inside an open token keeps it, so "5<6" comes out unchanged.
    if (inToken)
        out += token;
    return out;
}

BarCodeShape::BarCodeShape() : controlCharNames(barcodeControlCharNames()) {}

BarCodeShape::~BarCodeShape()
{
    delete generatedPath;
    if (logo) {
        // The layer is reached through logo, so it has to go first.
        delete logo->layer;
        delete logo;
    }
}

// The returned path stays owned by this shape, and later regenerations refill the same object, so
// callers must not delete it or keep it past the shape's life.
PathShape *BarCodeShape::toPath()
{
    refreshGeneratedPath([this] { regeneratePath(); });
    return generatedPath;
}

BarCodeShape *BarCodeShape::clone(ShapeCloneObserver *observer) const
{
    // Fields are copied one by one, so a new setting needs its own line here. The copy starts with
    // a null generatedPath and is marked stale, so it builds its own path; a shared one would be
    // deleted by both destructors.
    auto *copy = new BarCodeShape;
    copy->copyBaseFrom(*this);
    copy->halfWidth = halfWidth;
    copy->halfHeight = halfHeight;
    copy->content = content;
    copy->variableMode = variableMode;
    copy->variableOffset = variableOffset;
    copy->symbology = symbology;
    copy->option1 = option1;
    copy->option2 = option2;
    copy->option3 = option3;
    copy->showText = showText;
    copy->processControlChars = processControlChars;
    copy->inputMode = inputMode;
    copy->flags.setCache(ShapeFlags::PathStaleMask);
    if (observer)
        observer->shapeCloned(copy, this);
    return copy;
}

void BarCodeShape::updateBounds()
{
    RectShape::updateBoxBounds(*this, halfWidth, halfHeight);
}

void BarCodeShape::addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                     bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    RectShape::addBoxToOutputBounds(*this, halfWidth, halfHeight, extra, box, boxValid,
                                    ignoreOutputSwitch, ignoreFrameSwitch);
}

void BarCodeShape::notifyDependents()
{
    // A moved shape takes its built path along without encoding the symbol again.
    if (generatedPath) {
        generatedPath->transform = transform;
        generatedPath->flags.setCache(ShapeFlags::StaleMask);
    }
    Shape::notifyDependents();
}

void BarCodeShape::geometryChanged()
{
    flags.setCache(ShapeFlags::ClosedStale | ShapeFlags::ContinuousStale | ShapeFlags::PathStale);
    markChanged();
    notifyDependents();
}

void BarCodeShape::setBarcodeType(int newSymbology)
{
    symbology = newSymbology;
    const auto it = barcodeTypes().constFind(newSymbology);
    // A number missing from the table leaves the three options as they were; an option the entry
    // does not have becomes 0.
    if (it != barcodeTypes().constEnd()) {
        option1 = it->option1.present ? it->option1.defaultValue : 0;
        option2 = it->option2.present ? it->option2.defaultValue : 0;
        option3 = it->option3.present ? it->option3.defaultValue : 0;
    }
    invalidate();
    geometryChanged();
}

void BarCodeShape::setSize(const Point2 &size)
{
    halfWidth = size.x * 0.5f;
    // This height lasts only until regeneratePath derives it again from halfWidth.
    halfHeight = size.y * 0.5f;
    invalidate();
    geometryChanged();
}

void BarCodeShape::setVariableTextMode(int mode)
{
    geometryChanged();
    variableMode = mode;
    invalidate();
}

BarCodeSettings BarCodeShape::settings() const
{
    BarCodeSettings s;
    s.barCodeType = symbology;
    s.option1 = option1;
    s.option2 = option2;
    s.option3 = option3;
    s.showText = showText != 0;
    s.processControlChars = processControlChars != 0;
    s.inputMode = inputMode;
    return s;
}

void BarCodeShape::setSettings(const BarCodeSettings &s)
{
    symbology = s.barCodeType;
    option1 = s.option1;
    option2 = s.option2;
    option3 = s.option3;
    showText = s.showText ? 1 : 0;
    processControlChars = s.processControlChars ? 1 : 0;
    inputMode = s.inputMode;
}

QByteArray BarCodeShape::evaluatedText() const
{
    QString text = QString::fromUtf8(content);
    // Mode 1 reads the clock, so two calls can give different text. An unlisted mode keeps the
    // content as written.
    switch (variableMode) {
    case 1:
        text = formatDateTimeText(text, QDateTime::currentDateTime());
        break;
    case 2:
        text = formatDataFieldText(text, variableNumber(variableOffset), false);
        break;
    case 3:
        text = formatSerialText(text, variableNumber(variableOffset));
        break;
    default:
        break;
    }
    // Names are replaced after the variable text is formatted, so a name that formatting brings in
    // is converted too.
    if (processControlChars && inputMode != 2)
        text = replaceControlCharNames(text, controlCharNames);
    return text.toUtf8();
}

void BarCodeShape::regeneratePath()
{
    if (!generatedPath) {
        generatedPath = new PathShape;
        generatedPath->transform = globalTransform();
        generatedPath->layer = layer;
    }
    // The object is emptied rather than replaced, so pointers handed out by toPath stay valid.
    generatedPath->clearGeometry();

    QByteArray text = evaluatedText();
    // The encoder gets at least one character. For a marker a lone space is not a number, so empty
    // content ends in the cross.
    if (text.isEmpty())
        text = QByteArray(1, ' ');

    std::unique_ptr<PathShape> symbol;
    SymbolDrawing drawing;
    QString error;
    if (drawSymbol(*this, text, drawing, error)) {
        symbol.reset(drawingToPath(drawing));
        if (!symbol && debugLogFlag.load()) {
            qDebug() << "Error loading generated barcode SVG";
            qDebug().noquote() << QString::fromUtf8(drawingToSvg(drawing));
        }
    } else {
        renderError = error;
    }

    // Square until a symbol's aspect ratio is known; the cross is built from this height and keeps
    // it.
    halfHeight = halfWidth;
    if (!symbol) {
        symbol = std::make_unique<PathShape>();
        symbol->verts.append(Vert(-halfWidth, -halfHeight));
        symbol->verts.append(Vert(halfWidth, halfHeight));
        symbol->verts.append(Vert(halfWidth, -halfHeight));
        symbol->verts.append(Vert(-halfWidth, halfHeight));
        symbol->prims.append(Prim(Prim::Line, 0, 1));
        symbol->prims.append(Prim(Prim::Line, 2, 3));
    }

    const Rect2 box = symbol->bounds();
    // A zero-width barcode draws its cross as a point: there is no aspect
    // ratio to take, and dividing by it would fill the path with NaN.
    if (box.width > 0.0f && box.height > 0.0f) {
        // A symbol 200 wide and 100 high with halfWidth 10 gets halfHeight 5, and both scales come
        // out as 0.1. The translation then brings the symbol's centre to the origin, so its sides
        // lie at -10 and 10.
        halfHeight = halfWidth / (box.width / box.height);
        const float sx = 2.0f * halfWidth / box.width;
        const float sy = 2.0f * halfHeight / box.height;
        const float cx = box.x + box.width * 0.5f;
        const float cy = box.y + box.height * 0.5f;
        symbol->setTransform(Matrix2(sx, 0.0f, 0.0f, sy, -cx * sx, -cy * sy));
    }

    QList<Shape *> parts;
    Shape::collectWorldPaths(symbol.get(), parts, 0.05f);
    symbol.reset();
    // The collected parts belong to this function: path parts are copied into generatedPath, and
    // every part is deleted, whatever its type.
    for (Shape *part : std::as_const(parts)) {
        if (part->type() == ShapeType::Path)
            generatedPath->appendPath(*static_cast<PathShape *>(part));
        delete part;
    }

    generatedPath->layer = layer;
    generatedPath->cutOrder = cutOrder;
    generatedPath->powerScale = powerScale;
    generatedPath->flags.setCache(ShapeFlags::PathStale, false);
    // The geometry is local, so the transform must be set before the bounds are read; they then
    // describe the placed path.
    generatedPath->setTransform(globalTransform());
    const Rect2 pathBounds = generatedPath->bounds();
    boundsRect = pathBounds;
    hullBoundsRect = pathBounds;
    // Cleared last, so the rectangles just stored count as current and are not recomputed from the
    // plain box.
    flags.setCache(ShapeFlags::BoundsStale | ShapeFlags::HullBoundsStale, false);
}
