// Error diffusion and the halftone screen on a 10 000 x 10 000 grey ramp,
// against ImageMagick's Floyd-Steinberg on the same file (run by hand with
// ImageMagick installed; the ImageMagick cases skip without it).

#include "geometry/raster/dithering.h"
#include "geometry/raster/dithertables.h"
#include "geometry/raster/halftone.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

// Times four error-diffusion functions and the halftone screen on one shared grey ramp, and runs
// ImageMagick on the same pixels as an outside yardstick. The ramp, the dither tables and
// ImageMagick's input files are function-local statics, so each is made once, on first use, and
// reused by later cases. Cases fetch them before their timing loop to keep that set-up out of the
// figures. The error-diffusion case also resets the kernel's peak-memory mark after the set-up and
// reads it back after the loop.
constexpr int kSide = 10000;

// The seed is fixed, so each run gets the same pixels. Values rise from left to right with a
// little noise on top: x = 5000 gives 5000 * 255 / 9999 = 127, then 123 to 130 after noise. The
// clamp matters at both ends, where -4 at x = 0 would otherwise wrap to 252 in the uchar cast.
const QImage &ramp()
{
    static const QImage img = [] {
        QImage out(kSide, kSide, QImage::Format_Grayscale8);
        uint32_t seed = 12345;
        for (int y = 0; y < kSide; ++y) {
            uchar *row = out.scanLine(y);
            for (int x = 0; x < kSide; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 29) - 4; // -4 .. 3
                row[x] = uchar(std::clamp(x * 255 / (kSide - 1) + noise, 0, 255));
            }
        }
        return out;
    }();
    return img;
}

const DitherTables &tables()
{
    static DitherTables t;
    if (!t.built)
        buildDitherTables(t, 1.0f);
    return t;
}

// Returns the VmHWM figure of the process, its highest resident size in kB since the last reset,
// or -1 when the file can't be opened or has no such line.
long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const auto m = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+)")).match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// Writing 5 to clear_refs makes Linux drop the high-water mark to the current resident size, so
// memory already held, such as the ramp, still counts. If the file can't be opened the old mark
// simply stays. The buffered write goes out when f is destroyed on return.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void BM_ErrorDiffusion(benchmark::State &state)
{
    using Fn = QImage (*)(const DitherTables &, const QImage &, int);
    // modes and names are indexed by the same benchmark argument, so they must keep the same order
    // and length, and DenseRange(0, 3) must cover exactly their indices.
    static const Fn modes[] = {ditherAtkinson, ditherFloydSteinberg, ditherStucki, ditherJarvis};
    static const char *names[] = {"Atkinson", "Floyd-Steinberg", "Stucki", "Jarvis"};
    const QImage &img = ramp();
    const DitherTables &t = tables();
    // Comes after ramp() and tables(), so that a peak reached while building them is not charged
    // to the dithering.
    resetPeak();
    for (auto _ : state) {
        QImage out = modes[state.range(0)](t, img, 128);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["peak_MB"] = double(peakKb()) / 1024.0;
    // Size of the source at one byte per pixel, 100 000 000 / 1 048 576 = 95.4, as a scale for
    // peak_MB.
    state.counters["image_MB"] = double(kSide) * kSide / (1024.0 * 1024.0);
    state.SetLabel(names[state.range(0)]);
}

// The ramp as binary PGM in a folder of the run, with a resource policy
// that lets ImageMagick read a picture this size.
struct MagickFiles
{
    QTemporaryDir dir;
    QString input;
    QString tool;

    MagickFiles()
    {
        // An empty tool is the sign for "not installed": the constructor then writes nothing, and
        // runMagick skips on it.
        tool = QStandardPaths::findExecutable(QStringLiteral("convert-im6.q16"));
        if (tool.isEmpty())
            return;
        input = dir.filePath(QStringLiteral("ramp.pgm"));
        ramp().save(input, "PGM");
        QFile policy(dir.filePath(QStringLiteral("policy.xml")));
        policy.open(QIODevice::WriteOnly);
        policy.write("<policymap>\n"
                     "  <policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
                     "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                     "  <policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
                     "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
                     "  <policy domain=\"resource\" name=\"width\" value=\"64KP\"/>\n"
                     "  <policy domain=\"resource\" name=\"height\" value=\"64KP\"/>\n"
                     "</policymap>\n");
    }
};

MagickFiles &magick()
{
    static MagickFiles m;
    return m;
}

void runMagick(benchmark::State &state, const QStringList &args)
{
    MagickFiles &m = magick();
    if (m.tool.isEmpty()) {
        state.SkipWithError("convert-im6.q16 not installed");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), m.dir.path());
    // Each round covers a whole process: start-up, reading the ramp, the work and writing the
    // result. waitForFinished(-1) sets no time limit, as the default of 30 seconds could cut a
    // slow run short.
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(m.tool, args);
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            return;
        }
    }
}

void BM_MagickFloydSteinberg(benchmark::State &state)
{
    MagickFiles &m = magick();
    runMagick(state, {m.input, QStringLiteral("-dither"), QStringLiteral("FloydSteinberg"),
                      QStringLiteral("-monochrome"), m.dir.filePath(QStringLiteral("fs.pgm"))});
}

// Reads and writes without dithering. Taking its time from the Floyd-Steinberg case leaves roughly
// the cost of the dithering itself.
void BM_MagickCopy(benchmark::State &state)
{
    MagickFiles &m = magick();
    runMagick(state, {m.input, m.dir.filePath(QStringLiteral("copy.pgm"))});
}

void BM_Halftone(benchmark::State &state)
{
    const QImage &img = ramp();
    tables();
    // The argument only selects the branch and the label; the 3 is not passed on to halftoneImage.
    const bool bands = state.range(0) == 3;
    for (auto _ : state) {
        if (bands) {
            QImage out = halftoneImage(img, 10.0f, 22.5f);
            benchmark::DoNotOptimize(out.constBits());
        } else {
            QImage out(img.width(), img.height(), QImage::Format_MonoLSB);
            // A new QImage holds uninitialised memory, so the bits are cleared before the worker
            // draws.
            out.fill(0);
            const float a = 22.5f * 0.017453292f;
            // Rotation by 22.5 degrees scaled by 1/10, with no offset: about 0.0924 and 0.0383 for
            // the cosine and sine terms. The values 10 and 22.5 must match the halftoneImage call
            // above, or the two branches time different screens.
            const float screen[6] = {std::cos(a) / 10.0f, -std::sin(a) / 10.0f, std::sin(a) / 10.0f,
                                     std::cos(a) / 10.0f, 0.0f, 0.0f};
            HT_Worker w(&img, &out, screen, 0, 1);
            w.run();
            benchmark::DoNotOptimize(out.constBits());
        }
    }
    state.SetLabel(bands ? "three bands" : "one band");
}

} // namespace

BENCHMARK(BM_ErrorDiffusion)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);
// Wall-clock time is needed because the work happens in a child process, whose CPU time is not
// part of this process's own.
BENCHMARK(BM_MagickFloydSteinberg)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_MagickCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Halftone)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
