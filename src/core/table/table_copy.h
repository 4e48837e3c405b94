#pragma once
// The selected cells as text for the clipboard: tab-separated for pasting into a sheet or a
// text, and CSV. Each cell gives the text the table shows for it; row 0 is the heading row.
// Runs on a worker; it reads the source only and stops early when cancelled.
#include "core/table/table_selection.h"
#include "core/table/table_source.h"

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

struct CopiedCells {
    std::string tsv; // rows end in "\n" between them, none after the last
    std::string csv; // every record ends in CR LF
};

// Cells with a tab or a line break, or starting with a double quote, are quoted as
// spreadsheet programs quote them, so the grid survives a paste: "a<TAB>b" -> "\"a\tb\"".
void appendTsvField(std::string &out, std::string_view text);
// Quoted (with doubled quotes) when holding a comma, a double quote, CR or LF.
void appendCsvField(std::string &out, std::string_view text);

// Nullopt when cancelled.
[[nodiscard]] std::optional<CopiedCells> copyCells(const TableSource &source, GridRect cells, CopyProgress &progress);

} // namespace core
