// Display texts of stored workbook values. Pure functions that append to out;
// never throw. A text they cannot read is shown as stored.
#pragma once

#include <string>
#include <string_view>

namespace core {

enum class DateSystem { From1899, From1904 };

// A stored number with no format applied: integers as integers ("3.0" shows
// 3), other values in their shortest double form (1E+3 shows 1000.0).
void appendStoredNumberText(std::string &out, std::string_view stored);

// A stored number whose style is a date or time format: 00:00:00 for "0",
// HH:MM:SS below 1, otherwise an ISO 8601 UTC date-time counted from the
// date system's day zero (at midnight unless the text has a fraction).
void appendStoredDateText(std::string &out, std::string_view stored, DateSystem system);

// A value of the ISO 8601 date cell type, in the same forms as dates.
void appendIsoDateCellText(std::string &out, std::string_view stored);

// Text with the "_xHHHH_" escapes of the format decoded.
void appendUnescapedText(std::string &out, std::string_view text);

} // namespace core
