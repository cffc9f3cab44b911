// The Illustrator and PDF import entry: sniffing the bytes, the PDF file
// scan, choosing the page, embedded Illustrator data and the page content.

#include "io/ai/aitranslator.h"

#include "app/core/appstate.h"
#include "io/translatoralert.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

// Turns the bytes of an Illustrator, PostScript or PDF document into a tree of shapes. importFile
// resets the reader, lets importContent recognise the format, then applies the import limits to
// whatever came back. A PDF is first scanned into objects; importPage then prefers Illustrator
// data stored with the page and otherwise runs the page's content into a new group. Stored data
// goes through a second translator by way of importNested, which hands the decoding allowance down
// and brings it back with any exceeded limit. The caller owns a returned shape; failure gives
// null.
int AITranslator::lastPdfPage = 0;

namespace {

// 25.4 mm per inch over 72 points per inch, so 72 points become 25.4 mm.
constexpr float kMmPerPoint = 0.35277778f;

// Without loaded preferences neither axis is mirrored.
bool prefMirrorX() { return appState().prefs && appState().prefs->mirrorX; }
bool prefMirrorY() { return appState().prefs && appState().prefs->mirrorY; }

PDFObject_Dictionary *asDictionary(PDFObject *o)
{
    return o && o->type == PDFDictionary ? static_cast<PDFObject_Dictionary *>(o) : nullptr;
}

} // namespace

AITranslator::AITranslator() = default;

AITranslator::~AITranslator()
{
    // Paths still listed here belong to no group yet: paint empties the list when it places or
    // deletes them, so nothing is deleted twice.
    qDeleteAll(pendingPaths);
    qDeleteAll(objects);
}

QString AITranslator::name() const
{
    return QStringLiteral("Illustrator");
}

Translator *AITranslator::create()
{
    return new AITranslator;
}

void AITranslator::setArtBoxFromPoints(float x0, float y0, float x1, float y1)
{
    const bool mx = prefMirrorX();
    const bool my = prefMirrorY();
    const Point2 size = appState().workspace.activeSize;
    const float sx = mx ? -1.0f : 1.0f;
    const float sy = my ? -1.0f : 1.0f;
    const float ox = mx ? size.x : 0.0f;
    const float oy = my ? size.y : 0.0f;
    // Unmirrored example: x0 = 72 gives 25.4 mm, so origin.x becomes -25.4 and mapPoint later
    // sends x = 72 to 0. When mirrored, the scale is negative and the workspace size is added,
    // which flips the box within the workspace.
    artBox = Rect2(Point2(x0 * kMmPerPoint * sx + ox, y0 * kMmPerPoint * sy + oy),
                     Point2(x1 * kMmPerPoint * sx + ox, y1 * kMmPerPoint * sy + oy));
    // Brings the box's corner to (0, 0) whether the axis is mirrored or not.
    origin = Point2(ox - artBox.x, oy - artBox.y);
}

Point2 AITranslator::mirroredPointScale()
{
    return Point2(prefMirrorX() ? -kMmPerPoint : kMmPerPoint, prefMirrorY() ? -kMmPerPoint : kMmPerPoint);
}

Point2 AITranslator::deviceOffset()
{
    const Point2 size = appState().workspace.activeSize;
    return Point2(prefMirrorX() ? size.x : 0.0f, prefMirrorY() ? size.y : 0.0f);
}

