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

} // namespace core::pdf
