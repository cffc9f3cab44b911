// The type-specific attributes of "Shape" elements (paths, texts, images,
// codes, arrays) and older texts' corrections, apart from the element walk.

#include "model/document/projectfile_shapes_read_p.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/geometrylistformat.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/gridarraysettings.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace shaperead {

// Links a path to its vertex list by id. The ids also go into the element state, so they outlast
// this call.
void readPathAttributes(ProjectDocument &doc, PathShape *path, const Attrs &a, ElementState &st)
{
    if (a.has(geometrylist::PrimId))
        st.primId = a.integer(geometrylist::PrimId);
    if (a.has(geometrylist::VertId))
        st.vertId = a.integer(geometrylist::VertId);
    // A negative id means that no shared list is named, and the path keeps the vertices it has.
    if (st.vertId < 0)
        return;
    // With list sharing the pool supplies the list, and an empty result is not counted as pooled.
    // Otherwise the document's table of lists is searched; an id not found there leaves
    // path->verts alone, and vertsPooled is not set on this branch at all.
    if (doc.listSharing) {
        path->verts = doc.vertPool.listById(st.vertId);
        st.vertsPooled = !path->verts.isEmpty();
    } else {
        const auto it = doc.vertListsById.constFind(st.vertId);
        if (it != doc.vertListsById.constEnd())
            path->verts = VertList(it->data());
    }
}

void readTextAttributes(ProjectDocument &doc, TextShape *text, const Attrs &a, ElementState &st)
{
    // The shape with this id may not have been read yet, so only the id is noted. The pending
    // entry also makes compensateTextMirror() pass this text by.
    if (a.has(L1("PathID")))
        doc.addPendingReference(text, a.integer(L1("PathID")));
    uint32_t fontFlags = 0;
    if (a.has(L1("FontFlags")))
        fontFlags = uint32_t(a.integer(L1("FontFlags")));
    const QString fontText = a.text(L1("Font")).toString();
    // For an Shx font the attribute is the bare name. Otherwise it is a QFont description such as
    // "Sans,12,-1,5,50,0,0,0,0,0", from which only the family, "Sans", is looked up.
    const bool shx = (fontFlags & FontEntry::Shx) != 0;
    QString family = fontText;
    if (!shx) {
        QFont f;
        f.fromString(fontText);
        family = f.family();
    }
    bool hasBackupPath = false;
    a.flagIfPresent(L1("HasBackupPath"), hasBackupPath);

    FontRegistry &registry = fontRegistry();
    if (registry.contains(family)) {
        text->font = shx ? registry.shxFont(family) : registry.systemFont(family);
    } else {
        const QString warning = QCoreApplication::translate(
            "Project_Loading", "Could not find font '%1' installed on this system.").arg(family);
        // The family is part of the message, so ten texts in the same absent font give one
        // warning, and two absent fonts give two.
        if (!doc.loadWarnings.contains(warning))
            doc.loadWarnings.append(warning);
        // The full font text and flags are kept, not just the family, so the original choice is
        // not lost to the substitute set below. Without a backup path the text simply takes the
        // substitute.
        if (hasBackupPath) {
            text->missingFontName = fontText;
            text->missingFontFlags = fontFlags;
            text->useBackupPath = 1;
            st.fontMissing = true;
        }
        const AppPrefs *prefs = appState().prefs;
        // The substitute is the user's default font, or the application's font family when there
        // are no preferences or no name is set.
        const QString fallback = prefs ? prefs->defaultFontName : QString();
        text->font = registry.fontOrStandIn(fallback.isEmpty() ? QGuiApplication::font().family() : fallback);
    }

    text->setText(a.text(L1("Str")).toString());
    a.flagIfPresent(L1("RTL"), text->rtl);
    // These five are assigned unconditionally, while the IfPresent calls keep the field's value
    // when the attribute is absent.
    text->height = a.number(L1("H"));
    text->letterSpacing = a.number(L1("LS"));
    text->lineSpacing = a.number(L1("LnS"));
    text->alignH = a.integer(L1("Ah"));
    text->alignV = a.integer(L1("Av"));
    a.flagIfPresent(L1("Bold"), text->bold);
    a.flagIfPresent(L1("Italic"), text->italic);

    const QString &version = doc.appVersion;
    // An explicit OldWidth wins; the version is consulted only when the attribute is absent.
    // BendDistort below follows the same pattern.
    if (a.has(L1("OldWidth")))
        text->oldWidth = a.flag(L1("OldWidth")) ? 1 : 0;
    else if (!ProjectDocument::compareVersions(version, QStringLiteral("1.5.00")))
        text->oldWidth = 1;
    if (a.has(L1("OldCentering"))) {
        text->oldCentering = a.flag(L1("OldCentering")) ? 1 : 0;
        if (text->oldCentering)
            text->designSize = 100.0f;
    }
    // There is no else here, unlike at OldWidth: when the comparison with 2.0.00 is false, old
    // centering and the design size of 100 are forced even if the file says OldCentering="0". The
    // order of the two blocks therefore matters.
    if (!ProjectDocument::compareVersions(version, QStringLiteral("2.0.00"))) {
        text->oldCentering = 1;
        text->designSize = 100.0f;
    }
    text->weld = a.flag(L1("Weld")) ? 1 : 0;
    if (a.has(L1("BendDistort")))
        text->bendDistort = a.flag(L1("BendDistort")) ? 1 : 0;
    else if (!ProjectDocument::compareVersions(version, QStringLiteral("1.3.00")))
        text->bendDistort = 1;
    a.flagIfPresent(L1("ForceCase"), text->forceCase);
    a.intIfPresent(L1("Eval"), text->variableMode);
    a.intIfPresent(L1("VariableOffset"), text->variableOffset);
    // The bend point is read even for Bend="0", but bendValid is then 0 too.
    if (a.has(L1("Bend"))) {
        const uint8_t on = a.flag(L1("Bend")) ? 1 : 0;
        text->bend = on;
        text->bendValid = on;
        text->bendPoint = Point2(a.number(L1("BendPX")), a.number(L1("BendPY")));
    }
    a.floatIfPresent(L1("MaxWidth"), text->maxWidth);
    a.flagIfPresent(L1("SqueezeText"), text->squeezeText);
    a.flagIfPresent(L1("IgnoreEmptyVars"), text->ignoreEmptyVars);
}

