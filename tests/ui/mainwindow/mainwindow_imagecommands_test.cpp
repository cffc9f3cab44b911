/*
 * Drives the window's image commands, from bitmap conversion, cropping, tracing and adjusting to
 * copying along a path and the barcode dialog, and checks the document, the selection and the undo
 * history afterwards. A typical test puts shapes into the document, selects them, registers what
 * the dialog is to answer and triggers the menu action; the answer has to be registered first,
 * because it runs inside the trigger. The multi-trace tests work on files in a temporary folder
 * instead and compare the rendered SVGs with the source pictures. Preferences and layers are
 * reached through shared state, so tests that change them put them back.
 */
#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "geometry/trace/bitmaptracer.h"
#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undoshapepropertycommands.h"
#include "support/fakeprogressdialogs.h"
#include "support/modalhands.h"
#include "support/testfiles.h"
#include "ui/canvas/editwindow.h"
#include "ui/commands/imagedialogcommands.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/image/adjustimagedialog.h"
#include "ui/dialogs/helpers/copyalongpathdialog.h"
#include "ui/dialogs/properties/barcodewidget.h"
#include "ui/dialogs/shapes/convertbitmapdialog.h"
#include "ui/dialogs/shapes/traceimagedialog.h"

#include "ui_mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A picture of dotsX by dotsY dots per millimetre, white with black where
// paint draws.
QImage drawnPicture(int w, int h, const std::function<void(QPainter &)> &paint, int dpmX = 1000, int dpmY = 1000)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    paint(p);
    // The painter is ended before the image is changed further and returned, so nothing is still
    // painting on it.
    p.end();
    // The unit here is dots per metre: 1000 makes a pixel 1 mm wide, and 500 makes it 2 mm. With
    // the defaults, pixel counts and millimetres are the same number.
    img.setDotsPerMeterX(dpmX);
    img.setDotsPerMeterY(dpmY);
    return img;
}

BitmapShape *imageShape(const QImage &picture, CutSetting *layer = nullptr)
{
    auto *b = new BitmapShape;
    EXPECT_TRUE(b->setImage(picture, true, false, false));
    // Without a layer of its own the picture goes on layer 0. The flag is true for pictures here
    // and false for the vector shapes.
    b->layer = layer ? layer : defaultCutSettingForLayer(0, true);
    return b;
}

EllipseShape *circleAt(float cx, float cy, float r)
{
    auto *e = new EllipseShape;
    e->radiusX = r;
    e->radiusY = r;
    e->setTransform(Matrix2::fromTranslation(Point2(cx, cy)));
    e->layer = defaultCutSettingForLayer(0, false);
    return e;
}

bool inDocument(const Shape *s)
{
    // The cast only satisfies contains(), which compares pointers; the shape itself is not
    // changed.
    return appState().document->allShapes(true).contains(const_cast<Shape *>(s));
}

// The bounds of the pixels darker than the threshold.
QRect darkBounds(const QImage &image, int threshold = 128)
{
    // Starts as a null rectangle, which a union ignores, so the first dark pixel sets the box. A
    // picture with no dark pixel gives a null rectangle back.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < threshold)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Base of the multi-trace and barcode fixtures as well. The dialog script is destroyed before the
// window fixture, being declared after it.
class ImageCommandsTest : public ::testing::Test
{
protected:
    MainWindow &window() { return fixture.window; }
    void select(const QList<Shape *> &shapes) { window().setSelectionAndNotify(shapes); }

    ActionsFixture fixture;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(ImageCommandsTest, ConvertToBitmapReplacesALockedShapeInOneStepAndUndoBringsItBackLocked)
{
    for (bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "FilledView on" : "FilledView off");
        // Set before the dialog opens, because the preference decides which render choice the
        // dialog starts with.
        appState().prefs->filledView = filled;
        bool presetType = false;
        int presetDpi = -1;
        // The answer refers to locals of this pass, so each pass registers its own before the
        // command runs.
        dialogs.answer("ConvertToBitmapDialog", [&](QDialog &d) {
            auto &dialog = static_cast<ConvertToBitmapDialog &>(d);
            dialog.show();
            // "Use Cut Settings", else "Outlines"
            presetType = (filled ? dialog.rbRender_UseCuts : dialog.rbRender_NoFill)->isChecked();
            // Read before anything is typed, to catch the resolution the dialog offers by itself.
            presetDpi = dialog.sbDPI->value();
            // With the old number selected, typing replaces it; otherwise the digits would be
            // added to the preset 254.
            dialog.sbDPI->selectAll();
            QTest::keyClicks(dialog.sbDPI, "50");
            QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return dialog.result();
        });
        PathShape *square = squareAt(0, 0, 20, defaultCutSettingForLayer(0, false));
        square->setLocked(true);
        addToDocument({square});
        select({square});
        const int depth = undoDepth();
        const int shapes = appState().document->shapeCount();

        // The command is reached by its keyboard shortcut here, and Qt matches shortcuts against
        // the active window, so the window must be shown and active first.
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(&window(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);

        EXPECT_TRUE(presetType);
        EXPECT_EQ(presetDpi, 254);
        EXPECT_EQ(undoDepth(), depth + 1);
        EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Convert shapes to bitmap"));
        EXPECT_FALSE(inDocument(square));
        // One square out and one bitmap in leaves the count as it was.
        ASSERT_EQ(appState().document->shapeCount(), shapes);
        Shape *image = appState().document->lastShape();
        ASSERT_EQ(image->type(), ShapeType::Bitmap);
        EXPECT_NEAR(image->bounds().width, 20.0f, 1.0f);
        // 20 mm at the 50 DPI typed: about 39 pixels across.
        EXPECT_NEAR(static_cast<BitmapShape *>(image)->imageToSave().width(), 20.0 / 25.4 * 50.0, 2.0);

        appState().undoManager->undo();
        EXPECT_TRUE(inDocument(square));
        EXPECT_TRUE(square->isLocked());
        EXPECT_FALSE(inDocument(image));
        // Empties the history so that the second pass starts without steps from the first.
        appState().undoManager->clear();
    }
    // The last pass left the preference on.
    appState().prefs->filledView = false;
}

TEST_F(ImageCommandsTest, ConvertToBitmapCancelledChangesNothing)
{
    PathShape *square = squareAt(0, 0, 20, defaultCutSettingForLayer(0, false));
    addToDocument({square});
    select({square});
    // The depth is taken after the setup, so the comparison below covers the command alone.
    const int depth = undoDepth();
    window().ui->actionConvert_to_Bitmap->trigger(); // unscripted: rejected
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"ConvertToBitmapDialog"});
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_TRUE(inDocument(square));
}

