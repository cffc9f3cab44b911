/*
 * Checks the commands that link a crop shape to an image, unlink it, flatten the crop into the
 * picture and swap the picture for one from a file. The helpers build images whose pixel counts
 * equal their size in millimetres, so expected sizes and pixel columns can be worked out by hand.
 * The link between image and crop is stored on both shapes and in the document, and linked() and
 * unlinked() compare all of it at once. As a rule the commands act when constructed and are then
 * pushed, while replaceFromFile() puts its command on the history itself.
 */
#include "model/shapes/bitmapshape.h"
#include "model/shapes/rectshape.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undoimagecommands.h"
#include "undocommandfixture.h"

#include <QTemporaryDir>

namespace {

// Images of 1 px per mm (1000 dots per metre), private pictures (no
// preferences), drawn at the origin.
class ImageCommandTest : public UndoCommandTest
{
protected:
    // activeSize belongs to the program-wide state, so the old value is kept and put back in
    // TearDown for the tests that follow. With a zero size new images are centred on the origin:
    // 100 mm wide means x from -50 to 50.
    void SetUp() override
    {
        UndoCommandTest::SetUp();
        savedArea = appState().workspace.activeSize;
        appState().workspace.activeSize = Point2(0.0f, 0.0f);
    }

    void TearDown() override
    {
        appState().workspace.activeSize = savedArea;
        UndoCommandTest::TearDown();
    }

    // Pixel (x, y) holds x, so a column tells where it came from.
    static QImage gradient(int w, int h)
    {
        QImage img(w, h, QImage::Format_Grayscale8);
        // Grayscale8 has one byte per pixel, so the byte index is the column. A uchar holds up to
        // 255, so columns stay distinct for widths up to 256.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.scanLine(y)[x] = uchar(x);
        img.setDotsPerMeterX(1000);
        img.setDotsPerMeterY(1000);
        return img;
    }

    static QImage flat(int w, int h, int grey)
    {
        QImage img(w, h, QImage::Format_Grayscale8);
        img.fill(grey);
        img.setDotsPerMeterX(1000);
        img.setDotsPerMeterY(1000);
        return img;
    }

    BitmapShape *addImage(const QImage &picture)
    {
        auto *b = new BitmapShape;
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and can't be used
        // in a function that returns one.
        EXPECT_TRUE(b->setImage(picture, true, false, false));
        document->addShape(b, false);
        return b;
    }

    // Takes the centre and the full size: (30, 20, 20, 10) covers x 20 to 40 and y 15 to 25.
    RectShape *addRect(float cx, float cy, float w, float h)
    {
        auto *r = new RectShape;
        r->halfWidth = w * 0.5f;
        r->halfHeight = h * 0.5f;
        r->setTransform(Matrix2::fromTranslation(Point2(cx, cy)));
        document->addShape(r, false);
        return r;
    }

    // The link has six parts that must agree: a pointer and a flag on each shape, and one entry in
    // linkPairs for each direction.
    bool linked(BitmapShape *b, Shape *mask) const
    {
        return b->maskShape == mask && b->flags.hasState(ShapeFlags::UsesOther) && mask->usedBy == b
               && mask->flags.hasState(ShapeFlags::UsedByOther) && document->linkPairs.value(b) == mask
               && document->linkPairs.value(mask) == b;
    }

    // Asks for linkPairs to be empty altogether, so it only suits a document with no other linked
    // pair. Both shapes must still be alive.
    bool unlinked(BitmapShape *b, Shape *mask) const
    {
        return !b->maskShape && !b->flags.hasState(ShapeFlags::UsesOther) && !mask->usedBy
               && !mask->flags.hasState(ShapeFlags::UsedByOther) && document->linkPairs.isEmpty();
    }

    static Point2 centre(Shape *s)
    {
        const Rect2 r = s->bounds();
        return Point2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    }

