// The text shape's fields, properties and straight layout: lines placed,
// squeezed or fitted to the maximum width, glyphs outlined and then welded.

#include "model/shapes/textshape.h"

#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textmetrics.h"
#include "model/shapes/variabletext.h"
#include "model/shapes/variabletextformat.h"

#include <QCoreApplication>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

// While this is false, displayText ignores variableMode and shows the text as typed.
bool variableTextEnabled = false;
// Outlines built while this is set skip welding and are remembered through quickOutline, so toPath
// can replace them later.
bool textQuickPreview = false;

namespace {

// Both hooks may stay null: textMirrorFlags then returns default flags and weldOutline leaves the
// outline as it is.
TextMirrorReader s_mirrorReader = nullptr;
TextWelder s_welder = nullptr;

} // namespace

void setTextMirrorReader(TextMirrorReader reader)
{
    s_mirrorReader = reader;
}

TextMirrorFlags textMirrorFlags()
{
    return s_mirrorReader ? s_mirrorReader() : TextMirrorFlags();
}

void setTextWelder(TextWelder welder)
{
    s_welder = welder;
}

TextShape::TextShape() = default;

TextShape::~TextShape() = default;

PathShape *TextShape::toPath()
{
    // An outline made for the quick preview is not good enough once the preview is over, so it is
    // marked stale before the refresh.
    if (quickOutline && !textQuickPreview)
        flags.setCache(ShapeFlags::PathStale);
    refreshGeneratedPath([this] { rebuildOutline(); });
    return outline.get();
}

void TextShape::setText(const QString &newText)
{
    text = newText;
    // Each tab becomes a single space. The line count is one more than the newlines, so "a\nb" has
    // 2 lines and an empty text still has 1.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    lineCount = 1 + int(text.count(QLatin1Char('\n')));
    // Marked stale before the notice goes out, so a dependent that asks for the path meanwhile
    // does not find the old one passed off as current.
    flags.setCache(ShapeFlags::PathStale);
    notifyDependents();
}

// Fields are copied one by one, so a new member that affects layout has to be added here or clones
// lose it.
void TextShape::copyFrom(const TextShape &source)
{
    copyBaseFrom(source);
    text = source.text;
    font = source.font;
    height = source.height;
    letterSpacing = source.letterSpacing;
    lineSpacing = source.lineSpacing;
    lineCount = source.lineCount;
    alignH = source.alignH;
    alignV = source.alignV;
    variableMode = source.variableMode;
    bold = source.bold;
    italic = source.italic;
    oldWidth = source.oldWidth;
    oldCentering = source.oldCentering;
    weld = source.weld;
    bendDistort = source.bendDistort;
    forceCase = source.forceCase;
    variableOffset = source.variableOffset;
    bendAvailable = source.bendAvailable;
    bend = source.bend;
    bendPoint = source.bendPoint;
    bendValid = source.bendValid;
    maxWidth = source.maxWidth;
    squeezeText = source.squeezeText;
    ignoreEmptyVars = source.ignoreEmptyVars;
    designSize = source.designSize;
    cachedFitScale = source.cachedFitScale;
    fitScaleStale = source.fitScaleStale;
    useBackupPath = source.useBackupPath;
    missingFontName = source.missingFontName;
    missingFontFlags = source.missingFontFlags;
    rtl = source.rtl;
    startVertex = source.startVertex;
    startDirection = source.startDirection;
    appliedStartVertex = source.appliedStartVertex;
    appliedStartDirection = source.appliedStartDirection;
    // The stale mark follows the source, so a copied outline that is current need not be built
    // again.
    flags.setCache(ShapeFlags::PathStale, source.flags.hasCache(ShapeFlags::PathStale));
    // A state without an outline or backup path must not keep this text's.
    outline.reset(source.outline ? source.outline->clone() : nullptr);
    backupPath.reset(source.backupPath ? source.backupPath->clone() : nullptr);
    // With nothing to copy, the mark is forced so that the outline gets built on demand.
    if (!outline)
        flags.setCache(ShapeFlags::PathStale);
}

TextShape *TextShape::clone(ShapeCloneObserver *observer) const
{
    auto *copy = new TextShape;
    copy->copyFrom(*this);
    if (observer)
        observer->shapeCloned(copy, this);
    return copy;
}

