/*
 * Finds a query in text, keeps the matches of a whole document in page order, and turns selection
 * points into per-page parts. mergePageMatches folds new answers into the sorted list and uses
 * insertionPoint and firstMatchFrom to keep the current index on its match; all three rely on the
 * list being ordered by page. snappedToText and selectionParts work on geometry alone and share
 * nothing with the search.
 */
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
    // With the ends trimmed, the query starts with a visible character, so a match cannot be empty
    // or begin on white space.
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
                // Both runs are consumed whole, so their lengths need not agree: "a b" matches "a
                // \n b" and the range found covers all five characters.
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
        // The query is used up only on a full match; text that ends early leaves q short. Going on
        // from t keeps matches apart: "aa" in "aaaa" is found at 0 and 2.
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
    // The index just past the page's last match, so passing page - 1 gives the page's first one.
    // For pages 1, 1, 3, page 1 gives 2 and page 0 gives 0.
    return std::size_t(std::upper_bound(sorted.begin(), sorted.end(), page,
                                        [](int p, const TextMatch &m) { return p < m.page; })
                       - sorted.begin());
}

void mergePageMatches(std::vector<TextMatch> &sorted, std::vector<TextMatch> found, int &current)
{
    if (found.empty())
        return;
    std::stable_sort(found.begin(), found.end(), [](const TextMatch &a, const TextMatch &b) { return a.page < b.page; });
    const bool hadCurrent = current >= 0 && current < int(sorted.size());
    const int currentPage = hadCurrent ? sorted[std::size_t(current)].page : -1;
    // The current match is remembered as its page and its place on that page, because indices
    // shift when other pages gain matches. This must be read before the merge moves the old
    // entries out.
    const int currentOrdinal = hadCurrent ? current - int(insertionPoint(sorted, currentPage - 1)) : 0;
    std::vector<TextMatch> merged;
    merged.reserve(sorted.size() + found.size());
    std::size_t s = 0, f = 0;
    while (s < sorted.size() || f < found.size()) {
        // Old matches on pages before the next found page are kept. On an equal page the test
        // fails, and the code below replaces that page as a whole.
        if (f == found.size() || (s < sorted.size() && sorted[s].page < found[f].page)) {
            merged.push_back(std::move(sorted[s++]));
            continue;
        }
        const int page = found[f].page;
        std::size_t sEnd = s, fEnd = f;
        while (sEnd < sorted.size() && sorted[sEnd].page == page)
            ++sEnd;
        while (fEnd < found.size() && found[fEnd].page == page)
            ++fEnd;
        // Old and new matches can be paired by position only when their number is equal; otherwise
        // the old rectangles might land on the wrong match.
        const bool same = sEnd - s == fEnd - f;
        for (std::size_t i = 0; f + i < fEnd; ++i) {
            TextMatch &match = found[f + i];
            if (same && match.rects.empty())
                match.rects = std::move(sorted[s + i].rects);
            merged.push_back(std::move(match));
        }
        // Steps over the page's old matches, which the new ones have replaced.
        s = sEnd;
        f = fEnd;
    }
    sorted = std::move(merged);
    if (!hadCurrent)
        return;
    const std::size_t first = insertionPoint(sorted, currentPage - 1);
    const std::size_t end = insertionPoint(sorted, currentPage);
    // If the page now has fewer matches than before, its last one becomes current: place 4 on a
    // page left with two matches becomes place 1, counted from 0.
    current = first < end ? int(std::min(first + std::size_t(currentOrdinal), end - 1)) : firstMatchFrom(sorted, currentPage);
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
        // Zero while the point lies within the box's horizontal span, otherwise the gap to the
        // nearer side; dy does the same vertically. Squared distances are enough for comparing,
        // and on a tie the earlier box wins.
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
    // Limiting the inset to half the size keeps the clamp's bounds from crossing: a box 0.6 wide
    // gets an inset of 0.3, and both bounds meet at its centre.
    const double insetX = std::min(0.5, nearest->width / 2), insetY = std::min(0.5, nearest->height / 2);
    return {std::clamp(point.x, nearest->x + insetX, nearest->right() - insetX),
            std::clamp(point.y, nearest->y + insetY, nearest->bottom() - insetY)};
}

std::vector<PageSelection> selectionParts(int fromPage, PointF from, int toPage, PointF to)
{
    // Within one page the points keep the order they were given in, even when the drag ran
    // backwards.
    if (fromPage == toPage)
        return {{fromPage, false, from, to}};
    if (toPage < fromPage) {
        std::swap(fromPage, toPage);
        std::swap(from, to);
    }
    std::vector<PageSelection> parts;
    // Pages 2 to 5 give four parts: the end of 2, the whole of 3 and 4, and the start of 5.
    parts.reserve(std::size_t(toPage - fromPage + 1));
    parts.push_back({fromPage, false, from, kPageEnd});
    for (int page = fromPage + 1; page < toPage; ++page)
        parts.push_back({page, true, {}, {}});
    parts.push_back({toPage, false, kPageStart, to});
    return parts;
}

} // namespace core::pdf
