#pragma once
// Pan and zoom of a table view: a uniform scale and a translation (view = table * scale + t).
// Gestures zoom around a point within their limits and keep the table within reach.
namespace core {

inline constexpr double kGestureMinScale = 0.5;
inline constexpr double kGestureMaxScale = 3.0;
inline constexpr double kPanMargin = 30;

struct PanZoom {
    double scale = 1;
    double tx = 0;
    double ty = 0;
};

struct Size2 {
    double width = 0, height = 0;
};

// Keeps each edge of the table within 30 pixels beyond the matching edge of the view.
// With the identity the table's top-left corner is at the view's, whatever their sizes.
[[nodiscard]] PanZoom clampPan(PanZoom view, Size2 table, Size2 viewport, double margin = kPanMargin);

// Multiplies the scale by `factor` around the point (px, py) of the view, within the
// gesture limits; a scale outside them (set by the buttons) comes back inside.
[[nodiscard]] PanZoom zoomAround(PanZoom view, double factor, double px, double py, Size2 table, Size2 viewport);

[[nodiscard]] PanZoom panBy(PanZoom view, double dx, double dy, Size2 table, Size2 viewport);

} // namespace core
