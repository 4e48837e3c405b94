// Text forms of numbers as the spreadsheet viewers show them.
// Pure functions; safe from any thread; never throw.
#pragma once

#include <cstdint>
#include <string>

namespace core {

// Shortest digits that read back as the same double, in plain notation for
// magnitudes in [1e-6, 1e21) and exponent notation otherwise ("1e+21",
// "1.5e-7"); whole values get ".0" ("3.0"); "NaN", "Infinity", "-Infinity",
// "-0.0".
void appendDoubleText(std::string &out, double value);
[[nodiscard]] std::string doubleText(double value);

// At most what appendDoubleText writes for `value`, found without writing it: how many
// digits, and whether a minus, a point and an exponent (its mark and sign) may come.
// False for NaN and the infinities, whose texts are words.
struct NumberTextBound {
    int digits = 0;
    bool minus = false, point = false, exponent = false;
};
[[nodiscard]] bool doubleTextBound(double value, NumberTextBound &bound);

void appendIntegerText(std::string &out, std::int64_t value);
// The digits appendIntegerText writes, without the minus.
[[nodiscard]] int integerTextDigits(std::int64_t value);
[[nodiscard]] std::string integerText(std::int64_t value);

} // namespace core
