#pragma once
// Finding a text in every heading and data cell of a table: case-insensitive, the headings
// first, then row by row and left to right, on worker threads that give up as soon as the
// search is cancelled.
#include "core/table/table_source.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A heading or data cell; `column` counts the columns after "No" from 0. Headings come first.
struct CellRef {
    std::size_t row = 0, column = 0;
    bool heading = false; // then `row` is 0
    friend bool operator==(const CellRef &, const CellRef &) = default;
    friend bool operator<(const CellRef &a, const CellRef &b)
    {
        if (a.heading != b.heading)
            return a.heading;
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    }
};

// Every heading and data cell holding `needle`, in reading order. An empty needle matches nothing.
// When `cancelled` turns true the search stops and returns an empty list.
[[nodiscard]] std::vector<CellRef> findInTable(const TableSource &source, std::string_view needle,
                                               const std::atomic<bool> &cancelled, unsigned threads = 2);

// The first match at or after `from` in reading order, wrapping to the first; 0 for no matches.
[[nodiscard]] std::size_t firstMatchFrom(const std::vector<CellRef> &matches, CellRef from);

// "3 of 12"; "No matches".
[[nodiscard]] std::string matchPositionText(std::size_t index, std::size_t count);

} // namespace core
