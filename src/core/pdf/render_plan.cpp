/*
 * Chooses which pages to render, at what scale and in what order, and where a finished rendering
 * is drawn. planRenders builds the request list from the layout; sameScale tells whether an
 * existing rendering is close enough to a wanted scale, and renderingRect places one on its sheet.
 * None of them keeps state.
 */
#include "core/pdf/render_plan.h"

#include <algorithm>
#include <cmath>

namespace core::pdf {

bool sameScale(double have, double want) { return want > 0 && std::abs(have - want) <= want * 0.01; }

RectF renderingRect(const RectF &sheet, double pixelWidth, double pixelHeight, double devicePixelRatio)
{
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const bool ownSize = std::abs(pixelWidth - sheet.width * dpr) <= 1 && std::abs(pixelHeight - sheet.height * dpr) <= 1;
    if (!ownSize)
        return sheet;
    // Snaps the corner to the device pixel grid: x = 10.3 at ratio 2 is 20.6 pixels, rounded to
    // 21, so drawn at 10.5.
    return {std::round(sheet.x * dpr) / dpr, std::round(sheet.y * dpr) / dpr, pixelWidth / dpr, pixelHeight / dpr};
}

std::vector<RenderRequest> planRenders(const PageLayout &layout, const RectF &visible, double deviceScale)
{
    std::vector<RenderRequest> wanted;
    if (layout.isEmpty() || !(deviceScale > 0))
        return wanted;
    const PageLayout::Range range = layout.pagesBetween(visible.y - visible.height, visible.bottom() + visible.height);
    const PointF centre = visible.center();
    std::vector<RenderRequest> near;
    for (int i = range.first; i <= range.last; ++i) {
        const RectF page = layout.pageRect(i);
        if (page.area() <= 0)
            continue;
        const bool inView = page.intersected(visible).area() > 0;
        // Pixels grow with the square of the scale, hence the root: a 500 x 800 page is capped at
        // about 6.3 in view and 3.2 near it.
        const double cap = std::sqrt((inView ? kMaxInViewPagePixels : kMaxNearPagePixels) / page.area());
        (inView ? wanted : near).push_back({i, std::min(deviceScale, cap), inView});
    }
    const auto distance = [&](const RenderRequest &r) {
        return std::abs(layout.pageRect(r.page).center().y - centre.y);
    };
    // Nearest to the view's centre first; the stable sort leaves equally distant pages in page
    // order.
    std::stable_sort(wanted.begin(), wanted.end(),
                     [&](const RenderRequest &a, const RenderRequest &b) { return distance(a) < distance(b); });
    std::stable_sort(near.begin(), near.end(),
                     [&](const RenderRequest &a, const RenderRequest &b) { return distance(a) < distance(b); });
    wanted.insert(wanted.end(), near.begin(), near.end());
    return wanted;
}

} // namespace core::pdf
