/*
 * Turns the cell contents a spreadsheet stores into display text: numbers, serial dates, ISO dates
 * and escaped strings. Each public function appends to the caller's string and does not clear it.
 * Number and date text that cannot be read is passed on unchanged rather than dropped, and serial
 * dates outside the supported range fall back to the number form. Both date paths meet in
 * appendIsoDateTime, which works in milliseconds since 1970-01-01 and treats them as UTC.
 */
#include "core/spreadsheet/excel_value_text.h"

#include "core/spreadsheet/number_text.h"
#include "core/text/utf8_encode.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace core {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kDay0From1899 = -25'569; // 1899-12-30, in days from 1970-01-01
constexpr std::int64_t kDay0From1904 = -24'107; // 1904-01-01
// That is 100,000,000 days of 86,400,000 ms on either side of 1970-01-01.
constexpr double kMaxDateMs = 8.64e15;          // the range a date-time can hold
constexpr int kShortestExactDigits = 15;        // decimals this short are their own shortest form

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void appendTwoDigits(std::string &out, std::int64_t v)
{
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

// v must not be negative, as the zeros would go in front of the minus sign; a value longer than
// width is not cut.
void appendPadded(std::string &out, std::int64_t v, int width)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    for (int n = static_cast<int>(res.ptr - buf); n < width; ++n)
        out += '0';
    out.append(buf, res.ptr);
}

