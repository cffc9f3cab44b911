// The camera overlay's two roads as the dock runs them.
//
// Fixed camera: one still of 2592 × 1944 (and 3840 × 2160) handed to the
// dock as the camera front end hands it, lens-corrected, warped into bed
// pixels of a 600 × 400 mm bed, copied into an image, cropped to the bed and
// installed as the canvas's overlay. Baseline: cv::warpPerspective alone of
// the same corrected frame with the same matrix into the same output.
//
// Head camera: one 1920 × 1080 tile blended into the mosaic and installed
// quickly, on a 600 × 400 mm bed (9600 × 6400 px) and on a 750 × 500 mm bed
// (the largest mosaic, 12000 × 8000 px), and the final full install of the
// large mosaic, each with its peak resident memory. Baseline:
// OverlayCaptureGrid::addTile alone on the same mosaic.

#include "bench/support/benchapp.h"
#include "bench/support/peakmemory.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/shapes/bitmapshape.h"
#include "ui/canvas/editwindow.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "vision/calibration/cameracalibration.h"
#include "vision/calibration/undistort.h"
#include "vision/overlay/overlaycapturegrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>
#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>

namespace {

// A bed-like picture: soft gradients with a grid of darker lines.
QImage bedPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool line = (x % 97) < 3 || (y % 89) < 3;
            const int g = line ? 40 : 120 + (x * 7 + y * 3) % 100;
            row[x] = qRgb(g, (g + x / 16) % 256, (g + y / 16) % 256);
        }
    }
    return img;
}

// The application comes before the scene's widgets.
struct WithApplication
{
    WithApplication() { benchApplication(); }
};

// The dock over its own device, preferences and canvas.
struct OverlayScene : WithApplication
{
    OverlayScene()
    {
        m_device = appState().device;
        m_prefs = appState().prefs;
        appState().device = &device;
        appState().prefs = &prefs;
        prefs.cameraPreviewFps = 0;
        prefs.colorCameraView = true;
        device.width = 600;
        device.height = 400;
        device.settings.insert("cameraMatrix", QJsonArray{1900.0, 0, 1296.0, 0, 1905.0, 972.0, 0, 0, 1});
        device.settings.insert("distortionMatrix", QJsonArray{-0.18, 0.06, 0.001, -0.0005, 0.0});
        device.settings.insert("cameraSizeX", 2592);
        device.settings.insert("cameraSizeY", 1944);
        // Frame pixels onto bed pixels at 5800 dots per metre: the bed
        // (3480 × 2320, centred on the frame) seen slightly from one side.
        device.settings.insert("inversePerspective",
                               QJsonArray{1.36, 0.03, -450.0, 0.01, 1.22, -190.0, 0.000004, 0.000006, 1.0});
        setProgramCanvas(&canvas);
        dock = std::make_unique<CameraControlWidget>();
        dock->applyDeviceCameraDefaults();
    }
    ~OverlayScene()
    {
        dock.reset();
        setProgramCanvas(nullptr);
        appState().device = m_device;
        appState().prefs = m_prefs;
    }

    LaserDevice device;
    AppPrefs prefs;
    EditWindow canvas;
    std::unique_ptr<CameraControlWidget> dock;

private:
    LaserDevice *m_device = nullptr;
    AppPrefs *m_prefs = nullptr;
};

