// The parsed rows of a CSV file: texts in a few large blocks, numbers inline,
// one 12-byte record per field. Rows keep the field counts the file has.
// Immutable once handed out by CsvReader; safe to read from any thread then.
#pragma once

#include "core/spreadsheet/chunked_vector.h"
#include "core/spreadsheet/text_chunks.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class CsvValueKind : std::uint8_t { Text, Integer, Double };

struct CsvValue
{
    CsvValueKind kind = CsvValueKind::Text;
    std::string_view text;      // for Text; valid while the table lives
    std::int64_t integer = 0;   // for Integer
    double number = 0;          // for Double
};

class CsvTable
{
public:
    CsvTable() { m_rowStarts.push_back(0); }

    [[nodiscard]] std::size_t rowCount() const { return m_rowStarts.size() - 1; }
    [[nodiscard]] std::size_t fieldCount(std::size_t row) const { return m_rowStarts[row + 1] - m_rowStarts[row]; }
    [[nodiscard]] std::size_t totalFieldCount() const { return m_cells.size(); }
    [[nodiscard]] CsvValue value(std::size_t row, std::size_t field) const;

    // The text form: texts unchanged, numbers in their canonical spelling.
    [[nodiscard]] std::string textForm(std::size_t row, std::size_t field) const;
    void appendTextForm(std::string &out, std::size_t row, std::size_t field) const;
    [[nodiscard]] std::vector<std::string> rowTextForms(std::size_t row) const;

    // Building, used by CsvParser.
    [[nodiscard]] TextChunks &texts() { return m_texts; }
    void addText(TextRef ref);
    void addInteger(std::int64_t value);
    void addDouble(double value);
    void endRow();

private:
    // A text's length, or one of the two tags for numbers.
    static constexpr std::uint32_t kIntegerTag = 0xFFFFFFFFu;
    static constexpr std::uint32_t kDoubleTag = 0xFFFFFFFEu;

    struct Cell
    {
        std::uint32_t low;  // text location, integer or double bits, in two halves
        std::uint32_t high;
        std::uint32_t lengthOrTag;
    };
    static_assert(sizeof(Cell) == 12);

    static Cell makeCell(std::uint64_t payload, std::uint32_t lengthOrTag)
    {
        return Cell{static_cast<std::uint32_t>(payload), static_cast<std::uint32_t>(payload >> 32), lengthOrTag};
    }

    TextChunks m_texts;
    ChunkedVector<Cell> m_cells;
    ChunkedVector<std::uint64_t> m_rowStarts;
};

} // namespace core
