// Opening a large project (50 000 shapes and 20 embedded photographs)
// through the window, against the document's own load of the same file; and
// one auto-save of it on the GUI thread, against the document's own save.
// The ratios are the window's overhead; the auto-save figure is the stall a
// user feels while drawing.

#include "bench/support/benchapp.h"

#include "app/core/appstate.h"
#include "app/core/instanceport.h"
#include "model/document/projectdocument.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"
#include "tests/support/envguard.h"
#include "tests/support/settingsfolderguard.h"
#include "ui/mainwindow/mainwindow.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Times opening and saving one large project, each by the document class alone and by the main
// window. All four benchmarks use the file that ProjectBench builds once, and none of them writes
// to it. The save benchmarks load it into the window before their loops start. Whatever goes
// through the window ends with newProject, so the next benchmark does not inherit the large
// document. The paths and photographs together make 50,000 shapes.
constexpr int kPaths = 50000 - 20;
constexpr int kPhotos = 20;

PathShape *smallOutline(int index)
{
    auto *p = new PathShape;
    // Outlines sit 250 to a row, 4 mm apart: index 251 is centred at (4, 4). The radius stays
    // between 1.3 and 1.7 mm, so neighbours never touch.
    const float cx = float(index % 250) * 4.0f;
    const float cy = float(index / 250) * 4.0f;
    constexpr int n = 12;
    for (int i = 0; i < n; ++i) {
        const float a = float(i) * 6.2831853f / float(n);
        // The index shifts the phase of the ripple, so outlines differ in shape as well as in
        // place.
        const float r = 1.5f + 0.2f * std::sin(float(i * 5 + index) * 0.7f);
        p->verts.append(Vert(cx + r * std::cos(a), cy + r * std::sin(a)));
        // The modulo closes the outline by joining point 11 back to point 0.
        p->prims.append(Prim(Prim::Line, i, (i + 1) % n));
    }
    return p;
}

// A 1600 x 1200 picture with enough detail that JPEG cannot shrink it to
// nothing, encoded once.
QByteArray photoBytes(int seed)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // The seed enters the red and blue channels, so the twenty pictures differ from one
        // another.
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7 + seed * 31) & 255, (y * 5 + x / 3) & 255, ((x ^ y) + seed) & 255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// The settings and documents folders, the window and the project file,
// made once for every benchmark of this file.
struct ProjectBench
{
    ProjectBench()
    {
        benchApplication();
        MainWindow::setCommandPort(0);
        window = std::make_unique<MainWindow>();
        QMetaObject::invokeMethod(window.get(), "main_first_shown", Qt::DirectConnection);
        auto *doc = new ProjectDocument;
        doc->setListSharing(true);
        // The new document stands in as the current one while it is filled and saved. The previous
        // one is put back before the delete, so appState never points at a freed document.
        ProjectDocument *previous = appState().document;
        appState().document = doc;
        for (int i = 0; i < kPaths; ++i)
            doc->addShape(smallOutline(i), false);
        for (int i = 0; i < kPhotos; ++i) {
            auto *photo = new BitmapShape;
            // A photograph that fails to decode is never handed to the document, so it has to be
            // freed here.
            if (photo->loadFromData(photoBytes(i), false))
                doc->addShape(photo, false);
            else
                delete photo;
        }
        path = dir.filePath("large.vtrn2");
        doc->saveToFile(path, 1, QString());
        appState().document = previous;
        delete doc;
    }
    ~ProjectBench()
    {
        window.reset();
        MainWindow::setCommandPort(kInstancePort);
    }
    static ProjectBench &get()
    {
        static ProjectBench bench;
        return bench;
    }

    QTemporaryDir dir;
    ScopedSettingsFolder settings{dir.filePath("settings")};
    EnvGuard home{"HOME", dir.path().toUtf8()};
    std::unique_ptr<MainWindow> window;
    QString path;
};

void BM_OpenLargeProjectDocumentOnly(benchmark::State &state)
{
    ProjectBench &bench = ProjectBench::get();
    for (auto _ : state) {
        std::unique_ptr<ProjectDocument> doc(ProjectDocument::loadFromFile(bench.path));
        benchmark::DoNotOptimize(doc.get());
        // Freeing the loaded document is kept off the clock, so only the load is measured.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLargeProjectDocumentOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenLargeProjectThroughTheWindow(benchmark::State &state)
{
    ProjectBench &bench = ProjectBench::get();
    for (auto _ : state) {
        bench.window->loadProjectFile(bench.path, false, false, true);
        state.PauseTiming();
        // The limit is the number of paths alone: 49,980 shapes pass and 49,979 stop the benchmark
        // with an error, so a failed load is not reported as a fast one.
        if (appState().document->shapeCount() < kPaths)
            state.SkipWithError("the project did not load");
        bench.window->newProject();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLargeProjectThroughTheWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveLargeProjectDocumentOnly(benchmark::State &state)
{
    ProjectBench &bench = ProjectBench::get();
    bench.window->loadProjectFile(bench.path, false, false, true);
    // A separate target leaves large.vtrn2 unchanged for the benchmarks that open it.
    const QString target = bench.dir.filePath("copy.vtrn2");
    for (auto _ : state)
        benchmark::DoNotOptimize(appState().document->saveToFile(target, 1, QString()));
    bench.window->newProject();
}
BENCHMARK(BM_SaveLargeProjectDocumentOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AutoSaveLargeProject(benchmark::State &state)
{
    ProjectBench &bench = ProjectBench::get();
    bench.window->loadProjectFile(bench.path, false, false, true);
    for (auto _ : state) {
        // Set again in every pass, so each autoSave call meets a changed document whatever the
        // previous call did to the flag.
        appState().document->modified = true;
        bench.window->autoSave();
    }
    bench.window->removeRestoreFiles();
    // Cleared so that newProject meets a document without pending changes; nothing in this
    // benchmark is set up to answer a question about saving.
    appState().document->modified = false;
    bench.window->newProject();
}
BENCHMARK(BM_AutoSaveLargeProject)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
