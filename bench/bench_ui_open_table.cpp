// The table viewers opening a big file from the disk, beside `pellory-dump` reading the same
// file in the same run: from the chosen path to the first painted table, the process's CPU time
// for it, when the spinner first showed, when the read rows reached the table view (which then
// measures its columns), and the longest single step of the event loop meanwhile. Inputs come from bench/generate_inputs.py (world.csv, world.xlsx and the ASCII
// bench.csv, bench.xlsx).
#include "ui_bench_main.h"
#include "bench_data_path.h"
#include "shell/navigation_stack.h"
#include "view/doc/doc_viewer/new_csv.h"
#include "view/doc/doc_viewer/new_excel.h"
#include "view/doc/table/table_body.h"
#include "view/doc/table/table_viewer_screen.h"
#include "view/doc/table/table_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

const char *const kInputs[] = {"world.csv", "world.xlsx", "bench.csv", "bench.xlsx"};

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Run {
    double wallMs = 0, cpuMs = 0;
};

// pellory-dump, next to this benchmark, with its output thrown away.
Run dump(const QString &path)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    process.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pellory-dump")), {path});
    process.waitForFinished(300'000);
    return {double(clock.nsecsElapsed()) / 1e6, (cpuSeconds(RUSAGE_CHILDREN) - cpuBefore) * 1e3};
}

// Notes the first paint of the table once it is ready.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(TableView *view) : m_view(view) { view->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::Paint && m_view->isReady())
            painted = true;
        return false;
    }

private:
    TableView *m_view;
};

void BM_OpenToFirstPaintedTable(benchmark::State &state)
{
    const QString path = QString::fromStdString(benchdata::path(kInputs[state.range(0)]));
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("run bench/generate_inputs.py first");
        return;
    }
    const bool csv = path.endsWith(QStringLiteral(".csv"));
    Run app, peer;
    double longest = 0, spinnerAt = -1, readAt = -1;
    for (auto _ : state) {
        peer = dump(path);
        MyApp window;
        window.stack()->setAnimationsEnabled(false);
        window.resize(1280, 800);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        if (csv)
            window.stack()->pushScreen<UpdateCsvViewerScreen>([] { return new UpdateCsvViewerScreen; });
        else
            window.stack()->pushScreen<UpdatedExelFileViewerScreen>([] { return new UpdatedExelFileViewerScreen; });
        auto *screen = qobject_cast<TableViewerScreen *>(window.stack()->top());
        QCoreApplication::processEvents();
        PaintWatch watch(screen->tableBody()->tableView());
        QTimer heartbeat;
        heartbeat.start(5);
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        QElapsedTimer clock;
        clock.start();
        screen->openFile(path);
        longest = 0;
        spinnerAt = -1;
        readAt = -1;
        while (!watch.painted && clock.elapsed() < 300'000) {
            QElapsedTimer step;
            step.start();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            longest = std::max(longest, double(step.nsecsElapsed()) / 1e6);
            if (spinnerAt < 0 && screen->tableBody()->shows() == TableBody::Shows::Spinner)
                spinnerAt = double(clock.nsecsElapsed()) / 1e6;
            if (readAt < 0 && screen->tableBody()->shows() == TableBody::Shows::Table)
                readAt = double(clock.nsecsElapsed()) / 1e6;
        }
        app = {double(clock.nsecsElapsed()) / 1e6, (cpuSeconds(RUSAGE_SELF) - cpuBefore) * 1e3};
        if (!watch.painted) {
            state.SkipWithError("the table was not painted");
            return;
        }
        state.SetIterationTime(app.wallMs / 1e3);
    }
    state.counters["dump_ms"] = peer.wallMs;
    state.counters["wall_x_dump"] = app.wallMs / peer.wallMs;
    state.counters["cpu_ms"] = app.cpuMs;
    state.counters["cpu_x_dump"] = app.cpuMs / peer.cpuMs;
    state.counters["longest_step_ms"] = longest;
    state.counters["spinner_at_ms"] = spinnerAt;
    state.counters["read_ms"] = readAt; // the file read, decoded and handed to the table view
    state.SetLabel(kInputs[state.range(0)]);
}
BENCHMARK(BM_OpenToFirstPaintedTable)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv); }
