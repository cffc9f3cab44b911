// The job road's cost on a large job saved as a G-code machine file: a
// 300 x 200 mm photograph at 254 dpi and 10 000 vector paths on four layers
// through the window's Save, against the builder, the writer and one plain
// file write called directly. And a 100 MB machine file written in chunks
// with the progress steps, against one QFile::write of the same bytes.

#include "bench/support/benchapp.h"
#include "bench/support/peakmemory.h"

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "app/core/appstate.h"
#include "app/core/instanceport.h"
#include "job/builder/cutbuilder.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"
#include "tests/support/linepath.h"
#include "tests/support/settingsfolderguard.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/mainwindow/mainwindow.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The photograph and the paths on four layers (three vector, one image),
// put into the window's document.
struct LargeJob
{
    // Four layers in a fixed order that addTo relies on: indices 0 and 1 cut lines, index 2 fills,
    // and index 3, added below, is the image layer.
    LargeJob()
    {
        for (int i = 0; i < 3; ++i) {
            auto layer = std::make_unique<CutSetting>();
            layer->subLayers.first().type = i == 2 ? CutType_Fill : CutType_Line;
            layers.push_back(std::move(layer));
        }
        auto image = std::make_unique<CutSetting>();
        image->subLayers.first().type = CutType_Image;
        layers.push_back(std::move(image));
    }
    // Shapes receive raw pointers into layers, so this object has to outlive its use through the
    // document. Call it once per document, since each call adds the photograph and all the paths
    // again.
    void addTo(ProjectDocument &document)
    {
        // 3000 x 2000 pixels at the 0.1 scale below give the 300 x 200 mm picture. The pixel
        // formula makes a repeating grey ramp: x = 100, y = 10 gives 350, which the mask reduces
        // to 94.
        QImage picture(3000, 2000, QImage::Format_Grayscale8);
        for (int y = 0; y < picture.height(); ++y) {
            uchar *row = picture.scanLine(y);
            for (int x = 0; x < picture.width(); ++x)
                row[x] = uchar((x * 3 + y * 5) & 255);
        }
        auto *photo = new BitmapShape;
        photo->setImage(picture, false, true, false);
        Matrix2 m = Matrix2::fromScale(0.1f); // 254 dpi: a tenth of a millimetre a pixel
        m.setTranslation(Point2(160.0f, 110.0f));
        photo->setTransform(m);
        photo->layer = layers[3].get();
        document.addShape(photo, false);
        // A fixed seed gives each rig the same squares, so the direct and the Save benchmarks work
        // on equal jobs. The order of the three draws in the loop is part of that: swapping them
        // changes every square.
        QRandomGenerator random(54);
        for (int i = 0; i < 10000; ++i) {
            const float x = 10.0f + float(random.bounded(280.0));
            const float y = 10.0f + float(random.bounded(180.0));
            // Sides run from 1 to 9 mm. With corners starting at no more than 290 and 190, a
            // square ends by 299 x 199 and so stays inside the 400 x 300 bed.
            const float s = 1.0f + float(random.bounded(8.0));
            // i % 3 spreads the paths over the three vector layers and never reaches the image
            // layer at index 3. Path 5, for instance, lands on layer 2 and is filled.
            document.addShape(linePath(layers[i % 3].get(), {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}, true),
                              false);
        }
    }
    std::vector<std::unique_ptr<CutSetting>> layers;
};

