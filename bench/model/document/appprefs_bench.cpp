// prefs.ini is read three times at start-up and written on every device
// change: loadFile and save of a file holding every key, 20 devices and the
// 33 + 30 default layers, against parsing and writing the same bytes with
// the JSON library alone.

#include "app/core/appstate.h"
#include "bench/support/benchapp.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/layerpalette.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Both benchmarks draw on this one fixture: the file at path holds the text that save wrote, and
// bytes holds the same text in memory. The temporary directory lives as long as the fixture, so
// the path stays usable between benchmarks.
struct PrefsFixture {
    PrefsFixture()
    {
        benchApplication();
        AppState &state = appState();
        // The application state is shared by the whole process, so the default layers are built
        // only when it holds none yet.
        if (state.defaultVectorCuts.isEmpty()) {
            QList<QAction *> actions;
            for (int i = 0; i < 32; ++i)
                actions.append(new QAction(QStringLiteral("L%1").arg(i)));
            buildDefaultLayers(state, actions);
        }
        for (int i = 0; i < 20; ++i) {
            auto *d = new LaserDevice;
            d->name = QStringLiteral("GRBL");
            d->displayName = QStringLiteral("Machine %1").arg(i);
            d->guid = QStringLiteral("guid%1").arg(i);
            prefs.devices.append(d);
        }
        path = dir.filePath(QStringLiteral("prefs.ini"));
        prefs.save(path);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
    QTemporaryDir dir;
    AppPrefs prefs;
    QString path;
    QByteArray bytes;
};

PrefsFixture &fixture()
{
    // Built on the first call, which both benchmarks make ahead of their timed loop, so the set-up
    // cost stays out of the figures.
    static PrefsFixture f;
    return f;
}

void BM_PrefsLoadAndSave(benchmark::State &state)
{
    PrefsFixture &f = fixture();
    for (auto _ : state) {
        // A fresh object per pass keeps one load from building on the last. The save goes back to
        // the path just read, so the next pass loads what this one wrote.
        AppPrefs read;
        benchmark::DoNotOptimize(read.loadFile(f.path));
        benchmark::DoNotOptimize(read.save(f.path));
    }
    // The file size counts once per pass although a pass both reads and writes it, so the rate is
    // that of a whole round trip. The baseline counts the same way.
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.size());
}
BENCHMARK(BM_PrefsLoadAndSave)->Unit(benchmark::kMillisecond);

void BM_PrefsJsonBaseline(benchmark::State &state)
{
    PrefsFixture &f = fixture();
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(f.bytes);
        benchmark::DoNotOptimize(doc.toJson(QJsonDocument::Indented));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.size());
}
BENCHMARK(BM_PrefsJsonBaseline)->Unit(benchmark::kMillisecond);

} // namespace
