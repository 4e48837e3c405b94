#pragma once
// The cells chosen in a data table: one rectangle between an anchor and the current cell,
// so a whole row, a whole column or the whole sheet costs the same as one cell.
// Rows count the heading row as row 0 and data row r as r + 1; columns are the source's
// columns (the "No" column is a header, never a selected cell).
#include <cstddef>

namespace core {

struct GridCell {
    std::size_t row = 0, column = 0;
    friend bool operator==(const GridCell &, const GridCell &) = default;
};

// Rows [top, bottom) and columns [left, right).
struct GridRect {
    std::size_t top = 0, left = 0, bottom = 0, right = 0;
    [[nodiscard]] bool empty() const { return bottom <= top || right <= left; }
    [[nodiscard]] std::size_t rows() const { return empty() ? 0 : bottom - top; }
    [[nodiscard]] std::size_t columns() const { return empty() ? 0 : right - left; }
    [[nodiscard]] bool contains(GridCell c) const
    {
        return c.row >= top && c.row < bottom && c.column >= left && c.column < right;
    }
    friend bool operator==(const GridRect &, const GridRect &) = default;
};

class TableSelection
{
public:
    // What the anchor stands for, and so what Shift extends: cells, whole rows, whole columns.
    enum class Span { None, Cells, Rows, Columns, All };

    TableSelection() = default;
    // `rows` includes the heading row; an empty table selects nothing.
    TableSelection(std::size_t rows, std::size_t columns) : m_rows(rows), m_columns(columns) {}

    void clear();
    // A cell; with `extend` the rectangle from the anchor to it, keeping whole rows or columns whole.
    void pickCell(GridCell cell, bool extend);
    void pickRow(std::size_t row, bool extend);
    void pickColumn(std::size_t column, bool extend);
    void pickAll();
    // The current cell moved by whole cells, clamped to the table. Without `extend` the
    // selection becomes that one cell. Nothing happens without a current cell.
    void moveBy(long rows, long columns, bool extend);
    // Takes one row or column off an edge of the rectangle; false when it lies inside it or outside.
    bool dropRow(std::size_t row);
    bool dropColumn(std::size_t column);

    [[nodiscard]] Span span() const { return m_span; }
    [[nodiscard]] bool empty() const { return m_span == Span::None; }
    [[nodiscard]] GridCell anchor() const { return m_anchor; }
    [[nodiscard]] GridCell current() const { return m_current; }
    [[nodiscard]] GridRect rect() const;
    [[nodiscard]] bool contains(GridCell cell) const { return rect().contains(cell); }
    [[nodiscard]] std::size_t cellCount() const { return rect().rows() * rect().columns(); }
    // Every column of the row, or every row (the heading too) of the column, is selected.
    [[nodiscard]] bool isRowSelected(std::size_t row) const;
    [[nodiscard]] bool isColumnSelected(std::size_t column) const;
    [[nodiscard]] std::size_t rowCount() const { return m_rows; }
    [[nodiscard]] std::size_t columnCount() const { return m_columns; }

    friend bool operator==(const TableSelection &, const TableSelection &) = default;

private:
    [[nodiscard]] GridCell clamped(GridCell cell) const;
    // Takes `index` off the rectangle's edge along `axis`; `full` when the axis is whole, and
    // what a whole sheet becomes then: whole along the other axis.
    bool dropEdge(std::size_t GridCell::*axis, std::size_t index, std::size_t count, bool full, Span fullOtherWay);
    [[nodiscard]] std::size_t lastRow() const { return m_rows - 1; }
    [[nodiscard]] std::size_t lastColumn() const { return m_columns - 1; }

    std::size_t m_rows = 0, m_columns = 0;
    Span m_span = Span::None;
    GridCell m_anchor, m_current;
};

} // namespace core
