#pragma once
// Which page renderings the PDF view asks for: the pages in view first, then those within one
// view height above and below. A page whose full rendering would pass kMaxFullPagePixels is
// rendered whole at a lower scale, plus a sharp rendering of its visible part.
#include "core/pdf/page_layout.h"

#include <vector>

namespace core::pdf {

inline constexpr double kMaxFullPagePixels = 6.0e6;

struct RenderRequest {
    int page = 0;        // 0-based
    double scale = 1;    // device pixels per document unit
    bool detail = false; // a part of the page only
    RectF clip;          // the part, in page units (0,0 at the page's top-left); whole page when not detail
    bool inView = false;
};

// `visible` in document units; `deviceScale` = zoom × device pixel ratio.
[[nodiscard]] std::vector<RenderRequest> planRenders(const PageLayout &layout, const RectF &visible, double deviceScale);

// The part of page `index` that a detail rendering should cover: the visible part grown by a
// quarter of the view on each side, clipped to the page, in page units.
[[nodiscard]] RectF detailClip(const PageLayout &layout, int index, const RectF &visible);

// Whether a rendering at `have` serves a wish for `want` (equal within 1 %).
[[nodiscard]] bool sameScale(double have, double want);

} // namespace core::pdf
