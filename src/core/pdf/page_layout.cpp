#include "core/pdf/page_layout.h"

#include <algorithm>

namespace core::pdf {

PageLayout PageLayout::compute(std::span<const SizeF> pageSizes, double margin)
{
    PageLayout layout;
    layout.m_margin = margin;
    double widest = 0;
    for (const SizeF &size : pageSizes)
        widest = std::max(widest, size.width);
    const double width = widest + 2 * margin;
    layout.m_pages.reserve(pageSizes.size());
    double y = margin;
    for (const SizeF &size : pageSizes) {
        layout.m_pages.push_back({(width - size.width) / 2, y, size.width, size.height});
        y += size.height + margin;
    }
    layout.m_size = {width, pageSizes.empty() ? 0.0 : y};
    return layout;
}

PageLayout::Range PageLayout::pagesBetween(double top, double bottom) const
{
    if (m_pages.empty() || bottom < top)
        return {};
    // Pages are sorted by y: the first whose bottom margin reaches `top`, the last whose top margin starts before `bottom`.
    const auto first = std::partition_point(m_pages.begin(), m_pages.end(),
                                            [&](const RectF &r) { return r.bottom() + m_margin < top; });
    const auto end = std::partition_point(first, m_pages.end(),
                                          [&](const RectF &r) { return r.y - m_margin <= bottom; });
    if (first == end)
        return {};
    return {int(first - m_pages.begin()), int(end - m_pages.begin()) - 1};
}

std::vector<SizeF> provisionalSizes(std::span<const SizeF> known, int pageCount)
{
    std::vector<SizeF> sizes(known.begin(), known.begin() + std::min<std::ptrdiff_t>(std::ssize(known), std::max(0, pageCount)));
    if (!sizes.empty())
        sizes.resize(size_t(std::max(0, pageCount)), sizes.back());
    return sizes;
}

} // namespace core::pdf