void TextShape::updateBounds()
{
    // Fetched first because this may rebuild the outline, and the rebuild writes boundsRect
    // itself.
    PathShape *o = toPath();
    const Matrix2 world = globalTransform();
    if (o) {
        o->setTransform(world);
        if (!o->prims.isEmpty()) {
            o->updateBounds();
            o->flags.setCache(ShapeFlags::BoundsStale | ShapeFlags::HullBoundsStale, false);
            boundsRect = o->boundsRect;
            hullBoundsRect = o->hullBoundsRect;
            return;
        }
    }
    // Text without any primitives, such as an empty string, takes its bounds from its world origin
    // alone, so it still has a position.
    boundsRect = Rect2(Point2(world.e, world.f));
    hullBoundsRect = boundsRect;
}

void TextShape::addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                  bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    // Tested before toPath, so text the layer keeps out of the output does not cause a layout.
    if (!layerAllowsOutputBounds(*this, ignoreOutputSwitch, ignoreFrameSwitch))
        return;
    PathShape *o = toPath();
    if (!o)
        return;
    o->setTransform(globalTransform());
    if (!o->prims.isEmpty())
        o->addToOutputBounds(extra, box, boxValid, ignoreOutputSwitch, ignoreFrameSwitch);
}

// ---- properties: 3 "Max Width", 4 "Squeeze", 5 "Ignore Empty Vars" ----

bool TextShape::propertyNames(int index, PropertyInfo &info) const
{
    if (index < 3)
        return Shape::propertyNames(index, info);
    if (index >= propertyCount())
        return false;
    info.index = index;
    // These values describe the maximum width, a length from zero to the largest float; the two
    // switches below replace only the type.
    info.type = PropertyLength;
    info.minimum.f = 0.0f;
    info.maximum.f = 3.4028235e38f;
    info.step.f = 1.0f;
    switch (index) {
    case 3:
        info.name = QCoreApplication::translate("TextShape", "Max Width");
        info.description = QCoreApplication::translate(
            "TextShape", "Text will begin scaling if the length exceeds this, use zero for no limit.");
        break;
    case 4:
        info.type = PropertyBool;
        info.name = QCoreApplication::translate("TextShape", "Squeeze");
        info.description = QCoreApplication::translate(
            "TextShape",
            "When scaling, squeeze the text (horizontal only) or scale in both directions.");
        break;
    default:
        info.type = PropertyBool;
        info.name = QCoreApplication::translate("TextShape", "Ignore Empty Vars");
        info.description = QCoreApplication::translate(
            "TextShape",
            "If a variable text field is blank, remove the previous or following newline, if present.");
        break;
    }
    return true;
}

bool TextShape::getFloatProperty(int index, float &value) const
{
    if (index < 3)
        return Shape::getFloatProperty(index, value);
    if (index != 3)
        return false;
    value = maxWidth;
    return true;
}

bool TextShape::getIntProperty(int index, int &value) const
{
    if (index < 3)
        return Shape::getIntProperty(index, value);
    if (index == 4)
        value = squeezeText;
    else if (index == 5)
        value = ignoreEmptyVars;
    else
        return false;
    return true;
}

bool TextShape::setFloatProperty(int index, float value)
{
    if (index < 3)
        return Shape::setFloatProperty(index, value);
    if (index != 3)
        return false;
    maxWidth = value;
    afterTextProperty();
    return true;
}

bool TextShape::setIntProperty(int index, int value)
{
    if (index < 3)
        return Shape::setIntProperty(index, value);
    if (index == 4)
        squeezeText = value != 0;
    else if (index == 5)
        ignoreEmptyVars = value != 0;
    else
        return false;
    afterTextProperty();
    return true;
}

void TextShape::afterTextProperty()
{
    // notifyDependents is needed here for more than the dependents: it also marks the fit scale
    // stale, which depends on the maximum width and the squeeze switch.
    invalidate();
    flags.setCache(ShapeFlags::PathStaleMask);
    markChanged();
    notifyDependents();
}