void readBitmapAttributes(ProjectDocument &doc, BitmapShape *bitmap, const Attrs &a, ElementState &st)
{
    if (a.has(L1("MaskID")))
        doc.addPendingReference(bitmap, a.integer(L1("MaskID")));
    // The file holds full sizes and the shape half sizes: W="40" gives halfWidth 20.
    bitmap->halfWidth = a.number(L1("W")) * 0.5f;
    bitmap->halfHeight = a.number(L1("H")) * 0.5f;
    // For these adjustments an empty attribute counts as absent, so the shape keeps its own value
    // instead of taking a number parsed from empty text.
    if (a.nonEmpty(L1("Gamma")))
        bitmap->gamma = a.number(L1("Gamma"));
    if (a.nonEmpty(L1("Contrast")))
        bitmap->contrast = a.number(L1("Contrast"));
    if (a.nonEmpty(L1("Brightness")))
        bitmap->brightness = a.number(L1("Brightness"));
    if (a.nonEmpty(L1("EnhanceAmount")))
        bitmap->enhanceAmount = a.number(L1("EnhanceAmount"));
    if (a.nonEmpty(L1("EnhanceRadius")))
        bitmap->enhanceRadius = a.integer(L1("EnhanceRadius"));
    if (a.nonEmpty(L1("EnhanceDenoise")))
        bitmap->enhanceDenoise = a.integer(L1("EnhanceDenoise"));
    bitmap->sourceFile = a.text(L1("File")).toString();

    bool loaded = false;
    // Embedded data comes first; an empty Data falls back to the named file, except in a shape
    // list. Without a Data attribute neither is tried, and the image has to come from the hash
    // lookup below.
    if (a.has(L1("Data"))) {
        const QByteArray data = a.text(L1("Data")).toLatin1();
        if (!data.isEmpty()) {
            bitmap->loadFromData(QByteArray::fromBase64(data), false);
            loaded = true;
        } else if (!readingShapeList()) {
            loaded = bitmap->loadFromFile(bitmap->sourceFile, &doc);
        } else {
            // A pasted or imported list comes from outside: its File names
            // are not opened.
            qDebug() << "Image file of a pasted shape not opened:" << bitmap->sourceFile;
        }
    }

    if (!a.has(L1("SourceHash"))) {
        qDebug() << "Failed to load image from data or image cache!";
        return;
    }
    const QString fileHash = a.text(L1("SourceHash")).toString();
    // Records which hash the loaded image really has, for later shapes that name the same
    // SourceHash without data. If the file says A and the image hashes to B, A is mapped to B and
    // a later shape with A gets B. The shape carrying the data must therefore be read first.
    if (loaded) {
        if (!bitmap->sourceHash.isEmpty())
            doc.imageHashRemap.insert(fileHash, bitmap->sourceHash);
        return;
    }
    const auto remapped = doc.imageHashRemap.constFind(fileHash);
    if (remapped == doc.imageHashRemap.constEnd())
        return; // kept without image
    const QString hash = *remapped;
    bitmap->sourceHash = hash;
    const AppPrefs *prefs = appState().prefs;
    const bool cacheOn = prefs ? prefs->useImageCache : true;
    // The image cache is used unless preferences turn it off or the document forces its own cache.
    // A miss here marks the shape for discarding at the finish, a miss in the document's cache for
    // discarding at once; this function only sets the flags.
    if (cacheOn && !doc.imageCacheForcedOn) {
        if (!bitmap->setImageFromCache(hash)) {
            qDebug() << "Failed to load image from cache: " << hash;
            st.discardAtFinish = true;
        }
        return;
    }
    QImage *image = doc.imageCache.acquire(hash);
    if (!image) {
        st.discardNow = true;
        return;
    }
    // The copy is taken before release(), after which the pointer must not be used. QImage is
    // implicitly shared, so no pixels are duplicated.
    const QImage copy = *image;
    doc.imageCache.release(image);
    bitmap->setImage(copy, false, true, false);
}

