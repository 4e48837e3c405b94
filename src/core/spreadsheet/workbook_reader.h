// Decodes an XLSX workbook: the sheet names in workbook order and the display
// texts of one sheet, the first unless another is asked for. Only that sheet's
// part is read, with the workbook, its relationships, shared strings and styles.
//
// Pure function of its input: call it from any thread, for instance a worker
// holding its own copy of the file's bytes. Never throws; failures come back
// as the text the viewer shows after kExcelFailurePrefix.
#pragma once

#include "core/spreadsheet/text_grid.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct WorkbookResult
{
    std::vector<std::string> sheetNames;
    TextGrid sheet;             // row 0 is the heading row; empty for a sheet without cells
    std::size_t sheetIndex = 0; // of the decoded sheet, in sheetNames
    std::string error;     // empty on success
    // Why the decoding failed, for the log, when the error text the viewer shows does not say
    // it (such as "The workbook is password-protected"); otherwise empty.
    std::string cause;
    [[nodiscard]] bool ok() const { return error.empty(); }
};

// What the parts read may inflate to together. The densest XML (a tiny element every
// few bytes) parses at about 30 MB/s on one busy core, so any workbook is answered within
// about ten seconds; large real sheets (200,000 rows of 20 cells) hold 150 MiB.
inline constexpr std::uint64_t kMaxInflatedWorkbookBytes = std::uint64_t{192} << 20;

// The first sheet.
[[nodiscard]] WorkbookResult readWorkbook(std::string_view bytes,
                                          std::uint64_t maxInflatedBytes = kMaxInflatedWorkbookBytes);
// The sheet at `index` in sheetNames; an index past the last sheet is an error.
[[nodiscard]] WorkbookResult readWorkbookSheet(std::string_view bytes, std::size_t index,
                                               std::uint64_t maxInflatedBytes = kMaxInflatedWorkbookBytes);
// The sheet names only; no sheet is decoded.
[[nodiscard]] WorkbookResult readWorkbookSheetNames(std::string_view bytes,
                                                    std::uint64_t maxInflatedBytes = kMaxInflatedWorkbookBytes);

// True for a compound file holding an encrypted package: a workbook saved with a password.
[[nodiscard]] bool isEncryptedPackage(std::string_view bytes);

inline constexpr std::string_view kPasswordProtectedCause = "The workbook is password-protected";

// Read the file at path whole, then decode it as above.
[[nodiscard]] WorkbookResult readWorkbookFile(const std::string &path);
[[nodiscard]] WorkbookResult readWorkbookSheetFile(const std::string &path, std::size_t index);
[[nodiscard]] WorkbookResult readWorkbookSheetNamesFile(const std::string &path);

} // namespace core
