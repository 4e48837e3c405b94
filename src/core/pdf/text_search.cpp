#include "core/pdf/text_search.h"

#include <algorithm>

namespace core::pdf {
namespace {

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x00A0 || c == 0x2028 || c == 0x2029
        || c == u'\f';
}

} // namespace

std::vector<TextRange> findInText(std::u16string_view text, std::u16string_view query)
{
    while (!query.empty() && isSpace(query.front()))
        query.remove_prefix(1);
    while (!query.empty() && isSpace(query.back()))
        query.remove_suffix(1);
    std::vector<TextRange> found;
    if (query.empty())
        return found;
    std::size_t from = 0;
    while (from < text.size()) {
        // Try a match starting at `from`, walking both texts.
        std::size_t t = from, q = 0;
        while (q < query.size() && t < text.size()) {
            if (isSpace(query[q])) {
                if (!isSpace(text[t]))
                    break;
                while (q < query.size() && isSpace(query[q]))
                    ++q;
                while (t < text.size() && isSpace(text[t]))
                    ++t;
            } else if (query[q] == text[t]) {
                ++q;
                ++t;
            } else {
                break;
            }
        }
        if (q == query.size()) {
            found.push_back({from, t - from});
            from = t;
        } else {
            ++from;
        }
    }
    return found;
}

std::size_t insertionPoint(const std::vector<TextMatch> &sorted, int page)
{
    return std::size_t(std::upper_bound(sorted.begin(), sorted.end(), page,
                                        [](int p, const TextMatch &m) { return p < m.page; })
                       - sorted.begin());
}

int firstMatchFrom(const std::vector<TextMatch> &sorted, int page)
{
    if (sorted.empty())
        return -1;
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), page,
                                     [](const TextMatch &m, int p) { return m.page < p; });
    return it == sorted.end() ? 0 : int(it - sorted.begin());
}

PointF snappedToText(const std::vector<RectF> &boxes, PointF point)
{
    const RectF *nearest = nullptr;
    double best = 0;
    for (const RectF &box : boxes) {
        const double dx = std::max({box.x - point.x, 0.0, point.x - box.right()});
        const double dy = std::max({box.y - point.y, 0.0, point.y - box.bottom()});
        const double distance = dx * dx + dy * dy;
        if (!nearest || distance < best) {
            nearest = &box;
            best = distance;
        }
    }
    if (!nearest)
        return point;
    const double insetX = std::min(0.5, nearest->width / 2), insetY = std::min(0.5, nearest->height / 2);
    return {std::clamp(point.x, nearest->x + insetX, nearest->right() - insetX),
            std::clamp(point.y, nearest->y + insetY, nearest->bottom() - insetY)};
}

} // namespace core::pdf
