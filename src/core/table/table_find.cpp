#include "core/table/table_find.h"

#include <algorithm>
#include <thread>

namespace core {
namespace {

constexpr std::size_t kCancelCheckRows = 1024;

// Two-byte UTF-8 capitals whose small letter is a fixed distance away in code points.
char32_t foldTwoByte(char32_t cp)
{
    if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) ||
        (cp >= 0x410 && cp <= 0x42F))
        return cp + 0x20;
    if (cp >= 0x400 && cp <= 0x40F)
        return cp + 0x50;
    return cp;
}

} // namespace

void foldCase(std::string_view utf8, std::string &out)
{
    out.resize(utf8.size());
    char *to = out.data();
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            to[i] = char(unsigned(byte - 'A') < 26u ? byte + 32 : byte);
        } else if ((byte & 0xE0) == 0xC0 && i + 1 < n && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            const char32_t cp = (char32_t(byte & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
            const char32_t folded = foldTwoByte(cp);
            to[i] = char(0xC0 | (folded >> 6));
            to[i + 1] = char(0x80 | (folded & 0x3F));
            ++i;
        } else {
            to[i] = char(byte);
        }
    }
}

std::vector<CellRef> findInTable(const TableSource &source, std::string_view needle, const std::atomic<bool> &cancelled,
                                 unsigned threads)
{
    std::string folded;
    foldCase(needle, folded);
    const std::size_t rows = source.rowCount();
    if (folded.empty() || rows == 0)
        return {};
    threads = std::max(1u, std::min<unsigned>(threads, unsigned(rows / 4096 + 1)));
    // Number texts hold only these characters ("-1.5e+20", "NaN", "-Infinity"); a needle with
    // any other can skip formatting numbers at all.
    const bool numbers = folded.find_first_not_of("0123456789.-+eaninfity") == std::string::npos;
    // Folding changes only letters: a needle of ASCII without letters (digits, say) matches
    // where it matches the cell as it stands, and no cell needs folding.
    const bool letterless = std::none_of(folded.begin(), folded.end(), [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte >= 0x80 || unsigned((byte | 0x20) - 'a') < 26u;
    });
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
                const std::string_view cell = source.searchText(r, c, scratch, numbers);
                if (cell.size() < folded.size())
                    continue;
                if (!letterless) {
                    foldCase(cell, text);
                    if (std::string_view(text).find(folded) == std::string_view::npos)
                        continue;
                } else if (cell.find(folded) == std::string_view::npos) {
                    continue;
                }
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
    std::vector<CellRef> all = std::move(found[0]);
    for (unsigned t = 1; t < threads; ++t)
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
