/*
 * Presents a shared, read-only CSV table through the table interface by shifting rows: record 0
 * supplies the headings and data row n is record n + 1. Display and search text go through one
 * private helper, which turns numbers into text in the caller's scratch string, while typed values
 * bypass that formatting. Fields beyond a short record's end read as empty.
 */
#pragma once
// A parsed CSV file as a table: its first row gives the headings; a row shows as many
// values as there are headings, and empty cells where it has fewer.
#include "core/spreadsheet/csv_table.h"
#include "core/table/table_source.h"

#include <algorithm>
#include <memory>

namespace core {

class CsvTableSource final : public TableSource
{
public:
    explicit CsvTableSource(std::shared_ptr<const CsvTable> table) : m_table(std::move(table)) {}

    [[nodiscard]] std::size_t columnCount() const override
    {
        // The first record alone sets the width; a table without records has no columns, and its
        // field count is not asked for.
        return m_table->rowCount() > 0 ? m_table->fieldCount(0) : 0;
    }
    // The check keeps the unsigned subtraction from wrapping when there are no records; a lone
    // heading record gives 0 data rows.
    [[nodiscard]] std::size_t rowCount() const override { return m_table->rowCount() > 0 ? m_table->rowCount() - 1 : 0; }
    [[nodiscard]] std::size_t filledColumnCount(std::size_t row) const override
    {
        // Fields beyond the headings are cut off: with 3 headings, a record of 5 fields counts as
        // 3 and one of 2 as 2.
        return std::min(m_table->fieldCount(row + 1), columnCount());
    }
    [[nodiscard]] std::string_view heading(std::size_t column, std::string &scratch) const override
    {
        return text(0, column, scratch);
    }
    [[nodiscard]] std::string_view cell(std::size_t row, std::size_t column, std::string &scratch) const override
    {
        return text(row + 1, column, scratch);
    }

    [[nodiscard]] std::string_view searchText(std::size_t row, std::size_t column, std::string &scratch,
                                              bool numbers) const override
    {
        return text(row + 1, column, scratch, numbers);
    }

    [[nodiscard]] CellValue value(std::size_t row, std::size_t column, std::string &) const override
    {
        if (column >= m_table->fieldCount(row + 1))
            return {};
        const CsvValue v = m_table->value(row + 1, column);
        switch (v.kind) {
        case CsvValueKind::Integer: return {CellValue::Kind::Integer, {}, v.integer, 0};
        case CsvValueKind::Double: return {CellValue::Kind::Double, {}, 0, v.number};
        case CsvValueKind::Text: break;
        }
        return {CellValue::Kind::Text, v.text, 0, 0};
    }

private:
    [[nodiscard]] std::string_view text(std::size_t row, std::size_t field, std::string &scratch, bool numbers = true) const
    {
        if (field >= m_table->fieldCount(row))
            return {};
        const CsvValue value = m_table->value(row, field);
        if (value.kind == CsvValueKind::Text)
            return value.text;
        // Without numbers, a numeric field gives empty text and is never formatted.
        if (!numbers)
            return {};
        scratch.clear();
        m_table->appendTextForm(scratch, row, field);
        // The result views the scratch string, so it holds only until the caller changes or reuses
        // that string.
        return scratch;
    }

    std::shared_ptr<const CsvTable> m_table;
};

} // namespace core
