#include "core/table/table_find.h"

#include "core/text/case_fold.h"

#include <algorithm>
#include <thread>

namespace core {
namespace {

constexpr std::size_t kCancelCheckRows = 1024;

} // namespace

std::vector<CellRef> findInTable(const TableSource &source, std::string_view needle, const std::atomic<bool> &cancelled,
                                 unsigned threads)
{
    std::string folded;
    foldCase(needle, folded);
    const std::size_t rows = source.rowCount();
    if (folded.empty())
        return {};
    threads = std::max(1u, std::min<unsigned>(threads, unsigned(rows / 4096 + 1)));
    // Number texts hold only these characters ("-1.5e+20", "NaN", "-Infinity"); a needle with
    // any other can skip formatting numbers at all.
    const bool numbers = folded.find_first_not_of("0123456789.-+eaninfity") == std::string::npos;
    // Folding changes only letters: a needle of ASCII without letters (digits, say) matches
    // where it matches the cell as it stands, and no cell needs folding. (A folded text may be
    // shorter than the cell it came from, so only then does a short cell rule a match out.)
    const bool letterless = std::none_of(folded.begin(), folded.end(), [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte >= 0x80 || unsigned((byte | 0x20) - 'a') < 26u;
    });
    const auto holds = [&](std::string_view cell, std::string &text) {
        if (cell.size() < folded.size() && letterless)
            return false;
        if (letterless)
            return cell.find(folded) != std::string_view::npos;
        foldCase(cell, text);
        return std::string_view(text).find(folded) != std::string_view::npos;
    };
    std::vector<CellRef> headings;
    {
        std::string scratch, text;
        for (std::size_t c = 0; c < source.columnCount(); ++c)
            if (holds(source.heading(c, scratch), text))
                headings.push_back({0, c, true});
    }
    std::vector<std::vector<CellRef>> found(threads);
    const std::size_t share = (rows + threads - 1) / threads;
    auto work = [&](unsigned part) {
        std::string scratch, text;
        const std::size_t end = std::min(rows, (part + 1) * share);
        for (std::size_t r = part * share; r < end; ++r) {
            if (r % kCancelCheckRows == 0 && cancelled.load(std::memory_order_relaxed))
                return;
            const std::size_t columns = std::min(source.columnCount(), source.filledColumnCount(r));
            for (std::size_t c = 0; c < columns; ++c) {
                if (holds(source.searchText(r, c, scratch, numbers), text))
                    found[part].push_back({r, c});
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back(work, t);
    work(0);
    for (std::thread &worker : workers)
        worker.join();
    if (cancelled.load())
        return {};
    std::vector<CellRef> all = std::move(headings);
    for (unsigned t = 0; t < threads; ++t)
        all.insert(all.end(), found[t].begin(), found[t].end());
    return all;
}

std::size_t firstMatchFrom(const std::vector<CellRef> &matches, CellRef from)
{
    const auto it = std::lower_bound(matches.begin(), matches.end(), from);
    return it == matches.end() ? 0 : std::size_t(it - matches.begin());
}

std::string matchPositionText(std::size_t index, std::size_t count)
{
    if (count == 0)
        return "No matches";
    return std::to_string(index + 1) + " of " + std::to_string(count);
}

} // namespace core
