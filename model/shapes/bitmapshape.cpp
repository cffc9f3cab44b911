// The image shape's life outside its pixels: decoding and installing the
// picture, its size and outline, cloning, and the preference and alert hooks.

#include "model/shapes/bitmapshape.h"

#include "app/core/appstate.h"
#include "model/shapes/exifresolution.h"
#include "model/shapes/imagecache.h"
#include "model/shapes/imagelimits.h"
#include "model/shapes/monobmp.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/shapehost.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Brings pictures into the shape and keeps its size, outline and hold on the picture in step.
// Loaders decode bytes and pass the result to setImage, which normalises it, lets go of the old
// source, installs the new one and has updateSize set the physical size and redraw. privateImage
// tells whether the source belongs to the shape or to the document's cache, and releaseSourceImage
// goes by it, so the release must come before the pointer or the flag is changed. The preference
// reader and the alert function are held in function-local statics shared by all image shapes.
std::function<BitmapPrefs()> &prefsReader()
{
    static std::function<BitmapPrefs()> reader;
    return reader;
}

// The static is created on first use, so a hook can be installed at any point of program start,
// whatever the order in which source files are initialised.
std::function<void(const QString &, const QString &)> &alertHook()
{
    static std::function<void(const QString &, const QString &)> hook;
    return hook;
}

// 72 / 0.0254 is 2834.6, cut to a whole number.
constexpr int DefaultDotsPerMeter = 2834; // 72 dpi

// Less than 50 dots per metre, about 1.3 dpi, counts as no resolution. This includes 0, by which
// the size calculation would otherwise divide.
bool lacksResolution(const QImage &image)
{
    return image.dotsPerMeterX() < 50 || image.dotsPerMeterY() < 50;
}

// One missing axis replaces both, which keeps the pixels square: 3000 by 0 becomes 2834 by 2834,
// not 3000 by 2834.
void ensureResolution(QImage &image)
{
    if (lacksResolution(image)) {
        image.setDotsPerMeterX(DefaultDotsPerMeter);
        image.setDotsPerMeterY(DefaultDotsPerMeter);
    }
}

} // namespace

// Looked up anew on each call, so it follows the current document. A picture must be inserted and
// released while the same document is current.
ImageCache *currentImageCache()
{
    ShapeHost *doc = currentShapeHost();
    return doc ? &doc->hostImageCache() : nullptr;
}

BitmapPrefs BitmapShape::prefs()
{
    const auto &reader = prefsReader();
    return reader ? reader() : BitmapPrefs();
}

void BitmapShape::setPrefsReader(std::function<BitmapPrefs()> reader)
{
    prefsReader() = std::move(reader);
}

void BitmapShape::setAlertHook(std::function<void(const QString &, const QString &)> hook)
{
    alertHook() = std::move(hook);
}

void BitmapShape::alert(const QString &title, const QString &text)
{
    if (alertHook())
        alertHook()(title, text);
    else
        qWarning().noquote() << title << ":" << text;
}

// The cache is used only when preferences exist and allow it; with no reader installed, present is
// false and the shape starts with a picture of its own.
BitmapShape::BitmapShape()
{
    const BitmapPrefs p = prefs();
    privateImage = (!p.present || !p.useImageCache) ? 1 : 0;
}

BitmapShape::~BitmapShape()
{
    releaseSourceImage();
}

// Does nothing without a picture. A private one is deleted here; a cached one is first handed back
// to the cache and deleted only if the cache does not report it released. privateImage and
// sourceHash are left as they were, so the caller sets them for whatever comes next.
void BitmapShape::releaseSourceImage()
{
    if (!sourceImage)
        return;
    ImageCache *cache = currentImageCache();
    bool released = false;
    if (!privateImage && cache)
        released = cache->release(sourceImage);
    if (!released)
        delete sourceImage;
    sourceImage = nullptr;
}