void readBarcodeAttributes(BarCodeShape *barcode, const Attrs &a)
{
    // Set first as the default, so that BarCodeType below can replace it and the ErrorCorrection
    // test sees the final symbology.
    barcode->symbology = 58;
    barcode->content = a.text(L1("Content")).toString().toUtf8();
    barcode->flags.setCache(ShapeFlags::PathStaleMask);
    barcode->halfWidth = a.number(L1("W")) * 0.5f;
    barcode->halfHeight = a.number(L1("H")) * 0.5f;
    if (a.has(L1("Variable")) && a.flag(L1("Variable")))
        barcode->setVariableTextMode(2);
    // Comes after Variable so that it wins when both are present: Variable alone gives mode 2,
    // VariableTextEval any mode.
    if (a.has(L1("VariableTextEval")))
        barcode->setVariableTextMode(a.integer(L1("VariableTextEval")));
    // The offset is taken only with a variable mode in force, so both mode attributes must be
    // handled first. It is written directly, hence the path is marked stale again.
    if (a.has(L1("VariableOffset")) && barcode->variableMode != 0) {
        barcode->variableOffset = a.integer(L1("VariableOffset"));
        barcode->flags.setCache(ShapeFlags::PathStaleMask);
    }
    a.intIfPresent(L1("BarCodeType"), barcode->symbology);
    a.flagIfPresent(L1("ShowText"), barcode->showText);
    // The value is shifted by one: ErrorCorrection="2" gives option1 = 3. An Option_1 attribute,
    // read next, overrides it.
    if (a.has(L1("ErrorCorrection")) && barcode->symbology == 58)
        barcode->option1 = a.integer(L1("ErrorCorrection")) + 1;
    a.intIfPresent(L1("Option_1"), barcode->option1);
    a.intIfPresent(L1("Option_2"), barcode->option2);
    a.intIfPresent(L1("Option_3"), barcode->option3);
    a.flagIfPresent(L1("ProcessControlChars"), barcode->processControlChars);
    a.intIfPresent(L1("InputMode"), barcode->inputMode);
}

