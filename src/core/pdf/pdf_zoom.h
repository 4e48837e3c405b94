#pragma once
// The PDF view's scales: cover, page fit, minimum, and the zoom stops the keys step through.
#include "core/pdf/geometry.h"
#include "core/pdf/page_layout.h"

#include <optional>
#include <vector>

namespace core::pdf {

inline constexpr double kMaxZoom = 8.0;
// Two scales closer than this are the same stop.
inline constexpr double kZoomTolerance = 0.01;

struct ZoomScales {
    double cover = 1;
    std::optional<double> pageFit;
    double minimum = 1;
};

// `view` in logical pixels, `document` and `page` (the current page) in document units.
[[nodiscard]] ZoomScales zoomScales(SizeF view, SizeF document, SizeF page, double margin = kPageMargin);
[[nodiscard]] std::vector<double> zoomStops(const ZoomScales &scales);
// Logical pixels are 1/96 inch and points 1/72: at this zoom a page shows at its printed size,
// which the user sees as 100 %.
inline constexpr double kActualSizeZoom = 96.0 / 72.0;
[[nodiscard]] int zoomPercent(double zoom);

// The fit commands frame the current page with its margin, as going to a page does: its width
// across the view, or all of it inside the view. Absent for an empty view or page; at most kMaxZoom.
enum class FitMode { Width, Page };
[[nodiscard]] std::optional<double> fitZoom(FitMode mode, SizeF view, SizeF page, double margin = kPageMargin);

// The first stop at least kZoomTolerance above `zoom` (the last stop if none).
[[nodiscard]] double nextZoomStop(const std::vector<double> &stops, double zoom);
// The last stop at least kZoomTolerance below `zoom` (the first stop if none).
[[nodiscard]] double previousZoomStop(const std::vector<double> &stops, double zoom);

} // namespace core::pdf
