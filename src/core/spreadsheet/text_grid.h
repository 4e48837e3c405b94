// A rectangle of display texts from A1 to the last row and column holding a
// cell entry. Each row stores 4-byte text ids up to its own last entry (into
// a shared pool); everything past that, and every id 0, is the empty text,
// so sparse sheets cost little. Immutable once built; safe to read from any
// thread.
#pragma once

#include "core/spreadsheet/text_pool.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class TextGrid
{
public:
    TextGrid() = default;
    // rowStarts has one entry per row plus one; row r's ids are
    // cells[rowStarts[r] .. rowStarts[r + 1]).
    TextGrid(TextPool texts, std::vector<std::uint64_t> rowStarts, std::vector<std::uint32_t> cells, std::size_t columns)
        : m_texts(std::move(texts)), m_rowStarts(std::move(rowStarts)), m_cells(std::move(cells)), m_columns(columns) {}

    [[nodiscard]] std::size_t rowCount() const { return m_rowStarts.empty() ? 0 : m_rowStarts.size() - 1; }
    [[nodiscard]] std::size_t columnCount() const { return m_columns; }
    [[nodiscard]] bool empty() const { return rowCount() == 0; }
    [[nodiscard]] std::string_view cell(std::size_t row, std::size_t column) const
    {
        const std::uint64_t at = m_rowStarts[row] + column;
        return at < m_rowStarts[row + 1] ? m_texts.view(m_cells[at]) : std::string_view();
    }

    // Columns of `row` up to its last stored text; every column after it is empty.
    [[nodiscard]] std::size_t storedWidth(std::size_t row) const
    {
        return static_cast<std::size_t>(m_rowStarts[row + 1] - m_rowStarts[row]);
    }

    [[nodiscard]] std::vector<std::string> rowTexts(std::size_t row) const;
    [[nodiscard]] std::vector<std::vector<std::string>> toRows() const;

private:
    TextPool m_texts;
    std::vector<std::uint64_t> m_rowStarts;
    std::vector<std::uint32_t> m_cells;
    std::size_t m_columns = 0;
};

} // namespace core
