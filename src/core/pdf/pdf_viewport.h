#pragma once
// Where the PDF view looks: a zoom (logical pixels per document unit) and the document
// point at the view's top-left. Going to a page, holding the view inside the document,
// zooming about a point and the current-page rule are pure functions of it.
#include "core/pdf/page_layout.h"
#include "core/pdf/pdf_zoom.h"

namespace core::pdf {

struct Viewport {
    double zoom = 1;
    PointF origin; // document point at the view's top-left

    [[nodiscard]] constexpr RectF visibleRect(SizeF view) const
    {
        return {origin.x, origin.y, view.width / zoom, view.height / zoom};
    }
    [[nodiscard]] constexpr PointF toView(PointF doc) const { return {(doc.x - origin.x) * zoom, (doc.y - origin.y) * zoom}; }
    [[nodiscard]] constexpr PointF toDocument(PointF view) const { return {origin.x + view.x / zoom, origin.y + view.y / zoom}; }
    friend bool operator==(const Viewport &, const Viewport &) = default;
};

// Zoom held between `minZoom` and kMaxZoom; on each axis the view stays inside the
// document, or the document is centred where it is smaller than the view.
[[nodiscard]] Viewport constrained(Viewport viewport, SizeF view, SizeF document, double minZoom);

// The zoom changed to `zoom` with the document point under `viewPoint` kept in place.
[[nodiscard]] Viewport zoomedAbout(const Viewport &viewport, double zoom, PointF viewPoint);

// Straight blend between two viewports at t in [0, 1]; the zoom is kept about the view's centre.
[[nodiscard]] Viewport blended(const Viewport &from, const Viewport &to, double t, SizeF view);

enum class PageAlignment { Top, Bottom };

struct PageTarget {
    int page = 0; // 0-based
    PageAlignment alignment = PageAlignment::Top;
    Viewport viewport;
};

// Going to page `n` (1-based): below 1 is page 1, at or beyond the count is the last page by
// its bottom. The area is the page grown by the margin; the zoom only changes when that area
// fits inside the view, and then to fill the view in one direction.
[[nodiscard]] PageTarget goToPage(const PageLayout &layout, int n, SizeF view, double zoom);
// The same target with the alignment chosen by the caller (re-alignment after a resize).
[[nodiscard]] PageTarget alignPage(const PageLayout &layout, int index, PageAlignment alignment, SizeF view, double zoom);

// Fraction (0..1) of a page's area inside `visible`.
[[nodiscard]] double visibleFraction(const RectF &page, const RectF &visible);
// The page the last navigation went to stays current while more than 20 % of it is visible;
// otherwise the page with the largest visible fraction, the first winning a tie. 0-based.
inline constexpr double kCurrentPageKeepFraction = 0.2;
[[nodiscard]] int currentPage(const PageLayout &layout, const RectF &visible, int lastNavigated);

} // namespace core::pdf
