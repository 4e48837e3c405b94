// Which number formats make a stored number a date or time. Pure functions.
#pragma once

#include <cstdint>
#include <string_view>

namespace core {

// Built-in formats 14-22 and 45-47.
[[nodiscard]] bool isBuiltInDateFormat(std::uint32_t formatId);

// True when the first section of a format code holds y, m, d, h or s, in either
// case, outside quoted text, backslash escapes, a scientific format's E+ or E-
// and bracketed colour, condition or locale tags ([h], [mm] and [ss]
// elapsed-time tags do count, in either case).
[[nodiscard]] bool isDateFormatCode(std::string_view code);

} // namespace core