void TextShape::setTransform(const Matrix2 &m)
{
    transform = m;
    // A text on a path is placed by the path.
    if (path) {
        transform.e = 0.0f;
        transform.f = 0.0f;
    }
    // The backup path can stand in for the outline in rebuildOutline, so it has to keep the same
    // transform.
    if (backupPath)
        backupPath->setTransform(transform);
    invalidate();
}

void TextShape::translate(const Point2 &offset)
{
    // Text on a path cannot be moved on its own, in line with setTransform, which zeroes its
    // translation.
    if (path)
        return;
    transform.e += offset.x;
    transform.f += offset.y;
    boundsRect.x += offset.x;
    boundsRect.y += offset.y;
    if (backupPath)
        backupPath->translate(offset);
    invalidate();
}

bool TextShape::isFillable()
{
    // SHX glyphs are strokes, not closed contours, so there is nothing to fill.
    return !isShx();
}

void TextShape::notifyDependents()
{
    // An existing outline only needs the new world transform, not a new layout. The fit scale is
    // marked for recalculation at its next use.
    if (outline)
        outline->setTransform(globalTransform());
    fitScaleStale = 1;
    Shape::notifyDependents();
}

QString TextShape::displayText() const
{
    QString shown = text;
    if (variableTextEnabled) {
        switch (variableMode) {
        case 1:
            // Reads the clock on each call, so two calls can give different strings.
            shown = formatDateTimeText(text, QDateTime::currentDateTime());
            break;
        case 2:
            shown = formatDataFieldText(text, variableNumber(variableOffset), ignoreEmptyVars != 0);
            break;
        case 3:
            shown = formatSerialText(text, variableNumber(variableOffset));
            break;
        case 4:
            shown = formatCutSettingText(text, layer);
            break;
        default:
            break;
        }
    }
    // Done after the variables are filled in, so inserted values are upper-cased too; the stored
    // text keeps its case.
    if (forceCase)
        shown = shown.toUpper();
    return shown;
}

// ---- font and metrics ----

void TextShape::prepareFont()
{
    // Qt refuses pixel sizes below 1; a broken file must still lay out.
    font.setPixelSize(std::max(1, int(designSize)));
    // letterSpacing is a percentage of the design size: 20 at design size 50 adds 10 units between
    // letters. Layout happens at design size and is scaled to height afterwards.
    font.setLetterSpacing(QFont::AbsoluteSpacing, double(letterSpacing) / 100.0 * double(designSize));
    font.setBold(bold != 0);
    font.setItalic(italic != 0);
}

// ---- layout ----

float TextShape::fitScale()
{
    // Kept until notifyDependents marks it stale, as working it out means measuring every line.
    if (!fitScaleStale)
        return cachedFitScale;
    cachedFitScale = 1.0f;
    if (maxWidth != 0.0f && !squeezeText) {
        prepareFont();
        const TextMetricsF metrics(font);
        const QStringList lines = displayText().split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // Measured at design size, then brought to the real height. One factor serves the
            // whole text: with a limit of 50, lines of 80 and 100 ask for 0.625 and 0.5, and the
            // smaller wins.
            const float width = float(metrics.tightWidth(line)) * height / designSize;
            if (maxWidth > 0.0f && width > maxWidth)
                cachedFitScale = std::min(cachedFitScale, maxWidth / width);
        }
    }
    fitScaleStale = 0;
    return cachedFitScale;
}

void TextShape::lineWidthAndShift(const TextMetricsF &metrics, const QString &part, float &width,
                                  float &shift) const
{
    // shift moves the ink's left edge onto the origin: a left bearing of 3 gives -3. Old-style
    // centring keeps the bearing, and old-style widths and SHX fonts use the plain advance without
    // a shift.
    shift = 0.0f;
    if (!oldWidth && !isShx()) {
        double left = 0.0;
        width = float(metrics.tightWidth(part, left));
        shift = oldCentering ? 0.0f : -float(left);
    } else {
        width = float(metrics.horizontalAdvance(part));
    }
}

float TextShape::lineHeightOf(const TextMetricsF &metrics) const
{
    // lineSpacing is a percentage on top of the font's own spacing: 0 leaves it alone, 20 makes it
    // 1.2 times as large.
    return float((lineSpacing / 100.0 + 1.0) * metrics.lineSpacing());
}