// Days since 1970-01-01 to a proleptic Gregorian date.
void civilFromDays(std::int64_t z, std::int64_t &y, int &m, int &d)
{
    // Counting from 0000-03-01 puts the leap day at the end of a year, and 146097 days make one
    // 400-year era. Day 0 becomes 719468: era 4, day 135080 of it, year 369, day 306 of that year,
    // which is 1 January. The year then gains one, because January belongs to the March-based year
    // before, giving 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    // The reverse of civilFromDays: January and February count as months 10 and 11 of the year
    // before. 1970-01-01 gives era 4, year 369, day 306 and so 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void appendTimeOfDay(std::string &out, std::int64_t ms)
{
    appendTwoDigits(out, ms / 3'600'000);
    out += ':';
    appendTwoDigits(out, ms / 60'000 % 60);
    out += ':';
    appendTwoDigits(out, ms / 1000 % 60);
}

// Milliseconds since 1970-01-01 UTC as 2024-03-05T14:30:00.000Z.
void appendIsoDateTime(std::string &out, std::int64_t ms)
{
    std::int64_t days = ms / kMsPerDay;
    std::int64_t rest = ms % kMsPerDay;
    // Division rounds toward zero, so times before 1970 need a step back: -1 ms becomes day -1
    // with 86,399,999 ms, the last moment of 1969-12-31.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    std::int64_t year;
    int month, day;
    civilFromDays(days, year, month, day);
    // Other years take a sign and six digits, 10000 as +010000; the sign is written apart so that
    // the padding follows it.
    if (year >= 0 && year <= 9999) {
        appendPadded(out, year, 4);
    } else {
        out += year < 0 ? '-' : '+';
        appendPadded(out, year < 0 ? -year : year, 6);
    }
    out += '-';
    appendTwoDigits(out, month);
    out += '-';
    appendTwoDigits(out, day);
    out += 'T';
    appendTimeOfDay(out, rest);
    out += '.';
    appendPadded(out, rest % 1000, 3);
    out += 'Z';
}

std::optional<std::int64_t> readInteger(std::string_view s)
{
    std::int64_t v = 0;
    // from_chars takes no leading plus. The whole text must be used up and fit 64 bits, or there
    // is no value.
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<double> readDouble(std::string_view s)
{
    double v = 0;
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

// A plain decimal such as 2.5 or -0.125 that already is its own display text:
// few enough digits to be the shortest form, no zeros to drop.
bool isOwnShortestForm(std::string_view s)
{
    std::size_t i = s[0] == '-' ? 1 : 0;
    const std::size_t intStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    const std::size_t intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && s[intStart] == '0') || i >= s.size() || s[i] != '.')
        return false;
    const std::size_t fracStart = ++i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    if (i != s.size() || i == fracStart || s.back() == '0')
        return false;
    const bool zeroInt = intDigits == 1 && s[intStart] == '0';
    std::size_t leadingZeros = 0;
    if (zeroInt)
        while (s[fracStart + leadingZeros] == '0')
            ++leadingZeros;
    if (leadingZeros >= 6) // below 1e-6 takes an exponent
        return false;
    // 0.00125 has three significant digits, as has 12.5. Up to 15 survive the trip through a
    // double, so such text needs no conversion.
    const std::size_t significant = zeroInt ? s.size() - fracStart - leadingZeros : intDigits + (s.size() - fracStart);
    return significant <= kShortestExactDigits;
}

// The code unit of an "_xHHHH_" escape at the start of s.
std::optional<std::uint32_t> escapeAt(std::string_view s)
{
    if (s.size() < 7 || s[0] != '_' || s[1] != 'x' || s[6] != '_')
        return std::nullopt;
    std::uint32_t v = 0;
    // All four hex digits must be read, so _x000D_ gives 13 and _x00G0_ is ordinary text.
    const auto res = std::from_chars(s.data() + 2, s.data() + 6, v, 16);
    if (res.ec != std::errc() || res.ptr != s.data() + 6)
        return std::nullopt;
    return v;
}

} // namespace

void appendStoredNumberText(std::string &out, std::string_view s)
{
    if (s.empty())
        return;
    const auto point = s.find('.');
    const bool hasExponent = s.find_first_of("eE") != std::string_view::npos;
    if (point == std::string_view::npos && !hasExponent) {
        // Whole numbers go through 64-bit integers because a double can lose digits above 2^53:
        // 9007199254740993 keeps its last digit. Those too large for 64 bits fall through to the
        // double below.
        if (const auto v = readInteger(s)) {
            appendIntegerText(out, *v);
            return;
        }
    } else if (point != std::string_view::npos &&
               s.find_first_not_of('0', point + 1) == std::string_view::npos) {
        const std::string_view whole = s.substr(0, point);
        if (whole.empty() || whole == "-" || whole == "+") {
            out += '0';
            return;
        }
        if (const auto v = readInteger(whole)) {
            appendIntegerText(out, *v);
            return;
        }
    } else if (!hasExponent && isOwnShortestForm(s)) {
        out += s;
        return;
    }
    if (const auto v = readDouble(s))
        appendDoubleText(out, *v);
    else
        out += s;
}

void appendStoredDateText(std::string &out, std::string_view stored, DateSystem system)
{
    if (stored == "0") {
        out += "00:00:00";
        return;
    }
    const auto value = readDouble(stored);
    // The negated test also catches NaN, which from_chars can read.
    if (!value || !(*value >= 0)) {
        appendStoredNumberText(out, stored); // no date before day zero
        return;
    }
    // Rounding absorbs digits lost in storage: 0.604166666 is 52,199,999.94 ms and becomes
    // 14:30:00, not 14:29:59.
    const double ms = std::round(*value * 24 * 3600 * 1000);
    if (*value < 1) {
        appendTimeOfDay(out, static_cast<std::int64_t>(ms));
        return;
    }
    const std::int64_t day0 = system == DateSystem::From1904 ? kDay0From1904 : kDay0From1899;
    // Serial 45356.5 in the 1899 system is noon on day 19787 after 1970-01-01, so
    // 2024-03-05T12:00:00.000Z. The range is tested on the double, before the cast, as converting
    // a value too big for the integer is undefined.
    const double total = static_cast<double>(day0 * kMsPerDay) + ms;
    if (!(std::abs(total) <= kMaxDateMs)) {
        appendStoredNumberText(out, stored);
        return;
    }
    std::int64_t when = static_cast<std::int64_t>(total);
    const bool withTime = stored.find('.') != std::string_view::npos && !stored.ends_with(".0");
    // Text without a point shows midnight even if its value has a fraction, as 453565e-1 does. The
    // double remainder rounds down for times before 1970 too.
    if (!withTime)
        when -= ((when % kMsPerDay) + kMsPerDay) % kMsPerDay;
    appendIsoDateTime(out, when);
}

void appendIsoDateCellText(std::string &out, std::string_view s)
{
    const auto number = [&](std::size_t at, std::size_t len) -> std::optional<int> {
        if (at + len > s.size())
            return std::nullopt;
        int v = 0;
        for (std::size_t i = at; i < at + len; ++i) {
            if (!isDigit(s[i]))
                return std::nullopt;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    // A bare time of day: HH:MM[:SS...]
    if (s.size() >= 5 && s[2] == ':') {
        const auto h = number(0, 2), m = number(3, 2);
        // Seconds are optional, 14:30 giving 14:30:00. A time that fails these tests goes on to
        // the date test, fails there and stays as written.
        const auto sec = s.size() >= 8 && s[5] == ':' ? number(6, 2) : std::optional<int>(0);
        if (h && m && sec && *h < 24 && *m < 60 && *sec < 60) {
            appendTimeOfDay(out, (*h * 3600 + *m * 60 + *sec) * std::int64_t{1000});
            return;
        }
    }
    const auto y = number(0, 4), mo = number(5, 2), d = number(8, 2);
    if (!y || !mo || !d || s[4] != '-' || s[7] != '-' || *mo < 1 || *mo > 12 || *d < 1 || *d > 31) {
        out += s;
        return;
    }
    std::int64_t ms = daysFromCivil(*y, *mo, *d) * kMsPerDay;
    if (s.size() > 10 && (s[10] == 'T' || s[10] == ' ')) {
        const auto h = number(11, 2), mi = number(14, 2);
        const auto sec = s.size() >= 19 && s[16] == ':' ? number(17, 2) : std::optional<int>(0);
        if (!h || !mi || !sec) {
            out += s;
            return;
        }
        ms += (*h * 3600 + *mi * 60 + *sec) * std::int64_t{1000};
        if (s.size() > 20 && s[19] == '.') {
            std::size_t i = 20;
            int scale = 100;
            // The scale falls 100, 10, 1 and then 0, so digits after the third add nothing: .1239
            // adds 123 ms.
            for (; i < s.size() && isDigit(s[i]); ++i, scale /= 10)
                ms += (s[i] - '0') * scale;
        }
    }
    appendIsoDateTime(out, ms);
}

void appendUnescapedText(std::string &out, std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto underscore = text.find('_', i);
        if (underscore == std::string_view::npos) {
            out.append(text.substr(i));
            return;
        }
        out.append(text.substr(i, underscore - i));
        i = underscore;
        const auto unit = escapeAt(text.substr(i));
        if (!unit) {
            out += '_';
            ++i;
            continue;
        }
        // The decoded character is not scanned again, so _x005F_x000D_ gives the literal text
        // _x000D_.
        i += 7;
        std::uint32_t cp = *unit;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            const auto low = escapeAt(text.substr(i));
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                // _xD83D__xDE00_ gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                i += 7;
            } else {
                // Half a pair has no UTF-8 form, so the replacement character stands in; i stays
                // put and a following escape is decoded by itself.
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
}

} // namespace core
