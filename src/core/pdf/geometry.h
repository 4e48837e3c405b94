/*
 * Value types for sizes, points and rectangles, where a rectangle is kept as its top-left corner
 * and size, and its other edges are derived on each call. Equality compares the doubles exactly,
 * without tolerance.
 */
#pragma once
// Plain geometry in document units (one unit is one point at zoom 1), y growing downwards.
#include <algorithm>

namespace core::pdf {

struct SizeF {
    double width = 0;
    double height = 0;
    friend bool operator==(const SizeF &, const SizeF &) = default;
};

struct PointF {
    double x = 0;
    double y = 0;
    friend bool operator==(const PointF &, const PointF &) = default;
};

struct RectF {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    [[nodiscard]] constexpr double right() const { return x + width; }
    [[nodiscard]] constexpr double bottom() const { return y + height; }
    [[nodiscard]] constexpr double area() const { return width * height; }
    [[nodiscard]] constexpr PointF center() const { return {x + width / 2, y + height / 2}; }
    // Moves all four edges, so the centre stays put; a negative `by` shrinks, and can take the
    // size below zero.
    [[nodiscard]] constexpr RectF grown(double by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }
    [[nodiscard]] constexpr RectF intersected(const RectF &o) const
    {
        const double l = std::max(x, o.x), t = std::max(y, o.y);
        const double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        // Rectangles that are apart or only touch give zero width and height, never a negative
        // size, so `area()` of the result is 0.
        return (r > l && b > t) ? RectF{l, t, r - l, b - t} : RectF{l, t, 0, 0};
    }
    friend bool operator==(const RectF &, const RectF &) = default;
};

} // namespace core::pdf