Point2 TextShape::lineOrigin(const QString &line, int lineIndex, int charCount, float &squeeze)
{
    // A negative charCount takes the whole line; otherwise only that many leading characters are
    // measured and aligned.
    const QString part = charCount < 0 ? line : line.left(charCount);
    // From design units to the text's own units, with any shrinking of the whole text included.
    const float k = height / designSize * fitScale();
    prepareFont();
    const TextMirrorFlags mirror = textMirrorFlags();
    const float mx = mirror.mirrorX ? -1.0f : 1.0f;
    const float my = mirror.mirrorY ? 1.0f : -1.0f;
    const TextMetricsF metrics(font);
    const float lineHeight = lineHeightOf(metrics);

    float width = 0.0f;
    float shift = 0.0f;
    lineWidthAndShift(metrics, part, width, shift);
    squeeze = 1.0f;
    // Compared at final size: width 200 with k = 0.5 is 100, so a limit of 80 gives squeeze 0.8.
    // The narrowed width is what the alignment below must use, or centred and right-aligned lines
    // would be off.
    if (maxWidth > 0.0f && width * k > maxWidth) {
        squeeze = maxWidth / (width * k);
        width *= squeeze;
        shift *= squeeze;
    }
    float x = 0.0f;
    if (alignH == 1)
        x = -width / 2.0f;
    else if (alignH == 2)
        x = -width;
    // Uses lineCount, so that must be current before this is called. For two lines of height 10,
    // alignV 0 puts the baselines at 10 and 20, 1 at 0 and 10, and other values at -10 and 0,
    // before scaling and mirroring.
    const float n = float(lineCount);
    float y = 0.0f;
    if (alignV == 0)
        y = n * lineHeight;
    else if (alignV == 1)
        y = n * lineHeight / 2.0f;
    return Point2((x + shift) * mx * k, (y - (n - 1.0f - float(lineIndex)) * lineHeight) * my * k);
}

void TextShape::appendPainterPath(const QPainterPath &glyphs, const Point2 &scale,
                                  const Matrix2 &placement)
{
    if (!outline)
        return;
    // Scaling comes first and placement second, so the line's origin, already in final units, is
    // not scaled again.
    auto mapped = [&](const QPainterPath::Element &e) {
        return placement.map(Point2(float(e.x) * scale.x, float(e.y) * scale.y));
    };
    auto appendVertex = [&](const Point2 &p) {
        outline->verts.append(Vert(p.x, p.y));
        return int(outline->verts.size()) - 1;
    };
    // Indices rather than references, since appending may move the vertex storage.
    int first = -1;
    int last = -1;
    const int count = glyphs.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = glyphs.elementAt(i);
        // A line with no current point starts a subpath, just like a move. Each new start first
        // closes the subpath before it.
        if (e.isMoveTo() || (last < 0 && !e.isCurveTo() && e.type != QPainterPath::CurveToDataElement)) {
            closeSubpath(first, last);
            first = last = appendVertex(mapped(e));
        } else if (e.isLineTo()) {
            const int v = appendVertex(mapped(e));
            outline->prims.append(Prim(Prim::Line, last, v));
            last = v;
        } else if (e.isCurveTo()) {
            // Qt stores a cubic as one curve element followed by two data elements, the second
            // control point and the end point.
            int data = 0;
            while (i + 1 + data < count
                   && glyphs.elementAt(i + 1 + data).type == QPainterPath::CurveToDataElement)
                ++data;
            if (data != 2 || last < 0)
                continue; // not a cubic: dropped rather than guessed
            const Point2 c0 = mapped(e);
            const Point2 c1 = mapped(glyphs.elementAt(i + 1));
            const Point2 end = mapped(glyphs.elementAt(i + 2));
            // Handles live on the vertices: c0 of the start vertex leads out, c1 of the end vertex
            // leads in.
            outline->verts[last].c0x = c0.x;
            outline->verts[last].c0y = c0.y;
            const int v = appendVertex(end);
            outline->verts[v].c1x = c1.x;
            outline->verts[v].c1y = c1.y;
            outline->prims.append(Prim(Prim::Cubic, last, v));
            last = v;
            // Steps over the two data elements already used.
            i += 2;
        }
    }
    // The last subpath has no following move to close it.
    closeSubpath(first, last);
}

