/*
 * Converts between a pan and zoom, scroll-bar values, key presses and cell positions, and reads
 * and writes row numbers as text. The functions keep no state: a view comes in by value and a
 * changed copy goes out. Along an axis, view = table * scale + offset, so moving further into the
 * table makes the offset more negative. The functions that move the view set a wished offset first
 * and pass it through clampPan afterwards, which lets them aim past the table's edges.
 */
#include "core/table/table_navigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace core {
namespace {

constexpr double kRowPitch = kTableRowHeight + kTableGridLine;
// Far enough to reach any edge; clampPan brings it back to the limit.
constexpr double kFar = 1e15;

// Column whose span holds table x, limited to the columns after "No".
std::size_t columnAt(const TableGeometry &table, double x)
{
    // The search keeps the answer in [low, high). An x left of column 1 gives 1 and an x past the
    // right edge gives the last column. A table with only the "No" column gives 1, which equals
    // columnCount(), so callers must not take its width.
    std::size_t low = 1, high = table.columnCount();
    if (high <= low)
        return low;
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        (table.columnLeft(mid) <= x ? low : high) = mid;
    }
    return low;
}

} // namespace

ScrollRange scrollRange(double offset, double content, double viewport, double margin)
{
    ScrollRange range;
    if (!(content > 0) || !(viewport > 0))
        return range;
    range.needed = content > viewport;
    // The margin adds travel but does not count for `needed`: a table exactly as long as the view
    // can still be panned by the margin, yet needs no bar.
    const double travel = std::max(0.0, content + margin - viewport);
    // Steps stay one pixel until the travel exceeds kMaxScrollSteps; a travel of 2,500,000,000
    // pixels gives 2.5 pixels per step, which keeps `maximum` within an int.
    range.pixelsPerStep = std::max(1.0, travel / kMaxScrollSteps);
    range.maximum = int(std::ceil(travel / range.pixelsPerStep));
    range.pageStep = std::max(1, int(std::lround(viewport / range.pixelsPerStep)));
    range.value = int(std::lround(std::clamp(-offset, 0.0, travel) / range.pixelsPerStep));
    range.value = std::clamp(range.value, 0, range.maximum);
    return range;
}

double offsetForScrollValue(int value, const ScrollRange &range)
{
    return -double(std::clamp(value, 0, range.maximum)) * range.pixelsPerStep;
}

ThumbSpan thumbSpan(const ScrollRange &range, double track, double minLength)
{
    if (track <= 0)
        return {};
    if (range.maximum <= 0)
        return {0, track};
    // The thumb is to the track as a page is to the whole range. With maximum 600, page 400 and
    // track 200 it is 80 long, and value 300 starts it at 60, halfway along the 120 left over.
    const double whole = double(range.maximum) + range.pageStep;
    // The lower bound is cut to the track, since std::clamp needs its bounds in order even on a
    // track shorter than `minLength`.
    const double length = std::clamp(track * range.pageStep / whole, std::min(minLength, track), track);
    return {(track - length) * range.value / range.maximum, length};
}

