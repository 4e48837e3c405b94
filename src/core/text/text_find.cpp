#include "core/text/text_find.h"

#include "core/text/case_fold.h"

#include <algorithm>

namespace core {

TextQuery::TextQuery(std::u16string_view query)
{
    const auto &folds = caseFolds();
    m_folded.reserve(query.size());
    for (const char16_t unit : query)
        m_folded.push_back(folds[unit]);
    m_fallback.assign(m_folded.size(), 0);
    for (std::size_t i = 1, border = 0; i < m_folded.size(); ++i) {
        while (border > 0 && m_folded[i] != m_folded[border])
            border = m_fallback[border - 1];
        if (m_folded[i] == m_folded[border])
            ++border;
        m_fallback[i] = border;
    }
}

bool TextQuery::scan(std::u16string_view text, std::size_t block, TextScan &scan, std::size_t budget,
                     std::vector<TextMatch> &out) const
{
    const std::size_t end =
        text.size() - std::min(scan.position, text.size()) > budget ? scan.position + budget : text.size();
    if (m_folded.empty()) {
        scan.position = end;
        return end == text.size();
    }
    const auto &folds = caseFolds();
    const std::size_t length = m_folded.size();
    const char16_t first = m_folded.front();
    std::size_t matched = scan.matched;
    for (std::size_t i = scan.position; i < end; ++i) {
        const char16_t unit = folds[text[i]];
        if (matched == 0 && unit != first)
            continue; // most of a text: nothing begins here
        while (matched > 0 && unit != m_folded[matched])
            matched = m_fallback[matched - 1];
        if (unit == m_folded[matched] && ++matched == length) {
            out.push_back({block, std::uint32_t(i + 1 - length), std::uint32_t(length)});
            matched = 0;
        }
    }
    scan = {end, matched};
    return end == text.size();
}

std::vector<TextMatch> TextQuery::findIn(std::u16string_view text, std::size_t block) const
{
    std::vector<TextMatch> found;
    TextScan whole;
    scan(text, block, whole, text.size(), found);
    return found;
}

std::optional<std::size_t> firstMatchFrom(std::span<const TextMatch> sorted, std::size_t block)
{
    if (sorted.empty())
        return std::nullopt;
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), block,
                                     [](const TextMatch &match, std::size_t b) { return match.block < b; });
    return it == sorted.end() ? 0 : std::size_t(it - sorted.begin());
}

std::optional<std::size_t> steppedMatch(std::optional<std::size_t> current, std::size_t count, bool forward)
{
    if (count == 0)
        return std::nullopt;
    if (!current || *current >= count)
        return forward ? 0 : count - 1;
    return forward ? (*current + 1) % count : (*current + count - 1) % count;
}

std::string matchCountText(std::optional<std::size_t> current, std::size_t count, FindProgress progress)
{
    if (count == 0 && progress == FindProgress::Finished)
        return "No matches";
    const std::size_t shown = current && *current < count ? *current + 1 : 0;
    return std::to_string(shown) + " of " + std::to_string(count);
}

} // namespace core
