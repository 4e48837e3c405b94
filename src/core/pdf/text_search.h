#pragma once
// Finding a text in a document's pages: where the query occurs in one page's text, the order
// the pages are searched in, and stepping through the matches found. Pure functions.
#include "core/pdf/geometry.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace core::pdf {

// One match: its page and the rectangles it covers there, in points from the page's top-left.
struct TextMatch {
    std::int32_t page = 0; // 0-based
    std::vector<RectF> rects;
    friend bool operator==(const TextMatch &, const TextMatch &) = default;
};

struct TextRange {
    std::size_t start = 0;
    std::size_t length = 0;
    friend bool operator==(const TextRange &, const TextRange &) = default;
};

// Where `query` occurs in `text`, both already case-folded, left to right, not overlapping.
// Any run of white space (line ends included) in either matches any run in the other, so a
// phrase broken across lines is found; white space at the query's ends is ignored. Ranges
// are in `text`'s own units.
[[nodiscard]] std::vector<TextRange> findInText(std::u16string_view text, std::u16string_view query);

// The i-th page searched (0-based i < count): from `start` to the end, then from the top.
[[nodiscard]] constexpr int searchedPage(int i, int start, int count)
{
    return count <= 0 ? 0 : (start + i) % count;
}

// Matches kept in document order (page, then as found on the page). Where a page's matches go.
[[nodiscard]] std::size_t insertionPoint(const std::vector<TextMatch> &sorted, int page);
// Adds an answer to the matches kept in document order. Each page in `found` comes with all of
// its matches: they replace the page's earlier ones, keeping rectangles already known where the
// new ones have none (the page searched again). `current` (-1 for none) follows its match.
void mergePageMatches(std::vector<TextMatch> &sorted, std::vector<TextMatch> found, int &current);
// The first match on `page` or after it, wrapping to the first; -1 when there is none.
[[nodiscard]] int firstMatchFrom(const std::vector<TextMatch> &sorted, int page);
// The next or previous match after `current`, wrapping around; -1 when there is none.
[[nodiscard]] constexpr int steppedMatch(int current, int count, bool forward)
{
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return forward ? 0 : count - 1;
    return forward ? (current + 1) % count : (current + count - 1) % count;
}
static_assert(steppedMatch(2, 3, true) == 0 && steppedMatch(0, 3, false) == 2 && steppedMatch(0, 0, true) == -1);

// A point moved onto the nearest of a page's text boxes (just inside it), so that a selection
// started beside a line still starts at its nearest character; unchanged when there are none.
[[nodiscard]] PointF snappedToText(const std::vector<RectF> &boxes, PointF point);

// A selection dragged from a point on one page to a point on another is asked for page by page:
// the first page from its point to its end, the pages between whole, the last from its start to
// its point. Points from each page's top-left; a point above a page stands for its first
// character, one below it for its last. Within one page: from the one point to the other.
inline constexpr PointF kPageStart{0, -1};
inline constexpr PointF kPageEnd{0, 1e6}; // below any page a document can have
struct PageSelection {
    std::int32_t page = 0;
    bool whole = false;
    PointF from, to; // unused when whole
    friend bool operator==(const PageSelection &, const PageSelection &) = default;
};
// In page order.
[[nodiscard]] std::vector<PageSelection> selectionParts(int fromPage, PointF from, int toPage, PointF to);

} // namespace core::pdf
