/*
 * Parses cell references by hand, layer on layer: a range is split into cells, and a cell into
 * column letters and a row number. A failure at one layer makes the whole result nullopt.
 */
#include "core/spreadsheet/cell_reference.h"

#include <algorithm>

namespace core {

std::optional<std::uint32_t> parseRowNumber(std::string_view text)
{
    // Seven digits suffice for the largest row, and 9999999 still fits 32 bits, so the sum below
    // cannot overflow.
    if (text.empty() || text.size() > 7)
        return std::nullopt;
    std::uint32_t row = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        row = row * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (row == 0 || row > kMaxSheetRow)
        return std::nullopt;
    return row;
}

std::optional<CellPosition> parseCellReference(std::string_view text)
{
    std::size_t i = 0;
    std::uint32_t column = 0;
    // Reading a fourth letter is enough to reject long columns: even "AAAA" is 18279, above the
    // limit.
    for (; i < text.size() && i < 4; ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        // Letters count from 1, with no zero digit: "AA" is 1 * 26 + 1 = 27.
        column = column * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
    }
    if (i == 0 || column > kMaxSheetColumn)
        return std::nullopt;
    const auto row = parseRowNumber(text.substr(i));
    if (!row)
        return std::nullopt;
    return CellPosition{*row, column};
}

std::optional<CellRange> parseCellRange(std::string_view text)
{
    const auto colon = text.find(':');
    const auto first = parseCellReference(text.substr(0, colon));
    const auto last = colon == std::string_view::npos ? first : parseCellReference(text.substr(colon + 1));
    if (!first || !last)
        return std::nullopt;
    // Rows and columns are ordered separately, so "B1:A2" becomes A1:B2.
    return CellRange{{std::min(first->row, last->row), std::min(first->column, last->column)},
                     {std::max(first->row, last->row), std::max(first->column, last->column)}};
}

} // namespace core