// The returned path stays owned by the shape, so callers must not delete it.
PathShape *BitmapShape::toPath()
{
    refreshGeneratedPath([this] { buildOutline(); });
    return outlinePath.get();
}

// The transform and layer are copied only when the helper is first created; later moves reach it
// through notifyDependents. The corners run round the rectangle in one direction, which the inside
// test in isNearOutline relies on. A picture of 100 by 50 mm gives (50,-25), (-50,-25), (-50,25),
// (50,25).
void BitmapShape::buildOutline()
{
    if (!outlinePath) {
        outlinePath = std::make_unique<PathShape>();
        outlinePath->transform = transform;
        outlinePath->layer = layer;
    }
    outlinePath->verts.clear();
    outlinePath->prims.clear();
    outlinePath->verts.append(Vert(halfWidth, -halfHeight));
    outlinePath->verts.append(Vert(-halfWidth, -halfHeight));
    outlinePath->verts.append(Vert(-halfWidth, halfHeight));
    outlinePath->verts.append(Vert(halfWidth, halfHeight));
    // The remainder closes the outline: the last line runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        outlinePath->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    outlinePath->flags.setCache(ShapeFlags::PathStale, false);
    shareExactBounds(*this, *outlinePath);
}

void BitmapShape::updateBounds()
{
    RectShape::updateBoxBounds(*this, halfWidth, halfHeight);
}

// With a mask, the mask's extent counts in place of the full rectangle. The switches are judged
// once, for this shape's layer; the calls below pass true for both so that they are not applied a
// second time.
void BitmapShape::addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                    bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    if (!layerAllowsOutputBounds(*this, ignoreOutputSwitch, ignoreFrameSwitch))
        return;
    if (maskShape) {
        maskShape->addToOutputBounds(extra, box, boxValid, true, true);
        return;
    }
    RectShape::addBoxToOutputBounds(*this, halfWidth, halfHeight, extra, box, boxValid, true, true);
}

// A point anywhere inside the picture counts as a hit, and the tolerance matters only outside it.
// hit may be null and is written only on success.
bool BitmapShape::isNearOutline(const Point2 &point, float tolerance, Shape **hit, bool includeHidden)
{
    if (!includeHidden && isLayerHidden())
        return false;
    const Matrix2 w = globalTransform();
    PathShape *path = toPath();
    if (!path)
        return false;
    // A point is inside when it lies on the same side of all four edges. Both signs are counted
    // because a mirroring transform reverses the direction of the corners, and a zero counts for
    // both so that a point on an edge is still inside. For 100 by 50 mm without a transform, the
    // point (0,0) gives -2500 for each edge, so negative reaches 4.
    int negative = 0;
    int positive = 0;
    for (const Prim &p : path->prims) {
        const Point2 a = w.map(path->vertexPoint(p.start));
        const Point2 b = w.map(path->vertexPoint(p.end));
        const float cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
        negative += cross <= 0.0f;
        positive += cross >= 0.0f;
    }
    const int n = int(path->prims.size());
    if (negative == n || positive == n) {
        if (hit)
            *hit = this;
        return true;
    }
    // The helper must test in the same world coordinates as point, so it takes the global
    // transform first. Visibility was settled above, hence the final true.
    path->setTransform(w);
    Shape *found = nullptr;
    if (!path->isNearOutline(point, tolerance, &found, true))
        return false;
    if (hit)
        *hit = this; // the image, not its outline helper
    return true;
}

// Moving the picture under its mask changes which part is cropped, so the crop and the pixmaps
// become stale. Only flags are set here; the pixels are made again when next asked for.
void BitmapShape::notifyDependents()
{
    if (outlinePath)
        outlinePath->transform = transform;
    if (maskShape) {
        maskDirty = 1;
        displayDirty = 1;
    }
    Shape::notifyDependents();
}

