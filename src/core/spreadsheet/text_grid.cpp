/*
 * Copies rows out as owned strings, padded to the full column count, so unlike in the grid each
 * empty position costs a string.
 */
#include "core/spreadsheet/text_grid.h"

namespace core {

std::vector<std::string> TextGrid::rowTexts(std::size_t row) const
{
    std::vector<std::string> texts;
    texts.reserve(m_columns);
    for (std::size_t c = 0; c < m_columns; ++c)
        texts.emplace_back(cell(row, c));
    return texts;
}

std::vector<std::vector<std::string>> TextGrid::toRows() const
{
    std::vector<std::vector<std::string>> rows;
    rows.reserve(rowCount());
    for (std::size_t r = 0; r < rowCount(); ++r)
        rows.push_back(rowTexts(r));
    return rows;
}

} // namespace core
