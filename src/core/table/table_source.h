#pragma once
// What the data table shows: a heading row and data rows of display texts.
// Implementations are read-only after construction, so several threads may read at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// A cell as a source holds it: a text, or a number that is written out only when its text is asked for.
struct CellValue {
    enum class Kind : std::uint8_t { Text, Integer, Double };
    Kind kind = Kind::Text;
    std::string_view text;
    std::int64_t integer = 0;
    double number = 0;
};

class TableSource
{
public:
    virtual ~TableSource() = default;
    // Columns after the row-number column; one per heading.
    [[nodiscard]] virtual std::size_t columnCount() const = 0;
    [[nodiscard]] virtual std::size_t rowCount() const = 0;
    // The text of a heading or a data cell. The view points into the table or into
    // `scratch`; it stays valid until `scratch` changes. Missing cells are empty.
    [[nodiscard]] virtual std::string_view heading(std::size_t column, std::string &scratch) const = 0;
    [[nodiscard]] virtual std::string_view cell(std::size_t row, std::size_t column, std::string &scratch) const = 0;
    // As cell(), but a source that knows a cell holds a number may answer empty for it
    // when `numbers` is false: a search for a text no number shows skips the formatting.
    [[nodiscard]] virtual std::string_view searchText(std::size_t row, std::size_t column, std::string &scratch,
                                                      bool numbers) const
    {
        (void)numbers;
        return cell(row, column, scratch);
    }
    // The cell as held; a source that keeps numbers as numbers gives them unwritten, for
    // cell() writes them exactly as appendIntegerText and appendDoubleText do.
    [[nodiscard]] virtual CellValue value(std::size_t row, std::size_t column, std::string &scratch) const
    {
        return {CellValue::Kind::Text, cell(row, column, scratch)};
    }
    // Columns of a data row that may hold a text; the cells after them are empty.
    [[nodiscard]] virtual std::size_t filledColumnCount(std::size_t row) const { (void)row; return columnCount(); }
};

} // namespace core
