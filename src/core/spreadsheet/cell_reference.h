// Cell references of sheet files ("C5", ranges "A1:B2"), checked against the
// largest sheet the format allows. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace core {

inline constexpr std::uint32_t kMaxSheetRow = 1048576;
inline constexpr std::uint32_t kMaxSheetColumn = 16384; // XFD

struct CellPosition
{
    std::uint32_t row = 0;    // 1-based
    std::uint32_t column = 0; // 1-based
};

struct CellRange
{
    CellPosition first;
    CellPosition last;
};

// A row number 1..kMaxSheetRow, or nullopt.
[[nodiscard]] std::optional<std::uint32_t> parseRowNumber(std::string_view text);
// Column letters followed by a row number, both in range, or nullopt.
[[nodiscard]] std::optional<CellPosition> parseCellReference(std::string_view text);
// "A1:B2" or a single cell; corners put in order.
[[nodiscard]] std::optional<CellRange> parseCellRange(std::string_view text);

} // namespace core
