#pragma once
// Reaching any part of a big table: scroll-bar ranges from the pan and zoom and back,
// the keys' moves, the rows in view below the frozen heading row, going to a row, and
// the "Rows …" text. The heading row and the "No" column stay at the view's top and left
// once the table is panned past them, so the data area starts below and right of them.
#include "core/table/pan_zoom.h"
#include "core/table/table_geometry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// One scroll bar's integer range. Value 0 is the table's top (or left) edge at the view's;
// the last value brings the far edge `margin` inside the view, where panning stops. A range
// too long for an int is counted in steps of several pixels.
struct ScrollRange {
    int maximum = 0;
    int pageStep = 1;
    int value = 0;
    double pixelsPerStep = 1;
    bool needed = false; // the table is longer than the view on this axis
};

inline constexpr int kMaxScrollSteps = 1'000'000'000;

// `offset`: the axis' translation (view = table * scale + offset); `content`: the table's
// length at the current scale.
[[nodiscard]] ScrollRange scrollRange(double offset, double content, double viewport, double margin = kPanMargin);
// The translation a scroll-bar value stands for.
[[nodiscard]] double offsetForScrollValue(int value, const ScrollRange &range);

struct ThumbSpan {
    double start = 0, length = 0;
};
// Where the thumb lies on a track of `track` pixels.
[[nodiscard]] ThumbSpan thumbSpan(const ScrollRange &range, double track, double minLength);

// Where the frozen heading row and "No" column are drawn: where they are in the table
// until it is panned past them, then at the view's edge.
[[nodiscard]] inline double frozenOffset(double offset) { return offset > 0 ? offset : 0; }

enum class TableKey { Up, Down, Left, Right, PageUp, PageDown, Home, End, CtrlHome, CtrlEnd };
[[nodiscard]] PanZoom navigate(PanZoom view, TableKey key, const TableGeometry &table, Size2 viewport);

// Data rows [first, end) that show below the heading row, partly or whole.
struct RowSpan {
    std::size_t first = 0, end = 0;
};
[[nodiscard]] RowSpan rowsInView(const TableGeometry &table, PanZoom view, Size2 viewport);

// Row `row` (counted from 0) just below the heading row, at the current scale, within the pan limits.
[[nodiscard]] PanZoom showRowAtTop(PanZoom view, const TableGeometry &table, std::size_t row, Size2 viewport);

// The cell at data row `row` and column `column` (0 is "No") wholly in the data area,
// moving only along an axis where it is not: the row to the top, the column to the left.
[[nodiscard]] PanZoom revealCell(PanZoom view, const TableGeometry &table, std::size_t row, std::size_t column,
                                 Size2 viewport);

// Where a cell shows in the view, in view pixels, as it is drawn: the heading row (row 0) and
// the "No" column (column 0) at their frozen places, any other cell without the part they cover.
// Rows count the heading row as 0 and data rows from 1. Empty when nothing of it is in sight.
[[nodiscard]] Rect cellInView(const TableGeometry &table, PanZoom view, std::size_t row, std::size_t column,
                              Size2 viewport);
// Moves the least that brings the cell wholly into the data area: data row `row` (nullopt
// for the heading row, which is always in sight) and column `column` (0 is "No"). A cell
// wider than the data area shows its left edge.
[[nodiscard]] PanZoom keepCellInView(PanZoom view, const TableGeometry &table, std::optional<std::size_t> row,
                                     std::size_t column, Size2 viewport);

// A typed row number, counted from 1: digits, optionally grouped with commas or spaces,
// clamped to 1..rowCount. Anything else, or a table without rows, gives nullopt.
[[nodiscard]] std::optional<std::size_t> parseRowNumber(std::string_view text, std::size_t rowCount);

// 500000 -> "500,000".
[[nodiscard]] std::string groupedNumber(std::size_t n);
// "Rows 10,001–10,013 of 500,000" (UTF-8, en dash), "Row 7 of 7".
[[nodiscard]] std::string rowsInViewText(RowSpan span, std::size_t total);

} // namespace core
