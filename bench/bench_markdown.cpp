// A 20 MB GitHub-flavoured Markdown document with tables, lists, code and links: md4c's
// own pass with empty callbacks, md4c's HTML renderer into one string, and the whole
// build of the view's block list.
#include "core/text/markdown_document.h"

#include <benchmark/benchmark.h>
#include <md4c.h>
#ifdef PELLORY_HAVE_MD4C_HTML
#include <md4c-html.h>
#endif

#include <string>

namespace {

// Builds one synthetic text on first use and hands the same string to every benchmark here, so
// their bytes per second compare directly. The bare parser run gives the floor, and the other runs
// add the cost of producing output on top of it. The HTML run exists only where
// PELLORY_HAVE_MD4C_HTML is defined.
const std::string &document()
{
    static const std::string text = [] {
        std::string md;
        // The size is tested only between sections, so the text ends on a whole section, slightly
        // past the 20,000,000 bytes.
        for (int section = 0; md.size() < 20'000'000; ++section) {
            const std::string n = std::to_string(section);
            md += "## Section " + n + "\n\nSome *emphasis*, **strong** text, `code` and a [link](https://example.org/" + n +
                  ") with https://auto.example.org/" + n + " in a paragraph that runs\nover two lines.\n\n";
            md += "- item one\n- item two\n  1. nested\n  2. nested again\n- [x] done\n\n";
            md += "| Name | Value | Note |\n|---|--:|:-:|\n";
            for (int r = 0; r < 12; ++r)
                md += "| row " + std::to_string(r) + " | " + std::to_string(r * 7 + section) + " | ~~old~~ new |\n";
            md += "\n```cpp\nint main() {\n    return " + n + ";\n}\n```\n\n> A quote &amp; an entity.\n\n---\n\n";
        }
        return md;
    }();
    return text;
}

void BM_Md4cAlone(benchmark::State &state)
{
    // Fetched before the loop, so generating the text is not timed.
    const std::string &md = document();
    MD_PARSER parser{};
    parser.flags = MD_DIALECT_GITHUB;
    // Returning 0 lets md4c go on; a non-zero value from a callback would abort the parse.
    parser.enter_block = [](MD_BLOCKTYPE, void *, void *) { return 0; };
    parser.leave_block = [](MD_BLOCKTYPE, void *, void *) { return 0; };
    parser.enter_span = [](MD_SPANTYPE, void *, void *) { return 0; };
    parser.leave_span = [](MD_SPANTYPE, void *, void *) { return 0; };
    parser.text = [](MD_TEXTTYPE, const MD_CHAR *, MD_SIZE, void *) { return 0; };
    for (auto _ : state)
        benchmark::DoNotOptimize(md_parse(md.data(), MD_SIZE(md.size()), &parser, nullptr));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(md.size()));
}
BENCHMARK(BM_Md4cAlone)->Unit(benchmark::kMillisecond);

#ifdef PELLORY_HAVE_MD4C_HTML
void BM_Md4cToHtml(benchmark::State &state)
{
    const std::string &md = document();
    for (auto _ : state) {
        // A new string each pass, so its growth from empty is part of the measured time.
        std::string html;
        // md4c takes a plain function pointer, so the lambda captures nothing and gets the string
        // back through the user-data pointer.
        md_html(
            md.data(), MD_SIZE(md.size()),
            [](const MD_CHAR *text, MD_SIZE size, void *out) { static_cast<std::string *>(out)->append(text, size); }, &html,
            MD_DIALECT_GITHUB, 0);
        benchmark::DoNotOptimize(html.size());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(md.size()));
}
BENCHMARK(BM_Md4cToHtml)->Unit(benchmark::kMillisecond);
#endif

void BM_MarkdownDocument(benchmark::State &state)
{
    const std::string &md = document();
    std::size_t blocks = 0, runs = 0, images = 0;
    for (auto _ : state) {
        // The result dies at the end of each pass, so freeing it is timed too; only the three
        // counts outlive it.
        const core::MarkdownDocument parsed = core::parseMarkdown(md);
        blocks = parsed.blocks.size();
        runs = parsed.runs.size();
        images = parsed.images.size();
    }
    state.counters["runs"] = double(runs);
    state.counters["images"] = double(images);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(md.size()));
    state.counters["blocks"] = double(blocks);
}
BENCHMARK(BM_MarkdownDocument)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
