#pragma once
// Draws the light and dark shadows of a soft surface from blurred nine-patch
// pictures that are made once per (radius, depth, colour) and then only blitted.
#include "kit/soft_style.h"

#include <QPixmap>
#include <QRectF>

class QPainter;

namespace kit {

class ShadowPainter
{
public:
    // `depthFactor` (0..1) sinks the surface: offsets and opacity follow it.
    static void paintShadows(QPainter &painter, const QRectF &surface, const ResolvedStyle &style,
                             const SoftTheme &theme, double depthFactor = 1.0);
    static void paintSunken(QPainter &painter, const QRectF &surface, const ResolvedStyle &style,
                            const SoftTheme &theme);
    // How far the painted shadow pictures reach beyond the surface, faint tail and all, for
    // repaint rectangles; shadowReach (soft_theme.h) is how far they visibly show.
    [[nodiscard]] static qreal reach(double depth);

    // `radius` is in logical pixels; the result keeps the source's device pixel ratio.
    [[nodiscard]] static QImage blurred(const QImage &source, qreal radius);
    // The ratio shadows are blurred at for a device of `devicePixelRatio`: a whole number.
    [[nodiscard]] static qreal blurRatio(qreal devicePixelRatio);
    // Made in device pixels for blurRatio(devicePixelRatio), and cached per ratio.
    [[nodiscard]] static QPixmap ninePatch(qreal radius, qreal blur, const QColor &color, qreal devicePixelRatio);
    // Stretches a square nine-patch `side` logical pixels wide over `target`, keeping `corner`
    // logical pixels of each edge unstretched. Slices are cut in the pixmap's device pixels,
    // so the result is the same at every device pixel ratio.
    static void drawNinePatch(QPainter &painter, const QRectF &target, const QPixmap &patch, qreal side, qreal corner);
    // The ratio of what `painter` draws on, also while a widget is rendered into an image.
    [[nodiscard]] static qreal devicePixelRatioOf(const QPainter &painter);
};

[[nodiscard]] QPainterPath surfacePath(const QRectF &rect, const ResolvedStyle &style);

} // namespace kit
