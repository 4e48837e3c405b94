#pragma once
// Where soft shadows are painted. A soft surface's shadows are painted by its shadow host:
// the nearest ancestor that paints a background of its own (a window, a widget that fills
// its background, a scroll area's viewport, a soft surface, or a widget marked as a host).
// Plain containers in between paint nothing, so they never cut a shadow short. The host
// repaints a surface's old and new shadow area whenever the surface, or any container
// between it and its host, moves, resizes, shows, hides or changes parent.
// Interface thread only.
#include <QRect>

class QPainter;
class QWidget;

namespace kit {

class SoftShadowSource;

// Starts tracking a soft surface; it stays tracked until it is destroyed.
void registerShadowSource(QWidget *widget, const SoftShadowSource *source);
// Makes `widget` paint the shadows of the soft surfaces below it, clipped to its bounds.
void markShadowHost(QWidget *widget);
// For hosts that paint their own face: they call paintHostedShadows from their paint event.
void markSelfPaintingShadowHost(QWidget *widget);
[[nodiscard]] bool isShadowHost(const QWidget *widget);
[[nodiscard]] QWidget *shadowHostOf(const QWidget *widget);
// Paints, in `host`'s coordinates, the shadows of every visible soft surface it hosts.
void paintHostedShadows(QWidget *host, QPainter &painter);
// Repaints the shadow area of a tracked surface, e.g. while its depth animates.
void refreshShadow(QWidget *widget);
// The area of `host` that the shadows of a tracked surface cover now (empty when none).
[[nodiscard]] QRect hostedShadowArea(const QWidget *widget);

} // namespace kit
