// XLSX: the generated 200,000 x 20 workbook read to the first sheet's display texts.
#include "bench_data_path.h"

#include "core/spreadsheet/workbook_reader.h"

#include <benchmark/benchmark.h>

#include <filesystem>

// Times core::readWorkbookFile() on a workbook made beforehand, and reports the rate, the size of
// the sheet and the process's peak memory. A missing input or a failed read skips the benchmark
// with a message instead of recording a figure.
static void BM_WorkbookReadFile(benchmark::State &state)
{
    const std::string file = benchdata::path("bench.xlsx");
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("bench.xlsx missing: run bench/generate_inputs.py");
        return;
    }
    std::size_t cells = 0;
    for (auto _ : state) {
        const core::WorkbookResult result = core::readWorkbookFile(file);
        if (!result.ok()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        cells = result.sheet.rowCount() * result.sheet.columnCount();
        benchmark::DoNotOptimize(cells);
    }
    // Cells count as items, so the rate is in cells per second; each iteration reads the same
    // file.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cells));
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["peak_rss_MB"] = benchdata::peakRssMegabytes();
}
BENCHMARK(BM_WorkbookReadFile)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
