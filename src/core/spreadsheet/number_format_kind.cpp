/*
 * Decides whether a number format makes a stored number a date or time, from its built-in id or
 * from its code. The code is scanned once from left to right, stepping over text that is not a
 * format letter, until a date letter or an elapsed-time tag settles it.
 */
#include "core/spreadsheet/number_format_kind.h"

namespace core {
namespace {

char lowered(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// In either case, as spreadsheet programs read format codes.
bool isDateLetter(char c)
{
    c = lowered(c);
    return c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 's';
}

// [h], [hh], [MM], [ss] and the like, in either case: elapsed time.
bool isElapsedTimeTag(std::string_view tag)
{
    if (tag.empty())
        return false;
    for (char c : tag)
        if (lowered(c) != lowered(tag[0]))
            return false;
    const char letter = lowered(tag[0]);
    return letter == 'h' || letter == 'm' || letter == 's';
}

} // namespace

bool isBuiltInDateFormat(std::uint32_t formatId)
{
    return (formatId >= 14 && formatId <= 22) || (formatId >= 45 && formatId <= 47);
}

bool isDateFormatCode(std::string_view code)
{
    // Without a ';' find returns npos and substr keeps the whole code.
    code = code.substr(0, code.find(';'));
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\') {
            // A backslash at the very end just moves the index past the end and stops the loop.
            ++i;
        } else if ((c == 'E' || c == 'e') && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
            ++i; // a scientific format's exponent
        } else if (c == '[') {
            const auto close = code.find(']', i);
            if (close == std::string_view::npos)
                return false;
            if (isElapsedTimeTag(code.substr(i + 1, close - i - 1)))
                return true;
            // Goes on behind the bracket; otherwise the 'd' in [Red] would count as a date letter.
            i = close;
        } else if (isDateLetter(c)) {
            return true;
        }
    }
    return false;
}

} // namespace core
