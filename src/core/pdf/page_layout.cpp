#include "core/pdf/page_layout.h"

#include <algorithm>
#include <cmath>

namespace core::pdf {

namespace {

// The first index in [lo, hi) where `holds` fails, `holds` being true on a prefix.
template <class Pred>
int firstFailing(int lo, int hi, Pred holds)
{
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (holds(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The same among the uniform tail, from an arithmetic guess that rounding leaves a step or so off.
template <class Pred>
int settle(double guess, int lo, int hi, Pred holds)
{
    int i = int(std::clamp(guess, double(lo), double(hi)));
    while (i > lo && !holds(i - 1))
        --i;
    while (i < hi && holds(i))
        ++i;
    return i;
}

} // namespace

PageLayout PageLayout::compute(std::span<const SizeF> knownSizes, int pageCount, double margin)
{
    PageLayout layout;
    layout.m_margin = margin;
    layout.m_knownEnd = margin;
    layout.m_width = 2 * margin;
    layout.m_pageCount = std::max(0, pageCount);
    layout.addSizes(0, knownSizes);
    return layout;
}

void PageLayout::addSizes(int first, std::span<const SizeF> sizes)
{
    const int known = knownCount();
    if (first < 0 || first > known)
        return;
    const auto from = std::min(sizes.size(), size_t(known - first));
    const auto count = std::min(sizes.size() - from, size_t(m_pageCount - known));
    for (const SizeF &size : sizes.subspan(from, count)) {
        m_sizes.push_back(size);
        m_tops.push_back(m_knownEnd);
        m_knownEnd += size.height + m_margin;
        m_width = std::max(m_width, size.width + 2 * m_margin);
    }
}

double PageLayout::pageTop(int index) const
{
    const int known = knownCount();
    if (index < known)
        return m_tops[size_t(index)];
    // Multiplied, not summed page by page: exact enough for millions of pages.
    return m_knownEnd + double(index - known) * (m_sizes.back().height + m_margin);
}

SizeF PageLayout::documentSize() const { return {m_width, isEmpty() ? 0.0 : pageTop(m_pageCount)}; }

RectF PageLayout::pageRect(int index) const
{
    const SizeF size = pageSize(index);
    return {(m_width - size.width) / 2, pageTop(index), size.width, size.height};
}

PageLayout::Range PageLayout::pagesBetween(double top, double bottom) const
{
    const int count = pageCount();
    if (count == 0 || !(top <= bottom))
        return {};
    const int known = knownCount();
    const double tailHeight = m_sizes.back().height;
    const double step = tailHeight + m_margin;
    // Pages are sorted by y: the first whose bottom margin reaches `top`, then the first whose
    // top margin starts below `bottom`.
    const auto endsAbove = [&](int i) {
        const RectF r = pageRect(i);
        return r.bottom() + m_margin < top;
    };
    const auto startsBy = [&](int i) { return pageTop(i) - m_margin <= bottom; };
    int first = firstFailing(0, known, endsAbove);
    if (first == known && known < count) {
        // A step of zero leaves every tail page on the same band.
        const double guess = step > 0 ? known + std::ceil((top - m_knownEnd - tailHeight - m_margin) / step)
                                      : (endsAbove(known) ? count : known);
        first = settle(guess, known, count, endsAbove);
    }
    if (first >= count)
        return {};
    int end = firstFailing(first, known, startsBy);
    if (end >= known && end < count) {
        const double guess = step > 0 ? known + std::floor((bottom + m_margin - m_knownEnd) / step) + 1
                                      : (startsBy(known) ? count : known);
        end = settle(guess, end, count, startsBy);
    }
    if (first == end)
        return {};
    return {first, end - 1};
}

} // namespace core::pdf