Shape *AITranslator::importFile(const char *bytes, qint64 length)
{
    data = bytes;
    // Null bytes or a negative length count as an empty input, so later reads are bounded by size
    // alone.
    size = bytes ? std::max<qint64>(length, 0) : 0;
    pos = 0;
    aiVersion = 0.0f;
    isPdf = false;
    isPostScript = false;
    epsCandidate = false;
    rasterLineFlag = false;
    skipTextLines = false;
    inLayer = false;
    inTextObject = false;
    layerVisible = false;
    artBox = Rect2();
    origin = Point2();
    ctm = Matrix2::identity;
    ctmStack.clear();
    strokeColor = QColor(0, 0, 0, 255);
    fillColor = QColor(0, 0, 0, 255);
    colorModel = 1;
    m_lookAheadFrom = m_lookAheadStop = -1;
    m_rootResources = nullptr;
    m_rootResourcesKnown = false;
    m_interpretedBytes = 0;
    // A second import on the same object must not see the shapes of the
    // first, which its caller owns (and may have deleted) by now.
    colorMap = ImportColorMap();
    // A nested reader keeps the decode context that importNested gave it; resetting it here would
    // grant every level a full allowance again.
    if (nestingDepth == 0) {
        decodeContext = PdfDecodeContext();
        decodeContext.quiet = quiet;
        budget = ImportBudget();
    }

    Shape *result = importContent();

    // The decoder and appendStreamData merely raise a flag at the output cap. It becomes a budget
    // limit here, unless another limit was exceeded first and is the one to report.
    if (!budget.exceeded() && decodeContext.outputCapHit)
        budget.exceed(ImportLimit::DecodedData);
    if (!budget.exceeded() && result && shapeTreeDepth(result) > ImportLimits::MaxGroupDepth)
        budget.exceed(ImportLimit::GroupDepth);
    // An exceeded limit discards the whole result, even shapes that were already complete, so the
    // caller never gets a partly imported drawing.
    if (budget.exceeded()) {
        delete result;
        // A nested reader leaves the one message to the outermost.
        if (nestingDepth == 0)
            reportImportLimit(budget.limit(), quiet);
        return nullptr;
    }
    if (nestingDepth > 0)
        return result; // checked where it lands
    if (budget.outOfRange())
        reportCoordinatesOutOfRange(quiet);
    return keepShapesInRange(result, budget, quiet);
}

Shape *AITranslator::importContent()
{
    // The size test comes first because the signature and the offset after it need eight readable
    // bytes. A shorter input falls through to the header line test, which ends in null without an
    // alert.
    if (size >= 9 && data[0] != '%') {
        static const unsigned char dosEps[4] = {0xC5, 0xD0, 0xD3, 0xC6};
        if (std::memcmp(data, dosEps, 4) != 0) {
            translatorAlert(QStringLiteral("Unsupported file type"),
                            QStringLiteral("This file does not appear to be an Adobe Illustrator file"),
                            quiet);
            return nullptr;
        }
        const auto *u = reinterpret_cast<const unsigned char *>(data);
        // The offset of the PostScript part is stored lowest byte first: 1E 00 00 00 means 30.
        // Widening to quint32 before shifting keeps the top byte out of a signed int.
        const quint32 offset = quint32(u[4]) | quint32(u[5]) << 8 | quint32(u[6]) << 16
                               | quint32(u[7]) << 24;
        // Reading continues right after the offset field if the stored offset points past the end
        // of the data.
        pos = 8;
        if (qint64(offset) <= size)
            pos = offset;
    }

    QByteArray line;
    readLine(line);
    if (line.startsWith('%')) {
        if (line.startsWith("%PDF-")) {
            isPdf = true;
            qDebug() << "File contains PDF content";
        } else if (line.startsWith("%!PS-Adobe-")) {
            isPostScript = true;
            qDebug() << "File contains AI content";
        }
    }
    // Matches a header such as "%!PS-Adobe-3.0 EPSF-3.0". This flag alone does not make the input
    // acceptable; one of the two prefixes above is still required.
    if (line.contains(" EPSF")) {
        epsCandidate = true;
        qDebug() << "Candidate EPS file";
    }
    if (!isPdf && !isPostScript)
        return nullptr;
    if (isPostScript)
        return importPostScript();

    // Every object header of the file, front to back; the cross-reference
    // table and the trailer are passed over.
    while (pos < size) {
        readObjectHeaderLine(line);
        trimLineEnds(line);
        if (line.startsWith('%'))
            continue;
        // "12 0 obj" opens object 12, generation 0. "endobj" has the same ending and must be
        // excluded, or a closing line would be tried as a header.
        if (line.endsWith("obj") && !line.endsWith("endobj")) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() >= 3) {
                if (!parseIndirectObject(fields[0].toInt(), fields[1].toInt())) {
                    // One object that fails to parse drops all of them. With none left,
                    // findCatalog has nothing to find and the import ends in null.
                    qDeleteAll(objects);
                    objects.clear();
                    break;
                }
            }
        }
        // No message is given here, since importFile reports the limit once this returns.
        if (budget.exceeded() || decodeContext.outputCapHit)
            return nullptr;
    }

    // Stored Illustrator data is looked for on the first page alone and is tried before the page
    // question, so a document that has it never asks. If that data yields no shape, the import
    // goes on with the ordinary page content.
    if (hasIllustratorPrivateData()) {
        if (GroupShape *g = importPage(0, true))
            return g;
        if (budget.exceeded())
            return nullptr;
    }

    PDFObject_Dictionary *catalog = findCatalog();
    if (!catalog)
        return nullptr;
    int page = 1;
    if (auto *pages = static_cast<PDFObject_Dictionary *>(lookupTyped(catalog, "Pages", PDFDictionary))) {
        const PDFObject *countEntry = pages->value("Count");
        if (!countEntry || countEntry->type != PDFInt)
            return nullptr;
        const int count = static_cast<const PDFObject_Int *>(countEntry)->value;
        if (count < 1)
            return nullptr;
        if (count > 1) {
            if (translatorControlKeyHeld()) {
                // Holding Control steps through the pages without asking. After page 2 of 5 this
                // takes page 3; at the last page it stays there. lastPdfPage is static, so the
                // step carries over between translator objects and between documents.
                page = std::min(lastPdfPage + 1, count);
            } else {
                int value = 1;
                const QString title = QCoreApplication::translate("PDF_Import", "Enter page number");
                const QString label =
                    QCoreApplication::translate("PDF_Import", "Page Number (1 to %1)").arg(count);
                if (!translatorAskPage(title, label, 1, count, value))
                    return nullptr;
                page = std::clamp(value, 1, count);
            }
            // Stored for multi-page documents only; importing a single page leaves the remembered
            // number alone.
            lastPdfPage = page;
        }
    } else if (!findDictionaryByName("Type", "Page")) {
        return nullptr;
    }
    // Page numbers start at 1 for the user and at 0 for importPage.
    return importPage(page - 1, false);
}