    Point2 savedArea;
};

TEST_F(ImageCommandTest, ApplyCropLinksAndUndoRestoresTheRecordedTransform)
{
    BitmapShape *image = addImage(flat(100, 50, 40));
    RectShape *crop = addRect(10.0f, 5.0f, 30.0f, 20.0f);
    const Matrix2 atApply = image->transform;
    takeEvents();

    auto *cmd = new UndoApplyCropToImage(image, crop);
    EXPECT_EQ(cmd->name(), QStringLiteral("Apply Crop to Image"));
    EXPECT_TRUE(linked(image, crop));
    EXPECT_EQ(takeEvents(), (QList<int>{1006, 1012}));
    history().push(cmd);

    image->translate(Point2(7.0f, 3.0f)); // moved together with its crop later on
    takeEvents();
    // Undo writes back the matrix taken when the crop was applied, so the shift by (7, 3) made
    // since then disappears with the link.
    history().undo();
    EXPECT_TRUE(unlinked(image, crop));
    EXPECT_EQ(image->transform, atApply);
    EXPECT_TRUE(document->containsShape(crop));
    EXPECT_EQ(takeEvents(), (QList<int>{1006, 1012, 1001, 1008}));

    history().redo();
    EXPECT_TRUE(linked(image, crop));
}

TEST_F(ImageCommandTest, RemoveCropAndUndoBringTheLinkBack)
{
    BitmapShape *image = addImage(flat(100, 50, 40));
    RectShape *crop = addRect(0.0f, 0.0f, 30.0f, 20.0f);
    history().push(new UndoApplyCropToImage(image, crop));
    takeEvents();

    auto *cmd = new UndoRemoveCropFromImage(image, crop);
    EXPECT_EQ(cmd->name(), QStringLiteral("Remove Crop from Image"));
    EXPECT_TRUE(unlinked(image, crop));
    EXPECT_EQ(takeEvents(), (QList<int>{1006, 1012}));
    history().push(cmd);
    history().undo();
    EXPECT_TRUE(linked(image, crop));
    history().redo();
    EXPECT_TRUE(unlinked(image, crop));
    EXPECT_TRUE(document->containsShape(crop));
}

TEST_F(ImageCommandTest, FlattenKeepsThePartInsideTheCropWhereTheCropWas)
{
    BitmapShape *image = addImage(gradient(100, 100));
    RectShape *crop = addRect(30.0f, 20.0f, 20.0f, 10.0f); // x 20..40 mm: columns 70..90
    history().push(new UndoApplyCropToImage(image, crop));
    // QImage shares its pixels and copies on write, so this keeps the old picture after the shape
    // gets the cropped one.
    const QImage before = *image->sourceImage;
    const Matrix2 transformBefore = image->transform;
    selection.add(crop);
    image->hasEncodedData = 1;
    takeEvents();

    auto *cmd = new UndoFlattenImageCrop(image);
    EXPECT_EQ(cmd->name(), QStringLiteral("Flatten Image Mask"));
    EXPECT_FALSE(document->containsShape(crop));
    EXPECT_TRUE(currentSelection().isEmpty());
    EXPECT_FALSE(image->maskShape);
    EXPECT_FALSE(image->flags.hasState(ShapeFlags::UsesOther));
    EXPECT_TRUE(document->linkPairs.isEmpty());
    EXPECT_EQ(image->hasEncodedData, 0);
    ASSERT_TRUE(image->sourceImage);
    EXPECT_EQ(image->sourceImage->size(), QSize(20, 10));
    // Column 10 of the result is column 70 + 10 of the gradient, which holds 80; one step of
    // difference is allowed for rounding.
    EXPECT_NEAR(qGray(image->sourceImage->pixel(10, 5)), 80, 1);
    EXPECT_NEAR(image->fullWidth, 20.0f, 1e-4f);
    EXPECT_NEAR(centre(image).x, 30.0f, 1e-4f);
    EXPECT_NEAR(centre(image).y, 20.0f, 1e-4f);
    const QList<int> events = takeEvents();
    // Deleting the crop can send events of its own first, so only the last two are fixed.
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events.mid(events.size() - 2), (QList<int>{1006, 1012}));
    history().push(cmd);

