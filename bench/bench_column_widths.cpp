// Measuring the column widths of a parsed CSV on one thread: integers, short and
// full-precision decimals and ASCII texts; numbers from their digits (the digits of one
// width) against writing every number out (digits of different widths).
#include "core/spreadsheet/csv_reader.h"
#include "core/table/column_widths.h"
#include "core/table/csv_table_source.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

std::shared_ptr<const core::CsvTableSource> numberTable()
{
    static const auto source = [] {
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> wide(-1e6, 1e6);
        std::string csv = "id,short,full,ratio,name\r\n";
        char row[160];
        for (long r = 0; r < 300'000; ++r) {
            const int n = std::snprintf(row, sizeof row, "%ld,%.3f,%.17g,%.17g,name %ld\r\n", r * 7919, double(r % 1000) / 8,
                                        wide(random), double(random() % 1000000) / 999983.0, r % 9973);
            csv.append(row, std::size_t(n));
        }
        core::CsvReader reader;
        reader.feed(csv);
        return std::make_shared<const core::CsvTableSource>(
            std::make_shared<const core::CsvTable>(reader.finish().table));
    }();
    return source;
}

void BM_MeasureColumnWidths(benchmark::State &state)
{
    const auto source = numberTable();
    core::TextAdvances font;
    for (std::size_t c = 0; c < 128; ++c)
        font.ascii[c] = 7.0f + float(c % 3);
    for (char d = '0'; d <= '9'; ++d)
        font.ascii[std::size_t(d)] = state.range(0) ? 8.0f : 8.0f + float(d - '0') / 16;
    for (auto _ : state)
        benchmark::DoNotOptimize(core::measureColumnWidths(*source, {font, font, font}, 1));
    state.SetLabel(state.range(0) ? "numbers from their digits" : "numbers written out");
}
BENCHMARK(BM_MeasureColumnWidths)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