namespace {
// The grid attributes of a virtual array's "Shape" element; a field whose
// attribute is absent keeps its value.
void readAttributes(GridArraySettings &s, const QXmlStreamAttributes &attrs)
{
    const Attrs a(attrs);
    a.intIfPresent(L1("numCols"), s.numCols);
    a.intIfPresent(L1("numRows"), s.numRows);
    a.floatIfPresent(L1("colSpace"), s.colSpace);
    a.floatIfPresent(L1("rowSpace"), s.rowSpace);
    a.floatIfPresent(L1("colShift"), s.colShift);
    a.floatIfPresent(L1("rowShift"), s.rowShift);
    a.flagIfPresent(L1("colSpaceFromCenter"), s.colSpaceFromCenter);
    a.flagIfPresent(L1("rowSpaceFromCenter"), s.rowSpaceFromCenter);
    a.flagIfPresent(L1("colReverseDir"), s.colReverseDir);
    a.flagIfPresent(L1("rowReverseDir"), s.rowReverseDir);
    a.flagIfPresent(L1("colXMirror"), s.colXMirror);
    a.flagIfPresent(L1("rowXMirror"), s.rowXMirror);
    a.flagIfPresent(L1("colYMirror"), s.colYMirror);
    a.flagIfPresent(L1("rowYMirror"), s.rowYMirror);
    a.flagIfPresent(L1("incVariableText"), s.incVariableText);
    a.intIfPresent(L1("incAmount"), s.incAmount);
    a.flagIfPresent(L1("colShiftByHalf"), s.colShiftByHalf);
    a.flagIfPresent(L1("rowShiftByHalf"), s.rowShiftByHalf);
    a.flagIfPresent(L1("randomRotation"), s.randomRotation);
    a.intIfPresent(L1("randomSeed"), s.randomSeed);
}
} // namespace

void readArrayAttributes(ProjectDocument &doc, ArrayShape *array, const Attrs &a, ElementState &st)
{
    // The id comes from st.arrayId, which must be filled in before this call. It is recorded in
    // both directions, array to id and id to array, and both entries must be kept in step.
    if (a.has(L1("VArrayID"))) {
        readAttributes(array->settings, a.attrs);
        doc.arrayIds.insert(array, st.arrayId);
        doc.arraysById.insert(st.arrayId, array);
    }
    bool mx = doc.mirrorX;
    bool my = doc.mirrorY;
    // A document that does not know its mirror state takes the user's current one, or no mirroring
    // without preferences. This applies to arrays without VArrayID too.
    if (!doc.mirrorStateKnown) {
        const AppPrefs *prefs = appState().prefs;
        mx = prefs && prefs->mirrorX;
        my = prefs && prefs->mirrorY;
    }
    array->mirrorXMemory = array->settings.mirrorXMemory = mx ? 1 : 0;
    array->mirrorYMemory = array->settings.mirrorYMemory = my ? 1 : 0;
}

// ---- finish corrections of texts ----

void compensateTextMirror(ProjectDocument &doc, TextShape *text)
{
    // Texts tied to another shape, by flag or by a reference still pending, are left as they are.
    if (!doc.mirrorStateKnown || text->flags.hasState(ShapeFlags::UsesOther)
        || doc.pendingReferences.contains(text))
        return;
    const Point2 scale = doc.mirrorFixScale();
    const float sx = scale.x;
    const float sy = scale.y;
    if (sx == 1.0f && sy == 1.0f)
        return;
    // The bend point is kept apart from the transform and needs the same scale: with sx = -1 and
    // sy = 1, (30, 10) becomes (-30, 10). Call this once per text, since a second mirroring would
    // cancel the first.
    text->transform = Matrix2(sx, 0.0f, 0.0f, sy, 0.0f, 0.0f) * text->transform;
    if (text->bend)
        text->bendPoint = Point2(text->bendPoint.x * sx, text->bendPoint.y * sy);
}

// Needs lineSpacing already read by readTextAttributes(), and must run once per text, because each
// call scales the value again. An empty version leaves the text alone.
void adjustOldLineSpacing(ProjectDocument &doc, TextShape *text)
{
    if (doc.appVersion.isEmpty()
        || ProjectDocument::compareVersions(doc.appVersion, QStringLiteral("0.9.00")))
        return;
    // Used when there is no GUI application or no screen. Otherwise the result depends on the
    // screen of the machine that loads the file.
    qreal dpi = 96.0;
    if (qGuiApp) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInch();
    }
    const float s = float(72.0 / dpi);
    if (s == 1.0f)
        return;
    // Scales the whole of 100 plus the spacing, not the spacing alone. At 96 dpi s is 0.75, so 20
    // becomes -25 + 15 = -10, which is 120 * 0.75 = 90 less 100; a spacing of 0 becomes -25.
    text->lineSpacing = (s - 1.0f) * 100.0f + s * text->lineSpacing;
}

} // namespace shaperead
