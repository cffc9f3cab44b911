// The SVG "image" element: pictures embedded as base64 data, sized to the
// element's box, with a clip path as the picture's mask on the tool layer.
// No other reference is followed: the import reads its own bytes only.

#include "io/svgtranslator.h"

#include "io/svg/svgleafwalk.h"
#include "io/svg/svgprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/imagelimits.h"
#include "model/shapes/shapehost.h"
#include "model/shapes/shapelinks.h"

#include <QDomElement>

namespace {

// The bytes of a base64 data URI; nothing for a file name, an address or
// data in another encoding.
QByteArray embeddedBytes(const QString &reference)
{
    if (!reference.startsWith(QLatin1String("data:")))
        return {};
    const qsizetype comma = reference.indexOf(QLatin1Char(','));
    if (comma < 0 || !QStringView(reference).left(comma).contains(QLatin1String(";base64")))
        return {};
    // Line breaks and other characters outside the alphabet are skipped.
    return QByteArray::fromBase64(QStringView(reference).mid(comma).toLatin1());
}

} // namespace

void SVGTranslator::importImage(const QDomElement &element, const Matrix2 &parentMatrix,
                                GroupShape *parent, QColor colour)
{
    QString reference = element.attribute(QStringLiteral("href"));
    if (reference.isEmpty())
        reference = element.attribute(QStringLiteral("xlink:href"));
    const QByteArray bytes = embeddedBytes(reference);
    if (bytes.isEmpty())
        return;

    // A picture the decoder's bound refuses stops the import; one that
    // does not decode makes no shape.
    const DecodedPicture decoded = BitmapShape::decodeImageBytes(bytes);
    if (decoded.tooLarge) {
        budget.exceed(ImportLimit::ImageSize);
        return;
    }
    auto *bitmap = new BitmapShape;
    if (decoded.image.isNull() || !bitmap->setImage(decoded.image, true, false, false) || !bitmap->sourceImage) {
        delete bitmap;
        return;
    }
    const QImage &image = *bitmap->sourceImage;
    if (!imageSizeAllowed(image.size(), 32) || !budget.addImageBytes(qint64(image.width()) * image.height() * 4)) {
        budget.exceed(ImportLimit::ImageSize);
        delete bitmap;
        return;
    }
    placeImage(element, parentMatrix, parent, colour, bitmap);
}

void SVGTranslator::placeImage(const QDomElement &element, const Matrix2 &parentMatrix,
                               GroupShape *parent, QColor colour, BitmapShape *bitmap)
{
    const Matrix2 local = parseTransform(element);
    const float x = element.attribute(QStringLiteral("x")).toFloat();
    const float y = element.attribute(QStringLiteral("y")).toFloat();

    const auto boxLength = [this, &element](const char *key) {
        float value = 0.0f;
        readLengthKeepingPixels(element.attribute(QLatin1String(key)), value);
        return value;
    };
    const float width = boxLength("width");
    const float height = boxLength("height");

    // The picture's own geometry spans its half sizes around its origin.
    const float naturalWidth = 2.0f * bitmap->halfWidth;
    const float naturalHeight = 2.0f * bitmap->halfHeight;
    const float sx = naturalWidth != 0.0f ? width / naturalWidth : 0.0f;
    const float sy = naturalHeight != 0.0f ? -(height / naturalHeight) : 0.0f;

    // Onto the box from (x, y) to (x + width, y + height), top row at y; a
    // mirrored device gets the picture mirrored inside its box first, so the
    // viewport's mirroring leaves it the right way round.
    Matrix2 box;
    if (prefMirrorX())
        box.a = -1.0f;
    if (prefMirrorY())
        box.d = -1.0f;
    box.setTranslation(Point2(bitmap->halfWidth, -bitmap->halfHeight));
    box.scale(sx, sy);
    box.translate(Point2(x, y));

    colorMap.addShape(colour, bitmap);
    bitmap->setTransform(box * local * parentMatrix);
    bitmap->invalidate();

    const QString clipText = element.attribute(QStringLiteral("clip-path"));
    if (parent && clipText.startsWith(QLatin1String("url(#"))) {
        const auto found = definitions.constFind(clipText.mid(5).chopped(1));
        if (found != definitions.cend() && found->shape && shapeNumbersFinite(bitmap)) {
            qint64 leaves = 0;
            Shape *clip = found->shape->clone();
            forEachLeafShape(clip, [&leaves](Shape *s) {
                ++leaves;
                // On the tool layer, and in no colour group.
                s->layer = defaultCutSettingForLayer(30, false);
                s->aux = 0;
            });
            // The mask lies over the picture as viewers show it: the clip
            // shapes take the image element's placement.
            clip->setTransform(clip->transform * local * parentMatrix);
            if (!budget.addShapes(leaves) || !shapeNumbersFinite(clip)) {
                discardShape(clip);
            } else {
                parent->addChild(clip, true);
                linkShapePair(bitmap, clip, currentShapeHost());
                clip->invalidate();
                bitmap->flags.setCache(ShapeFlags::PathStaleMask);
                bitmap->markChanged();
                bitmap->notifyDependents();
                bitmap->updateDisplayImage();
            }
        }
    }
    placeShape(element, bitmap, parent, Matrix2::identity);
}
