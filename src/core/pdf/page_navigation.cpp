#include "core/pdf/page_navigation.h"

#include <algorithm>

namespace core::pdf {

std::string pageLabelText(int current, int count)
{
    return std::to_string(current) + " / " + std::to_string(count);
}

std::optional<int> parsePageNumber(std::string_view text, int count)
{
    if (count <= 0)
        return std::nullopt;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Any length of digits: a number too long for an int is simply beyond the last page.
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = std::min<long long>(value * 10 + (c - '0'), count + 1LL);
    }
    if (negative)
        value = -value;
    return int(std::clamp<long long>(value, 1, count));
}

} // namespace core::pdf
