#pragma once
// What lies under a point of the table view: a data cell, a heading, a row number, the
// corner "No" heading, or the right edge of a heading where its column is resized. The
// heading row and the "No" column are found where they are drawn, frozen at the view's
// edges once the table is panned past them.
#include "core/table/pan_zoom.h"
#include "core/table/table_geometry.h"

#include <cstddef>

namespace core {

// How near a heading's right edge, in view pixels either side, a press takes hold of it.
inline constexpr double kColumnEdgeGrab = 4;
// The narrowest a column can be made, grid line and paddings included.
inline constexpr double kMinColumnWidth = 8;

struct TableHit {
    enum class Part { Nothing, Corner, Heading, RowNumber, Cell, ColumnEdge };
    Part part = Part::Nothing;
    std::size_t row = 0;    // data row, for RowNumber and Cell
    std::size_t column = 0; // table column, "No" is 0, for Heading, Cell and ColumnEdge
    friend bool operator==(const TableHit &, const TableHit &) = default;
};

[[nodiscard]] TableHit hitTest(const TableGeometry &table, PanZoom view, double x, double y);

} // namespace core