    history().undo();
    // After undo the command has let go of the crop's deletion, since the crop is back in the
    // document; redo has to delete it anew.
    ASSERT_FALSE(cmd->maskDeletion);
    EXPECT_TRUE(document->containsShape(crop));
    EXPECT_TRUE(linked(image, crop));
    EXPECT_EQ(*image->sourceImage, before);
    EXPECT_EQ(image->transform, transformBefore);
    EXPECT_EQ(image->fullWidth, 100.0f);

    history().redo();
    EXPECT_FALSE(document->containsShape(crop));
    EXPECT_EQ(image->sourceImage->size(), QSize(20, 10));
    history().undo();
    // A new push discards the undone flatten: the crop shape is the
    // document's again and the command frees nothing of it.
    history().push(new UndoRemoveCropFromImage(image, crop));
    EXPECT_TRUE(document->containsShape(crop));
    EXPECT_EQ(crop->bounds().width, 20.0f);
}

TEST_F(ImageCommandTest, FlattenedCropShapeIsFreedWithTheHistory)
{
    BitmapShape *image = addImage(gradient(100, 100));
    RectShape *crop = addRect(0.0f, 0.0f, 20.0f, 20.0f);
    history().push(new UndoApplyCropToImage(image, crop));
    history().push(new UndoFlattenImageCrop(image));
    const int live = Shape::liveShapeCount;
    history().clear(); // the deletion inside the flatten owned the crop shape
    EXPECT_LT(Shape::liveShapeCount, live);
    EXPECT_EQ(document->shapeCount(), 1);
}

TEST_F(ImageCommandTest, FlattenWithALockedCropLeavesNoBackLinkToTheImage)
{
    BitmapShape *image = addImage(gradient(100, 100));
    RectShape *crop = addRect(0.0f, 0.0f, 20.0f, 20.0f);
    history().push(new UndoApplyCropToImage(image, crop));
    crop->setLocked(true);

    history().push(new UndoFlattenImageCrop(image));
    // Deletions leave locked shapes in place; the crop must not keep naming
    // the image as its user, or the image's deletion would leave it dangling.
    EXPECT_TRUE(document->containsShape(crop));
    EXPECT_TRUE(unlinked(image, crop));
    // The lock does not stop the flattening itself: the picture is cut to the 20 x 20 mm crop and
    // only the deletion is skipped.
    EXPECT_EQ(image->sourceImage->size(), QSize(20, 20));

    history().undo();
    EXPECT_TRUE(linked(image, crop));
    EXPECT_EQ(image->sourceImage->size(), QSize(100, 100));
    history().redo();
    EXPECT_TRUE(unlinked(image, crop));

    history().push(new UndoDeleteShapes(image, false));
    history().clear();
    crop->invalidate(); // would reach the freed image through a stale link
}