TEST_F(ImageCommandsTest, CropCommandsTakeTheImageAndItsPathFromTheSelection)
{
    const QImage picture = drawnPicture(40, 40, [](QPainter &) {});
    BitmapShape *image = imageShape(picture);
    BitmapShape *second = imageShape(picture);
    EllipseShape *circle = circleAt(0, 0, 10);
    auto *barcode = new BarCodeShape;
    barcode->halfWidth = barcode->halfHeight = 5.0f;
    addToDocument({image, second, circle, barcode});
    UndoManager &undo = *appState().undoManager;

    // A barcode does not serve as a crop path, although it has a real size of 10 by 10: the mask
    // stays null and no step is recorded.
    select({image, barcode});
    window().ui->actionApply_Crop_Path_to_Image->trigger();
    EXPECT_EQ(image->maskShape, nullptr);
    EXPECT_EQ(undoDepth(), 0);

    select({image, circle});
    window().ui->actionApply_Crop_Path_to_Image->trigger();
    EXPECT_EQ(image->maskShape, circle);
    EXPECT_EQ(undo.undoName(), QStringLiteral("Apply Crop to Image"));

    // Flattening is refused for two selected images, even though the first has a crop. The depth
    // stays at the one step that applied it.
    select({image, second});
    window().ui->actionFlatten_Image_Crop->trigger();
    EXPECT_EQ(undoDepth(), 1);

    select({circle}); // the crop path alone leads to its image
    window().ui->actionRemove_Crop_from_Image->trigger();
    EXPECT_EQ(image->maskShape, nullptr);
    EXPECT_EQ(undo.undoName(), QStringLiteral("Remove Crop from Image"));

    // Taking back the removal restores the crop, so that the flatten command has a mask to work
    // on.
    undo.undo();
    ASSERT_EQ(image->maskShape, circle);
    select({image});
    window().ui->actionFlatten_Image_Crop->trigger();
    EXPECT_EQ(undo.undoName(), QStringLiteral("Flatten Image Mask"));
    select({});
}

// Multi Trace over image files drawn here: every SVG, rendered by QtSvg,
// covers the dark parts of its picture the right way up.
class MultiTraceTest : public ImageCommandsTest
{
protected:
    void SetUp() override
    {
        // A fill layer, so that the SVG holds filled outlines to compare.
        vectors = defaultCutSettingForCurrentLayer(false);
        // The layer outlives the test, so its type is remembered before it is changed and put back
        // in TearDown.
        savedType = vectors->subLayers[0].type;
        vectors->subLayers[0].type = CutType_Fill;
        // Stands in for the file dialog: it records what was asked and returns the files chosen so
        // far. The list is read at call time, so pictures added after SetUp count.
        setFileDialogHandler([this](const FileDialogRequest &request, int &) {
            requests.append(request);
            return chosen;
        });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this test object and must be gone before the object is.
        setFileDialogHandler({});
        vectors->subLayers[0].type = savedType;
    }