// The caller owns the copy. Images and pixmaps are implicitly shared by Qt, so copying them costs
// no pixels until one side writes, and the stale flags travel with them. The mask pointer still
// names the same shape as in the original.
BitmapShape *BitmapShape::clone(ShapeCloneObserver *observer) const
{
    auto *copy = new BitmapShape;
    copy->copyBaseFrom(*this);
    copy->halfWidth = halfWidth;
    copy->halfHeight = halfHeight;
    copy->sourceFile = sourceFile;
    if (sourceImage) {
        // Only an image the cache already holds is shared: a private one
        // entered now would still be deleted by this shape alone.
        ImageCache *cache = currentImageCache();
        QImage *shared = nullptr;
        if (cache && !privateImage && !sourceHash.isEmpty())
            shared = cache->insert(sourceImage, copy->sourceHash, true);
        // The hash filled in by insert shows that the cache took the picture. Without it the copy
        // gets its own image and is marked private, so its destructor deletes that image and not
        // this shape's.
        if (shared && !copy->sourceHash.isEmpty()) {
            copy->sourceImage = shared;
            copy->privateImage = 0;
        } else {
            copy->sourceImage = new QImage(*sourceImage);
            copy->privateImage = 1;
            copy->sourceHash.clear();
        }
    }
    copy->pixmapFull = pixmapFull;
    copy->pixmapQuarter = pixmapQuarter;
    copy->pixmapEighth = pixmapEighth;
    copy->blurredImage = blurredImage;
    copy->blurRadius = blurRadius;
    std::copy(std::begin(blurTone), std::end(blurTone), copy->blurTone);
    copy->fullWidth = fullWidth;
    copy->fullHeight = fullHeight;
    copy->gamma = gamma;
    copy->contrast = contrast;
    copy->brightness = brightness;
    copy->enhanceAmount = enhanceAmount;
    copy->enhanceRadius = enhanceRadius;
    copy->enhanceDenoise = enhanceDenoise;
    copy->maskShape = maskShape;
    copy->maskDirty = maskDirty;
    copy->finalImage = finalImage;
    copy->toneDirty = toneDirty;
    copy->blurDirty = blurDirty;
    copy->displayDirty = displayDirty;
    copy->encodedData = encodedData;
    copy->hasEncodedData = hasEncodedData;
    // Called last, so the observer sees a finished copy and may redirect what it points to, such
    // as the mask.
    if (observer)
        observer->shapeCloned(copy, this);
    return copy;
}

// With default preferences the picture is flipped top to bottom only. originRight adds a
// left-to-right flip, and originBottom takes the vertical one away.
QImage BitmapShape::mirrorForOrigin(const QImage &image)
{
    const BitmapPrefs p = prefs();
    return image.mirrored(p.originRight, !p.originBottom);
}

// Alpha is taken out first because the 8-bit grey format cannot hold it, then both planes are
// mirrored alike and joined again. The result is Grayscale8 without alpha and ARGB32 with it; a
// null image means that a conversion failed.
QImage BitmapShape::normalizeImage(const QImage &image, bool mirror)
{
    QImage alpha;
    if (image.hasAlphaChannel()) {
        alpha = image.convertToFormat(QImage::Format_Alpha8);
        if (alpha.isNull())
            return QImage();
    }
    QImage grey = image.format() == QImage::Format_Grayscale8 ? image
                                                               : image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return QImage();
    if (mirror) {
        grey = mirrorForOrigin(grey);
        if (!alpha.isNull())
            alpha = mirrorForOrigin(alpha);
    }
    if (alpha.isNull())
        return grey;
    QImage out = grey.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull())
        return QImage();
    // Only the top byte changes: grey 0x80 with alpha 0x40 turns 0xFF808080 into 0x40808080.
    for (int y = 0; y < out.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(out.scanLine(y));
        const uchar *a = alpha.constScanLine(y);
        for (int x = 0; x < out.width(); ++x)
            px[x] = (px[x] & 0x00FFFFFFu) | (QRgb(a[x]) << 24);
    }
    return out;
}

