#pragma once
// What the view lays over the selected cells of the rows and columns it paints: a veil
// over the selected heading cells and one over the selected data cells, and an outline
// around the current cell; all in table coordinates, each cell inside its grid lines.
#include "core/table/table_geometry.h"
#include "core/table/table_selection.h"

#include <optional>

namespace core {

struct SelectionShapes {
    std::optional<Rect> headingVeil;
    std::optional<Rect> cellVeil;
    std::optional<Rect> current;
};

[[nodiscard]] SelectionShapes selectionShapes(const TableSelection &selection, const TableGeometry &table,
                                              const VisibleRange &painted);

// The cell of a selection row and column in table coordinates, inside its grid lines.
[[nodiscard]] Rect cellBox(const TableGeometry &table, GridCell cell);

} // namespace core
