// Reading every page's box and turn: a generated 1000-page document (a classic cross-reference
// table, then the same pages packed in object streams), and a real book from the shared corpus.
#define POINTERHOLDER_TRANSITION 4
#include "core/pdf/page_frame.h"

#include <benchmark/benchmark.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes a PDF by hand, lets qpdf rewrite it with object streams, and times
// core::pdf::readPageFrames on both and on a separate book. The two generated files are made once
// per process in the temporary directory and shared through a static. Their order matters, since
// the packed file is produced by reading the classic one. One common loop serves all the
// benchmarks, so they differ only in the path.
constexpr int kPages = 1000;

// Pages in nested /Pages nodes of 10 with their own text, a shared font, and every fifth page
// cropped, every seventh turned.
std::string thousandPages()
{
    // An object's number is its index here plus one. Object 2, the root of the page tree, stays
    // empty until its list of kids is known.
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    // With 1000 pages the nodes are objects 4 to 103 and the first page is 104. Each page takes
    // two numbers, itself and its text, so the last page is 2102 with text 2103. The push_back
    // order below must match this numbering.
    const int firstNode = 4, nodes = kPages / 10, firstPage = firstNode + nodes;
    std::string rootKids;
    for (int n = 0; n < nodes; ++n) {
        rootKids += std::to_string(firstNode + n) + " 0 R ";
        std::string kids;
        for (int p = 0; p < 10; ++p)
            kids += std::to_string(firstPage + 2 * (n * 10 + p)) + " 0 R ";
        objects.push_back("<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count 10 >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + rootKids + "] /Count " + std::to_string(kPages) +
                 " /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> >>";
    for (int i = 0; i < kPages; ++i) {
        const int self = firstPage + 2 * i;
        std::string page = "<< /Type /Page /Parent " + std::to_string(firstNode + i / 10) + " 0 R /Contents " +
                           std::to_string(self + 1) + " 0 R";
        // The two conditions are independent: page index 35 is both cropped and turned, index 5
        // only cropped.
        if (i % 5 == 0)
            page += " /CropBox [36 36 576 756]";
        if (i % 7 == 0)
            page += " /Rotate 90";
        objects.push_back(page + " >>");
        std::string text = "BT /F1 11 Tf 72 720 Td 14 TL\n";
        for (int line = 0; line < 40; ++line)
            text += "(Page " + std::to_string(i + 1) + ", line " + std::to_string(line + 1) +
                    ": the quick brown fox jumps over the lazy dog.) '\n";
        text += "ET";
        // Length counts the text alone, without the line breaks next to the stream keywords.
        objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
    }
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte where "N 0 obj" begins.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // The count includes entry 0, the head of the free list, which has no object behind it.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[24];
        // A classic entry must be exactly 20 bytes, hence the space before the newline: 10 + 1 + 5
        // + 1 + 1 + 2.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

struct Inputs {
    std::string classic;
    std::string packed;
};

const Inputs &inputs()
{
    static const Inputs files = [] {
        const auto dir = std::filesystem::temp_directory_path();
        Inputs made{(dir / "pellory-bench-pages.pdf").string(), (dir / "pellory-bench-pages-packed.pdf").string()};
        // The temporary stream closes at the end of this statement, so the file is complete before
        // qpdf opens it.
        std::ofstream(made.classic, std::ios::binary) << thousandPages();
        QPDF pdf;
        pdf.processFile(made.classic.c_str());
        QPDFWriter writer(pdf, made.packed.c_str());
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.setCompressStreams(true);
        writer.write();
        return made;
    }();
    return files;
}

void readAll(benchmark::State &state, const std::string &path)
{
    // A machine without the book gets a skipped benchmark, not an exception from file_size below.
    if (!std::filesystem::exists(path)) {
        state.SkipWithError(("missing: " + path).c_str());
        return;
    }
    std::size_t pages = 0;
    for (auto _ : state) {
        const auto frames = core::pdf::readPageFrames(path, 100'000);
        pages = frames.size();
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_PageFramesClassicXref(benchmark::State &state) { readAll(state, inputs().classic); }
void BM_PageFramesObjectStreams(benchmark::State &state) { readAll(state, inputs().packed); }
// A real book: PELLORY_BENCH_BOOK, or the shared corpus' copy.
void BM_PageFramesBook(benchmark::State &state)
{
    const char *book = std::getenv("PELLORY_BENCH_BOOK");
    readAll(state, book ? book : "/work/shared/corpus/pdf/freeculture.pdf");
}

} // namespace

BENCHMARK(BM_PageFramesClassicXref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFramesObjectStreams)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFramesBook)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