    QString addPicture(const QString &name, const QImage &picture)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        // The path and the picture are added together, so that the same index finds both.
        chosen << path;
        pictures << picture;
        return path;
    }
    // A file of an image's name that holds no picture.
    QString addBrokenFile(const QString &name)
    {
        const QString path = folder.filePath(name);
        writeTestFile(path, "not a picture");
        chosen << path;
        // A null picture keeps the two lists in step, so later pictures are still found at the
        // index of their file.
        pictures << QImage();
        return path;
    }
    QString svgOf(const QString &name) const
    {
        // Drops just the last suffix and any folder, so a full path and a bare name give the same
        // result: block.png leads to block.svg in the temporary folder.
        return folder.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".svg"));
    }

    // Share of the dark pixels of either that both hold (1 when equal).
    static double overlap(const QString &svgPath, const QImage &picture)
    {
        // A missing or unparsable SVG scores 0 and so fails the callers' comparison with 0.9.
        QSvgRenderer svg(svgPath);
        if (!svg.isValid())
            return 0.0;
        const QRect dark = darkBounds(picture);
        const QRectF box = svg.viewBoxF(); // millimetres: one per pixel here
        EXPECT_NEAR(box.width(), dark.width(), 1.0);
        EXPECT_NEAR(box.height(), dark.height(), 1.0);
        constexpr int k = 4; // rendered pixels per picture pixel
        // The canvas covers just the dark area. A block of 30 by 20 pixels is rendered at 120 by
        // 80.
        QImage rendered(dark.width() * k, dark.height() * k, QImage::Format_RGB32);
        rendered.fill(Qt::white);
        QPainter p(&rendered);
        // The view box is scaled to fill that canvas, so its corner falls on the corner of the
        // dark area and the two can be compared pixel by pixel.
        svg.render(&p, QRectF(QPointF(0, 0), box.size() * k));
        p.end();
        int both = 0;
        int either = 0;
        for (int y = 0; y < rendered.height(); ++y) {
            for (int x = 0; x < rendered.width(); ++x) {
                const bool traced = qGray(rendered.pixel(x, y)) < 200;
                // Integer division leads each block of 4 by 4 rendered pixels back to one source
                // pixel: rendered columns 4 to 7 all read column 1 of the dark area.
                const bool source = qGray(picture.pixel(dark.x() + x / k, dark.y() + y / k)) < 128;
                both += traced && source;
                either += traced || source;
            }
        }
        // With nothing dark on either side the share would be a division by zero; it counts as no
        // match.
        return either ? double(both) / either : 0.0;
    }

    // The folder and what was written into it are removed together with the fixture.
    QTemporaryDir folder;
    QStringList chosen;
    QList<QImage> pictures;
    QList<FileDialogRequest> requests;
    CutSetting *vectors = nullptr;
    qint32 savedType = 0;
};

TEST_F(MultiTraceTest, WritesOneSvgBesideEachImageAndLeavesTheDesignAlone)
{
    addPicture("block.png", drawnPicture(60, 40, [](QPainter &p) { p.drawRect(10, 8, 30, 20); }));
    // An L: a flip of either axis would move its corner.
    addPicture("ell.png", drawnPicture(50, 50, [](QPainter &p) {
                   p.drawRect(5, 5, 12, 40);
                   p.drawRect(5, 33, 38, 12);
               }));
    addPicture("disc.png", drawnPicture(48, 48, [](QPainter &p) { p.drawEllipse(QRectF(6, 6, 36, 36)); }));
    // A recognisable value, to show that the file dialog starts from the last import folder and
    // that the folder of the chosen files then replaces it.
    appState().prefs->lastImportPath = QStringLiteral("/nowhere");
    FakeProgressDialogs progress;
    AlertRecorder alerts;
    const int shapes = appState().document->shapeCount();

    window().ui->actionMulti_Trace->trigger();

    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, QStringLiteral("Import a file"));
    EXPECT_EQ(requests[0].mode, int(FileDialogOpenFiles));
    EXPECT_EQ(requests[0].startFolder, QStringLiteral("/nowhere"));
    EXPECT_EQ(requests[0].filters,
              QStringList{"Image files (*.bmp *.jpg *.jpeg *.png *.gif *.tif *.tiff *.tga *.webp)"});
    EXPECT_EQ(QDir(appState().prefs->lastImportPath), QDir(folder.path()));
    ASSERT_EQ(progress.dialogs.size(), 1u);
    const FakeDialogRecord &bar = progress.dialogs[0];
    EXPECT_EQ(bar.label, "Tracing and exporting...");
    // Two units of progress for each of the three images.
    EXPECT_EQ(bar.maximum, 6);
    EXPECT_EQ(bar.minimumWidth, 300);
    EXPECT_EQ(bar.minimumDurationMs, 30);
    EXPECT_EQ(bar.values, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(alerts.titles.isEmpty());
    for (int i = 0; i < chosen.size(); ++i) {
        SCOPED_TRACE(chosen[i].toStdString());
        ASSERT_TRUE(QFileInfo::exists(svgOf(chosen[i])));
        // The margin allows for uneven edges but not for a flip: the L covers 792 pixels, and
        // mirrored left to right it would share 456 of 1128 with itself, about 0.40.
        EXPECT_GT(overlap(svgOf(chosen[i]), pictures[i]), 0.9);
    }
    // The traced paths go to the files alone; the open design gets neither shapes nor an undo
    // step.
    EXPECT_EQ(appState().document->shapeCount(), shapes);
    EXPECT_EQ(undoDepth(), 0);
}

TEST_F(MultiTraceTest, AnExistingSvgIsReplacedOnlyWhenTheUserAgrees)
{
    const QString path = addPicture("logo.png", drawnPicture(30, 30, [](QPainter &p) { p.drawRect(5, 5, 20, 20); }));
    // The file stands where the trace of logo.png is to go, with contents that are not an SVG, so
    // both keeping and replacing it can be told afterwards.
    QFile existing(svgOf(path));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the user's drawing");
    existing.close();
    {
        // Answers the question with 1, which declines. The recorder lives in its own block so that
        // it is gone before the one that agrees is made.
        AlertRecorder no(1);
        window().ui->actionMulti_Trace->trigger();
        ASSERT_EQ(no.icons.size(), 1);
        EXPECT_EQ(no.icons[0], AlertBoxIcon::Warning);
        EXPECT_TRUE(no.texts[0].contains(svgOf(path)));
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        // Declining must leave the old file byte for byte, not emptied or cut short.
        EXPECT_EQ(existing.readAll(), QByteArray("the user's drawing"));
        existing.close();
    }
    AlertRecorder yes(0);
    window().ui->actionMulti_Trace->trigger();
    // The old text would not load as an SVG and would score 0, so a high overlap shows that the
    // file was replaced.
    EXPECT_GT(overlap(svgOf(path), pictures[0]), 0.9);
}

