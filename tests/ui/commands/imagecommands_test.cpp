/*
 * Checks which selections the crop commands accept, how a crop path leads back to its image, and
 * the file filters and output path used for images and their traces. The crop cases need no
 * document or command host: they build bare shapes in a CropFixture, link image and crop path by
 * hand, and pass plain lists to the query functions. Shapes must be made through the fixture,
 * because its destructor is what frees them. The filter and path cases compare strings only.
 */
#include "ui/commands/imagecommands.h"
#include "ui/commands/imagedialogcommands.h"

#include "io/importfilters.h"
#include "io/translatordescriptor.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "support/linepath.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shapes of one test: freed together, whatever links the case set.
struct CropFixture
{
    CropFixture()
    {
        // Both settings start from the defaults and are told apart by the type of their first
        // sub-layer.
        lineLayer.subLayers[0].type = CutType_Line;
        fillLayer.subLayers[0].type = CutType_Fill;
    }
    ~CropFixture()
    {
        // All links are cleared before the first delete, because a bitmap and its crop path point
        // at each other and one of the two is always destroyed first.
        for (Shape *s : owned) {
            s->usedBy = nullptr;
            if (s->type() == ShapeType::Bitmap)
                static_cast<BitmapShape *>(s)->maskShape = nullptr;
        }
        qDeleteAll(owned);
    }
    // Hands back the same pointer with its own type, so a shape can be created, registered and
    // used in one expression.
    template <class T> T *own(T *shape)
    {
        owned.append(shape);
        return shape;
    }
    BitmapShape *bitmap() { return own(new BitmapShape); }
    PathShape *square(CutSetting *layer, bool closed = true)
    {
        // An open square keeps the same four corners and lacks just the closing side, so open and
        // closed cases differ in nothing else.
        return own(linePath(layer, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, closed));
    }
    // A group owns its members: only the group is freed here.
    GroupShape *group(std::initializer_list<Shape *> members)
    {
        auto *g = own(new GroupShape);
        for (Shape *m : members) {
            // square() already listed this member, so it must leave the list here or it would be
            // deleted twice, once by the group and once by the fixture.
            owned.removeOne(m);
            g->addChild(m, true);
        }
        return g;
    }

    CutSetting lineLayer;
    CutSetting fillLayer;
    QList<Shape *> owned;
};

} // namespace

