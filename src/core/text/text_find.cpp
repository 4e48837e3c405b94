/*
 * Runs a Knuth-Morris-Pratt search over case-folded UTF-16 and keeps the results as one list made
 * of batches. A query is folded and its table built once; scan() then carries the partial match
 * from slice to slice, so a match cut by a slice border is still found. TextMatches takes batches
 * in block order, and its lookups by index or block are binary searches that rely on that order.
 */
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
    // For "abab" the table becomes 0, 0, 1, 2: when the unit after "abab" does not fit, the scan
    // goes on as if it had just read "ab".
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
    // Compares what is left with the budget, not position + budget with the size, so a huge budget
    // cannot overflow; a position past the end leaves nothing to read.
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
            // Starting again from zero keeps matches apart: "aa" in "aaa" is found once, at 0.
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

bool TextMatches::append(Batch batch)
{
    // Empty batches are never stored, so front() and back() may be called on each stored one.
    if (!batch || batch->empty())
        return true;
    // Blocks within a batch must already ascend, as only its first is checked here.
    if (!m_batches.empty() && batch->front().block <= m_batches.back()->back().block)
        return false;
    m_starts.push_back(m_size);
    m_size += batch->size();
    m_batches.push_back(std::move(batch));
    return true;
}

void TextMatches::clear()
{
    m_batches.clear();
    m_starts.clear();
    m_size = 0;
}

const TextMatch &TextMatches::operator[](std::size_t index) const
{
    // With batches of 3 and 2 the starts are 0 and 3: index 4 falls in the second batch, at 4 - 3
    // = 1. The index must be below size().
    const std::size_t batch =
        std::size_t(std::upper_bound(m_starts.begin(), m_starts.end(), index) - m_starts.begin()) - 1;
    return (*m_batches[batch])[index - m_starts[batch]];
}

std::size_t TextMatches::batchFrom(std::size_t block) const
{
    return std::size_t(std::partition_point(m_batches.begin(), m_batches.end(),
                                            [block](const Batch &batch) { return batch->back().block < block; }) -
                       m_batches.begin());
}

TextMatches::InBlock TextMatches::inBlock(std::size_t block) const
{
    const std::size_t batch = batchFrom(block);
    if (batch == m_batches.size())
        return {m_size, {}};
    const std::vector<TextMatch> &matches = *m_batches[batch];
    // Not std::ranges: the clang of the fuzz builds cannot compile this library's ranges.
    const auto first = std::lower_bound(matches.begin(), matches.end(), block,
                                        [](const TextMatch &match, std::size_t wanted) { return match.block < wanted; });
    const auto last = std::upper_bound(first, matches.end(), block,
                                       [](std::size_t wanted, const TextMatch &match) { return wanted < match.block; });
    // A block without matches gives an empty span and the index of the next match after it, which
    // firstFrom() builds on.
    return {m_starts[batch] + std::size_t(first - matches.begin()), {first, last}};
}

std::optional<std::size_t> TextMatches::firstFrom(std::size_t block) const
{
    if (empty())
        return std::nullopt;
    const InBlock from = inBlock(block);
    return from.first == m_size ? 0 : from.first;
}

std::optional<std::size_t> steppedMatch(std::optional<std::size_t> current, std::size_t count, bool forward)
{
    if (count == 0)
        return std::nullopt;
    if (!current || *current >= count)
        return forward ? 0 : count - 1;
    // count is added before the 1 is taken off because the values are unsigned: back from 0 of 12
    // gives 11.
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