TEST_F(MultiTraceTest, AnUnreadableImageIsSkippedAndAnUnwritableOutputStopsTheRun)
{
    // The order of these calls is the order of the run: the broken file is passed over, the second
    // stops the run and the third is never reached.
    const QString broken = addBrokenFile("broken.png");
    const QString first = addPicture("first.png", drawnPicture(30, 30, [](QPainter &p) { p.drawRect(5, 5, 20, 20); }));
    const QString last = addPicture("last.png", drawnPicture(30, 30, [](QPainter &p) { p.drawRect(5, 5, 9, 9); }));
    // A folder where the SVG is to go cannot be replaced by a file, as a
    // write-protected folder would refuse it (the tests run as root).
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("first.svg")));
    FakeProgressDialogs progress;
    AlertRecorder alerts(0); // Yes to replacing, then OK

    window().ui->actionMulti_Trace->trigger();

    EXPECT_FALSE(QFileInfo::exists(svgOf(broken)));
    ASSERT_FALSE(alerts.titles.isEmpty());
    EXPECT_EQ(alerts.titles.last(), QStringLiteral("Save failed"));
    EXPECT_EQ(alerts.icons.last(), AlertBoxIcon::Critical);
    // With the system's reason below.
    EXPECT_TRUE(
        alerts.texts.last().startsWith(QStringLiteral("Vantor was unable to create '%1'\n\n").arg(svgOf(first))))
        << alerts.texts.last().toStdString();
    // The folder in the way is still there after the user agreed to replacing and the write
    // failed.
    EXPECT_TRUE(QFileInfo(svgOf(first)).isDir());
    EXPECT_FALSE(QFileInfo::exists(svgOf(last)));
    ASSERT_EQ(progress.dialogs.size(), 1u);
    // After the opening 0, image i, counted from 0, accounts for 2i+1 and 2i+2. The broken first
    // image stops at 1 and skips 2; the second reaches 3 and 4 before its write fails, so 5 never
    // comes.
    EXPECT_EQ(progress.dialogs[0].values, (std::vector<int>{0, 1, 3, 4}));
    // Nothing half-written is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// A file that does not decode and a picture with nothing dark enough give no
// SVG; the run goes on to the end and then names both, each with why.
TEST_F(MultiTraceTest, FilesThatGiveNoSvgAreNamedOnceTheRunIsThrough)
{
    const QString broken = addBrokenFile("broken.png");
    const QString blank = addPicture("blank.png", drawnPicture(30, 30, [](QPainter &) {}));
    const QString good = addPicture("good.png", drawnPicture(30, 30, [](QPainter &p) { p.drawRect(5, 5, 20, 20); }));
    FakeProgressDialogs progress;
    AlertRecorder alerts(0);

    window().ui->actionMulti_Trace->trigger();

    EXPECT_GT(overlap(svgOf(good), pictures[2]), 0.9);
    EXPECT_FALSE(QFileInfo::exists(svgOf(broken)));
    EXPECT_FALSE(QFileInfo::exists(svgOf(blank)));
    // Both failures are gathered into a single warning instead of one alert per file.
    ASSERT_EQ(alerts.titles, QStringList{"Multi Trace"});
    EXPECT_EQ(alerts.icons[0], AlertBoxIcon::Warning);
    const QStringList lines = alerts.texts[0].split(u'\n');
    // One heading and one line for each of the two files, in the order they were chosen.
    ASSERT_EQ(lines.size(), 3) << alerts.texts[0].toStdString();
    EXPECT_EQ(lines[0], "No SVG was written for these files:");
    EXPECT_TRUE(lines[1].startsWith(broken + ": ")) << lines[1].toStdString();
    EXPECT_GT(lines[1].size(), broken.size() + 2); // the decoder's reason
    EXPECT_EQ(lines[2], blank + ": nothing in it is dark enough to trace");
    ASSERT_EQ(progress.dialogs.size(), 1u);
    // The broken and the blank picture each leave out their second unit, 2 and 4. The good one
    // reports both of its own, 5 and 6, so the bar still ends full.
    EXPECT_EQ(progress.dialogs[0].values, (std::vector<int>{0, 1, 3, 5, 6}));
}

