// Copy, Cut and Paste of shapes, through the system clipboard as a shape
// list or through the window's own list of copies, the paste of what other
// programs put on the clipboard, and files and art dropped on the window.
// Whatever arrives on the clipboard or in a drop comes from outside: it goes
// through the same guarded readers as a file does.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "io/ai/aitranslator.h"
#include "io/importlimits.h"
#include "io/svgtranslator.h"
#include "io/translatordescriptor.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/imagedecoder.h"
#include "model/shapes/imagelimits.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shapecloneset.h"
#include "model/shapes/shapeiterator.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/docks/artbrowser.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>

#include <memory>

namespace {

const QString kShapeListFormat = QString::fromLatin1(MainWindow::kShapeListMimeType);
const QString kSvgFormat = QString::fromLatin1(MainWindow::kSvgMimeType);
const QString kIllustratorFormat = QString::fromLatin1(MainWindow::kIllustratorMimeType);
const QString kQtImageFormat = QStringLiteral("application/x-qt-image");
// What a drag out of an item view carries: the art library's entries.
const QString kItemViewFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");

// Paste moves its copies this far right of the originals (design units).
constexpr float kPasteOffsetX = 5.0f;

// The first encoded picture format offered, PNG before the others; empty
// when there is none.
QString encodedImageFormat(const QMimeData &data)
{
    const QStringList formats = data.formats();
    if (formats.contains(QLatin1String("image/png")))
        return QStringLiteral("image/png");
    for (const QString &format : formats)
        if (format.startsWith(QLatin1String("image/")) && format != kSvgFormat)
            return format;
    return {};
}

Point2 centreOf(const Rect2 &bounds)
{
    return bounds.anchorPoint(1, 1);
}

// SVG markup copied as plain text: only text that declares the SVG
// namespace counts, so a note that merely mentions "<svg " stays text.
QByteArray svgMarkupOfText(const QMimeData *data)
{
    if (!data->hasText())
        return {};
    const QString text = data->text().trimmed();
    if (text.size() > 10 && text.startsWith(QLatin1Char('<')) && text.contains(QLatin1String("<svg "))
        && text.contains(QLatin1String("xmlns=\"http://www.w3.org/2000/svg\"")))
        return text.toUtf8();
    return {};
}

// The clipboard's importers stay quiet: a paste that cannot be read pastes
// nothing and tells nothing, a limit crossed goes to the debug log.
std::unique_ptr<Translator> quietImporter(const QString &extension)
{
    std::unique_ptr<Translator> importer(TranslatorDescriptor::createFor(extension, TranslatorDescriptor::Import));
    if (auto *svg = dynamic_cast<SVGTranslator *>(importer.get()))
        svg->quiet = true;
    else if (auto *ai = dynamic_cast<AITranslator *>(importer.get()))
        ai->quiet = true;
    return importer;
}

// The private clipboard's copies outlive the document they were copied from:
// their point lists leave that document's pools and their pictures its image
// cache, which would be freed memory by the time a copy is pasted into (or
// freed under) the next document.
void detachFromDocument(Shape *copy)
{
    ShapeIterator it(copy);
    for (Shape *s = it.current(); s; s = it.next(true) ? it.current() : nullptr) {
        if (s->type() == ShapeType::Path) {
            auto *path = static_cast<PathShape *>(s);
            path->prims = PrimList(path->prims.data());
            path->verts = VertList(path->verts.data());
        } else if (s->type() == ShapeType::Bitmap) {
            static_cast<BitmapShape *>(s)->makeImagePrivate();
        }
    }
}

} // namespace

bool MainWindow::copySelection()
{
    ProjectDocument *document = appState().document;
    const AppPrefs *prefs = appState().prefs;
    const QList<Shape *> selected = m_selection.shapes;
    if (!document || selected.isEmpty())
        return false;

    bool copied = false;
    if (!prefs || prefs->useSystemClipboard) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (document->writeShapes(&buffer, selected)) {
            auto *data = new QMimeData;
            data->setData(kShapeListFormat, bytes);
            QClipboard *clipboard = QApplication::clipboard();
            clipboard->clear();
            clipboard->setMimeData(data); // the clipboard owns it
            copied = true;
        }
    } else {
        m_clipboard.clear(); // deletes the copies of the last Copy
        ShapeCloneSet set;
        set.document = document;
        set.cloneShapes(selected, 0);
        set.relinkClones();
        for (Shape *copy : std::as_const(set.clones)) {
            detachFromDocument(copy);
            m_clipboard.add(copy);
        }
        copied = !m_clipboard.shapes.isEmpty();
    }
    updateActionStates();
    return copied;
}

