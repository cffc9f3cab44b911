// The text tool: picking and placing, typing, ending the edit and the caret.

#include "ui/tools/draw/texttool.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/textmetrics.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undotextcommands.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStringList>

#include <cmath>
#include <utility>

namespace {

// The result may be null, so callers test it before use.
CanvasHost *hostOf(EditWindow *canvas)
{
    return canvas ? canvas->host() : nullptr;
}

} // namespace

TextTool::TextTool(EditWindow *canvasWindow) : UIToolWithGuides(canvasWindow) {}

// Closing the tool ends a running edit as a click elsewhere would: a typed new text is recorded,
// an empty one withdrawn.
TextTool::~TextTool()
{
    finishText();
}

// ---- picking ----

TextShape *TextTool::textAround(const Point2 &p) const
{
    ProjectDocument *document = appState().document;
    if (!document)
        return nullptr;
    const float grow = canvasPrefs().clickSelTolerance();
    // Steps from sibling to sibling without descending into groups, and the first match in list
    // order wins.
    for (Shape *s = document->firstShape(); s; s = GroupShape::nextSibling(s)) {
        if (s->type() != ShapeType::Text || s->isLayerHidden())
            continue;
        if (s->bounds().contains(p, grow))
            return static_cast<TextShape *>(s);
    }
    return nullptr;
}

// Asks for shapes hit at the point first and falls back to the grown bounds, so a click in a gap
// between letters still finds the text. The hover cursor in mouseMove asks textAround alone.
TextShape *TextTool::pickText(const Point2 &p) const
{
    ProjectDocument *document = appState().document;
    if (!document)
        return nullptr;
    QList<Shape *> hits;
    document->shapesAtPoint(p, canvasPrefs().clickSelTolerance() * designUnitsPerPixel(), hits, false, false);
    for (Shape *s : std::as_const(hits)) {
        if (s->type() == ShapeType::Text)
            return static_cast<TextShape *>(s);
    }
    return textAround(p);
}

// ---- pointer ----

void TextTool::mousePress(Point2 &)
{
    // The running edit must end here, since mouseRelease overwrites the text pointer and a new
    // text would be left unrecorded.
    finishText();
    pressed = true;
}

void TextTool::mouseMove(Point2 &point)
{
    // Alignment also runs while the button is down; only the choice of cursor waits for the
    // release.
    alignPoint(heldKeyboardModifiers() & Qt::AltModifier, false, snap, point);
    if (pressed)
        return;
    setCursorId(textAround(point) ? CursorTextBeam : CursorArrow);
}

void TextTool::mouseRelease(Point2 &point)
{
    pressed = false;
    anchor = point;
    ProjectDocument *document = appState().document;
    if (!document)
        return;
    // Picking uses the point as released; it is aligned further down, and only when a new text is
    // placed there.
    text = pickText(point);
    existing = text != nullptr;
    // A locked text, or one whose font is missing, is not edited. Returning here also keeps a new
    // text from being created on top of it.
    if (text && (text->isLocked() || !text->missingFontName.isEmpty())) {
        text = nullptr;
        existing = false;
        return;
    }
    CanvasHost *host = hostOf(canvas);
    if (text) {
        // A negative index from the lookup becomes the start of the text.
        caret = std::max(0, text->charIndexAt(point));
    } else {
        if (!host)
            return;
        alignPoint(heldKeyboardModifiers() & Qt::AltModifier, false, snap, point);
        anchor = point;
        text = host->createTextShape();
        if (!text)
            return;
        text->setText(QString());
        text->layer = defaultCutSettingForCurrentLayer(false);
        // Starts from the shape's own matrix and replaces only the translation, so the rest of the
        // placement is kept.
        Matrix2 placement = text->transform;
        placement.setTranslation(point);
        text->setTransform(placement);
        // Not an undo entry yet: only a text that ends up non-empty becomes one.
        document->addShape(text, true);
        // The new text stands in the document without a history entry, so the tool registers as
        // its owner. finishText, withdrawNewText and recordStanding take the registration back.
        if (UndoManager *undo = appState().undoManager)
            undo->addPendingOwner(this);
        caret = 0;
        LaserEvent::send(ShapesAddedOrRemoved);
    }
    if (host) {
        host->setTextShape(text, existing);
        host->setTextToolFlag(true);
    }
    textQuickPreview = true;
    alignActive = false;
}