// The trace of a turned image with pixels twice as tall as wide lies over
// the pixels it came from, as the canvas draws them.
TEST_F(ImageCommandsTest, ATraceLandsOverItsPixels)
{
    // At 1000 by 500 dots per metre the 40 by 20 pixels measure 40 by 40 mm, hence the half sizes
    // of 20 checked below.
    const QImage picture = drawnPicture(40, 20, [](QPainter &p) { p.drawRect(10, 4, 10, 6); }, 1000, 500);
    BitmapShape *bitmap = imageShape(picture);
    // A turn of 30 degrees (cosine 0.866, sine 0.5) and a move to (50, 30), so a trace that
    // ignored either would land elsewhere.
    bitmap->setTransform(Matrix2(0.8660254f, 0.5f, -0.5f, 0.8660254f, 50.0f, 30.0f));
    addToDocument({bitmap});
    ASSERT_FLOAT_EQ(bitmap->halfWidth, 20.0f);
    ASSERT_FLOAT_EQ(bitmap->halfHeight, 20.0f);
    dialogs.answer("TraceImageDialog", [](QDialog &d) {
        auto &dialog = static_cast<TraceImageDialog &>(d);
        BitmapTracer tracer;
        tracer.setImage(tracePicture(*dialog.sourceImage));
        EXPECT_TRUE(tracer.trace());
        dialog.tracedShapes = tracer.results;
        // The dialog has taken over the pointers. Clearing the list leaves it their sole holder
        // before the tracer goes out of scope.
        tracer.results.clear();
        return int(QDialog::Accepted);
    });
    select({bitmap});
    window().ui->actionTrace_Image->trigger();

    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Trace Bitmap"));
    ASSERT_EQ(window().selection().shapes.size(), 1);
    auto *group = dynamic_cast<GroupShape *>(window().selection().shapes.first());
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(inDocument(bitmap)); // "DeleteAfterTrace" is off

    // Where the canvas draws the dark pixels: stored row r at y = -h/2 + r sy.
    const QRect dark = darkBounds(tracePicture(*bitmap));
    const float sx = 1.0f;
    const float sy = 2.0f;
    // The dark block of 10 by 6 pixels becomes 10 by 12 mm, because each pixel is 1 mm wide and 2
    // mm tall.
    const Rect2 expected(-20.0f + dark.x() * sx, -20.0f + dark.y() * sy, dark.width() * sx, dark.height() * sy);
    ASSERT_NEAR(expected.width, 10.0f, 1e-4);
    ASSERT_NEAR(expected.height, 12.0f, 1e-4);
    // Takes points from the document back into the bitmap's own frame, where the turned block is
    // upright again and can be compared as a plain box.
    const Matrix2 back = bitmap->transform.inverted();
    // The limits start inside out, so the first vertex sets all four.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    int points = 0;
    for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c)) {
        auto *path = dynamic_cast<PathShape *>(c);
        ASSERT_NE(path, nullptr);
        const Matrix2 world = c->globalTransform();
        for (const Vert &v : path->verts) {
            const Point2 local = back.map(world.map(Point2(v.x, v.y)));
            minX = std::min(minX, local.x);
            maxX = std::max(maxX, local.x);
            minY = std::min(minY, local.y);
            maxY = std::max(maxY, local.y);
            ++points;
        }
    }
    // With no vertex the limits would still hold their starting values, so the comparisons below
    // need at least one.
    ASSERT_GT(points, 0);
    EXPECT_NEAR(minX, expected.x, 0.3);
    EXPECT_NEAR(maxX, expected.right(), 0.3);
    EXPECT_NEAR(minY, expected.y, 0.3);
    EXPECT_NEAR(maxY, expected.y + expected.height, 0.3);
    select({});
}

TEST_F(ImageCommandsTest, AnEmptyImageOpensNoTraceAndTheCameraOverlayIsNeverDeleted)
{
    auto *empty = new BitmapShape;
    addToDocument({empty});
    select({empty});
    window().ui->actionTrace_Image->trigger();
    // Without a picture the command ends before a dialog is even made.
    EXPECT_TRUE(dialogs.made().isEmpty());

    appState().prefs->deleteAfterTrace = true;
    bool startedOn = false;
    // Answers both traces below. The square is built inside the script, so each run hands over a
    // fresh shape.
    dialogs.answer("TraceImageDialog", [&](QDialog &d) {
        auto &dialog = static_cast<TraceImageDialog &>(d);
        startedOn = dialog.cbDeleteImageAfterTrace->isChecked();
        dialog.tracedShapes << squareAt(0, 0, 5);
        return int(QDialog::Accepted);
    });
    BitmapShape *capture = imageShape(drawnPicture(20, 20, [](QPainter &p) { p.drawRect(2, 2, 5, 5); }));
    window().canvas()->setBackgroundCapture(capture);
    // Called directly, because the capture belongs to the canvas and is not in the document, where
    // it could be selected.
    window().traceBitmap(capture);
    EXPECT_TRUE(startedOn);
    // The delete choice was on, yet the overlay stays on the canvas, while the trace itself is
    // still recorded.
    EXPECT_EQ(window().canvas()->backgroundCapture, capture);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Trace Bitmap"));

    // A design image with the choice on goes in the same step.
    BitmapShape *design = imageShape(drawnPicture(20, 20, [](QPainter &p) { p.drawRect(2, 2, 5, 5); }));
    addToDocument({design});
    const int depth = undoDepth();
    window().traceBitmap(design);
    EXPECT_FALSE(inDocument(design));
    // Adding the paths and removing the picture share one step, so the single undo below brings
    // the picture back.
    EXPECT_EQ(undoDepth(), depth + 1);
    appState().undoManager->undo();
    EXPECT_TRUE(inDocument(design));
    appState().prefs->deleteAfterTrace = false;
    select({});
    appState().undoManager->clear();
    window().canvas()->setBackgroundCapture(nullptr);
}

