#include "core/table/pan_zoom.h"

#include <algorithm>
#include <cmath>

namespace core {
namespace {

double clampAxis(double t, double content, double viewport, double margin)
{
    // The far edge may come `margin` inside the view's far edge; the near edge may move
    // `margin` away from the view's near edge. A table smaller than the view keeps the
    // same play on both sides, so the identity stays allowed.
    const double high = margin;
    const double low = std::min(-margin, viewport - margin - content);
    return std::clamp(t, low, high);
}

} // namespace

PanZoom clampPan(PanZoom view, Size2 table, Size2 viewport, double margin)
{
    view.tx = clampAxis(view.tx, table.width * view.scale, viewport.width, margin);
    view.ty = clampAxis(view.ty, table.height * view.scale, viewport.height, margin);
    return view;
}

PanZoom zoomAround(PanZoom view, double factor, double px, double py, Size2 table, Size2 viewport)
{
    if (!std::isfinite(factor) || factor <= 0 || !std::isfinite(view.scale) || view.scale <= 0)
        return view;
    const double next = std::clamp(view.scale * factor, kGestureMinScale, kGestureMaxScale);
    const double ratio = next / view.scale;
    PanZoom out{next, px - (px - view.tx) * ratio, py - (py - view.ty) * ratio};
    return clampPan(out, table, viewport);
}

PanZoom panBy(PanZoom view, double dx, double dy, Size2 table, Size2 viewport)
{
    view.tx += dx;
    view.ty += dy;
    return clampPan(view, table, viewport);
}

} // namespace core