void TextShape::closeSubpath(int first, int last, bool keepClosingLine)
{
    if (first < 0 || last < 0 || first == last || outline->prims.isEmpty())
        return;
    Vert &a = outline->verts[first];
    const Vert &b = outline->verts[last];
    // An exact comparison works because equal source points go through the same arithmetic. A
    // subpath that does not return to its start stays open.
    if (a.x != b.x || a.y != b.y)
        return;
    // The doubled end vertex is merged into the first: with points 0 to 4 where 4 equals 0, the
    // last primitive 3-4 becomes 3-0. The incoming handle is saved before removal, and the end
    // vertex must be the newest in the list.
    a.c1x = b.c1x;
    a.c1y = b.c1y;
    outline->verts.removeLast();
    outline->prims.last().end = first;
    // Stroke fonts stay open strokes.
    if (!keepClosingLine && (font.flags & FontEntry::SingleLineSystem)
        && !outline->prims.last().isCubic())
        outline->prims.removeLast();
}

void TextShape::keepOutlineStart()
{
    // A start or direction that differs from what was last applied was changed on the outline
    // itself, so it is taken over. This has to happen before a rebuild discards the outline.
    if (outline && (outline->startVertex != appliedStartVertex || outline->direction != appliedStartDirection)) {
        startVertex = outline->startVertex;
        startDirection = outline->direction;
    }
}

void TextShape::applyOutlineStart()
{
    if (!outline)
        return;
    // An index the new outline does not have becomes -1, while startVertex keeps its value and can
    // apply again to a longer text. The limited value is what gets recorded, so keepOutlineStart
    // does not take it for an edit.
    outline->startVertex = startVertex >= 0 && startVertex < outline->verts.size() ? startVertex : -1;
    outline->direction = startDirection;
    appliedStartVertex = outline->startVertex;
    appliedStartDirection = outline->direction;
}

void TextShape::rebuildOutline()
{
    quickOutline = textQuickPreview;
    keepOutlineStart();
    outline.reset();
    // The backup path is used as it stands, with no font, bend or weld step.
    if (useBackupPath && backupPath) {
        outline.reset(backupPath->clone());
        applyOutlineStart();
        return;
    }
    prepareFont();
    caretSegments.clear();
    outline = std::make_unique<PathShape>();
    outline->layer = layer;

    if (!path) {
        bendValid = 0;
        bendAvailable = 1;
        Point2 centre;
        if (bend && bendPoint.y != 0.0f) {
            const float r = bendRadius();
            // A radius close to zero or extremely large is not used, and the text is laid out
            // straight.
            if (std::abs(r) > 0.001f && std::abs(r) < 1e7f) {
                bendValid = 1;
                centre = Point2(0.0f, r);
            }
        } else if (!bend && boundsRect.width > 0.0f) {
            // Without a bend the handle rests at 45 percent of the width on the baseline: width
            // 100 puts it at 45.
            bendPoint = Point2(0.45f * boundsRect.width, 0.0f);
        }
        const float k = height / designSize * fitScale();
        const TextMirrorFlags mirror = textMirrorFlags();
        const float sx = (mirror.mirrorX ? -1.0f : 1.0f) * k;
        // Painter paths have y pointing down, so the unmirrored case flips it.
        const float sy = (mirror.mirrorY ? 1.0f : -1.0f) * k;
        const QStringList lines = displayText().split(QLatin1Char('\n'));
        // Counted again from the displayed text, as filled-in variables can add or remove lines,
        // and before lineOrigin reads it.
        lineCount = int(lines.size());
        for (int i = 0; i < lineCount; ++i) {
            float squeeze = 1.0f;
            const Point2 origin = lineOrigin(lines[i], i, -1, squeeze);
            // A baseline through the bend centre has no arc to roll onto.
            const bool bent = bendValid && centre.y != origin.y;
            // Without bendDistort the line goes to its own routine; with it, the finished glyph
            // outlines are bent below.
            if (bent && !bendDistort) {
                appendRigidBentLine(lines[i], centre, origin, squeeze);
            } else if (isShx()) {
                std::unique_ptr<PathShape> glyphs(font.shx.textToPath(lines[i]));
                if (glyphs) {
                    // SHX glyphs take the opposite vertical sign from painter paths, hence -sy.
                    // Baking puts scale, squeeze and origin into the points before they are bent
                    // or joined to the outline.
                    glyphs->setTransform(Matrix2(squeeze * sx, 0.0f, 0.0f, -sy, origin.x, origin.y));
                    glyphs->bakeTransform(0);
                    if (bent)
                        appendBentPath(*glyphs, origin.y, centre);
                    else
                        outline->appendPath(*glyphs);
                }
            } else {
                QPainterPath glyphs;
                glyphs.addText(0.0, 0.0, font.font, lines[i]);
                // Holds only the squeeze, in x alone, and the origin; height and mirroring travel
                // separately in the scale.
                const Matrix2 placement(squeeze, 0.0f, 0.0f, 1.0f, origin.x, origin.y);
                if (bent)
                    appendBentPainterPath(glyphs, Point2(sx, sy), placement, origin.y, centre);
                else
                    appendPainterPath(glyphs, Point2(sx, sy), placement);
            }
        }
    } else {
        layoutOnPath();
    }

    weldOutline();

    // Set after welding, which may have put a different path object in place of the outline.
    outline->cutOrder = cutOrder;
    outline->powerScale = powerScale;
    outline->setTransform(globalTransform());
    outline->flags.setCache(ShapeFlags::PathStale, false);
    // Applied last, since welding can change the number of vertices the start index is checked
    // against.
    applyOutlineStart();
    boundsRect = outline->bounds();

    if (!path && boundsRect.width > 0.0f) {
        bendAvailable = 1;
        // The handle is placed again from the new width, because the earlier placement could use
        // only the previous bounds.
        if (!bend)
            bendPoint = Point2(0.45f * boundsRect.width, 0.0f);
    } else {
        bendAvailable = 0;
    }
}

