/*
 * Builds a table of lines that maps offsets in a text to offsets in its laid-out form. The
 * constructor splits both texts into lines and looks for each line of the text, in order, among
 * the next laid-out lines; a line found in one stretch stores just its start, a scattered one
 * stores a position for each unit. Lookups then find the line by binary search and add the offset
 * within it.
 */
#include "core/text/shown_positions.h"

#include <algorithm>

namespace core {
namespace {

constexpr std::size_t kLookahead = 64; // laid-out lines tried for one line of the text

bool endsLine(char16_t unit)
{
    return unit == u'\n' || unit == 0x2028 || unit == 0x2029 || unit == 0xFDD0 || unit == 0xFDD1;
}
bool isSpace(char16_t unit) { return unit == u' ' || unit == 0x00A0; }
// All line ends count as equal to each other, and so do both spaces, so a text that differs only
// in these still matches unit by unit.
bool same(char16_t a, char16_t b) { return a == b || (isSpace(a) && isSpace(b)) || (endsLine(a) && endsLine(b)); }

bool sameText(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

struct Span {
    std::size_t begin, end;
};

std::vector<Span> linesOf(std::u16string_view text)
{
    std::vector<Span> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (endsLine(text[i])) {
            lines.push_back({begin, i});
            begin = i + 1;
        }
    lines.push_back({begin, text.size()});
    return lines;
}

// Each unit of `line` matched to the last unit of `shown` that can take it, from the end, so
// that whatever the laid-out line adds before the text (a marker) is passed over; empty when
// the line is not there.
std::vector<std::size_t> embedded(std::u16string_view line, std::u16string_view shown, std::size_t shownBegin)
{
    std::vector<std::size_t> units(line.size() + 1);
    std::size_t i = line.size(), p = shown.size();
    // For "ab" in "1. a b" with shownBegin 10, b is found at 15, the space is passed over, a is
    // found at 13, and the line's end becomes 16.
    for (; i > 0 && p > 0; --p)
        if (same(line[i - 1], shown[p - 1]))
            units[--i] = shownBegin + p - 1;
    if (i > 0 || line.empty())
        return {};
    units[line.size()] = units[line.size() - 1] + 1;
    return units;
}

} // namespace

ShownPositions::ShownPositions(std::u16string_view text, std::u16string_view shown) : m_shownSize(shown.size())
{
    // Equal texts need one line starting at 0 in both, which makes every lookup return its own
    // offset.
    if (sameText(text, shown)) {
        m_lines.push_back({0, 0, {}});
        return;
    }
    const std::vector<Span> shownLines = linesOf(shown);
    std::size_t next = 0; // the first laid-out line not taken
    for (const Span line : linesOf(text)) {
        const std::u16string_view own = text.substr(line.begin, line.end - line.begin);
        // Until a match is found the line is placed at the start of the next laid-out line, or at
        // the end when none is left.
        Line placed{line.begin, next < shownLines.size() ? shownLines[next].begin : shown.size(), {}};
        for (std::size_t k = next; k < std::min(shownLines.size(), next + kLookahead); ++k) {
            const Span candidate = shownLines[k];
            const std::u16string_view other = shown.substr(candidate.begin, candidate.end - candidate.begin);
            if (other.size() < own.size())
                continue;
            bool found = true;
            // The end of the candidate is tried first because a marker stands before the text,
            // then its beginning, and the unit-by-unit match last since it needs a stored table.
            // An empty line matches the first candidate, at its end.
            if (sameText(other.substr(other.size() - own.size()), own))
                placed.shownBegin = candidate.end - own.size();
            else if (sameText(other.substr(0, own.size()), own))
                placed.shownBegin = candidate.begin;
            else if (!(placed.units = embedded(own, other, candidate.begin)).empty())
                placed.shownBegin = candidate.begin;
            else
                found = false;
            if (found) {
                next = k;
                break;
            }
        }
        m_lines.push_back(std::move(placed));
        ++next;
    }
}

std::size_t ShownPositions::at(std::size_t offset) const
{
    // The first line begins at 0 and there is at least one line, even for an empty text, so the
    // search never returns the first entry and stepping back is valid.
    const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), offset,
                                        [](std::size_t o, const Line &line) { return o < line.textBegin; });
    const Line &line = *std::prev(after);
    const std::size_t into = offset - line.textBegin;
    const std::size_t position =
        line.units.empty() ? line.shownBegin + into : line.units[std::min(into, line.units.size() - 1)];
    // A line that was not found has no units and may count on past the laid-out text, so the
    // result is held to its size.
    return std::min(position, m_shownSize);
}

} // namespace core
