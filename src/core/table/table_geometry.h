#pragma once
// Where every row and column of the data table lies, in table coordinates (logical
// pixels at scale 1). Rows have one height, so rows in view are found by division;
// columns by binary search over their prefix sums. Nothing here walks all cells.
#include <cstddef>
#include <vector>

namespace core {

inline constexpr double kTableHeadingHeight = 56;
inline constexpr double kTableRowHeight = 48;
inline constexpr double kTableCellPadding = 16; // left and right of a cell's text
inline constexpr double kTableGridLine = 1;

struct VisibleRange {
    std::size_t firstRow = 0, endRow = 0;       // data rows [firstRow, endRow)
    std::size_t firstColumn = 0, endColumn = 0; // columns [firstColumn, endColumn), 0 is "No"
    bool heading = false;                        // the heading row is in view
    [[nodiscard]] bool empty() const { return endColumn <= firstColumn || (!heading && endRow <= firstRow); }
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};

class TableGeometry
{
public:
    TableGeometry() = default;
    // `contentWidths`: the widest text of each column, the "No" column first.
    TableGeometry(const std::vector<double> &contentWidths, std::size_t rowCount);

    [[nodiscard]] std::size_t columnCount() const { return m_offsets.empty() ? 0 : m_offsets.size() - 1; }
    [[nodiscard]] std::size_t rowCount() const { return m_rows; }
    [[nodiscard]] double width() const { return m_offsets.empty() ? 0 : m_offsets.back() + kTableGridLine; }
    [[nodiscard]] double height() const { return rowTop(m_rows); }

    // Left edge (grid line) of column c; c == columnCount() is the right edge.
    [[nodiscard]] double columnLeft(std::size_t c) const { return m_offsets[c]; }
    [[nodiscard]] double columnWidth(std::size_t c) const { return m_offsets[c + 1] - m_offsets[c]; }
    // Grid lines are 1 wide: the top line, the heading row, its line, then each data row
    // followed by its line. Top of data row r's content; r == rowCount() is the table's bottom.
    [[nodiscard]] double rowTop(std::size_t r) const
    {
        return 2 * kTableGridLine + kTableHeadingHeight + double(r) * (kTableRowHeight + kTableGridLine);
    }
    // Columns likewise: column c's left line is at columnLeft(c), its content follows it.

    // Column c from its left grid line to the next one; the columns after it move along.
    void setColumnWidth(std::size_t c, double width);
    // Column c is narrower than its widest text: its texts must be cut at its grid lines.
    [[nodiscard]] bool cutsTexts(std::size_t c) const { return columnWidth(c) < m_natural[c]; }
    // The width that shows a text of `content` wide whole, as the initial widths are made.
    [[nodiscard]] static double widthForContent(double content);

    // Rows and columns that intersect `area` (table coordinates).
    [[nodiscard]] VisibleRange visible(const Rect &area) const;

private:
    std::vector<double> m_offsets; // size columnCount + 1
    std::vector<double> m_natural; // each column's width as its texts made it
    std::size_t m_rows = 0;
};

} // namespace core