void TextShape::weldOutline()
{
    // Stroke fonts (SHX, "SLF-" system fonts) have open strokes that a union of
    // closed contours would drop.
    if (!weld || isShx() || (font.flags & FontEntry::SingleLineSystem) || textQuickPreview || !s_welder)
        return;
    const Matrix2 identity;
    // An outline that encloses almost no area has nothing to unite. The absolute value makes the
    // winding direction irrelevant.
    if (std::abs(outline->signedArea(&identity)) <= 0.01f)
        return;
    if (std::unique_ptr<Shape> taken = s_welder(outline.get())) {
        // The result is accepted only if it keeps at least three quarters of both sizes: an
        // outline 100 wide needs a weld at least 75 wide, otherwise the unwelded one stays.
        const Rect2 welded = taken->bounds();
        const Rect2 before = outline->bounds();
        // A weld that lost glyphs is worse than no weld.
        if (welded.width >= 0.75f * before.width && welded.height >= 0.75f * before.height) {
            if (taken->type() == ShapeType::Group) {
                auto *group = static_cast<GroupShape *>(taken.get());
                std::unique_ptr<PathShape> base;
                while (Shape *child = group->firstChild()) {
                    // Each child is detached from the group before it gets a new owner, so it is
                    // not owned twice. Removing the first child on every pass is also what ends
                    // the loop.
                    group->children.remove(child);
                    child->parent = nullptr;
                    child->invalidate();
                    std::unique_ptr<Shape> owned(child);
                    if (child->type() != ShapeType::Path)
                        continue;
                    if (!base) {
                        // The first path becomes the base; later ones are appended to it and then
                        // freed by owned, as are children that are not paths.
                        base.reset(static_cast<PathShape *>(owned.release()));
                    } else {
                        base->appendPath(*static_cast<PathShape *>(child));
                        group->invalidate();
                    }
                }
                // A group without any path leaves the unwelded outline in place.
                if (base)
                    outline = std::move(base);
            } else if (taken->type() == ShapeType::Path) {
                outline.reset(static_cast<PathShape *>(taken.release()));
            }
        }
    }
    // The welded path is a different object, so the layer is assigned again.
    outline->layer = layer;
}
