/*
 * Keeps the row's first visible tab and the list of placed tabs in step with the tab count, view
 * width and scroll position. Each change settles the first tab within 0 to the last useful one,
 * then rebuilds the placements that hit tests and lookups read. Widths are measured on demand and
 * cached until the next reset.
 */
#include "core/table/sheet_tabs_layout.h"

#include <algorithm>

namespace core {

void SheetTabsLayout::reset(int count, Measure measure)
{
    m_count = std::max(count, 0);
    m_measure = std::move(measure);
    m_widths.assign(std::size_t(m_count), 0);
    m_first = 0;
    m_lastFirst = m_count > 0 ? firstFitting(m_count - 1) : 0;
    place();
}

void SheetTabsLayout::setViewWidth(int width)
{
    if (width == m_viewWidth)
        return;
    m_viewWidth = width;
    m_lastFirst = m_count > 0 ? firstFitting(m_count - 1) : 0;
    // A wider view lowers the scroll limit, so the first tab may have to move back.
    m_first = std::min(m_first, m_lastFirst);
    place();
}

void SheetTabsLayout::scrollTo(int first)
{
    first = std::clamp(first, 0, m_lastFirst);
    if (first == m_first)
        return;
    m_first = first;
    place();
}

void SheetTabsLayout::reveal(int index)
{
    if (index < 0 || index >= m_count)
        return;
    if (index < m_first) {
        scrollTo(index);
        return;
    }
    // Walks from first() only as far as the view reaches, so a far tab costs no more than a near one.
    int right = 0;
    int i = m_first;
    for (; i <= index; ++i) {
        right += (i > m_first ? m_metrics.spacing : 0) + width(i);
        if (right > room())
            break;
    }
    // The loop stopped early, so the tab does not end within the room; it now becomes the last one
    // that fits.
    if (i <= index)
        scrollTo(firstFitting(index));
}

int SheetTabsLayout::indexAt(int x) const
{
    for (const Placed &tab : m_placed)
        if (x >= tab.left && x < tab.right())
            return tab.index;
    return -1;
}

const SheetTabsLayout::Placed *SheetTabsLayout::find(int index) const
{
    const auto it =
        std::find_if(m_placed.begin(), m_placed.end(), [index](const Placed &tab) { return tab.index == index; });
    // The pointer leads into the placement list and is invalid after the next rebuild.
    return it == m_placed.end() ? nullptr : &*it;
}

int SheetTabsLayout::width(int index)
{
    int &width = m_widths[std::size_t(index)];
    // Zero marks an unmeasured tab, so a measured width is raised to at least 1 to avoid asking
    // again.
    if (width == 0)
        width = std::max(1, m_measure(index));
    return width;
}

int SheetTabsLayout::room() const { return std::max(0, m_viewWidth - m_metrics.insetLeft - m_metrics.insetRight); }

int SheetTabsLayout::firstFitting(int last)
{
    int total = width(last);
    int first = last;
    // With room 100, spacing 4 and tabs 30 wide, the total goes 30, 64, 98 and stops before 132,
    // so three tabs fit. A tab wider than the room still yields its own index.
    while (first > 0 && total + m_metrics.spacing + width(first - 1) <= room()) {
        total += m_metrics.spacing + width(first - 1);
        --first;
    }
    return first;
}

void SheetTabsLayout::place()
{
    m_placed.clear();
    for (int i = m_first, x = m_metrics.insetLeft; i < m_count && x < m_viewWidth; ++i) {
        const int w = width(i);
        m_placed.push_back({i, x, w});
        x += w + m_metrics.spacing;
    }
}

} // namespace core