// ---- typing ----

void TextTool::applyString(const QString &s)
{
    // An existing text changes through one undo entry per call. A new text is set directly,
    // because its creation is recorded later as a whole, with the string it has by then.
    if (existing) {
        // While this is set, cancel() returns at once, so a cancel arriving during the push cannot
        // end the edit and clear the text pointer.
        pushing = true;
        appState().undoManager->push(new UndoChangeTextString(text, s));
        pushing = false;
    } else {
        text->setText(s);
    }
    text->invalidate();
    LaserEvent::send(RepaintCanvas);
}

// Must run before a key handler touches the text, as an undo may have taken it out of the
// document. The pointer is then only compared and dropped, not deleted, because the shape is no
// longer this tool's.
bool TextTool::textStillThere()
{
    if (!text)
        return false;
    ProjectDocument *document = appState().document;
    if (document && document->containsShape(text))
        return true;
    if (CanvasHost *host = hostOf(canvas)) {
        host->setTextShape(nullptr, false);
        host->setTextToolFlag(false);
    }
    textQuickPreview = false;
    text = nullptr;
    existing = false;
    return false;
}

bool TextTool::insertText(const QString &s)
{
    if (!textStillThere())
        return false;
    // Edits a copy, so applyString can still record the change from the old string. The caret is
    // clamped because the string may have become shorter since the last key. With "abcd", caret 2
    // and "XY" inserted, the result is "abXYcd" with the caret at 4.
    QString edited = text->text;
    caret = std::clamp(caret, 0, int(edited.size()));
    edited.insert(caret, s);
    caret += int(s.size());
    applyString(edited);
    return true;
}

