// Texts the spreadsheet viewers show for their failures.
#pragma once

#include <string_view>

namespace core {

inline constexpr std::string_view kExcelFailurePrefix = "Failed to open Excel file: ";
// Of a sheet chosen after the workbook opened: the prefix, the sheet's name, ": " and the error.
inline constexpr std::string_view kExcelSheetFailurePrefix = "Failed to open sheet ";
inline constexpr std::string_view kExcelUnsupported =
    "Unsupported operation: Excel format unsupported. Only .xlsx files are supported";
inline constexpr std::string_view kExcelNoSheets =
    "Invalid argument(s): \nDamaged Excel file: Corrupted Excel file.\n";

inline constexpr std::string_view kCsvPickFailurePrefix = "Failed to pick file: ";
inline constexpr std::string_view kCsvFileMissing = "File does not exist";
inline constexpr std::string_view kCsvEmpty = "CSV file is empty";
inline constexpr std::string_view kCsvProcessingPrefix = "Error processing CSV: ";

} // namespace core