TEST_F(ImageCommandsTest, AdjustImageRecordsOneNamedStepAndRefusesPassThrough)
{
    CutSetting *layer = defaultCutSettingForLayer(0, true);
    BitmapShape *bitmap = imageShape(drawnPicture(20, 20, [](QPainter &) {}), layer);
    addToDocument({bitmap});
    select({bitmap});
    dialogs.answer("AdjustImageDialog", [](QDialog &d) {
        static_cast<AdjustImageDialog &>(d).hsBrightness->setValue(25); // percent
        return int(QDialog::Accepted);
    });
    const float dpi = layer->dpi;
    window().ui->actionAdjust_Image->trigger();

    ASSERT_EQ(undoDepth(), 1);
    // The head of the list is the newest step, here the only one. The cast to UndoGroup is
    // checked, since a bare command could also sit there.
    auto *step = dynamic_cast<UndoGroup *>(static_cast<UndoNode *>(appState().undoManager->undoList.head));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->name(), QStringLiteral("Adjust Image"));
    // One change was made and one is recorded: the untouched layer must not add a second entry to
    // the group.
    ASSERT_EQ(step->children.count, 1);
    auto *change = dynamic_cast<UndoChangeShapeProperties *>(static_cast<UndoNode *>(step->children.head));
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->property, 5);
    // The slider counts in percent and the shape stores a fraction, so 25 becomes 0.25.
    EXPECT_FLOAT_EQ(bitmap->brightness, 0.25f);
    EXPECT_EQ(layer->dpi, dpi);
    appState().undoManager->undo();
    EXPECT_FLOAT_EQ(bitmap->brightness, 0.0f);

    layer->passThrough = true;
    AlertRecorder alerts;
    dialogs.answer("AdjustImageDialog", {});
    // Counted before the second attempt. The number must not grow, as pass-through is refused with
    // an alert before any dialog runs.
    const int runs = int(dialogs.run().size());
    window().ui->actionAdjust_Image->trigger();
    // Reset right after the command, because the layer is shared.
    layer->passThrough = false;
    EXPECT_EQ(alerts.titles, QStringList{"Pass-through enabled"});
    EXPECT_EQ(alerts.texts, QStringList{"The settings layer for this image has Pass-Through mode enabled.\n"
                                        "Please disable Pass-Through on the layer before adjusting the image."});
    EXPECT_EQ(int(dialogs.run().size()), runs);
    select({});
}

TEST_F(ImageCommandsTest, AdjustImageReplacesTheLayerOnlyWhenAnImageSettingChanged)
{
    CutSetting *layer = defaultCutSettingForLayer(1, true);
    BitmapShape *bitmap = imageShape(drawnPicture(20, 20, [](QPainter &) {}), layer);
    addToDocument({bitmap});
    select({bitmap});
    const float dpi = layer->dpi;
    // A link that resolves to nothing is not kept by a changed result.
    layer->linkPath = QStringLiteral("Wood/3mm/gone");
    dialogs.answer("AdjustImageDialog", [&](QDialog &d) {
        // Raises the resolution above whatever the layer holds, so the value is sure to differ
        // from the stored one.
        static_cast<AdjustImageDialog &>(d).sbImgDPI->setValue(dpi + 100.0);
        return int(QDialog::Accepted);
    });
    window().ui->actionAdjust_Image->trigger();
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Adjust Image"));
    EXPECT_EQ(layer->dpi, dpi + 100.0f);
    // The line interval follows the resolution as 25.4 mm divided by the DPI; 254 DPI, for
    // example, would give 0.1 mm.
    EXPECT_FLOAT_EQ(layer->subLayer(0).interval, 25.4f / (dpi + 100.0f));
    EXPECT_TRUE(layer->linkPath.isEmpty());
    appState().undoManager->undo();
    EXPECT_EQ(layer->dpi, dpi);
    // Undo has to return the link along with the resolution, since the change cleared it.
    EXPECT_EQ(layer->linkPath, QStringLiteral("Wood/3mm/gone"));
    layer->linkPath.clear();
    select({});
}

TEST_F(ImageCommandsTest, AdjustImageAcceptedUntouchedRecordsNothingAndCancelKeepsEverything)
{
    CutSetting *layer = defaultCutSettingForLayer(2, true);
    BitmapShape *bitmap = imageShape(drawnPicture(20, 20, [](QPainter &) {}), layer);
    addToDocument({bitmap});
    select({bitmap});
    // Values no box or slider can show exactly.
    layer->subLayer(0).interval = 0.0798742f;
    // This comes to just over 318, so a number read back from a rounding box would differ from the
    // stored one and wrongly count as a change.
    layer->dpi = 25.4f / 0.0798742f;
    bitmap->gamma = 1.234f;
    const int depth = undoDepth();
    dialogs.answer("AdjustImageDialog", int(QDialog::Accepted));
    window().ui->actionAdjust_Image->trigger();
    // Accepting without touching a control must not push even an empty step.
    EXPECT_EQ(undoDepth(), depth);

    dialogs.answer("AdjustImageDialog", [](QDialog &d) {
        auto &dialog = static_cast<AdjustImageDialog &>(d);
        // Two controls are moved before the dialog is rejected, one for the shape and one for the
        // layer, so both kinds of change are seen to be dropped.
        dialog.hsContrast->setValue(30);
        dialog.cbImgMode->setCurrentIndex(7);
        return int(QDialog::Rejected);
    });
    window().ui->actionAdjust_Image->trigger();
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_EQ(bitmap->contrast, 0.0f);
    // Compared exactly, not nearly: a value that went through a control and back would have lost
    // its last digits.
    EXPECT_EQ(layer->subLayer(0).interval, 0.0798742f);
    EXPECT_EQ(bitmap->gamma, 1.234f);
    EXPECT_NE(layer->ditherMode, 7);
    select({});
}

