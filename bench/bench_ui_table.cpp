// The data table view on a 1,000,000 x 20 table: from decoded rows to the first painted
// table, single frames while panning and zooming, and copying every cell, at 1920x1080
// offscreen. And the Excel screen opening a workbook of 65,536 sheets, to its tabs and table.
#include "ui_bench_main.h"
#include "../tests/core/xlsx_fixture.h"
#include "core/spreadsheet/csv_reader.h"
#include "core/table/csv_table_source.h"
#include "core/table/table_find.h"
#include "my_app.h"
#include "core/table/text_ruler.h"
#include "shell/navigation_stack.h"
#include "view/doc/doc_viewer/excel_viewer_controller.h"
#include "view/doc/doc_viewer/new_excel.h"
#include "view/doc/table/sheet_tabs.h"
#include "view/doc/table/table_body.h"
#include "view/doc/table/table_copier.h"
#include "view/doc/table/table_fonts.h"
#include "view/doc/table/table_transformation.h"
#include "view/doc/table/table_view.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 1'000'000;
constexpr int kColumns = 20;

std::shared_ptr<const core::CsvTable> millionRowTable()
{
    static std::shared_ptr<const core::CsvTable> table = [] {
        std::string csv;
        csv.reserve(size_t(kRows) * 120);
        for (int c = 0; c < kColumns; ++c) {
            if (c)
                csv += ',';
            csv += "Column ";
            csv += std::to_string(c);
        }
        csv += "\r\n";
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                if (c)
                    csv += ',';
                switch (c % 4) {
                case 0: csv += std::to_string(r * 7 + c); break;
                case 1: csv += "name "; csv += std::to_string(r % 9973); break;
                case 2: csv += std::to_string((r % 1000) / 8.0); break;
                default: csv += "city"; break;
                }
            }
            csv += "\r\n";
        }
        core::CsvReader reader;
        reader.feed(csv);
        auto result = std::make_shared<core::CsvResult>(reader.finish());
        return std::shared_ptr<const core::CsvTable>(result, &result->table);
    }();
    return table;
}

