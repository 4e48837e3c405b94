/*
 * Turns typed text into a valid page number and maps document points onto pages. Overlong digits
 * saturate instead of failing, and point lookups let the layout narrow the candidates by y before
 * x is tested.
 */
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
        // Capping at count + 1 prevents overflow while later characters are still checked: with
        // count 10, "123" runs 1, 11, 11 and ends as page 10.
        value = std::min<long long>(value * 10 + (c - '0'), count + 1LL);
    }
    if (negative)
        value = -value;
    return int(std::clamp<long long>(value, 1, count));
}

std::optional<PagePoint> pagePointAt(const PageLayout &layout, PointF document)
{
    // Neighbouring bands share the margin between them, so the range can hold pages the point
    // misses; the rectangle test decides.
    const PageLayout::Range range = layout.pagesBetween(document.y, document.y);
    for (int i = range.first; !range.isEmpty() && i <= range.last; ++i) {
        const RectF page = layout.pageRect(i);
        if (document.x >= page.x && document.x <= page.right() && document.y >= page.y && document.y <= page.bottom())
            return PagePoint{i, {document.x - page.x, document.y - page.y}};
    }
    return std::nullopt;
}

// The layout must not be empty, since pageRect reads a stored size.
PointF pointOnPage(const PageLayout &layout, int page, PointF document)
{
    const RectF rect = layout.pageRect(page);
    return {std::clamp(document.x - rect.x, 0.0, rect.width), std::clamp(document.y - rect.y, 0.0, rect.height)};
}

} // namespace core::pdf
