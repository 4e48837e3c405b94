#include "core/table/table_hit.h"

#include "core/table/table_navigation.h"

#include <cmath>

namespace core {
namespace {

// The column whose span holds table x; columnCount() when past the right edge.
std::size_t columnAt(const TableGeometry &table, double x)
{
    std::size_t low = 0, high = table.columnCount();
    if (high == 0 || x < 0)
        return high;
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        (table.columnLeft(mid) <= x ? low : high) = mid;
    }
    return x < table.columnLeft(table.columnCount()) ? low : table.columnCount();
}

} // namespace

TableHit hitTest(const TableGeometry &table, PanZoom view, double x, double y)
{
    const double s = view.scale;
    if (!(s > 0) || table.columnCount() == 0)
        return {};
    // Where the frozen heading row and "No" column are drawn in the view.
    const double headingTop = frozenOffset(view.ty), headingBottom = headingTop + table.rowTop(0) * s;
    const double numbersLeft = frozenOffset(view.tx), numbersRight = numbersLeft + table.columnLeft(1) * s;
    const bool inHeading = y >= headingTop && y < headingBottom;
    const bool inNumbers = x >= numbersLeft && x < numbersRight;
    if (inHeading && inNumbers)
        return {TableHit::Part::Corner, 0, 0};

    if (inHeading) {
        // The edge under the pointer, right of the "No" column: the nearest right edge within the grab.
        const std::size_t c = columnAt(table, (x - view.tx) / s);
        for (std::size_t edge : {c, c - 1}) {
            if (edge == 0 || edge >= table.columnCount() || c == 0)
                continue;
            const double at = view.tx + table.columnLeft(edge + 1) * s;
            if (std::abs(x - at) <= kColumnEdgeGrab && at > numbersRight)
                return {TableHit::Part::ColumnEdge, 0, edge};
        }
        if (c == 0 || c >= table.columnCount())
            return {};
        return {TableHit::Part::Heading, 0, c};
    }
    if (y < headingBottom)
        return {};
    const double rowY = (y - view.ty) / s - table.rowTop(0);
    if (rowY < 0)
        return {};
    const double pitch = kTableRowHeight + kTableGridLine;
    const std::size_t row = std::size_t(std::floor(rowY / pitch));
    if (row >= table.rowCount())
        return {};
    if (inNumbers)
        return {TableHit::Part::RowNumber, row, 0};
    if (x < numbersLeft)
        return {};
    const std::size_t c = columnAt(table, (x - view.tx) / s);
    if (c == 0 || c >= table.columnCount())
        return {};
    return {TableHit::Part::Cell, row, c};
}

} // namespace core
