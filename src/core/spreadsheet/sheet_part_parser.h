// Parses a worksheet part into a sheet handler on two cores. The inflated rows are cut
// into slices at row starts; each slice is parsed by its own expat parser into its own
// handler on a worker, and the results are absorbed in file order, so the grid is the one
// a single pass would build. A part whose head does not allow this (another encoding, a
// document type declaration, no rows) is parsed on in one pass from the bytes already
// read; one whose slices do not parse on their own is parsed again in one pass, which also
// gives the exact error text.
#pragma once

#include "core/spreadsheet/sheet_handler.h"
#include "core/spreadsheet/xlsx_package.h"

#include <string>
#include <string_view>

namespace core {

// Empty on success; otherwise the error text, as parseXmlPart gives it.
[[nodiscard]] std::string parseSheetPart(const XlsxPackage &package, std::string_view name, SheetHandler &sheet,
                                         const SheetHandler::Context &context);

} // namespace core