PanZoom navigate(PanZoom view, TableKey key, const TableGeometry &table, Size2 viewport)
{
    const double s = view.scale;
    if (!(s > 0) || table.columnCount() == 0)
        return view;
    // The data area lies below the heading row and right of the "No" column once they freeze.
    const double dataHeight = std::max(kRowPitch * s, viewport.height - table.rowTop(0) * s);
    const double noWidth = table.columnLeft(1);
    // The table x at the data area's left edge.
    const double left = -view.tx / s + noWidth;
    // The offset that puts column c's left edge right after the frozen "No" column; column 1 gives
    // 0.
    auto alignColumn = [&](std::size_t c) { return -(table.columnLeft(c) - noWidth) * s; };
    switch (key) {
    case TableKey::Up: view.ty += kRowPitch * s; break;
    case TableKey::Down: view.ty -= kRowPitch * s; break;
    case TableKey::PageUp: view.ty += dataHeight; break;
    case TableKey::PageDown: view.ty -= dataHeight; break;
    case TableKey::Right: {
        // The nudge makes a column already aligned count as the current one despite rounding. With
        // column edges at 50, 150 and 250 after "No", scale 1 and tx -100, `left` is 150: Right
        // finds column 2 and aligns column 3 at tx -200.
        const std::size_t c = columnAt(table, left + 1e-6);
        view.tx = c + 1 < table.columnCount() ? alignColumn(c + 1) : -kFar;
        break;
    }
    case TableKey::Left:
        // Nudged the other way, an aligned column gives the one before it, while a partly covered
        // column gives itself, so the first press uncovers it. At tx 0 or more there is nothing
        // further left to reach.
        if (view.tx < 0)
            view.tx = alignColumn(columnAt(table, left - 1e-6));
        break;
    case TableKey::Home: view.tx = 0; break;
    case TableKey::End: view.tx = -kFar; break;
    case TableKey::CtrlHome: view.tx = view.ty = 0; break;
    case TableKey::CtrlEnd: view.tx = view.ty = -kFar; break;
    }
    view = clampPan(view, {table.width(), table.height()}, viewport);
    // The drag margin's play is for hands: along an axis the whole table fits in, a key
    // leaves it where it starts, not with its first column under the frozen "No" column.
    const bool across = key != TableKey::Up && key != TableKey::Down && key != TableKey::PageUp && key != TableKey::PageDown;
    const bool along = key != TableKey::Left && key != TableKey::Right && key != TableKey::Home && key != TableKey::End;
    if (across && table.width() * s <= viewport.width)
        view.tx = 0;
    if (along && table.height() * s <= viewport.height)
        view.ty = 0;
    return view;
}

RowSpan rowsInView(const TableGeometry &table, PanZoom view, Size2 viewport)
{
    const double s = view.scale;
    if (!(s > 0) || table.rowCount() == 0 || viewport.height <= 0)
        return {};
    // The drawn heading's bottom edge, not the view's top, is where data begins. At scale 1, ty
    // -98 and height 400, `top` is 98 and `bottom` 440, which gives rows [2, 9).
    const double dataTop = frozenOffset(view.ty) + table.rowTop(0) * s; // in the view
    const double top = (dataTop - view.ty) / s - table.rowTop(0);      // from the first row's top, table units
    const double bottom = (viewport.height - view.ty) / s - table.rowTop(0);
    if (bottom <= top || bottom <= 0)
        return {};
    RowSpan span;
    span.first = std::min(table.rowCount(), std::size_t(std::max(0.0, std::floor(top / kRowPitch))));
    span.end = std::min(table.rowCount(), std::size_t(std::ceil(bottom / kRowPitch)));
    span.end = std::max(span.end, span.first);
    return span;
}

PanZoom showRowAtTop(PanZoom view, const TableGeometry &table, std::size_t row, Size2 viewport)
{
    // A row past the end becomes rowCount(), the table's bottom edge, which rowTop accepts;
    // clampPan then settles how far the view really goes.
    row = std::min(row, table.rowCount());
    view.ty = -(table.rowTop(row) - table.rowTop(0)) * view.scale;
    return clampPan(view, {table.width(), table.height()}, viewport);
}

PanZoom revealCell(PanZoom view, const TableGeometry &table, std::size_t row, std::size_t column, Size2 viewport)
{
    const double s = view.scale;
    if (!(s > 0) || row >= table.rowCount() || column == 0 || column >= table.columnCount())
        return view;
    const double top = view.ty + table.rowTop(row) * s, bottom = top + kTableRowHeight * s;
    // A row that is even partly covered or cut off goes to the top, unlike in keepCellInView,
    // which moves just far enough.
    if (top < frozenOffset(view.ty) + table.rowTop(0) * s || bottom > viewport.height)
        view.ty = -(table.rowTop(row) - table.rowTop(0)) * s;
    const double left = view.tx + table.columnLeft(column) * s, right = view.tx + table.columnLeft(column + 1) * s;
    if (left < frozenOffset(view.tx) + table.columnLeft(1) * s || right > viewport.width)
        view.tx = -(table.columnLeft(column) - table.columnLeft(1)) * s;
    return clampPan(view, {table.width(), table.height()}, viewport);
}