DecodedPicture BitmapShape::decodeImageBytes(const QByteArray &bytes)
{
    DecodedPicture decoded = decodePicture(bytes);
    if (decoded.image.isNull()) {
        // A picture the bound refused is never read another way.
        if (decoded.tooLarge || bytes.size() <= 2 || bytes[0] != 'B' || bytes[1] != 'M')
            return decoded;
        // Zero means success. On failure the image is emptied again, because callers take a null
        // image as the sign that decoding failed.
        if (readMonoBmp(bytes, decoded.image) != 0) {
            decoded.image = QImage();
            decoded.error = QStringLiteral("Unsupported or damaged bitmap file");
            return decoded;
        }
        decoded.error.clear();
    }
    // EXIF values override the resolution the decoder found, but only when at least one is given.
    // 300 dpi becomes 300 / 25.4 * 1000 + 0.5 = 11811.5, cut to 11811 dots per metre.
    float xdpi = 0.0f;
    float ydpi = 0.0f;
    readExifResolution(bytes, xdpi, ydpi);
    if (xdpi != 0.0f || ydpi != 0.0f) {
        decoded.image.setDotsPerMeterX(int(std::trunc(xdpi / 25.4f * 1000.0f + 0.5f)));
        decoded.image.setDotsPerMeterY(int(std::trunc(ydpi / 25.4f * 1000.0f + 0.5f)));
    }
    return decoded;
}

// The bytes are kept only after a successful install without mirroring; a mirrored picture would
// no longer match them.
bool BitmapShape::loadFromData(const QByteArray &bytes, bool mirror)
{
    const DecodedPicture decoded = decodeImageBytes(bytes);
    loadError = decoded.error;
    if (decoded.image.isNull())
        return false;
    if (!setImage(decoded.image, mirror, false, false))
        return false;
    if (!mirror)
        setEncodedData(bytes);
    return true;
}

