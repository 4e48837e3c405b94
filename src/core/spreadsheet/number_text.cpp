#include "core/spreadsheet/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace core {
namespace {

constexpr int kPlainMaxPoint = 21;  // 1e21 and above use an exponent
constexpr int kPlainMinPoint = -6;  // below 1e-6 uses an exponent (point > this)

} // namespace

void appendDoubleText(std::string &out, double value)
{
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    if (value == 0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    if (value < 0) {
        out += '-';
        value = -value;
    }
    // Shortest round-trip digits in the form d[.ddd]e[+-]x.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char *end = res.ptr;
    const char *e = buf;
    while (e < end && *e != 'e')
        ++e;
    char digits[24];
    int digitCount = 0;
    for (const char *p = buf; p < e; ++p)
        if (*p != '.')
            digits[digitCount++] = *p;
    // to_chars writes no terminating zero: read the exponent only from what it wrote.
    int exponent = 0;
    const char *expBegin = e + 1;
    if (expBegin < end && *expBegin == '+')
        ++expBegin;
    std::from_chars(expBegin, end, exponent);
    const int point = exponent + 1; // digits before the decimal point

    if (point > 0 && point <= kPlainMaxPoint) {
        if (digitCount <= point) {
            out.append(digits, digitCount);
            out.append(point - digitCount, '0');
            out += ".0";
        } else {
            out.append(digits, point);
            out += '.';
            out.append(digits + point, digitCount - point);
        }
    } else if (point <= 0 && point > kPlainMinPoint) {
        out += "0.";
        out.append(-point, '0');
        out.append(digits, digitCount);
    } else {
        out += digits[0];
        if (digitCount > 1) {
            out += '.';
            out.append(digits + 1, digitCount - 1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        appendIntegerText(out, std::abs(exponent));
    }
}

bool doubleTextBound(double value, NumberTextBound &bound)
{
    if (!std::isfinite(value))
        return false;
    bound = {};
    bound.minus = std::signbit(value);
    bound.point = true;
    if (value == 0) {
        bound.digits = 2; // "0.0"
        return true;
    }
    constexpr int kMostDigits = 17; // of a shortest round-trip double
    // The binary exponent places the decimal one within two powers of ten, cheaper than a
    // logarithm; the shortest digits may also round up into the next power: every exponent
    // the value may have is taken.
    constexpr double kLog10Of2 = 0.30102999566398120;
    int binary = 0;
    (void)std::frexp(value, &binary); // |value| in [2^(binary - 1), 2^binary)
    const int lowest = int(std::floor((binary - 1) * kLog10Of2));
    const int highest = int(std::floor(binary * kLog10Of2)) + 1;
    for (int exponent = lowest; exponent <= highest; ++exponent) {
        const int point = exponent + 1;
        int digits = 0;
        if (point > 0 && point <= kPlainMaxPoint) {
            digits = std::max(kMostDigits, point + 1);
        } else if (point <= 0 && point > kPlainMinPoint) {
            digits = 1 - point + kMostDigits;
        } else {
            const int magnitude = std::abs(exponent);
            digits = kMostDigits + (magnitude >= 100 ? 3 : magnitude >= 10 ? 2 : 1);
            bound.exponent = true;
        }
        bound.digits = std::max(bound.digits, digits);
    }
    return true;
}

std::string doubleText(double value)
{
    std::string out;
    appendDoubleText(out, value);
    return out;
}

void appendIntegerText(std::string &out, std::int64_t value)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

int integerTextDigits(std::int64_t value)
{
    // The magnitude as unsigned, so that the least value has one too; compared, not divided.
    const std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    int digits = 1;
    for (std::uint64_t power = 10; digits < 20 && magnitude >= power; power *= 10)
        ++digits;
    return digits;
}

std::string integerText(std::int64_t value)
{
    std::string out;
    appendIntegerText(out, value);
    return out;
}

} // namespace core