void BM_FixedCameraStillToOverlay(benchmark::State &state)
{
    OverlayScene scene;
    const QImage still = bedPicture(int(state.range(0)), int(state.range(1)));
    int id = 0;
    for (auto _ : state) {
        QMetaObject::invokeMethod(scene.dock.get(), "processCapturedImage", Q_ARG(int, ++id), Q_ARG(QImage, still));
        benchmark::DoNotOptimize(scene.canvas.backgroundCapture);
    }
    if (!scene.canvas.backgroundCapture) {
        state.SkipWithError("no overlay was installed");
        return;
    }
    const QImage &out = scene.canvas.backgroundCapture->imageToSave();
    state.counters["overlay_w"] = out.width();
    state.counters["overlay_h"] = out.height();
}
BENCHMARK(BM_FixedCameraStillToOverlay)->Args({2592, 1944})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// The warp the projection makes, alone: the same corrected frame, matrix,
// output size and border.
void BM_FixedCameraWarpOnly(benchmark::State &state)
{
    OverlayScene scene;
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    CameraCalibration calibration;
    calibration.fromJson(&scene.device);
    cv::Mat corrected;
    calibration.UndistortImage(bedPicture(w, h), corrected, true, false);
    corrected = corrected.clone();
    const double dpm = (w / 2592.0) * 5800.0 * double(calibration.mapScale);
    const int bedW = int(std::ceil(600 * dpm / 1000.0)) & ~1;
    const int bedH = int(std::ceil(400 * dpm / 1000.0)) & ~1;
    const cv::Mat m = calibration.scaledPerspective(cv::Size(w, h));
    const Rect2 bed(float((w - bedW) / 2), float((h - bedH) / 2), float(bedW), float(bedH));
    const Rect2 visible = clipImageToWorkspace(m, cv::Size(w, h), bed);
    const int left = int(std::floor(visible.x));
    const int top = int(std::floor(visible.y));
    const int outW = (int(std::ceil(visible.x + visible.width)) - left) & ~1;
    const int outH = (int(std::ceil(visible.y + visible.height)) - top) & ~1;
    const cv::Mat shifted = translatedHomography(m, float(-left), float(-top));
    cv::Mat out;
    for (auto _ : state) {
        cv::warpPerspective(corrected, out, shifted, cv::Size(outW, outH), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(248, 248, 248, 255));
        benchmark::DoNotOptimize(out.data);
    }
    state.counters["overlay_w"] = outW;
    state.counters["overlay_h"] = outH;
}
BENCHMARK(BM_FixedCameraWarpOnly)->Args({2592, 1944})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// A head camera of 1920 × 1080 at 10 px/mm (192 × 108 mm a tile) over a bed
// of range(0) × range(1) mm, planned at 16 px/mm as the dock plans it.
struct MosaicScene : OverlayScene
{
    MosaicScene(float bedW, float bedH) : tile(bedPicture(1920, 1080).convertToFormat(QImage::Format_ARGB32))
    {
        appState().workspace.bedSize = Point2(bedW, bedH);
        appState().workspace.alternateAreaSize = Point2(bedW, bedH);
        area = Rect2(0, 0, bedW, bedH);
        grid.setCameraOffset(0, 0);
        grid.setFrameSize(1920, 1080);
        grid.setCameraScale(10, 10);
        grid.plan(area, 16.0f);
        head = Point2(bedW / 2, bedH / 2);
    }
    Point2 centre() const { return Point2(area.x + area.width / 2, area.y + area.height / 2); }

    QImage tile;
    OverlayCaptureGrid grid;
    Rect2 area;
    Point2 head;
};

void reportMosaic(benchmark::State &state, const MosaicScene &scene)
{
    state.counters["mosaic_w"] = scene.grid.composite.width();
    state.counters["mosaic_h"] = scene.grid.composite.height();
    state.counters["peak_MB"] = double(peakResidentBytes()) / (1024.0 * 1024.0);
}

// One grid step's blend and quick install; the installed overlay shares the
// mosaic, so each blend detaches it first, as in a real capture.
void BM_HeadCameraTileBlendAndQuickInstall(benchmark::State &state)
{
    MosaicScene scene(float(state.range(0)), float(state.range(1)));
    scene.dock->showOverlayImage(scene.grid.composite, scene.centre(), true);
    resetPeakMemory();
    for (auto _ : state) {
        scene.grid.addTile(scene.tile, scene.head, true, true);
        scene.dock->showOverlayImage(scene.grid.composite, scene.centre(), true);
    }
    reportMosaic(state, scene);
}
BENCHMARK(BM_HeadCameraTileBlendAndQuickInstall)
    ->Args({600, 400})
    ->Args({750, 500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_HeadCameraTileBlendOnly(benchmark::State &state)
{
    MosaicScene scene(float(state.range(0)), float(state.range(1)));
    resetPeakMemory();
    for (auto _ : state)
        scene.grid.addTile(scene.tile, scene.head, true, true);
    reportMosaic(state, scene);
}
BENCHMARK(BM_HeadCameraTileBlendOnly)->Args({600, 400})->Args({750, 500})->Unit(benchmark::kMillisecond)->Iterations(5);

// The end of a capture: the full install, with the colour view on (the
// default) and off (the grey copy that keeps the mosaic's alpha).
void BM_HeadCameraFinalInstall(benchmark::State &state)
{
    MosaicScene scene(float(state.range(0)), float(state.range(1)));
    scene.prefs.colorCameraView = state.range(2) != 0;
    scene.grid.addTile(scene.tile, scene.head, true, true);
    resetPeakMemory();
    for (auto _ : state)
        scene.dock->showOverlayImage(scene.grid.composite, scene.centre(), false);
    reportMosaic(state, scene);
}
BENCHMARK(BM_HeadCameraFinalInstall)
    ->Args({750, 500, 1})
    ->Args({750, 500, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
