/*
 * Keeps a selection as an anchor cell, a current cell and a span that says whether the two bound
 * cells, whole rows, whole columns or everything. Picking without extending sets both ends;
 * extending moves the current cell and leaves the anchor. Nothing stores the selected area: rect()
 * derives it from the three, and the row and column queries ask rect(). Picks on an empty table do
 * nothing.
 */
#include "core/table/table_selection.h"

#include <algorithm>

namespace core {
namespace {

// True when the selection takes in every row, which is so for Columns and All but not for Rows.
bool rowsFull(TableSelection::Span span)
{
    return span == TableSelection::Span::Columns || span == TableSelection::Span::All;
}
bool columnsFull(TableSelection::Span span)
{
    return span == TableSelection::Span::Rows || span == TableSelection::Span::All;
}

std::size_t moved(std::size_t at, long by, std::size_t last)
{
    // Compares before subtracting, since the unsigned index would wrap below 0: from 2, a move by
    // -5 stops at 0.
    if (by < 0)
        return at > std::size_t(-by) ? at - std::size_t(-by) : 0;
    return std::min(last, at + std::size_t(by));
}

enum class Shrink { NotAnEdge, Emptied, Shrunk };

// Takes `drop` off whichever end of the interval between `a` and `b` it is.
Shrink shrink(std::size_t &a, std::size_t &b, std::size_t drop)
{
    // A single index is both ends at once, so dropping it leaves nothing.
    if (a == b)
        return a == drop ? Shrink::Emptied : Shrink::NotAnEdge;
    // References keep each end in its role whichever is larger: with a = 5 and b = 2, dropping 5
    // makes a 4 and leaves b.
    std::size_t &low = a < b ? a : b, &high = a < b ? b : a;
    if (drop == low)
        ++low;
    else if (drop == high)
        --high;
    else
        return Shrink::NotAnEdge;
    return Shrink::Shrunk;
}

} // namespace

void TableSelection::clear()
{
    m_span = Span::None;
    m_anchor = m_current = {};
}

GridCell TableSelection::clamped(GridCell cell) const
{
    return {std::min(cell.row, lastRow()), std::min(cell.column, lastColumn())};
}

void TableSelection::pickCell(GridCell cell, bool extend)
{
    if (m_rows == 0 || m_columns == 0)
        return;
    cell = clamped(cell);
    // Extending with nothing selected starts afresh. Extending whole rows or columns keeps that
    // span, while All narrows to the cells between the anchor and `cell`.
    if (!extend || m_span == Span::None) {
        m_anchor = cell;
        m_span = Span::Cells;
    } else if (m_span == Span::All) {
        m_span = Span::Cells;
    }
    m_current = cell;
}

void TableSelection::pickRow(std::size_t row, bool extend)
{
    if (m_rows == 0 || m_columns == 0)
        return;
    row = std::min(row, lastRow());
    if (!extend || m_span == Span::None) {
        m_anchor = {row, 0};
        m_current = {row, 0};
    } else {
        // Only the row moves, so the current column is kept for later key moves and the anchor's
        // row bounds the new span, even when cells or columns were selected before.
        m_current.row = row;
    }
    m_span = Span::Rows;
}

void TableSelection::pickColumn(std::size_t column, bool extend)
{
    if (m_rows == 0 || m_columns == 0)
        return;
    column = std::min(column, lastColumn());
    if (!extend || m_span == Span::None) {
        m_anchor = {0, column};
        m_current = {0, column};
    } else {
        m_current.column = column;
    }
    m_span = Span::Columns;
}

void TableSelection::pickAll()
{
    if (m_rows == 0 || m_columns == 0)
        return;
    // The current cell stays where it was, so the keys go on from there.
    if (m_span == Span::None)
        m_current = {};
    m_anchor = {};
    m_span = Span::All;
}

void TableSelection::moveBy(long rows, long columns, bool extend)
{
    if (m_span == Span::None)
        return;
    const GridCell to{moved(m_current.row, rows, lastRow()), moved(m_current.column, columns, lastColumn())};
    // All is left to pickCell, which turns it into a block of cells; other spans keep their kind.
    if (extend && m_span != Span::All) {
        m_current = to;
        return;
    }
    pickCell(to, extend);
}

bool TableSelection::dropRow(std::size_t row)
{
    // The range test comes first because dropEdge computes `count - 1`.
    return row < m_rows && dropEdge(&GridCell::row, row, m_rows, rowsFull(m_span), Span::Rows);
}

bool TableSelection::dropColumn(std::size_t column)
{
    return column < m_columns && dropEdge(&GridCell::column, column, m_columns, columnsFull(m_span), Span::Columns);
}

bool TableSelection::dropEdge(std::size_t GridCell::*axis, std::size_t index, std::size_t count, bool full,
                              Span fullOtherWay)
{
    if (m_span == Span::None)
        return false;
    // Works on a copy, so a drop from the middle leaves the selection untouched, its span
    // included.
    TableSelection next = *this;
    if (full) {
        // The axis comes to be counted from the anchor to the current cell.
        next.m_anchor.*axis = 0;
        next.m_current.*axis = count - 1;
        // Dropping row 4 of 5 from All gives Rows 0 to 3, still every column wide; from Columns it
        // gives Cells, bounded both ways.
        next.m_span = m_span == Span::All ? fullOtherWay : Span::Cells;
    }
    switch (shrink(next.m_anchor.*axis, next.m_current.*axis, index)) {
    case Shrink::NotAnEdge: return false;
    case Shrink::Emptied: clear(); return true;
    case Shrink::Shrunk: *this = next; return true;
    }
    return false;
}

GridRect TableSelection::rect() const
{
    if (m_span == Span::None)
        return {};
    // Bottom and right are one past the last index. On a full axis the anchor and current cell are
    // ignored.
    GridRect r;
    if (rowsFull(m_span)) {
        r.top = 0;
        r.bottom = m_rows;
    } else {
        r.top = std::min(m_anchor.row, m_current.row);
        r.bottom = std::max(m_anchor.row, m_current.row) + 1;
    }
    if (columnsFull(m_span)) {
        r.left = 0;
        r.right = m_columns;
    } else {
        r.left = std::min(m_anchor.column, m_current.column);
        r.right = std::max(m_anchor.column, m_current.column) + 1;
    }
    return r;
}

bool TableSelection::isRowSelected(std::size_t row) const
{
    const GridRect r = rect();
    // Judged by area and not by span, so a block of cells that reaches across every column counts
    // as selected rows too.
    return row >= r.top && row < r.bottom && r.left == 0 && r.right == m_columns && m_columns > 0;
}

bool TableSelection::isColumnSelected(std::size_t column) const
{
    const GridRect r = rect();
    return column >= r.left && column < r.right && r.top == 0 && r.bottom == m_rows && m_rows > 0;
}

} // namespace core
