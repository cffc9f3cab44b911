// The fixed camera's overlay: a still projected into bed millimetres, its
// placement on the canvas, the requests that lead to it and the fine
// adjustments.

#include "ui_cameracontrolwidget.h"

#include "camerarig.h"

#include "model/shapes/bitmapshape.h"

#include <QJsonArray>
#include <QPainter>
#include <QTest>

namespace {

class CameraOverlay : public CameraRig
{
protected:
    void SetUp() override
    {
        CameraRig::SetUp();
        prefs.colorCameraView = false;
        prefs.mirrorY = true; // keeps the centre offsets' signs as computed
        device.width = 300;
        device.height = 200;
        worker = camera("usb-1", "Cam");
        choose("usb-1");
        ASSERT_TRUE(dock->cameraAvailable());
    }
    // An alignment that maps frame pixels onto bed pixels one to one, for
    // frames of the given size.
    void alignIdentity(int w, int h)
    {
        device.settings.insert("inversePerspective", QJsonArray{1, 0, 0, 0, 1, 0, 0, 0, 1});
        device.settings.insert("cameraSizeX", w);
        device.settings.insert("cameraSizeY", h);
        dock->applyDeviceCameraDefaults();
    }
    void deliver(int requestId, const QImage &image)
    {
        QMetaObject::invokeMethod(dock.get(), "processCapturedImage", Q_ARG(int, requestId), Q_ARG(QImage, image));
    }
    // A white frame with black vertical lines at the given columns.
    static QImage linesAt(int w, int h, std::initializer_list<int> columns)
    {
        QImage frame(w, h, QImage::Format_RGB32);
        frame.fill(Qt::white);
        for (int x : columns)
            for (int y = 0; y < h; ++y)
                frame.setPixel(x, y, qRgb(0, 0, 0));
        return frame;
    }
    BitmapShape *overlay() const { return canvas.backgroundCapture; }

    FakeVisionWorker *worker = nullptr;
};

} // namespace

TEST_F(CameraOverlay, AnAlignedStillLandsAtItsBedMillimetres)
{
    // 1296 wide: 2900 dots per metre, 2.9 px/mm; the 300 x 200 mm bed is
    // 870 x 580 px, centred in the frame at (213, 196).
    alignIdentity(1296, 972);
    // Frame column 213 + 2.9 x 100 = 503 is the bed's 100 mm line.
    deliver(7, linesAt(1296, 972, {503, 213 + 580}));
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(host.saveCaptureEnabled);
    const QImage &picture = overlay()->imageToSave();
    ASSERT_EQ(picture.size(), QSize(870, 580));
    EXPECT_EQ(picture.dotsPerMeterX(), 2900);
    EXPECT_EQ(picture.format(), QImage::Format_Grayscale8);
    // The lines sit at 100 and 200 mm (to a pixel), the rest is white.
    for (int x : {290, 580})
        EXPECT_LT(qGray(picture.pixel(x, 300)), 64) << x;
    for (int x : {100, 400, 700})
        EXPECT_GT(qGray(picture.pixel(x, 300)), 192) << x;
    // Placed at the bed centre.
    const Point2 centre = overlay()->transform.map(Point2(0, 0));
    EXPECT_FLOAT_EQ(centre.x, 150.0f);
    EXPECT_FLOAT_EQ(centre.y, 100.0f);
    EXPECT_TRUE(form().cbShowBackground->isChecked());
    EXPECT_FALSE(dock->capturePending());
}

TEST_F(CameraOverlay, WithoutAnAlignmentOnlyATraceTakesAStill)
{
    form().pbUpdateOverlay->click();
    EXPECT_EQ(form().lblStatus->text(), "Use the 'Camera Alignment Wizard' to compute the projection first");
    EXPECT_TRUE(form().twCameraOptions->isTabVisible(form().twCameraOptions->indexOf(form().tbStatus)));
    EXPECT_FALSE(dock->capturePending());
    EXPECT_FALSE(host.calls.contains("setStartFromMode 2 0"));

    // Trace goes on unwarped: 2592 wide is 5800 dots per metre, 446.9 mm
    // wide, smaller than a 600 x 400 mm bed, so nothing is cropped.
    device.width = 600;
    device.height = 400;
    form().pbTrace->click();
    EXPECT_TRUE(dock->capturePending());
    EXPECT_TRUE(host.calls.contains("setStartFromMode 2 0"));
    deliver(3, linesAt(2592, 1944, {10}));
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->imageToSave().size(), QSize(2592, 1944));
    EXPECT_EQ(overlay()->imageToSave().dotsPerMeterX(), 5800);
    EXPECT_EQ(host.traced, QList<BitmapShape *>{overlay()});
    EXPECT_FALSE(dock->capturePending());

    // The same still again is not projected twice, but ends the wait.
    QTest::mouseClick(form().pbTrace, Qt::LeftButton);
    EXPECT_TRUE(dock->capturePending());
    deliver(3, linesAt(64, 48, {1}));
    EXPECT_EQ(overlay()->imageToSave().size(), QSize(2592, 1944));
    EXPECT_FALSE(dock->capturePending());

    // On a 300 x 200 mm bed the picture is cropped to the bed, evenly about
    // its centre: 300 x 5.8 = 1740 and 200 x 5.8 = 1160 pixels.
    device.width = 300;
    device.height = 200;
    form().pbTrace->click();
    deliver(4, linesAt(2592, 1944, {10}));
    EXPECT_EQ(overlay()->imageToSave().size(), QSize(1740, 1160));
}

TEST_F(CameraOverlay, ABrokenMapScaleMakesNoOverlay)
{
    alignIdentity(1296, 972);
    for (double scale : {0.0, -1.0}) {
        device.settings.insert("mapScale", scale);
        dock->applyDeviceCameraDefaults();
        deliver(int(10 + scale), linesAt(1296, 972, {1}));
        EXPECT_EQ(overlay(), nullptr) << scale;
        EXPECT_FALSE(form().lblStatus->text().isEmpty());
    }
}

TEST_F(CameraOverlay, TheAdjustmentsScaleAndShiftAboutTheCentreAndFadeAndShowSetTheOpacity)
{
    alignIdentity(1296, 972);
    deliver(1, linesAt(1296, 972, {1}));
    ASSERT_NE(overlay(), nullptr);
    form().sbWidth->setValue(10);
    form().sbHeight->setValue(-20);
    form().sbXShift->setValue(5);
    form().sbYShift->setValue(-3);
    // A corner point of the image 10 mm right of centre goes to
    // 150 + 10 x 1.1 + 5, and one 10 mm up to 100 + 10 x 0.8 - 3.
    const Matrix2 &t = overlay()->transform;
    EXPECT_NEAR(t.map(Point2(10, 0)).x, 166.0f, 1e-4);
    EXPECT_NEAR(t.map(Point2(0, 10)).y, 105.0f, 1e-4);

    const struct
    {
        bool fade, show;
        float opacity;
    } cases[] = {{true, true, 0.5f}, {false, true, 1.0f}, {false, false, 0.0f}, {true, false, 0.0f}};
    for (const auto &c : cases) {
        form().cbFade->setChecked(c.fade);
        form().cbShowBackground->setChecked(c.show);
        EXPECT_EQ(canvas.backgroundOpacity, c.opacity) << c.fade << c.show;
    }
    // Fade checks Show again.
    form().cbFade->setChecked(false);
    EXPECT_TRUE(form().cbShowBackground->isChecked());
}
