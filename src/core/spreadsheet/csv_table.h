// The parsed rows of a CSV file: texts in a few large blocks, numbers inline,
// one 12-byte record per field. Rows keep the field counts the file has.
// Empty fields at a row's end share one record, and a blank row (one empty
// field) has none: it costs two bits.
// Immutable once handed out by CsvReader; safe to read from any thread then.
#pragma once

#include "core/spreadsheet/chunked_vector.h"
#include "core/spreadsheet/text_chunks.h"

#include <bit>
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

    [[nodiscard]] std::size_t rowCount() const { return m_rowCount; }
    [[nodiscard]] std::size_t fieldCount(std::size_t row) const
    {
        if (isBlank(row))
            return 1;
        const std::size_t stored = storedIndex(row);
        const std::uint64_t end = m_rowStarts[stored + 1];
        if (end & kEmptyRowFlag)
            return static_cast<std::size_t>(end >> kEmptyCountShift & kMaxEmptyRowFields);
        const std::uint64_t begin = m_rowStarts[stored] & kOffsetMask;
        const Cell &last = m_cells[end - 1];
        return last.lengthOrTag == kEmptyRunTag ? end - begin - 1 + last.low : end - begin;
    }
    [[nodiscard]] std::size_t totalFieldCount() const { return m_fieldCount; }
    // Records held: at most one per field.
    [[nodiscard]] std::size_t recordCount() const { return m_cells.size(); }
    [[nodiscard]] CsvValue value(std::size_t row, std::size_t field) const;

    // The text form: texts unchanged, numbers in their canonical spelling.
    [[nodiscard]] std::string textForm(std::size_t row, std::size_t field) const;
    void appendTextForm(std::string &out, std::size_t row, std::size_t field) const;
    [[nodiscard]] std::vector<std::string> rowTextForms(std::size_t row) const;

    // Building, used by CsvParser.
    [[nodiscard]] TextChunks &texts() { return m_texts; }
    void addText(TextRef ref);
    void addEmpty() { ++m_pendingEmpty; }
    void addInteger(std::int64_t value);
    void addDouble(double value);
    void endRow();

private:
    // A text's length, or one of the tags for numbers and for a row's trailing empty
    // fields (their count in `low`; only ever a row's last record, and never its only one
    // for fewer than two fields).
    static constexpr std::uint32_t kIntegerTag = 0xFFFFFFFFu;
    static constexpr std::uint32_t kDoubleTag = 0xFFFFFFFEu;
    static constexpr std::uint32_t kEmptyRunTag = 0xFFFFFFFDu;

    // A row start is the offset of the row's first record; the start after a row of empty
    // fields only (a common short one) holds their count and a flag instead of a record.
    static constexpr std::uint64_t kEmptyRowFlag = std::uint64_t{1} << 63;
    static constexpr int kEmptyCountShift = 40;
    static constexpr std::uint64_t kMaxEmptyRowFields = (std::uint64_t{1} << 23) - 1;
    static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kEmptyCountShift) - 1;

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

    [[nodiscard]] bool isBlank(std::size_t row) const { return (m_blankBits[row >> 6] >> (row & 63)) & 1u; }
    // The row's place among the rows that have records.
    [[nodiscard]] std::size_t storedIndex(std::size_t row) const
    {
        const std::uint64_t below = m_blankBits[row >> 6] & ((std::uint64_t{1} << (row & 63)) - 1);
        return row - m_blanksBefore[row >> 6] - static_cast<std::size_t>(std::popcount(below));
    }
    void addRow(bool blank);
    void push(const Cell &cell);

    TextChunks m_texts;
    ChunkedVector<Cell> m_cells;
    ChunkedVector<std::uint64_t> m_rowStarts; // of the rows not blank, and the end
    ChunkedVector<std::uint64_t, 12> m_blankBits;   // a bit per row, set for a blank row
    ChunkedVector<std::uint64_t, 12> m_blanksBefore; // blank rows before each word of bits
    std::size_t m_rowCount = 0;
    std::size_t m_blankCount = 0;
    std::size_t m_fieldCount = 0;
    std::uint64_t m_pendingEmpty = 0; // empty fields of the open row not yet recorded
};

} // namespace core
