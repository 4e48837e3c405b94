#pragma once
// Finding a text in every data cell of a table: case-insensitive, row by row and left to
// right, on worker threads that give up as soon as the search is cancelled.
#include "core/table/table_source.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A data cell; `column` counts the columns after "No" from 0.
struct CellRef {
    std::size_t row = 0, column = 0;
    friend bool operator==(const CellRef &, const CellRef &) = default;
    friend bool operator<(const CellRef &a, const CellRef &b)
    {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    }
};

// Lower case for ASCII, Latin-1, Greek and Cyrillic capitals; other text is unchanged.
// Each folded character keeps its UTF-8 length.
void foldCase(std::string_view utf8, std::string &out);

// Every data cell holding `needle`, in reading order. An empty needle matches nothing.
// When `cancelled` turns true the search stops and returns an empty list.
[[nodiscard]] std::vector<CellRef> findInTable(const TableSource &source, std::string_view needle,
                                               const std::atomic<bool> &cancelled, unsigned threads = 2);

// The first match at or after `from` in reading order, wrapping to the first; 0 for no matches.
[[nodiscard]] std::size_t firstMatchFrom(const std::vector<CellRef> &matches, CellRef from);

// "3 of 12"; "No matches".
[[nodiscard]] std::string matchPositionText(std::size_t index, std::size_t count);

} // namespace core