void MainWindow::pasteShapes(bool offsetPaste, bool atMenuPoint)
{
    QClipboard *clipboard = QApplication::clipboard();
    if (m_canvas && m_toolId == ToolText) {
        const QString text = clipboard->text();
        if (!text.isEmpty() && m_canvas->pasteText(text))
            return;
    }

    Point2 offset = offsetPaste ? Point2(kPasteOffsetX, 0.0f) : Point2(0.0f, 0.0f);
    Point2 target(0.0f, 0.0f);
    bool targetValid = false;
    if (m_canvas) {
        const QPoint global = atMenuPoint ? m_pasteMenuPoint : QCursor::pos();
        const QPoint local = m_canvas->mapFromGlobal(global);
        if (m_canvas->rect().contains(local)) {
            target = m_canvas->toScenePoint(local);
            targetValid = true;
        }
    }

    const AppPrefs *prefs = appState().prefs;
    if (!prefs || prefs->useSystemClipboard) {
        pasteFromMimeData(clipboard->mimeData(), target, targetValid, offsetPaste, offset);
        return;
    }
    if (m_clipboard.shapes.isEmpty() || !appState().document)
        return;
    if (offsetPaste && targetValid)
        offset = target - centreOf(boundsOfShapes(m_clipboard.shapes));
    appState().undoManager->push(new UndoPasteShapes(m_clipboard.shapes, offset));
    // Cloning shares the sources' lists with the document: the copies leave
    // it again.
    for (Shape *copy : std::as_const(m_clipboard.shapes))
        detachFromDocument(copy);
}

void MainWindow::pasteFromMimeData(const QMimeData *data, const Point2 &target, bool useTarget, bool centre,
                                   Point2 &offset)
{
    if (!data || !appState().document)
        return;
    const Point2 place = useTarget || !m_canvas ? target : m_canvas->lastPosition;
    // An imported group or picture lands with its centre on the place.
    const auto pushImported = [&](Shape *shape, const QString &label) {
        if (centre)
            offset = place - centreOf(shape->bounds());
        shape->translate(offset);
        appState().undoManager->push(new UndoImportShape(shape, label, nullptr));
    };

    if (m_artBrowser && data->hasFormat(kItemViewFormat)) {
        QByteArray bytes;
        if (m_artBrowser->draggedEntryData(data, bytes)) {
            pasteShapeList(bytes, centre, useTarget, offset, target);
            return;
        }
    }
    if (data->hasFormat(kShapeListFormat)) {
        pasteShapeList(data->data(kShapeListFormat), centre, useTarget, offset, target);
        return;
    }

    QByteArray svg = data->hasFormat(kSvgFormat) ? data->data(kSvgFormat) : svgMarkupOfText(data);
    const bool illustrator = svg.isEmpty() && data->hasFormat(kIllustratorFormat);
    if (!svg.isEmpty() || illustrator) {
        const QByteArray bytes = illustrator ? data->data(kIllustratorFormat) : svg;
        std::unique_ptr<Translator> importer = quietImporter(illustrator ? QStringLiteral("ai") : QStringLiteral("svg"));
        Shape *group =
            importer && !bytes.isEmpty() ? importer->importChecked(bytes.constData(), bytes.size(), true) : nullptr;
        if (group)
            pushImported(group, illustrator ? QStringLiteral("Paste AI") : QStringLiteral("Paste SVG"));
        return;
    }

    const QString encoded = encodedImageFormat(*data);
    if (!encoded.isEmpty() || data->hasFormat(kQtImageFormat)) {
        // Another program's picture is taken as the bytes it offers, through
        // the decoder's bound: the clipboard's own conversion would decode it
        // whatever size its header states. Only a picture of this program
        // arrives decoded already.
        const QImage image = encoded.isEmpty() ? qvariant_cast<QImage>(data->imageData())
                                               : decodePicture(data->data(encoded)).image;
        if (image.isNull() || !imageSizeAllowed(image.size(), image.depth())) {
            if (debugLogFlag)
                qDebug() << "Clipboard image refused:" << image.size();
            return;
        }
        auto *bitmap = new BitmapShape;
        bitmap->layer = defaultCutSettingForCurrentLayer(true);
        if (!bitmap->setImage(image, false, false, false)) {
            delete bitmap;
            return;
        }
        pushImported(bitmap, QStringLiteral("Paste Bitmap"));
        return;
    }

    if (data->hasUrls()) {
        openFileBySuffix(data, place);
        return;
    }

    if (data->hasText()) {
        TextShape *text = createTextShape();
        if (!text)
            return;
        text->layer = defaultCutSettingForCurrentLayer(false);
        text->setText(data->text());
        Matrix2 placement = text->transform;
        placement.setTranslation(place);
        text->setTransform(placement);
        appState().undoManager->push(new UndoImportShape(text, QStringLiteral("Paste Text"), nullptr));
    }
}

