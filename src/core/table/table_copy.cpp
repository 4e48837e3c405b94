#include "core/table/table_copy.h"

#include <algorithm>

namespace core {
namespace {

void appendQuoted(std::string &out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Rows between looks at the cancel flag and progress counter.
constexpr std::size_t kRowsPerCheck = 256;

} // namespace

void appendTsvField(std::string &out, std::string_view text)
{
    const bool quote = (!text.empty() && text.front() == '"') || text.find_first_of("\t\r\n") != std::string_view::npos;
    if (quote)
        appendQuoted(out, text);
    else
        out += text;
}

void appendCsvField(std::string &out, std::string_view text)
{
    if (text.find_first_of(",\"\r\n") != std::string_view::npos)
        appendQuoted(out, text);
    else
        out += text;
}

std::optional<CopiedCells> copyCells(const TableSource &source, GridRect cells, CopyProgress &progress)
{
    cells.bottom = std::min(cells.bottom, source.rowCount() + 1);
    cells.right = std::min(cells.right, source.columnCount());
    CopiedCells out;
    if (cells.empty())
        return out;
    std::string scratch;
    for (std::size_t row = cells.top; row < cells.bottom; ++row) {
        if ((row - cells.top) % kRowsPerCheck == 0) {
            if (progress.cancelled.load(std::memory_order_relaxed))
                return std::nullopt;
            progress.rowsDone.store(row - cells.top, std::memory_order_relaxed);
        }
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
            const std::string_view text = row == 0 ? source.heading(column, scratch) : source.cell(row - 1, column, scratch);
            appendTsvField(out.tsv, text);
            appendCsvField(out.csv, text);
        }
        out.csv += "\r\n";
    }
    progress.rowsDone.store(cells.rows(), std::memory_order_relaxed);
    return out;
}

} // namespace core