// Which pairs the crop commands are offered for: apply for a bitmap and a
// closed outline on a line, tool or no layer; remove and flatten once the
// bitmap has its crop (selected with it, or the crop path alone).
TEST(ImageCropTests, OfferApplyOrRemoveByWhatTheSelectionHolds)
{
    enum Kind { ClosedOnLine, ClosedOnFill, ClosedNoLayer, OpenOnLine, SecondBitmap, GroupOneLayer,
                GroupTwoLayers, GroupOnlyOpen, CropOfTheBitmap, NothingElse };
    struct Case
    {
        const char *name;
        // A kind rather than a pointer, since the shape can be built only after the row's own
        // fixture exists.
        Kind other;
        bool bitmapFirst;
        bool apply;
        bool cropped;
    };
    const Case cases[] = {
        {"closed path on a line layer", ClosedOnLine, true, true, false},
        {"the same, bitmap last", ClosedOnLine, false, true, false},
        {"closed path on a fill layer", ClosedOnFill, true, false, false},
        {"closed path on no layer", ClosedNoLayer, true, true, false},
        {"open path", OpenOnLine, true, false, false},
        {"two bitmaps", SecondBitmap, true, false, false},
        {"group on one line layer with a closed member", GroupOneLayer, true, true, false},
        {"group over two layers", GroupTwoLayers, true, false, false},
        {"group of open paths only", GroupOnlyOpen, true, false, false},
        {"the bitmap with its own crop path", CropOfTheBitmap, true, false, true},
        {"the bitmap alone", NothingElse, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row keeps the crop links set in one row out of the next.
        CropFixture f;
        BitmapShape *image = f.bitmap();
        Shape *other = nullptr;
        switch (c.other) {
        case ClosedOnLine: other = f.square(&f.lineLayer); break;
        case ClosedOnFill: other = f.square(&f.fillLayer); break;
        case ClosedNoLayer: other = f.square(nullptr); break;
        case OpenOnLine: other = f.square(&f.lineLayer, false); break;
        case SecondBitmap: other = f.bitmap(); break;
        // One open and one closed member on the same layer: a single closed member is enough for
        // the group to qualify.
        case GroupOneLayer: other = f.group({f.square(&f.lineLayer, false), f.square(&f.lineLayer)}); break;
        // Both members are closed, so the refusal cannot come from an open path.
        case GroupTwoLayers: other = f.group({f.square(&f.lineLayer), f.square(&f.fillLayer)}); break;
        case GroupOnlyOpen: other = f.group({f.square(&f.lineLayer, false)}); break;
        case CropOfTheBitmap:
            other = f.square(&f.lineLayer);
            // The crop is linked in both directions, the image to its mask and the path to its
            // user, as no command runs here to do it.
            image->maskShape = other;
            other->usedBy = image;
            break;
        case NothingElse: break;
        }
        QList<Shape *> selection{image};
        if (other) {
            if (c.bitmapFirst)
                selection.append(other);
            else
                selection.prepend(other);
        }
        EXPECT_EQ(canApplyCropPath(selection), c.apply);
        EXPECT_EQ(isCroppedImageSelection(selection), c.cropped);
    }
}

TEST(ImageCropTests, TheCropPathAloneLeadsToItsImage)
{
    CropFixture f;
    BitmapShape *image = f.bitmap();
    PathShape *crop = f.square(&f.lineLayer);
    // Same outline and layer as the crop path; only the missing link tells the two apart.
    PathShape *stranger = f.square(&f.lineLayer);
    image->maskShape = crop;
    crop->usedBy = image;

    EXPECT_TRUE(isCroppedImageSelection({crop}));
    EXPECT_EQ(croppedImageOf({crop}), image);
    EXPECT_TRUE(isCroppedImageSelection({image}));
    EXPECT_FALSE(isCroppedImageSelection({stranger}));
    EXPECT_EQ(croppedImageOf({stranger}), nullptr);
    // A pair: the one bitmap, in either order; two bitmaps give none.
    EXPECT_EQ(croppedImageOf({stranger, image}), image);
    EXPECT_EQ(croppedImageOf({image, f.bitmap()}), nullptr);
    // Three shapes give no image, even with the image and its own crop path among them.
    EXPECT_EQ(croppedImageOf({stranger, crop, image}), nullptr);

    // Apply: the image from the last end, else the first; the crop at the other.
    Shape *other = nullptr;
    EXPECT_EQ(imageAtSelectionEnd({crop, stranger, image}, &other), image);
    EXPECT_EQ(other, crop);
    EXPECT_EQ(imageAtSelectionEnd({image, stranger, crop}, &other), image);
    EXPECT_EQ(other, crop);
    // Only the two ends are looked at, so an image in the middle is not found.
    EXPECT_EQ(imageAtSelectionEnd({crop, image, stranger}, &other), nullptr);
}

TEST(ImageFilters, OneDefinitionServesImportOpenAndTrace)
{
    const QString images = QStringLiteral("*.bmp *.jpg *.jpeg *.png *.gif *.tif *.tiff *.tga *.webp");
    EXPECT_EQ(imageFilePatterns(), images);
    EXPECT_EQ(imageFileFilter(), QStringLiteral("Image files (%1)").arg(images));
    // The vector patterns come from the translators, so a newly added format changes the expected
    // text along with the result.
    const QString vectors = TranslatorDescriptor::importWildcards().join(QLatin1Char(' '));
    ASSERT_FALSE(vectors.isEmpty());
    EXPECT_EQ(importFileFilters(),
              (QStringList{QStringLiteral("All supported (%1 %2)").arg(vectors, images),
                           QStringLiteral("Image files (%1)").arg(images),
                           QStringLiteral("Vector files (%1)").arg(vectors)}));
}

TEST(ImageFilters, TheTraceGoesBesideTheImageUnderItsCompleteBaseName)
{
    // Only the last suffix is replaced, so the dot in "logo.v2" survives; a name without a suffix
    // gets ".svg" appended.
    EXPECT_EQ(traceOutputPath(QStringLiteral("/work/art/logo.v2.png")), QStringLiteral("/work/art/logo.v2.svg"));
    EXPECT_EQ(traceOutputPath(QStringLiteral("/work/art/photo")), QStringLiteral("/work/art/photo.svg"));
}