GroupShape *AITranslator::importPage(int pageIndex, bool embeddedOnly)
{
    PDFObject_Dictionary *catalog = findCatalog();
    if (!catalog)
        return nullptr;
    PDFObject_Dictionary *page = nullptr;
    if (auto *pages = static_cast<PDFObject_Dictionary *>(lookupTyped(catalog, "Pages", PDFDictionary))) {
        findPageByIndex(pages, pageIndex, page);
        // An index the tree walk cannot reach falls back to the first entry of Kids, provided that
        // entry is a reference to a dictionary.
        if (!page) {
            const PDFObject *kids = pages->value("Kids");
            if (!kids || kids->type != PDFArray)
                return nullptr;
            const PDFObject *first = static_cast<const PDFObject_Array *>(kids)->at(0);
            if (first && first->type == PDFReference)
                page = asDictionary(object(static_cast<const PDFObject_Reference *>(first)->objectNumber));
        }
    } else {
        page = findDictionaryByName("Type", "Page");
    }
    if (!page)
        return nullptr;

    if (const PDFObject *box = page->value("ArtBox"); box && box->type == PDFArray) {
        const auto *a = static_cast<const PDFObject_Array *>(box);
        float v[4];
        bool ok = a->items.size() >= 4;
        // All four entries must be numbers before the box is applied; otherwise artBox and origin
        // keep the values importFile gave them.
        for (int i = 0; ok && i < 4; ++i)
            ok = a->items[i] && a->items[i]->toNumber(v[i]);
        if (ok)
            setArtBoxFromPoints(v[0], v[1], v[2], v[3]);
    }

    // Any link of this chain may be missing. A null result is passed straight on as the next
    // dictionary, so the chain relies on lookupTyped accepting null, and the casts rely on it
    // returning the requested type or null.
    auto *pieceInfo = static_cast<PDFObject_Dictionary *>(lookupTyped(page, "PieceInfo", PDFDictionary));
    auto *illustrator = static_cast<PDFObject_Dictionary *>(lookupTyped(pieceInfo, "Illustrator", PDFDictionary));
    if (auto *priv = static_cast<PDFObject_Dictionary *>(lookupTyped(illustrator, "Private", PDFDictionary))) {
        if (GroupShape *g = importEmbeddedAI(priv)) {
            qDebug() << "PDF contains embedded AI content";
            return g;
        }
    }
    if (embeddedOnly)
        return nullptr;

    // Page content starts from an identity matrix and an empty stack, whatever ran before it.
    ctm = Matrix2::identity;
    ctmStack.clear();

    QByteArray content;
    PDFObject *contents = page->value("Contents");
    if (contents && contents->type == PDFReference)
        contents = object(static_cast<PDFObject_Reference *>(contents)->objectNumber);
    if (contents && contents->type == PDFStream) {
        content = static_cast<PDFObject_Stream *>(contents)->data;
    } else if (contents && contents->type == PDFArray) {
        // The parts are joined in array order before interpretation, so an operator's operands and
        // graphics state can carry over from one part to the next. One unusable part abandons the
        // page rather than importing a drawing with a gap.
        for (PDFObject *item : static_cast<PDFObject_Array *>(contents)->items) {
            if (!item || !appendStreamData(item, content))
                return nullptr;
        }
    } else {
        return nullptr;
    }

    // paint and placeShape add to currentGroup, so it must be set before the content runs. Both
    // pointers are cleared afterwards because the group then passes to the caller.
    rootGroup = currentGroup = new GroupShape;
    runContentStream(page, content, 0);
    GroupShape *group = rootGroup;
    rootGroup = currentGroup = nullptr;
    colorMap.assignLayers();
    group->invalidate();
    // An empty page imports nothing, whether it has one stream or several.
    if (group->childCount() == 0) {
        delete group;
        return nullptr;
    }
    return group;
}

