/*
 * Maps table rows onto a shared, read-only grid, with grid row 0 as headings and data row n at
 * grid row n + 1. Texts come straight from the grid, so the scratch strings go unused.
 */
#pragma once
// A workbook sheet as a table: the grid's first row gives the headings.
#include "core/spreadsheet/text_grid.h"
#include "core/table/table_source.h"

#include <algorithm>
#include <memory>

namespace core {

class GridTableSource final : public TableSource
{
public:
    explicit GridTableSource(std::shared_ptr<const TextGrid> grid) : m_grid(std::move(grid)) {}

    [[nodiscard]] std::size_t columnCount() const override { return m_grid->columnCount(); }
    // An empty grid must not reach the subtraction, which would wrap around to a huge row count.
    [[nodiscard]] std::size_t rowCount() const override { return m_grid->rowCount() > 0 ? m_grid->rowCount() - 1 : 0; }
    [[nodiscard]] std::size_t filledColumnCount(std::size_t row) const override
    {
        // Limits a row's stored width to the grid's column count, so callers looping up to it stay
        // within the columns.
        return std::min(m_grid->storedWidth(row + 1), m_grid->columnCount());
    }
    [[nodiscard]] std::string_view heading(std::size_t column, std::string &) const override
    {
        return m_grid->cell(0, column);
    }
    [[nodiscard]] std::string_view cell(std::size_t row, std::size_t column, std::string &) const override
    {
        return m_grid->cell(row + 1, column);
    }

private:
    std::shared_ptr<const TextGrid> m_grid;
};

} // namespace core
