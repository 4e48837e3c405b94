/*
 * Turns measured text widths into running sums of column edges and answers which rows and columns
 * meet a rectangle. The constructor fills both records: the edges, which setColumnWidth later
 * shifts, and the natural widths, which it leaves alone so that cutsTexts still has them to
 * compare with. Rows need no stored positions because their pitch is constant.
 */
#include "core/table/table_geometry.h"

#include <algorithm>
#include <cmath>

namespace core {

TableGeometry::TableGeometry(const std::vector<double> &contentWidths, std::size_t rowCount) : m_rows(rowCount)
{
    m_offsets.reserve(contentWidths.size() + 1);
    m_natural.reserve(contentWidths.size());
    double x = 0;
    m_offsets.push_back(x);
    for (double content : contentWidths) {
        m_natural.push_back(widthForContent(content));
        x += m_natural.back();
        m_offsets.push_back(x);
    }
}

double TableGeometry::widthForContent(double content) { return kTableGridLine + 2 * kTableCellPadding + std::ceil(content); }

void TableGeometry::setColumnWidth(std::size_t c, double width)
{
    if (c >= columnCount())
        return;
    // Later edges all shift by the same difference, so their columns keep their widths: edges 0,
    // 50, 150, 250 with column 1 set to 120 become 0, 50, 170, 270.
    const double by = width - columnWidth(c);
    for (std::size_t i = c + 1; i < m_offsets.size(); ++i)
        m_offsets[i] += by;
}

VisibleRange TableGeometry::visible(const Rect &area) const
{
    VisibleRange range;
    if (m_offsets.size() < 2 || area.width <= 0 || area.height <= 0)
        return range;
    const double left = area.x, right = area.x + area.width;
    const double top = area.y, bottom = area.y + area.height;
    if (right < 0 || left > width() || bottom < 0 || top > height())
        return range;

    // Columns: the last left edge at or before `left`, up to the first left edge at or after `right`.
    auto first = std::upper_bound(m_offsets.begin(), m_offsets.end() - 1, left);
    range.firstColumn = first == m_offsets.begin() ? 0 : std::size_t(first - m_offsets.begin() - 1);
    auto end = std::lower_bound(m_offsets.begin(), m_offsets.end() - 1, right);
    range.endColumn = std::min(columnCount(), std::size_t(end - m_offsets.begin()));
    // When `right` is exactly 0 the search ends at column 0; this still yields one column.
    range.endColumn = std::max(range.endColumn, range.firstColumn + 1);

    range.heading = top < rowTop(0);
    const double pitch = kTableRowHeight + kTableGridLine;
    // An area starting over the heading would give a negative number, which must not reach the
    // unsigned conversion. For y 100 and height 100, 42 / 49 gives first row 0 and 142 / 49 rounds
    // up to end row 3.
    const double fromFirstRow = std::max(0.0, top - rowTop(0));
    range.firstRow = std::min(m_rows, std::size_t(fromFirstRow / pitch));
    const double toBottom = bottom - rowTop(0);
    range.endRow = toBottom <= 0 ? range.firstRow : std::min(m_rows, std::size_t(std::ceil(toBottom / pitch)));
    return range;
}

} // namespace core
