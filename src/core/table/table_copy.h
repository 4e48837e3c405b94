#pragma once
// The selected cells as text for the clipboard: tab-separated for pasting into a sheet or a
// text, and CSV. Each cell gives the text the table shows for it; row 0 is the heading row.
// Runs on a worker; it reads the source only and stops early when cancelled. The texts are
// built straight into the caller's kind of byte buffer (std::string, or one with the same
// size, reserve, append(data, size) and += char), so a big copy is written once.
#include "core/table/table_selection.h"
#include "core/table/table_source.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

struct CopyProgress {
    std::atomic<bool> cancelled{false};
    std::atomic<std::size_t> rowsDone{0};
};

template <class Bytes>
struct CopiedCells {
    Bytes tsv; // rows end in "\n" between them, none after the last
    Bytes csv; // every record ends in CR LF
};

namespace copy_detail {

struct Quoting {
    bool tsv = false, csv = false;
};

// TSV: cells with a tab or a line break, or starting with a double quote, are quoted as
// spreadsheet programs quote them, so the grid survives a paste. CSV: quoted when holding a
// comma, a double quote, CR or LF. One pass over the text for both.
[[nodiscard]] Quoting quotingOf(std::string_view text);

template <class Bytes>
void appendField(Bytes &out, std::string_view text, bool quoted)
{
    if (!quoted) {
        out.append(text.data(), decltype(out.size())(text.size()));
        return;
    }
    out += '"';
    for (std::size_t from = 0;;) {
        const std::size_t quote = text.find('"', from);
        const std::size_t end = quote == std::string_view::npos ? text.size() : quote + 1;
        out.append(text.data() + from, decltype(out.size())(end - from));
        if (quote == std::string_view::npos)
            break;
        out += '"'; // doubled
        from = end;
    }
    out += '"';
}

// Rows between looks at the cancel flag and progress counter.
inline constexpr std::size_t kRowsPerCheck = 256;
// After this many rows both texts get room for all rows at the same pace, so a big copy
// grows its buffers once instead of copying them over at every doubling.
inline constexpr std::size_t kSampleRows = 64;

} // namespace copy_detail

template <class Bytes>
void appendTsvField(Bytes &out, std::string_view text)
{
    copy_detail::appendField(out, text, copy_detail::quotingOf(text).tsv);
}

template <class Bytes>
void appendCsvField(Bytes &out, std::string_view text)
{
    copy_detail::appendField(out, text, copy_detail::quotingOf(text).csv);
}

// Nullopt when cancelled.
template <class Bytes = std::string>
[[nodiscard]] std::optional<CopiedCells<Bytes>> copyCells(const TableSource &source, GridRect cells,
                                                          CopyProgress &progress)
{
    using namespace copy_detail;
    cells.bottom = std::min(cells.bottom, source.rowCount() + 1);
    cells.right = std::min(cells.right, source.columnCount());
    CopiedCells<Bytes> out;
    if (cells.empty())
        return out;
    std::string scratch;
    for (std::size_t row = cells.top; row < cells.bottom; ++row) {
        const std::size_t done = row - cells.top;
        if (done % kRowsPerCheck == 0) {
            if (progress.cancelled.load(std::memory_order_relaxed))
                return std::nullopt;
            progress.rowsDone.store(done, std::memory_order_relaxed);
        }
        if (done == kSampleRows && cells.rows() > 2 * kSampleRows)
            for (Bytes *text : {&out.tsv, &out.csv})
                text->reserve(
                    decltype(text->size())(std::size_t(text->size()) / kSampleRows * cells.rows() * 5 / 4 + 4096));
        if (row > cells.top)
            out.tsv += '\n';
        const std::size_t filled = row == 0 ? cells.right : std::min(cells.right, source.filledColumnCount(row - 1));
        for (std::size_t column = cells.left; column < cells.right; ++column) {
            if (column > cells.left) {
                out.tsv += '\t';
                out.csv += ',';
            }
            if (column >= filled)
                continue;
            const std::string_view text =
                row == 0 ? source.heading(column, scratch) : source.cell(row - 1, column, scratch);
            const Quoting q = quotingOf(text);
            appendField(out.tsv, text, q.tsv);
            appendField(out.csv, text, q.csv);
        }
        out.csv += '\r';
        out.csv += '\n';
    }
    progress.rowsDone.store(cells.rows(), std::memory_order_relaxed);
    return out;
}

} // namespace core
