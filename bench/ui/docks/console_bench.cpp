// Appending 10 000 machine lines (every tenth an error line) to the machine
// console at its 2000-line cap, against appending the same lines to a bare
// QPlainTextEdit with the same cap: plain lines with appendPlainText, the
// error lines as the same dark-red paragraph with appendHtml.

#include "bench/support/benchapp.h"
#include "ui/docks/consolewidget.h"

#include <QPlainTextEdit>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 10000;

struct Line
{
    QString text;
    bool error;
};

const std::vector<Line> &machineLines()
{
    static const std::vector<Line> lines = [] {
        std::vector<Line> out;
        out.reserve(kLines);
        for (int i = 0; i < kLines; ++i) {
            if (i % 10 == 9)
                out.push_back({QStringLiteral("error:%1 <line %2>").arg(i % 38).arg(i), true});
            else
                out.push_back({QStringLiteral("<Idle|MPos:%1.000,%2.500,0.000|FS:0,0>").arg(i % 400).arg(i % 300),
                               false});
        }
        return out;
    }();
    return lines;
}

// Filled to the cap first, so every append also drops the oldest line.
void fillToCap(QPlainTextEdit &edit)
{
    for (int i = 0; i < ConsoleWidget::kMaxLines; ++i)
        edit.appendPlainText(QStringLiteral("ok"));
}

void BM_ConsoleAppend(benchmark::State &state)
{
    benchApplication();
    const auto &lines = machineLines();
    for (auto _ : state) {
        state.PauseTiming();
        ConsoleWidget console;
        console.resize(500, 300);
        console.show();
        fillToCap(*console.teConsole);
        state.ResumeTiming();
        for (const Line &line : lines)
            console.appendText(line.text, line.error);
        benchmark::DoNotOptimize(console.teConsole->document()->blockCount());
    }
}
BENCHMARK(BM_ConsoleAppend)->Unit(benchmark::kMillisecond);

void BM_BarePlainTextEditAppend(benchmark::State &state)
{
    benchApplication();
    const auto &lines = machineLines();
    for (auto _ : state) {
        state.PauseTiming();
        QPlainTextEdit edit;
        edit.setReadOnly(true);
        edit.setMaximumBlockCount(ConsoleWidget::kMaxLines);
        edit.resize(500, 300);
        edit.show();
        fillToCap(edit);
        state.ResumeTiming();
        for (const Line &line : lines) {
            if (line.error)
                edit.appendHtml(QStringLiteral("<p style=\"color:darkred\">") + line.text.toHtmlEscaped()
                                + QStringLiteral("</p>"));
            else
                edit.appendPlainText(line.text);
        }
        benchmark::DoNotOptimize(edit.document()->blockCount());
    }
}
BENCHMARK(BM_BarePlainTextEditAppend)->Unit(benchmark::kMillisecond);

} // namespace