void MainWindow::pasteShapeList(const QByteArray &bytes, bool centre, bool useTarget, Point2 &offset,
                                const Point2 &target)
{
    ProjectDocument *document = appState().document;
    if (!document || bytes.isEmpty())
        return;
    // The shape reader recurses once per nested group.
    if (!xmlNestingWithin(bytes.constData(), bytes.size()))
        return;
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return;
    ProjectDocument copies; // deletes what it still lists when it goes
    if (!copies.ReadShapes(&buffer, false))
        return;
    QList<Shape *> shapes;
    for (Shape *s = copies.firstShape(); s; s = GroupShape::nextSibling(s))
        shapes.append(s);
    // Finite numbers can still multiply past the float range; such a shape
    // would poison every view and job it reaches.
    if (shapes.isEmpty() || !shapeTreeBoundsFinite(copies.shapes))
        return;

    const Rect2 bounds = boundsOfShapes(shapes);
    const Point2 middle = centreOf(bounds);
    if (copies.mirrorStateKnown) {
        const Point2 factors = copies.mirrorFixScale();
        if (factors.x != 1.0f || factors.y != 1.0f) {
            // The paste unlocks its copies anyway, and a locked shape would
            // keep the other machine's mirroring.
            for (Shape *s : std::as_const(shapes))
                s->setLocked(false);
            UndoScaleShapes mirror(shapes, factors, middle); // done now, never on the history
        }
    }
    if (centre) {
        const Point2 place = useTarget || !m_canvas ? target : m_canvas->lastPosition;
        offset = place - middle;
    }
    appState().undoManager->push(new UndoPasteShapes(shapes, offset));
    document->reattachShapeStorage();
}

// The browser's own reader, so the window and the browser agree on where a
// drag came from.
static const QObject *dragSourceOf(const QDropEvent &event)
{
    return ArtBrowser::dragSourceReader ? ArtBrowser::dragSourceReader(event) : event.source();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (debugLogFlag && data)
        qDebug() << "Drag formats:" << data->formats();
    if (data && (isArtLibraryDrag(data, dragSourceOf(*event)) || data->hasUrls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !m_canvas) {
        event->ignore();
        return;
    }
    const QPoint local = m_canvas->mapFrom(this, event->position().toPoint());
    const Point2 point = m_canvas->toScenePoint(local);
    if (isArtLibraryDrag(data, dragSourceOf(*event))) {
        Point2 offset(0.0f, 0.0f);
        pasteFromMimeData(data, point, true, true, offset);
    } else if (data->hasUrls()) {
        openFileBySuffix(data, point);
    } else {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

bool MainWindow::isArtLibraryDrag(const QMimeData *data, const QObject *source) const
{
    return m_artBrowser && data->hasFormat(kItemViewFormat) && m_artBrowser->isDragSource(source);
}

void MainWindow::setPasteMenuPoint(const QPoint &global)
{
    m_pasteMenuPoint = global;
}

