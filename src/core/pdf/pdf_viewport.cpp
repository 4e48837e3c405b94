/*
 * Computes viewports for zooming, animating and page jumps, and picks the current page. Each
 * function returns a new value and keeps no state. Jumps, zooms and blends do not hold their
 * result inside the document; only `constrained` does that.
 */
#include "core/pdf/pdf_viewport.h"

#include <algorithm>

namespace core::pdf {
namespace {

double constrainAxis(double origin, double visibleExtent, double documentExtent)
{
    // A smaller document gets a negative origin: 400 units in a 600-unit view start at -100,
    // leaving 100 blank on both sides.
    if (documentExtent <= visibleExtent)
        return (documentExtent - visibleExtent) / 2;
    return std::clamp(origin, 0.0, documentExtent - visibleExtent);
}

} // namespace

Viewport constrained(Viewport viewport, SizeF view, SizeF document, double minZoom)
{
    const double lowest = std::min(minZoom, kMaxZoom);
    // The negated comparison also catches a NaN zoom. The zoom must be settled before the origins,
    // whose visible extents divide by it.
    if (!(viewport.zoom >= lowest))
        viewport.zoom = lowest;
    viewport.zoom = std::min(viewport.zoom, kMaxZoom);
    // Reached when `minZoom` is itself NaN or not positive.
    if (!(viewport.zoom > 0))
        viewport.zoom = 1;
    viewport.origin.x = constrainAxis(viewport.origin.x, view.width / viewport.zoom, document.width);
    viewport.origin.y = constrainAxis(viewport.origin.y, view.height / viewport.zoom, document.height);
    return viewport;
}

Viewport zoomedAbout(const Viewport &viewport, double zoom, PointF viewPoint)
{
    // With origin 0, going from zoom 1 to 2 about view x 100 gives origin 50, and 50 + 100 / 2 is
    // still 100.
    const PointF anchor = viewport.toDocument(viewPoint);
    return {zoom, {anchor.x - viewPoint.x / zoom, anchor.y - viewPoint.y / zoom}};
}

Viewport blended(const Viewport &from, const Viewport &to, double t, SizeF view)
{
    // Centres are blended rather than origins, so two viewports sharing a centre keep it fixed
    // while the zoom changes.
    const PointF half{view.width / 2, view.height / 2};
    const PointF a = from.toDocument(half), b = to.toDocument(half);
    const double zoom = from.zoom + (to.zoom - from.zoom) * t;
    const PointF centre{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    return {zoom, {centre.x - half.x / zoom, centre.y - half.y / zoom}};
}

PageTarget alignPage(const PageLayout &layout, int index, PageAlignment alignment, SizeF view, double zoom)
{
    PageTarget target{index, alignment, {zoom, {}}};
    if (layout.isEmpty() || view.width <= 0 || view.height <= 0)
        return target;
    const RectF area = layout.pageRect(index).grown(layout.margin());
    // Only ever enlarges: a 600 x 800 area in a 1200 x 1000 view at zoom 1 gets min(2, 1.25) =
    // 1.25. Height is then filled, so both alignments give the same y.
    if (area.width * zoom <= view.width && area.height * zoom <= view.height)
        zoom = std::min(view.width / area.width, view.height / area.height);
    target.viewport.zoom = zoom;
    target.viewport.origin.x = area.center().x - view.width / zoom / 2;
    target.viewport.origin.y = alignment == PageAlignment::Top ? area.y : area.bottom() - view.height / zoom;
    return target;
}

PageTarget goToPage(const PageLayout &layout, int n, SizeF view, double zoom)
{
    const int count = layout.pageCount();
    if (count == 0)
        return {0, PageAlignment::Top, {zoom, {}}};
    if (n < 1)
        return alignPage(layout, 0, PageAlignment::Top, view, zoom);
    // A single-page document asked for page 1 lands here too, and aligns by its bottom.
    if (n >= count)
        return alignPage(layout, count - 1, PageAlignment::Bottom, view, zoom);
    return alignPage(layout, n - 1, PageAlignment::Top, view, zoom);
}

double visibleFraction(const RectF &page, const RectF &visible)
{
    if (page.area() <= 0)
        return 0;
    return page.intersected(visible).area() / page.area();
}

int currentPage(const PageLayout &layout, const RectF &visible, int lastNavigated)
{
    if (layout.isEmpty())
        return 0;
    // The remembered page may lie outside the present layout.
    lastNavigated = std::clamp(lastNavigated, 0, layout.pageCount() - 1);
    if (visibleFraction(layout.pageRect(lastNavigated), visible) > kCurrentPageKeepFraction)
        return lastNavigated;
    const PageLayout::Range range = layout.pagesBetween(visible.y, visible.bottom());
    int best = lastNavigated;
    double bestFraction = 0;
    for (int i = range.first; i <= range.last; ++i) {
        const double fraction = visibleFraction(layout.pageRect(i), visible);
        // Strictly greater, so the earlier page wins a tie, and `lastNavigated` stands when
        // nothing is visible.
        if (fraction > bestFraction) {
            best = i;
            bestFraction = fraction;
        }
    }
    return best;
}

} // namespace core::pdf
