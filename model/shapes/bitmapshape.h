#pragma once

// The image shape: a picture of a physical size (mm) centred on the shape's
// origin, as loaded, shared through the document's cache and engraved.

#include "model/shapes/imagedecoder.h"
#include "model/shapes/pathshape.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

class ImageCache;
class ShapeHost;

// What image shapes read of the preferences; the preferences layer installs
// a reader. Without one there are no preferences.
struct BitmapPrefs
{
    bool present = false;
    bool useImageCache = true;
    bool originRight = false;  // the machine's origin corner decides mirroring
    bool originBottom = false;
    float curveTolerance = 1.0f; // mask flattening, pixels
};

// The normalised source image (8-bit grey, or 32-bit ARGB with grey colour
// when it has alpha) is kept untouched; tone, sharpening and the mask crop
// derive the shown and engraved image from it, cached behind stale flags.
class BitmapShape : public Shape
{
public:
    BitmapShape();
    ~BitmapShape() override;

    ShapeType type() const override { return ShapeType::Bitmap; }
    PathShape *toPath() override;

    // Centre and corner handles, then the mask's straight edges
    // (model/shape_hittest.cpp).
    void hitTest(const Point2 &point, float tolerance, QList<HitRecord> &hits, int flags) override;
    // Tone and sharpening controls after the three shared properties
    // (model/shapeproperties.cpp).
    int propertyCount() const override;
    bool propertyNames(int index, PropertyInfo &info) const override;
    bool getFloatProperty(int index, float &value) const override;
    bool getIntProperty(int index, int &value) const override;
    bool setFloatProperty(int index, float value) override;
    bool setIntProperty(int index, int value) override;
    bool isClosed() override { return true; }
    BitmapShape *clone(ShapeCloneObserver *observer = nullptr) const override;
    void updateBounds() override;
    void addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                           bool ignoreOutputSwitch, bool ignoreFrameSwitch) override;
    bool isNearOutline(const Point2 &point, float tolerance, Shape **hit,
                       bool includeHidden) override;
    void parentTransformChanged() override {}
    bool hasVectorPath() const override { return false; }
    bool isFillable() override { return false; }
    void notifyDependents() override;

    // ---- loading ----
    // Decodes and installs (mirrored when mirror is set); keeps the bytes
    // for the project file when mirror is clear.
    bool loadFromData(const QByteArray &bytes, bool mirror);
    // Finds the file (in the document's folder when it moved there), reads,
    // decodes and installs it mirrored. document may be null (the current one).
    bool loadFromFile(const QString &path, ShapeHost *document = nullptr);
    // The end of loadFromFile for bytes the caller read from path.
    bool loadFromFileBytes(const QString &path, const QByteArray &bytes);
    bool setImage(const QImage &image, bool mirror, bool asIs, bool fastDisplay);
    bool setImageFromCache(const QString &hash);
    bool replaceImage(const QImage &image, const Point2 &scale, bool fit, bool mirror,
                      bool applyScale, bool skipFit);
    void updateSize(bool fastDisplay);
    void shareSourceImage();
    // Holds a picture of its own in place of the document cache's: for a
    // copy that outlives its document (the private clipboard's).
    void makeImagePrivate();
    void setEmbedFlag(bool value, bool force);
    void clearMask();
    void buildOutline();

    // ---- processing and display ----
    QImage processedImage();
    // What a project file stores: the source picture when one is installed,
    // else the processed one.
    const QImage &imageToSave() const { return sourceImage ? *sourceImage : finalImage; }
    void updateDisplayImage();
    void updateFullPixmap();
    void refreshIfMaskDirty();
    QPixmap displayPixmap(float scale);
    void applyTone();
    void applyEnhance();
    void contentHullMask(QImage &out, int threshold, bool invert) const;

    // Decodes bytes as every image arrival does: the picture decoder with
    // its bound (model/shapes/imagedecoder.h), the monochrome BMP reader,
    // the EXIF resolution. No image, with error set, when it fails.
    static DecodedPicture decodeImageBytes(const QByteArray &bytes);
    // The picture normalised as installed: grey, alpha kept, mirrored.
    static QImage normalizeImage(const QImage &image, bool mirror);
    // The mirroring the machine's origin corner asks for.
    static QImage mirrorForOrigin(const QImage &image);

    static BitmapPrefs prefs();
    static void setPrefsReader(std::function<BitmapPrefs()> reader);
    // Tells the user of a file that cannot be found; a critical message box
    // once the main window installs it, the debug stream until then.
    static void setAlertHook(std::function<void(const QString &title, const QString &text)> hook);
    static void alert(const QString &title, const QString &text);

    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float fullWidth = 0.0f;
    float fullHeight = 0.0f;
    QString sourceFile;
    Shape *maskShape = nullptr; // a shape of the design, not owned
    float contrast = 0.0f;
    float brightness = 0.0f;
    float gamma = 1.0f;
    float enhanceAmount = 0.0f;
    int enhanceRadius = 0;
    int enhanceDenoise = 0;
    uint8_t displayDirty = 1;
    std::unique_ptr<PathShape> outlinePath;
    // Owned when privateImage is set, else held through the document's cache.
    QImage *sourceImage = nullptr;
    QString sourceHash;
    QImage blurredImage;
    QImage adjustedImage;
    QImage finalImage;
    QPixmap pixmapFull;
    QPixmap pixmapQuarter;
    QPixmap pixmapEighth;
    uint8_t toneDirty = 1;
    uint8_t maskDirty = 0;
    uint8_t blurDirty = 1;
    float appliedBrightness = 0.0f;
    float appliedContrast = 0.0f;
    float appliedGamma = 1.0f;
    float appliedAmount = 0.0f;
    int appliedRadius = 0;
    int appliedDenoise = 0;
    uint8_t privateImage = 1;
    QByteArray encodedData;
    uint8_t hasEncodedData = 0;
    // Keeps the encoded file bytes, so later saves write them unchanged.
    void setEncodedData(const QByteArray &bytes) { encodedData = bytes; hasEncodedData = 1; }
    // Drops the encoded bytes once the picture no longer matches them.
    void clearEncodedData() { hasEncodedData = 0; encodedData.clear(); }
    // Why the last load failed (empty after a success).
    QString loadError;

private:
    // The first step of setImage and replaceImage: a picture of no size,
    // or one past the side bound, is refused.
    bool takesImage(const QImage &image);
    void releaseSourceImage();
    // Installs a normalised image as the source (privately or through the
    // cache); returns the installed pointer's dots-per-metre change factors.
    void installSource(QImage *image, float &sx, float &sy);
    void geometryChanged();

    // The blur's own key: the radius and the tone it was computed from, so
    // that a new radius or tone result never meets a stale reference.
    int blurRadius = -1;
    float blurTone[3] = {0.0f, 0.0f, 0.0f};
};

// The cache of the open document, through which image shapes share their
// pictures; null when no document is open.
ImageCache *currentImageCache();