Rect cellInView(const TableGeometry &table, PanZoom view, std::size_t row, std::size_t column, Size2 viewport)
{
    const double s = view.scale;
    // `row` may equal rowCount() here, because row 0 is the heading and data row r is passed as r
    // + 1.
    if (!(s > 0) || row > table.rowCount() || column >= table.columnCount())
        return {};
    const double frozenX = frozenOffset(view.tx), frozenY = frozenOffset(view.ty);
    const double x = (column == 0 ? frozenX : view.tx) + table.columnLeft(column) * s;
    const double y = row == 0 ? frozenY + kTableGridLine * s : view.ty + table.rowTop(row - 1) * s;
    double left = std::max(x, 0.0), top = std::max(y, 0.0);
    // The frozen parts are drawn over the rest.
    if (column != 0)
        left = std::max(left, frozenX + table.columnLeft(1) * s);
    if (row != 0)
        top = std::max(top, frozenY + table.rowTop(0) * s);
    // The far edges are measured from the uncut `x` and `y`, so a part hidden by the frozen strips
    // shortens the result instead of pushing it along.
    const double right = std::min(x + table.columnWidth(column) * s, viewport.width);
    const double bottom = std::min(y + (row == 0 ? kTableHeadingHeight : kTableRowHeight) * s, viewport.height);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

namespace {

// The offset along one axis that brings [start, end) (table units) within [areaStart, viewEnd) of the view.
double keepSpanInView(double offset, double s, double start, double end, double frozen, double viewEnd)
{
    // The far end is fitted first and the near end second, so the start wins when a span is too
    // long for both. Data row 10 spans 548 to 596; in a view 400 high at scale 1 and offset 0, the
    // offset becomes -196.
    if (offset + end * s > viewEnd)
        offset = viewEnd - end * s;
    // Under the frozen strip, or longer than the area: it starts right after the strip.
    if (offset + start * s < frozenOffset(offset) + frozen * s)
        offset = -(start - frozen) * s;
    return offset;
}

} // namespace

PanZoom keepCellInView(PanZoom view, const TableGeometry &table, std::optional<std::size_t> row, std::size_t column,
                       Size2 viewport)
{
    const double s = view.scale;
    if (!(s > 0) || column == 0 || column >= table.columnCount() || (row && *row >= table.rowCount()))
        return view;
    if (row)
        view.ty = keepSpanInView(view.ty, s, table.rowTop(*row), table.rowTop(*row) + kTableRowHeight, table.rowTop(0),
                                 viewport.height);
    view.tx = keepSpanInView(view.tx, s, table.columnLeft(column), table.columnLeft(column + 1), table.columnLeft(1),
                             viewport.width);
    return clampPan(view, {table.width(), table.height()}, viewport);
}

std::optional<std::size_t> parseRowNumber(std::string_view text, std::size_t rowCount)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    if (text.empty() || rowCount == 0)
        return std::nullopt;
    std::size_t value = 0;
    bool digits = false, saturated = false;
    char previous = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
            // The limit leaves room for multiplying by 10 and adding 9 without wrapping. After
            // saturation the loop goes on, so that a bad character later in the text still gives
            // nullopt.
            if (value > (std::numeric_limits<std::size_t>::max() - 9) / 10)
                saturated = true;
            else
                value = value * 10 + std::size_t(c - '0');
        } else if ((c == ',' || c == ' ') && previous >= '0' && previous <= '9') {
            // a group separator between digits
        } else {
            return std::nullopt;
        }
        previous = c;
    }
    // Catches a trailing comma, as in "12,"; doubled separators such as "1,,2" already fail in the
    // loop.
    if (!digits || previous < '0' || previous > '9')
        return std::nullopt;
    if (saturated)
        return rowCount;
    // A typed 0 becomes row 1.
    return std::clamp<std::size_t>(value, 1, rowCount);
}

std::string groupedNumber(std::size_t n)
{
    const std::string digits = std::to_string(n);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 10001 that is at index
        // 2, giving "10,001". The `i > 0` test keeps 500000 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string rowsInViewText(RowSpan span, std::size_t total)
{
    if (span.end <= span.first)
        return "No rows in view of " + groupedNumber(total);
    if (span.end == span.first + 1)
        return "Row " + groupedNumber(span.end) + " of " + groupedNumber(total);
    // The span is counted from 0 with its end excluded, so only `first` needs 1 added: {10000,
    // 10013} reads as rows 10,001 to 10,013.
    return "Rows " + groupedNumber(span.first + 1) + "\xE2\x80\x93" + groupedNumber(span.end) + " of " + groupedNumber(total);
}

} // namespace core
