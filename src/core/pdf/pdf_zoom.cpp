/*
 * Turns the sizes of a view, a document and a page into zoom factors, and steps between them.
 * zoomScales works out the scales, zoomStops makes a list of stops from them, and nextZoomStop and
 * previousZoomStop search such a list from opposite ends. fitZoom goes straight from sizes to one
 * zoom and needs no stops. Nothing is kept between calls.
 */
#include "core/pdf/pdf_zoom.h"

#include <algorithm>
#include <cmath>

namespace core::pdf {

ZoomScales zoomScales(SizeF view, SizeF document, SizeF page, double margin)
{
    ZoomScales scales;
    const double coverW = document.width > 0 ? view.width / document.width : 0;
    const double coverH = document.height > 0 ? view.height / document.height : 0;
    scales.cover = std::max(coverW, coverH);
    // Written as a negation so that a NaN falls back to 1 too, as does a document without width
    // and height.
    if (!(scales.cover > 0))
        scales.cover = 1;
    if (page.width > 0 && page.height > 0) {
        const double fit = std::min((view.width - 2 * margin) / page.width, (view.height - 2 * margin) / page.height);
        if (fit > 0)
            scales.pageFit = fit;
    }
    scales.minimum = scales.pageFit ? std::min(scales.cover, *scales.pageFit) : scales.cover;
    return scales;
}

std::vector<double> zoomStops(const ZoomScales &scales)
{
    std::vector<double> stops;
    double s = scales.cover;
    if (scales.pageFit && std::abs(*scales.pageFit - scales.cover) >= kZoomTolerance) {
        stops.push_back(std::min(*scales.pageFit, scales.cover));
        s = std::max(*scales.pageFit, scales.cover);
    }
    // Bounds the doubling below: from 1/128 it takes ten doublings to reach 8, while a scale of 0
    // would never get there.
    if (s < 1.0 / 128)
        return {1.0};
    for (; s < kMaxZoom; s *= 2)
        stops.push_back(s);
    // Cover 1 with page fit 0.5 gives 0.5, 1, 2, 4, 8; cover 3 alone gives 3, 6, 8, the last step
    // being shorter than a doubling.
    if (stops.empty() || std::abs(stops.back() - kMaxZoom) >= kZoomTolerance)
        stops.push_back(kMaxZoom);
    return stops;
}

int zoomPercent(double zoom) { return int(std::lround(zoom / kActualSizeZoom * 100)); }

std::optional<double> fitZoom(FitMode mode, SizeF view, SizeF page, double margin)
{
    const double width = page.width + 2 * margin, height = page.height + 2 * margin;
    if (!(view.width > 0 && view.height > 0 && page.width > 0 && page.height > 0))
        return std::nullopt;
    double zoom = view.width / width;
    if (mode == FitMode::Page)
        zoom = std::min(zoom, view.height / height);
    return std::min(zoom, kMaxZoom);
}

double nextZoomStop(const std::vector<double> &stops, double zoom)
{
    for (double stop : stops)
        if (stop >= zoom + kZoomTolerance)
            return stop;
    return stops.empty() ? zoom : stops.back();
}

double previousZoomStop(const std::vector<double> &stops, double zoom)
{
    for (auto it = stops.rbegin(); it != stops.rend(); ++it)
        if (*it <= zoom - kZoomTolerance)
            return *it;
    return stops.empty() ? zoom : stops.front();
}

} // namespace core::pdf
