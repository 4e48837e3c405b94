// The page layout of a document claiming 8,388,608 pages while its sizes arrive in batches of
// 100, as the view receives them: each batch and each look-up must cost by the sizes read.
#include "core/pdf/page_layout.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using core::pdf::PageLayout;
using core::pdf::SizeF;

constexpr int kClaimedPages = 8'388'608;
constexpr int kSizesRead = 100'000;
constexpr int kBatch = 100;

// Every tenth page landscape, so the known part is not uniform.
SizeF sizeOf(int page) { return page % 10 == 0 ? SizeF{842, 595} : SizeF{595, 842}; }

void BM_PageLayoutSizesInBatches(benchmark::State &state)
{
    std::vector<SizeF> batch(kBatch);
    for (auto _ : state) {
        PageLayout layout = PageLayout::compute(std::vector<SizeF>{sizeOf(0)}, kClaimedPages);
        for (int first = 1; first < kSizesRead; first += kBatch) {
            for (int i = 0; i < kBatch; ++i)
                batch[size_t(i)] = sizeOf(first + i);
            layout.addSizes(first, batch);
            // What the view asks after each batch: the document's size and the page at its top.
            benchmark::DoNotOptimize(layout.documentSize());
            benchmark::DoNotOptimize(layout.pagesBetween(first * 800.0, first * 800.0));
        }
        benchmark::DoNotOptimize(layout.knownCount());
    }
    state.counters["batches"] = kSizesRead / kBatch;
}

void BM_PageLayoutPagesBetween(benchmark::State &state)
{
    std::vector<SizeF> known(kSizesRead);
    for (int i = 0; i < kSizesRead; ++i)
        known[size_t(i)] = sizeOf(i);
    const PageLayout layout = PageLayout::compute(known, kClaimedPages);
    const double height = layout.documentSize().height;
    double y = 0;
    for (auto _ : state) {
        // Strides over the known part and the uniform tail alike.
        y += height / 997;
        if (y > height)
            y -= height;
        benchmark::DoNotOptimize(layout.pagesBetween(y, y + 2000));
    }
}

} // namespace

BENCHMARK(BM_PageLayoutSizesInBatches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayoutPagesBetween);

BENCHMARK_MAIN();
