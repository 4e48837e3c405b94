// Splits CSV text into rows of typed fields, block by block.
// Separator ","; quote '"' opening only at a field's first character, with
// "" for a quote inside and any other character after a closing quote
// reopening the quoted text; rows end at CR LF or LF outside quoted text (a
// lone CR is an ordinary character); unquoted fields that read as numbers
// become numbers. Malformed quoting is never an error. Not thread-safe.
#pragma once

#include "core/spreadsheet/csv_table.h"

#include <cstddef>
#include <string_view>

namespace core {

class CsvParser
{
public:
    // Longest field kept. Checked after each block, while the field grows, so a
    // file of one endless field costs about this much memory, not the file's size twice.
    static constexpr std::size_t kMaxFieldBytes = std::size_t{64} << 20;

    // False when a field grew beyond kMaxFieldBytes.
    bool feed(std::string_view block);
    bool finish();

    [[nodiscard]] CsvTable takeTable() { return std::move(m_table); }

private:
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote, AfterQuoteCr };

    bool feedBlock(std::string_view block);
    bool endField(bool closedByQuote);
    bool endRow(bool closedByQuote);

    CsvTable m_table;
    State m_state = State::FieldStart;
    bool m_rowStarted = false;
};

} // namespace core
