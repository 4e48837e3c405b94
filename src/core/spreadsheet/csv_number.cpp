/*
 * Reads a table field as a 64-bit integer, a double or no number at all. parseCsvNumber trims
 * white space, takes off one sign and then chooses by shape: plain or hexadecimal digits go to
 * parseInteger, two exact words are matched directly, and the rest goes to parseDecimal. That one
 * checks the syntax itself, then uses a quick exact division where it can and std::from_chars
 * elsewhere. The sign travels separately as a flag and is applied at the end.
 */
#include "core/spreadsheet/csv_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace core {
namespace {

using Number = std::variant<CsvNoNumber, std::int64_t, double>;

// Integers up to 2^53 and powers of ten up to 10^22 are exact as doubles, which the short path in
// parseDecimal depends on.
constexpr std::uint64_t kMaxExactMantissa = 1ull << 53;
constexpr int kMaxExactPower = 22;
constexpr std::array<double, kMaxExactPower + 1> kPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isAsciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length of a Unicode white-space character at the start of s, or 0.
std::size_t leadingUnicodeSpace(std::string_view s)
{
    // char may be signed, in which case bytes from 0x80 up would compare as negative numbers.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() >= 2 && b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0))
        return 2;
    if (s.size() < 3)
        return 0;
    const unsigned c0 = b(0), c1 = b(1), c2 = b(2);
    if (c0 == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;               // U+1680
    if (c0 == 0xE2 && c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF))
        return 3;                                                        // U+2000-200A, 2028, 2029, 202F
    if (c0 == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;                // U+205F
    if (c0 == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;                // U+3000
    if (c0 == 0xEF && c1 == 0xBB && c2 == 0xBF) return 3;                // U+FEFF
    return 0;
}

std::size_t trailingUnicodeSpace(std::string_view s)
{
    // The length must match exactly: the tail C2 A0 41 starts with a two-byte space but ends in a
    // letter, so 2 is returned where 3 is asked for, and nothing is trimmed.
    for (std::size_t len : {2u, 3u})
        if (s.size() >= len && leadingUnicodeSpace(s.substr(s.size() - len)) == len)
            return len;
    return 0;
}

Number parseInteger(std::string_view s, bool negative)
{
    std::uint64_t magnitude = 0;
    // The negative side reaches one further, to 2^63.
    const std::uint64_t limit = negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        for (char c : s.substr(2)) {
            const int v = hexValue(c);
            if (v < 0)
                return CsvNoNumber{};
            if (magnitude > (limit - v) / 16)
                return CsvNoNumber{};
            magnitude = magnitude * 16 + v;
        }
    } else {
        for (char c : s) {
            const unsigned v = static_cast<unsigned>(c - '0');
            // Tested before multiplying, so the magnitude never passes the limit. For a positive
            // number at 922337203685477580, a next digit 7 still fits, while 8 lowers the quotient
            // to ...579 and is refused.
            if (magnitude > (limit - v) / 10)
                return CsvNoNumber{};
            magnitude = magnitude * 10 + v;
        }
    }
    // Negated while unsigned, since 2^63 has no positive signed counterpart.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

bool isIntegerShaped(std::string_view s)
{
    if (s.empty())
        return false;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        for (char c : s.substr(2))
            if (hexValue(c) < 0)
                return false;
        return true;
    }
    for (char c : s)
        if (!isDigit(c))
            return false;
    return true;
}

// Whether digits with an optional point and exponent (checked already) are below 1 in
// magnitude, whatever their length; counts saturate far beyond any double's range.
bool belowOne(std::string_view s)
{
    // Small enough that ten times it plus a digit still fits 64 bits, so the exponent loop below
    // cannot overflow.
    constexpr std::int64_t kFar = std::int64_t{1} << 50;
    std::size_t i = 0;
    std::int64_t integerDigits = 0, leadingZeros = 0;
    for (; i < s.size() && isDigit(s[i]); ++i)
        if (integerDigits > 0 || s[i] != '0')
            integerDigits = std::min(integerDigits + 1, kFar);
    // Zeros after the point matter only when no significant digit came before it: "0.00123" has
    // two and gives power -3, while "123.4" gives 2.
    if (integerDigits == 0 && i < s.size() && s[i] == '.')
        for (++i; i < s.size() && s[i] == '0'; ++i)
            leadingZeros = std::min(leadingZeros + 1, kFar);
    // The power of ten of the first significant digit.
    std::int64_t power = integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1);
    const std::size_t e = s.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::size_t j = e + 1;
        const bool negative = j < s.size() && s[j] == '-';
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        std::int64_t exponent = 0;
        for (; j < s.size(); ++j)
            exponent = std::min(exponent * 10 + (s[j] - '0'), kFar);
        // The exponent shifts that power: "1e-400" ends at -400 and is below 1, but "0.001e400"
        // ends at 397 and is not.
        power += negative ? -exponent : exponent;
    }
    return power < 0;
}

