#include "core/spreadsheet/number_format_kind.h"

namespace core {
namespace {

bool isDateLetter(char c)
{
    return c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 's';
}

// [h], [hh], [m], [mm], [s], [ss] and the like: elapsed time. Only the lower-case letters
// make a date format, inside brackets as outside.
bool isElapsedTimeTag(std::string_view tag)
{
    if (tag.empty())
        return false;
    for (char c : tag)
        if (c != tag[0])
            return false;
    return tag[0] == 'h' || tag[0] == 'm' || tag[0] == 's';
}

} // namespace

bool isBuiltInDateFormat(std::uint32_t formatId)
{
    return (formatId >= 14 && formatId <= 22) || (formatId >= 45 && formatId <= 47);
}

bool isDateFormatCode(std::string_view code)
{
    code = code.substr(0, code.find(';'));
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\') {
            ++i;
        } else if (c == '[') {
            const auto close = code.find(']', i);
            if (close == std::string_view::npos)
                return false;
            if (isElapsedTimeTag(code.substr(i + 1, close - i - 1)))
                return true;
            i = close;
        } else if (isDateLetter(c)) {
            return true;
        }
    }
    return false;
}

} // namespace core