bool TextTool::keyPress(QKeyEvent *event)
{
    if (!textStillThere())
        return false;
    const QString typed = event->text();
    // Only the first character is tested. Enter, Backspace and Ctrl+V deliver control characters,
    // which are not printable, and so fall through to the cases below.
    if (!typed.isEmpty() && typed.at(0).isPrint())
        return insertText(typed);
    // The keypad flag is ignored, but otherwise Ctrl must be the only modifier: Ctrl+Shift+V is
    // not a paste here.
    if (event->key() == Qt::Key_V && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        insertText(QGuiApplication::clipboard()->text());
        return true;
    }
    const int length = int(text->text.size());
    caret = std::clamp(caret, 0, length);
    // The caret is an index in reading order, so in right-to-left text the Left key raises it and
    // the Right key lowers it.
    const bool rtl = text->rtl != 0;
    QString edited = text->text;
    bool stringChanged = false;
    switch (event->key()) {
    case Qt::Key_Backspace:
        // At the start there is nothing to remove; the key still counts as handled and no undo
        // entry is made.
        if (caret > 0) {
            --caret;
            edited.remove(caret, 1);
            stringChanged = true;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        edited.insert(caret, QLatin1Char('\n'));
        ++caret;
        stringChanged = true;
        break;
    case Qt::Key_Delete:
        if (caret < length) {
            edited.remove(caret, 1);
            stringChanged = true;
        }
        break;
    case Qt::Key_Home: caret = 0; break;
    case Qt::Key_End: caret = length; break;
    case Qt::Key_Left: caret = rtl ? std::min(caret + 1, length) : std::max(caret - 1, 0); break;
    case Qt::Key_Right: caret = rtl ? std::max(caret - 1, 0) : std::min(caret + 1, length); break;
    case Qt::Key_Up: caret = text->charIndexOnAdjacentLine(caret, -1); break;
    case Qt::Key_Down: caret = text->charIndexOnAdjacentLine(caret, 1); break;
    // Tab changes nothing, but unlike an unknown key it ends in true and is thus consumed.
    case Qt::Key_Tab: break;
    default: return false;
    }
    // applyString sends its own repaint; a mere caret move needs one here.
    if (stringChanged)
        applyString(edited);
    else
        LaserEvent::send(RepaintCanvas);
    return true;
}

// ---- ending ----

void TextTool::finishText()
{
    textQuickPreview = false;
    CanvasHost *host = hostOf(canvas);
    if (host)
        host->setTextToolFlag(false);
    // Without an edit, only the host's pointer is cleared.
    if (!text) {
        if (host)
            host->setTextShape(nullptr, false);
        return;
    }
    ProjectDocument *document = appState().document;
    // An undo or a closed project may have taken the text out already: it is
    // then another owner's, and nothing is recorded for it.
    if (!document || !document->containsShape(text)) {
        if (host)
            host->setTextShape(nullptr, false);
        if (UndoManager *undo = appState().undoManager)
            undo->removePendingOwner(this);
        existing = false;
        text = nullptr;
        return;
    }
    UndoManager *undo = appState().undoManager;
    // Text of spaces and line breaks alone counts as empty. An existing one is deleted through the
    // history so that it can be undone; a new one, which the history does not know, simply
    // disappears.
    if (text->text.trimmed().isEmpty()) {
        if (existing) {
            if (host)
                host->setTextShape(nullptr, false);
            pushing = true;
            undo->push(new UndoDeleteShapes(QList<Shape *>{text}, false, true));
            pushing = false;
        } else {
            withdrawNewText();
        }
    } else {
        text->invalidate();
        // An existing text needs no entry now: its changes were recorded as they were typed.
        if (!existing) {
            const UndoManager::OwnSteps own(undo);
            pushing = true;
            // The text was put into the document directly. It has to leave first, because the
            // pushed command adds it again, and from then on undo and redo control its presence.
            document->removeShape(text, true);
            // The group makes creation and selection one undo step, shown under the creation's
            // name.
            undo->beginGroup();
            auto *create = new UndoImportShape(text, QCoreApplication::translate("TextTool", "Create Text"), nullptr);
            undo->push(create);
            undo->setGroupName(create->name());
            undo->push(new UndoChangeSelection(text));
            undo->endGroup();
            recordRecentFont(text->font);
            pushing = false;
            undo->removePendingOwner(this);
        }
        // The host keeps the finished text as an existing one, although the tool lets go of it
        // below.
        if (host)
            host->setTextShape(text, true);
    }
    existing = false;
    // Dropped without a delete: a surviving text belongs to the document and its history.
    text = nullptr;
}

void TextTool::withdrawNewText()
{
    if (UndoManager *undo = appState().undoManager)
        undo->removePendingOwner(this);
    // Only a new text is this tool's to delete. An existing one, or none, leaves after the
    // registration has been dropped.
    if (!text || existing)
        return;
    if (CanvasHost *host = hostOf(canvas))
        host->setTextShape(nullptr, false);
    // Document and host must let go of the shape before the delete, or they would keep a dangling
    // pointer.
    if (ProjectDocument *document = appState().document; document && document->containsShape(text))
        document->removeShape(text, true);
    // The exchange clears the member before the destructor runs, so nothing called from there or
    // by the event below can reach the dead shape through it.
    delete std::exchange(text, nullptr);
    LaserEvent::send(ShapesAddedOrRemoved);
}

// Turns a new text into a recorded one while the edit goes on. Unlike finishText it pushes the
// creation alone, without a selection step, and keeps the text pointer.
void TextTool::recordStanding()
{
    UndoManager *undo = appState().undoManager;
    ProjectDocument *document = appState().document;
    if (undo)
        undo->removePendingOwner(this);
    if (!undo || !text || existing || !document || !document->containsShape(text))
        return;
    const UndoManager::OwnSteps own(undo);
    pushing = true;
    text->invalidate();
    // As in finishText, the shape leaves the document so that the command can add it.
    document->removeShape(text, true);
    undo->push(new UndoImportShape(text, QCoreApplication::translate("TextTool", "Create Text"), nullptr));
    recordRecentFont(text->font);
    pushing = false;
    // From here on typing pushes string changes, and finishText does not create the text a second
    // time.
    existing = true;
    if (CanvasHost *host = hostOf(canvas))
        host->setTextShape(text, true);
}

void TextTool::prepareHistoryMove(const UndoNode *, bool undo)
{
    // An existing text is already in the history and needs no preparation. A non-empty new one is
    // recorded only before an undo; before a redo it stays pending, as recording it would push a
    // new entry.
    if (!text || existing)
        return;
    // An empty text leaves before any move: the step moved may take its
    // place in the list as a neighbour to come back to.
    if (text->text.trimmed().isEmpty())
        withdrawNewText();
    else if (undo)
        recordStanding();
}

bool TextTool::cancel()
{
    // A cancel raised by the tool's own push is reported as handled and leaves the edit alone.
    if (pushing)
        return true;
    if (!text)
        return false;
    // The timer serves only the debug log, which gets microseconds.
    QElapsedTimer timer;
    timer.start();
    finishText();
    const qint64 finishing = timer.nsecsElapsed() / 1000;
    text = nullptr;
    if (debugLogFlag)
        qDebug() << "RCS:" << finishing << "UTI:";
    timer.restart();
    LaserEvent::send(RepaintCanvas);
    if (debugLogFlag)
        qDebug() << "UV:" << timer.nsecsElapsed() / 1000;
    return true;
}

// ---- the caret ----

bool TextTool::caretEnds(Point2 &bottom, Point2 &top)
{
    if (!text)
        return false;
    // Text on a path takes its caret from the stored character segments; other text is measured
    // line by line.
    return text->path ? caretOnPath(bottom, top) : caretLineByLine(bottom, top);
}

bool TextTool::caretLineByLine(Point2 &bottom, Point2 &top)
{
    // Measures the characters as displayed, since capitals have other widths than the letters
    // typed.
    const QString shown = text->forceCase ? text->text.toUpper() : text->text;
    const QStringList lines = shown.split(QLatin1Char('\n'));
    int column = std::clamp(caret, 0, int(shown.size()));
    int lineIndex = 0;
    // Each line passed costs its length plus one for the line break. In "ab\ncde", caret 4 becomes
    // 4 - 3 = 1 on the second line. Caret 2 is not greater than 2 and stays at the end of the
    // first; caret 3 starts the second.
    while (lineIndex + 1 < lines.size() && column > lines.at(lineIndex).size()) {
        column -= int(lines.at(lineIndex).size()) + 1;
        ++lineIndex;
    }
    const QString &line = lines.at(lineIndex);
    column = std::min(column, int(line.size()));
    float squeeze = 1.0f;
    // lineOrigin prepares the text's font for the measures below.
    const Point2 origin = text->lineOrigin(line, lineIndex, -1, squeeze);
    const TextMetricsF metrics(text->font);
    // Converts font units to design units: with height 10, design size 100 and no fitting, an
    // advance of 250 becomes 25.
    const float g = text->height / text->designSize * text->fitScale();
    // The SHX measure reads a count below 1 as the whole text.
    float x = column > 0 ? float(metrics.horizontalAdvance(line, column)) : 0.0f;
    // Right-to-left text starts at the right edge, so the advance is taken off the line's width:
    // width 30 and advance 10 give 20.
    if (text->rtl)
        x = float(metrics.tightWidth(line)) - x;
    x *= g * squeeze;
    const TextMirrorFlags mirror = textMirrorFlags();
    const float mx = mirror.mirrorX ? -1.0f : 1.0f;
    const float my = mirror.mirrorY ? -1.0f : 1.0f;
    const float ascent = float(metrics.ascent()) * g;
    Point2 ends[2] = {Point2(origin.x + x * mx, origin.y), Point2(origin.x + x * mx, origin.y + ascent * my)};
    // Wraps the upright caret around a circle centred at (0, r), reading x as arc length along the
    // baseline. With r = 100, baseline 0, x = 50 and ascent 10, the angle is 0.5: the bottom lands
    // near (47.9, 12.2) and the top near (43.1, 21.0). Both ends share the angle, so the caret
    // points along the radius.
    if (text->bendValid) {
        const float r = text->bendRadius();
        const float rho = std::fabs(r - origin.y);
        for (Point2 &e : ends) {
            // A baseline through the centre has no radius to divide by, so the angle is then zero.
            const float t = rho > 0.0f ? e.x / rho : 0.0f;
            const float d = std::fabs(e.y - r);
            e = r >= 0.0f ? Point2(std::sin(t) * d, r - std::cos(t) * d)
                          : Point2(std::sin(t) * d, r + std::cos(t) * d);
        }
    }
    // The bend is computed about the text's own origin, so the global transform has to come last.
    const Matrix2 world = text->globalTransform();
    bottom = world.map(ends[0]);
    top = world.map(ends[1]);
    return true;
}

bool TextTool::caretOnPath(Point2 &bottom, Point2 &top)
{
    const int n = int(text->text.size());
    // Without laid-out segments there is no place for a caret, and drawOverlay then shows the
    // alignment guides.
    if (text->caretSegments.isEmpty() || n == 0)
        return false;
    // The segments are counted from the other end for right-to-left text: with 5 characters, caret
    // 1 becomes position 4.
    int k = std::clamp(caret, 0, n);
    if (text->rtl)
        k = n - k;
    TextShape::CaretSegment seg;
    // Between two characters the caret is the average of their segments, which also splits the
    // difference in slope where the path bends.
    if (k > 0 && k < n) {
        const TextShape::CaretSegment a = text->caretSegment(k - 1);
        const TextShape::CaretSegment b = text->caretSegment(k);
        seg.a = (a.a + b.a) * 0.5f;
        seg.b = (a.b + b.b) * 0.5f;
    } else {
        // Before the first or after the last character: that character's
        // segment moved half its glyph height along the path.
        seg = text->caretSegment(k == 0 ? 0 : n - 1);
        const Point2 up = seg.b - seg.a;
        const TextMirrorFlags mirror = textMirrorFlags();
        // Turns the upright segment by a quarter to get the direction of travel: (0, 10) becomes
        // (10, 0), so the caret moves 5 back at the start and 5 on at the end. Mirroring one axis
        // alone reverses the turn; mirroring both cancels out.
        const Point2 along = mirror.mirrorX == mirror.mirrorY ? Point2(up.y, -up.x) : Point2(-up.y, up.x);
        const Point2 shift = along * (k == 0 ? -0.5f : 0.5f);
        seg.a += shift;
        seg.b += shift;
    }
    // Unlike the line-by-line caret, the segments are used as stored, without the text's global
    // transform.
    bottom = seg.a;
    top = seg.b;
    return true;
}

void TextTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    Point2 bottom;
    Point2 top;
    // Caret and alignment guides exclude each other: the guides appear only while no caret can be
    // placed.
    if (!caretEnds(bottom, top)) {
        drawAlignmentGuides(painter, view);
        return;
    }
    QPen pen(QColor(255, 0, 255));
    pen.setWidth(0);
    painter->setPen(pen);
    auto map = [&](const Point2 &p) { return view.map(QPointF(p.x, p.y)); };
    painter->drawLine(map(bottom), map(top));
    // The cross strokes stand at right angles to the caret, whatever its slope. Their length is
    // set in design units before the view mapping, so they grow with the text when zooming.
    const Point2 across = Point2(-(top - bottom).y, (top - bottom).x).normalized()
                          * (text->fitScale() * text->height / kCrossStrokeDivisor);
    for (const Point2 &end : {bottom, top})
        painter->drawLine(map(end - across), map(end + across));
}
