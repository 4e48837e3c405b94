#pragma once
// Which page renderings the PDF view asks for: the pages in view first, then those within one
// view height above and below. Pages are rendered whole, at the view's scale up to a pixel cap
// (so memory stays bounded at high zoom): a larger cap for pages in view than for those near it.
#include "core/pdf/page_layout.h"

#include <vector>

namespace core::pdf {

inline constexpr double kMaxInViewPagePixels = 16.0e6;
inline constexpr double kMaxNearPagePixels = 4.0e6;

struct RenderRequest {
    int page = 0;     // 0-based
    double scale = 1; // device pixels per document unit
    bool inView = false;
};

// `visible` in document units; `deviceScale` = zoom × device pixel ratio.
[[nodiscard]] std::vector<RenderRequest> planRenders(const PageLayout &layout, const RectF &visible, double deviceScale);

// Whether a rendering at `have` serves a wish for `want` (equal within 1 %).
[[nodiscard]] bool sameScale(double have, double want);

// Where a rendering of `pixelWidth` x `pixelHeight` device pixels is drawn for `sheet` (view
// units). A rendering made for the sheet's own size lands on whole device pixels at its own
// size, so painting copies it instead of resampling it (and it stays as sharp as rendered);
// any other rendering is stretched over the sheet.
[[nodiscard]] RectF renderingRect(const RectF &sheet, double pixelWidth, double pixelHeight, double devicePixelRatio);

} // namespace core::pdf