// Digits with an optional point and exponent; sign already removed.
Number parseDecimal(std::string_view s, bool negative)
{
    std::size_t i = 0;
    std::uint64_t mantissa = 0;
    // Wide enough for any field a table can hold (up to 4 GiB).
    std::uint64_t significant = 0, dropped = 0, fraction = 0;
    bool anyDigit = false;
    // Adds a digit to the mantissa and returns whether it was kept. Nineteen digits always fit 64
    // bits; later ones are only counted as dropped. Leading zeros leave the mantissa at 0 and so
    // do not use up the nineteen.
    const auto take = [&](char c) {
        anyDigit = true;
        if (significant >= 19) {
            ++dropped;
            return false;
        }
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        if (mantissa != 0)
            ++significant;
        return true;
    };
    for (; i < s.size() && isDigit(s[i]); ++i)
        take(s[i]);
    if (i < s.size() && s[i] == '.') {
        // Kept zeros count as fraction digits too: "0.005" becomes mantissa 5 with fraction 3.
        for (++i; i < s.size() && isDigit(s[i]); ++i)
            if (take(s[i]))
                ++fraction;
    }
    if (!anyDigit)
        return CsvNoNumber{};
    bool hasExponent = false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        // An exponent mark needs at least one digit after its sign, so "1e" and "1e+" are no
        // numbers.
        if (j >= s.size() || !isDigit(s[j]))
            return CsvNoNumber{};
        hasExponent = true;
        i = s.size();
        for (std::size_t k = j; k < s.size(); ++k)
            if (!isDigit(s[k]))
                return CsvNoNumber{};
    }
    if (i != s.size())
        return CsvNoNumber{};
    // Mantissa and divisor are both exact here, so the single division rounds once and gives the
    // nearest double: "12.5" is 125 / 10. Dropped digits or an exponent need the full conversion.
    if (!hasExponent && dropped == 0 && mantissa <= kMaxExactMantissa &&
        fraction <= static_cast<std::uint64_t>(kMaxExactPower)) {
        const double v = static_cast<double>(mantissa) / kPowersOfTen[fraction];
        return negative ? -v : v;
    }
    double value = 0;
    // The syntax was checked above, so the words for infinity and NaN that from_chars accepts do
    // not get this far.
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the limit it tends to.
        value = belowOne(s) ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        return CsvNoNumber{};
    }
    // Negating a zero keeps its sign, so "-0.0" stays a negative zero, whereas "-0" is
    // integer-shaped and becomes plain integer 0.
    return negative ? -value : value;
}

} // namespace

std::string_view trimWhiteSpace(std::string_view text)
{
    // One character per round, as ASCII and Unicode spaces may alternate.
    for (;;) {
        if (!text.empty() && isAsciiSpace(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
        else if (const std::size_t n = leadingUnicodeSpace(text))
            text.remove_prefix(n);
        else
            break;
    }
    for (;;) {
        if (!text.empty() && isAsciiSpace(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
        else if (const std::size_t n = trailingUnicodeSpace(text))
            text.remove_suffix(n);
        else
            break;
    }
    return text;
}

std::variant<CsvNoNumber, std::int64_t, double> parseCsvNumber(std::string_view field)
{
    std::string_view s = trimWhiteSpace(field);
    if (s.empty())
        return CsvNoNumber{};
    bool negative = false;
    // Just one sign is taken: "+-5" leaves "-5", which neither parser accepts.
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Integer-shaped text is settled here, even when it overflows: "9223372036854775808" is no
    // number, but with ".0" added it becomes a double.
    if (isIntegerShaped(s))
        return parseInteger(s, negative);
    // Matched by exact case, with the sign ignored: "-NaN" is accepted and "nan" is not.
    if (s == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (s == "Infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return parseDecimal(s, negative);
}

} // namespace core