bool AITranslator::hasIllustratorPrivateData()
{
    PDFObject_Dictionary *catalog = findCatalog();
    if (!catalog)
        return false;
    PDFObject_Dictionary *page = nullptr;
    if (auto *pages = static_cast<PDFObject_Dictionary *>(lookupTyped(catalog, "Pages", PDFDictionary))) {
        // Follows the first entry of Kids only if it is a reference; a dictionary written directly
        // in the array ends the walk with no page.
        auto firstKid = [this](const PDFObject_Dictionary *node) -> PDFObject * {
            const PDFObject *kids = node->value("Kids");
            if (!kids || kids->type != PDFArray)
                return nullptr;
            const PDFObject *first = static_cast<const PDFObject_Array *>(kids)->at(0);
            if (!first || first->type != PDFReference)
                return nullptr;
            return object(static_cast<const PDFObject_Reference *>(first)->objectNumber);
        };
        PDFObject *node = firstKid(pages);
        // A page tree that refers back to itself must not keep the walk going.
        for (qsizetype steps = 0; node && steps <= objects.size(); ++steps) {
            PDFObject_Dictionary *d = asDictionary(node);
            if (!d)
                return false;
            // A node without Kids is taken as a page even if its Type entry is missing.
            if (d->nameEquals("Type", "Page") || !d->contains("Kids")) {
                page = d;
                break;
            }
            node = firstKid(d);
        }
    } else {
        page = findDictionaryByName("Type", "Page");
    }
    if (!page)
        return false;
    auto *pieceInfo = static_cast<PDFObject_Dictionary *>(lookupTyped(page, "PieceInfo", PDFDictionary));
    auto *illustrator = static_cast<PDFObject_Dictionary *>(lookupTyped(pieceInfo, "Illustrator", PDFDictionary));
    return lookupTyped(illustrator, "Private", PDFDictionary) != nullptr;
}

