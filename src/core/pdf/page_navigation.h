#pragma once
// The PDF view's "where am I" rules: the page label's text and fade, and reading a typed page
// number. Pure functions, no state.
#include "core/pdf/page_layout.h"

#include <optional>
#include <string>
#include <string_view>

namespace core::pdf {

// "k / n", k and n 1-based.
[[nodiscard]] std::string pageLabelText(int current, int count);

// The label shows while the view moves and for kLabelHoldMs after, then fades out over
// kLabelFadeOutMs; a movement brings it back over kLabelFadeInMs from wherever it was.
inline constexpr int kLabelFadeInMs = 150;
inline constexpr int kLabelHoldMs = 1500;
inline constexpr int kLabelFadeOutMs = 300;

// Opacity (0..1) `sinceMovementMs` after the last movement, which found the label at `fromOpacity`.
[[nodiscard]] constexpr double pageLabelOpacity(double sinceMovementMs, double fromOpacity)
{
    if (sinceMovementMs < 0)
        return fromOpacity;
    if (sinceMovementMs < kLabelFadeInMs)
        return fromOpacity + (1 - fromOpacity) * sinceMovementMs / kLabelFadeInMs;
    if (sinceMovementMs < kLabelHoldMs)
        return 1;
    if (sinceMovementMs < kLabelHoldMs + kLabelFadeOutMs)
        return 1 - (sinceMovementMs - kLabelHoldMs) / kLabelFadeOutMs;
    return 0;
}
static_assert(pageLabelOpacity(0, 0) == 0);
static_assert(pageLabelOpacity(kLabelFadeInMs, 0) == 1);
static_assert(pageLabelOpacity(kLabelHoldMs + kLabelFadeOutMs, 1) == 0);

// The page a typed text asks for, clamped to 1..count; nothing when the text is not a whole
// number (spaces around it allowed, a sign allowed). An empty document asks for nothing.
[[nodiscard]] std::optional<int> parsePageNumber(std::string_view text, int count);

// A document point as a point on a page, in points from the page's top-left.
struct PagePoint {
    int page = 0; // 0-based
    PointF at;
    friend bool operator==(const PagePoint &, const PagePoint &) = default;
};
// The page under a document point; nothing in the margins between pages.
[[nodiscard]] std::optional<PagePoint> pagePointAt(const PageLayout &layout, PointF document);
// A document point on a given page, held to its edges (a selection dragged past them).
[[nodiscard]] PointF pointOnPage(const PageLayout &layout, int page, PointF document);

} // namespace core::pdf