TEST_F(ImageCommandsTest, CopyAlongPathSelectsSourceAndCopiesInTheCopyStep)
{
    PathShape *source = squareAt(0, 0, 5);
    PathShape *path = lineFrom(0, 20, 100, 20);
    addToDocument({source, path});
    select({source, path});
    QList<Shape *> made;
    dialogs.answer("CopyAlongPathDialog", [&](QDialog &d) {
        auto &dialog = static_cast<CopyAlongPathDialog &>(d);
        // The dialog must sort the two selected shapes into their roles, the square as source and
        // the line as path.
        EXPECT_EQ(dialog.source(), source);
        EXPECT_EQ(dialog.path(), path);
        dialog.show();
        dialog.sbCopies->selectAll();
        QTest::keyClicks(dialog.sbCopies, "3");
        // The click is aimed at the left end, where the box is drawn. A QCheckBox ignores clicks
        // beyond its label, and the middle of a wide one can lie there.
        QTest::mouseClick(dialog.cbSelectResults, Qt::LeftButton, {}, QPoint(6, dialog.cbSelectResults->height() / 2));
        // Copied into a local, because the list is needed after the command has finished with the
        // dialog.
        made = dialog.copies;
        // The copies are in the document while the dialog is still open. The empty check comes
        // first because first() must not be called on an empty list.
        EXPECT_TRUE(made.isEmpty() || inDocument(made.first()));
        QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return dialog.result();
    });
    window().ui->actionCopy_Along_Path->trigger();

    // The source's centre sits over x 2.5 of the line: three copies in all,
    // the last at the line's end.
    ASSERT_EQ(made.size(), 2);
    // The centres run from 2.5 to 100, with the middle one at 51.25. The square is 5 wide, so the
    // left edges are 48.75 and 97.5.
    EXPECT_NEAR(made[0]->bounds().x, 48.75f, 0.01f);
    EXPECT_NEAR(made[1]->bounds().x, 97.5f, 0.01f);
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Copy along path"));
    // The source comes first and the path is left out. Undo below brings back the earlier
    // selection of source and path.
    EXPECT_EQ(window().selection().shapes, (QList<Shape *>{source, made[0], made[1]}));
    EXPECT_TRUE(inDocument(made[0]));
    appState().undoManager->undo();
    EXPECT_FALSE(inDocument(made[0]));
    EXPECT_EQ(window().selection().shapes, (QList<Shape *>{source, path}));
    select({});
}

// The barcode tool's step as it pushes it, then its modeless dialog.
class BarCodeCallbackTest : public ImageCommandsTest
{
protected:
    BarCodeWidget *createBarCode()
    {
        barcode = new BarCodeShape;
        barcode->halfWidth = barcode->halfHeight = 10.0f;
        barcode->layer = defaultCutSettingForLayer(0, false);
        UndoManager &undo = *appState().undoManager;
        // The import and the selection change are grouped, so that creating the barcode counts as
        // one step, which the cancel tests rely on.
        undo.beginGroup();
        auto *command = new UndoImportShape(barcode, QStringLiteral("Create Bar Code"), nullptr);
        undo.push(command);
        // The group takes the import's name, which is read after the push while the history holds
        // the command.
        undo.setGroupName(command->name());
        undo.push(new UndoChangeSelection(barcode));
        undo.endGroup();
        auto *dialog = new BarCodeWidget(&window());
        dialog->loadShape(barcode);
        // As the tool opens it: through the canvas host.
        CanvasHost *host = &window();
        // The callback gets the dialog's result when it closes, so accept() and reject() in the
        // tests below lead straight into the window's handling.
        EXPECT_TRUE(host->showModelessDialog(dialog, [host](int r) { host->CreateBarCode_CallBack(r); }));
        return dialog;
    }
    BarCodeShape *barcode = nullptr;
};

TEST_F(BarCodeCallbackTest, CancelTakesBackTheNewBarcodeAndLeavesNoRedo)
{
    BarCodeWidget *dialog = createBarCode();
    ASSERT_TRUE(inDocument(barcode));
    dialog->reject();
    EXPECT_FALSE(inDocument(barcode));
    EXPECT_EQ(undoDepth(), 0);
    // The creation is dropped from the history as well as undone; otherwise redo would bring back
    // a barcode the user cancelled.
    EXPECT_FALSE(appState().undoManager->canRedo());
}

TEST_F(BarCodeCallbackTest, CancelAfterAnotherEditKeepsThatEdit)
{
    BarCodeWidget *dialog = createBarCode();
    // The canvas stays usable while the dialog is open.
    PathShape *drawn = squareAt(50, 50, 10);
    // Puts another step on top of the creation. A plain undo on cancel would now take away this
    // square instead of the barcode.
    appState().undoManager->push(new UndoAddNewShapes(drawn, nullptr, true));
    dialog->reject();
    EXPECT_TRUE(inDocument(drawn));
    EXPECT_FALSE(inDocument(barcode));
    EXPECT_EQ(undoDepth(), 3); // the creation, the square, the barcode's removal
    EXPECT_FALSE(appState().undoManager->canRedo());
}

