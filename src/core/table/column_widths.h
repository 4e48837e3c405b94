#pragma once
// The width of each column's widest text, measured once per table: texts by their fonts'
// advances, numbers from their digits without writing them out where the digits are of one
// width.
#include "core/table/table_source.h"
#include "core/table/text_advances.h"

#include <array>
#include <atomic>
#include <functional>
#include <string_view>
#include <vector>

namespace core {

struct ColumnFonts {
    const TextAdvances &heading;   // the heading row
    const TextAdvances &cell;      // data cells
    const TextAdvances &rowNumber; // the "No" column's numbers
};

inline constexpr std::string_view kRowNumberHeading = "No";

// Widths of the widest text per column, the "No" column first. Splits the rows over
// `threads` threads; `source` must allow concurrent reads.
[[nodiscard]] std::vector<double> measureColumnWidths(const TableSource &source, const ColumnFonts &fonts,
                                                      unsigned threads);

// Width of the widest text of one column after "No" (counted from 0): its heading and every cell.
// Stops early, answering what it has, when `cancelled` turns true.
[[nodiscard]] double measureColumnWidth(const TableSource &source, std::size_t column, const ColumnFonts &fonts,
                                        const std::atomic<bool> &cancelled);

// Display text of a cell on its one line: line breaks and tabs become spaces.
[[nodiscard]] bool needsOneLineForm(std::string_view text);

} // namespace core