struct RoadRig
{
    // The application object must exist before any widget, and the port is set before the window
    // is made. The job is added only after the window, through the document that appState holds by
    // then.
    RoadRig()
    {
        benchApplication();
        MainWindow::setCommandPort(0);
        window = std::make_unique<MainWindow>();
        device.width = 400.0f;
        device.height = 300.0f;
        protocol.setDevice(&device);
        appState().protocol = &protocol;
        appState().device = &device;
        appState().workspace.setBedSize(Point2(400.0f, 300.0f));
        job.addTo(*appState().document);
        // Every alert is answered with its default button, or with button 0 when the default index
        // is negative, so no box waits for a user.
        setAlertHandler([](const AlertBoxRequest &b) { return b.defaultIndex < 0 ? 0 : b.defaultIndex; });
        // Each file dialog gets the same path in the temporary folder. The lambda captures this,
        // which is why the destructor has to remove the handler.
        setFileDialogHandler([this](const FileDialogRequest &, int &) { return QStringList{dir.filePath("job.gc")}; });
    }
    // The handlers and the appState pointers refer to this rig's members, so they are cleared
    // before those members go. The window is destroyed next, while job's layers still exist, and
    // the port is restored once the window is gone.
    ~RoadRig()
    {
        setAlertHandler(nullptr);
        setFileDialogHandler(nullptr);
        appState().protocol = nullptr;
        appState().device = nullptr;
        window.reset();
        MainWindow::setCommandPort(kInstancePort);
    }
    // Declared first because settings is built from its path. Destruction runs in reverse, so the
    // settings guard ends before the folder is removed.
    QTemporaryDir dir;
    ScopedSettingsFolder settings{dir.path()};
    LaserDevice device;
    Protocol_GRBL protocol;
    LargeJob job;
    std::unique_ptr<MainWindow> window;
};

void BM_LargeJobDirect(benchmark::State &state)
{
    RoadRig rig;
    QList<Shape *> shapes;
    rig.window->collectOutputShapes(shapes);
    // Reset after the rig is built, so a passing peak while making the picture and window is not
    // counted. What the rig still holds is part of the figure.
    resetPeakMemory();
    // Plan, byte array and file are local to the pass, so freeing them and closing the file are
    // timed as well.
    for (auto _ : state) {
        CutPlan plan;
        CutBuilder::build(plan, shapes, Point2(), &rig.protocol, Matrix2::identity);
        JobOptions options = jobroad::freshJobOptions();
        QByteArray bytes;
        rig.protocol.GenerateCuts(plan, options, bytes, true);
        // Opening with WriteOnly truncates, so each pass rewrites the file from the start.
        QFile file(rig.dir.filePath("direct.gc"));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        benchmark::DoNotOptimize(bytes.size());
    }
    state.counters["peak_MB"] = double(peakResidentBytes()) / 1048576.0;
}
BENCHMARK(BM_LargeJobDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LargeJobThroughSave(benchmark::State &state)
{
    RoadRig rig;
    resetPeakMemory();
    for (auto _ : state)
        rig.window->outputJob(MainWindow::JobSave, nullptr);
    state.counters["peak_MB"] = double(peakResidentBytes()) / 1048576.0;
}
BENCHMARK(BM_LargeJobThroughSave)->Unit(benchmark::kMillisecond)->Iterations(3);

QByteArray hundredMegabytes()
{
    // 104,857,600 zero bytes. The loop then stamps each 4096-byte step with its index modulo 256:
    // offset 4096 gets 1, and offset 1,048,576 is step 256 and gets 0 again.
    QByteArray data(100 * 1048576, '\0');
    for (qsizetype i = 0; i < data.size(); i += 4096)
        data[i] = char(i >> 12);
    return data;
}

void BM_MachineFilePlainWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray data = hundredMegabytes();
    for (auto _ : state) {
        QFile file(dir.filePath("plain.gc"));
        file.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(file.write(data));
    }
}
BENCHMARK(BM_MachineFilePlainWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MachineFileChunkedWithProgress(benchmark::State &state)
{
    benchApplication();
    QTemporaryDir dir;
    const QByteArray data = hundredMegabytes();
    QString label;
    int value = 0;
    for (auto _ : state) {
        // The callback does the arithmetic and text formatting of a progress display without any
        // widget, so the gap to the plain write is the cost of chunking plus the label. The
        // integer division counts whole chunks only.
        jobroad::writeMachineFile(dir.filePath("chunked.gc"), data, jobroad::plainChunkWriter(), [&](qint64 done) {
            value = int(done / jobroad::kMachineFileChunk);
            label = jobroad::writingLabel(done, data.size());
        });
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_MachineFileChunkedWithProgress)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