TEST_F(BarCodeCallbackTest, AcceptCopiesTheDialogsValuesIntoTheBarcode)
{
    BarCodeWidget *dialog = createBarCode();
    // Set on the dialog alone. The barcode takes the values over when the dialog is accepted.
    dialog->content = QByteArray("VANTOR-1");
    dialog->settings.barCodeType = 20;
    dialog->settings.option2 = 3;
    dialog->variableMode = 3;
    dialog->accept();
    EXPECT_EQ(barcode->content, QByteArray("VANTOR-1"));
    EXPECT_EQ(barcode->symbology, 20);
    EXPECT_EQ(barcode->option2, 3);
    EXPECT_EQ(barcode->variableMode, 3);
    EXPECT_TRUE(inDocument(barcode));
    select({});
}

// Every dialog command pauses auto-save while its dialog is open and
// resumes it afterwards, accepted or not.
TEST_F(ImageCommandsTest, AutoSaveRestsWhileADialogIsOpen)
{
    struct Case
    {
        const char *dialog;
        // A pointer to member, so that the table can name an action without a window; it is
        // applied to the window's ui in the loop.
        QAction *Ui::MainWindow::*action;
    };
    const Case cases[] = {
        {"ConvertToBitmapDialog", &Ui::MainWindow::actionConvert_to_Bitmap},
        {"TraceImageDialog", &Ui::MainWindow::actionTrace_Image},
        {"AdjustImageDialog", &Ui::MainWindow::actionAdjust_Image},
        {"CopyAlongPathDialog", &Ui::MainWindow::actionCopy_Along_Path},
    };
    BitmapShape *bitmap = imageShape(drawnPicture(20, 20, [](QPainter &p) { p.drawRect(2, 2, 5, 5); }));
    PathShape *square = squareAt(40, 0, 10, defaultCutSettingForLayer(0, false));
    PathShape *line = lineFrom(0, 40, 100, 40);
    addToDocument({bitmap, square, line});
    window().startAutoSaveTimer();
    // The timer has to be running first, or finding it stopped inside the dialog would prove
    // nothing.
    ASSERT_NE(window().autoSaveTimerId(), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog);
        const QByteArray name(c.dialog);
        // Each command gets a selection it works on, as one without it might never open its
        // dialog: a vector shape, a shape with a path, or a picture.
        select(name == "ConvertToBitmapDialog"  ? QList<Shape *>{square}
               : name == "CopyAlongPathDialog" ? QList<Shape *>{square, line}
                                               : QList<Shape *>{bitmap});
        // The value -1 stands for a dialog that never opened, which keeps that case apart from the
        // 0 of a stopped timer.
        int runningInside = -1;
        dialogs.answer(c.dialog, [&](QDialog &) {
            runningInside = window().autoSaveTimerId();
            return int(QDialog::Rejected);
        });
        (window().ui->*c.action)->trigger();
        EXPECT_EQ(runningInside, 0);
        // Checks for a running timer rather than the same number, since a restarted timer may get
        // another id.
        EXPECT_NE(window().autoSaveTimerId(), 0);
    }
    select({});
}

// The user's road, no script: Trace Image on the selected picture opens
// the real dialog, which traces as the user sets the threshold; OK leaves
// the paths in one "Trace Bitmap" step and the picture where it was.
TEST_F(ImageCommandsTest, TraceImageThroughTheMenuHandsTheTracedPathsOverAsOneStep)
{
    BitmapShape *bitmap = imageShape(drawnPicture(40, 40, [](QPainter &p) {
        p.drawRect(4, 4, 10, 10);
        p.drawRect(24, 24, 10, 10);
    }));
    addToDocument({bitmap});
    select({bitmap});
    const int depth = undoDepth();
    // Turns the scripted answers off, so the action opens the real modal dialog. The hands have to
    // be set up before the trigger, which does not return until the dialog closes.
    dialogFactory().setScripted(false);
    int tracedInside = -1;
    ModalHands hands;
    // Once the dialog has traced the picture's two squares.
    hands.answer<TraceImageDialog>(
        [&](TraceImageDialog &dialog) {
            dialog.sbThreshold->setFocus();
            dialog.sbThreshold->selectAll();
            QTest::keyClicks(dialog.sbThreshold, QStringLiteral("200"));
            // Lets the work that the typed threshold set off run before the results are counted.
            QCoreApplication::processEvents();
            tracedInside = int(dialog.tracer.results.size());
            QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        },
        [](TraceImageDialog &dialog) { return dialog.previewShapes.size() >= 2; });
    window().ui->actionTrace_Image->trigger();

    ASSERT_TRUE(hands.answered());
    // One path for each of the two separate squares.
    EXPECT_EQ(tracedInside, 2);
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Trace Bitmap"));
    ASSERT_EQ(window().selection().shapes.size(), 1);
    auto *group = dynamic_cast<GroupShape *>(window().selection().shapes.first());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->childCount(), 2);
    EXPECT_TRUE(inDocument(bitmap));

    // Cancel adds nothing.
    hands.answer<TraceImageDialog>([](TraceImageDialog &dialog) {
        QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    select({bitmap});
    window().ui->actionTrace_Image->trigger();
    // Still the depth after the first trace, so the undo that follows takes back that trace and
    // removes its group.
    EXPECT_EQ(undoDepth(), depth + 1);
    appState().undoManager->undo();
    EXPECT_FALSE(inDocument(group));
    select({});
    appState().undoManager->clear();
}
