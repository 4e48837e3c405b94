// CSV: the generated 100 MB file read from disk, checked, parsed and stored.
#include "bench_data_path.h"

#include "core/spreadsheet/csv_reader.h"

#include <benchmark/benchmark.h>

#include <filesystem>

// Reads the same file from its path afresh in every iteration and reports throughput against its
// size on disk, with row and field counts taken from the last successful read.
static void BM_CsvReadFile(benchmark::State &state)
{
    const std::string file = benchdata::path("bench.csv");
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("bench.csv missing: run bench/generate_inputs.py");
        return;
    }
    std::size_t rows = 0, fields = 0;
    for (auto _ : state) {
        const core::CsvResult result = core::readCsvFile(file);
        if (!result.ok()) {
            state.SkipWithError(result.errorMessage.c_str());
            return;
        }
        rows = result.table.rowCount();
        fields = result.table.totalFieldCount();
        benchmark::DoNotOptimize(rows);
    }
    // Bytes are iterations times file size, so two passes over 100 MB count as 200 MB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(file)));
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["fields"] = static_cast<double>(fields);
    // This is the peak of the whole process, not of one pass.
    state.counters["peak_rss_MB"] = benchdata::peakRssMegabytes();
}
BENCHMARK(BM_CsvReadFile)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