// When path does not exist, the same file name is tried beside the document: /a/logo.png with a
// document in /b becomes /b/logo.png. sourceFile keeps the last path tried even on failure, while
// the alert names the path asked for.
bool BitmapShape::loadFromFile(const QString &path, ShapeHost *document)
{
    sourceFile = path;
    if (!QFileInfo::exists(sourceFile)) {
        const ShapeHost *doc = document ? document : currentShapeHost();
        const QString docPath = doc ? doc->hostFilePath() : QString();
        if (!docPath.isEmpty())
            sourceFile = QFileInfo(docPath).dir().filePath(QFileInfo(path).fileName());
    }
    QFile file(sourceFile);
    if (!file.open(QIODevice::ReadOnly)) {
        alert(QStringLiteral("Image not found"),
              QStringLiteral("The image file '") + path + QStringLiteral("' could not be found"));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    return loadFromFileBytes(sourceFile, bytes);
}

bool BitmapShape::loadFromFileBytes(const QString &path, const QByteArray &bytes)
{
    sourceFile = path;
    const DecodedPicture decoded = decodeImageBytes(bytes);
    loadError = decoded.error;
    if (decoded.image.isNull())
        return false;
    return setImage(decoded.image, true, false, false);
}

// Takes ownership of image and overwrites sourceImage without freeing it, so the old source must
// be released before. If the cache returns an equal picture of another resolution, the factors
// make up for it: 5906 cached against 11811 given is about 0.5, because the cached one would
// measure twice as large.
void BitmapShape::installSource(QImage *image, float &sx, float &sy)
{
    sx = 1.0f;
    sy = 1.0f;
    ImageCache *cache = currentImageCache();
    if (privateImage || !cache) {
        sourceImage = image;
        sourceHash.clear();
        return;
    }
    // Read before insert, since image may be deleted below. A missing resolution counts as the
    // same default that ensureResolution sets.
    float x = float(image->dotsPerMeterX());
    float y = float(image->dotsPerMeterY());
    if (x < 50.0f || y < 50.0f)
        x = y = float(DefaultDotsPerMeter);
    sourceHash.clear(); // stays empty when the cache does not take the image
    QImage *cached = cache->insert(image, sourceHash, false);
    if (cached != image) {
        delete image;
        sx = float(cached->dotsPerMeterX()) / x;
        sy = float(cached->dotsPerMeterY()) / y;
    }
    sourceImage = cached;
}

// A null image has both sides 0 and is refused without a message; only the size refusal writes
// loadError.
bool BitmapShape::takesImage(const QImage &image)
{
    if (image.width() == 0 && image.height() == 0)
        return false;
    // Every picture a shape shows comes through here, whatever made it: one
    // that a later stage could not scale or show is refused.
    if (!pictureSidesAllowed(image.size())) {
        loadError = pictureSidesText(image.size());
        return false;
    }
    return true;
}

// asIs and fastDisplay both skip the grey conversion and keep the pixel format. The new picture is
// fully prepared before the old one is released, so a failure leaves the shape showing what it
// had.
bool BitmapShape::setImage(const QImage &image, bool mirror, bool asIs, bool fastDisplay)
{
    if (!takesImage(image))
        return false;
    QImage normal;
    if (!asIs && !fastDisplay)
        normal = normalizeImage(image, mirror);
    else
        normal = mirror ? mirrorForOrigin(image) : image;
    if (normal.isNull()) {
        loadError = QStringLiteral("Not enough memory to prepare the image");
        return false;
    }
    releaseSourceImage();
    float sx = 1.0f;
    float sy = 1.0f;
    installSource(new QImage(normal), sx, sy);
    if (sx != 1.0f || sy != 1.0f)
        transform.scale(sx, sy);
    updateSize(fastDisplay);
    loadError.clear();
    return true;
}

// The copy is made before the release, which may free the original. The flag changes afterwards,
// because the release must still see a cached picture to hand it back.
void BitmapShape::makeImagePrivate()
{
    if (!sourceImage || privateImage)
        return;
    auto *own = new QImage(*sourceImage);
    releaseSourceImage();
    sourceImage = own;
    privateImage = 1;
    sourceHash.clear();
}

// The new picture is acquired before the old one is released, so asking for the hash already shown
// keeps it held throughout. An unknown hash leaves the shape without a source.
bool BitmapShape::setImageFromCache(const QString &hash)
{
    ImageCache *cache = currentImageCache();
    QImage *image = cache ? cache->acquire(hash) : nullptr;
    if (!image) {
        // The old picture is let go of first, or it would leak or stay held.
        releaseSourceImage();
        return false;
    }
    releaseSourceImage();
    sourceImage = image;
    sourceHash = hash;
    privateImage = 0;
    updateSize(false);
    return true;
}

void BitmapShape::geometryChanged()
{
    flags.setCache(ShapeFlags::PathStaleMask);
    markChanged();
    notifyDependents();
}

// A shape that already has a width keeps its size, and the new picture is stretched into it.
// Otherwise the size comes from the pixels: 1000 at 2834 dots per metre are 352.9 mm. Each call
// also moves the shape by half the workspace, so it belongs to placing a picture, not to
// refreshing one.
void BitmapShape::updateSize(bool fastDisplay)
{
    if (halfWidth != 0.0f) {
        fullWidth = 2.0f * halfWidth;
        fullHeight = 2.0f * halfHeight;
    } else if (sourceImage) {
        ensureResolution(*sourceImage);
        fullWidth = float(sourceImage->width()) / float(sourceImage->dotsPerMeterX()) * 1000.0f;
        fullHeight = float(sourceImage->height()) / float(sourceImage->dotsPerMeterY()) * 1000.0f;
        halfWidth = fullWidth * 0.5f;
        halfHeight = fullHeight * 0.5f;
    }
    const Point2 area = appState().workspace.activeSize;
    translate(Point2(area.x * 0.5f, area.y * 0.5f));
    // The fast way uses the full pixmap for all three levels and so saves the smooth scaling.
    if (fastDisplay) {
        updateFullPixmap();
        pixmapQuarter = pixmapFull;
        pixmapEighth = pixmapFull;
    } else {
        updateDisplayImage();
    }
    invalidate();
    geometryChanged();
    toneDirty = 1;
    blurDirty = 1;
}

// Fitting uses one factor for both axes, so the picture keeps its proportions. With fit set and
// applyScale clear the transform is left alone; without fitting, scale is written in directly.
bool BitmapShape::replaceImage(const QImage &image, const Point2 &scale, bool fit, bool mirror,
                               bool applyScale, bool skipFit)
{
    if (!takesImage(image))
        return false;
    const QImage normal = normalizeImage(image, mirror);
    if (normal.isNull()) {
        loadError = QStringLiteral("Not enough memory to prepare the image");
        return false;
    }
    // Taken before the size fields change below, as the bounds to fit into are those of the old
    // picture.
    const Rect2 old = bounds();
    releaseSourceImage();
    float sx = 1.0f;
    float sy = 1.0f;
    installSource(new QImage(normal), sx, sy);
    ensureResolution(*sourceImage);
    const float w = float(sourceImage->width()) / float(sourceImage->dotsPerMeterX()) * 1000.0f;
    const float h = float(sourceImage->height()) / float(sourceImage->dotsPerMeterY()) * 1000.0f;
    Matrix2 m = transform;
    // Fitting into bounds without area would scale the picture to nothing.
    if (fit && !skipFit && old.width > 0.0f && old.height > 0.0f) {
        // The tighter side decides. Old bounds of 100 by 50 and a picture of 200 by 200 mm compare
        // 1 with 0.5, so s is 50 / 200 = 0.25 and the result is 50 by 50.
        const float s = (h / w > old.height / old.width) ? old.height / h : old.width / w;
        if (applyScale) {
            m.a = s;
            m.d = s;
            setTransform(m);
        }
    } else {
        m.a = scale.x;
        m.d = scale.y;
        setTransform(m);
    }
    fullWidth = w;
    fullHeight = h;
    halfWidth = w * 0.5f;
    halfHeight = h * 0.5f;
    updateDisplayImage();
    toneDirty = 1;
    blurDirty = 1;
    invalidate();
    geometryChanged();
    clearEncodedData();
    return true;
}

// Moves a private picture into the cache. It does nothing without a cache or a picture, or when a
// hash shows it is shared already. If the cache holds an equal one, the shape's own is deleted and
// that one used.
void BitmapShape::shareSourceImage()
{
    ImageCache *cache = currentImageCache();
    if (!cache || !sourceHash.isEmpty() || !sourceImage)
        return;
    QImage *shared = cache->insert(sourceImage, sourceHash, false);
    if (sourceHash.isEmpty())
        return; // caching is off: the image stays private
    if (shared != sourceImage)
        delete sourceImage;
    sourceImage = shared;
    privateImage = 0;
}

// With force the value is taken as given; otherwise missing preferences or a disabled cache also
// make the picture private. Only the flag changes, so it has to be set before a picture is
// installed.
void BitmapShape::setEmbedFlag(bool value, bool force)
{
    if (force) {
        privateImage = value ? 1 : 0;
        return;
    }
    const BitmapPrefs p = prefs();
    privateImage = (!p.present || !p.useImageCache || value) ? 1 : 0;
}

// The mask is a shape of the design and is not deleted. Marking everything stale makes the next
// drawing show the whole picture again.
void BitmapShape::clearMask()
{
    flags.setState(ShapeFlags::UsesOther, false);
    maskShape = nullptr;
    toneDirty = 1;
    maskDirty = 1;
    displayDirty = 1;
    blurDirty = 1;
}
