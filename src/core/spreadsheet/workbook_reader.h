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

// What reading one workbook may cost, all its parts read together. (A sheet parsed a second
// time for the exact text of a late error is judged on the budgets left before the first.)
struct WorkbookLimits
{
    // XML elements parsed: parsing costs about 95 ns an element, twice that for a sheet's
    // cells, so the costliest workbook within the limits is answered in seven seconds or so
    // on two cores. A sheet like the benchmark's (20 columns, two elements and 40 bytes a
    // cell) may have some 680,000 rows before the byte limit below.
    std::uint64_t elements = 32'000'000;
    // Bytes inflated: bounds the inflating itself, and the parsing of text with few elements.
    std::uint64_t inflatedBytes = std::uint64_t{512} << 20;
};

// The first sheet.
[[nodiscard]] WorkbookResult readWorkbook(std::string_view bytes, const WorkbookLimits &limits = {});
// The sheet at `index` in sheetNames; an index past the last sheet is an error.
[[nodiscard]] WorkbookResult readWorkbookSheet(std::string_view bytes, std::size_t index,
                                               const WorkbookLimits &limits = {});
// The sheet names only; no sheet is decoded.
[[nodiscard]] WorkbookResult readWorkbookSheetNames(std::string_view bytes, const WorkbookLimits &limits = {});

// True for a compound file holding an encrypted package: a workbook saved with a password.
[[nodiscard]] bool isEncryptedPackage(std::string_view bytes);

inline constexpr std::string_view kPasswordProtectedCause = "The workbook is password-protected";

// Read the file at path whole, then decode it as above.
[[nodiscard]] WorkbookResult readWorkbookFile(const std::string &path);
[[nodiscard]] WorkbookResult readWorkbookSheetFile(const std::string &path, std::size_t index);
[[nodiscard]] WorkbookResult readWorkbookSheetNamesFile(const std::string &path);

} // namespace core