class ImageFileTest : public ImageCommandTest
{
protected:
    // QImage picks the format from the name's suffix. PNG is lossless and stores the dots per
    // metre, so a picture read back has the same pixels and the same size in millimetres.
    QString save(const QImage &img, const QString &name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(ImageFileTest, RefreshAndUndoRestorePictureSizeAndFile)
{
    const QString path = save(flat(40, 20, 10), QStringLiteral("a.png"));
    BitmapShape *image = addImage(flat(40, 20, 10));
    image->sourceFile = path;
    Matrix2 m = image->transform;
    // Unequal scales show whether a and d are each kept. After the refresh the local size is 60 x
    // 30, while the image covers 90 x 15 mm on the page.
    m.a = 1.5f;
    m.d = 0.5f;
    image->setTransform(m);
    const QImage before = *image->sourceImage;
    save(flat(60, 30, 200), QStringLiteral("a.png")); // the file changed on disk
    takeEvents();

    ASSERT_TRUE(replaceFromFile(*image, path, false, false));
    EXPECT_EQ(history().undoName(), QStringLiteral("Refresh Image"));
    EXPECT_EQ(takeEvents(), (QList<int>{1006, 1010, 1001, 1007}));
    EXPECT_EQ(image->sourceImage->size(), QSize(60, 30));
    EXPECT_FLOAT_EQ(image->fullWidth, 60.0f);
    EXPECT_FLOAT_EQ(image->transform.a, 1.5f); // placed at the recorded scale
    EXPECT_FLOAT_EQ(image->transform.d, 0.5f);

    history().undo();
    EXPECT_EQ(*image->sourceImage, before);
    EXPECT_FLOAT_EQ(image->fullWidth, 40.0f);
    EXPECT_FLOAT_EQ(image->halfHeight, 10.0f);
    EXPECT_EQ(image->sourceFile, path);
    EXPECT_FLOAT_EQ(image->transform.a, 1.5f);
    EXPECT_FLOAT_EQ(image->transform.d, 0.5f);
}

TEST_F(ImageFileTest, ReplaceLabelsAndFitting)
{
    struct Case
    {
        bool replace;
        bool fit;
        const char *label;
        float scale; // of the new picture, a and d alike
    };
    // Old image 100 x 50 mm at scale 1, new picture 20 x 20 px.
    const Case cases[] = {
        {true, false, "Replace Image", 1.0f}, // its own size, transform unchanged
        {true, true, "Replace Image", 2.5f},  // fitted: 50 / 20
    };
    const QString path = save(flat(20, 20, 200), QStringLiteral("new.png"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fit);
        BitmapShape *image = addImage(flat(100, 50, 10));
        image->sourceFile = QStringLiteral("old.png");
        const Rect2 oldBounds = image->bounds();
        const QImage before = *image->sourceImage;
        ASSERT_TRUE(replaceFromFile(*image, path, c.replace, c.fit));
        EXPECT_EQ(history().undoName(), QString::fromLatin1(c.label));
        EXPECT_FLOAT_EQ(image->transform.a, c.scale);
        EXPECT_FLOAT_EQ(image->transform.d, c.scale);
        const Rect2 b = image->bounds();
        // Fitting takes the smaller of 100 / 20 = 5 and 50 / 20 = 2.5, which gives 50 x 50 mm
        // inside the old 100 x 50; a scale of 5 would make it 100 high.
        EXPECT_LE(b.width, oldBounds.width + 1e-4f);
        EXPECT_LE(b.height, oldBounds.height + 1e-4f);
        EXPECT_EQ(image->sourceFile, path);

        history().undo();
        EXPECT_EQ(*image->sourceImage, before);
        EXPECT_EQ(image->transform.a, 1.0f);
        EXPECT_EQ(image->transform.d, 1.0f);
        EXPECT_EQ(image->bounds().width, oldBounds.width);
        EXPECT_EQ(image->sourceFile, QStringLiteral("old.png"));
        history().redo();
        EXPECT_FLOAT_EQ(image->transform.a, c.scale);
    }
    // Each round left its image in the document, so the first shape is a BitmapShape and the cast
    // holds. A file that isn't there is answered with false.
    auto *first = static_cast<BitmapShape *>(document->firstShape());
    EXPECT_FALSE(replaceFromFile(*first, dir.filePath("none.png"), true, true));
}

TEST_F(ImageFileTest, UndoPutsBackAStoredSizeThatDiffersFromThePicture)
{
    BitmapShape *image = addImage(flat(40, 20, 10));
    // A size read from a project file need not be the picture's own.
    image->halfWidth = 30.0f;
    image->halfHeight = 12.0f;
    image->fullWidth = 60.0f;
    image->fullHeight = 24.0f;
    image->invalidate();
    const QString path = save(flat(40, 20, 90), QStringLiteral("b.png"));

    // Old and new picture are both 40 x 20 px, so half sizes worked out from the old picture would
    // be 20 and 10. Undo has to put back the recorded 30 and 12.
    history().push(new UndoReplaceBitmap(image, QImage(path), path, QStringLiteral("Image"), false, false));
    EXPECT_FLOAT_EQ(image->halfWidth, 20.0f);
    history().undo();
    EXPECT_FLOAT_EQ(image->halfWidth, 30.0f);
    EXPECT_FLOAT_EQ(image->halfHeight, 12.0f);
    EXPECT_FLOAT_EQ(image->fullWidth, 60.0f);
    EXPECT_FLOAT_EQ(image->bounds().width, 60.0f);
}

} // namespace
