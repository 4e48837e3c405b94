// Reading an unquoted CSV field as a number. Pure; never throws.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

namespace core {

struct CsvNoNumber {};

// The field with white space around it removed, read first as a 64-bit
// integer (optional sign; decimal digits, or hexadecimal after "0x"), then
// as a double (digits, point, exponent; NaN; Infinity). Integer-shaped text
// that does not fit 64 bits is no number, so it stays text as written.
[[nodiscard]] std::variant<CsvNoNumber, std::int64_t, double> parseCsvNumber(std::string_view field);

// The field without the white space at both ends (ASCII and Unicode).
[[nodiscard]] std::string_view trimWhiteSpace(std::string_view text);

} // namespace core
