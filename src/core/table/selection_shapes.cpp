#include "core/table/selection_shapes.h"

#include <algorithm>

namespace core {
namespace {

// Table columns [first, end) from the left of the first's content to the right grid line of the last's.
Rect across(const TableGeometry &table, std::size_t first, std::size_t end, double top, double height)
{
    const double left = table.columnLeft(first) + kTableGridLine;
    return {left, top, table.columnLeft(end) - left, height};
}

} // namespace

Rect cellBox(const TableGeometry &table, GridCell cell)
{
    const double top = cell.row == 0 ? kTableGridLine : table.rowTop(cell.row - 1);
    return across(table, cell.column + 1, cell.column + 2, top, cell.row == 0 ? kTableHeadingHeight : kTableRowHeight);
}

SelectionShapes selectionShapes(const TableSelection &selection, const TableGeometry &table,
                                const VisibleRange &painted)
{
    SelectionShapes shapes;
    const GridRect r = selection.rect();
    if (r.empty() || table.columnCount() < 2)
        return shapes;
    // Selection columns are the table's after "No".
    const std::size_t first = std::max(r.left + 1, painted.firstColumn);
    const std::size_t end = std::min(std::min(r.right + 1, table.columnCount()), painted.endColumn);
    if (first < end) {
        if (r.top == 0 && painted.heading)
            shapes.headingVeil = across(table, first, end, kTableGridLine, kTableHeadingHeight);
        // Data rows of the selection, as data rows of the table.
        const std::size_t top = std::max(std::max<std::size_t>(r.top, 1) - 1, painted.firstRow);
        const std::size_t bottom = std::min(r.bottom - 1, painted.endRow);
        if (top < bottom)
            shapes.cellVeil =
                across(table, first, end, table.rowTop(top), table.rowTop(bottom) - kTableGridLine - table.rowTop(top));
    }
    const GridCell current = selection.current();
    const std::size_t column = current.column + 1;
    const bool rowPainted =
        current.row == 0 ? painted.heading : current.row - 1 >= painted.firstRow && current.row - 1 < painted.endRow;
    if (rowPainted && column >= painted.firstColumn && column < painted.endColumn && column < table.columnCount())
        shapes.current = cellBox(table, current);
    return shapes;
}

} // namespace core
