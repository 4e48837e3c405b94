// Reads a CSV byte stream into a CsvTable: strict UTF-8 check, a leading
// byte-order mark dropped, then CsvParser. Feed blocks as they arrive, then
// call finish() once. Not thread-safe; use one reader per file, on one thread
// at a time. Never throws.
#pragma once

#include "core/spreadsheet/csv_parser.h"
#include "core/spreadsheet/csv_table.h"
#include "core/spreadsheet/utf8_validator.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

struct CsvResult
{
    CsvTable table;            // row 0 holds the headers, the others the data rows
    std::string errorMessage;  // the full text the viewer shows; empty on success
    [[nodiscard]] bool ok() const { return errorMessage.empty(); }
};

class CsvReader
{
public:
    // False once the stream has failed; later blocks are ignored.
    bool feed(std::string_view block);
    [[nodiscard]] CsvResult finish();

private:
    bool parse(std::string_view block);
    bool fail(std::string message);
    // Moves the line and column past valid text.
    void track(std::string_view valid);
    [[nodiscard]] std::string encodingError(std::uint64_t blockStart, std::string_view block);

    Utf8Validator m_validator;
    CsvParser m_parser;
    std::string m_head;        // the first bytes, until the byte-order mark is ruled out
    bool m_headDone = false;
    std::string m_error;
    std::string m_firstBytes;
    std::uint64_t m_fedBytes = 0;
    std::uint64_t m_line = 1;   // of the end of the checked text
    std::uint64_t m_column = 0; // characters after the last line break
};

// Reads the file at path the way the CSV viewer does, including its
// "File does not exist" and "CSV file is empty" outcomes.
[[nodiscard]] CsvResult readCsvFile(const std::string &path);

} // namespace core