std::string giantCellWords()
{
    return "lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore ";
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

struct ViewFixture {
    TableTransformation transformation;
    TableView view{&transformation};
    QImage frame{1920, 1080, QImage::Format_ARGB32_Premultiplied};
    ViewFixture()
    {
        view.resize(1920, 1080);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
    }
    void paint()
    {
        QPainter painter(&frame);
        view.render(&painter);
    }
    // Sleeps between events: a loop that kept a core busy would slow the measuring workers.
    void waitReady() { runEventsUntil([this] { return view.isReady(); }, 600'000); }
};

void BM_DecodedRowsToFirstPaintedTable(benchmark::State &state)
{
    auto source = std::make_shared<core::CsvTableSource>(millionRowTable());
    for (auto _ : state) {
        ViewFixture fixture;
        const long before = residentKiB();
        QElapsedTimer clock;
        clock.start();
        fixture.view.setSource(source);
        fixture.waitReady();
        fixture.paint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["view_added_MiB"] = double(residentKiB() - before) / 1024.0;
    }
}
BENCHMARK(BM_DecodedRowsToFirstPaintedTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FrameWhilePanningAndZooming(benchmark::State &state)
{
    auto source = std::make_shared<core::CsvTableSource>(millionRowTable());
    ViewFixture fixture;
    fixture.view.setSource(source);
    fixture.waitReady();
    const double scale = double(state.range(0)) / 100.0;
    double y = 0;
    for (auto _ : state) {
        y -= 37 * 49; // a new stretch of rows every frame
        fixture.transformation.setFromTransform(QTransform(scale, 0, 0, scale, -120, y * scale));
        fixture.paint();
    }
    state.counters["rows_in_view"] = double(fixture.view.visibleRange().endRow - fixture.view.visibleRange().firstRow);
}
BENCHMARK(BM_FrameWhilePanningAndZooming)->Arg(50)->Arg(100)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

// The vertical thumb dragged from top to bottom of the million rows, one frame per step
// (slider moves as a drag delivers them, through the scroll bar's own signal).
void BM_FrameWhileDraggingVerticalThumb(benchmark::State &state)
{
    auto source = std::make_shared<core::CsvTableSource>(millionRowTable());
    ViewFixture fixture;
    fixture.view.setSource(source);
    fixture.waitReady();
    QScrollBar *bar = fixture.view.verticalBar();
    constexpr int kSteps = 600; // a drag over a 1080-pixel track, about two pixels a frame
    int step = 0;
    bar->setSliderDown(true);
    qint64 slowest = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        step = (step + 1) % (kSteps + 1);
        bar->setSliderPosition(int(qint64(bar->maximum()) * step / kSteps));
        fixture.paint();
        slowest = std::max(slowest, clock.nsecsElapsed());
    }
    bar->setSliderDown(false);
    state.counters["slowest_frame_ms"] = double(slowest) / 1e6;
    state.counters["rows_in_view"] = double(fixture.view.rowsInView().end - fixture.view.rowsInView().first);
}
BENCHMARK(BM_FrameWhileDraggingVerticalThumb)->Unit(benchmark::kMillisecond);

// Find over every cell of the million rows, as the find field runs it (two workers): a
// word, and digits, for which every number cell is formatted and searched too.
void BM_FindInMillionRows(benchmark::State &state)
{
    const core::CsvTableSource source(millionRowTable());
    const std::atomic<bool> cancelled{false};
    const char *needle = state.range(0) == 0 ? "NAME 997" : "4997";
    std::size_t found = 0;
    for (auto _ : state)
        found = core::findInTable(source, needle, cancelled, 2).size();
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_FindInMillionRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One cell of 8 million characters (an unclosed quote in a big file is enough), panned
// along while it fills the view: each frame lays out only the part that is seen.
void BM_FrameWithGiantCellInView(benchmark::State &state)
{
    static std::shared_ptr<const core::CsvTable> table = [] {
        std::string csv = "id,text\r\n1,\"";
        const std::string words = giantCellWords();
        while (csv.size() < 8'000'000)
            csv += words;
        core::CsvReader reader;
        reader.feed(csv);
        auto result = std::make_shared<core::CsvResult>(reader.finish());
        return std::shared_ptr<const core::CsvTable>(result, &result->table);
    }();
    ViewFixture fixture;
    fixture.view.setSource(std::make_shared<core::CsvTableSource>(table));
    fixture.waitReady();
    const core::TableGeometry &geometry = fixture.view.tableGeometry();
    double x = geometry.columnLeft(2);
    fixture.paint();
    // What the first frame with the cell in view adds: one walk over its text.
    const core::TextAdvances advances = table_style::advancesFor(table_style::cellFont());
    std::string scratch;
    QElapsedTimer walk;
    walk.start();
    const core::TextRuler ruler(core::CsvTableSource(table).cell(0, 1, scratch), advances);
    state.counters["first_walk_ms"] = double(walk.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        x += 1500;
        fixture.transformation.setFromTransform(QTransform(1, 0, 0, 1, -x, 0));
        fixture.paint();
    }
    state.counters["cell_width_px"] = geometry.columnWidth(2);
}
BENCHMARK(BM_FrameWithGiantCellInView)->Unit(benchmark::kMillisecond);

// A workbook of 65,536 sheets named "Sheet 1" on, the first holding a small table (the others
// are never read), opened in the Excel screen at 1280x800: from the choice to the first frame
// with tabs and table, and from the decoded workbook's arrival to that frame.
void BM_ManySheetWorkbookToTabsAndTable(benchmark::State &state)
{
    constexpr int kSheets = 65'536;
    static const QTemporaryDir dir;
    static const QString path = [] {
        std::vector<std::string> names;
        for (int i = 1; i <= kSheets; ++i)
            names.push_back("Sheet " + std::to_string(i));
        std::string rows;
        for (int r = 1; r <= 50; ++r)
            rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
                    "</v></c></row>";
        auto parts = fixture::workbookParts(names, {fixture::sheetXml(rows)});
        parts.erase("xl/_rels/workbook.xml.rels"); // sheets are found where writers put them
        const std::string bytes = fixture::zipBytes(parts);
        const QString file = dir.filePath(QStringLiteral("sheets.xlsx"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes.data(), qint64(bytes.size()));
        return file;
    }();
    QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
    double afterReadMs = 0;
    for (auto _ : state) {
        MyApp app;
        app.stack()->setAnimationsEnabled(false);
        app.resize(1280, 800);
        app.setAttribute(Qt::WA_DontShowOnScreen);
        app.show();
        app.stack()->pushScreen<UpdatedExelFileViewerScreen>([] { return new UpdatedExelFileViewerScreen; });
        auto *excel = qobject_cast<UpdatedExelFileViewerScreen *>(app.stack()->top());
        TableView *view = excel->tableBody()->tableView();
        QElapsedTimer clock;
        qint64 readAt = 0;
        QObject::connect(excel->controller(), &ExcelViewerController1::sheetNamesChanged, excel,
                         [&] { readAt = clock.nsecsElapsed(); });
        clock.start();
        excel->openFile(path);
        const bool shown = runEventsUntil([&] { return excel->sheetTabs()->isVisible() && view->isReady(); }, 120'000);
        QPainter painter(&frame);
        app.render(&painter);
        painter.end();
        const qint64 total = clock.nsecsElapsed();
        if (!shown || excel->sheetTabs()->count() != kSheets) {
            state.SkipWithError("the workbook's tabs and table were not shown");
            return;
        }
        state.SetIterationTime(double(total) / 1e9);
        afterReadMs = double(total - readAt) / 1e6;
    }
    state.counters["after_read_ms"] = afterReadMs;
    state.counters["file_KiB"] = double(QFileInfo(path).size()) / 1024.0;
}
BENCHMARK(BM_ManySheetWorkbookToTabsAndTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// Ctrl+A and Ctrl+C on the million rows: the time until the clipboard holds both texts, and
// the longest step of the event loop meanwhile (a 5 ms heartbeat wakes it; the worker builds),
// in wall time and in the interface thread's own processor time (the rest is waiting for a core).
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_CopyMillionRowSelection(benchmark::State &state)
{
    auto source = std::make_shared<core::CsvTableSource>(millionRowTable());
    ViewFixture fixture;
    fixture.view.setSource(source);
    fixture.waitReady();
    core::TableSelection all = fixture.view.selection();
    all.pickAll();
    fixture.view.setSelection(all);
    qint64 longest = 0;
    double longestCpu = 0;
    bool progressShown = false;
    for (auto _ : state) {
        QApplication::clipboard()->clear();
        bool copied = false;
        QMetaObject::Connection done =
            QObject::connect(fixture.view.copier(), &TableCopier::copied, [&copied] { copied = true; });
        QTimer heartbeat;
        heartbeat.start(5);
        QElapsedTimer clock, step;
        clock.start();
        step.start();
        double cpu = threadCpuMs();
        auto endStep = [&] {
            longest = std::max(longest, step.restart());
            const double now = threadCpuMs();
            longestCpu = std::max(longestCpu, now - cpu);
            cpu = now;
        };
        fixture.view.copySelection();
        endStep();
        while (!copied && clock.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            endStep();
            progressShown = progressShown || fixture.view.copier()->progressLabel()->isVisible();
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        QObject::disconnect(done);
    }
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    state.counters["longest_step_ms"] = double(longest);
    state.counters["longest_step_cpu_ms"] = longestCpu;
    state.counters["tsv_MiB"] = double(mime->data(TableCopier::kPlainMimeType).size()) / (1024.0 * 1024.0);
    state.counters["csv_MiB"] = double(mime->data(TableCopier::kCsvMimeType).size()) / (1024.0 * 1024.0);
    state.counters["progress_shown"] = progressShown ? 1 : 0;
}
BENCHMARK(BM_CopyMillionRowSelection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv); }