// Finds the page at a zero-based index by depth-first walk and returns the pages counted below the
// node. With kids A (holding two pages) and page B, index 2 walks A, adds 2, then finds B at count
// 2. Once found is set the returned count is partial and callers must stop using it.
int AITranslator::findPageByIndex(PDFObject_Dictionary *node, int index, PDFObject_Dictionary *&found,
                                  int depth)
{
    // The outermost call resets the shared state; nested calls must keep it, or the visited set
    // could not stop a loop.
    if (depth == 0) {
        found = nullptr;
        m_pageWalkVisited.clear();
    }
    // Each node is walked once, so a tree that lists itself ends.
    if (!node || m_pageWalkVisited.contains(node) || depth > AILimits::MaxObjectDepth)
        return 0;
    m_pageWalkVisited.insert(node);
    const PDFObject *kidsEntry = node->value("Kids");
    if (!kidsEntry || kidsEntry->type != PDFArray)
        return 0;
    int count = 0;
    for (PDFObject *kid : static_cast<const PDFObject_Array *>(kidsEntry)->items) {
        if (!kid)
            continue;
        if (kid->type == PDFReference) {
            PDFObject *o = object(static_cast<PDFObject_Reference *>(kid)->objectNumber);
            if (o)
                kid = o;
        }
        PDFObject_Dictionary *d = asDictionary(kid);
        if (!d)
            continue;
        // The index handed down is relative to the child: with 3 pages already passed, index 5
        // becomes index 2 inside it.
        count += findPageByIndex(d, index - count, found, depth + 1);
        if (found)
            break;
        if (d->nameEquals("Type", "Page")) {
            if (count == index) {
                found = d;
                break;
            }
            ++count;
        }
    }
    return count;
}

GroupShape *AITranslator::importEmbeddedAI(PDFObject_Dictionary *privateData)
{
    QByteArray buffer;
    // The metadata is optional, but if it is present and cannot be read, nothing is imported.
    if (privateData->contains("AIMetaData") && !appendStreamData(privateData->value("AIMetaData"), buffer))
        return nullptr;
    // Numbered parts are joined from 1 upwards until one is missing or refused. What was gathered
    // before that point is still imported.
    for (int i = 1;; ++i) {
        const QByteArray key = "AIPrivateData" + QByteArray::number(i);
        if (!privateData->contains(key) || !appendStreamData(privateData->value(key), buffer))
            break;
    }
    AITranslator nested;
    // The nested reader keeps a pointer into buffer, so buffer has to stay unchanged while the
    // import runs.
    Shape *result = importNested(nested, buffer);
    if (!result)
        qDebug() << "Embedded AI version:" << nested.aiVersion;
    return static_cast<GroupShape *>(result);
}

bool AITranslator::appendStreamData(PDFObject *stream, QByteArray &buffer)
{
    if (!stream)
        return false;
    if (stream->type == PDFReference) {
        const int32_t number = static_cast<PDFObject_Reference *>(stream)->objectNumber;
        stream = object(number);
        if (!stream) {
            qDebug() << "Referenced stream object not found:" << number;
            return false;
        }
    }
    if (stream->type != PDFStream)
        return false;
    const QByteArray &bytes = static_cast<PDFObject_Stream *>(stream)->data;
    // Compressed data is refused, not unpacked; importEmbeddedAI stops gathering there.
    if (bytes.startsWith("AI12_CompressedData")) {
        qDebug() << "AI12_CompressedData found";
        return false;
    }
    // The test runs before the copy, so a refused stream leaves buffer as it was. Joining does not
    // lower remainingOutput; it is used purely as an upper bound on the joined size.
    if (buffer.size() + bytes.size() > decodeContext.remainingOutput) {
        decodeContext.outputCapHit = true;
        return false;
    }
    buffer.append(bytes);
    return true;
}

Shape *AITranslator::importNested(AITranslator &nested, const QByteArray &bytes)
{
    // Illustrator data may itself contain data that starts another import; this bound ends such a
    // chain.
    if (nestingDepth + 1 > AILimits::MaxNestedImports) {
        budget.exceed(ImportLimit::NestedData);
        return nullptr;
    }
    nested.nestingDepth = nestingDepth + 1;
    nested.quiet = quiet;
    nested.decodeContext = decodeContext;
    Shape *result = nested.importFile(bytes.constData(), bytes.size());
    // The unused allowance comes back to this reader, so several nested imports in one document
    // share a single total.
    decodeContext.remainingOutput = nested.decodeContext.remainingOutput;
    decodeContext.alertedFilters = nested.decodeContext.alertedFilters;
    if (nested.decodeContext.outputCapHit)
        decodeContext.outputCapHit = true;
    // The nested reader has its own budget, so an exceeded limit must be copied up for the
    // outermost importFile to discard the result and report it.
    if (nested.budget.exceeded())
        budget.exceed(nested.budget.limit());
    if (nested.budget.outOfRange())
        budget.noteOutOfRange();
    return result;
}
